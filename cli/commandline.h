// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "analysis.h"
#include "circuit.h"
#include "pointcsv.h"

class QIODevice;

namespace ui {
class Form1;
}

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
    bool freewheelingDiode = false;
    thyristor::Kind kind = thyristor::Kind::HalfWave;
    double emf = 0;
    std::optional<ValueSweep> sweep;
    int samples = 3601;
    int harmonicsUpTo = 40;
    // The help, the version or what is wrong with the arguments.
    QString text;
};

// Needs no application object, never exits and takes any list; the first
// of `given` is the program's own name.
CommandLine ParseCommandLine(const QStringList& given);
QStringList ArgumentList(int argc, const char* const* argv);

// For help, version and usage errors, and a window without a display:
// writes the text and gives the exit status. Nothing for a window that can
// be shown or a batch run, which need the toolkit.
std::optional<int> AnswerWithoutDisplay(const CommandLine& command, QIODevice& out, QIODevice& err);
std::optional<int> AnswerWithoutDisplay(const CommandLine& command);

// What must be settled before the application object exists: a batch run
// draws offscreen, a closed standard output is a failed write, not a signal,
// and a signal that ends the program leaves no temp file of a save behind.
void PrepareProcess(const CommandLine& command);

// The window with the fields typed in; with --graficar, "Graficar" is pressed
// once the event loop runs.
void StartWindow(ui::Form1& window, const CommandLine& command);

// The plot command and its outputs, in one run: the window is made, offscreen,
// only for its image; the points are written as they are computed. The
// messages the window would show go to `err`. Needs an application object.
// Returns the exit status.
int RunBatch(const CommandLine& command, QIODevice& out, QIODevice& err);
int RunBatch(const CommandLine& command);

} // namespace cli
