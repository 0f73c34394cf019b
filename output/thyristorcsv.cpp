// SPDX-License-Identifier: GPL-3.0-or-later

#include "output/thyristorcsv.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include <QIODevice>

#include "output/nonfinite.h"

namespace output {

namespace {

// Lines gathered into chunks of about this size before they are written.
constexpr std::size_t kChunk = 1 << 16;
// The longest field: a double's shortest text, or a name.
constexpr std::size_t kField = 32;

constexpr std::string_view kAnalysisHeader =
    "alfa_grados,beta_grados,gamma_grados,theta_grados,io_media_A,io_eficaz_A,io_pico_A,"
    "vo_media_V,vo_eficaz_V,p_W,s_VA,fp,conduccion,"
    "circuito,fem_V,pe_W,is_media_A,is_eficaz_A,is1_eficaz_A,fi1_grados,fdesplazamiento,fdistorsion,"
    "thd_is,it_media_A,it_eficaz_A,it_pico_A,vt_directa_max_V,vt_inversa_max_V,id_media_A,id_eficaz_A,"
    "ff_vo,fr_vo,vm_V,f_Hz,r_ohm,l_H,diodo_libre";
constexpr std::string_view kWaveformHeader = "theta_grados,t_s,vs_V,vo_V,vt_V,i_A,is_A,id_A,g1,g2";
constexpr std::string_view kHarmonicsHeader = "n,frecuencia_Hz,is_eficaz_A,is_fase_grados,vo_eficaz_V,vo_fase_grados";

// The analysis' columns that are names, not numbers.
constexpr std::size_t kConductionColumn = 12;
constexpr std::size_t kKindColumn = 13;

// The numbers of a line, in the order of the header: none for an empty
// field or a name.
std::array<std::optional<double>, 37> Numbers(const thyristor::Quantities& q)
{
    const auto angle = [&q](double degrees) { return q.betaDefined ? std::optional(degrees) : std::nullopt; };
    const thyristor::Circuit& c = q.circuit;
    return {q.alphaDegrees, angle(q.betaDegrees), angle(q.gammaDegrees), q.thetaDegrees, q.ioAverage, q.ioRms,
            q.ioPeak, q.voAverage, q.voRms, q.power, q.apparentPower, q.powerFactor, std::nullopt, std::nullopt,
            c.emf, q.emfPower, q.isAverage, q.isRms, q.is1Rms, q.fi1Degrees, q.displacementFactor,
            q.distortionFactor, q.thd, q.itAverage, q.itRms, q.itPeak, q.vtForwardMax, q.vtReverseMax,
            q.idAverage, q.idRms, q.formFactor, q.rippleFactor, c.vm, c.f, c.r, c.l,
            c.freewheelingDiode ? 1.0 : 0.0};
}

std::array<std::optional<double>, 10> Numbers(const thyristor::Sample& s)
{
    return {s.thetaDegrees, s.t, s.vs, s.vo, s.vt, s.i, s.is, s.id, double(s.g1), double(s.g2)};
}

std::array<std::optional<double>, 6> Numbers(const thyristor::Harmonic& h)
{
    return {double(h.n), h.frequency, h.isRms, h.isPhaseDegrees, h.voRms, h.voPhaseDegrees};
}

// Every line is checked before the first is written, so that a refused CSV
// leaves nothing half written.
template <typename Row>
void RequireFinite(const std::vector<Row>& rows, std::string_view header, std::string_view csv)
{
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const auto numbers = Numbers(rows[k]);
        const auto bad = std::find_if(numbers.begin(), numbers.end(),
                                      [](const std::optional<double>& value) { return value && !std::isfinite(*value); });
        if (bad != numbers.end())
            throw NonFiniteValue(csv, ColumnName(header, static_cast<std::size_t>(bad - numbers.begin())), k + 1);
    }
}

// CSV text written with to_chars straight into one byte buffer.
class CsvLines {
public:
    CsvLines(QIODevice& device, CsvFormat format, std::string_view header)
        : m_device(device)
        , m_separator(format == CsvFormat::Plain ? ',' : ';')
        , m_decimal(format == CsvFormat::Plain ? '.' : ',')
    {
        m_text.resize(kChunk + 64 * kField);
        m_at = m_text.data();
        for (const char c : header)
            *m_at++ = c == ',' ? m_separator : c;
        *m_at++ = '\n';
        m_first = true;
    }

