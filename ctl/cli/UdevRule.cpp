/*
 * Builds the text of a udev rule for one USB serial adapter and checks the link name that the rule
 * creates under UdevLinkFolder. UdevLinkNameProblem is the one name check. DefaultUdevLinkName
 * runs a name taken from the port text through that check and falls back to "converter".
 * UdevRuleText passes each matched attribute through Matched before joining it with the link path.
 */
#include "ctl/cli/UdevRule.h"

#include <QFileInfo>

namespace {

// A name of exactly 64 characters passes; one of 65 fails.
constexpr qsizetype LongestLinkName = 64;

bool IsNameCharacter(QChar c, bool first)
{
    const bool alphanumeric = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    // ".", "_" and "-" are refused as the first character, so no name starts with "." or "-".
    return alphanumeric || (!first && (c == u'.' || c == u'_' || c == u'-'));
}

// A value inside "": quotes, backslashes, glob characters and anything past ASCII would change
// what the rule says or matches, and match any one character instead.
QString Matched(const QString &value)
{
    QString matched;
    for (const QChar c : value) {
        // Example: "A1 b*" becomes "A1?b?", because the space and "*" are not plain.
        const bool plain = c.unicode() > 0x20 && c.unicode() < 0x7f && c != u'"' && c != u'\\' && c != u'*'
                           && c != u'?' && c != u'[' && c != u']' && c != u'|';
        matched += plain ? c : QChar(u'?');
    }
    return matched;
}

} // namespace

QString UdevLinkNameProblem(const QString &name)
{
    if (name.isEmpty() || name.size() > LongestLinkName)
        return QStringLiteral("--name must be 1 to %1 characters").arg(LongestLinkName);
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (!IsNameCharacter(name[i], i == 0))
            return QStringLiteral("--name may hold letters, digits, \".\", \"_\" and \"-\", and starts with a letter "
                                  "or digit");
    }
    return {};
}

QString DefaultUdevLinkName(const QString &portText)
{
    const QString name = QFileInfo(portText).fileName().toLower();
    // Example: "COM5" gives "com5", while "COM 5" fails the check because of its space and gives
    // "converter".
    return UdevLinkNameProblem(name).isEmpty() ? name : QStringLiteral("converter");
}

QString UdevRuleText(const UsbAdapter &adapter, const QString &name, const QString &portText)
{
    QString match = QStringLiteral("SUBSYSTEM==\"tty\", ATTRS{idVendor}==\"%1\", ATTRS{idProduct}==\"%2\"")
                        .arg(Matched(adapter.vendorId), Matched(adapter.productId));
    if (!adapter.serial.isEmpty())
        match += QStringLiteral(", ATTRS{serial}==\"%1\"").arg(Matched(adapter.serial));
    return QStringLiteral("# The VX-3915's adapter on %1 (%2): no ModemManager, access for the seated user,\n"
                          "# and the link /dev/%3/%4.\n"
                          "%5, ENV{ID_MM_DEVICE_IGNORE}=\"1\", TAG+=\"uaccess\", SYMLINK+=\"%3/%4\"\n")
        .arg(portText, UsbAdapterText(adapter), UdevLinkFolder, name, match);
}
