// SPDX-License-Identifier: GPL-3.0-or-later

#include <QtTest>

#include "command/fieldtexts.h"
#include "command/plotcommand.h"
#include "recordingsurface.h"

Q_DECLARE_METATYPE(command::PlotMessage)

// The one plot command that the window and the command line both run, on
// recording surfaces: what it draws, what it says and what its record holds,
// and what it asks of the place it runs in.
class TestPlotCommand : public QObject {
    Q_OBJECT

private slots:
    void command_data();
    void command();
};

void TestPlotCommand::command_data()
{
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("cancelAt");         // the step whose observer says stop; -1: never
    QTest::addColumn<QStringList>("messages"); // the start of each, in order
    QTest::addColumn<bool>("completed");       // the site's drawing over a whole run
    QTest::addColumn<qlonglong>("points");     // the record's count; -1: all the run draws

    QTest::newRow("the window's values") << "4"
                                         << "320" << -1 << QStringList{} << true << -1LL;
    QTest::newRow("the scale refused, the run goes on")
        << "25"
        << "320" << -1 << QStringList{"ERROR DE ESCALA"} << true << -1LL;
    QTest::newRow("a run-time error, after what was drawn")
        << "4"
        << "0" << -1 << QStringList{"No se pudo calcular la corriente (división por cero)."} << false << -1LL;
    QTest::newRow("the scale refused and a run-time error")
        << "0"
        << "0" << -1 << QStringList{"ERROR DE ESCALA", "No se pudo calcular la corriente"} << false << -1LL;
    // The observer is asked every simulation::kProgressInterval steps: the first time is the one that stops it.
    QTest::newRow("cancelled when first asked: its points and the start's")
        << "4"
        << "1e6" << static_cast<int>(simulation::kProgressInterval) - 1 << QStringList{} << false
        << static_cast<qlonglong>(simulation::kProgressInterval) + 1;
}

void TestPlotCommand::command()
{
    QFETCH(QString, scale);
    QFETCH(QString, steps);
    QFETCH(int, cancelAt);
    QFETCH(QStringList, messages);
    QFETCH(bool, completed);
    QFETCH(qlonglong, points);

    command::FieldTexts texts = command::InitialFieldTexts();
    texts.scale = scale;
    texts.N = steps;
    Journal journal;
    RecordingSurface pic1(&journal), pic2(&journal);
    QStringList said;
    QList<command::PlotMessage> kinds;
    bool drewOver = false;
    int failedAt = -1;
    command::PlotSite site;
    site.show = [&](command::PlotMessage kind, const QString& text) {
        said << text;
        kinds << kind;
    };
    output::PlotRecord record;
    record.error = plotting::RunTimeErrorKind::Overflow; // a record from before starts afresh
    site.watch = [&](const auto& run) {
        // The record is current while the run lasts.
        QVERIFY(record.ReadParameters().has_value());
        QCOMPARE(record.parameters.N, command::ReadParameters(texts).N);
        run([&](double n, double /*N*/) { return n != cancelAt; });
    };
    site.completed = [&](const simulation::CircuitParameters& parameters) {
        drewOver = true;
        QCOMPARE(parameters.N, command::ReadParameters(texts).N);
    };
    site.failed = [&] { failedAt = static_cast<int>(said.size()); };
    command::RunPlotCommand(texts, pic1, pic2, site, record);

    QCOMPARE(said.size(), messages.size());
    for (qsizetype k = 0; k < said.size(); ++k) {
        QVERIFY2(said[k].startsWith(messages[k]), qPrintable(said[k]));
        QCOMPARE(kinds[k], said[k] == QLatin1String("ERROR DE ESCALA") ? command::PlotMessage::ScaleRefused : command::PlotMessage::RunError);
    }
    const bool faulted = !kinds.isEmpty() && kinds.back() == command::PlotMessage::RunError;
    QCOMPARE(record.error.has_value(), faulted);
    // Brought to view before the message, once.
    QCOMPARE(failedAt, faulted ? static_cast<int>(said.size()) - 1 : -1);
    QCOMPARE(record.scaleRefused, messages.contains(QStringLiteral("ERROR DE ESCALA")));
    QCOMPARE(drewOver, completed);
    QCOMPARE(record.points.has_value(), points >= 0);
    if (points >= 0)
        QCOMPARE(static_cast<qlonglong>(*record.points), points);

    // Both surfaces start at the initial range, cleared, then get the axes before any point.
    for (const RecordingSurface* pic : {&pic1, &pic2}) {
        QVERIFY(pic->operations.size() >= 3);
        QCOMPARE(pic->operations[0].kind, Operation::Scale);
        QCOMPARE(pic->operations[0].a, -20.f);
        QCOMPARE(pic->operations[1].kind, Operation::Cls);
    }
    const std::vector<Operation> lines = pic1.OfKind(Operation::Line);
    const std::vector<Operation> dots = pic1.OfKind(Operation::PSet);
    QVERIFY(!lines.empty());
    if (!dots.empty())
        QVERIFY(lines.front().sequence < dots.front().sequence);
}

QTEST_GUILESS_MAIN(TestPlotCommand)
#include "tst_plotcommand.moc"
