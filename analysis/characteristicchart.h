// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include <QChart>

#include "analysis/marks.h"
#include "thyristor/analysis.h"

class QGraphicsEllipseItem;
class QGraphicsLineItem;
class QGraphicsRectItem;
class QGraphicsSimpleTextItem;
class QLineSeries;
class QValueAxis;

namespace analysis {

struct ChartLook;

// The control characteristic of a circuit: Vo average (RMS for the AC
// controller, whose average is 0) on a voltage axis, Io average and RMS on a
// current axis, against the firing angle from 0 to 180°; the angles where
// the load's conduction turns from continuous to discontinuous are marked,
// and the full bridge's inverter region (Vo < 0) is shaded. The analysis' own
// angle is marked with its values.
class CharacteristicChart : public QChart {
public:
    CharacteristicChart();

    // The rows of one circuit, in increasing α.
    void Show(const std::vector<thyristor::Quantities>& rows);
    // Where the analysis is now; beyond 180° nothing conducts and the mark goes.
    void MarkAngle(const thyristor::Quantities& at);
    void Unmark();
    void Clear();
    void SetLook(const ChartLook& look);

    static constexpr double kLastAngle = 180;
    // Where the circuit's characteristic ends: a bridge with E < 0 has two
    // steady states from 180° on.
    static double LastAngle(const thyristor::Circuit& circuit);
    // The rows the chart shows of the circuit: its analysis every degree from 0 to LastAngle.
    // Throws as thyristor::Characteristic does.
    static std::vector<thyristor::Quantities> RowsOf(const thyristor::Circuit& circuit);

    // The angles at which the circuit's conduction turns between continuous
    // and any other, found between the rows where it does; and the range of α
    // where the full bridge's Vo average is below 0, if any.
    struct Boundary {
        double degrees;
        bool continuousBelow; // the conduction is continuous at the smaller angles
    };
    static std::vector<Boundary> ConductionBoundaries(const std::vector<thyristor::Quantities>& rows);
    static std::optional<std::pair<double, double>> InverterRange(const std::vector<thyristor::Quantities>& rows);

private:
    // The dots at the mark, the boundaries and the shade where the plot area now is.
    void PlaceDots();
    void PlaceRegions();
    // Whether a curve runs through the box, in the chart's coordinates.
    bool CrossesCurves(const QRectF& box);
    // The voltage this chart draws of an analysis.
    double Voltage(const thyristor::Quantities& q) const;

    QLineSeries* m_voAverage;
    QLineSeries* m_ioAverage;
    QLineSeries* m_ioRms;
    // Vo average, Io average and Io RMS at the mark: items of the chart, which
    // repaint around themselves alone, where a series repaints its whole plot.
    std::array<QGraphicsEllipseItem*, 3> m_dots{};
    std::optional<thyristor::Quantities> m_at;
    bool m_rmsVoltage = false; // the AC controller's
    std::vector<Boundary> m_boundaries;
    std::optional<std::pair<double, double>> m_inverter;
    std::array<std::pair<QGraphicsLineItem*, QGraphicsSimpleTextItem*>, 2> m_boundaryItems{};
    QGraphicsRectItem* m_inverterShade;
    QGraphicsSimpleTextItem* m_inverterLabel;
    QValueAxis* m_angle;
    QValueAxis* m_voltage;
    QValueAxis* m_current;
    std::optional<AngleMarks> m_marks; // once the axes are the chart's
};

} // namespace analysis
