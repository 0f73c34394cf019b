// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>
#include <vector>

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "thyristor/circuit.h"
#include "thyristor/converter.h"
#include "thyristor/waveform.h"

class QLabel;

namespace analysis {

// The ways the load current can go round a circuit: from the source in either
// direction, or around the load through one of two freewheeling paths.
enum class CurrentPath { None,
                         SourcePositive,
                         SourceNegative,
                         FreewheelFirst,
                         FreewheelSecond };

// The path of a solved period's current at ωt (degrees), and the devices on it by name.
CurrentPath PathAt(const thyristor::Period& period, thyristor::Kind kind, double degrees);
QStringList DevicesOn(thyristor::Kind kind, CurrentPath path);

// The chosen circuit drawn with its source, devices and R–L–E load; the
// devices conducting at one instant and the current's path through them are
// drawn in the highlight colour, and a line under the drawing says which and
// what the source delivers then.
class Schematic : public QWidget {
public:
    explicit Schematic(QWidget* parent);

    // The circuit drawn, before or without an analysis; nothing conducts.
    void SetCircuit(thyristor::Kind kind, bool freewheelingDiode, bool emf);
    // The analysed circuit, at the firing until an instant is chosen.
    void Show(const thyristor::Waveform& wave);
    void Clear();
    // The instant shown, in degrees of ωt; none: the firing at α.
    void ShowAt(std::optional<double> degrees);
    void SetHighlight(const QColor& colour);

    CurrentPath path() const { return m_path; }
    // Where a device is drawn, in the widget's pixels; empty for one the circuit lacks.
    QRectF DeviceRect(const QString& name) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Wire {
        QPointF from;
        QPointF to;
        unsigned paths; // a bit for each CurrentPath that goes along it
    };
    struct Device {
        bool thyristor;
        QPointF centre;
        QPointF forward; // anode to cathode, a unit step of the grid
        QString name;
        QPointF label;
        unsigned paths;
    };
    void Build();
    // The drawing's grid units to the widget's pixels.
    QTransform Placement() const;

    QLabel* m_reading;
    thyristor::Kind m_kind = thyristor::Kind::HalfWave;
    bool m_diode = false;
    bool m_emf = false;
    std::vector<Wire> m_wires;
    std::vector<Device> m_devices;
    QPointF m_source;
    bool m_sourceAcross = false; // drawn across, between the bridge's legs
    std::optional<thyristor::Period> m_period;
    std::optional<thyristor::Waveform> m_wave;
    CurrentPath m_path = CurrentPath::None;
    QColor m_highlight = Qt::red;
};

} // namespace analysis
