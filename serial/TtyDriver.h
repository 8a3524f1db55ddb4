#pragma once

#include <QByteArray>
#include <QString>

// What the kernel's tty driver list (/proc/tty/drivers) says a character device is. A
// virtual console or /dev/tty is a terminal as well, and would take the converter's frames.
enum class TtyDriverKind { Serial, PseudoTerminal, Other, Unknown };

// The kind of the driver that owns major:minor, from the list's text. Unknown when no line
// covers it. Pure.
TtyDriverKind TtyDriverKindOf(const QByteArray &driversText, unsigned major, unsigned minor);

// The same for a device node, links followed, read from the list at driversPath. Unknown when
// the list cannot be read: a system that hides it is not taken to hide a serial port.
TtyDriverKind TtyDriverKindOfDevice(const QString &devicePath,
                                    const QString &driversPath = QStringLiteral("/proc/tty/drivers"));

// Whether a device of this kind may carry the converter's line: a serial driver's, or a
// pseudo-terminal's slave (the simulator's).
bool MayBeSerialLine(TtyDriverKind kind);
