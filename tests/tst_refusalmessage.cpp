// SPDX-License-Identifier: GPL-3.0-or-later

#include <exception>
#include <functional>
#include <limits>
#include <numbers>

#include <QtTest>

#include "command/refusalmessage.h"
#include "thyristor/analysis.h"
#include "thyristor/waveform.h"

using thyristor::Circuit;
using thyristor::Kind;
using thyristor::SweptValue;

// How a row reaches the model: what it asks of it and what it is told, in
// the words the user reads.
using Worded = std::function<QString()>;

// The rows pair a deferred question to the thyristor model with the exact Spanish text its answer
// must become. wording_data() fills the table through RefusalOf() and NotesOf(), which return
// closures and ask the model nothing yet; wording() then calls one closure per row and compares. A
// refusal is worded twice, by its own exception type and as a plain std::exception, and the two
// must agree. A model that accepts what a row expects it to refuse yields a marker text in
// brackets, so the row fails on the comparison. The macro lets a closure be stored in a QTest
// column.
Q_DECLARE_METATYPE(Worded)

namespace {

// Feeds the rows on values that are not finite. NaN compares false with every number, so a range
// check written as "less than 0" would let it through; the rows expect the message about
// finiteness instead.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// The peak of a 230 V RMS sine, about 325.27 V.
const double kMains = 230 * std::numbers::sqrt2;

// The words of a refusal, which a window that catches any exception words
// the same.
QString Same(const QString& message, const std::exception& refused)
{
    // The static type here is std::exception, so nothing of the type named in the caller's catch
    // clause helps the call; the wording has to come from the object itself.
    const QString caught = command::RefusalMessage(refused);
    // On a mismatch both texts are returned in one string. It equals no expected wording, so the
    // row fails and the test log shows the two versions side by side.
    return caught == message ? message : QStringLiteral("%1 | caught as any exception: %2").arg(message, caught);
}

// The refusal of the circuit's waveform (which analyses it first), worded.
Worded RefusalOf(const Circuit& circuit)
{
    // The circuit is captured by value because the rows pass braced temporaries, which are gone by
    // the time wording() calls the closure.
    return [circuit] {
        try {
            // The object is dropped at once; constructing it is what provokes the refusal. An
            // exception of another type is not caught here and leaves the closure.
            thyristor::Waveform{circuit};
        } catch (const thyristor::InvalidCircuit& refused) {
            return Same(command::RefusalMessage(refused), refused);
        }
        // Reached when nothing was thrown. The marker matches no expected text, so an accepted
        // circuit cannot pass for a refused one.
        return QStringLiteral("(sampled)");
    };
}

// The sweep counterpart. The swept value comes first here, so that a row reads as "sweep of what,
// from, to, step", while SweepValues() takes it last; keep the two orders apart when editing rows.
Worded RefusalOf(SweptValue value, double from, double to, double step)
{
    return [=] {
        try {
            thyristor::SweepValues(from, to, step, value);
        } catch (const thyristor::InvalidSweep& refused) {
            return Same(command::RefusalMessage(refused), refused);
        }
        return QStringLiteral("(swept)");
    };
}

// Notes are not exceptions: the circuit is accepted, and the notes the model returns for it are
// joined into one text, which is empty when there are none.
Worded NotesOf(const Circuit& circuit)
{
    return [circuit] { return command::NotesMessage(thyristor::Notes(circuit)); };
}

} // namespace

// Every refusal and note of the thyristor's model, the code it gives for a
// circuit that hits it worded as the user has always read it, to the byte.
class TestRefusalMessage : public QObject {
    Q_OBJECT

private slots:
    // QTest finds the table by name: a slot with the suffix _data runs before its test and
    // supplies the rows. Renaming one without the other leaves the test without data.
    void wording_data();
    void wording();
};

