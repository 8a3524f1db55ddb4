#include <QApplication>

#include "app/CommandLine.h"
#include "app/FontConfigWarmUp.h"
#include "app/Form1.h"
#include "app/TerminationSignals.h"
#include "workflows/MainWindow.h"

int main(int argc, char *argv[])
{
    // Help, the version and unknown arguments need no display: answer them before the window
    // system is opened, which without a display would abort the program.
    if (AnswersBeforeWindow(argc, argv)) {
        const QCoreApplication core(argc, argv);
        if (const int status = AnswerCommandLine(WithoutQtOptions(QCoreApplication::arguments()));
            status != KeepRunning)
            return status;
    }
    FontConfigWarmUp fonts;
    QApplication application(argc, argv);
    fonts.wait();
    // Qt has taken its own options (-platform, -style, ...) out of the arguments by now.
    if (const int status = AnswerCommandLine(QCoreApplication::arguments()); status != KeepRunning)
        return status;
    const std::unique_ptr<Form1> form = MakeMainWindow();
    WatchTerminationSignals(*form);
    form->Show();
    return QApplication::exec();
}
