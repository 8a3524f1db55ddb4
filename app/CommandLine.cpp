#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <cstring>

namespace {

void Print(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

} // namespace

bool AsksForHelpOrVersion(int argc, const char *const *argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            return false;
        for (const char *option : {"-h", "--help", "-?", "--help-all", "-v", "--version"}) {
            if (std::strcmp(argv[i], option) == 0)
                return true;
        }
    }
    return false;
}

int AnswerCommandLine(const QStringList &arguments)
{
    QCoreApplication::setApplicationName(QStringLiteral("vx3915-set"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VX3915_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Sets up a Velto VX-3915 serial-to-Ethernet converter over its serial line."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const bool understood = parser.parse(arguments);
    // Qt's own help, with its options listed; prints and ends the program with status 0.
    if (understood && arguments.contains(QStringLiteral("--help-all")))
        parser.process(arguments);
    // Asked for help, the program helps even when something else on the line is unknown.
    if (parser.isSet(help) || arguments.contains(QStringLiteral("--help-all"))) {
        Print(stdout, parser.helpText());
        return 0;
    }
    if (parser.isSet(version)) {
        Print(stdout,
            QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion()
                + QLatin1Char('\n'));
        return 0;
    }
    if (!understood || !parser.positionalArguments().isEmpty()) {
        const QString error = understood
            ? QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst())
            : parser.errorText();
        Print(stderr,
            QCoreApplication::applicationName() + QStringLiteral(": ") + error + QStringLiteral("\n\n")
                + parser.helpText());
        return 1;
    }
    return KeepRunning;
}
