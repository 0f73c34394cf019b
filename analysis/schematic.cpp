// SPDX-License-Identifier: GPL-3.0-or-later

#include "analysis/schematic.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QLabel>
#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>
#include <QResizeEvent>

#include "analysis/marks.h"

namespace analysis {

namespace {

using thyristor::Kind;
using thyristor::Mode;

// Draws a converter's circuit on a small grid and highlights what carries current at one instant.
// Build gives every wire and device a mask with a bit for each current path along it; ShowAt turns
// an angle into one path through PathAt, and paintEvent highlights the parts whose mask holds that
// path's bit. Show keeps the waveform and the solved period that ShowAt reads, so it has to come
// first. Coordinates stay in grid units until Placement maps them to pixels, so a resize needs no
// new Build.
constexpr unsigned Bit(CurrentPath path)
{
    return 1U << static_cast<unsigned>(path);
}
// None would take bit 0, which no mask uses: the four paths are 2, 4, 8 and 16, and kAll is 30.
constexpr unsigned kPos = Bit(CurrentPath::SourcePositive);
constexpr unsigned kNeg = Bit(CurrentPath::SourceNegative);
constexpr unsigned kFirst = Bit(CurrentPath::FreewheelFirst);
constexpr unsigned kSecond = Bit(CurrentPath::FreewheelSecond);
constexpr unsigned kAll = kPos | kNeg | kFirst | kSecond;

// The drawing's grid: the source on the left, the load's column at x = 8,
// the rails at y = 1 and y = 5.
constexpr double kWidth = 10.6;
constexpr double kHeight = 5.6;
constexpr double kLoadX = 8;
constexpr double kTop = 1;
constexpr double kBottom = 5;
// Half a device's length along its axis, and the source's radius.
constexpr double kHalfDevice = 0.6;
constexpr double kSourceRadius = 0.45;
// The instant shown at the firing lies just after it: the thyristor is on there.
constexpr double kAfterFiring = 1e-7;

constexpr double kPi = std::numbers::pi;

} // namespace

CurrentPath PathAt(const thyristor::Period& period, Kind kind, double degrees)
{
    double reduced = 0;
    // SegmentAt takes radians, while the rest of this class speaks in degrees; the reduced angle
    // it also gives is not needed here.
    const thyristor::Segment& segment = thyristor::SegmentAt(period, degrees * kPi / 180, reduced);
    switch (segment.mode) {
    case Mode::Off:
        return CurrentPath::None;
    case Mode::Source:
        // A sign of zero counts as positive.
        return segment.sourceSign < 0 ? CurrentPath::SourceNegative : CurrentPath::SourcePositive;
    case Mode::Freewheel:
        // The half-controlled bridge freewheels through the thyristor that conducts.
        return kind == Kind::HalfBridge && !segment.t1 ? CurrentPath::FreewheelSecond : CurrentPath::FreewheelFirst;
    }
    // Reached just by a value outside the enumerators. With no default above, a compiler can warn
    // when a new mode lacks a case.
    return CurrentPath::None;
}

QStringList DevicesOn(Kind kind, CurrentPath path)
{
    // Takes the device lists for the four paths in the enumeration's order and gives the one asked
    // for; a path the circuit lacks is passed as an empty list. For the full bridge,
    // SourceNegative gives T3 and T4. The names must match those Build gives its devices, and
    // ShowAt counts on two at most.
    const auto pick = [path](QStringList positive, QStringList negative, QStringList first, QStringList second) {
        switch (path) {
        case CurrentPath::None:
            break;
        case CurrentPath::SourcePositive:
            return positive;
        case CurrentPath::SourceNegative:
            return negative;
        case CurrentPath::FreewheelFirst:
            return first;
        case CurrentPath::FreewheelSecond:
            return second;
        }
        return QStringList();
    };
    const QString t1 = QStringLiteral("T1");
    const QString t2 = QStringLiteral("T2");
    const QString d = QStringLiteral("D");
    switch (kind) {
    case Kind::HalfWave:
        return pick({t1}, {}, {d}, {});
    case Kind::FullBridge:
        return pick({t1, t2}, {QStringLiteral("T3"), QStringLiteral("T4")}, {d}, {});
    case Kind::HalfBridge:
        // Here freewheeling stays within one leg: T1 with D1 on the left, T2 with D2 on the right,
        // so the current bypasses the source.
        return pick({t1, QStringLiteral("D2")}, {t2, QStringLiteral("D1")}, {t1, QStringLiteral("D1")},
                    {t2, QStringLiteral("D2")});
    case Kind::AcController:
        return pick({t1}, {t2}, {}, {});
    }
    return {};
}

Schematic::Schematic(QWidget* parent)
    : QWidget(parent)
    , m_reading(new QLabel(this))
{
    m_reading->setObjectName(QStringLiteral("conduction"));
    m_reading->setWordWrap(true);
    m_reading->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Two lines whatever the text, placed by hand along the bottom: in a
    // layout, a text that changes at every step of α would have the layout
    // ask the label for its size hints again, which lays its text out twice.
    m_reading->setFixedHeight(2 * m_reading->fontMetrics().lineSpacing() + 2);
    m_reading->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setMinimumHeight(210);
    // SetCircuit returns early when nothing differs from the members' defaults, so without this
    // call a half-wave circuit with neither diode nor E would never get its wires.
    Build();
}

QSize Schematic::sizeHint() const
{
    return {340, 240};
}

QSize Schematic::minimumSizeHint() const
{
    // The height follows minimumHeight(), so a caller that lowers it, as the report does, lowers
    // this hint too.
    return {m_reading->minimumSizeHint().width(), minimumHeight()};
}

void Schematic::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The label takes the bottom strip at full width; Placement leaves the same strip out of the
    // drawing's room.
    m_reading->setGeometry(0, height() - m_reading->height(), width(), m_reading->height());
}

