/*
 * Builds the host's line settings from the pty's own view and an optional preload-library report,
 * believing the report only when it matches the pty. It then decides whether a converter at a
 * given speed and parity can understand that host.
 */
#include "HostLine.h"

#include "ConverterState.h"

#include <QList>

HostLine PtyLine(unsigned speed, bool parityOdd)
{
    HostLine line;
    line.speed = speed;
    line.parity = parityOdd ? QStringLiteral("Odd") : QStringLiteral("NotOdd");
    return line;
}

HostLine CombinedLine(const HostLine &fromPty, const QByteArray &reportText)
{
    HostLine reported;
    reported.fromReport = true;
    bool haveSpeed = false;
    // Fields are space-separated key=value pairs. Words without '=' and unknown keys are skipped,
    // and a repeated key overwrites the earlier value.
    for (const QByteArray &field : reportText.trimmed().split(' ')) {
        const qsizetype eq = field.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = field.left(eq);
        const QByteArray value = field.mid(eq + 1);
        if (key == "speed")
            reported.speed = value.toUInt(&haveSpeed);
        else if (key == "parity")
            reported.parity = QString::fromLatin1(value);
        else if (key == "data")
            reported.dataBits = value.toInt();
        else if (key == "stop")
            reported.stopBits = value.toInt();
    }
    static const QList<QString> parities{"None", "Even", "Odd", "Mark", "Space"};
    if (!haveSpeed || !parities.contains(reported.parity))
        return fromPty;
    // Mark counts as odd here, so it can agree with a pty that shows PARODD set; None, Even and
    // Space need PARODD clear.
    const bool reportedOdd = reported.parity == QLatin1String("Odd") || reported.parity == QLatin1String("Mark");
    const bool ptyOdd = fromPty.parity == QLatin1String("Odd");
    if (reported.speed != fromPty.speed || reportedOdd != ptyOdd)
        return fromPty;
    return reported;
}

bool Understands(const HostLine &host, unsigned speed, int parityIndex)
{
    if (host.speed != speed)
        return false;
    const QString own = QLatin1String(ParityList[size_t(parityIndex)]);
    if (host.fromReport)
        return host.parity == own;
    // Without a report only the odd/not-odd split is visible, so a NotOdd host matches any
    // converter parity other than Odd.
    return (host.parity == QLatin1String("Odd")) == (own == QLatin1String("Odd"));
}

QString Describe(const HostLine &line)
{
    return QStringLiteral("%1 %2 %3").arg(line.speed).arg(line.parity, line.fromReport ? QStringLiteral("report") : QStringLiteral("pty"));
}
