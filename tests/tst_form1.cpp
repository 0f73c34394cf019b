// SPDX-License-Identifier: GPL-3.0-or-later

#include <cmath>
#include <optional>

#include <QGroupBox>
#include <QLabel>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include "plotting/runtimeerror.h"
#include "simulation/circuitrun.h"
#include "ui/appsetup.h"
#include "ui/form1.h"
#include "ui/longrunprogress.h"
#include "ui/plotwidget.h"
#include "filedialogwatcher.h"
#include "findcontrol.h"
#include "modalwatcher.h"
#include "numericlocale.h"
#include "plotexpectations.h"
#include "realkeys.h"
#include "recordingsurface.h"
#include "untilexit.h"

using simulation::CircuitParameters;

// Drives the form with simulated clicks and keys and checks what a user would see: layout, drawn
// curves, message boxes, progress of long runs and shortcuts. A new form is built before every
// test row and destroyed after it, so rows share only the application-wide setup done once at the
// start. Most tests fill fields with Type(), start a run with PressGraficar() while a ModalWatcher
// answers the dialogs, then compare sampled images with the expected picture. The watcher has to
// exist before the click, because the click returns only when the run is over. Tests that end the
// program post their action into a running event loop instead and check its exit status.
Q_DECLARE_METATYPE(CircuitParameters)
Q_DECLARE_METATYPE(ModalWatcher::Cancel)

class TestForm1 : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls initTestCase() once, and init() and cleanup() around every data row, not just
    // around every test function.
    void initTestCase();
    void init();
    void cleanup();

    void window();
    void controls_data();
    void controls();
    void tabOrder();
    void captionsFit();
    void nothingDrawnAtStart();

    // QtTest pairs a slot with the one of the same name plus "_data" and runs it once per row, so
    // the two names must change together.
    void plot_data();
    void plot();
    void secondPressGivesTheSameImage();
    void repaintCopiesTheDrawing();
    void invalidScale_data();
    void invalidScale();
    void runErrors_data();
    void runErrors();
    void scaleTooSmallToDraw();
    void longRunCanBeCancelled_data();
    void longRunCanBeCancelled();
    void stepCounts_data();
    void stepCounts();
    void runAnswersFromItsStart_data();
    void runAnswersFromItsStart();
    void returnInAFieldPlots_data();
    void returnInAFieldPlots();
    void exitEndsTheEventLoop_data();
    void exitEndsTheEventLoop();
    void windowShortcutsWinInEveryField_data();
    void windowShortcutsWinInEveryField();

private:
    // The lookup goes through the current form, so a pointer from here must not be kept beyond the
    // row: cleanup() deletes the form.
    template <typename T>
    T* Control(const char* name)
    {
        return FindControl<T>(m_form.get(), name);
    }
    void Type(const char* field, const QString& text);
    // Pass a watcher when the test needs more than the first message; cancelAfterMs is then
    // ignored.
    ModalWatcher::Message PressGraficar(int cancelAfterMs = 300, ModalWatcher* watcher = nullptr);
    void ActivateWindow();
    QImage Image(const char* plot);
    void VerifyPicture(double scale, const CircuitParameters& p);
    void VerifyAxes(const QImage& image);

    // Holds a form only between init() and cleanup().
    std::unique_ptr<ui::Form1> m_form;
};

// These settings belong to the application, so they are made once and hold for each form that
// init() creates later.
void TestForm1::initTestCase()
{
    ui::SetUpApplication();                                  // as the program starts: Qt's texts in Spanish
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs); // save dialogs the watcher can answer
    VerifyNumericLocale();
}

