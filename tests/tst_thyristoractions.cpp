// SPDX-License-Identifier: GPL-3.0-or-later

// Mouse events go through the window, as the platform delivers them, so a
// right press becomes a context menu request there.
#define QTEST_QPA_MOUSE_HANDLING

#include <cmath>
#include <numbers>

#include <unistd.h>

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QtTest>

#include "ui/form1.h"
#include "ui/plotwidget.h"
#include "filebytes.h"
#include "filedialogwatcher.h"
#include "findcontrol.h"
#include "modalwatcher.h"
#include "plotexpectations.h"
#include "untilexit.h"

namespace {

const QRgb kYellowPixel = qRgb(255, 255, 0);

// The current through the thyristor, in closed form from the textbook, for the
// first period after the switch-on (where it starts from zero): zero until
// the firing at ωt = α, then the sine's forced part and the decay of the load,
// until it falls back to zero.
double ThyristorCurrent(double t, double vm, double f, double alphaDegrees, double r, double l)
{
    const double omega = 2 * std::numbers::pi * f;
    const double x = omega * l;
    const double z = std::hypot(r, x);
    const double theta = std::atan2(x, r);
    const double alpha = alphaDegrees * std::numbers::pi / 180;
    const double wt = omega * t;
    if (wt < alpha)
        return 0;
    const double i = vm / z * (std::sin(wt - theta) - std::sin(alpha - theta) * std::exp(-(wt - alpha) * r / x));
    return std::max(i, 0.0);
}

QString GuideOfReadme()
{
    QFile readme(QStringLiteral(README_PATH));
    if (!readme.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(readme.readAll());
    const qsizetype start = text.indexOf(QStringLiteral("\n## Guía de uso\n")) + 1;
    const qsizetype end = text.indexOf(QStringLiteral("\n## "), start);
    return text.mid(start, end - start) + QLatin1Char('\n');
}

// The README's guide in the pieces between its comments, which mark where the
// built guide has what the program writes at build time.
QStringList GuidePiecesOfReadme()
{
    static const QRegularExpression comment(QStringLiteral("<!-- [^>]* -->"));
    return GuideOfReadme().split(comment);
}

// The block of the guide's heading, or none.
QTextBlock HeadingBlock(const QTextDocument& document, const QString& heading)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() > 0 && block.text() == heading)
            return block;
    }
    return {};
}

} // namespace

class TestThyristorActions : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opens_data();
    void opens();
    void beforeTheFirstPlotTheFields();
    void followsEachPlotCommand();
    void refusedValuesSaySo();
    void followsACommandWhoseRunFails();
    void saveFigureThroughTheDialog_data();
    void saveFigureThroughTheDialog();
    void closingTheMainWindowEndsTheProgram();
    void overlay_data();
    void overlay();
    void guide_data();
    void guide();
    void guideDrawsEachCircuit_data();
    void guideDrawsEachCircuit();
    void guideDefinesEveryQuantity();

private:
    template <typename T>
    T* Control(const char* name)
    {
        return FindControl<T>(m_form.get(), name);
    }
    // Ctrl+T, then F1 in a field of the analysis window.
    void F1InTheAnalysis();
    QWidget* Analysis() { return m_form->findChild<QWidget*>(QStringLiteral("analysisWindow")); }
    QString Cell(const QString& row);
    void Type(const char* field, const QString& text);
    void Graficar();
    void ChooseFromPlotMenu(const char* plot, const QString& text);
    QImage Image(const char* plot);

    std::unique_ptr<ui::Form1> m_form;
};

void TestThyristorActions::init()
{
    m_form = std::make_unique<ui::Form1>();
    m_form->show();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void TestThyristorActions::cleanup()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    m_form.reset();
    QVERIFY(!QApplication::activeModalWidget());
}

QString TestThyristorActions::Cell(const QString& row)
{
    auto* table = FindControl<QTableWidget>(Analysis(), "quantities");
    for (int r = 0; r < table->rowCount(); ++r)
        if (table->item(r, 0)->text() == row)
            return table->item(r, 1)->text();
    return {};
}

void TestThyristorActions::Type(const char* field, const QString& text)
{
    auto* edit = Control<QLineEdit>(field);
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QCOMPARE(edit->text(), text);
}

