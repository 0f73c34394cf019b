// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>
#include <vector>

#include <QList>
#include <QStringList>

#include "analysis/spectrumchart.h"
#include "analysis/windowservices.h"
#include "thyristor/harmonics.h"

class QDateTime;
class QIODevice;
class QPainter;

namespace thyristor {
struct Quantities;
class Waveform;
} // namespace thyristor

namespace analysis {

// One analysis on one A4 page: a title, the date, the circuit's values and
// results, the waveforms with their marks, the circuit's drawing, the
// spectrum, the characteristic and the table of quantities.
struct Report {
    QString title;
    QString date;
    QStringList lines;
    const thyristor::Waveform& wave;
    const std::vector<thyristor::Quantities>& characteristic;
    const std::vector<thyristor::Harmonic>& harmonics;
    SpectrumChart::Of spectrumOf;
    // A group's heading alone, else a quantity's name, value and unit.
    QList<QStringList> table;
    // Kept to compare, if any: its waveform and harmonics.
    const thyristor::Waveform* reference = nullptr;
    const std::vector<thyristor::Harmonic>* referenceHarmonics = nullptr;
};

// The report's title, and its date as it writes it («19 de diciembre de 2026, 14:20»).
QString ReportTitle();
QString ReportDate(const QDateTime& when);
// What the report says in words under its title: the circuit with its
// values, the results and, when one is kept, the reference's circuit.
QStringList ReportLines(const thyristor::Waveform& wave, const thyristor::Waveform* reference);

// The page, from (0, 0) to A4's size in the painter's coordinates, on a device of 96 dots per inch.
void PaintReport(QPainter& painter, const Report& report);

// A PDF of one A4 page whose text is text, its fonts embedded, onto the
// device: nothing once written, else why it could not be.
std::optional<QString> WriteReport(QIODevice& device, const Report& report);
// Written through the program's atomic save: nothing once written, else the save's message.
std::optional<QString> SaveReport(const QString& path, const Report& report, const AtomicSave& saveAtomically);

} // namespace analysis