void TestForm1::init()
{
    m_form = std::make_unique<ui::Form1>();
    m_form->show();
    // If the window is not exposed in time, this fails init() and QtTest skips the test body, so
    // no clicks go to a window that is not up.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestForm1::cleanup()
{
    // The form goes first, taking its child dialogs with it. A modal widget still active after
    // that outlived its form and would block input to the next row's window.
    m_form.reset();
    QVERIFY(!QApplication::activeModalWidget());
}

// Replaces the field's content as a user would: the click gives focus, Ctrl+A and Delete empty it,
// and the text arrives key by key. An empty text sends no keys and leaves the field blank. A
// failed comparison returns from this helper only; the test is marked as failed, but its caller
// carries on.
void TestForm1::Type(const char* field, const QString& text)
{
    auto* edit = Control<QLineEdit>(field);
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    QCOMPARE(edit->text(), text);
}

// Clicks the button and returns the first message box that came up during the run, or an empty
// Message if there was none. Callers can thus take an empty text as a run without complaint.
ModalWatcher::Message TestForm1::PressGraficar(int cancelAfterMs, ModalWatcher* watcher)
{
    // One watcher only: a second one would race the caller's to the dialogs.
    std::optional<ModalWatcher> local;
    // Built only if the caller brought no watcher, and before the click, since dialogs open while
    // the click is still being handled.
    if (!watcher)
        local.emplace(cancelAfterMs);
    ModalWatcher& w = watcher ? *watcher : *local;
    QTest::mouseClick(Control<QPushButton>("OnGraficar"), Qt::LeftButton);
    QCoreApplication::processEvents(); // the plots' batched repaint
    return w.messages.isEmpty() ? ModalWatcher::Message{} : w.messages.first();
}

void TestForm1::ActivateWindow()
{
    // Keys reach the window the user works in; on X without a window manager none is active until asked.
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

QImage TestForm1::Image(const char* plot)
{
    // On a scaled screen every logical pixel is a block of device pixels; one
    // sample per block gives back the logical picture.
    const QImage image = Control<ui::PlotWidget>(plot)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Nearest-pixel scaling keeps the exact colours that the counting helpers look for; smooth
    // scaling would blend neighbours into new ones. At a ratio of 2 it takes one pixel out of each
    // 2 x 2 block, and at 1 the picture stays as it is.
    return image.scaled(kPlotPixels, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// The expected colour comes from Pic1 whichever image is passed, so checking Pic2 also demands
// that both plots draw their axes in one colour. The leading :: is needed because this member
// hides the free function of the same name.
void TestForm1::VerifyAxes(const QImage& image)
{
    ::VerifyAxes(image, Control<ui::PlotWidget>("Pic1")->foregroundColour().rgb(), 4);
}

// Compares both plots with the picture expected for p. The parameters must be the numbers the form
// reads from its fields, not what was typed: "0,165" counts as 0.
void TestForm1::VerifyPicture(double scale, const CircuitParameters& p)
{
    int visible = 0;
    ::VerifyPicture(Image("Pic1"), Image("Pic2"), scale, p,
                    Control<ui::PlotWidget>("Pic1")->foregroundColour().rgb(), &visible);
    // Without this, a comparison that found no curve point within the plot could pass having
    // checked nothing.
    QVERIFY(visible > 0);
}

void TestForm1::window()
{
    QCOMPARE(m_form->windowTitle(),
             QStringLiteral("PROGRAMA PARA GRAFICAR EL FIRING DELAY ANGLE Y EL CONDUCTING ANGLE DEL SCR"));
    QCOMPARE(m_form->size(), QSize(777, 513));
    // Equal minimum and maximum sizes mean the user cannot resize the window, so the fixed control
    // positions stay valid.
    QCOMPARE(m_form->minimumSize(), m_form->maximumSize());

    // The plots keep their drawing in device pixels, so a scaled screen stays crisp.
    const qreal ratio = qEnvironmentVariableIsSet("EXPECTED_DEVICE_PIXEL_RATIO")
        ? qEnvironmentVariable("EXPECTED_DEVICE_PIXEL_RATIO").toDouble()
        : 1.0;
    // On a scaled screen the environment variable has to be set to its ratio; otherwise 1.0 is
    // expected and this line fails.
    QCOMPARE(m_form->devicePixelRatioF(), ratio);
    // At a ratio of 2, the grabbed image must have twice kPlotPixels in both directions.
    QCOMPARE(Control<ui::PlotWidget>("Pic1")->grab().toImage().size(), kPlotPixels * ratio);
}

// The row name is the control's object name, which controls() uses for the lookup. Positions are
// relative to the parent, so Text1 at 120, 240 is measured from Frame1 and not from the window.
void TestForm1::controls_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("parent");

    const QString form = QStringLiteral("Form1");
    auto row = [&](const char* name, const char* kind, const QString& text, int l, int t, int w, int h,
                   const QString& parent) {
        QTest::newRow(name) << QByteArray(kind) << text << QRect(l, t, w, h) << parent;
    };
    row("Frame1", "QGroupBox", QStringLiteral("Instrucciones: "), 240, 120, 9375, 615, form);
    row("Text1", "QLineEdit",
        QStringLiteral("Introduzca los valores de las variables en los encasillados y oprima el "
                       "botón para graficar. Para terminar oprima el botón de salir. "),
        120, 240, 9015, 285, QStringLiteral("Frame1"));
    // Plots have no caption; their text stays empty and controls() does not compare it.
    row("Pic1", "ui::PlotWidget", {}, 240, 1320, 5535, 4695, form);
    row("Pic2", "ui::PlotWidget", {}, 5880, 1320, 5535, 4695, form);
    row("Label1", "QLabel", QStringLiteral("Amplitud (V)"), 600, 6240, 975, 255, form);
    row("Label2", "QLabel", QStringLiteral("Frecuencia (Hz)"), 600, 6720, 1215, 255, form);
    row("Label3", "QLabel", QStringLiteral("Angulo (grados)"), 600, 7200, 1215, 255, form);
    row("Label4", "QLabel", QStringLiteral("Resistencia (Ohms)"), 2880, 6240, 1455, 255, form);
    row("Label5", "QLabel", QStringLiteral("Inductancia (H)"), 2880, 6720, 1215, 255, form);
    row("Label6", "QLabel", QStringLiteral("Escala"), 5400, 6240, 615, 255, form);
    row("T2", "QLineEdit", QStringLiteral("2000"), 1920, 6240, 615, 285, form);
    row("T3", "QLineEdit", QStringLiteral("0.165"), 1920, 6720, 615, 285, form);
    row("T4", "QLineEdit", QStringLiteral("90"), 1920, 7200, 615, 285, form);
    row("T5", "QLineEdit", QStringLiteral("1000"), 4440, 6240, 615, 285, form);
    row("T6", "QLineEdit", QStringLiteral("100"), 4440, 6720, 615, 285, form);
    row("T7", "QLineEdit", QStringLiteral("4"), 6360, 6240, 615, 285, form);
    row("OnGraficar", "QPushButton", QStringLiteral("Graficar"), 7560, 6240, 1095, 735, form);
    row("OnSalir", "QPushButton", QStringLiteral("Salir"), 9000, 6240, 1095, 735, form);
    row("T8", "QLineEdit", QStringLiteral("320"), 6360, 6720, 615, 285, form);
    row("Label7", "QLabel", QStringLiteral("Iteraciones"), 5400, 6720, 855, 255, form);
    row("Label8", "QLabel", QStringLiteral("Firing Delay Angle"), 360, 960, 1575, 255, form);
    row("Label9", "QLabel", QStringLiteral("Conducting Angle"), 6000, 960, 1575, 255, form);
}

void TestForm1::controls()
{
    QFETCH(QByteArray, kind);
    QFETCH(QString, text);
    QFETCH(QRect, twips);
    QFETCH(QString, parent);

    auto* control = Control<QWidget>(QTest::currentDataTag());
    // className() gives the most derived class that has its own meta-object, namespace included,
    // so replacing a control by a subclass with Q_OBJECT fails here.
    QCOMPARE(QByteArray(control->metaObject()->className()), kind);
    QCOMPARE(control->parentWidget()->objectName(), parent);
    // 15 twips make one pixel at 96 dpi. Pic1, 5535 x 4695 twips at 240, 1320, must be 369 x 313
    // pixels at 16, 88. Every number in the table is a multiple of 15, so the integer division
    // loses nothing; keep new rows that way.
    QCOMPARE(control->geometry(), QRect(twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15));
    QVERIFY(control->isVisible());
    // The text sits in a different property for each class, so the cast chooses which one to
    // compare.
    if (auto* label = qobject_cast<QLabel*>(control))
        QCOMPARE(label->text(), text);
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        QCOMPARE(edit->text(), text);
    else if (auto* button = qobject_cast<QPushButton*>(control))
        QCOMPARE(button->text(), text);
    else if (auto* frame = qobject_cast<QGroupBox*>(control))
        QCOMPARE(frame->title(), text);
}

void TestForm1::tabOrder()
{
    // T8 comes after both buttons, although it sits among the fields on the form.
    const QStringList expected = {"T2", "T3", "T4", "T5", "T6", "T7", "OnGraficar", "OnSalir", "T8"};
    QStringList chain;
    QWidget* widget = Control<QWidget>("T2");
    // The focus chain is a ring through all widgets, so the walk starts at T2 and stops on coming
    // back to it. Only visible widgets of this window that accept Tab are noted, which means an
    // additional Tab stop, such as Text1, would show up as a difference. The size limit ends a
    // walk that never returns to T2: with 9 names expected it stops at the 10th, and the
    // comparison fails.
    do {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() && widget->window() == m_form.get())
            chain << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != Control<QWidget>("T2") && chain.size() <= expected.size());
    QCOMPARE(chain, expected);

    // Each field is named by its caption, for screen readers and the keyboard.
    const std::pair<const char*, const char*> pairs[] = {{"Label1", "T2"}, {"Label2", "T3"}, {"Label3", "T4"}, {"Label4", "T5"}, {"Label5", "T6"}, {"Label6", "T7"}, {"Label7", "T8"}};
    for (const auto& [label, field] : pairs) {
        QCOMPARE(Control<QLabel>(label)->buddy(), Control<QWidget>(field));
        QCOMPARE(Control<QWidget>(field)->accessibleName(), Control<QLabel>(label)->text());
    }
    // Return in a field still has to plot, as returnInAFieldPlots() checks, so that key must not
    // depend on this button being the default.
    QVERIFY(!Control<QPushButton>("OnGraficar")->isDefault());
    QVERIFY(!Control<QPushButton>("OnGraficar")->autoDefault());
}

// The controls have fixed pixel sizes while text width depends on the font in use, so a wider font
// would cut captions off.
void TestForm1::captionsFit()
{
    for (const char* name : {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6", "Label7",
                             "Label8", "Label9"}) {
        const auto* label = Control<QLabel>(name);
        QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width(),
                 name);
    }
    const auto* text1 = Control<QLineEdit>("Text1");
    QVERIFY(text1->fontMetrics().horizontalAdvance(text1->text()) <= text1->width());
    // Bold type is wider and belongs to the plot heading; it must not spread to the field captions
    // or the instructions.
    QVERIFY(Control<QLabel>("Label8")->font().bold());
    QVERIFY(!text1->font().bold());
    QVERIFY(!Control<QLabel>("Label1")->font().bold());
}

void TestForm1::nothingDrawnAtStart()
{
    for (const char* plot : {"Pic1", "Pic2"}) {
        const QImage image = Image(plot);
        const QRgb background = Control<ui::PlotWidget>(plot)->backgroundColour().rgb();
        // The count has to equal the whole area, so a single pixel of axis or curve before the
        // first press fails.
        QCOMPARE(Count(image, background), image.width() * image.height());
    }
}

// Each row changes at most one field; an empty field name leaves the form's defaults alone. p
// holds the values the run should use after the text has been read.
void TestForm1::plot_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("scale");
    QTest::addColumn<CircuitParameters>("p");

    // The order is amplitude, frequency, angle, resistance, inductance and steps, matching T2 to
    // T6 and then T8. The scale in T7 is not part of it.
    const CircuitParameters defaults{2000, 0.165, 90, 1000, 100, 320};
    QTest::newRow("defaults") << QString() << QString() << 4.0 << defaults;
    QTest::newRow("scale 2 zooms in") << "T7" << QStringLiteral("2") << 2.0 << defaults;
    QTest::newRow("scale 20 zooms out") << "T7" << QStringLiteral("20") << 20.0 << defaults;
    // Reading stops at the first character that cannot continue the number, so "4abc" gives 4.
    QTest::newRow("scale 4abc reads 4") << "T7" << QStringLiteral("4abc") << 4.0 << defaults;
    QTest::newRow("firing angle 45") << "T4" << QStringLiteral("45") << 4.0 << CircuitParameters{2000, 0.165, 45, 1000, 100, 320};
    // The comma ends the number in the same way, so "0,165" gives a frequency of 0 and not 0.165.
    // plot() has extra checks for this case.
    QTest::newRow("decimal comma frequency") << "T3" << QStringLiteral("0,165") << 4.0 << CircuitParameters{2000, 0, 90, 1000, 100, 320};
}

