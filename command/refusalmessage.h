// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <exception>
#include <vector>

#include <QString>

#include "thyristor/analysis.h"
#include "thyristor/circuit.h"
#include "thyristor/waveform.h"

namespace command {

// What the user is told of a circuit, a sweep or a waveform the thyristor's
// model refuses: the one place where its codes become sentences, each a
// template whose fields, values and numbers are its arguments.
QString RefusalMessage(const thyristor::InvalidCircuit& refused);
QString RefusalMessage(const thyristor::InvalidSweep& refused);
QString RefusalMessage(const thyristor::TooFewSamples& refused);
// Any of those, or the what() of any other exception, as the window has
// always shown it.
QString RefusalMessage(const std::exception& error);

// The model's notes on a circuit as one paragraph, a sentence each; empty
// for none.
QString NotesMessage(const std::vector<thyristor::Note>& notes);

} // namespace command
