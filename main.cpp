#include <QApplication>

#include "app/Form1.h"

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vx3915-set"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velto VX-3915 SET"));
    Form1 form;
    form.Show();
    return QApplication::exec();
}