void TestForm1::plot()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(double, scale);
    QFETCH(CircuitParameters, p);

    if (!field.isEmpty())
        Type(field.toLatin1().constData(), text);
    const auto message = PressGraficar();
    // An empty text means that no message box appeared.
    QCOMPARE(message.text, QString());
    VerifyPicture(scale, p);

    if (p.f == 0) {
        // No source: every point at zero current, all of them on the left.
        const QImage left = Image("Pic1");
        const int row = PixelOf(0, 0, scale).y();
        // Needed before the next line, where two counts of zero would also be equal.
        QVERIFY(Count(left, kCyanPixel) > 0);
        // Counts cyan in a band of three rows around zero current, from row - 1 to row + 1, and
        // requires it to equal the count for the whole plot. With row at 100, a cyan pixel in row
        // 98 or 102 would make the two differ.
        QCOMPARE(Count(left, kCyanPixel, QRect(0, row - 1, left.width(), 3)), Count(left, kCyanPixel));
        QCOMPARE(Count(Image("Pic2"), kMagentaPixel), 0);
    }
}

void TestForm1::secondPressGivesTheSameImage()
{
    // Two runs on the same input must match pixel for pixel, so nothing may carry over from the
    // first run into the second.
    PressGraficar();
    const QImage left = Image("Pic1"), right = Image("Pic2");
    PressGraficar();
    QCOMPARE(Image("Pic1"), left);
    QCOMPARE(Image("Pic2"), right);

    // A drawing at another scale is cleared away, not drawn over.
    Type("T7", QStringLiteral("2"));
    PressGraficar();
    Type("T7", QStringLiteral("4"));
    PressGraficar();
    QCOMPARE(Image("Pic1"), left);
}

