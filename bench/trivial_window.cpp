// The yardstick for the start-up benchmark: the least a Qt 6 Widgets program does to show a
// window.
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(600, 527);
    window.show();
    return QApplication::exec();
}
