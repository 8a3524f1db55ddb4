#pragma once

#include "serial/UsbAdapter.h"

#include <QString>

// The folder under /dev where the rule puts its stable link.
inline const QString UdevLinkFolder = QStringLiteral("vx3915");

// Why NAME may not name the link /dev/vx3915/NAME (it goes into a path and into a rule): letters,
// digits, ".", "_" and "-", starting with a letter or digit, at most 64. Empty when it may. Pure.
QString UdevLinkNameProblem(const QString &name);

// The link's name when --name is not given: "com5" for COM5, else the device's own name. Pure.
QString DefaultUdevLinkName(const QString &portText);

// A udev rule that matches the adapter by its vendor, product and (when it has one) serial
// number, keeps ModemManager away, gives the seated user access and adds /dev/vx3915/NAME. An
// attribute's character that a rule cannot hold matches as "?". Pure.
QString UdevRuleText(const UsbAdapter &adapter, const QString &name, const QString &portText);
