#include <QApplication>

#include "app/CommandLine.h"
#include "app/FontConfigWarmUp.h"
#include "app/Form1.h"
#include "workflows/MainWindow.h"

int main(int argc, char *argv[])
{
    // --help and --version need no display: answer them before the window system is opened.
    if (AsksForHelpOrVersion(argc, argv)) {
        const QCoreApplication core(argc, argv);
        return AnswerCommandLine(QCoreApplication::arguments());
    }
    FontConfigWarmUp fonts;
    QApplication application(argc, argv);
    fonts.wait();
    // Qt has taken its own options (-platform, -style, ...) out of the arguments by now.
    if (const int status = AnswerCommandLine(QCoreApplication::arguments()); status != KeepRunning)
        return status;
    const std::unique_ptr<Form1> form = MakeMainWindow();
    form->Show();
    return QApplication::exec();
}
