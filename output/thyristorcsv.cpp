// SPDX-License-Identifier: GPL-3.0-or-later

#include "thyristorcsv.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string_view>

#include <QIODevice>

#include "nonfinite.h"
#include "shortesttext.h"

namespace output {

namespace {

// Lines gathered into chunks of about this size before they are written.
constexpr qsizetype kChunk = 1 << 16;

constexpr std::string_view kAnalysisHeader = "alfa_grados,beta_grados,gamma_grados,theta_grados,io_media_A,io_eficaz_A,"
                                             "io_pico_A,vo_media_V,vo_eficaz_V,p_W,s_VA,fp,conduccion";
constexpr std::string_view kWaveformHeader = "theta_grados,t_s,vs_V,vo_V,vt_V,i_A";

// The numbers of a line, in the order of the header.
std::array<double, 12> Numbers(const thyristor::Quantities& q)
{
    return {q.alphaDegrees, q.betaDegrees, q.gammaDegrees, q.thetaDegrees, q.ioAverage, q.ioRms, q.ioPeak,
            q.voAverage, q.voRms, q.power, q.apparentPower, q.powerFactor};
}

std::array<double, 6> Numbers(const thyristor::Sample& s)
{
    return {s.thetaDegrees, s.t, s.vs, s.vo, s.vt, s.i};
}

// Every line is checked before the first is written, so that a refused CSV
// leaves nothing half written.
template <typename Row>
void RequireFinite(const std::vector<Row>& rows, std::string_view header, std::string_view csv)
{
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const auto numbers = Numbers(rows[k]);
        const auto bad = std::find_if_not(numbers.begin(), numbers.end(), [](double value) { return std::isfinite(value); });
        if (bad != numbers.end())
            throw NonFiniteValue(csv, ColumnName(header, static_cast<std::size_t>(bad - numbers.begin())), k + 1);
    }
}

class CsvLines {
public:
    CsvLines(QIODevice& device, std::string_view header)
        : m_device(device)
        , m_text(QByteArray(header.data(), static_cast<qsizetype>(header.size())) + '\n') {}

    void Add(std::span<const double> numbers, std::string_view last = {})
    {
        bool first = true;
        for (const double number : numbers) {
            if (!first)
                m_text += ',';
            m_text += ShortestText(number).toLatin1();
            first = false;
        }
        if (!last.empty())
            m_text.append(',').append(last.data(), static_cast<qsizetype>(last.size()));
        m_text += '\n';
        if (m_text.size() >= kChunk)
            Flush();
    }

    bool Finish()
    {
        Flush();
        return m_written;
    }

private:
    void Flush()
    {
        if (m_written && !m_text.isEmpty())
            m_written = m_device.write(m_text) == m_text.size();
        m_text.clear();
    }

    QIODevice& m_device;
    QByteArray m_text;
    bool m_written = true;
};

} // namespace

void CheckAnalysisCsv(const std::vector<thyristor::Quantities>& rows)
{
    RequireFinite(rows, kAnalysisHeader, "el CSV del análisis");
}

void CheckWaveformCsv(const std::vector<thyristor::Sample>& samples)
{
    RequireFinite(samples, kWaveformHeader, "el CSV de la forma de onda");
}

bool WriteAnalysisCsv(const std::vector<thyristor::Quantities>& rows, QIODevice& device, const RowsWritten& written)
{
    CheckAnalysisCsv(rows);
    CsvLines csv(device, kAnalysisHeader);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        csv.Add(Numbers(rows[k]), thyristor::ConductionName(rows[k].conduction));
        if (written)
            written(k + 1);
    }
    return csv.Finish();
}

bool WriteWaveformCsv(const std::vector<thyristor::Sample>& samples, QIODevice& device)
{
    CheckWaveformCsv(samples);
    CsvLines csv(device, kWaveformHeader);
    for (const thyristor::Sample& s : samples)
        csv.Add(Numbers(s));
    return csv.Finish();
}

} // namespace output
