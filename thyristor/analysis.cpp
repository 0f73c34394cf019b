// SPDX-License-Identifier: GPL-3.0-or-later

#include "thyristor/analysis.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#include <boost/math/tools/toms748_solve.hpp>

#include "thyristor/converter.h"
#include "thyristor/harmonics.h"
#include "thyristor/steadystate.h"

namespace thyristor {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegreesPerRadian = 180 / kPi;

// A general load's current while the thyristor conducts, in currentUnit:
// i(u) = A·sin(α − θ + u) + c·e^(−ku), the sines of α − θ + u taken from
// π − α = ε in its own digits past 90°. Its terms cancel where the current is
// small against them, as over a short conduction.
class ConductingForm {
public:
    explicit ConductingForm(const SteadyState& state)
        : m_k(state.k)
        // The current driven from zero is sin θ·(sin(α − θ + u) − sin(α − θ)·e^(−ku)).
        , m_a(state.drivenInUnits * std::sin(state.theta))
        , m_late(state.alphaDegrees >= 90)
        , m_phi(m_late ? state.epsilon + state.theta : state.alpha - state.theta)
        , m_c(state.atFiring - m_a * Sine(0))
    {
    }

    double Sine(double u) const { return m_late ? std::sin(m_phi - u) : std::sin(m_phi + u); }
    double Cosine(double u) const { return m_late ? -std::cos(m_phi - u) : std::cos(m_phi + u); }
    double Slope(double u) const { return m_a * Cosine(u) - m_k * m_c * std::exp(-m_k * u); }

    // ∫₀ᵍ i du, or NaN where its terms cancel to fewer than a double's digits less two.
    double Integral(double g) const
    {
        const double terms[] = {2 * m_a * Sine(g / 2) * std::sin(g / 2), m_c * DecayedSpan(m_k, g)};
        const double sum = terms[0] + terms[1];
        return std::abs(sum) >= kCancellation * (std::abs(terms[0]) + std::abs(terms[1])) ? sum : NAN;
    }

