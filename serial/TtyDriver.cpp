/*
 * Classifies a character device by its tty driver. stat gives the node's major and minor numbers,
 * the kernel's driver list is read with a size cap, and the first line whose major matches and
 * whose minor range covers the minor decides the kind. Any failure along the way gives Unknown.
 */
#include "serial/TtyDriver.h"

#include "serial/OutsideFile.h"

#include <QList>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// A few dozen lines of a few dozen characters.
constexpr qsizetype DriversListAtMost = 65536;

// "64" or "64-111".
bool MinorInRange(const QByteArray &range, unsigned minor)
{
    // Without a dash the range is one minor: first and last are equal, and only the first number
    // must parse. "64-111" with minor 70 gives true; "64" with 70 gives false.
    const qsizetype dash = range.indexOf('-');
    bool firstOk = false;
    bool lastOk = false;
    const unsigned first = range.left(dash < 0 ? range.size() : dash).toUInt(&firstOk);
    const unsigned last = dash < 0 ? first : range.mid(dash + 1).toUInt(&lastOk);
    return firstOk && (dash < 0 || lastOk) && minor >= first && minor <= last;
}

TtyDriverKind KindOfType(const QByteArray &type)
{
    if (type == "serial")
        return TtyDriverKind::Serial;
    if (type == "pty:slave")
        return TtyDriverKind::PseudoTerminal;
    return TtyDriverKind::Other;
}

} // namespace

TtyDriverKind TtyDriverKindOf(const QByteArray &driversText, unsigned major, unsigned minor)
{
    // Each line: driver name, node name, major, minor range, type.
    for (const QByteArray &line : driversText.split('\n')) {
        // simplified collapses the column padding to single spaces so the fields split cleanly.
        // Lines with fewer than five fields, such as the empty one after the last newline, are
        // skipped.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 5)
            continue;
        bool ok = false;
        if (fields[2].toUInt(&ok) != major || !ok || !MinorInRange(fields[3], minor))
            continue;
        return KindOfType(fields[4]);
    }
    return TtyDriverKind::Unknown;
}

TtyDriverKind TtyDriverKindOfDevice(const QString &devicePath, const QString &driversPath)
{
    struct stat node {};
    // Only a character device can own a driver line (stat follows links). A missing node or any
    // other file type is Unknown.
    if (::stat(devicePath.toLocal8Bit().constData(), &node) != 0 || !S_ISCHR(node.st_mode))
        return TtyDriverKind::Unknown;
    const OutsideFile list = ReadOutsideFile(driversPath, {.atMost = DriversListAtMost});
    if (list.state != OutsideFile::State::Read)
        return TtyDriverKind::Unknown;
    return TtyDriverKindOf(list.bytes, major(node.st_rdev), minor(node.st_rdev));
}

bool MayBeSerialLine(TtyDriverKind kind)
{
    // Unknown passes along with Serial and PseudoTerminal; only a driver the list names as some
    // other type is refused.
    return kind != TtyDriverKind::Other;
}
