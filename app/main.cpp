#include <QApplication>

#include "appsetup.h"
#include "form1.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("control-fase-scr"));
    QApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION));
    // Ties the window to its desktop entry, and so to its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("control-fase-scr"));
    ui::SetUpApplication();

    ui::Form1 window;
    window.show();
    return QApplication::exec();
}