void TestThyristorActions::Graficar()
{
    ModalWatcher watcher;
    QTest::mouseClick(Control<QPushButton>("OnGraficar"), Qt::LeftButton);
    QCoreApplication::processEvents(); // the plots' batched repaint
    QVERIFY(watcher.messages.isEmpty());
}

void TestThyristorActions::ChooseFromPlotMenu(const char* plot, const QString& text)
{
    auto* pic = Control<ui::PlotWidget>(plot);
    QTest::mousePress(pic, Qt::RightButton, {}, {60, 60});
    QVERIFY(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000));
    QTest::mouseRelease(pic, Qt::RightButton, {}, {60, 60});
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    for (QAction* action : menu->actions()) {
        if (action->text() == text) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no \"%1\" in the menu").arg(text)));
}

QImage TestThyristorActions::Image(const char* plot)
{
    // One sample per logical pixel, whatever the screen's scale.
    const QImage image = Control<ui::PlotWidget>(plot)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return image.scaled(kPlotPixels, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void TestThyristorActions::opens_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Pic1's menu") << "Pic1";
    QTest::newRow("Pic2's menu") << "Pic2";
    QTest::newRow("Ctrl+T in a field") << "Ctrl+T";
    QTest::newRow("the real Ctrl+T in a field, after Home") << "Ctrl+T on X";
}

void TestThyristorActions::opens()
{
    QFETCH(QString, how);
    if (how == QLatin1String("Ctrl+T on X") && QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server");

    QVERIFY(!Analysis());
    Graficar();
    auto* field = Control<QLineEdit>("T4");
    if (how.startsWith(QLatin1String("Ctrl+T"))) {
        // Where a user types: in a field, with its text cursor moved.
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_Home);
        if (how == QLatin1String("Ctrl+T"))
            QTest::keyClick(field, Qt::Key_T, Qt::ControlModifier);
        else
            QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+t")}), 0);
    } else {
        ChooseFromPlotMenu(qPrintable(how), QStringLiteral("Análisis del tiristor…"));
    }
    QTRY_VERIFY(Analysis() && Analysis()->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(Analysis()));
    QCOMPARE(field->text(), QStringLiteral("90")); // the key reached no field
    // A window of its own, beside the main one.
    QVERIFY(Analysis()->isWindow());
    QVERIFY(!Analysis()->isModal());
    QCOMPARE(Analysis()->windowTitle(), QStringLiteral("Análisis del tiristor"));
    QVERIFY(Analysis()->minimumSize() != Analysis()->maximumSize());
    QCOMPARE(FindControl<QLineEdit>(Analysis(), "alphaBox")->text(), QStringLiteral("90"));
    QVERIFY(!Cell(QStringLiteral("Ángulo de extinción β")).isEmpty());
    // The main window takes commands as before.
    QVERIFY(m_form->isEnabled());
    Graficar();
}

void TestThyristorActions::beforeTheFirstPlotTheFields()
{
    Type("T3", QStringLiteral("0.5abc")); // read as the plot command reads it
    Type("T4", QStringLiteral("45"));
    QTest::keyClick(Control<QLineEdit>("T2"), Qt::Key_T, Qt::ControlModifier);
    QTRY_VERIFY(Analysis() && Analysis()->isVisible());
    const QString source = FindControl<QLabel>(Analysis(), "source")->text();
    QVERIFY2(source.contains(QStringLiteral("campos")), qPrintable(source));
    QVERIFY2(source.contains(QStringLiteral("f = 0.5 Hz")), qPrintable(source));
    QCOMPARE(FindControl<QLineEdit>(Analysis(), "alphaBox")->text(), QStringLiteral("45"));
}

void TestThyristorActions::followsEachPlotCommand()
{
    Graficar();
    QTest::keyClick(Control<QLineEdit>("T2"), Qt::Key_T, Qt::ControlModifier);
    QTRY_VERIFY(Analysis() && Analysis()->isVisible());
    auto* slider = FindControl<QSlider>(Analysis(), "alphaSlider");
    slider->setValue(1200);
    QCOMPARE(Cell(QStringLiteral("Ángulo de disparo α")), QStringLiteral("120"));
    // Moving the analysis' angle changes nothing in the main window.
    QCOMPARE(Control<QLineEdit>("T4")->text(), QStringLiteral("90"));
    QCOMPARE(m_form->lastPlot()->parameters.alpha, 90.0);

    Type("T4", QStringLiteral("30"));
    Type("T5", QStringLiteral("500"));
    QCOMPARE(Cell(QStringLiteral("Ángulo de disparo α")), QStringLiteral("120")); // typing is not a command
    Graficar();
    QCOMPARE(Cell(QStringLiteral("Ángulo de disparo α")), QStringLiteral("30"));
    QCOMPARE(slider->value(), 300);
    const QString source = FindControl<QLabel>(Analysis(), "source")->text();
    QVERIFY2(source.contains(QStringLiteral("«Graficar»")) && source.contains(QStringLiteral("R = 500 Ω")), qPrintable(source));

    // Closed, it still follows, and shows the latest when it opens again.
    Analysis()->close();
    // Without a window manager nothing gives the main window back its activation.
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    Type("T4", QStringLiteral("60"));
    Graficar();
    QTest::keyClick(Control<QLineEdit>("T2"), Qt::Key_T, Qt::ControlModifier);
    QTRY_VERIFY(Analysis()->isVisible());
    QCOMPARE(Cell(QStringLiteral("Ángulo de disparo α")), QStringLiteral("60"));
    QCOMPARE(m_form->findChildren<QWidget*>(QStringLiteral("analysisWindow")).size(), 1);
}

void TestThyristorActions::refusedValuesSaySo()
{
    Type("T3", QStringLiteral("0,165")); // reads 0: the run draws its zeros, the analysis says why not
    Graficar();
    QTest::keyClick(Control<QLineEdit>("T2"), Qt::Key_T, Qt::ControlModifier);
    QTRY_VERIFY(Analysis() && Analysis()->isVisible());
    const QString message = FindControl<QLabel>(Analysis(), "message")->text();
    QVERIFY2(message.contains(QStringLiteral("«Frecuencia (Hz)» debe ser mayor que 0.")), qPrintable(message));
    Type("T3", QStringLiteral("0.165"));
    Graficar();
    QVERIFY(!FindControl<QLabel>(Analysis(), "message")->isVisible());
    QVERIFY(!Cell(QStringLiteral("Ángulo de extinción β")).isEmpty());
}

void TestThyristorActions::followsACommandWhoseRunFails()
{
    QTest::keyClick(Control<QLineEdit>("T2"), Qt::Key_T, Qt::ControlModifier);
    QTRY_VERIFY(Analysis() && Analysis()->isVisible());
    // The plotted run divides by L and stops at its first step; the thyristor's
    // circuit is then a resistor, which it analyses.
    Type("T6", QStringLiteral("0"));
    ModalWatcher watcher;
    QTest::mouseClick(Control<QPushButton>("OnGraficar"), Qt::LeftButton);
    QTRY_COMPARE(watcher.messages.size(), 1);
    const QString message = FindControl<QLabel>(Analysis(), "message")->text();
    QVERIFY2(message.contains(QStringLiteral("L = 0")), qPrintable(message));
    QCOMPARE(Cell(QStringLiteral("Ángulo de extinción β")), QStringLiteral("180"));
}

void TestThyristorActions::saveFigureThroughTheDialog_data()
{
    QTest::addColumn<bool>("otherName"); // the file replaced has a hard link
    QTest::addColumn<QString>("says");   // the window's message; empty: none
    QTest::newRow("a new file") << false << QString();
    QTest::newRow("over a file with another name: said over the window")
        << true << "«%1» se guardó, pero su otro nombre (un enlace duro) conserva el contenido anterior";
}

void TestThyristorActions::saveFigureThroughTheDialog()
{
    QFETCH(bool, otherName);
    QFETCH(QString, says);

    Graficar();
    QTest::keyClick(Control<QLineEdit>("T2"), Qt::Key_T, Qt::ControlModifier);
    QTRY_VERIFY(Analysis() && Analysis()->isVisible());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("informe.svg"));
    const QString other = folder.filePath(QStringLiteral("otro.svg"));
    if (otherName) {
        QVERIFY(WriteAll(path, "old"));
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    }
    FileDialogWatcher watcher(path);
    QTest::mouseClick(FindControl<QPushButton>(Analysis(), "saveFigure"), Qt::LeftButton);
    QTRY_COMPARE(watcher.proposed.size(), 1);
    QCOMPARE(watcher.captions.first(), QStringLiteral("Guardar figura"));
    QCOMPARE(QFileInfo(watcher.proposed.first()).fileName(), QStringLiteral("tiristor-2000V-0.165Hz-90grados.png"));
    QTRY_VERIFY(QFileInfo(path).size() > 1000);
    if (says.isEmpty()) {
        QCOMPARE(watcher.messages.size(), 0);
        return;
    }
    QTRY_COMPARE(watcher.messages.size(), 1);
    QCOMPARE(watcher.messages.first().text, says.arg(QDir::toNativeSeparators(path)));
    QCOMPARE(watcher.messages.first().icon, QMessageBox::Warning);
    QCOMPARE(ReadAll(other), QByteArray("old"));
}

