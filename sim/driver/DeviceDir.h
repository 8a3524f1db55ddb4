#pragma once

#include <QString>
#include <QTemporaryDir>

// A private VX3915_DEVICE_DIR for one test or benchmark: set while this lives, restored afterwards.
class DeviceDir
{
public:
    DeviceDir();
    ~DeviceDir();
    QString path() const { return dir_.path(); }
    // The path that COM n maps to: <dir>/com<n>.
    QString comPath(int n) const;

private:
    QTemporaryDir dir_;
    QByteArray previous_;
    bool hadPrevious_ = false;
};
