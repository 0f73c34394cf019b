// SPDX-License-Identifier: GPL-3.0-or-later

#include "thyristor/analysis.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "thyristor/converter.h"
#include "thyristor/degrees.h"
#include "thyristor/harmonics.h"

namespace thyristor {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegreesPerRadian = 180 / kPi;
// A mean voltage whose rounding may reach this fraction of it is taken from
// the current instead.
constexpr double kVoltageDigits = 64 * std::numeric_limits<double>::epsilon();

// Every quantity from the intervals of the steady state.
void PeriodQuantities(const Circuit& circuit, const Period& period, Quantities& q)
{
    const Load& load = period.load;
    double io = 0, io2 = 0, peak = 0, vo = 0, vo2 = 0, is = 0, is2 = 0, it = 0, it2 = 0, itPeak = 0, id = 0, id2 = 0;
    double vtHigh = 0, vtLow = 0, voError = 0;
    for (const Segment& s : period.segments) {
        const double current = CurrentIntegral(load, s);
        const double square = SquareIntegral(load, s);
        io += s.loadSign * current;
        io2 += square;
        vo += VoltageIntegral(load, s);
        voError += VoltageIntegralError(load, s);
        vo2 += VoltageSquareIntegral(load, s);
        is += s.sourceSign * current;
        if (s.sourceSign != 0)
            is2 += square;
        const double segmentPeak = s.mode == Mode::Off ? 0 : PeakCurrent(load, s);
        peak = std::max(peak, segmentPeak);
        if (s.t1) {
            it += current;
            it2 += square;
            itPeak = std::max(itPeak, segmentPeak);
        }
        if (s.diode) {
            id += current;
            id2 += square;
        }
        double low = 0, high = 0;
        SourceRange(s.from, s.to, low, high);
        vtHigh = std::max(vtHigh, BlockingVoltage(load, s.blocking, load.vm * high));
        vtLow = std::min(vtLow, BlockingVoltage(load, s.blocking, load.vm * low));
    }
    const double amperes = period.amperes;
    const double volts = period.volts;
    const double turn = 2 * kPi;
    const bool symmetric = circuit.kind == Kind::AcController;
    // The mean of L·di/dt is 0 over the period: R·io_media + E = vo_media.
    // Where the source's values at the instants cancel in vo, as at an end
    // near 2π − α with R small against ωL, or an end's rounding moves it, vo
    // is taken from the current, unless E cancels that.
    const double fromCurrent = period.drop * io + load.e * turn;
    if (!symmetric && voError > kVoltageDigits * std::abs(vo)
        && std::abs(fromCurrent) >= (std::abs(period.drop * io) + std::abs(load.e * turn)) / 4)
        vo = fromCurrent;
    q.thetaDegrees = std::atan2(2 * kPi * circuit.f * circuit.l, circuit.r) * kDegreesPerRadian;
    q.conduction = period.conduction;
    // The currents flow one way: rounding may leave a mean a hair below 0.
    q.ioAverage = symmetric ? 0 : std::max(0.0, amperes * io / turn);
    q.ioRms = amperes * std::sqrt(std::max(0.0, io2) / turn);
    q.ioPeak = amperes * peak;
    q.voAverage = symmetric ? 0 : volts * vo / turn;
    q.voRms = volts * std::sqrt(vo2 / turn);
    // Beyond the half-wave circuit the second half period mirrors the first.
    q.isAverage = circuit.kind != Kind::HalfWave ? 0 : std::max(0.0, amperes * is / turn);
    q.isRms = amperes * std::sqrt(std::max(0.0, is2) / turn);
    q.itAverage = std::max(0.0, amperes * it / turn);
    q.itRms = amperes * std::sqrt(std::max(0.0, it2) / turn);
    q.itPeak = amperes * itPeak;
    q.idAverage = std::max(0.0, amperes * id / turn);
    q.idRms = amperes * std::sqrt(std::max(0.0, id2) / turn);
    q.vtForwardMax = volts * vtHigh;
    q.vtReverseMax = volts * std::max(0.0, -vtLow);
    q.power = circuit.r * q.ioRms * q.ioRms;
    q.emfPower = circuit.emf * q.ioAverage;
    q.apparentPower = circuit.vm / std::numbers::sqrt2 * q.isRms;
    // (p + pe)/s in the period's units: no power or current that underflows
    // can make it 0 or more than 1.
    const double powers = period.drop * io2 + load.e * io;
    // Where they cancel, as with |E| far above Vm, the power factor is the
    // product of the source current's two factors, which it equals.
    const bool cancels = std::abs(powers) < 1e-3 * (period.drop * io2 + std::abs(load.e * io));
    q.powerFactor = is2 > 0 && load.vm > 0 ? powers / turn / (load.vm / std::numbers::sqrt2 * std::sqrt(is2 / turn)) : 0;

    // β in the period of the α given, so that γ = β − α for any α.
    if (period.t1Stops) {
        q.betaDegrees = circuit.alphaDegrees + period.t1AfterFiring * kDegreesPerRadian;
        q.gammaDegrees = period.t1Span * kDegreesPerRadian;
    } else if (period.t1Conducts || period.conduction != Conduction::Nula) {
        q.betaDefined = false;
        q.betaDegrees = 0;
        q.gammaDegrees = 0;
    } else {
        q.betaDegrees = circuit.alphaDegrees;
        q.gammaDegrees = 0;
    }

    if (is2 > 0) {
        std::vector<std::complex<double>> spectrum;
        Spectrum(period, 1, &spectrum, nullptr);
        const double mean = circuit.kind != Kind::HalfWave ? 0 : spectrum[0].real() / turn;
        const double fundamental = std::abs(spectrum[1]) / (kPi * std::numbers::sqrt2);
        q.is1Rms = amperes * fundamental;
        if (fundamental > 0) {
            const double lag = -PhaseDegrees(spectrum[1]);
            q.fi1Degrees = lag <= -180 ? lag + 360 : lag;
            q.displacementFactor = std::cos(*q.fi1Degrees / kDegreesPerRadian);
            const double rms2 = is2 / turn;
            q.distortionFactor = fundamental / std::sqrt(rms2);
            // The source's power is its fundamental's.
            if (load.vm > 0 && cancels)
                q.powerFactor = *q.distortionFactor * *q.displacementFactor;
            double rest = rms2 - mean * mean - fundamental * fundamental;
            // Where the harmonics are small against the fundamental, the
            // difference cancels: the square of what the mean and the
            // fundamental leave of the current is integrated instead.
            if (period.sinusoidal) {
                rest = 0;
            } else if (rest < 1e-8 * rms2) {
                const double a = spectrum[1].real() / kPi;
                const double b = spectrum[1].imag() / kPi;
                rest = 0;
                for (const Segment& s : period.segments) {
                    const auto residual = [&](double x) {
                        const double r = s.sourceSign * CurrentAt(load, s, x) - mean - a * std::cos(x) - b * std::sin(x);
                        return r * r;
                    };
                    // What is left may be rounding alone, which no depth makes converge.
                    rest += Integrate(residual, s.from, s.to, 4) / turn;
                }
            }
            q.thd = std::sqrt(std::max(0.0, rest)) / fundamental;
        }
    }
}

} // namespace

