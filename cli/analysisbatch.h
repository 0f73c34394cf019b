// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QCommandLineOption>
#include <QList>
#include <QString>

class QCommandLineParser;
class QIODevice;

namespace command {
struct FieldTexts;
}

namespace thyristor {
struct Circuit;
}

namespace cli {

struct CommandLine;

// The options of the thyristor's analysis, with their help.
struct AnalysisOptions {
    QCommandLineOption analysis{QStringLiteral("analisis"),
                                QStringLiteral("Sin ventana: analiza el circuito con tiristores reales (de los campos "
                                               "Amplitud a Inductancia) y escribe sus magnitudes como CSV en ARCHIVO "
                                               "(«-»: la salida estándar)."),
                                QStringLiteral("ARCHIVO")};
    QCommandLineOption sweep{QStringLiteral("barrido-angulo"),
                             QStringLiteral("Con --analisis: una fila por ángulo de disparo, de INICIO a FIN en "
                                            "grados cada PASO, con los dos extremos cuando el paso llega."),
                             QStringLiteral("INICIO:FIN:PASO")};
    QCommandLineOption valueSweep{QStringLiteral("barrido"),
                                  QStringLiteral("Con --analisis: una fila por valor de NOMBRE (angulo, amplitud, "
                                                 "frecuencia, resistencia, inductancia o fem), de INICIO a FIN cada "
                                                 "PASO, como --barrido-angulo."),
                                  QStringLiteral("NOMBRE=INICIO:FIN:PASO")};
    QCommandLineOption circuit{QStringLiteral("circuito"),
                               QStringLiteral("Con --analisis, --forma-de-onda, --armonicos o --informe: «media-onda» (T1 en "
                                              "serie con la carga; el predeterminado), «puente» (totalmente "
                                              "controlado: T1 y T2 a α, T3 y T4 a α + 180°), «semipuente» (T1 y T2 "
                                              "de cátodo común, D1 y D2 de ánodo común) o «alterna» (controlador "
                                              "de alterna: T1 y T2 en antiparalelo, en serie con la carga)."),
                               QStringLiteral("NOMBRE")};
    QCommandLineOption emf{QStringLiteral("fem"),
                           QStringLiteral("Con --analisis, --forma-de-onda, --armonicos o --informe: la fuerza contraelectromotriz "
                                          "E de la carga R–L–E en voltios, de cualquier signo (0 si no se da; 0 con "
                                          "«alterna»), leída como un campo."),
                           QStringLiteral("E")};
    QCommandLineOption diode{QStringLiteral("diodo-libre"),
                             QStringLiteral("Con --analisis, --forma-de-onda, --armonicos o --informe: con un diodo de libre "
                                            "circulación en paralelo con la carga («media-onda» y «puente»).")};
    QCommandLineOption waveform{QStringLiteral("forma-de-onda"),
                                QStringLiteral("Sin ventana: escribe dos periodos del régimen permanente (vs, vo, "
                                               "vT, i, is, id y los disparos) como CSV en ARCHIVO («-»: la salida "
                                               "estándar)."),
                                QStringLiteral("ARCHIVO")};
    QCommandLineOption samples{QStringLiteral("muestras"),
                               QStringLiteral("Con --forma-de-onda: cuántas muestras de 0° a 720°, los dos extremos "
                                              "incluidos (3601 si no se da)."),
                               QStringLiteral("M")};
    QCommandLineOption harmonics{QStringLiteral("armonicos"),
                                 QStringLiteral("Sin ventana: escribe los armónicos n = 0 … N de la corriente de la "
                                                "fuente y de la tensión de la carga (valor eficaz y fase) como CSV en "
                                                "ARCHIVO («-»: la salida estándar)."),
                                 QStringLiteral("ARCHIVO")};
    QCommandLineOption report{QStringLiteral("informe"),
                              QStringLiteral("Sin ventana: escribe en ARCHIVO («-»: la salida estándar) el informe "
                                             "de una página A4 en PDF que escribe «Informe…» de la ventana del "
                                             "análisis: el circuito con su esquema y sus valores, las formas de "
                                             "onda con las compuertas, el espectro, la característica y la tabla de "
                                             "magnitudes. Lo dibuja el módulo del análisis."),
                              QStringLiteral("ARCHIVO")};
    QCommandLineOption upTo{QStringLiteral("hasta"),
                            QStringLiteral("Con --armonicos: el último armónico N, de 1 a 1000 (40 si no se da)."),
                            QStringLiteral("N")};

    QList<QCommandLineOption> All() const
    {
        return {analysis, sweep, valueSweep, circuit, emf, diode, waveform, samples, harmonics, upTo, report};
    }

    // Fills the command's analysis from the parsed options; what is wrong
    // with them, when something is.
    std::optional<QString> Read(const QCommandLineParser& parser, CommandLine& line) const;
};

// Writes one output: to the standard output for "-", otherwise through the
// atomic save; false when it could not, the reason already reported.
using OutputWriter = std::function<bool(const QString& path, const std::function<bool(QIODevice&)>& toStream,
                                        const std::function<void(const QString&)>& toFile)>;

// The analysis window's report of a circuit as a PDF's bytes; else why there
// are none: the analysis is undefined for the circuit (`undefined`), or the
// report could not be made (`failure`: its module is missing, say).
struct MadeReport {
    QByteArray pdf;
    QString undefined;
    QString failure;
};
// Made by the analysis window's module, which the program loads; the command line has no window.
using ReportMaker = std::function<MadeReport(const thyristor::Circuit& circuit)>;

// The analysis, the waveform, the harmonics and the report of the circuit in
// the window's fields, read as the plot command reads them; the report by
// `makeReport`, which must be given when it is asked for. A circuit the
// analysis is undefined for is reported on `err` and gives
// kExitAnalysisUndefined; nothing is written then.
int RunAnalysisBatch(const CommandLine& line, const command::FieldTexts& fields, QIODevice& err, const OutputWriter& write,
                     const ReportMaker& makeReport);

} // namespace cli
