// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/currentoverlay.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "command/commandcircuit.h"
#include "thyristor/waveform.h"

namespace ui {

int OverlaySegments(double frequency)
{
    constexpr double kLeast = 4096;
    // Beyond this the line is a solid band on a plot a few hundred pixels wide.
    constexpr double kMost = 1 << 20;
    const double perHalfDegree = std::ceil(kCommandSpan * frequency * 720);
    return static_cast<int>(std::clamp(perHalfDegree, kLeast, kMost));
}

void DrawThyristorCurrent(const simulation::CircuitParameters& command,
                          std::initializer_list<plotting::PlotSurface*> surfaces)
{
    const thyristor::Waveform wave(command::CircuitOf(command, command.alpha, false));
    const int segments = OverlaySegments(command.f);
    std::vector<float> t(static_cast<std::size_t>(segments) + 1);
    std::vector<float> i(t.size());
    for (std::size_t k = 0; k < t.size(); ++k) {
        const double seconds = kCommandSpan * static_cast<double>(k) / segments;
        t[k] = static_cast<float>(seconds);
        i[k] = plotting::Narrow(wave.AtTime(seconds).i);
    }
    for (plotting::PlotSurface* surface : surfaces)
        for (std::size_t k = 1; k < t.size(); ++k)
            surface->Line(t[k - 1], i[k - 1], t[k], i[k], kYellow);
}

} // namespace ui