// Hiding and showing the plot forces a new paint without a new run. The picture must therefore
// come from a stored drawing, not from pixels left on the screen.
void TestForm1::repaintCopiesTheDrawing()
{
    PressGraficar();
    const QImage before = Image("Pic1");
    auto* pic = Control<ui::PlotWidget>("Pic1");
    pic->hide();
    pic->show();
    pic->repaint();
    QCOMPARE(Image("Pic1"), before);
}

// The scale must be above 0 and at most 20: plot() shows 20 accepted, while 20.5 is refused here.
// "abc" and "0,5" are refused because both read as 0, the latter stopping at the comma.
void TestForm1::invalidScale_data()
{
    QTest::addColumn<QString>("scale");
    QTest::newRow("25") << "25";
    QTest::newRow("20.5") << "20.5";
    QTest::newRow("0") << "0";
    QTest::newRow("negative") << "-4";
    QTest::newRow("not a number") << "abc";
    QTest::newRow("empty") << "";
    QTest::newRow("decimal comma") << "0,5";
}

void TestForm1::invalidScale()
{
    QFETCH(QString, scale);
    Type("T7", scale);
    ModalWatcher watcher;
    PressGraficar(300, &watcher);
    // Exactly one box: the run that follows the scale message must not add another. The check also
    // has to precede first(), which requires a list that is not empty.
    QCOMPARE(watcher.messages.size(), 1);
    const auto& message = watcher.messages.first();
    QCOMPARE(message.text, QStringLiteral("ERROR DE ESCALA"));
    QCOMPARE(message.title, QStringLiteral("Control de fase del SCR"));
    QCOMPARE(message.icon, QMessageBox::NoIcon);
    QCOMPARE(message.buttons, QStringList{QStringLiteral("Aceptar")});
    // Axes and curve still come, on the range the plots had: -20 .. 20.
    VerifyPicture(20, {2000, 0.165, 90, 1000, 100, 320});
}