Quantities Analyse(const Circuit& given)
{
    const Circuit circuit = WithoutNegativeZeros(given);
    Quantities q;
    q.circuit = circuit;
    q.alphaDegrees = circuit.alphaDegrees;
    PeriodQuantities(circuit, SolvePeriod(circuit), q);
    if (q.voAverage != 0 && circuit.kind != Kind::AcController) {
        q.formFactor = q.voRms / q.voAverage;
        // √(vo_eficaz² − vo_media²) as √((rms − avg)(rms + avg)), scaled by the RMS.
        const double ratio = std::abs(q.voAverage) / q.voRms;
        q.rippleFactor = std::sqrt(std::max(0.0, (1 - ratio) * (1 + ratio))) * q.voRms / q.voAverage;
    }
    for (const double value : {q.ioAverage, q.ioRms, q.ioPeak, q.voAverage, q.voRms, q.power, q.apparentPower,
                               q.emfPower, q.isRms, q.itRms, q.idRms, q.vtForwardMax, q.vtReverseMax}) {
        if (!std::isfinite(value))
            throw InvalidCircuit(Field::Vm, Refusal::ResultsBeyondDouble);
    }
    return q;
}

std::vector<Note> Notes(const Circuit& circuit)
{
    Validate(WithoutNegativeZeros(circuit));
    if (circuit.kind != Kind::HalfWave || circuit.emf != 0)
        return {};
    if (circuit.vm == 0)
        return {Note::NoSource};
    const Period period = SolvePeriod(circuit);
    if (period.conduction == Conduction::Nula)
        return {Note::ReverseBiased};
    std::vector<Note> notes;
    if (ReducedDegrees(circuit.alphaDegrees) == 0)
        notes.push_back(Note::FiredAtZero);
    if (period.load.resistive)
        notes.push_back(Note::Resistive);
    else if (period.load.cosine == 0)
        notes.push_back(Note::Inductive);
    return notes;
}

} // namespace thyristor
