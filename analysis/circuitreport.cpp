// SPDX-License-Identifier: GPL-3.0-or-later

#include "analysis/circuitreport.h"

#include <exception>
#include <optional>
#include <vector>

#include <QDateTime>

#include "analysis/characteristicchart.h"
#include "analysis/quantitiestable.h"
#include "analysis/report.h"
#include "analysis/spectrumchart.h"
#include "command/refusalmessage.h"
#include "thyristor/harmonics.h"
#include "thyristor/waveform.h"

namespace analysis {

ReportMade WriteCircuitReport(QIODevice& device, const thyristor::Circuit& circuit, QString& why)
{
    // Everything the window would refuse to analyse, before a page is begun.
    std::optional<thyristor::Waveform> wave;
    std::vector<thyristor::Quantities> rows;
    std::vector<thyristor::Harmonic> harmonics;
    try {
        wave.emplace(circuit);
        rows = CharacteristicChart::RowsOf(circuit);
        harmonics = thyristor::Harmonics(circuit, SpectrumChart::kLastHarmonic);
    } catch (const std::exception& error) {
        why = command::RefusalMessage(error);
        return ReportMade::Undefined;
    }
    try {
        QuantitiesTable table(nullptr);
        table.Show(wave->quantities(), circuit.freewheelingDiode);
        const Report report{ReportTitle(), ReportDate(QDateTime::currentDateTime()),
                            ReportLines(*wave, nullptr), *wave, rows, harmonics, SpectrumChart::Of::SourceCurrent,
                            table.ShownRows()};
        if (const std::optional<QString> failure = WriteReport(device, report)) {
            why = *failure;
            return ReportMade::NotWritten;
        }
    } catch (const std::exception& error) {
        why = QString::fromUtf8(error.what());
        return ReportMade::NotWritten;
    }
    return ReportMade::Written;
}

} // namespace analysis