// The first entry of "says" must open the message; the others may stand anywhere in it. A "cyan"
// of 0 means the run stopped before drawing, 1 that only the start point was drawn, and -1 that
// the number is not checked.
void TestForm1::runErrors_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("says");
    QTest::addColumn<int>("cyan"); // pixels the run drew before its fault
    QTest::addColumn<bool>("someMagenta");

    const QString current = QStringLiteral("No se pudo calcular la corriente (%1).");
    QTest::newRow("zero steps") << "T8" << QStringLiteral("0")
                                << QStringList{current.arg("división por cero"), "«Iteraciones» es «0»:"} << 0 << false;
    QTest::newRow("zero inductance") << "T6" << QStringLiteral("0")
                                     << QStringList{current.arg("operación no válida"), "«Inductancia» es «0»."} << 1 << false;
    QTest::newRow("inductance with a decimal comma")
        << "T6" << QStringLiteral("0,5")
        << QStringList{current.arg("operación no válida"), "«Inductancia» es «0,5», que se lee como 0."} << 1 << false;
    // An inductance of 1 with the step count left at 320 makes the computation overflow. The
    // message must blame the step count, not the inductance, and name a sufficient one.
    QTest::newRow("steps too coarse") << "T6" << QStringLiteral("1")
                                      << QStringList{current.arg("desbordamiento"), "«Iteraciones» es «320»", "Use al menos 1128 iteraciones"} << -1 << false;
    QTest::newRow("negative resistance") << "T5" << QStringLiteral("-1e5")
                                         << QStringList{current.arg("desbordamiento"), "«Resistencia» es «-1e5»: con una resistencia negativa"} << -1 << false;
    QTest::newRow("values too large") << "T2" << QStringLiteral("1e308")
                                      << QStringList{current.arg("desbordamiento"), "demasiado grande", "«Amplitud» es «1e308»"} << -1 << false;
}

void TestForm1::runErrors()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QStringList, says);
    QFETCH(int, cyan);
    QFETCH(bool, someMagenta);

    // The amplitude row also needs a tiny inductance. Their quotient, 1e308 / 1e-300 = 1e608, is
    // far beyond the largest double, about 1.8e308.
    if (field == QLatin1String("T2"))
        Type("T6", QStringLiteral("1e-300"));
    Type(field.toLatin1().constData(), text);
    ModalWatcher watcher;
    PressGraficar(300, &watcher);
    // One box per failed run; first() below relies on there being one.
    QCOMPARE(watcher.messages.size(), 1);
    const auto& message = watcher.messages.first();
    // What went wrong comes first, then the field that caused it.
    QVERIFY2(message.text.startsWith(says.first()), qPrintable(message.text));
    for (const QString& part : says)
        QVERIFY2(message.text.contains(part), qPrintable(message.text));
    QCOMPARE(message.title, QStringLiteral("Control de fase del SCR"));
    QCOMPARE(message.icon, QMessageBox::Warning);
    QCOMPARE(message.buttons, QStringList{QStringLiteral("Aceptar")});

    // The axes stay and so does what the run drew before the fault.
    const QImage left = Image("Pic1"), right = Image("Pic2");
    VerifyAxes(left);
    VerifyAxes(right);
    // A negative count stands for rows where the number of pixels drawn before the overflow is
    // left open.
    if (cyan >= 0)
        QCOMPARE(Count(left, kCyanPixel), cyan);
    QCOMPARE(Count(right, kMagentaPixel) > 0, someMagenta);
    if (cyan == 1)
        QCOMPARE(left.pixel(PixelOf(0, 0, 4)), kCyanPixel); // the start point

    // The window is still there and answers the next command.
    QVERIFY(m_form->isVisible());
    // Puts back the four fields that the rows change, so the next press must give the default
    // picture with nothing left from the failed run.
    Type("T2", QStringLiteral("2000"));
    Type("T5", QStringLiteral("1000"));
    Type("T6", QStringLiteral("100"));
    Type("T8", QStringLiteral("320"));
    QCOMPARE(PressGraficar().text, QString());
    VerifyPicture(4, {2000, 0.165, 90, 1000, 100, 320});
}

void TestForm1::scaleTooSmallToDraw()
{
    // Above 0, so the scale check takes it, but nothing of it is left in
    // single precision: the plots refuse the range and the command stops.
    Type("T7", QStringLiteral("1e-50"));
    ModalWatcher watcher;
    PressGraficar(300, &watcher);
    QCOMPARE(watcher.messages.size(), 1);
    QVERIFY2(watcher.messages.first().text.contains(QStringLiteral("falló una operación de dibujo")),
             qPrintable(watcher.messages.first().text));
    QVERIFY(watcher.messages.first().text.contains(QStringLiteral("«Escala»")));
    // Unlike after a refused scale, not even the axes are drawn: both plots keep their bare
    // background.
    for (const char* plot : {"Pic1", "Pic2"}) {
        const QImage image = Image(plot);
        QCOMPARE(Count(image, Control<ui::PlotWidget>(plot)->backgroundColour().rgb()), image.width() * image.height());
    }
}