    // ∫₀ᵍ i² du, or NaN where its terms cancel as the integral's.
    double Squares(double g) const
    {
        const double k = m_k;
        const double middle = Sine(g / 2);
        const double sineSquares = (YMinusSin(g) + 2 * std::sin(g) * middle * middle) / 2;
        const double decay = std::exp(-k * g);
        // ∫₀ᵍ sin(α − θ + u)·e^(−ku) du from the four terms of its ends.
        const double ends[] = {k * Sine(0), Cosine(0), -decay * k * Sine(g), -decay * Cosine(g)};
        double decayingSine = 0;
        double spread = 0;
        for (const double term : ends) {
            decayingSine += term;
            spread += std::abs(term);
        }
        const double terms[] = {m_a * m_a * sineSquares, 2 * m_a * m_c * decayingSine / (1 + k * k),
                                m_c * m_c * DecayedSpan(2 * k, g)};
        const double size = terms[0] + 2 * std::abs(m_a * m_c) * spread / (1 + k * k) + terms[2];
        const double sum = terms[0] + terms[1] + terms[2];
        return sum >= kCancellation * size ? sum : NAN;
    }

private:
    static constexpr double kCancellation = 0.1;
    double m_k;
    double m_a;
    bool m_late;
    double m_phi;
    double m_c;
};

double SlopeRoot(const auto& slope, double low, double high, double atLow, double atHigh)
{
    std::uintmax_t iterations = 200;
    const auto [a, b] = boost::math::tools::toms748_solve(slope, low, high, atLow, atHigh,
                                                          boost::math::tools::eps_tolerance<double>(), iterations);
    return a + (b - a) / 2;
}

// The load current's maximum while the thyristor conducts, where vs = R·i:
// after the firing and after the source's crest, and by the source's zero.
double PeakCurrent(const SteadyState& state)
{
    const auto slope = [&state](double u) { return ConductingSlope(state, u); };
    const double low = std::max(0.0, state.epsilon - kPi / 2);
    const double high = state.epsilon;
    const double atLow = slope(low);
    const double atHigh = slope(high);
    if (atLow <= 0)
        return ConductingCurrent(state, low);
    if (atHigh >= 0)
        return ConductingCurrent(state, high);
    // The current is flat at its top, and the closed form's slope is cheaper
    // to take: an instant off by its rounding moves the peak by the square of
    // that. Where it says otherwise at the ends, its terms cancel there.
    const ConductingForm form(state);
    const auto closed = [&form](double u) { return form.Slope(u); };
    const double closedLow = closed(low);
    const double closedHigh = closed(high);
    if (closedLow > 0 && closedHigh < 0)
        return ConductingCurrent(state, SlopeRoot(closed, low, high, closedLow, closedHigh));
    return ConductingCurrent(state, SlopeRoot(slope, low, high, atLow, atHigh));
}

// ∫ i² over the thyristor's conduction for a general load, in currentUnit²:
// in closed form, or where that cancels by the adaptive rule on the current's
// own form, which keeps its digits.
double ConductingSquares(const SteadyState& state)
{
    const double closed = ConductingForm(state).Squares(state.gamma);
    if (!std::isnan(closed))
        return closed;
    return Integrate([&state](double u) { const double i = ConductingCurrent(state, u); return i * i; }, 0, state.gamma, 12, state.k);
}

void Fill(const SteadyState& state, Quantities& q)
{
    const double vm = state.vm;
    const double unit = state.currentUnit;
    const double epsilon = state.epsilon;
    const double halfSine = std::sin(epsilon / 2);
    // (cos α − cos π)/2π, the load voltage's average up to the source's zero
    // in Vm, and the current's in Vm/R where that is the unit.
    const double averageToZeroInUnits = halfSine * halfSine / kPi;
    const double averageToZero = vm * averageToZeroInUnits;
    // 1/2π·∫ sin² from α to π: the load voltage's mean square up to the
    // source's zero, in Vm², so that no square of a value over- or underflows.
    const double squareToZero = YMinusSin(2 * epsilon) / (8 * kPi);
    // The load's and the source's RMS currents in currentUnit, and R times
    // currentUnit in Vm, of which the power factor is made.
    double loadRms = 0;
    double sourceRms = 0;
    double drop = 0;
    switch (state.load) {
    case SteadyState::Load::None:
        return;
    case SteadyState::Load::Resistive:
        q.voAverage = averageToZero;
        q.ioAverage = averageToZeroInUnits * unit;
        loadRms = std::sqrt(squareToZero);
        sourceRms = loadRms;
        drop = 1;
        q.voRms = vm * loadRms;
        q.ioPeak = unit * (epsilon >= kPi / 2 ? 1 : std::sin(epsilon));
        q.conduction = Conduction::Discontinua;
        break;
    case SteadyState::Load::Inductive: {
        // ∫ (cos α − cos(α+u)) du over 0 .. 2ε, in a form without cancellation.
        q.ioAverage = unit * (2 * epsilon * halfSine * halfSine - YMinusSin(epsilon)) / kPi;
        const double squares = Integrate([&state](double u) { const double i = ConductingCurrent(state, u); return i * i; },
                                         0, state.gamma, 12, state.k);
        loadRms = std::sqrt(squares / (2 * kPi));
        sourceRms = loadRms;
        q.voRms = vm * std::sqrt(2 * squareToZero);
        q.ioPeak = unit * 2 * halfSine * halfSine;
        q.conduction = Conduction::Discontinua;
        break;
    }
    case SteadyState::Load::General: {
        const double conducting = ConductingSquares(state);
        sourceRms = std::sqrt(conducting / (2 * kPi));
        q.ioPeak = unit * PeakCurrent(state);
        if (state.diode) {
            const double handover = state.atHandover;
            const double freewheeling = handover * handover * DecayedSpan(2 * state.k, 2 * kPi - epsilon);
            loadRms = std::sqrt((conducting + freewheeling) / (2 * kPi));
            drop = 1;
            q.voAverage = averageToZero;
            q.ioAverage = averageToZeroInUnits * unit;
            q.voRms = vm * std::sqrt(squareToZero);
            q.conduction = Conduction::Continua;
            break;
        }
        loadRms = sourceRms;
        drop = state.k;
        const double tail = state.tail;
        q.voRms = vm * std::sqrt(squareToZero + YMinusSin(2 * tail) / (8 * kPi));
        // Vm·(cos α − cos β)/2π cancels as β nears 2π − α, where R is small
        // against ωL; there the current's average is taken instead.
        if (epsilon - tail >= epsilon / 4) {
            const double average = std::sin((epsilon + tail) / 2) * std::sin((epsilon - tail) / 2) / kPi;
            q.voAverage = vm * average;
            // Vo/R, as Vm/ωL·(Vo/Vm)/(R/ωL): no value below the smallest
            // double on the way. R/ωL is far from 0 where the current ends this early.
            q.ioAverage = unit * average / state.k;
        } else {
            double mean = ConductingForm(state).Integral(state.gamma);
            if (std::isnan(mean))
                mean = Integrate([&state](double u) { return ConductingCurrent(state, u); }, 0, state.gamma, 12, state.k);
            q.ioAverage = unit * mean / (2 * kPi);
            q.voAverage = state.r * q.ioAverage;
        }
        q.conduction = Conduction::Discontinua;
        break;
    }
    }
    q.ioRms = unit * loadRms;
    q.power = state.r * q.ioRms * q.ioRms;
    q.isRms = unit * sourceRms;
    q.apparentPower = vm / std::numbers::sqrt2 * q.isRms;
    // P/S = R·Irms²/(Vm/√2·Is,rms), in units: no power that underflows can
    // make it 0.
    q.powerFactor = sourceRms > 0 ? drop * std::numbers::sqrt2 * loadRms * loadRms / sourceRms : 0;
}

// The half-wave circuit without E, as it always was computed: the closed
// forms of one conduction interval, written without cancellation. Gives the
// source's RMS current, which they also hold.
double HalfWaveQuantities(const Circuit& circuit, Quantities& q)
{
    const SteadyState state = Solve(circuit);
    q.thetaDegrees = state.theta * kDegreesPerRadian;
    q.betaDegrees = state.alphaDegrees;
    q.gammaDegrees = 0;
    switch (state.load) {
    case SteadyState::Load::None:
        break;
    case SteadyState::Load::Resistive:
        q.betaDegrees = 180;
        q.gammaDegrees = 180 - state.alphaDegrees;
        break;
    case SteadyState::Load::Inductive:
        q.betaDegrees = 360 - state.alphaDegrees;
        q.gammaDegrees = 2 * (180 - state.alphaDegrees);
        break;
    case SteadyState::Load::General: {
        const double tail = state.tail * kDegreesPerRadian;
        q.betaDegrees = 180 + tail;
        q.gammaDegrees = (180 - state.alphaDegrees) + tail;
        break;
    }
    }
    // In the period of the α given, so that γ = β − α for any α.
    if (circuit.alphaDegrees != state.alphaDegrees)
        q.betaDegrees += circuit.alphaDegrees - state.alphaDegrees;
    Quantities plain;
    Fill(state, plain);
    q.ioAverage = plain.ioAverage;
    q.ioRms = plain.ioRms;
    q.ioPeak = plain.ioPeak;
    q.voAverage = plain.voAverage;
    q.voRms = plain.voRms;
    q.power = plain.power;
    q.apparentPower = plain.apparentPower;
    q.powerFactor = plain.powerFactor;
    q.conduction = plain.conduction;
    q.betaDefined = true;
    return plain.isRms;
}

// Every quantity from the intervals of the steady state.
void PeriodQuantities(const Circuit& circuit, const Period& period, Quantities& q)
{
    const Load& load = period.load;
    double io = 0, io2 = 0, peak = 0, vo = 0, vo2 = 0, is = 0, is2 = 0, it = 0, it2 = 0, itPeak = 0, id = 0, id2 = 0;
    double vtHigh = 0, vtLow = 0;
    for (const Segment& s : period.segments) {
        const double current = CurrentIntegral(load, s);
        const double square = SquareIntegral(load, s);
        io += s.loadSign * current;
        io2 += square;
        vo += VoltageIntegral(load, s);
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
        q.betaDegrees = circuit.alphaDegrees + (period.t1To - period.alpha) * kDegreesPerRadian;
        q.gammaDegrees = (period.t1To - period.t1From) * kDegreesPerRadian;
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
    if (circuit.kind != Kind::HalfWave || circuit.emf != 0) {
        PeriodQuantities(circuit, SolvePeriod(circuit), q);
    } else {
        // The intervals in units of max(Vm, |E|)/Z cannot hold a current
        // whose R/ωL is below the smallest double; the half-wave circuit's
        // own closed forms can: there the source's current is T1's, and the
        // values the intervals alone give are left out.
        Quantities engine = q;
        bool fits = true;
        try {
            PeriodQuantities(circuit, SolvePeriod(circuit), engine);
            for (const double value : {engine.isRms, engine.is1Rms, engine.itRms, engine.itPeak, engine.idRms,
                                       engine.vtForwardMax, engine.vtReverseMax})
                fits = fits && std::isfinite(value);
        } catch (const InvalidCircuit&) {
            fits = false;
        }
        if (fits)
            q = engine;
        else
            Validate(circuit);
        // T1 carries the source's current and the load's peak: with the
        // closed forms' digits, which the intervals lose near α = 180°, and
        // from their own units, where the apparent power may underflow.
        q.isRms = q.itRms = HalfWaveQuantities(circuit, q);
        q.itPeak = q.ioPeak;
        if (!circuit.freewheelingDiode)
            q.isAverage = q.itAverage = q.ioAverage;
    }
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
    if (circuit.kind != Kind::HalfWave || circuit.emf != 0) {
        Validate(circuit);
        return {};
    }
    const SteadyState state = Solve(circuit);
    if (state.vm == 0)
        return {Note::NoSource};
    if (state.load == SteadyState::Load::None)
        return {Note::ReverseBiased};
    std::vector<Note> notes;
    if (state.alphaDegrees == 0)
        notes.push_back(Note::FiredAtZero);
    if (state.load == SteadyState::Load::Resistive)
        notes.push_back(Note::Resistive);
    else if (state.load == SteadyState::Load::Inductive)
        notes.push_back(Note::Inductive);
    return notes;
}

} // namespace thyristor
