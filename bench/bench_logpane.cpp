// Cost of one log line on an empty log and on a log of about 60 million characters: an
// append must cost in proportion to the line, not to the log. Then the memory a log takes
// at two line structures, each measured in a process of its own (peak resident memory only
// grows): the text plus the view must stay within a few times the text.
#include "app/LogPane.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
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

// Peak resident memory of this process so far, in MiB (the kernel's VmHWM).
double PeakResidentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

double CurrentResidentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// Fills a shown log with `total` copies of `c`, in pieces of 1000 as a line would bring them,
// painting now and then, and prints the memory figures.
int MeasureMemory(QChar c, qsizetype total, const char *what)
{
    LogPane log;
    log.resize(137, 369);
    log.show();
    QCoreApplication::processEvents();
    const double before = CurrentResidentMiB();
    const QString piece(1000, c);
    for (qsizetype done = 0; done < total; done += piece.size()) {
        log.AppendText(piece);
        if (done % 1000000 == 0)
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    const double textMiB = double(log.Text().size()) * sizeof(QChar) / (1024.0 * 1024.0);
    const double peak = PeakResidentMiB();
    std::printf("%-22s text %7.1f MiB, peak resident %7.1f MiB (%.1f before), log %.1f times its text\n", what,
                textMiB, peak, before, (peak - before) / textMiB);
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
            return MeasureMemory(QLatin1Char('\r'), 2000000, "2 million CRs:");
        return MeasureMemory(QLatin1Char('x'), 60000000, "60 million letters:");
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
    while (log.Text().size() + piece.size() < 60000000)
        log.AppendText(piece);
    QCoreApplication::processEvents();
    std::printf("filled to %lld characters in %.1f s\n", static_cast<long long>(log.Text().size()),
                double(fill.elapsed()) / 1000.0);
    std::printf("append to a 60-million log:    %8.1f us\n", MicrosecondsPerAppend(log));

    // One line that never breaks: the view must not slow down on it.
    log.setText(QString());
    log.AppendText(QString(5000000, QLatin1Char('x')));
    std::printf("append after a 5-million line: %8.1f us\n", MicrosecondsPerAppend(log));

    RunMemoryChild(QStringLiteral("crs"));
    RunMemoryChild(QStringLiteral("letters"));
    return 0;
}
