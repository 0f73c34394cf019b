// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "output/pointcsv.h"
#include "thyristor/analysis.h"
#include "thyristor/circuit.h"

namespace cli {

enum ExitStatus : int {
    kExitDone = 0,
    kExitRunTimeError = 1,
    kExitUsage = 2,
    kExitScaleRefused = 3,
    kExitOutputFailed = 4,
    kExitAnalysisUndefined = 5,
    kExitNoDisplay = 6,
};

// One of the circuit's values, from `from` to `to` every `step`.
struct ValueSweep {
    thyristor::SweptValue value = thyristor::SweptValue::Alpha;
    double from = 0;
    double to = 0;
    double step = 0;
};

// What the program was asked to do by its arguments.
struct CommandLine {
    enum class Action { Window,
                        Batch,
                        Help,
                        Version,
                        UsageError };
    Action action = Action::Window;
    // The field ("T2" ... "T8") and the text to type into it.
    QList<QPair<QString, QString>> fields;
    bool graficar = false;
    // Empty when not asked for; "-" is the standard output.
    QString csv;
    QString png;
    output::CsvFormat csvFormat = output::CsvFormat::Plain;
    // One line for each field whose text is not read whole as a number, for a
    // batch run, where no field can show its mark.
    QStringList warnings;
    // The thyristor's analysis, two periods of its waveform and the
    // harmonics, as CSV, like the points; the sweep replaces a field's value.
    QString analysis;
    QString waveform;
    QString harmonics;
    // The analysis window's one-page report of the circuit, as PDF.
    QString report;
    bool freewheelingDiode = false;
    thyristor::Kind kind = thyristor::Kind::HalfWave;
    double emf = 0;
    std::optional<ValueSweep> sweep;
    int samples = 3601;
    int harmonicsUpTo = 40;
    // The help, the version or what is wrong with the arguments.
    QString text;
};

} // namespace cli
