// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>

#include <QList>
#include <QString>

#include "output/plotrecord.h"

class QObject;
class QWidget;

namespace ui {

// "Exportar puntos…" of the window: asks for the file, writes it with a
// progress dialog that can cancel, and hands any failure to `report`, and
// what a save that went through has to tell.
void AskAndExportPoints(QWidget* parent, const output::PlotRecord& record,
                        const std::function<void(const QString&)>& report, const QList<QObject*>& stillLive);

} // namespace ui
