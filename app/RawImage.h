#pragma once

#include <QImage>
#include <QString>

// A picture stored in the resources as raw rows (see resources/make_raw_image.cpp), decoded at
// build time: showing it needs no image decoder and no image-format plugins at start-up. A
// null image when the resource is missing or malformed.
QImage RawImage(const QString &resourcePath);
