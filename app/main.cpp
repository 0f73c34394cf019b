#include <QApplication>

#include "form1.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("control-fase-scr"));
    QApplication::setApplicationDisplayName(QStringLiteral("Control de fase del SCR"));
    QApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION));
    // Ties the window to its desktop entry, and so to its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.controlfasescr.ControlFaseScr"));

    ui::Form1 window;
    window.show();
    return QApplication::exec();
}