void TestThyristorActions::closingTheMainWindowEndsTheProgram()
{
    QTest::keyClick(Control<QLineEdit>("T2"), Qt::Key_T, Qt::ControlModifier);
    QTRY_VERIFY(Analysis() && Analysis()->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(Analysis()));
    // Its window belongs to the main one.
    QCOMPARE(Analysis()->windowHandle()->transientParent(), m_form->windowHandle());
    QTimer::singleShot(0, m_form.get(), [this] { m_form->close(); });
    QCOMPARE(ExecUntilExit(), 0);
}

// The plots are first drawn with the overlay off, then with it on (from a
// plot's menu), then off again.
void TestThyristorActions::overlay_data()
{
    QTest::addColumn<QString>("resistance"); // typed into R
    QTest::addColumn<bool>("drawn");
    QTest::newRow("the closed form's current over both plots") << "1000" << true;
    // The run draws; the model refuses a negative resistance, with no message box.
    QTest::newRow("refused by the model: the plots as without it") << "-5" << false;
}

void TestThyristorActions::overlay()
{
    QFETCH(QString, resistance);
    QFETCH(bool, drawn);

    Type("T5", resistance);
    auto* overlay = m_form->findChild<QAction*>(QStringLiteral("thyristorOverlay"));
    QVERIFY(overlay->isCheckable() && !overlay->isChecked()); // off at every start
    Graficar();
    const QImage pic1 = Image("Pic1");
    const QImage pic2 = Image("Pic2");
    QCOMPARE(Count(pic1, kYellowPixel) + Count(pic2, kYellowPixel), 0);

    ChooseFromPlotMenu("Pic2", QStringLiteral("Superponer la corriente con tiristor"));
    QVERIFY(overlay->isChecked());
    Graficar();
    if (drawn) {
        for (const char* plot : {"Pic1", "Pic2"}) {
            const QImage image = Image(plot);
            // Where the closed form puts the current: while the thyristor conducts,
            // and on the axis before the firing, where the plotted run already
            // carries current.
            for (const double t : {1.0, 2.0, 2.5}) {
                const double i = ThyristorCurrent(t, 2000, 0.165, 90, 1000, 100);
                const QPoint at = PixelOf(t, i, 4);
                QVERIFY2(ColourNear(image, at, kYellowPixel),
                         qPrintable(QStringLiteral("%1: no yellow near (%2, %3) for t = %4 s, i = %5 A")
                                        .arg(QLatin1String(plot))
                                        .arg(at.x())
                                        .arg(at.y())
                                        .arg(t)
                                        .arg(i)));
            }
            // A line, not a few dots: across the command's 3.1416 s.
            QVERIFY(Count(image, kYellowPixel) > 150);
            QVERIFY(ColourNear(image, PixelOf(0.05, 0, 4), kYellowPixel));
            QVERIFY(ColourNear(image, PixelOf(3.1, ThyristorCurrent(3.1, 2000, 0.165, 90, 1000, 100), 4), kYellowPixel));
            QVERIFY(!ColourNear(image, PixelOf(3.3, 0, 4), kYellowPixel));
        }
        // The line lies over the points where the two currents meet.
        QVERIFY(Count(Image("Pic2"), kMagentaPixel) < Count(pic2, kMagentaPixel));
    } else {
        QCOMPARE(Image("Pic1"), pic1);
        QCOMPARE(Image("Pic2"), pic2);
    }

    overlay->setChecked(false);
    Graficar();
    QCOMPARE(Image("Pic1"), pic1);
    QCOMPARE(Image("Pic2"), pic2);
}