void Schematic::SetCircuit(Kind kind, bool freewheelingDiode, bool emf)
{
    // Show comes through here for every waveform, so a change of α alone neither rebuilds the
    // drawing nor repaints it.
    if (kind == m_kind && freewheelingDiode == m_diode && emf == m_emf)
        return;
    m_kind = kind;
    m_diode = freewheelingDiode;
    m_emf = emf;
    Build();
    update();
}

void Schematic::Show(const thyristor::Waveform& wave)
{
    const thyristor::Circuit& circuit = wave.circuit();
    SetCircuit(circuit.kind, circuit.freewheelingDiode, circuit.emf != 0);
    // The optional holds its own copy, so the caller's waveform need not outlive the call.
    m_wave.emplace(wave);
    try {
        // The period is solved once here and kept, so that ShowAt can look up any angle without
        // solving again. A failure drops the earlier one, whose paths could belong to another
        // circuit.
        m_period = thyristor::SolvePeriod(circuit);
    } catch (const std::exception&) {
        // The waveform was solved; its devices' paths only are not drawn.
        m_period.reset();
    }
}

void Schematic::Clear()
{
    // The wires and devices stay, so the circuit is still drawn, all in ink.
    m_wave.reset();
    m_period.reset();
    m_path = CurrentPath::None;
    m_reading->clear();
    update();
}

void Schematic::ShowAt(std::optional<double> degrees)
{
    if (!m_wave) {
        Clear();
        return;
    }
    // With α = 60 and no angle chosen, the instant looked up is 60.0000001°, past the edge where
    // the thyristor turns on; the text below still gives α itself.
    const double at = degrees ? *degrees : m_wave->quantities().alphaDegrees + kAfterFiring;
    const CurrentPath path = m_period ? PathAt(*m_period, m_kind, at) : CurrentPath::None;
    const thyristor::Sample sample = m_wave->AtAngle(at);
    const QStringList devices = DevicesOn(m_kind, path);
    QString conducting;
    if (devices.isEmpty())
        conducting = QStringLiteral("no conduce ningún dispositivo");
    else if (devices.size() == 1)
        conducting = QStringLiteral("conduce %1").arg(devices.first());
    else
        conducting = QStringLiteral("conducen %1 y %2").arg(devices[0], devices[1]);
    const QString source = sample.is == 0 ? QStringLiteral("la fuente no entrega corriente")
                                          : QStringLiteral("la fuente entrega %1 A").arg(ValueText(sample.is));
    // Both patterns take the same three values in the same order, so the one arg call below serves
    // either.
    const QString reading = degrees ? QStringLiteral("ωt = %1°: %2; %3.")
                                    : QStringLiteral("ωt = %1° (disparo): %2; %3.");
    m_reading->setText(reading.arg(DegreesText(degrees ? *degrees : m_wave->quantities().alphaDegrees), conducting, source));
    // The label repaints itself when its text changes. The drawing depends on the path alone, so
    // moving the angle within one conduction interval costs no repaint of it.
    if (path != m_path) {
        m_path = path;
        update();
    }
}

