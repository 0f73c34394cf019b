// SPDX-License-Identifier: GPL-3.0-or-later

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QSlider>
#include <QtTest/QTest>

#include <benchmark/benchmark.h>

#include "analysis/analysiswindow.h"
#include "offscreenmain.h"

namespace {

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(const QList<QWidget*>& widgets)
    {
        for (QWidget* widget : widgets)
            widget->installEventFilter(this);
    }
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

QWidget* Viewport(const QWidget& window, const char* name)
{
    return window.findChild<QAbstractScrollArea*>(QLatin1String(name))->viewport();
}

// One step of the α slider as a drag makes it, until the window shows the
// result: the analysis, the waveforms, the table, the spectrum and the
// characteristic's mark, and the repaint of the three charts and the table on
// screen (offscreen).
// The argument is the window's width; its height follows in the same ratio
// as the default 1120 × 760.
void BM_SliderUpdate(benchmark::State& state)
{
    analysis::AnalysisWindow window({[](QWidget*, const QString&, const QString&, const QString&, QString*) { return QString(); }, {}, {}, {}},
                                    nullptr);
    window.ShowCommand({2000, 0.165, 90, 1000, 100, 320}, analysis::AnalysisWindow::Source::PlotCommand);
    window.findChild<QCheckBox*>(QStringLiteral("diode"))->setChecked(state.range(1) != 0);
    window.resize(static_cast<int>(state.range(0)), static_cast<int>(state.range(0) * 760 / 1120));
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        state.SkipWithError("the window was not shown");
    QTest::qWait(50);
    auto* slider = window.findChild<QSlider*>(QStringLiteral("alphaSlider"));
    QWidget* waveform = Viewport(window, "waveformView");
    QWidget* characteristic = Viewport(window, "characteristicView");
    QWidget* table = Viewport(window, "quantities");
    QWidget* spectrum = Viewport(window, "spectrumView");
    PaintCounter waveformPaints({waveform});
    PaintCounter characteristicPaints({characteristic});
    PaintCounter tablePaints({table});
    PaintCounter spectrumPaints({spectrum});
    // Through the conducting range and back, a tenth of a degree at a time.
    int tenths = 0;
    int direction = 1;
    for (auto _ : state) {
        if (tenths + direction < 0 || tenths + direction > 1800)
            direction = -direction;
        tenths += direction;
        const int before[] = {waveformPaints.paints, characteristicPaints.paints, tablePaints.paints, spectrumPaints.paints};
        slider->setValue(tenths);
        while (waveformPaints.paints == before[0] || characteristicPaints.paints == before[1]
               || tablePaints.paints == before[2] || spectrumPaints.paints == before[3])
            QCoreApplication::processEvents();
    }
    state.SetLabel(state.range(1) != 0 ? "with the diode" : "without the diode");
}

} // namespace

BENCHMARK(BM_SliderUpdate)->Args({1120, 0})->Args({1120, 1})->Args({1920, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return RunBenchmarksWithWidgets(argc, argv);
}
