// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/windowentry.h"

#include <QImage>
#include <QTimer>

#include "command/fieldtexts.h"
#include "ui/form1.h"

namespace ui {

output::PlotRecord PlotInWindow(const command::FieldTexts& texts, simulation::PointSink* points,
                                const std::function<void(const QString&)>& showMessage, QImage& image)
{
    Form1 window(Form1::Use::Batch);
    window.SetMessageHandler(showMessage);
    window.SetPointSink(points);
    window.TypeTexts(texts);
    window.show(); // offscreen: laid out as on a screen, shown nowhere
    window.PressGraficar();
    window.SetPointSink(nullptr);   // the sink lives for this run only
    window.setUpdatesEnabled(true); // a batch window paints only for its image
    image = window.grab().toImage();
    return *window.lastPlot();
}

void StartWindow(Form1& window, const command::FieldTexts& texts, bool plot)
{
    window.TypeTexts(texts);
    window.show();
    if (plot)
        QTimer::singleShot(0, &window, [&window] { window.PressGraficar(); });
}

} // namespace ui