void Schematic::SetHighlight(const QColor& colour)
{
    m_highlight = colour;
    update();
}

void Schematic::Build()
{
    // Everything is rebuilt from m_kind, m_diode and m_emf, so a change to any of them needs
    // another Build before the next paint.
    m_wires.clear();
    m_devices.clear();
    const auto wire = [this](double x1, double y1, double x2, double y2, unsigned paths) {
        m_wires.push_back({{x1, y1}, {x2, y2}, paths});
    };
    // dx and dy point from anode to cathode, one grid unit along an axis; lx and ly are the
    // label's offset from the device's centre, not a place on the grid.
    const auto device = [this](bool thyristor, double x, double y, double dx, double dy, const char* name,
                               double lx, double ly, unsigned paths) {
        m_devices.push_back({thyristor, {x, y}, {dx, dy}, QString::fromLatin1(name), {x + lx, y + ly}, paths});
    };
    // The load's column, which every path goes through: R, L and E from the top rail down.
    const double loadEnd = m_emf ? 4.4 : 3.4;
    // The gaps left in this column are where paintEvent draws the symbols: R from 1.6 to 2.4, L
    // from 2.6 to 3.4 and E's plates at 3.9 and 4.1. Those numbers are written out in both places
    // and have to change together.
    wire(kLoadX, kTop, kLoadX, 1.6, kAll);
    wire(kLoadX, 2.4, kLoadX, 2.6, kAll);
    if (m_emf) {
        wire(kLoadX, 3.4, kLoadX, 3.9, kAll);
        wire(kLoadX, 4.1, kLoadX, 4.4, kAll);
    }
    wire(kLoadX, loadEnd, kLoadX, kBottom, kAll);

    m_sourceAcross = m_kind == Kind::FullBridge || m_kind == Kind::HalfBridge;
    if (!m_sourceAcross) {
        // The source on the left, its positive terminal up.
        m_source = {1, 3};
        // The controller draws current from its source in both directions, the half-wave circuit
        // in the positive one alone.
        const unsigned fed = m_kind == Kind::AcController ? kPos | kNeg : kPos;
        wire(1, kTop, 1, 3 - kSourceRadius, fed);
        wire(1, 3 + kSourceRadius, 1, kBottom, fed);
        wire(1, kTop, 3, kTop, fed);
        if (m_kind == Kind::HalfWave) {
            // Centred at 3.6 and reaching 0.6 either way, T1 spans 3 to 4.2, exactly the gap
            // between the wires beside it.
            device(true, 3.6, kTop, 1, 0, "T1", 0, -0.45, kPos);
            wire(4.2, kTop, 6, kTop, kPos);
            // Right of x = 6 the rails carry the freewheeling current as well, since the diode's
            // branch joins them there; left of it they carry the source's alone.
            wire(6, kTop, kLoadX, kTop, kPos | kFirst);
            wire(kLoadX, kBottom, 6, kBottom, kPos | kFirst);
            wire(6, kBottom, 1, kBottom, kPos);
            if (m_diode) {
                // The grid's y grows downwards, so a forward of (0, -1) points up: the cathode is
                // on the top rail and the diode blocks while the load's voltage is positive.
                device(false, 6, 3, 0, -1, "D", -0.6, 0, kFirst);
                wire(6, kTop, 6, 3 - kHalfDevice, kFirst);
                wire(6, 3 + kHalfDevice, 6, kBottom, kFirst);
            }
        } else {
            // T1 and T2 in antiparallel between x = 3 and x = 5.
            device(true, 4, 0.55, 1, 0, "T1", 0, -0.4, kPos);
            device(true, 4, 1.45, -1, 0, "T2", 0, 0.45, kNeg);
            for (const double y : {0.55, 1.45}) {
                // The branch at 0.55 lies above the rail at 1 and belongs to T1, the one at 1.45
                // to T2.
                const unsigned paths = y < kTop ? kPos : kNeg;
                wire(3, kTop, 3, y, paths);
                wire(3, y, 4 - kHalfDevice, y, paths);
                wire(4 + kHalfDevice, y, 5, y, paths);
                wire(5, y, 5, kTop, paths);
            }
            wire(5, kTop, kLoadX, kTop, kPos | kNeg);
            wire(kLoadX, kBottom, 1, kBottom, kPos | kNeg);
        }
        return;
    }
    // The bridges: two legs at x = 3 and x = 5 between the rails, the source
    // across between their middles, its positive terminal on the left.
    m_source = {4, 3};
    const bool full = m_kind == Kind::FullBridge;
    // Upper left, lower left, upper right, lower right.
    const unsigned upperLeft = full ? kPos : kPos | kFirst;
    // The half-controlled bridge freewheels through its own legs, so each leg adds one
    // freewheeling bit; the full bridge leaves that to the separate diode. For FreewheelFirst the
    // left leg lights up, T1 and D1, in agreement with DevicesOn.
    const unsigned lowerLeft = full ? kNeg : kNeg | kFirst;
    const unsigned upperRight = full ? kNeg : kNeg | kSecond;
    const unsigned lowerRight = full ? kPos : kPos | kSecond;
    device(true, 3, 2, 0, -1, "T1", -0.6, 0, upperLeft);
    // The flag full decides the gate too: in the half-controlled bridge the lower devices are
    // diodes and get none.
    device(full, 3, 4, 0, -1, full ? "T4" : "D1", -0.6, 0, lowerLeft);
    device(true, 5, 2, 0, -1, full ? "T3" : "T2", 0.6, 0, upperRight);
    device(full, 5, 4, 0, -1, full ? "T2" : "D2", 0.6, 0, lowerRight);
    for (const double x : {3.0, 5.0}) {
        const unsigned upper = x < 4 ? upperLeft : upperRight;
        const unsigned lower = x < 4 ? lowerLeft : lowerRight;
        wire(x, kTop, x, 2 - kHalfDevice, upper);
        wire(x, 2 + kHalfDevice, x, 3, upper);
        wire(x, 3, x, 4 - kHalfDevice, lower);
        wire(x, 4 + kHalfDevice, x, kBottom, lower);
    }
    // The source's leads lack the freewheeling bits, as that current does not pass through the
    // source.
    wire(3, 3, 4 - kSourceRadius, 3, kPos | kNeg);
    wire(4 + kSourceRadius, 3, 5, 3, kPos | kNeg);
    // Between the legs, the top rail carries just what comes up the left leg, and the bottom rail
    // what returns to it. In the positive half cycle of the full bridge the top piece is
    // highlighted and the bottom one is not.
    wire(3, kTop, 5, kTop, upperLeft);
    wire(5, kBottom, 3, kBottom, lowerLeft);
    // The freewheeling diode across the load, at x = 6.5.
    const unsigned rails = full ? kPos | kNeg : kAll;
    wire(5, kTop, 6.5, kTop, rails);
    wire(6.5, kBottom, 5, kBottom, rails);
    // The full bridge's diode joins the rails at 6.5, so the pieces from there to the load add its
    // bit, which the pieces before it must not have.
    wire(6.5, kTop, kLoadX, kTop, rails | kFirst);
    wire(kLoadX, kBottom, 6.5, kBottom, rails | kFirst);
    // The half-controlled bridge gets no separate diode, even when m_diode is set.
    if (full && m_diode) {
        device(false, 6.5, 3, 0, -1, "D", -0.6, 0, kFirst);
        wire(6.5, kTop, 6.5, 3 - kHalfDevice, kFirst);
        wire(6.5, 3 + kHalfDevice, 6.5, kBottom, kFirst);
    }
}

