// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <complex>
#include <optional>
#include <vector>

#include "thyristor/circuit.h"

namespace thyristor {

struct Period;

// The term √2·X·sin(n·ωt + φ) of the source's current and of the load's
// voltage; for n = 0 the mean values, with no phase.
struct Harmonic {
    int n = 0;
    double frequency = 0; // hertz
    double isRms = 0;     // amperes; the signed mean for n = 0
    std::optional<double> isPhaseDegrees;
    double voRms = 0; // volts; the signed mean for n = 0
    std::optional<double> voPhaseDegrees;
};

inline constexpr int kMaxHarmonic = 1000;

// n = 0 ... upTo, 1 <= upTo <= kMaxHarmonic, in closed form per interval.
// Throws InvalidCircuit (see Validate).
std::vector<Harmonic> Harmonics(const Circuit& circuit, int upTo);

// ∫ is·e^(inωt) and ∫ vo·e^(inωt) over the period, n = 0 ... upTo, in the
// period's units; either may be null.
void Spectrum(const Period& period, int upTo, std::vector<std::complex<double>>* current,
              std::vector<std::complex<double>>* voltage);

// The phase φ of √2·X·sin(nωt + φ) from the spectrum's term, in (−180°, 180°].
double PhaseDegrees(std::complex<double> term);

} // namespace thyristor
