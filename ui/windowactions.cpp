// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/windowactions.h"

#include <QAction>
#include <QMessageBox>
#include <QWidget>

#include "command/programinfo.h"
#include "ui/imageexport.h"

namespace ui {

QAction* CreateAboutAction(QWidget* window)
{
    auto* about = new QAction(QStringLiteral("Acerca de…"), window);
    about->setObjectName(QStringLiteral("about"));
    QObject::connect(about, &QAction::triggered, window, [window] {
        QMessageBox::about(window, QStringLiteral("Acerca de %1").arg(command::ProgramName()),
                           QStringLiteral("%1\nVersión %2\n\n"
                                          "Estudio de un circuito RL controlado por SCR: ángulo de "
                                          "disparo y ángulo de conducción.\n\n"
                                          "Licencia: GPL-3.0-or-later (licencia pública general de GNU, "
                                          "versión 3 o posterior).")
                               .arg(command::ProgramName(), command::ProgramVersion()));
    });
    return about;
}

QAction* CreateWindowImageAction(QWidget* window, std::function<QString()> proposedName)
{
    auto* action = new QAction(QStringLiteral("Guardar imagen de la ventana…"), window);
    action->setObjectName(QStringLiteral("saveWindowImage"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QObject::connect(action, &QAction::triggered, window, [window, proposedName = std::move(proposedName)] {
        SaveImageAs(window, window->grab().toImage(), proposedName());
    });
    window->addAction(action);
    return action;
}

} // namespace ui
