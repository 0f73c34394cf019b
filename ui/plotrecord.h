#pragma once

#include <cstdint>
#include <optional>

#include "circuitparameters.h"
#include "circuitrun.h"
#include "runtimeerror.h"

namespace ui {

// What a plot command did, enough to compute its points again exactly.
struct PlotRecord {
    // As read from the fields when "Graficar" was pressed.
    simulation::CircuitParameters parameters;
    // How many points the run drew before it ended, by its last step, a
    // run-time error or "Cancelar".
    std::uint64_t points = 0;
    bool scaleRefused = false;
    std::optional<plotting::RunTimeErrorKind> error;
};

// Counts the points a run draws.
class PointCounter : public simulation::PointSink {
public:
    explicit PointCounter(std::uint64_t& count)
        : m_count(count) {}

    bool Point(double /*t*/, double /*i*/, int /*plot*/) override
    {
        ++m_count;
        return true;
    }

private:
    std::uint64_t& m_count;
};

} // namespace ui