void TestForm1::longRunCanBeCancelled_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<ModalWatcher::Cancel>("cancel");
    QTest::addColumn<QString>("label"); // a pattern
    // True when no total is known. 1e400 exceeds the range of double and becomes infinity, so
    // those labels have no "de ..." part and the progress shows as busy.
    QTest::addColumn<bool>("busy");
    // Digit groups apart by narrow no-break spaces, whatever the locale of the system.
    QTest::newRow("1e10 steps, Cancelar") << "1e10" << ModalWatcher::Cancel::Button
                                          << "^Calculando la corriente: paso \\d{1,3}(\\x{202F}\\d{3})+ de 10\\x{202F}000\\x{202F}000\\x{202F}000$"
                                          << false;
    QTest::newRow("1e10 steps, Escape on the dialog") << "1e10" << ModalWatcher::Cancel::EscapeOnDialog
                                                      << "^Calculando la corriente: paso \\d{1,3}(\\x{202F}\\d{3})+ de 10\\x{202F}000\\x{202F}000\\x{202F}000$"
                                                      << false;
    // The pattern asks for at least one digit group after the first. StepCount() starts grouping
    // at 10000, so the run must have got at least that far when the label is read.
    QTest::newRow("infinitely many steps, Cancelar")
        << "1e400" << ModalWatcher::Cancel::Button << "^Calculando la corriente: paso \\d{1,3}(\\x{202F}\\d{3})+$" << true;
    QTest::newRow("infinitely many steps, Escape on the dialog")
        << "1e400" << ModalWatcher::Cancel::EscapeOnDialog << "^Calculando la corriente: paso \\d{1,3}(\\x{202F}\\d{3})+$" << true;
}

void TestForm1::longRunCanBeCancelled()
{
    QFETCH(QString, steps);
    QFETCH(ModalWatcher::Cancel, cancel);
    QFETCH(QString, label);
    QFETCH(bool, busy);
    Type("T8", steps);
    // The cancel delay is set here; the 300 handed to PressGraficar() is unused because a watcher
    // is passed.
    ModalWatcher watcher(300, 20, cancel);
    PressGraficar(300, &watcher);
    // Read straight after the press, so that the checks below do not count towards the time taken
    // to stop.
    const qint64 returnedAt = watcher.elapsedMs();

    // The dialog must hold back for about the first second so that short runs do not flash it. A
    // dialog that never appeared leaves -1 here and fails as well.
    QVERIFY2(watcher.progressShownAtMs >= 900, qPrintable(QString::number(watcher.progressShownAtMs)));
    QVERIFY(watcher.cancelledAtMs > 0);
    if (cancel == ModalWatcher::Cancel::EscapeOnDialog)
        QVERIFY(watcher.escapeWentToActiveDialog);
    // Within the promised second of the program's own work, however long a busy machine makes it on the clock.
    QVERIFY2(watcher.workSinceCancelMs() < 1000 && returnedAt - watcher.cancelledAtMs < 60000,
             qPrintable(QStringLiteral("stopped after %1 ms of work, %2 ms on the clock, since cancelling")
                            .arg(watcher.workSinceCancelMs())
                            .arg(returnedAt - watcher.cancelledAtMs)));
    // Cancelling is the user's choice and not an error, so no message box may follow it.
    QVERIFY(watcher.messages.isEmpty());
    QVERIFY2(QRegularExpression(label).match(watcher.progressLabel).hasMatch(), qPrintable(watcher.progressLabel));
    QCOMPARE(watcher.progressBusy, busy);
    // What was computed stays: the first points, at the origin on the left.
    QVERIFY(ColourNear(Image("Pic1"), PixelOf(0, 0, 4), kCyanPixel));
    VerifyAxes(Image("Pic2"));
}

// Covers both places where the format changes: grouping starts at five digits, and from 10^15 the
// number goes into exponent form.
void TestForm1::stepCounts_data()
{
    QTest::addColumn<double>("count");
    QTest::addColumn<QString>("text");
    const auto groups = [](const QStringList& digits) { return digits.join(QChar(0x202F)); };
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("four digits, no groups") << 9999.0 << "9999";
    QTest::newRow("five digits") << 10000.0 << groups({"10", "000"});
    QTest::newRow("a leading group of one digit") << 8642559.0 << groups({"8", "642", "559"});
    QTest::newRow("a leading group of two digits") << 70774783.0 << groups({"70", "774", "783"});
    // This is 10^15 - 1, which a double still holds exactly, being below 2^53, so no rounding
    // moves it over the limit.
    QTest::newRow("the largest in digits") << 999999999999999.0 << groups({"999", "999", "999", "999", "999"});
    QTest::newRow("10^15, in exponent form") << 1e15 << "1e+15";
    QTest::newRow("exponent form, with a decimal point") << 1.5e20 << "1.5e+20";
}

void TestForm1::stepCounts()
{
    QFETCH(double, count);
    QFETCH(QString, text);
    QCOMPARE(command::StepCount(count), text);
}

