// Cost of one log line on an empty log and on a log of about 60 million characters: an
// append must cost in proportion to the line, not to the log. Then the memory a log takes
// at three line structures, each measured in a process of its own (peak resident memory only
// grows), and what stays after Clear: the text plus the view must stay within a few times the
// text, and a log at its limit within 200 MiB.
#include "ResidentMemory.h"
#include "app/LogPane.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>

namespace {

constexpr int Samples = 200;
const QString Line = QStringLiteral("\r\nSettings Restored. ");

double MicrosecondsPerAppend(LogPane &log)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < Samples; ++i) {
        log.AppendText(Line);
        QCoreApplication::processEvents();
    }
    return double(clock.nsecsElapsed()) / 1000.0 / Samples;
}

// Fills a shown log with `total` characters, in messages as makeMessage gives them, painting
// now and then, and prints the memory figures, then those after Clear.
template<typename MakeMessage>
int MeasureMemory(qsizetype total, const char *what, MakeMessage makeMessage)
{
    LogPane log;
    log.resize(137, 369);
    log.show();
    QCoreApplication::processEvents();
    const double before = ResidentMiB();
    qsizetype painted = 0;
    for (QString message = makeMessage(); log.TextLength() + message.size() <= total; message = makeMessage()) {
        log.AppendText(message);
        if (log.TextLength() - painted >= 1000000) {
            painted = log.TextLength();
            QCoreApplication::processEvents();
        }
    }
    QCoreApplication::processEvents();
    const double textMiB = double(log.TextLength()) / (1024.0 * 1024.0);
    const double peak = PeakResidentMiB();
    const double full = ResidentMiB();
    const qsizetype lines = log.LineCount();
    log.setText(QString());
    QCoreApplication::processEvents();
    std::printf("%-24s %5.1f M characters (%lld lines), peak resident %6.1f MiB (%.1f before, %.1f at the end), "
                "%.1f bytes a character; %.1f MiB after Clear\n",
                what, textMiB, static_cast<long long>(lines), peak, before, full,
                (peak - before) / textMiB, ResidentMiB());
    return 0;
}

void RunMemoryChild(const QString &scenario)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory"), scenario});
    child.waitForFinished(-1);
}

} // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--memory")) {
        if (arguments.at(2) == QLatin1String("crs"))
            return MeasureMemory(2000000, "2 million CRs:", [] { return QString(1000, QLatin1Char('\r')); });
        if (arguments.at(2) == QLatin1String("letters"))
            return MeasureMemory(60000000, "60 million letters:", [] { return QString(1000, QLatin1Char('x')); });
        // Lines of 0 to 40 characters up to the log's limit, as a flood of replies brings them.
        quint32 state = 12345;
        return MeasureMemory(LogPane::MaxLength, "lines up to the limit:", [&state] {
            state = state * 1103515245U + 12345U;
            return QStringLiteral("\r\n") + QString(int(state >> 16) % 41, QLatin1Char('a' + int(state >> 8) % 26));
        });
    }

    LogPane log;
    log.resize(137, 369);
    log.show();
    std::printf("append to an empty log:        %8.1f us\n", MicrosecondsPerAppend(log));

    // About 60 million characters in lines of 80, added in large pieces.
    QString piece;
    for (int i = 0; i < 12500; ++i)
        piece += QStringLiteral("\r\n") + QString(78, QLatin1Char('0' + i % 10));
    QElapsedTimer fill;
    fill.start();
    while (log.TextLength() + piece.size() < 60000000)
        log.AppendText(piece);
    QCoreApplication::processEvents();
    std::printf("filled to %lld characters in %.1f s\n", static_cast<long long>(log.TextLength()),
                double(fill.elapsed()) / 1000.0);
    std::printf("append to a 60-million log:    %8.1f us\n", MicrosecondsPerAppend(log));

    // One line that never breaks: the view must not slow down on it.
    log.setText(QString());
    log.AppendText(QString(5000000, QLatin1Char('x')));
    std::printf("append after a 5-million line: %8.1f us\n", MicrosecondsPerAppend(log));

    RunMemoryChild(QStringLiteral("crs"));
    RunMemoryChild(QStringLiteral("letters"));
    RunMemoryChild(QStringLiteral("lines"));
    return 0;
}
