// SPDX-License-Identifier: GPL-3.0-or-later

#include "thyristor/converter.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "thyristor/degrees.h"

namespace thyristor {

namespace {

constexpr double kPi = std::numbers::pi;
// Beyond this ratio R/ωL the inductance changes no digit of a double.
constexpr double kResistiveRatio = 1e20;
// A current at the period's start beyond this many units, whose square would
// not fit in a double, is constant to its digits.
constexpr double kLongest = 1e100;

// What the circuit's devices do within one period of the load, which starts
// at T1's gate signal: π for the bridges and the controller, whose second
// half period mirrors the first, 2π for the half-wave circuit.
struct Rules {
    Kind kind = Kind::HalfWave;
    bool freewheeling = false;    // the load current can bypass the source
    bool diodeAcrossLoad = false; // ... through a diode alone, which E < 0 forward biases
    Instant alpha;
    Instant gateEnd;
    int halfTurns = 0; // the period's
};

struct Run {
    std::vector<Segment> segments;
    Mode mode = Mode::Off;
    double j = 0;
    bool zeroed = false; // the current fell to 0 somewhere
};

// The first instant in [from, to) where vm·sin x > threshold, or equals it rising.
bool TurnOn(const Load& load, Instant from, Instant to, double threshold, Instant& at)
{
    if (!(Between(from, to) > 0))
        return false;
    // Where a resistive load's current has just ended, vs equals E but for
    // rounding: that is no turn-on.
    constexpr double kRounding = 1e-12;
    const double sign = from.Sign();
    const double there = load.vm * sign * std::sin(from.offset) - threshold;
    if (there > kRounding) {
        at = from;
        return true;
    }
    if (load.vm == 0 || threshold >= load.vm)
        return false;
    // The rising crossing nearest to `from`. Within rounding of it and
    // rising, `from` is at it or just before it: the turn-on is there, not
    // at `from`, where the current would end as it starts; otherwise it is
    // the next one.
    const double rising = std::asin(threshold / load.vm);
    const double x = from.Radians();
    const int turns = static_cast<int>(std::round((x - rising) / (2 * kPi)));
    Instant crossing{2 * turns, rising};
    if (Between(from, crossing) < 0) {
        if (there >= -kRounding && sign * std::cos(from.offset) > 0)
            crossing = from;
        else
            crossing.halfTurns += 2;
    }
    if (!(Between(crossing, to) > 0))
        return false;
    at = crossing;
    return true;
}

// The rounding of a segment's current, from the size of its terms.
double Rounding(const Segment& s)
{
    return 8 * std::numeric_limits<double>::epsilon() * (std::abs(s.p) + std::abs(s.c) + std::abs(s.q));
}

// A current flows somewhere in the run.
bool Carries(const Run& run)
{
    for (const Segment& s : run.segments) {
        if (s.mode != Mode::Off && (s.p != 0 || s.q != 0 || s.slope != 0 || s.c != 0))
            return true;
    }
    return false;
}

// The source's next fall through 0 after the instant.
Instant NextFallingZero(Instant x)
{
    Instant zero{x.halfTurns % 2 == 0 ? x.halfTurns + 1 : x.halfTurns, 0};
    while (!(Between(x, zero) > 0))
        zero.halfTurns += 2;
    return zero;
}

Instant Earlier(Instant a, Instant b)
{
    return Between(a, b) < 0 ? b : a;
}

// One period of the load from `mode` and current `j` at the gate signal's
// start. Without `zeros` the current is taken as never falling to 0: the
// end is then affine in `j`.
Run Simulate(const Load& load, const Rules& rules, Mode mode, double j, bool zeros)
{
    Run run;
    Instant x = rules.alpha;
    const Instant end{rules.alpha.halfTurns + rules.halfTurns, rules.alpha.offset};
    const Instant gateEnd = Earlier(rules.gateEnd, end);
    const auto push = [&run](const Segment& segment) {
        if (segment.span > 0)
            run.segments.push_back(segment);
    };
    // The current falls to 0 within the segment: nothing conducts from there.
    const auto endsAtZero = [&](Segment& segment) {
        double zero = 0;
        if (!zeros || !FirstZero(load, segment, zero))
            return false;
        EndAfter(segment, zero);
        push(segment);
        x = Later(segment.start, zero);
        mode = Mode::Off;
        j = 0;
        run.zeroed = true;
        return true;
    };
    for (int step = 0; Between(x, end) > 0 && step < 32; ++step) {
        switch (mode) {
        case Mode::Off: {
            if (rules.diodeAcrossLoad && load.e < 0) {
                mode = Mode::Freewheel;
                j = 0;
                break;
            }
            Instant on = end;
            const bool fires = TurnOn(load, x, gateEnd, load.e, on);
            push(MakeSegment(load, Mode::Off, 0, x, Between(x, on), 0));
            x = on;
            if (fires) {
                mode = Mode::Source;
                j = 0;
            }
            break;
        }
        case Mode::Source: {
            Instant next = end;
            if (rules.freewheeling)
                next = Earlier(end, NextFallingZero(x));
            Segment segment = MakeSegment(load, Mode::Source, 1, x, Between(x, next), j);
            if (endsAtZero(segment))
                break;
            push(segment);
            j = CurrentAfter(load, segment, segment.span);
            // The half-wave circuit's current that returns to 0 just as the
            // period ends, fired at the source's zero without R, ends there
            // but for rounding; in a bridge the other group takes it over.
            if (zeros && rules.halfTurns == 2 && Between(next, end) == 0 && std::abs(j) <= Rounding(segment)) {
                x = next;
                mode = Mode::Off;
                j = 0;
                run.zeroed = true;
                break;
            }
            x = next;
            if (Between(next, end) > 0)
                mode = Mode::Freewheel;
            break;
        }
        case Mode::Freewheel: {
            Instant on = end;
            const bool fires = TurnOn(load, Between(x, rules.alpha) > 0 ? rules.alpha : x, gateEnd, 0, on);
            Segment segment = MakeSegment(load, Mode::Freewheel, 0, x, Between(x, on), j);
            if (endsAtZero(segment))
                break;
            push(segment);
            j = CurrentAfter(load, segment, segment.span);
            x = on;
            if (fires)
                mode = Mode::Source;
            break;
        }
        }
    }
    run.mode = mode;
    run.j = mode == Mode::Off ? 0 : j;
    return run;
}

// Which devices carry the current and what T1 blocks, in the load's first
// half period (T1's group) or in its mirror (the other group's).
void Label(Kind kind, bool mirrored, Segment& s)
{
    const bool source = s.mode == Mode::Source;
    const bool freewheel = s.mode == Mode::Freewheel;
    const int sign = mirrored ? -1 : 1;
    s.sourceSign = source ? sign : 0;
    switch (kind) {
    case Kind::HalfWave:
        s.t1 = source;
        s.diode = freewheel;
        s.blocking = source ? Blocking::Conducting : freewheel ? Blocking::Source
                                                               : Blocking::SourceLessEmf;
        break;
    case Kind::FullBridge:
        s.t1 = source && !mirrored;
        s.diode = freewheel;
        s.blocking = s.t1 ? Blocking::Conducting : source ? Blocking::Source
            : freewheel                                   ? Blocking::HalfSource
                                                          : Blocking::HalfSourceLessEmf;
        break;
    case Kind::HalfBridge:
        // T1 with D2 from the source, then with D1 around the load; T2 with D1, then with D2.
        s.t1 = !mirrored && s.mode != Mode::Off;
        s.diode = mirrored ? source : freewheel;
        s.blocking = s.mode == Mode::Off ? Blocking::Clamped : mirrored ? Blocking::Source
                                                                        : Blocking::Conducting;
        break;
    case Kind::AcController:
        s.t1 = source && !mirrored;
        s.loadSign = sign;
        s.blocking = source ? Blocking::Conducting : Blocking::Source;
        break;
    }
}

// The load's period, labelled, and for π its mirror: the other group with
// the source reversed, the same current.
std::vector<Segment> FullPeriod(Kind kind, const std::vector<Segment>& half, int halfTurns)
{
    std::vector<Segment> segments;
    for (Segment s : half) {
        Label(kind, false, s);
        segments.push_back(s);
    }
    if (halfTurns < 2) {
        for (Segment s : half) {
            s.start.halfTurns += 1;
            s.from = s.start.Radians();
            s.to = s.from + s.span;
            s.drive = -s.drive;
            s.p = -s.p;
            // sin(x + π − φ) = −sin(x − φ): the current's shape stays.
            Label(kind, true, s);
            segments.push_back(s);
        }
    }
    return segments;
}

Load LoadOf(const Circuit& circuit, double& volts, double& amperes)
{
    const double reactance = 2 * kPi * circuit.f * circuit.l;
    const double z = std::hypot(circuit.r, reactance);
    volts = std::max(circuit.vm, std::abs(circuit.emf));
    amperes = volts / z;
    Load load;
    load.vm = volts > 0 ? circuit.vm / volts : 0;
    load.e = volts > 0 ? circuit.emf / volts : 0;
    load.theta = std::atan2(reactance, circuit.r);
    load.resistive = reactance == 0 || circuit.r / reactance > kResistiveRatio;
    if (load.resistive) {
        load.cosine = 1;
        load.k = INFINITY;
        load.theta = 0;
        return load;
    }
    load.cosine = circuit.r / z;
    load.sine = reactance / z;
    load.k = circuit.r / reactance;
    return load;
}

void FindConduction(Period& period)
{
    const std::vector<Segment>& s = period.segments;
    std::size_t first = 0;
    while (first < s.size() && !s[first].t1)
        ++first;
    if (first == s.size())
        return;
    period.t1Conducts = true;
    std::size_t last = first;
    while (last + 1 < s.size() && s[last + 1].t1)
        ++last;
    // T1 never stops; a current that falls to 0 just as the period ends stops there.
    if (first == 0 && last + 1 == s.size() && period.conduction == Conduction::Continua)
        return;
    period.t1Stops = true;
    period.t1From = s[first].from;
    period.t1To = s[last].to;
    period.t1Span = 0;
    for (std::size_t n = first; n <= last; ++n)
        period.t1Span += s[n].span;
    period.t1AfterFiring = Between(period.firing, s[last].start) + s[last].span;
    // A conduction that goes on from the end of the period started there.
    if (first == 0 && last + 1 < s.size()) {
        std::size_t before = s.size();
        while (before > 0 && s[before - 1].t1)
            --before;
        if (before < s.size())
            period.t1From = s[before].from - 2 * kPi;
        for (std::size_t n = before; n < s.size(); ++n)
            period.t1Span += s[n].span;
    }
}

// A freewheeling load whose time constant is so long against the period
// that its current, in units of max(Vm, |E|)/Z, is beyond kLongest (R/ωL
// near the smallest double): the current is constant to a double's digits,
// R·i = mean(vo) − E, and the period is kept in units of that current.
// False where that current would not flow.
bool ConstantCurrent(const Circuit& circuit, const Rules& rules, Period& period, std::vector<Segment>& half)
{
    const Load& load = period.load;
    // The switching instants of a current that never falls to 0.
    Run run = Simulate(load, rules, Mode::Freewheel, 0, false);
    double mean = 0;
    for (const Segment& s : run.segments)
        mean += VoltageIntegral(load, s);
    const double j = mean / (rules.halfTurns * kPi) - load.e;
    const double amperes = period.volts / circuit.r;
    if (!(j > 0))
        return false;
    // The current flows, but its unit is beyond a double: so is the current.
    if (!std::isfinite(amperes))
        throw InvalidCircuit(Field::Vm, Refusal::ResultsBeyondDouble);
    // The current is its own unit, so that its square cannot underflow
    // where E far below Vm drives it.
    for (Segment& s : run.segments) {
        s.p = 0;
        s.q = 0;
        s.slope = 0;
        s.c = 1;
        s.atStart = 1;
    }
    period.amperes = j * amperes;
    period.drop = j;
    half = std::move(run.segments);
    return true;
}

InvalidCircuit Unbounded(const Circuit& circuit)
{
    return InvalidCircuit(Field::R, circuit.r > 0 ? Refusal::SteadyCurrentBeyondDouble : Refusal::CurrentNeverEnds);
}

} // namespace

Period SolvePeriod(const Circuit& given)
{
    const Circuit circuit = WithoutNegativeZeros(given);
    Validate(circuit);
    Period period;
    const Load load = LoadOf(circuit, period.volts, period.amperes);
    period.load = load;
    period.drop = load.cosine;
    const double alphaDegrees = ReducedDegrees(circuit.alphaDegrees);
    // From the degrees, so that the firing's distance to the source's zero keeps its digits.
    const double halfTurns = std::round(alphaDegrees / 180);
    const Instant firing{static_cast<int>(halfTurns), (alphaDegrees - 180 * halfTurns) * kPi / 180};
    const double alpha = firing.Radians();
    period.alpha = alpha;
    period.firing = firing;
    period.start = alpha;

    Rules rules;
    rules.kind = circuit.kind;
    rules.alpha = firing;
    rules.freewheeling = circuit.freewheelingDiode || circuit.kind == Kind::HalfBridge;
    rules.diodeAcrossLoad = circuit.freewheelingDiode;
    const bool halfWave = circuit.kind == Kind::HalfWave;
    rules.halfTurns = halfWave ? 2 : 1;
    rules.gateEnd = Instant{alphaDegrees < 180 ? 1 : 2, 0};

    // Where nothing conducts no current has a unit: one of 0 keeps every
    // product 0, also where ωL rounds to 0 with R = 0.
    const auto nothing = [&] {
        period.amperes = 0;
        period.segments = {MakeSegment(load, Mode::Off, 0, firing, 2 * kPi, 0)};
        for (Segment& s : period.segments)
            Label(circuit.kind, false, s);
        return period;
    };
    if (period.volts == 0 || (!halfWave && alphaDegrees >= 180))
        return nothing();

    std::vector<Segment> half;
    bool continuous = false;
    if (circuit.kind == Kind::AcController) {
        if (alpha <= load.theta) {
            // T2's current ends at θ, where T1 takes it: a full sinusoid.
            period.start = load.theta;
            half = {MakeSegment(load, Mode::Source, 1, InstantOf(load.theta), kPi, 0)};
            continuous = true;
            period.sinusoidal = true;
        } else {
            half = Simulate(load, rules, Mode::Off, 0, true).segments;
        }
    } else {
        // With a current that never falls to 0, the switching instants are
        // the gate signals' and the source's zeros: one period maps the
        // current at its start affinely, with slope e^(−kT).
        const Mode before = rules.freewheeling ? Mode::Freewheel : Mode::Source;
        // T1 alone in series with the load conducts for good only where E < 0
        // drives the current: over a whole period of vs, R·io_media = −E.
        if (!halfWave || rules.freewheeling || load.e < 0) {
            if (load.resistive) {
                Run run = Simulate(load, rules, before, 0, true);
                continuous = !run.zeroed;
                if (continuous)
                    half = std::move(run.segments);
            } else if (load.k > 0) {
                // T1 alone conducting for good is a linear load, whose
                // periodic current is the forced one, p·sin(x − φ) − E/R.
                // The map would take it as one period's change over
                // 1 − e^(−kT), a rounding of the sine's where −E/R is far
                // from the sine's size.
                // A segment from 0 at the firing has c = −p·sin(α − φ).
                const double start = halfWave && !rules.freewheeling
                    ? -MakeSegment(load, Mode::Source, 1, firing, 2 * kPi, 0).c - load.e / load.cosine
                    : Simulate(load, rules, before, 0, false).j / -std::expm1(-load.k * rules.halfTurns * kPi);
                // A start that underflows to 0 behind a long decay is no zero of the current.
                if (start >= 0 && start <= kLongest) {
                    Run run = Simulate(load, rules, before, start, true);
                    continuous = !run.zeroed && Carries(run);
                    if (continuous)
                        half = std::move(run.segments);
                } else if (rules.freewheeling && circuit.r > 0 && !(start <= kLongest)) {
                    continuous = ConstantCurrent(circuit, rules, period, half);
                }
            } else if (rules.freewheeling && circuit.r > 0) {
                // R/ωL rounds to 0.
                continuous = ConstantCurrent(circuit, rules, period, half);
            }
        }
        if (!continuous) {
            // The current falls to 0 in every period: from there on the
            // period repeats, whatever came before.
            Run run = Simulate(load, rules, Mode::Off, 0, true);
            if (run.mode != Mode::Off) {
                const Mode mode = run.mode;
                const double j = run.j;
                run = Simulate(load, rules, mode, j, true);
                if (!run.zeroed || (load.k == 0 && std::abs(run.j - j) > 1e-9 * std::abs(j)))
                    throw Unbounded(circuit);
            }
            half = std::move(run.segments);
        }
    }
    // T1 alone conducting for good: the load is linear throughout, and its
    // current a sine beside a mean.
    if (halfWave && continuous && half.size() == 1 && half.front().mode == Mode::Source)
        period.sinusoidal = true;
    period.segments = FullPeriod(circuit.kind, half, rules.halfTurns);
    bool conducts = false;
    for (const Segment& s : period.segments)
        conducts = conducts || s.mode != Mode::Off;
    period.conduction = !conducts ? Conduction::Nula : continuous ? Conduction::Continua
                                                                  : Conduction::Discontinua;
    if (!conducts)
        period.amperes = 0;
    FindConduction(period);
    return period;
}

const Segment& SegmentAt(const Period& period, double x, double& reduced)
{
    reduced = period.start + std::fmod(x - period.start, 2 * kPi);
    if (reduced < period.start)
        reduced += 2 * kPi;
    for (const Segment& s : period.segments) {
        if (reduced <= s.to)
            return s;
    }
    return period.segments.back();
}

} // namespace thyristor