void TestForm1::runAnswersFromItsStart_data()
{
    QTest::addColumn<QString>("action");
    // Decides how the run is started: actions that end the program need an event loop to leave.
    QTest::addColumn<bool>("ends"); // the program, rather than only the run
    QTest::newRow("Escape in a field") << "escape in T2" << false;
    QTest::newRow("Escape on the plot") << "escape in Pic1" << false;
    QTest::newRow("Salir") << "click OnSalir" << true;
    QTest::newRow("Ctrl+Q") << "ctrl+q in T2" << true;
    QTest::newRow("closing the window") << "close" << true;
}

void TestForm1::runAnswersFromItsStart()
{
    QFETCH(QString, action);
    QFETCH(bool, ends);
    // Enough steps to keep the run going well past the 300 ms at which the action comes.
    Type("T8", QStringLiteral("1e10"));
    auto* t2 = Control<QLineEdit>("T2");
    // The key events need an active window to trigger its shortcuts.
    ActivateWindow();
    ModalWatcher watcher(5000); // Cancelar after 5 s, should nothing else answer
    QElapsedTimer clock;
    // Stays at -1 if the timer never fires, which the first check after the run catches.
    qint64 actedAt = -1;
    qint64 workAtAction = 0;
    // Inside the run's first second, before any dialog: typing, a click on
    // Graficar and Return are held back, and then the action.
    QTimer::singleShot(300, this, [&] {
        QTest::keyClicks(t2, QStringLiteral("9"));
        QTest::mouseClick(Control<QPushButton>("OnGraficar"), Qt::LeftButton);
        QTest::keyClick(t2, Qt::Key_Return);
        // Taken after the input that is held back and just before the action, so only the response
        // to the action is measured.
        actedAt = clock.elapsed();
        workAtAction = ProcessCpuMs();
        if (action == QLatin1String("escape in T2"))
            QTest::keyClick(t2, Qt::Key_Escape);
        else if (action == QLatin1String("escape in Pic1"))
            QTest::keyClick(Control<QWidget>("Pic1"), Qt::Key_Escape);
        else if (action == QLatin1String("click OnSalir"))
            QTest::mouseClick(Control<QPushButton>("OnSalir"), Qt::LeftButton);
        else if (action == QLatin1String("ctrl+q in T2"))
            QTest::keyClick(t2, Qt::Key_Q, Qt::ControlModifier);
        else
            m_form->close();
    });
    // The clock must run before the click, since the timer's code reads it during the run.
    clock.start();
    int status = -1;
    if (ends) {
        // The click is posted so that it happens inside the event loop. A request to quit has no
        // effect before the loop has started, and the loop would then go on waiting.
        QTimer::singleShot(0, this, [&] { QTest::mouseClick(Control<QPushButton>("OnGraficar"), Qt::LeftButton); });
        // A run that ignored the action is ended by Cancelar.
        status = ExecUntilExit();
    } else {
        QTest::mouseClick(Control<QPushButton>("OnGraficar"), Qt::LeftButton);
    }
    const qint64 returnedAt = clock.elapsed();
    const qint64 work = ProcessCpuMs() - workAtAction;

    QVERIFY(actedAt > 0);
    // Half a second of the program's own work at most, however long a busy machine makes it on the clock.
    QVERIFY2(work < 500 && returnedAt - actedAt < 60000,
             qPrintable(QStringLiteral("%1 ms of work, %2 ms on the clock, after the action").arg(work).arg(returnedAt - actedAt)));
    // -1 means no progress dialog was shown, so it was the action that ended the run and not the
    // watcher's Cancelar.
    QCOMPARE(watcher.progressShownAtMs, -1);
    // The "9" typed during the run must be dropped, not delivered to the field afterwards.
    QCOMPARE(t2->text(), QStringLiteral("2000"));
    if (ends)
        QCOMPARE(status, 0);
    else
        QVERIFY(m_form->isVisible());
}

void TestForm1::returnInAFieldPlots_data()
{
    QTest::addColumn<QString>("field");
    for (const char* field : {"T2", "T3", "T4", "T5", "T6", "T7", "T8"})
        QTest::newRow(field) << field;
}

void TestForm1::returnInAFieldPlots()
{
    QFETCH(QString, field);
    auto* edit = Control<QLineEdit>(field.toLatin1().constData());
    QTest::mouseClick(edit, Qt::LeftButton);
    // One row uses the keypad's Enter in place of Return, so both keys are covered. No watcher is
    // needed, since the default values bring up no message box.
    QTest::keyClick(edit, field == QLatin1String("T8") ? Qt::Key_Enter : Qt::Key_Return);
    QCoreApplication::processEvents();
    VerifyPicture(4, {2000, 0.165, 90, 1000, 100, 320});
}

void TestForm1::exitEndsTheEventLoop_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Salir") << "Salir";
    QTest::newRow("Ctrl+Q") << "Ctrl+Q";
    QTest::newRow("closing the window") << "close";
}

void TestForm1::exitEndsTheEventLoop()
{
    QFETCH(QString, how);
    ActivateWindow();
    // Delayed until the event loop runs, because quitting earlier would not end a loop started
    // afterwards.
    QTimer::singleShot(0, this, [&] {
        if (how == QLatin1String("Salir"))
            QTest::mouseClick(Control<QPushButton>("OnSalir"), Qt::LeftButton);
        else if (how == QLatin1String("Ctrl+Q"))
            QTest::keyClick(Control<QLineEdit>("T4"), Qt::Key_Q, Qt::ControlModifier);
        else
            m_form->close();
    });
    // Status 0 stands for a normal end by the program itself.
    QCOMPARE(ExecUntilExit(), 0);
}

