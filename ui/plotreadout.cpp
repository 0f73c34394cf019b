// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/plotreadout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <QMouseEvent>
#include <QToolTip>

#include "output/shortesttext.h"
#include "ui/plotwidget.h"

namespace ui {

namespace {

// Enough decimals to tell neighbouring pixels apart, and no more.
int Decimals(double pixelExtent)
{
    const double extent = std::abs(pixelExtent);
    if (!std::isfinite(extent) || extent == 0)
        return 0;
    return static_cast<int>(std::clamp(1 - std::floor(std::log10(extent)), 0.0, 17.0));
}

QString Fixed(double value, int decimals)
{
    // A value that rounds to zero reads 0, not -0.
    QString text = QString::number(value, 'f', decimals);
    if (text.startsWith(QLatin1Char('-')) && text.count(QLatin1Char('0')) == text.size() - 1 - (decimals > 0))
        text.remove(0, 1);
    return text;
}

class PointerReadout : public QObject {
public:
    PointerReadout(PlotWidget* plot, std::function<std::optional<simulation::CircuitParameters>()> command)
        : QObject(plot)
        , m_plot(plot)
        , m_points(plot->RecordPoints())
        , m_command(std::move(command))
    {
        plot->setMouseTracking(true); // it follows the pointer without a button held
        plot->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseMove) {
            const auto* move = static_cast<QMouseEvent*>(event);
            // It stays for as long as the pointer does; leaving the plot takes it away.
            constexpr int kUntilLeft = std::numeric_limits<int>::max();
            QToolTip::showText(move->globalPosition().toPoint(), Text(move->position()), m_plot, {}, kUntilLeft);
            return true;
        }
        if (event->type() == QEvent::Leave)
            QToolTip::hideText();
        return false;
    }

private:
    QString Text(QPointF position) const
    {
        const auto command = m_command();
        // ω as the run computes it, with its own value of 2π.
        const std::optional<double> omega = command ? std::optional(command->f * simulation::kTwoPi) : std::nullopt;
        return ReadoutText(ReadoutAt(m_plot->viewport(), m_points, omega, position));
    }

    PlotWidget* m_plot;
    const plotting::PointRecord& m_points;
    std::function<std::optional<simulation::CircuitParameters>()> m_command;
};

} // namespace

Readout ReadoutAt(const plotting::Viewport& viewport, const plotting::PointRecord& points,
                  std::optional<double> omega, QPointF position)
{
    const double column = std::floor(position.x());
    const double row = std::floor(position.y());
    Readout readout{viewport.UserAt(column + 0.5, row + 0.5), viewport.PixelExtent(), std::nullopt, omega};
    if (std::abs(column) < 1e9 && std::abs(row) < 1e9)
        readout.drawn = points.At({static_cast<int>(column), static_cast<int>(row)});
    return readout;
}

QString ReadoutText(const Readout& readout)
{
    QString text = QStringLiteral("t = %1 s   i = %2 A")
                       .arg(Fixed(readout.under.x, Decimals(readout.pixelExtent.x)),
                            Fixed(readout.under.y, Decimals(readout.pixelExtent.y)));
    if (readout.drawn) {
        text += QStringLiteral("\nPunto dibujado: t = %1 s, i = %2 A")
                    .arg(output::ShortestText(readout.drawn->x), output::ShortestText(readout.drawn->y));
        // Degrees with the program's own value of pi, so the phase compares
        // with the firing angle as the run compared them.
        if (readout.omega)
            text += QStringLiteral(", ω·t = %1°")
                        .arg(Fixed(*readout.omega * readout.drawn->x * 180 / simulation::kPi, 2));
    }
    return text;
}

void AttachReadout(PlotWidget* plot, std::function<std::optional<simulation::CircuitParameters>()> command)
{
    new PointerReadout(plot, std::move(command));
}

} // namespace ui
