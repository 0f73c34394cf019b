// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <vector>

#include "thyristor/analysis.h"
#include "thyristor/circuit.h"
#include "thyristor/piecewise.h"

namespace thyristor {

// Every circuit's periodic steady state as the intervals between its
// switching instants: which devices conduct in each and what the load sees.
struct Period {
    Load load;
    double volts = 0;   // the load's unit of voltage
    double amperes = 0; // and of current
    double drop = 0;    // R times the unit of current, in the unit of voltage
    double start = 0;   // ωt in radians; the segments cover [start, start + 2π)
    std::vector<Segment> segments;
    Conduction conduction = Conduction::Nula;
    // T1's conduction that ends first after the firing, in radians of ωt;
    // none when T1 never stops or never conducts.
    bool t1Conducts = false;
    bool t1Stops = false;
    double t1From = 0;
    double t1To = 0;
    double t1Span = 0;        // T1's conduction, in its own digits
    double t1AfterFiring = 0; // the end of it after the firing
    double alpha = 0;         // the firing angle reduced to [0, 2π)
    Instant firing;           // the same from its degrees
    // The source's current is a sine beside its mean and nothing else: the AC
    // controller fired before θ, or T1 alone conducting for good.
    bool sinusoidal = false;
};

// Throws InvalidCircuit (see Validate), and for a circuit without a steady
// state (R = 0 with a current that never ends) or with currents beyond a double.
Period SolvePeriod(const Circuit& given);

// The segment that holds ωt = x radians, any x.
const Segment& SegmentAt(const Period& period, double x, double& reduced);

} // namespace thyristor