// A circuit is written as Vm, f, alpha, R, L, the freewheeling diode, and then optionally the kind
// and E. Most refusal rows spoil a single thing in an otherwise ordinary circuit, so the message
// can be traced to that value.
void TestRefusalMessage::wording_data()
{
    // The column types must match what is streamed into each row. A string literal streamed with
    // << is stored as a QString, which is why the expected texts need no wrapper.
    QTest::addColumn<Worded>("worded");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Vm not finite") << RefusalOf({kInf, 50, 90, 10, 0.05, false}) << "«Amplitud (V)» no es un número finito.";
    QTest::newRow("f not finite") << RefusalOf({100, kNan, 90, 10, 0.05, false}) << "«Frecuencia (Hz)» no es un número finito.";
    QTest::newRow("alpha not finite") << RefusalOf({100, 50, kNan, 10, 0.05, false}) << "«Angulo (grados)» no es un número finito.";
    QTest::newRow("R not finite") << RefusalOf({100, 50, 90, kInf, 0.05, false}) << "«Resistencia (Ohms)» no es un número finito.";
    // Minus infinity is both not finite and negative. The expected text is the one on finiteness,
    // so that check has to come before the one on the sign.
    QTest::newRow("L not finite") << RefusalOf({100, 50, 90, 10, -kInf, false}) << "«Inductancia (H)» no es un número finito.";
    QTest::newRow("E not finite") << RefusalOf({100, 50, 90, 10, 0.05, false, Kind::HalfWave, kNan}) << "«FEM (V)» no es un número finito.";
    QTest::newRow("Vm negative") << RefusalOf({-1, 50, 90, 10, 0.05, false}) << "«Amplitud (V)» no puede ser negativa.";
    // Frequency must be above 0, while amplitude, resistance and inductance are only refused below
    // 0; a zero in one of those three gets a note further down instead.
    QTest::newRow("f zero") << RefusalOf({100, 0, 90, 10, 0.05, false}) << "«Frecuencia (Hz)» debe ser mayor que 0.";
    QTest::newRow("R negative") << RefusalOf({100, 50, 90, -5, 0.05, false}) << "«Resistencia (Ohms)» no puede ser negativa.";
    QTest::newRow("L negative") << RefusalOf({100, 50, 90, 10, -1, false}) << "«Inductancia (H)» no puede ser negativa.";
    // Either value may be 0 alone, as the rows for the notes on L = 0 and R = 0 show. It is the
    // pair that leaves the load with no impedance.
    QTest::newRow("R and L zero") << RefusalOf({100, 50, 90, 0, 0, false})
                                  << "«Resistencia (Ohms)» e «Inductancia (H)» no pueden ser ambas 0: nada limitaría la corriente.";
    QTest::newRow("the diode in the half bridge") << RefusalOf({100, 50, 45, 10, 0.05, true, Kind::HalfBridge, 0})
                                                  << "El semipuente ya tiene sus diodos de libre circulación: no admite otro.";
    QTest::newRow("the diode in the AC controller") << RefusalOf({100, 50, 45, 10, 0.05, true, Kind::AcController, 0})
                                                    << "El controlador de alterna no admite el diodo de libre circulación.";
    QTest::newRow("E in the AC controller") << RefusalOf({100, 50, 45, 10, 0.05, false, Kind::AcController, 10})
                                            << "«FEM (V)» debe ser 0 en el controlador de alterna: su carga es R–L.";
    QTest::newRow("R zero with the diode")
        << RefusalOf({100, 50, 90, 0, 0.05, true})
        << "«Resistencia (Ohms)» debe ser mayor que 0 con el diodo de libre circulación: sin resistencia la corriente "
           "crece en cada periodo, sin límite.";
    // Both conditions are needed: E is below 0 (-50) and the angle of 200 lies between 180 and 360
    // degrees.
    QTest::newRow("two steady states")
        << RefusalOf({100, 50, 200, 10, 0.05, false, Kind::FullBridge, -50})
        << "Con «FEM (V)» negativa y «Angulo (grados)» entre 180° y 360° el puente tiene dos regímenes permanentes: el "
           "grupo que se dispara primero bloquea al otro para siempre.";
    // 1e308 is itself a finite double, so it passes the check on finiteness; 2π times it is about
    // 6.28e308, past the largest double of about 1.8e308.
    QTest::newRow("2πf beyond a double") << RefusalOf({100, 1e308, 90, 10, 0.05, false})
                                         << "«Frecuencia (Hz)» es demasiado grande: ω = 2π·f no cabe en un número de doble precisión.";
    // Here ω fits, at about 6.28e300, and the overflow comes one step later: times 1e10 it would
    // be about 6.28e310.
    QTest::newRow("ωL beyond a double")
        << RefusalOf({100, 1e300, 90, 10, 1e10, false})
        << "«Inductancia (H)» es demasiado grande para esta frecuencia: ωL no cabe en un número de doble precisión.";
    // 5e-324 is the smallest positive double, so R is not 0 and the refusals of a zero do not
    // apply. With ωL = 2π·50·0.05, about 15.7, the ratio ωL/R would be near 3e324, which no double
    // holds.
    QTest::newRow("R too small beside ωL")
        << RefusalOf({100, 50, 30, 5e-324, 0.05, false, Kind::FullBridge, 0})
        << "«Resistencia (Ohms)» es demasiado pequeña frente a ωL: la corriente del régimen permanente no cabe en un "
           "número de doble precisión.";
    // R = 0 is not refused everywhere, so this row depends on the bridge and its E. At 30 degrees
    // the source gives about 163 V, above the 100 V of E.
    QTest::newRow("R zero, a current that never ends")
        << RefusalOf({kMains, 50, 30, 0, 0.05, false, Kind::FullBridge, 100})
        << "«Resistencia (Ohms)» debe ser mayor que 0 en este circuito: sin resistencia la corriente no vuelve a cero y "
           "crece en cada periodo, sin límite.";
    // The current, 1e300 V over 1 Ω, still fits in a double; a power goes with its square, about
    // 1e600, and does not.
    QTest::newRow("powers beyond a double")
        << RefusalOf({1e300, 50, 90, 1, 0, false})
        << "«Amplitud (V)» es demasiado grande para estos valores: las corrientes o las potencias no caben en un número "
           "de doble precisión.";
    // 1e-310 is above 0 and passes the check on the sign, but 2/f would be 2e310. The message
    // blames the waveform's two periods, so this refusal goes with sampling and not with the
    // circuit's values as such.
    QTest::newRow("two periods beyond a double")
        << RefusalOf({100, 1e-310, 90, 10, 0.05, false})
        << "«Frecuencia (Hz)» es demasiado pequeña para la forma de onda: dos periodos, 2/f, no caben en un número de "
           "doble precisión.";

    // A sweep's value names it; its angle is begun by "un ángulo", any other by "un valor".
    QTest::newRow("sweep of the angle, not finite") << RefusalOf(SweptValue::Alpha, 0, kInf, 1) << "El barrido de ángulo necesita tres números finitos.";
    // The limits 0 and 10 are finite and in order, so the step is the one thing wrong. The four
    // sweep faults are each set up this way, one at a time.
    QTest::newRow("sweep of the angle, step 0") << RefusalOf(SweptValue::Alpha, 0, 10, 0) << "El paso del barrido de ángulo debe ser mayor que 0.";
    QTest::newRow("sweep of the angle, backwards") << RefusalOf(SweptValue::Alpha, 10, 0, 1) << "El barrido de ángulo debe empezar en un ángulo no mayor que el final.";
    // From 0 to 1e6 in steps of 1 counts both ends, which makes 1000001 rows: one more than the
    // limit in the message.
    QTest::newRow("sweep of the angle, too many rows") << RefusalOf(SweptValue::Alpha, 0, 1e6, 1) << "El barrido de ángulo daría más de 1000000 filas.";
    // The same four faults follow for each of the other swept values, with the same numbers, so
    // that only the name of the value and the noun "valor" change in the text.
    QTest::newRow("sweep of Vm, not finite") << RefusalOf(SweptValue::Vm, 0, kInf, 1) << "El barrido de amplitud necesita tres números finitos.";
    QTest::newRow("sweep of Vm, step 0") << RefusalOf(SweptValue::Vm, 0, 10, 0) << "El paso del barrido de amplitud debe ser mayor que 0.";
    QTest::newRow("sweep of Vm, backwards") << RefusalOf(SweptValue::Vm, 10, 0, 1) << "El barrido de amplitud debe empezar en un valor no mayor que el final.";
    QTest::newRow("sweep of Vm, too many rows") << RefusalOf(SweptValue::Vm, 0, 1e6, 1) << "El barrido de amplitud daría más de 1000000 filas.";
    QTest::newRow("sweep of f, not finite") << RefusalOf(SweptValue::F, 0, kInf, 1) << "El barrido de frecuencia necesita tres números finitos.";
    QTest::newRow("sweep of f, step 0") << RefusalOf(SweptValue::F, 0, 10, 0) << "El paso del barrido de frecuencia debe ser mayor que 0.";
    QTest::newRow("sweep of f, backwards") << RefusalOf(SweptValue::F, 10, 0, 1) << "El barrido de frecuencia debe empezar en un valor no mayor que el final.";
    QTest::newRow("sweep of f, too many rows") << RefusalOf(SweptValue::F, 0, 1e6, 1) << "El barrido de frecuencia daría más de 1000000 filas.";
    QTest::newRow("sweep of R, not finite") << RefusalOf(SweptValue::R, 0, kInf, 1) << "El barrido de resistencia necesita tres números finitos.";
    QTest::newRow("sweep of R, step 0") << RefusalOf(SweptValue::R, 0, 10, 0) << "El paso del barrido de resistencia debe ser mayor que 0.";
    QTest::newRow("sweep of R, backwards") << RefusalOf(SweptValue::R, 10, 0, 1) << "El barrido de resistencia debe empezar en un valor no mayor que el final.";
    QTest::newRow("sweep of R, too many rows") << RefusalOf(SweptValue::R, 0, 1e6, 1) << "El barrido de resistencia daría más de 1000000 filas.";
    QTest::newRow("sweep of L, not finite") << RefusalOf(SweptValue::L, 0, kInf, 1) << "El barrido de inductancia necesita tres números finitos.";
    QTest::newRow("sweep of L, step 0") << RefusalOf(SweptValue::L, 0, 10, 0) << "El paso del barrido de inductancia debe ser mayor que 0.";
    QTest::newRow("sweep of L, backwards") << RefusalOf(SweptValue::L, 10, 0, 1) << "El barrido de inductancia debe empezar en un valor no mayor que el final.";
    QTest::newRow("sweep of L, too many rows") << RefusalOf(SweptValue::L, 0, 1e6, 1) << "El barrido de inductancia daría más de 1000000 filas.";
    QTest::newRow("sweep of E, not finite") << RefusalOf(SweptValue::Emf, 0, kInf, 1) << "El barrido de fem necesita tres números finitos.";
    QTest::newRow("sweep of E, step 0") << RefusalOf(SweptValue::Emf, 0, 10, 0) << "El paso del barrido de fem debe ser mayor que 0.";
    QTest::newRow("sweep of E, backwards") << RefusalOf(SweptValue::Emf, 10, 0, 1) << "El barrido de fem debe empezar en un valor no mayor que el final.";
    QTest::newRow("sweep of E, too many rows") << RefusalOf(SweptValue::Emf, 0, 1e6, 1) << "El barrido de fem daría más de 1000000 filas.";

    // The explicit Worded is needed because a bare lambda has a type of its own, and the row must
    // hold exactly the type of its column.
    QTest::newRow("one sample") << Worded([] {
        try {
            // The circuit is the one that gets no note below, so its construction is expected to
            // succeed and the refusal to come from asking for a single sample.
            thyristor::Waveform({100, 50, 90, 10, 0.05, false}).TwoPeriods(1);
        } catch (const thyristor::TooFewSamples& refused) {
            return Same(command::RefusalMessage(refused), refused);
        }
        return QStringLiteral("(sampled)");
    }) << "La forma de onda necesita al menos 2 muestras.";

    QTest::newRow("note: no source") << NotesOf({0, 50, 90, 10, 0.05, false}) << "Con Vm = 0 la fuente no da tensión: no circula corriente.";
    // Alpha = 0 would earn a note of its own, as a later row shows, but with no source voltage
    // that note would mislead: only the one on Vm is expected.
    QTest::newRow("note: no source at alpha = 0") << NotesOf({0, 50, 0, 10, 0.05, false})
                                                  << "Con Vm = 0 la fuente no da tensión: no circula corriente.";
    QTest::newRow("note: reverse biased")
        << NotesOf({100, 50, 200, 10, 0.05, false})
        << "Con α entre 180° y 360° la fuente es nula o negativa en el disparo: el tiristor está polarizado en inversa y "
           "no conduce en todo el periodo.";
    QTest::newRow("note: alpha = 0") << NotesOf({100, 50, 0, 10, 0.05, false})
                                     << "Con α = 0 el tiristor conduce como un diodo: es el rectificador de media onda.";
    QTest::newRow("note: L = 0") << NotesOf({100, 50, 90, 10, 0, false})
                                 << "Con L = 0 la carga es una resistencia: i = vs/R desde α hasta 180°, β = 180°.";
    QTest::newRow("note: R = 0") << NotesOf({100, 50, 90, 0, 0.05, false})
                                 << "Con R = 0 la carga es una inductancia pura: i = Vm/ωL·(cos α − cos ωt) hasta β = "
                                    "360° − α; la tensión media y la potencia son 0.";
    // Two notes are joined by one space, the one on alpha first. A change of order or separator
    // breaks this row and the next.
    QTest::newRow("notes: alpha = 0 and L = 0")
        << NotesOf({100, 50, 0, 10, 0, false})
        << "Con α = 0 el tiristor conduce como un diodo: es el rectificador de media onda. Con L = 0 la carga es una "
           "resistencia: i = vs/R desde α hasta 180°, β = 180°.";
    QTest::newRow("notes: alpha = 0 and R = 0")
        << NotesOf({100, 50, 0, 0, 0.05, false})
        << "Con α = 0 el tiristor conduce como un diodo: es el rectificador de media onda. Con R = 0 la carga es una "
           "inductancia pura: i = Vm/ωL·(cos α − cos ωt) hasta β = 360° − α; la tensión media y la potencia son 0.";
    QTest::newRow("no note") << NotesOf({100, 50, 90, 10, 0.05, false}) << "";
    // With alpha = 0 and L = 0 the half-wave circuit above gets two notes. The same values in a
    // bridge get none, since those texts describe the single thyristor.
    QTest::newRow("no note in a bridge") << NotesOf({100, 50, 0, 10, 0, false, Kind::FullBridge, 0}) << "";
}

// Runs once per row. The model is first called inside the comparison, so an unexpected exception
// is charged to the row that caused it and not to the building of the table.
void TestRefusalMessage::wording()
{
    QFETCH(Worded, worded);
    QFETCH(QString, expected);
    QCOMPARE(worded(), expected);
}

// No application object is created, since the test calls plain functions and needs no event loop.
// The .moc include after it is required because the class with Q_OBJECT is defined in a .cpp file.
QTEST_APPLESS_MAIN(TestRefusalMessage)
#include "tst_refusalmessage.moc"
