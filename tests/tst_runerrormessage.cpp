// SPDX-License-Identifier: GPL-3.0-or-later

#include <limits>

#include <QtTest>

#include "command/runerrormessage.h"
#include "output/plotrecord.h"

using plotting::RunTimeErrorKind;
using simulation::CircuitParameters;

// Two table-driven tests check the Spanish texts about a plot that went wrong. wording() builds
// the report of a run-time error from its kind, the parsed parameters and the texts as typed, then
// checks its heading, phrases it must contain and phrases it must not. unstableStep() checks the
// warning for a run that finished or was cancelled without an error but used too coarse a step.
// Parsed values and typed texts are given separately in each row, so they must be kept consistent
// by hand. The macros let the program's own types be stored in QTest columns.
Q_DECLARE_METATYPE(CircuitParameters)
Q_DECLARE_METATYPE(RunTimeErrorKind)
Q_DECLARE_METATYPE(output::PlotRecord)

// The reports of a plot that ended in a run-time error, as the user reads
// them: what could not be done and the kind first, then the field to blame,
// named and quoted as typed.
class TestRunErrorMessage : public QObject {
    Q_OBJECT

private slots:
    void wording_data();
    void wording();
    void unstableStep_data();
    void unstableStep();
};

// Each row gives the error's kind, the parameters as parsed and the seven texts they came from.
// The last two columns are lists of fragments, so that wording around them may change without
// touching the rows.
void TestRunErrorMessage::wording_data()
{
    QTest::addColumn<RunTimeErrorKind>("kind");
    QTest::addColumn<CircuitParameters>("p");
    QTest::addColumn<QStringList>("typed"); // T2 ... T8
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QStringList>("says");
    QTest::addColumn<QStringList>("doesNotSay");

    const double inf = std::numeric_limits<double>::infinity();
    const QString current = QStringLiteral("No se pudo calcular la corriente (%1).");
    // The order is that of the indexes used below: 0 amplitude, 3 resistance, 4 inductance, 5
    // scale, 6 iterations. The scale has no counterpart in CircuitParameters, so a message about
    // it must take it from the text.
    const QStringList defaults = {"2000", "0.165", "90", "1000", "100", "4", "320"};
    // Copies the defaults and replaces one text. Rows that change two fields spell out their whole
    // list instead.
    const auto typed = [&](int field, const QString& text) {
        QStringList texts = defaults;
        texts[field] = text;
        return texts;
    };
    // Phrases that would wrongly blame the sign of a resistance or an inductance for an
    // exponential growth.
    const QStringList noRunaway = {"resistencia negativa", "inductancia negativa"};

    // "0.0" is a whole number as typed, so the message must quote it without the remark on how it
    // is read; the next row, "diez", needs that remark.
    QTest::newRow("zero steps, typed whole")
        << RunTimeErrorKind::DivisionByZero << CircuitParameters{2000, 0.165, 90, 1000, 100, 0} << typed(6, "0.0")
        << current.arg("división por cero") << QStringList{"«Iteraciones» es «0.0»: el paso"}
        << QStringList{"que se lee"};
    QTest::newRow("zero steps read from letters")
        << RunTimeErrorKind::DivisionByZero << CircuitParameters{2000, 0.165, 90, 1000, 100, 0} << typed(6, "diez")
        << current.arg("división por cero") << QStringList{"«Iteraciones» es «diez», que se lee como 0: el paso"}
        << QStringList{};
    // Reading stops at the comma, so "0,25" becomes 0, and the parameters of the row hold that 0.
    QTest::newRow("zero inductance from a decimal comma")
        << RunTimeErrorKind::InvalidOperation << CircuitParameters{2000, 0.165, 90, 1000, 0, 320}
        << typed(4, "0,25") << current.arg("operación no válida")
        << QStringList{"«Inductancia» es «0,25», que se lee como 0.", "este método", "distinta de 0"}
        << QStringList{"no puede calcularse"};
    // The numbers fit a step of π/N. With 320 steps, step × R / L is π/320 × 1000, about 9.8, well
    // past 2.7853; 1000π / 2.7853 is about 1127.9, hence at least 1128 steps.
    QTest::newRow("steps too coarse")
        << RunTimeErrorKind::Overflow << CircuitParameters{2000, 0.165, 90, 1000, 1, 320} << typed(4, "1")
        << current.arg("desbordamiento")
        << QStringList{"«Iteraciones» es «320»", "solo es estable hasta 2.7853", "Use al menos 1128 iteraciones"}
        << noRunaway;
    // R / L is -1000, so the solution itself grows exponentially. More steps would not cure that,
    // and the row forbids the advice to use them.
    QTest::newRow("negative resistance runs away")
        << RunTimeErrorKind::Overflow << CircuitParameters{2000, 0.165, 90, -1e5, 100, 320} << typed(3, "-1e5")
        << current.arg("desbordamiento")
        << QStringList{"«Resistencia» es «-1e5»: con una resistencia negativa", "Escriba una resistencia positiva"}
        << QStringList{"demasiado grande", "Use al menos"};
    QTest::newRow("negative inductance runs away")
        << RunTimeErrorKind::Overflow << CircuitParameters{2000, 0.165, 90, 1000, -1, 320} << typed(4, "-1")
        << current.arg("desbordamiento")
        << QStringList{"«Inductancia» es «-1»: con una inductancia negativa", "Escriba una inductancia positiva"}
        << QStringList{"resistencia negativa", "Use al menos"};
    // Two negative signs cancel: R / L is -100 / -100 = 1, a decaying circuit. The signs must not
    // be blamed, which leaves the amplitude of 1e308.
    QTest::newRow("both negative decay: the amplitude is to blame")
        << RunTimeErrorKind::Overflow << CircuitParameters{1e308, 0.165, 90, -100, -100, 320}
        << QStringList{"1e308", "0.165", "90", "-100", "-100", "4", "320"} << current.arg("desbordamiento")
        << QStringList{"demasiado grande", "Valores extremos: «Amplitud» es «1e308»."} << noRunaway;
    // R / L is only -0.01, too slow a growth to explain an overflow, so a negative resistance is
    // not blamed by its sign alone.
    QTest::newRow("slow growth with a huge amplitude")
        << RunTimeErrorKind::Overflow << CircuitParameters{1e308, 0.165, 90, -1, 100, 320}
        << QStringList{"1e308", "0.165", "90", "-1", "100", "4", "320"} << current.arg("desbordamiento")
        << QStringList{"Valores extremos: «Amplitud» es «1e308»."} << noRunaway;
    // Nothing stands out in the defaults, so the report falls back on general advice and names no
    // extreme value.
    QTest::newRow("overflow with no field to blame")
        << RunTimeErrorKind::Overflow << CircuitParameters{2000, 0.165, 90, 1000, 100, 320} << defaults
        << current.arg("desbordamiento") << QStringList{"Revise los valores de los campos"}
        << QStringList{"Valores extremos", "Use al menos"};
    // The same kind of error as the row with zero inductance, but here the parsed amplitude is
    // infinite; the message has to look at the values and not just the kind.
    QTest::newRow("an infinite amplitude leaves no result")
        << RunTimeErrorKind::InvalidOperation << CircuitParameters{inf, 0.165, 90, 1000, 100, 320}
        << typed(0, "1e999") << current.arg("operación no válida")
        << QStringList{"fuera de escala («Amplitud» es «1e999»)"} << QStringList{"Inductancia"};
    // A drawing failure has its own heading, and the current must not be mentioned, since its
    // calculation is not what failed.
    QTest::newRow("a scale too small to draw on")
        << RunTimeErrorKind::SurfaceFailure << CircuitParameters{2000, 0.165, 90, 1000, 100, 320} << typed(5, "1e-50")
        << QStringLiteral("No se pudo dibujar en las gráficas (falló una operación de dibujo).")
        << QStringList{"(«Escala» es «1e-50»)."} << QStringList{"que se lee", "corriente"};
    QTest::newRow("a scale too small, with letters after it")
        << RunTimeErrorKind::SurfaceFailure << CircuitParameters{2000, 0.165, 90, 1000, 100, 320}
        << typed(5, "1e-50 mm") << QStringLiteral("No se pudo dibujar en las gráficas (falló una operación de dibujo).")
        << QStringList{"(«Escala» es «1e-50 mm», que se lee como 1e-50)."} << QStringList{};
}