QTransform Schematic::Placement() const
{
    // Held to at least 1, so a widget no taller than its label does not give a zero or negative
    // height to scale by.
    const double room = std::max(1, height() - m_reading->height());
    // The tighter side sets one scale for both axes. In 380 by 114 pixels the height allows about
    // 20.4 and the width 35.8, so the drawing is some 216 wide with 82 free on either side.
    const double scale = std::min(width() / kWidth, room / kHeight);
    QTransform placement;
    // QTransform applies the later call to a point first: points are scaled, then moved by an
    // offset already in pixels. Swapping the two calls would scale the offset as well.
    placement.translate((width() - scale * kWidth) / 2, (room - scale * kHeight) / 2);
    placement.scale(scale, scale);
    return placement;
}

QRectF Schematic::DeviceRect(const QString& name) const
{
    for (const Device& d : m_devices) {
        if (d.name != name)
            continue;
        // The forward step turned a quarter, so one expression serves devices in any of the four
        // directions.
        const QPointF across(d.forward.y(), -d.forward.x());
        // For a device pointing up, the first corner is right and below and the second left and
        // above, hence normalized().
        const QRectF grid = QRectF(d.centre - kHalfDevice * d.forward - 0.3 * across,
                                   d.centre + kHalfDevice * d.forward + 0.3 * across)
                                .normalized();
        return Placement().mapRect(grid);
    }
    return {};
}

