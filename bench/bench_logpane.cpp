// Cost of one log line on an empty log and on a log of about 60 million characters: an
// append must cost in proportion to the line, not to the log.
#include "app/LogPane.h"

#include <QApplication>
#include <QElapsedTimer>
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

} // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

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
    return 0;
}