void TestRunErrorMessage::wording()
{
    QFETCH(RunTimeErrorKind, kind);
    QFETCH(CircuitParameters, p);
    QFETCH(QStringList, typed);
    QFETCH(QString, heading);
    QFETCH(QStringList, says);
    QFETCH(QStringList, doesNotSay);

    // Filled by position, so a row's list must hold exactly seven texts in the order of the
    // members.
    const command::FieldTexts texts{typed[0], typed[1], typed[2], typed[3], typed[4], typed[5], typed[6]};
    const QString message = command::RunErrorMessage(kind, p, texts);
    // The heading must be the very start and be followed by an empty line, which keeps it apart
    // from the explanation.
    QVERIFY2(message.startsWith(heading + QStringLiteral("\n\n")), qPrintable(message));
    for (const QString& part : says)
        QVERIFY2(message.contains(part), qPrintable(part + QStringLiteral(" not in: ") + message));
    // Words no report uses: the old jargon heading, the accented «sólo», a vague blame.
    for (const QString& part : doesNotSay + QStringList{"Error en tiempo de ejecución", "sólo", "Algún valor"})
        QVERIFY2(!message.contains(part), qPrintable(part + QStringLiteral(" in: ") + message));
}

void TestRunErrorMessage::unstableStep_data()
{
    QTest::addColumn<output::PlotRecord>("record");
    QTest::addColumn<QString>("steps");    // as typed into «Iteraciones»
    QTest::addColumn<QStringList>("says"); // empty: no warning

    // The exact current of this circuit stays below 9 A; at 500 steps the
    // computed one reaches 2.7e114 A without any fault of the arithmetic.
    const CircuitParameters unstable{169.7, 60, 45, 20, 0.04, 500};
    // An empty point count stands for a run that went to its end. Rows below set 100 for a
    // cancelled run and 0 for one that has not begun.
    const auto ran = [](CircuitParameters p) {
        output::PlotRecord record;
        record.parameters = p;
        record.points.reset();
        return record;
    };
    // Takes the record by value and returns the changed copy, so each row varies one member of an
    // otherwise identical run.
    const auto with = [](output::PlotRecord record, auto change) {
        change(record);
        return record;
    };
    // With a step of π/500, step × R / L is π/500 × 20/0.04 = 3.142, past 2.7853. The least count
    // is 500π / 2.7853, about 563.96, rounded up to 564.
    const QStringList explained = {"«Iteraciones» es «500», y con ese paso", "paso × R / L vale 3.142", "solo es estable hasta 2.7853",
                                   "crece sin límite", "Use al menos 564 iteraciones."};

    QTest::newRow("a run beyond the stability limit") << ran(unstable) << "500" << explained;
    // A cancelled run drew part of the curve with the same coarse step, so it is warned about too.
    QTest::newRow("cancelled beyond it") << with(ran(unstable), [](auto& r) { r.points = 100; }) << "500" << explained;
    QTest::newRow("beyond it with the scale refused")
        << with(ran(unstable), [](auto& r) { r.scaleRefused = true; }) << "500" << explained;
    QTest::newRow("steps read in part")
        << ran(unstable) << "500 pasos" << QStringList{"«Iteraciones» es «500 pasos», que se lee como 500, y con", "Use al menos 564"};
    // At 564 steps the product is about 2.7851, just inside the limit, so the count that the
    // warning recommends does not itself raise a warning.
    QTest::newRow("the least stable step count") << ran({169.7, 60, 45, 20, 0.04, 564}) << "564" << QStringList{};
    QTest::newRow("the window's defaults") << ran({2000, 0.165, 90, 1000, 100, 320}) << "320" << QStringList{};
    // R / L is 1e18, which would take over 1e18 steps. The text then says that no number of
    // iterations will do instead of recommending one.
    QTest::newRow("beyond any step count the run could take")
        << ran({2000, 0.165, 90, 1e18, 1, 1}) << "1"
        << QStringList{"solo es estable hasta 2.7853", "ningún número de iteraciones"};
    // The error's own message explains it then.
    QTest::newRow("ended by an overflow") << with(ran(unstable), [](auto& r) { r.error = RunTimeErrorKind::Overflow; })
                                          << "500" << QStringList{};
    QTest::newRow("before the run") << with(ran(unstable), [](auto& r) { r.points = 0; }) << "500" << QStringList{};
    // With L = 0 the quotient R / L has no finite value to compare with the limit; no warning is
    // expected.
    QTest::newRow("without inductance") << ran({169.7, 60, 45, 20, 0, 500}) << "500" << QStringList{};
    QTest::newRow("negative steps") << ran({169.7, 60, 45, 20, 0.04, -500}) << "-500" << QStringList{};
}

void TestRunErrorMessage::unstableStep()
{
    QFETCH(output::PlotRecord, record);
    QFETCH(QString, steps);
    QFETCH(QStringList, says);

    command::FieldTexts texts = command::InitialFieldTexts();
    // Just the steps are replaced. The other texts stay the window's initial ones even where the
    // record holds another circuit, so the expected phrases must not depend on them.
    texts.N = steps;
    const QString warning = command::UnstableStepWarning(record, texts);
    // Checks both directions: a warning where none is expected fails, and so does silence where
    // phrases are listed. The loop alone would pass any text when the list is empty.
    QCOMPARE(warning.isEmpty(), says.isEmpty());
    for (const QString& part : says)
        QVERIFY2(warning.contains(part), qPrintable(part + QStringLiteral(" not in: ") + warning));
}

// Creates a core application without a GUI, which is enough for tests that only build texts.
QTEST_GUILESS_MAIN(TestRunErrorMessage)
#include "tst_runerrormessage.moc"