// The outcome strings must match, letter for letter, the ones that
// windowShortcutsWinInEveryField() builds from what it sees.
void TestForm1::windowShortcutsWinInEveryField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<bool>("addedLater"); // by the test, as a command added later would be
    QTest::addColumn<QString>("outcome");

    const auto row = [](const char* field, const char* keys, bool addedLater, const char* outcome) {
        // Field, keys and the suffix go into the row name, which keeps each combination distinct
        // in the test log.
        QTest::addRow("%s, %s%s", field, keys, addedLater ? ", added later" : "")
            << field << QKeySequence(QLatin1String(keys)) << addedLater << outcome;
    };
    // On X a field takes Ctrl+E as "end of line"; everywhere Ctrl+End as "end"
    // and Ctrl+A as "select all". F2 and Ctrl+G it leaves alone.
    for (const char* field : {"T2", "T3", "T4", "T5", "T6", "T7", "T8"}) {
        row(field, "Ctrl+E", false, "diálogo «Exportar puntos»");
        row(field, "Ctrl+S", false, "diálogo «Guardar imagen»");
        row(field, "Ctrl+Q", false, "fin del programa");
        row(field, "Shift+F10", false, "menú de Pic1");
        row(field, "Ctrl+T", false, "ventana «Análisis del tiristor»");
        row(field, "F1", false, "ventana «Guía de uso»");
    }
    // The first two compete with editing keys of the field, the last two do not; both kinds must
    // reach an action added after the form was built.
    row("T2", "Ctrl+End", true, "orden añadida");
    row("T5", "Ctrl+A", true, "orden añadida");
    row("T7", "Ctrl+G", true, "orden añadida");
    row("T8", "F2", true, "orden añadida");
}

void TestForm1::windowShortcutsWinInEveryField()
{
    QFETCH(QString, field);
    QFETCH(QKeySequence, keys);
    QFETCH(bool, addedLater);
    QFETCH(QString, outcome);

    PressGraficar(); // there is something to export
    QString seen;
    // Lives on the stack and so is destroyed at the end of this function, which takes it off the
    // form before cleanup() deletes the form.
    QAction added;
    if (addedLater) {
        added.setShortcut(keys);
        m_form->addAction(&added);
        connect(&added, &QAction::triggered, this, [&seen] {
            seen = QStringLiteral("orden añadida");
            // Status 1 marks an end made by the test; 0 is left for the program's own exit.
            QCoreApplication::exit(1);
        });
    }
    ActivateWindow();
    auto* edit = Control<QLineEdit>(field.toLatin1().constData());
    edit->setFocus();
    // Focus may arrive only after some events, so this waits for it; the keys below go to
    // whichever widget has it.
    QTRY_VERIFY(edit->hasFocus());
    // At the start, where "end of line" or "delete to the end" would show.
    edit->setCursorPosition(0);
    const QString text = edit->text();

    // Each outcome ends the event loop: a save dialog, cancelled by the
    // watcher; a menu or a window of the program's, closed here; the exit
    // command, by itself.
    FileDialogWatcher dialogs{QString()};
    // Polling is needed because dialogs and menus run event loops of their own, in which timers
    // still fire.
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        // Waits until the dialog has closed before leaving the loop. All captions are joined, so a
        // second dialog would change the string and fail the comparison.
        if (!dialogs.captions.isEmpty() && !QApplication::activeModalWidget()) {
            seen = QStringLiteral("diálogo «%1»").arg(dialogs.captions.join(QStringLiteral("», «")));
            QCoreApplication::exit(1);
        } else if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            // The menu's parent tells which plot it belongs to; for Shift+F10 that must be Pic1,
            // whatever field has the focus.
            seen = QStringLiteral("menú de %1").arg(menu->parentWidget()->objectName());
            menu->close();
            QCoreApplication::exit(1);
        } else {
            // Only visible windows whose parent is the form count. That leaves out the form
            // itself, which would otherwise be closed here.
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top->isVisible() && top->parentWidget() == m_form.get()) {
                    seen = QStringLiteral("ventana «%1»").arg(top->windowTitle());
                    top->close();
                    QCoreApplication::exit(1);
                }
            }
        }
    });
    poll.start(20);
    // Sent from inside the loop, so the poll timer is already running when a dialog or menu opens.
    QTimer::singleShot(0, this, [&keys] { PressKeys(keys); });
    // Quitting leaves nothing on screen for the poll to find, so this outcome is recognised by the
    // status alone.
    if (ExecUntilExit() == 0)
        seen = QStringLiteral("fin del programa");

    QCOMPARE(seen, outcome);
    // The field did not take the key for itself.
    QCOMPARE(edit->text(), text);
    // Ctrl+End or Ctrl+A handled by the field would have moved the cursor to the end, position 4
    // for "1000", without changing the text.
    QCOMPARE(edit->cursorPosition(), 0);
}

QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