void TestThyristorActions::guide_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("F1 in a field") << "F1";
    QTest::newRow("Ayuda in Pic1's menu") << "menu";
    QTest::newRow("F1 in the analysis window, at its section") << "F1 in the analysis";
}

void TestThyristorActions::guide()
{
    QFETCH(QString, how);
    if (how == QLatin1String("F1")) {
        QTest::keyClick(Control<QLineEdit>("T6"), Qt::Key_F1);
    } else if (how == QLatin1String("menu")) {
        ChooseFromPlotMenu("Pic1", QStringLiteral("Ayuda"));
    } else {
        F1InTheAnalysis();
    }
    QTextBrowser* guide = nullptr;
    QTRY_VERIFY((guide = m_form->findChild<QTextBrowser*>(QStringLiteral("guide"))) && guide->isVisible());
    // At the top of the guide, or of the analysis window's section.
    // (The last section starts as high as the scroll bar lets it.)
    const QString heading = how == QLatin1String("F1 in the analysis") ? QStringLiteral("Análisis del tiristor") : QStringLiteral("Guía de uso");
    bool near = false;
    for (int y = 0; y < guide->viewport()->height() / 8 && !near; y += 2)
        near = guide->cursorForPosition(QPoint(guide->viewport()->width() / 4, y)).block().text() == heading;
    QVERIFY2(near, qPrintable(heading));
    QCOMPARE(m_form->findChildren<QTextBrowser*>(QStringLiteral("guide")).size(), 1); // one guide for both windows
    QVERIFY(guide->isWindow());
    QCOMPARE(guide->windowTitle(), QStringLiteral("Guía de uso"));
    const QString shown = guide->toPlainText();
    // The README's guide, with both models and what the plotted run does.
    for (const char* part : {"Guía de uso", "Análisis del tiristor", "desde t = 0", "n·h", "n + 1", "β"})
        QVERIFY2(shown.contains(QString::fromUtf8(part)), part);
    QFile built(QStringLiteral(":/guia.md"));
    QVERIFY(built.open(QIODevice::ReadOnly));
    // The README's own text, whole and in order, around what the build adds.
    const QString builtText = QString::fromUtf8(built.readAll());
    const QStringList pieces = GuidePiecesOfReadme();
    QVERIFY(pieces.size() > 1);
    QVERIFY(builtText.startsWith(pieces.first()));
    QVERIFY(builtText.endsWith(pieces.last()));
    qsizetype at = 0;
    for (const QString& piece : pieces) {
        const qsizetype found = builtText.indexOf(piece, at);
        QVERIFY2(found >= 0, qPrintable(piece.left(80)));
        at = found + piece.size();
    }
    QVERIFY(!builtText.contains(QStringLiteral("<!--")));
    QVERIFY(!shown.contains(QStringLiteral("User guide")));
}

