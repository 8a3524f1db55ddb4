/*
 * Sets VX3915_DEVICE_DIR to a temporary folder while the object lives, and restores the earlier
 * value afterwards.
 */
#include "DeviceDir.h"

#include <QtGlobal>

DeviceDir::DeviceDir()
{
    // qgetenv returns empty both for an unset and an empty variable, so this flag lets the
    // destructor tell them apart.
    hadPrevious_ = qEnvironmentVariableIsSet("VX3915_DEVICE_DIR");
    previous_ = qgetenv("VX3915_DEVICE_DIR");
    qputenv("VX3915_DEVICE_DIR", dir_.path().toLocal8Bit());
}

DeviceDir::~DeviceDir()
{
    if (hadPrevious_)
        qputenv("VX3915_DEVICE_DIR", previous_);
    else
        qunsetenv("VX3915_DEVICE_DIR");
}

QString DeviceDir::comPath(int n) const
{
    return dir_.path() + QStringLiteral("/com") + QString::number(n);
}
