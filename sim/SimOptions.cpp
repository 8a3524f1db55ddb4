/*
 * Turns the simulator's command line into SimOptions, checking each value and writing it into its
 * field. Path options and flags are always written, empty or false when absent. Every valued
 * setting is written only when its option is given, so otherwise its field keeps the value it
 * already had. The first failing check ends the parse with a message in error, and help and stray
 * positional arguments also end it early. Small lambdas that share the parser and error handle
 * addresses, numbers and ports, while the converter-specific values go to ParseDotted, ParseMac,
 * SpeedIndexOf, ParityIndexOf and IsDeviceIdText.
 */
#include "SimOptions.h"

#include <QCommandLineParser>

namespace {

bool ParseNumber(const QString &text, int lowest, int highest, int &value)
{
    // Accepts only a whole number within lowest..highest inclusive. On failure value is left as it
    // was: for example, 70000 for a port fails and leaves the port unchanged.
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok || number < lowest || number > highest)
        return false;
    value = number;
    return true;
}

} // namespace

bool ParseSimOptions(const QStringList &arguments, SimOptions &options, QString &error, QString &help)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simulated VX-3915 converter on a pseudo-terminal. Prints the pty's path on its first line."));
    const QCommandLineOption helpOption(QStringList{"h", "help"}, QStringLiteral("Show this help."));
    // Options made by this lambda take a value; the flag options below are built directly, with no
    // value name.
    const auto valued = [](const char *name, const char *description, const char *valueName) {
        return QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(description), QString::fromLatin1(valueName));
    };
    const QCommandLineOption link = valued("link", "Make a symbolic link to the pty at PATH (removed on exit).", "PATH");
    const QCommandLineOption frames = valued("frames", "Log every received frame to FILE, one line each.", "FILE");
    const QCommandLineOption reportDir = valued("report-dir", "Where the preload library's reports are (default: $VX3915_PTYREPORT_DIR or /tmp/vx3915-ptyreport-UID).", "DIR");
    const QCommandLineOption ip = valued("ip", "Converter IP (192.168.1.3).", "A.B.C.D");
    const QCommandLineOption gateway = valued("gateway", "Gateway (192.168.1.0).", "A.B.C.D");
    const QCommandLineOption mask = valued("mask", "Subnet mask (255.255.255.0).", "A.B.C.D");
    const QCommandLineOption mac = valued("mac", "MAC (12-11-02-23-28-08).", "XX-XX-XX-XX-XX-XX");
    const QCommandLineOption localPort = valued("local-port", "Local port (8080).", "N");
    const QCommandLineOption protocol = valued("protocol", "UDP or TCP (TCP).", "NAME");
    const QCommandLineOption speed = valued("speed", "Serial speed, one of 1200 ... 115200 (9600).", "BPS");
    const QCommandLineOption parity = valued("parity", "Serial parity: None, Even or Odd (None).", "NAME");
    const QCommandLineOption resetTime = valued("reset-time", "Reset time in minutes (4320).", "N");
    const QCommandLineOption serverIp = valued("server-ip", "Server IP (192.168.1.8).", "A.B.C.D");
    const QCommandLineOption serverPort = valued("server-port", "Server port (8080).", "N");
    const QCommandLineOption clientMode(QStringLiteral("client-mode"), QStringLiteral("Start in client mode."));
    const QCommandLineOption restartMs = valued("restart-ms", "Silence after RESET, in milliseconds (3000).", "MS");
    const QCommandLineOption neverRestarts(QStringLiteral("never-restart"), QStringLiteral("After RESET, stay silent for good."));
    const QCommandLineOption replyDelay = valued("reply-delay-ms", "Wait before each reply, in milliseconds (0).", "MS");
    const QCommandLineOption pieces = valued("reply-pieces", "Send each reply in N pieces (1).", "N");
    const QCommandLineOption piecePause = valued("piece-pause-ms", "Pause between the pieces of a reply (0).", "MS");
    const QCommandLineOption pace = valued("pace-ms", "Replies leave at the line's rate and reach the host in pieces every MS milliseconds, as a USB adapter passes them on (16); 1 gives single bytes about every millisecond, as a built-in port; 0 sends at once.", "MS");
    const QCommandLineOption okInReport(QStringLiteral("ok-in-report"), QStringLiteral("Put a line with \"OK\" inside the configuration report."));
    const QCommandLineOption mute(QStringLiteral("mute"), QStringLiteral("Never answer (commands still take effect)."));
    const QCommandLineOption control = valued("control", "Make a named pipe at PATH that takes commands, one a line: \"replace MS [ID]\" takes the unit away for MS milliseconds, then a factory-fresh unit answers (device id ID, else the old one plus 1).", "PATH");
    const QCommandLineOption deviceId = valued("device-id", "The device id that the report shows (3915).", "ID");
    const QCommandLineOption garbage(QStringLiteral("garbage"), QStringLiteral("Answer a host at the wrong speed or parity with garbage bytes."));
    const QCommandLineOption netAddress = valued("net-address", "Bind the network side at this address whatever the settings say.", "A.B.C.D");
    const QCommandLineOption noNetwork(QStringLiteral("no-network"), QStringLiteral("No network side: nothing listens, connects or sends."));
    const QCommandLineOption dropData(QStringLiteral("drop-network-data"), QStringLiteral("Drop what comes from the network instead of passing it to the serial line."));
    // Options are registered in two groups, and the order of registration is the order in which
    // the help text lists them.
    parser.addOptions({netAddress, noNetwork, dropData});
    parser.addOptions({helpOption, link, frames, reportDir, ip, gateway, mask, mac, localPort, protocol, speed, parity,
                       resetTime, serverIp, serverPort, clientMode, restartMs, neverRestarts, replyDelay, pieces,
                       piecePause, pace, okInReport, mute, garbage, control, deviceId});

    error.clear();
    help.clear();
    // QCommandLineParser expects the program name first, so one is prepended; the arguments passed
    // in never contain it.
    if (!parser.parse(QStringList{QStringLiteral("vx3915-sim")} + arguments)) {
        error = parser.errorText();
        return false;
    }
    // Help returns false with error still empty, which is how the caller tells it apart from a
    // failure.
    if (parser.isSet(helpOption)) {
        help = parser.helpText();
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        error = QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first());
        return false;
    }

    // Each of these is empty when its option is absent, meaning the default report directory or no
    // link, frame log or control pipe.
    options.linkPath = parser.value(link);
    options.framesPath = parser.value(frames);
    options.reportDir = parser.value(reportDir);
    options.controlPath = parser.value(control);
    ConverterState &state = options.initial;
    if (parser.isSet(deviceId)) {
        if (!IsDeviceIdText(parser.value(deviceId))) {
            error = QStringLiteral("--device-id: expected 1 to 16 letters or digits: %1").arg(parser.value(deviceId));
            return false;
        }
        state.deviceId = parser.value(deviceId);
    }

    // Validates one dotted IPv4 option into its four-byte field. An absent option counts as
    // success, while a bad one writes error and returns false without touching the field.
    const auto address = [&](const QCommandLineOption &option, std::array<quint8, 4> &field) {
        if (!parser.isSet(option))
            return true;
        const auto parsed = ParseDotted(parser.value(option));
        if (!parsed)
            error = QStringLiteral("--%1: not a dotted IPv4 address: %2").arg(option.names().first(), parser.value(option));
        else
            field = *parsed;
        return parsed.has_value();
    };
    const auto number = [&](const QCommandLineOption &option, int lowest, int highest, int &field) {
        // An absent option passes, and a valid number is stored by ParseNumber. Otherwise the
        // message names the option's first name and the allowed range.
        if (!parser.isSet(option) || ParseNumber(parser.value(option), lowest, highest, field))
            return true;
        error = QStringLiteral("--%1: expected a whole number from %2 to %3: %4")
                    .arg(option.names().first()).arg(lowest).arg(highest).arg(parser.value(option));
        return false;
    };
    const auto port = [&](const QCommandLineOption &option, quint16 &field) {
        // Goes through int and back, so an absent or rejected option writes the old quint16 value
        // back unchanged.
        int value = field;
        const bool ok = number(option, 0, 65535, value);
        field = quint16(value);
        return ok;
    };
    // The || chain stops at the first failure and leaves its message in error, while fields
    // checked before it are already written. The reset time goes through port, so it accepts 0 to
    // 65535 minutes.
    if (!address(ip, state.ip) || !address(gateway, state.gateway) || !address(mask, state.mask)
        || !address(serverIp, state.serverIp) || !port(localPort, state.localPort)
        || !port(resetTime, state.resetMinutes) || !port(serverPort, state.serverPort)
        || !number(restartMs, 0, 3600000, options.restartMs) || !number(replyDelay, 0, 3600000, options.replyDelayMs)
        || !number(pieces, 1, 1000, options.replyPieces) || !number(piecePause, 0, 3600000, options.piecePauseMs)
        || !number(pace, 0, 1000, options.paceMs))
        return false;
    if (parser.isSet(mac)) {
        const auto parsed = ParseMac(parser.value(mac));
        if (!parsed) {
            error = QStringLiteral("--mac: expected six hexadecimal pairs joined by '-': %1").arg(parser.value(mac));
            return false;
        }
        state.mac = *parsed;
    }
    if (parser.isSet(protocol)) {
        // Case is ignored, so "udp" and "Tcp" are accepted. TCP maps to protocol 1 and UDP to 0,
        // the value NetworkSide treats as UDP.
        const QString name = parser.value(protocol).toUpper();
        if (name != QLatin1String("UDP") && name != QLatin1String("TCP")) {
            error = QStringLiteral("--protocol: expected UDP or TCP: %1").arg(parser.value(protocol));
            return false;
        }
        state.protocol = name == QLatin1String("TCP") ? 1 : 0;
    }
    if (parser.isSet(speed)) {
        // Text that is not a number becomes 0 through toUInt before the lookup.
        const int index = SpeedIndexOf(parser.value(speed).toUInt());
        if (index < 0) {
            error = QStringLiteral("--speed: expected one of 1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600, 115200: %1")
                        .arg(parser.value(speed));
            return false;
        }
        state.speedIndex = index;
    }
    if (parser.isSet(parity)) {
        const int index = ParityIndexOf(parser.value(parity));
        if (index < 0) {
            error = QStringLiteral("--parity: expected None, Even or Odd: %1").arg(parser.value(parity));
            return false;
        }
        state.parityIndex = index;
    }
    // The active indices are what the line runs at until a restart. They start equal to the
    // configured ones, taken after the speed and parity options are applied.
    state.activeSpeedIndex = state.speedIndex;
    state.activeParityIndex = state.parityIndex;
    // Client mode can only be switched on here; an initial state already in client mode stays so
    // without the flag.
    state.clientMode = state.clientMode || parser.isSet(clientMode);
    options.neverRestarts = parser.isSet(neverRestarts);
    options.okInReport = parser.isSet(okInReport);
    options.mute = parser.isSet(mute);
    options.garbageOnMismatch = parser.isSet(garbage);
    if (parser.isSet(netAddress)) {
        // The address is only checked here and kept as text, then turned into a QHostAddress for
        // the network side.
        if (!ParseDotted(parser.value(netAddress))) {
            error = QStringLiteral("--net-address: not a dotted IPv4 address: %1").arg(parser.value(netAddress));
            return false;
        }
        options.netAddress = parser.value(netAddress);
    }
    options.noNetwork = parser.isSet(noNetwork);
    options.dropNetworkData = parser.isSet(dropData);
    return true;
}