void TestThyristorActions::F1InTheAnalysis()
{
    QTest::keyClick(Control<QLineEdit>("T2"), Qt::Key_T, Qt::ControlModifier);
    QTRY_VERIFY(Analysis() && Analysis()->isVisible());
    // Where the user works in it: the key goes to its window's shortcuts.
    QTest::mouseClick(FindControl<QLineEdit>(Analysis(), "rField"), Qt::LeftButton);
    QTRY_COMPARE(QApplication::activeWindow(), Analysis());
    QTest::keyClick(FindControl<QLineEdit>(Analysis(), "rField"), Qt::Key_F1);
}

void TestThyristorActions::guideDrawsEachCircuit_data()
{
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("image");
    QTest::newRow("half wave") << "Media onda"
                               << "qrc:/esquema-media-onda.png";
    QTest::newRow("full bridge") << "Puente completo"
                                 << "qrc:/esquema-puente.png";
    QTest::newRow("half bridge") << "Semipuente"
                                 << "qrc:/esquema-semipuente.png";
    QTest::newRow("AC controller") << "Controlador de alterna"
                                   << "qrc:/esquema-alterna.png";
}

void TestThyristorActions::guideDrawsEachCircuit()
{
    QFETCH(QString, heading);
    QFETCH(QString, image);
    F1InTheAnalysis();
    QTextBrowser* guide = nullptr;
    QTRY_VERIFY((guide = m_form->findChild<QTextBrowser*>(QStringLiteral("guide"))) && guide->isVisible());
    QTextDocument& document = *guide->document();
    const QTextBlock section = HeadingBlock(document, heading);
    QVERIFY2(section.isValid(), qPrintable(heading));
    // The drawing within the section, before the next heading.
    QTextBlock drawing;
    for (QTextBlock block = section.next(); block.isValid() && !drawing.isValid() && block.blockFormat().headingLevel() == 0; block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            if (fragment.fragment().charFormat().isImageFormat() && fragment.fragment().charFormat().toImageFormat().name() == image)
                drawing = block;
        }
    }
    QVERIFY2(drawing.isValid(), qPrintable(image));
    const QImage loaded = document.resource(QTextDocument::ImageResource, QUrl(image)).value<QImage>();
    QVERIFY(!loaded.isNull());
    QVERIFY(loaded.width() > 100 && loaded.height() > 100);
    // Scrolled to, the drawing's own pixels are on the screen: its background,
    // the window's grey, fills the place of the image on the browser's white.
    // (Once the scroll bar reaches it: the browser lays a long text out a part at a time.)
    const int top = static_cast<int>(document.documentLayout()->blockBoundingRect(drawing).top());
    QTRY_VERIFY(guide->verticalScrollBar()->maximum() >= top);
    guide->verticalScrollBar()->setValue(top);
    const QRectF place = document.documentLayout()->blockBoundingRect(drawing).translated(-guide->horizontalScrollBar()->value(), -guide->verticalScrollBar()->value());
    const QImage shown = guide->viewport()->grab().toImage();
    const qreal ratio = shown.devicePixelRatio();
    const QRgb background = loaded.pixel(0, 0);
    QVERIFY(background != shown.pixel(shown.width() - 4, 4));
    qint64 painted = 0;
    qint64 inside = 0;
    const QRect area(QPoint(0, 0), shown.size());
    for (int y = 0; y < loaded.height() * ratio; ++y) {
        for (int x = 0; x < loaded.width() * ratio; ++x) {
            const QPoint at(static_cast<int>(place.left() * ratio) + x, static_cast<int>(place.top() * ratio) + y);
            if (!area.contains(at))
                continue;
            ++inside;
            painted += shown.pixel(at) == background ? 1 : 0;
        }
    }
    // Most of it in the view, wherever the scroll bar stops.
    QVERIFY2(inside * 2 > qint64(loaded.width() * loaded.height() * ratio * ratio), qPrintable(QStringLiteral("%1 in view").arg(inside)));
    QVERIFY2(painted * 2 > inside, qPrintable(QStringLiteral("%1 of %2").arg(painted).arg(inside)));
}

void TestThyristorActions::guideDefinesEveryQuantity()
{
    F1InTheAnalysis();
    QTextBrowser* guide = nullptr;
    QTRY_VERIFY((guide = m_form->findChild<QTextBrowser*>(QStringLiteral("guide"))) && guide->isVisible());
    const QString shown = guide->toPlainText();
    const QTextBlock definitions = HeadingBlock(*guide->document(), QStringLiteral("Definiciones de las magnitudes"));
    QVERIFY(definitions.isValid());
    const QString listed = shown.mid(definitions.position());
    auto* table = FindControl<QTableWidget>(Analysis(), "quantities");
    int defined = 0;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QString definition = table->item(row, 0)->toolTip();
        if (definition.isEmpty())
            continue;
        ++defined;
        // Under its own name in the list.
        const QString entry = table->item(row, 0)->text().section(QStringLiteral(" del tiristor"), 0, 0);
        QVERIFY2(listed.contains(entry), qPrintable(entry));
        QVERIFY2(listed.contains(definition), qPrintable(definition));
    }
    QVERIFY(defined >= 30);
}

QTEST_MAIN(TestThyristorActions)
#include "tst_thyristoractions.moc"
