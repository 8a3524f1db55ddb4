/*
 * Reads the command line in two stages. AnswersBeforeWindow runs on raw argv, removes Qt's own
 * options with WithoutQtOptions, and reports whether anything is left after the program name.
 * AnswerCommandLine then parses what remains with QCommandLineParser and prints help, the version
 * or an error. The three option lists follow what Qt removes: options followed by a value, bare
 * flags, and options whose value is joined with an equals sign.
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <cstdio>

namespace {

// Encoded in the local 8-bit encoding, the form the terminal expects.
void Print(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// The options QGuiApplication, QApplication and the xcb platform take out of argv (Qt 6),
// written with one dash; Qt also accepts two.
const QStringList qtOptionsWithValue = {
    "-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry", "-geometry",
    "-qwindowtitle", "-title", "-qwindowicon", "-icon", "-session", "-style", "-stylesheet", "-display",
    "-name", "-visual",
};
const QStringList qtFlags = {"-reverse", "-widgetcount", "-nograb", "-dograb", "-sync", "-testability"};
const QStringList qtOptionsWithJoinedValue = {"-style=", "-stylesheet=", "-qmljsdebugger="};

// "--style" as Qt reads it: "-style".
QString OneDash(const QString &argument)
{
    // "--style" becomes "-style", so one list covers both spellings; a single-dash argument comes
    // back unchanged.
    return argument.startsWith(QLatin1String("--")) ? argument.mid(1) : argument;
}

} // namespace

QStringList WithoutQtOptions(const QStringList &arguments)
{
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // The program's name is always kept.
        if (i == 0) {
            kept << argument;
            continue;
        }
        // "--" ends the search: it and everything after it are kept as they are.
        if (argument == QLatin1String("--")) {
            kept << arguments.mid(i);
            break;
        }
        const QString option = OneDash(argument);
        // The option and its value are both dropped: ["prog", "-platform", "offscreen", "--help"]
        // keeps ["prog", "--help"]. An option of this kind in last place has no value and is kept.
        if (qtOptionsWithValue.contains(option) && i + 1 < arguments.size()) {
            ++i;
            continue;
        }
        if (qtFlags.contains(option))
            continue;
        // "--style=fusion" becomes "-style=fusion" and matches the prefix "-style=".
        if (std::any_of(qtOptionsWithJoinedValue.begin(), qtOptionsWithJoinedValue.end(),
                        [&option](const QString &prefix) { return option.startsWith(prefix); }))
            continue;
        kept << argument;
    }
    return kept;
}

bool AnswersBeforeWindow(int argc, const char *const *argv)
{
    QStringList arguments;
    // Decoded with the local 8-bit encoding, as argv comes from the shell.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Only the program's name left: the window opens.
    return WithoutQtOptions(arguments).size() > 1;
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
    // Unlike process, parse neither prints nor exits, so each outcome is handled below.
    const bool understood = parser.parse(arguments);
    // A script that passes a wrong option learns it, also when it asked for help.
    if (!understood || !parser.positionalArguments().isEmpty()) {
        // An unknown option gives the parser's own error text. A stray word such as foo gives
        // "Unexpected argument 'foo'."; the usage follows either way.
        const QString error = understood
            ? QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst())
            : parser.errorText();
        Print(stderr,
            QCoreApplication::applicationName() + QStringLiteral(": ") + error + QStringLiteral("\n\n")
                + parser.helpText());
        return 1;
    }
    // Qt's own help, with its options listed; prints and ends the program with status 0.
    if (arguments.contains(QStringLiteral("--help-all")))
        parser.process(arguments);
    if (parser.isSet(help)) {
        Print(stdout, parser.helpText());
        return 0;
    }
    if (parser.isSet(version)) {
        Print(stdout,
            QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion()
                + QLatin1Char('\n'));
        return 0;
    }
    // Reached when only the program's name remains, or only Qt's options, which were taken out
    // already.
    return KeepRunning;
}