    CsvLines& operator<<(double number)
    {
        Separate();
        char* const start = m_at;
        m_at = std::to_chars(m_at, m_at + kField, number).ptr;
        if (m_decimal != '.')
            std::replace(start, m_at, '.', m_decimal);
        return *this;
    }
    CsvLines& operator<<(const std::optional<double>& number)
    {
        if (number)
            return *this << *number;
        Separate();
        return *this;
    }
    CsvLines& operator<<(std::string_view text)
    {
        Separate();
        m_at = std::copy(text.begin(), text.end(), m_at);
        return *this;
    }

    void EndLine()
    {
        *m_at++ = '\n';
        m_first = true;
        if (static_cast<std::size_t>(m_at - m_text.data()) >= kChunk)
            Flush();
    }

    bool Finish()
    {
        Flush();
        return m_written;
    }

private:
    void Separate()
    {
        if (!m_first)
            *m_at++ = m_separator;
        m_first = false;
    }

    void Flush()
    {
        const auto size = static_cast<qint64>(m_at - m_text.data());
        if (m_written && size > 0)
            m_written = m_device.write(m_text.data(), size) == size;
        m_at = m_text.data();
    }

    QIODevice& m_device;
    const char m_separator;
    const char m_decimal;
    std::string m_text;
    char* m_at = nullptr;
    bool m_first = true;
    bool m_written = true;
};

} // namespace

std::string_view ConductionToken(thyristor::Conduction conduction)
{
    switch (conduction) {
    case thyristor::Conduction::Nula:
        return "nula";
    case thyristor::Conduction::Discontinua:
        return "discontinua";
    case thyristor::Conduction::Continua:
        return "continua";
    }
    return {};
}

void CheckAnalysisCsv(const std::vector<thyristor::Quantities>& rows)
{
    RequireFinite(rows, kAnalysisHeader, "el CSV del análisis");
}

void CheckWaveformCsv(const std::vector<thyristor::Sample>& samples)
{
    RequireFinite(samples, kWaveformHeader, "el CSV de la forma de onda");
}

void CheckHarmonicsCsv(const std::vector<thyristor::Harmonic>& rows)
{
    RequireFinite(rows, kHarmonicsHeader, "el CSV de los armónicos");
}

bool WriteAnalysisCsv(const std::vector<thyristor::Quantities>& rows, QIODevice& device, CsvFormat format,
                      const RowsWritten& written)
{
    CheckAnalysisCsv(rows);
    CsvLines csv(device, format, kAnalysisHeader);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const thyristor::Quantities& q = rows[k];
        const auto numbers = Numbers(q);
        for (std::size_t n = 0; n < numbers.size(); ++n) {
            if (n == kConductionColumn)
                csv << ConductionToken(q.conduction);
            else if (n == kKindColumn)
                csv << thyristor::KindName(q.circuit.kind);
            else
                csv << numbers[n];
        }
        csv.EndLine();
        if (written)
            written(k + 1);
    }
    return csv.Finish();
}

// A CSV whose every field is a number or empty, then the circuit's values if given.
template <typename Row>
bool WriteNumbers(const std::vector<Row>& rows, QIODevice& device, CsvFormat format, std::string_view header,
                  const std::optional<thyristor::Circuit>& circuit)
{
    const std::string withCircuit = std::string(header) + ',' + std::string(kCircuitColumns);
    CsvLines csv(device, format, circuit ? std::string_view(withCircuit) : header);
    for (const Row& row : rows) {
        for (const std::optional<double>& number : Numbers(row))
            csv << number;
        if (circuit) {
            const thyristor::Circuit& c = *circuit;
            csv << thyristor::KindName(c.kind) << c.alphaDegrees << c.emf << c.vm << c.f << c.r << c.l
                << (c.freewheelingDiode ? 1.0 : 0.0);
        }
        csv.EndLine();
    }
    return csv.Finish();
}

bool WriteWaveformCsv(const std::vector<thyristor::Sample>& samples, QIODevice& device, CsvFormat format,
                      const std::optional<thyristor::Circuit>& circuit)
{
    CheckWaveformCsv(samples);
    return WriteNumbers(samples, device, format, kWaveformHeader, circuit);
}

bool WriteHarmonicsCsv(const std::vector<thyristor::Harmonic>& rows, QIODevice& device, CsvFormat format,
                       const std::optional<thyristor::Circuit>& circuit)
{
    CheckHarmonicsCsv(rows);
    return WriteNumbers(rows, device, format, kHarmonicsHeader, circuit);
}

} // namespace output