void Schematic::paintEvent(QPaintEvent* event)
{
    // The line under the drawing changes at every step of α: its repaint
    // leaves the drawing alone.
    if (!event->region().intersects(QRect(0, 0, width(), height() - m_reading->height())))
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QTransform placement = Placement();
    // Pixels per grid unit; the scale is the same on both axes.
    const double unit = placement.m11();
    const QColor ink = palette().color(QPalette::WindowText);
    // With no path the mask is 0 and matches no part, so everything is drawn in ink.
    const unsigned shown = m_path == CurrentPath::None ? 0 : Bit(m_path);
    const auto pen = [&](bool on) {
        // Line widths grow with the drawing but keep a floor: at 20 pixels per unit they are 3 and
        // 1, at 60 they are 6 and 2.
        return QPen(on ? m_highlight : ink, on ? std::max(3.0, unit / 10) : std::max(1.0, unit / 30), Qt::SolidLine,
                    Qt::RoundCap, Qt::RoundJoin);
    };
    const auto at = [&placement](QPointF p) { return placement.map(p); };
    const auto text = [&](QPointF centre, const QString& label) {
        const QRectF box(at(centre) - QPointF(unit, unit / 2), QSizeF(2 * unit, unit));
        painter.drawText(box, Qt::AlignCenter, label);
    };

    for (const Wire& w : m_wires) {
        painter.setPen(pen((w.paths & shown) != 0));
        painter.drawLine(at(w.from), at(w.to));
    }
    for (const Device& d : m_devices) {
        const bool on = (d.paths & shown) != 0;
        const QPointF f = d.forward;
        const QPointF across(f.y(), -f.x());
        painter.setPen(pen(on));
        // Along its axis the symbol is a lead from -0.6 to -0.25, the triangle up to 0.2, the
        // cathode's bar there, and a lead on to 0.6, where the wires meet it.
        painter.drawLine(at(d.centre - kHalfDevice * f), at(d.centre - 0.25 * f));
        painter.drawLine(at(d.centre + 0.2 * f), at(d.centre + kHalfDevice * f));
        QPolygonF triangle;
        triangle << at(d.centre - 0.25 * f + 0.25 * across) << at(d.centre - 0.25 * f - 0.25 * across)
                 << at(d.centre + 0.2 * f);
        painter.setBrush(on ? QBrush(m_highlight) : QBrush(Qt::NoBrush));
        painter.drawPolygon(triangle);
        painter.drawLine(at(d.centre + 0.2 * f + 0.28 * across), at(d.centre + 0.2 * f - 0.28 * across));
        if (d.thyristor) // the gate, from the cathode's side
            painter.drawLine(at(d.centre + 0.15 * f - 0.12 * across), at(d.centre + 0.4 * f - 0.4 * across));
        // A conducting device leaves a filled brush, which would otherwise fill the source's
        // circle and the resistor's box.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(ink);
        text(d.label, d.name);
    }

    // The source, a circle with a sine in it and its positive terminal marked.
    const bool fed = m_path == CurrentPath::SourcePositive || m_path == CurrentPath::SourceNegative;
    // While the current freewheels the source stays in ink, though the load is highlighted.
    painter.setPen(pen(fed));
    const QPointF centre = at(m_source);
    painter.drawEllipse(centre, kSourceRadius * unit, kSourceRadius * unit);
    QPainterPath sine;
    for (int k = 0; k <= 16; ++k) {
        const double x = -0.3 + 0.6 * k / 16;
        // One full period in 16 steps across 0.6 units. The minus sign makes the first half rise,
        // as y grows downwards: at k = 4 the point is 0.15 above the centre.
        const QPointF p = at(m_source + QPointF(x, -0.15 * std::sin(2 * kPi * k / 16)));
        if (k == 0)
            sine.moveTo(p);
        else
            sine.lineTo(p);
    }
    painter.setPen(QPen(ink, std::max(1.0, unit / 30)));
    painter.drawPath(sine);
    if (m_sourceAcross) {
        text(m_source + QPointF(-0.38, -0.62), QStringLiteral("+"));
        text(m_source + QPointF(0, 0.75), QStringLiteral("vs"));
    } else {
        text(m_source + QPointF(0.4, -0.6), QStringLiteral("+"));
        text(m_source + QPointF(-0.85, 0), QStringLiteral("vs"));
    }

    // The load: R as a box, L as turns, E as a cell, every one on the path whenever a current flows.
    const bool loaded = m_path != CurrentPath::None;
    painter.setPen(pen(loaded));
    painter.drawRect(placement.mapRect(QRectF(kLoadX - 0.15, 1.6, 0.3, 0.8)));
    QPainterPath coil(at({kLoadX, 2.6}));
    for (int turn = 0; turn < 3; ++turn) {
        // Three half circles, 0.8/3 across, fill the gap from 2.6 to 3.4. Every arc runs from its
        // top round the right side to its bottom, where the next begins, so the coil is one
        // unbroken line.
        const double y = 2.6 + turn * 0.8 / 3;
        coil.arcTo(placement.mapRect(QRectF(kLoadX - 0.8 / 6, y, 0.8 / 3, 0.8 / 3)), 90, -180);
    }
    painter.drawPath(coil);
    if (m_emf) {
        // The longer plate is the positive one, on the side of the «+» drawn below.
        painter.drawLine(at({kLoadX - 0.3, 3.9}), at({kLoadX + 0.3, 3.9}));
        painter.drawLine(at({kLoadX - 0.15, 4.1}), at({kLoadX + 0.15, 4.1}));
    }
    painter.setPen(ink);
    text({kLoadX + 0.5, 2.0}, QStringLiteral("R"));
    text({kLoadX + 0.5, 3.0}, QStringLiteral("L"));
    if (m_emf) {
        text({kLoadX + 0.5, 4.0}, QStringLiteral("E"));
        text({kLoadX - 0.45, 3.75}, QStringLiteral("+"));
    }
    // vo's polarity across the load, and the load current's arrow on the top rail.
    text({kLoadX + 1.35, kTop + 0.25}, QStringLiteral("+"));
    text({kLoadX + 1.35, 3.0}, QStringLiteral("vo"));
    text({kLoadX + 1.35, kBottom - 0.25}, QStringLiteral("−"));
    painter.setPen(pen(loaded));
    painter.setBrush(loaded ? m_highlight : ink);
    QPolygonF arrow;
    // The tip is at 7.55, so the arrow points right, towards the load.
    arrow << at({7.55, kTop}) << at({7.25, kTop - 0.15}) << at({7.25, kTop + 0.15});
    painter.drawPolygon(arrow);
    painter.setPen(ink);
    text({7.3, kTop - 0.45}, QStringLiteral("io"));
}

} // namespace analysis
