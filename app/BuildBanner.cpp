#include "app/Form1.h"
#include "app/FormBuilders.h"
#include "app/RawImage.h"
#include "app/Twips.h"

#include <QLabel>
#include <QPalette>
#include <QPixmap>

void BuildBanner(Form1 &form)
{
    form.Picture1 = new QLabel(&form);
    form.Picture1->setObjectName(QStringLiteral("Picture1"));
    form.Picture1->setGeometry(TwipsRect(0, 0, 9015, 1455));
    form.Picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    form.Picture1->setPixmap(QPixmap::fromImage(RawImage(QStringLiteral(":/app/banner.raw"))));
    // The box is a few pixels wider and taller than the picture; its edge should read as
    // part of the banner, not as a strip of window background.
    QPalette palette = form.Picture1->palette();
    palette.setColor(QPalette::Window, QColor(0x1f, 0x5e, 0x93));
    form.Picture1->setPalette(palette);
    form.Picture1->setAutoFillBackground(true);
}
