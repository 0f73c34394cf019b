// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <optional>
#include <vector>

#include <QChart>

#include "thyristor/analysis.h"
#include "thyristor/harmonics.h"

class QGraphicsPathItem;
class QGraphicsSimpleTextItem;
class QValueAxis;

namespace analysis {

struct ChartLook;

// The spectrum of the source's current or of the load's voltage: one bar per
// harmonic's RMS value, n = 1 … kLastHarmonic, and the mean at n = 0; the
// title gives the source current's THD and its distortion and displacement
// factors. The bars are one path and the title one text, items of the chart
// (the title in the room its top margin keeps): a change of α repaints them
// alone, where a bar series lays every bar out again for each bar that
// changes and the chart's own title lays the whole chart out again.
class SpectrumChart : public QChart {
public:
    enum class Of { SourceCurrent,
                    LoadVoltage };
    static constexpr int kLastHarmonic = 40;

    SpectrumChart();

    // The value axis for this circuit at any α: it reaches the largest bar
    // of every tenth degree, so that it stays put while α changes.
    void SetCircuit(const thyristor::Circuit& circuit);
    // The harmonics n = 0 … kLastHarmonic of the analysis `at`; a bar beyond
    // the axis widens it.
    void Show(const std::vector<thyristor::Harmonic>& harmonics, const thyristor::Quantities& at);
    // Shows the other quantity's bars of the same analysis.
    void SetOf(Of of);
    Of of() const { return m_of; }
    void Clear();
    void SetLook(const ChartLook& look);
    // Keeps these harmonics' bars as thin grey outlines over those that
    // follow α; none removes them.
    void SetReference(const std::vector<thyristor::Harmonic>* harmonics);

    // The bars' values shown, n = 0 … kLastHarmonic.
    const std::array<double, kLastHarmonic + 1>& bars() const { return m_values; }

    // The chart's title for this analysis, three lines.
    static QString TitleText(const thyristor::Quantities& at, Of of);

private:
    void ShowBars();
    void PlaceTitle();
    // The bars where the plot area now is.
    void PlaceBars();
    // The axis' bounds, to reach these harmonics too.
    void Widen(const std::vector<thyristor::Harmonic>& harmonics);

    QValueAxis* m_order;
    QValueAxis* m_value;
    QGraphicsSimpleTextItem* m_title;
    QGraphicsPathItem* m_bars;
    QGraphicsPathItem* m_referenceBars;
    std::vector<thyristor::Harmonic> m_reference;
    std::array<double, kLastHarmonic + 1> m_values{};
    Of m_of = Of::SourceCurrent;
    std::vector<thyristor::Harmonic> m_harmonics;
    std::optional<thyristor::Quantities> m_at;
    // Of the current and of the voltage: the axis' bound, whether a mean is negative, the bars' colour.
    std::array<double, 2> m_bound{};
    std::array<bool, 2> m_signed{};
    std::array<QColor, 2> m_colours{};
};

} // namespace analysis
