// SPDX-License-Identifier: GPL-3.0-or-later

#include "thyristor/harmonics.h"

#include <cmath>
#include <numbers>

#include "thyristor/converter.h"

namespace thyristor {

namespace {

constexpr double kPi = std::numbers::pi;
// e^(inx) is stepped by multiplication and taken afresh this often, which
// keeps its rounding far below the terms' own.
constexpr int kReseed = 32;

} // namespace

void Spectrum(const Period& period, int upTo, std::vector<std::complex<double>>* current,
              std::vector<std::complex<double>>* voltage)
{
    const auto count = static_cast<std::size_t>(upTo) + 1;
    if (current)
        current->assign(count, 0.0);
    if (voltage)
        voltage->assign(count, 0.0);
    for (const Segment& s : period.segments) {
        const bool carries = current && s.sourceSign != 0;
        if (!carries && !voltage)
            continue;
        const std::complex<double> unitFrom = std::polar(1.0, s.from);
        const std::complex<double> unitTo = std::polar(1.0, s.to);
        std::complex<double> atFrom = 1;
        std::complex<double> atTo = 1;
        for (int n = 0; n <= upTo; ++n) {
            if (n % kReseed == 0) {
                atFrom = std::polar(1.0, n * s.from);
                atTo = std::polar(1.0, n * s.to);
            }
            const auto index = static_cast<std::size_t>(n);
            if (carries)
                (*current)[index] += double(s.sourceSign)
                    * CurrentHarmonic(period.load, s, n, atFrom, atTo, unitFrom, unitTo, period.sinusoidal && n > 0);
            if (voltage)
                (*voltage)[index] += VoltageHarmonic(period.load, s, n, atFrom, atTo, unitFrom, unitTo);
            atFrom *= unitFrom;
            atTo *= unitTo;
        }
    }
}

double PhaseDegrees(std::complex<double> term)
{
    // √2·X·sin(nx + φ) = √2·X·(sin φ·cos nx + cos φ·sin nx), and the term is
    // π·(a_n + i·b_n) with a_n, b_n the cosine's and the sine's coefficients.
    const double degrees = std::atan2(term.real(), term.imag()) * 180 / kPi;
    return degrees <= -180 ? degrees + 360 : degrees;
}

std::vector<Harmonic> Harmonics(const Circuit& circuit, int upTo)
{
    const Period period = SolvePeriod(circuit);
    std::vector<std::complex<double>> current;
    std::vector<std::complex<double>> voltage;
    Spectrum(period, upTo, &current, &voltage);
    std::vector<Harmonic> rows(static_cast<std::size_t>(upTo) + 1);
    const bool symmetric = circuit.kind == Kind::AcController;
    // The second half period mirrors the first: is(x + π) = −is(x), and vo
    // repeats (bridges) or changes sign (the controller); the terms that
    // this makes 0 are 0.
    const bool mirrored = circuit.kind != Kind::HalfWave && period.conduction != Conduction::Nula;
    for (int n = 0; n <= upTo; ++n) {
        const auto index = static_cast<std::size_t>(n);
        Harmonic& h = rows[index];
        h.n = n;
        h.frequency = n * circuit.f;
        const std::complex<double> is = current[index];
        const std::complex<double> vo = voltage[index];
        if (n == 0) {
            h.isRms = mirrored ? 0 : period.amperes * is.real() / (2 * kPi);
            h.voRms = symmetric ? 0 : period.volts * vo.real() / (2 * kPi);
            continue;
        }
        const bool even = n % 2 == 0;
        if (!(mirrored && even))
            h.isRms = period.amperes * (std::abs(is) / (kPi * std::numbers::sqrt2));
        if (!(mirrored && even == symmetric))
            h.voRms = period.volts * (std::abs(vo) / (kPi * std::numbers::sqrt2));
        if (h.isRms > 0)
            h.isPhaseDegrees = PhaseDegrees(is);
        if (h.voRms > 0)
            h.voPhaseDegrees = PhaseDegrees(vo);
    }
    return rows;
}

} // namespace thyristor
