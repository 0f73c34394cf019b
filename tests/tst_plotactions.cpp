// SPDX-License-Identifier: GPL-3.0-or-later

// Mouse events go through the window, as the platform delivers them, so a
// right press becomes a context menu request there.
#define QTEST_QPA_MOUSE_HANDLING

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QAccessible>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

#include "ui/form1.h"
#include "ui/plotmenu.h"
#include "ui/plotwidget.h"
#include "filebytes.h"
#include "filedialogwatcher.h"
#include "findcontrol.h"
#include "modalwatcher.h"
#include "plotexpectations.h"
#include "realkeys.h"
#include "smalldisk.h"

using simulation::CircuitParameters;

namespace {

// These must agree with the texts a new window starts with: readout() computes its expected points
// from them, while the window computes its own from the fields.
const CircuitParameters kDefaults{2000, 0.165, 90, 1000, 100, 320};
const QString kProgramName = QStringLiteral("Control de fase del SCR");

// How a menu is asked for.
enum class MenuRequest {
    // The press alone asks for the menu, so the button is still down when OpenMenu() returns and
    // the test has to release it.
    RightButton,
    MenuKey,          // what the toolkit sends the focused widget when the key is pressed
    MenuKeyOnXServer, // the real key, through the X server
    ShiftF10,         // through the X server where there is one
};

} // namespace

// Lets the enum be the type of a test data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(MenuRequest)

class TestPlotActions : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs before each test and each data row, as cleanup() runs after them, so no row sees a
    // plot, menu or setting of the window that an earlier row used.
    void init();
    void cleanup();

    void contextMenu_data();
    void contextMenu();
    void menuListsTheActionsGiven();
    void plotsNamedForScreenReaders_data();
    void plotsNamedForScreenReaders();
    void about();
    void readout_data();
    void readout();
    void copyImage_data();
    void copyImage();
    void dialogStartsInDocumentsThenLastFolder();
    void saveImage_data();
    void saveImage();
    void saveFailure_data();
    void saveFailure();
    void otherNamesSaid();
    void batchWindowHasNoPlotTools();

private:
    // Searches the current window, so a pointer it returns is good only until cleanup() destroys
    // that window.
    template <typename T>
    T* Control(const char* name)
    {
        return FindControl<T>(m_form.get(), name);
    }
    ui::PlotWidget* Plot(const QString& name) { return Control<ui::PlotWidget>(qPrintable(name)); }
    void Graficar();
    // The point is counted from the plot's top left corner and may lie outside the plot, for a
    // pointer that is over no plot.
    QMenu* OpenMenu(ui::PlotWidget* plot, MenuRequest how, QPoint at, const char* focus = "T2");
    void Choose(QMenu* menu, const QString& text);

    // Device pixels for each logical pixel; the sizes expected of copied and saved images are
    // multiplied by it.
    qreal m_ratio = 1;
    QTemporaryDir m_home;
    std::unique_ptr<ui::Form1> m_form;
};

void TestPlotActions::initTestCase()
{
    // A run on a scaled screen names its ratio in the environment; without the variable, 1 is
    // expected. init() checks that the window really has this ratio.
    m_ratio = qEnvironmentVariableIsSet("EXPECTED_DEVICE_PIXEL_RATIO")
        ? qEnvironmentVariable("EXPECTED_DEVICE_PIXEL_RATIO").toDouble()
        : 1.0;
    // A home of its own, so the dialogs' first folder is known and nothing lands in the real one.
    QVERIFY(m_home.isValid());
    qputenv("HOME", QFile::encodeName(m_home.path()));
    // The save dialog is expected to propose this folder first, so it has to exist.
    QVERIFY(QDir(m_home.path()).mkpath(QStringLiteral("Documents")));
}

void TestPlotActions::init()
{
    // Off the window as it appears: a plot under the pointer counts as used.
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
    m_form = std::make_unique<ui::Form1>();
    m_form->show();
    // Key events and shortcuts reach only an active window, so no test starts before this one is.
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QCOMPARE(m_form->devicePixelRatioF(), m_ratio);
}

void TestPlotActions::cleanup()
{
    // The popup may be a menu that belongs to a plot of the window, so it is closed before the
    // window is destroyed.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    // The tooltip is shared by the whole application, and one left showing would upset the next
    // test that waits for a readout.
    QToolTip::hideText();
    m_form.reset();
    QVERIFY(!QApplication::activeModalWidget());
}

// Draws with whatever the fields hold and requires that no message comes up. The pending events
// are handled before the check, so a message that was only queued is caught too.
void TestPlotActions::Graficar()
{
    ModalWatcher watcher;
    QTest::mouseClick(Control<QPushButton>("OnGraficar"), Qt::LeftButton);
    QCoreApplication::processEvents();
    QVERIFY(watcher.messages.isEmpty());
}

// Asks for the menu in one of four ways and returns it, or null if no popup opens within two
// seconds or the popup is not a QMenu. After RightButton the caller must send the release itself.
// For the keyboard ways focus and pointer are set first, because the plot is chosen by where the
// pointer is, not by which control has the focus.
QMenu* TestPlotActions::OpenMenu(ui::PlotWidget* plot, MenuRequest how, QPoint at, const char* focus)
{
    auto* focused = Control<QWidget>(focus);
    const QPoint global = plot->mapToGlobal(at);
    if (how != MenuRequest::RightButton) {
        focused->setFocus();
        QCursor::setPos(global);
        // On a real display the pointer moves only once the server has handled the request. A
        // pointer that stays put gives a warning here; the checks in the test decide whether it
        // matters.
        if (!QTest::qWaitFor([&] { return QCursor::pos() == global; }, 2000))
            qWarning("the pointer did not move");
    }
    switch (how) {
    case MenuRequest::RightButton:
        QTest::mousePress(plot, Qt::RightButton, {}, at);
        break;
    case MenuRequest::MenuKey: {
        // The event carries the middle of the focused field as its position, so a menu that opens
        // at the plot cannot have taken its place from the event.
        QContextMenuEvent event(QContextMenuEvent::Keyboard, focused->rect().center(),
                                focused->mapToGlobal(focused->rect().center()));
        QApplication::sendEvent(focused, &event);
        break;
    }
    case MenuRequest::MenuKeyOnXServer:
        PressKeys(QKeySequence(Qt::Key_Menu));
        break;
    case MenuRequest::ShiftF10:
        PressKeys(QKeySequence(Qt::SHIFT | Qt::Key_F10));
        break;
    }
    // The real keys come back through the X server, so the popup cannot be expected as soon as
    // PressKeys() returns.
    if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000))
        return nullptr;
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Clicks the middle of the entry whose text matches exactly, ellipsis included. The menu must be
// open, since the click goes to the place the entry has in it. If no entry matches, the test is
// marked as failed, but only this helper returns.
void TestPlotActions::Choose(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no \"%1\" in the menu").arg(text)));
}

void TestPlotActions::contextMenu_data()
{
    QTest::addColumn<MenuRequest>("how");
    QTest::addColumn<QString>("focus");
    // Several names may be given, separated by spaces; the plots are visited in that order, so the
    // last one named is the one used last.
    QTest::addColumn<QString>("used"); // the plot the pointer was over before, if any
    QTest::addColumn<QString>("pointerOn");
    QTest::addColumn<QPoint>("at"); // the pointer, from that plot's corner
    QTest::addColumn<QString>("menuOf");

    // Keeps the rows short: the focus comes last and is the field T2 unless a row names another
    // control.
    const auto row = [](const char* name, MenuRequest how, const char* used, const char* pointerOn, QPoint at,
                        const char* menuOf, const char* focus = "T2") {
        QTest::newRow(name) << how << focus << used << pointerOn << at << menuOf;
    };
    row("right button on Pic1", MenuRequest::RightButton, "", "Pic1", {100, 80}, "Pic1");
    row("right button on Pic2", MenuRequest::RightButton, "", "Pic2", {300, 250}, "Pic2");
    // From the keyboard, the plot under the pointer; else the one the pointer was over last, at first the left one.
    row("Menu key, pointer on Pic1", MenuRequest::MenuKey, "Pic2", "Pic1", {10, 300}, "Pic1");
    row("Menu key, pointer on Pic2", MenuRequest::MenuKey, "", "Pic2", {360, 5}, "Pic2");
    row("Menu key, pointer just off Pic1", MenuRequest::MenuKey, "", "Pic1", {369, 100}, "Pic1");
    // At y = -30 the pointer is above Pic1's top edge and over no plot, so Pic2 gets the menu
    // because it was used before, although Pic1 is nearer.
    row("Menu key, pointer off the plots, Pic2 used", MenuRequest::MenuKey, "Pic2", "Pic1", {100, -30}, "Pic2");
    row("Menu key on Graficar, Pic2 used", MenuRequest::MenuKey, "Pic2", "Pic1", {100, 330}, "Pic2", "OnGraficar");
    row("real Menu key on Pic2", MenuRequest::MenuKeyOnXServer, "", "Pic2", {200, 100}, "Pic2");
    // With no plot used before and none under the pointer, the choice falls to the left plot.
    row("real Menu key off the plots", MenuRequest::MenuKeyOnXServer, "", "Pic1", {100, -30}, "Pic1");
    row("real Menu key off the plots, Pic2 used", MenuRequest::MenuKeyOnXServer, "Pic2", "Pic1", {100, -30}, "Pic2");
    row("Shift+F10, pointer on Pic2", MenuRequest::ShiftF10, "Pic1", "Pic2", {20, 20}, "Pic2");
    row("Shift+F10, pointer off the plots", MenuRequest::ShiftF10, "", "Pic1", {100, -30}, "Pic1");
    row("Shift+F10, pointer off the plots, Pic2 used", MenuRequest::ShiftF10, "Pic2", "Pic2", {-10, 340}, "Pic2");
    // Both plots have been visited and Pic1 was the later one, so the menu is Pic1's even though
    // the pointer is placed relative to Pic2.
    row("Shift+F10 on Salir, Pic1 used after Pic2", MenuRequest::ShiftF10, "Pic2 Pic1", "Pic2", {200, 330}, "Pic1",
        "OnSalir");
}

// Each row draws, visits the plots it lists as used, asks for the menu and then checks three
// things: which plot the menu belongs to, where it opened, and which actions it holds.
void TestPlotActions::contextMenu()
{
    QFETCH(MenuRequest, how);
    QFETCH(QString, focus);
    QFETCH(QString, used);
    QFETCH(QString, pointerOn);
    QFETCH(QPoint, at);
    QFETCH(QString, menuOf);

    if (how == MenuRequest::MenuKeyOnXServer && QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server");
    Graficar();
    // A move over a plot is what makes it the one used last. It comes before OpenMenu(), which
    // puts the pointer in its final place.
    for (const QString& plot : used.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        QTest::mouseMove(Plot(plot), {50, 50});
    ui::PlotWidget* pic = Plot(menuOf);
    QMenu* menu = OpenMenu(Plot(pointerOn), how, at, qPrintable(focus));
    QVERIFY(menu);

    // The parent tells whose menu it is; the entries have the same texts for both plots.
    QCOMPARE(menu->parentWidget(), static_cast<QWidget*>(pic));
    // A window of its own at the pointer (on X, mapped by the server), or over
    // the middle of its plot when the pointer is elsewhere.
    QVERIFY(menu->isWindow());
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    // Its corner there, or moved to the point's other side near the screen's
    // edge; where the point is off the screen (the window is larger than a scaled one), on it.
    const QPoint pointer = Plot(pointerOn)->mapToGlobal(at);
    // The point the menu should open at: the pointer if it is over the plot, else the middle of
    // the plot. With the pointer at {100, -30} from Pic1 and the menu expected on Pic2, that is
    // the middle of Pic2.
    const QPoint point = pic->rect().contains(pic->mapFromGlobal(pointer)) ? pointer : pic->mapToGlobal(pic->rect().center());
    const QRect screen = menu->screen()->geometry();
    // Two pixels are allowed on each side, so a menu that has the point at a corner or just
    // outside its edge passes. If the point is off the screen, the whole menu must be on it
    // instead.
    QVERIFY2(screen.contains(point) ? menu->geometry().adjusted(-2, -2, 2, 2).contains(point)
                                    : screen.contains(menu->geometry()),
             qPrintable(QStringLiteral("menu at %1, %2").arg(menu->x()).arg(menu->y())));
    QStringList texts;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    QCOMPARE(texts, (QStringList{"Copiar imagen", "Guardar imagen…", "Exportar puntos…", "Análisis del tiristor…", "Superponer la corriente con tiristor", "Ayuda", "Acerca de…"}));
    // The window-wide actions are the window's own, not copies.
    const QList<QAction*> actions = menu->actions();
    const char* const windowActions[] = {"exportPoints", "thyristorAnalysis", "thyristorOverlay", "help", "about"};
    // The window's actions are the last entries, compared as pointers and in order. In a menu of
    // eight entries, separator included, k = 0 looks at index 8 - 5 + 0 = 3.
    for (qsizetype k = 0; k < std::ssize(windowActions); ++k)
        QCOMPARE(actions[actions.size() - std::ssize(windowActions) + k],
                 m_form->findChild<QAction*>(QLatin1String(windowActions[k])));
    // The menu has the keyboard: Down and Return choose its first entry.
    if (how != MenuRequest::RightButton) {
        QTest::keyClick(menu, Qt::Key_Down);
        QCOMPARE(menu->activeAction(), actions.first());
    }
    if (how == MenuRequest::RightButton) {
        // The button has been down since OpenMenu(). The menu is closed before the release, so
        // that the release goes to the plot and chooses nothing.
        menu->close();
        QTest::mouseRelease(pic, Qt::RightButton, {}, at);
    }
}

// The menu is built on a plot in a plain window, without a Form1, so what it lists comes from
// AttachPlotMenu() and its arguments alone.
void TestPlotActions::menuListsTheActionsGiven()
{
    QWidget window;
    auto* plot = new ui::PlotWidget(QSize(50, 40), &window);
    QAction first(QStringLiteral("Primera"));
    QAction second(QStringLiteral("Segunda"));
    QAction third(QStringLiteral("Tercera"));
    ui::AttachPlotMenu(plot, [] { return QStringLiteral("grafica.png"); }, {&first, &second, &third});
    // The menu is found as a child of the plot, which is also what ties its lifetime to the
    // plot's.
    const QList<QAction*> actions = plot->findChild<QMenu*>()->actions();
    // Two image entries, a separator and the three actions given make six.
    QCOMPARE(actions.size(), 6);
    QCOMPARE(actions[0]->text(), QStringLiteral("Copiar imagen"));
    QCOMPARE(actions[1]->text(), QStringLiteral("Guardar imagen…"));
    QVERIFY(actions[2]->isSeparator());
    // Compared as pointers: the menu must hold the given actions themselves, in the order given.
    QCOMPARE(actions.mid(3), (QList<QAction*>{&first, &second, &third}));
}

// The row's name is also the plot's object name, which the test uses to find the plot.
void TestPlotActions::plotsNamedForScreenReaders_data()
{
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("description");
    QTest::newRow("Pic1") << "Label8"
                          << "Corriente i (A) frente al tiempo t (s): en cian, los puntos cuya fase ω·t no ha pasado "
                             "el ángulo de disparo.";
    QTest::newRow("Pic2") << "Label9"
                          << "Corriente i (A) frente al tiempo t (s): en magenta, los puntos cuya fase ω·t ya pasó el "
                             "ángulo de disparo.";
}

void TestPlotActions::plotsNamedForScreenReaders()
{
    QFETCH(QString, heading);
    QFETCH(QString, description);
    // What an assistive technology is told about the plot.
    QAccessibleInterface* plot = QAccessible::queryAccessibleInterface(Plot(QString::fromLatin1(QTest::currentDataTag())));
    QVERIFY(plot);
    // The expected name is read from the label above the plot, so the two must stay the same when
    // the heading is reworded.
    QCOMPARE(plot->text(QAccessible::Name), Control<QLabel>(qPrintable(heading))->text());
    QCOMPARE(plot->text(QAccessible::Description), description);
}

void TestPlotActions::about()
{
    QMenu* menu = OpenMenu(Plot(QStringLiteral("Pic2")), MenuRequest::RightButton, {50, 50});
    QVERIFY(menu);
    // Ends the press that opened the menu, so that the click in Choose() is a separate one.
    QTest::mouseRelease(Plot(QStringLiteral("Pic2")), Qt::RightButton, {}, {50, 50});
    // In place before the entry is chosen, so that it sees the message box come up.
    ModalWatcher watcher;
    Choose(menu, QStringLiteral("Acerca de…"));
    QTRY_COMPARE(watcher.messages.size(), 1);
    const auto& box = watcher.messages.first();
    // The version is joined in from the build's own setting, so this line needs no change for a
    // new release.
    for (const QString& part : {kProgramName, QStringLiteral("Versión " PROJECT_VERSION), QStringLiteral("GPL-3.0-or-later")})
        QVERIFY2(box.text.contains(part), qPrintable(box.text));
    QVERIFY(box.title.contains(kProgramName));
}

void TestPlotActions::readout_data()
{
    QTest::addColumn<QString>("plot");
    QTest::addColumn<QString>("pick");  // which pixel: of the plot's last point, of the start point, or a corner
    QTest::addColumn<QString>("steps"); // T8 for a second command after the default one, if any
    QTest::addColumn<bool>("pointThere");

    QTest::newRow("last point on Pic2") << "Pic2"
                                        << "last" << QString() << true;
    QTest::newRow("last point on Pic1") << "Pic1"
                                        << "last" << QString() << true;
    // Several points share the start point's pixel, and the readout must name the one drawn last,
    // not the start point.
    QTest::newRow("start point on Pic1, drawn over by the first steps") << "Pic1"
                                                                        << "start" << QString() << true;
    QTest::newRow("corner, nothing drawn") << "Pic2"
                                           << "corner" << QString() << false;
    // The second command runs with T8 at -1 and leaves no point at that pixel, so the readout must
    // not remember the first command's points.
    QTest::newRow("the next command cleared it") << "Pic2"
                                                 << "last"
                                                 << "-1" << false;
}

// Works out the drawn points again, puts the pointer on the pixel of one of them and compares the
// tooltip with it. The first line of the tooltip gives the pointer's own coordinates; the second,
// when present, gives the point drawn there.
void TestPlotActions::readout()
{
    QFETCH(QString, plot);
    QFETCH(QString, pick);
    QFETCH(QString, steps);
    QFETCH(bool, pointThere);

    Graficar();
    const bool left = plot == QLatin1String("Pic1");
    // The points and where the plot puts them, worked out apart from the window.
    plotting::Viewport viewport(kPlotPixels.width(), kPlotPixels.height());
    // The limits are left, top, right and bottom for the window's default scale of 4. Top is the
    // larger value because pixel rows count downwards.
    viewport.SetScale(-4, 4, 4, -4);
    std::vector<std::pair<QPoint, Point>> drawn;
    for (const Point& point : ComputedPoints(kDefaults).points) {
        const auto pixel = viewport.PixelAt(point.t, point.i);
        // Points of the other plot, and points that fall outside the scale and so have no pixel,
        // are left out.
        if (point.left == left && pixel)
            drawn.emplace_back(QPoint(pixel->x, pixel->y), point);
    }
    QVERIFY(!drawn.empty());
    // The corner is the top right pixel, column width - 1 of row 0.
    const QPoint at = pick == QLatin1String("last") ? drawn.back().first
        : pick == QLatin1String("start")            ? drawn.front().first
                                                    : QPoint(kPlotPixels.width() - 1, 0);
    // The loop has no break on purpose: when several points share a pixel, the last one drawn
    // replaces the earlier ones and is what the user sees.
    std::optional<Point> expected;
    for (const auto& [pixel, point] : drawn)
        if (pixel == at)
            expected = point;
    // A check on the test's own data: the corner must really be free of points, and the other
    // picks must really hit one.
    QCOMPARE(expected.has_value(), pick != QLatin1String("corner"));
    // The expected pixel comes from the first command, so the pointer goes to a place that was
    // drawn on and has since been cleared.
    if (!steps.isEmpty()) {
        Control<QLineEdit>("T8")->setText(steps);
        Graficar();
    }

    ui::PlotWidget* pic = Plot(plot);
    QTest::mouseMove(pic, at);
    QTRY_VERIFY(QToolTip::isVisible());
    const QString text = QToolTip::text();
    // Captures 1 and 2 are the pointer's t and i; 3 to 5 are the drawn point's t, i and phase. The
    // second line is optional as a whole, so either all three of its captures are there or none
    // is.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^t = (\S+) s   i = (\S+) A(?:\nPunto dibujado: t = (\S+) s, i = (\S+) A, ω·t = (\S+)°)?$)"));
    const auto match = pattern.match(text);
    QVERIFY2(match.hasMatch(), qPrintable(text));
    // The centre of the pixel, to the three decimals shown at this scale.
    const double t = -4 + (at.x() + 0.5) * 8 / kPlotPixels.width();
    // Rows count downwards while i grows upwards, hence the subtraction from 4. The 0.5 takes the
    // middle of the pixel: row 0 lies half a pixel below 4, not at 4.
    const double i = 4 - (at.y() + 0.5) * 8 / kPlotPixels.height();
    // Half a unit of the third decimal, the most that rounding to three decimals can change.
    QVERIFY2(qAbs(match.captured(1).toDouble() - t) <= 0.0005, qPrintable(text));
    QVERIFY2(qAbs(match.captured(2).toDouble() - i) <= 0.0005, qPrintable(text));
    // Without this check a readout that left out the drawn point would go unnoticed, since the
    // pattern accepts both forms.
    QCOMPARE(match.hasCaptured(3), pointThere);
    if (pointThere) {
        // As drawn, to the last bit of single precision, and its phase ω·t in degrees.
        QCOMPARE(match.captured(3).toFloat(), expected->t);
        // An exact comparison: the text must have enough digits to give back the same float.
        QCOMPARE(match.captured(4).toFloat(), expected->i);
        // The rounded constants cancel out, 6.2832 / 3.1416 being 2, so the phase is f · 360 · t.
        // At 0.165 Hz that is 59.4 degrees a second: t = 1.5 gives 89.1, still within the firing
        // angle of 90, and t = 2 gives 118.8, past it.
        const double phase = kDefaults.f * 6.2832 * expected->t * 180 / 3.1416;
        QVERIFY2(qAbs(match.captured(5).toDouble() - phase) <= 0.005, qPrintable(text));
        // The side the run sent it to agrees with the firing angle.
        QCOMPARE(match.captured(5).toDouble() <= kDefaults.alpha, left);
    }

    // Off the plot, the readout goes.
    QTest::mouseMove(Control<QLineEdit>("T5"));
    // The tooltip does not vanish at once when the pointer leaves, so the check is repeated until
    // it has gone.
    QTRY_VERIFY(!QToolTip::isVisible());
}

void TestPlotActions::copyImage_data()
{
    QTest::addColumn<QString>("plot");
    QTest::addColumn<QString>("other");
    QTest::newRow("Pic1") << "Pic1"
                          << "Pic2";
    QTest::newRow("Pic2") << "Pic2"
                          << "Pic1";
}

void TestPlotActions::copyImage()
{
    QFETCH(QString, plot);
    QFETCH(QString, other);

    Graficar();
    // An image left by the row before would otherwise pass for this one's.
    QGuiApplication::clipboard()->clear();
    ui::PlotWidget* pic = Plot(plot);
    QMenu* menu = OpenMenu(pic, MenuRequest::RightButton, {120, 120});
    QVERIFY(menu);
    QTest::mouseRelease(pic, Qt::RightButton, {}, {120, 120});
    Choose(menu, QStringLiteral("Copiar imagen"));

    QImage copied;
    // The image is fetched again on each try, until the clipboard has one.
    QTRY_VERIFY(!(copied = QGuiApplication::clipboard()->image()).isNull());
    // Every device pixel of that plot's drawing, nothing scaled.
    QCOMPARE(copied.size(), kPlotPixels * m_ratio);
    QCOMPARE(Rgb32(copied), Rgb32(pic->image()));
    // Guards against copying the wrong plot, and against two blank images that would match each
    // other.
    QVERIFY(Rgb32(copied) != Rgb32(Plot(other)->image()));
    // Each plot draws its points in its own colour, so the copy must hold at least one pixel of
    // it.
    QVERIFY(Count(Rgb32(copied), plot == QLatin1String("Pic1") ? kCyanPixel : kMagentaPixel) > 0);
}

// Two saves in the same window: the first proposes the documents folder but goes elsewhere, and
// the second must propose that other folder. The first watcher is confined to a block so that it
// is gone before the second dialog opens.
void TestPlotActions::dialogStartsInDocumentsThenLastFolder()
{
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("primera.png"));
    {
        FileDialogWatcher watcher(target);
        QTest::keyClick(Control<QLineEdit>("T2"), Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(watcher.proposed.size(), 1);
        QCOMPARE(QFileInfo(watcher.proposed.first()).absolutePath(),
                 QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        // Shows that the proposed folder is inside the test's own home and not in the user's.
        QVERIFY(watcher.proposed.first().startsWith(m_home.path()));
    }
    // The dialog has been answered by now, but the file may still be on its way; the second dialog
    // is not opened before the first save is done.
    QTRY_VERIFY(QFileInfo::exists(target));
    // Without a window manager nothing gives the window back its activation after the dialog.
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    FileDialogWatcher watcher(QString{}); // cancels
    QTest::keyClick(Control<QLineEdit>("T2"), Qt::Key_S, Qt::ControlModifier);
    QTRY_COMPARE(watcher.proposed.size(), 1);
    QCOMPARE(QFileInfo(watcher.proposed.first()).absolutePath(), elsewhere.path());
}

void TestPlotActions::saveImage_data()
{
    // The value "window, X keys" also saves the window, with the key sent through the X server.
    QTest::addColumn<QString>("what"); // a plot's name, or "window" for Ctrl+S
    QTest::addColumn<bool>("graficar");
    QTest::addColumn<QString>("target"); // "new", "existing" or "cancel"
    QTest::addColumn<QString>("proposed");

    // The proposed name has a word for what is saved, disparo for Pic1, conduccion for Pic2 and
    // ventana for the window, followed by the values of the command that was drawn.
    QTest::newRow("Pic1 from its menu") << "Pic1" << true << "new"
                                        << "disparo-2000V-0.165Hz-90grados.png";
    QTest::newRow("Pic2 from its menu, over an old file")
        << "Pic2" << true << "existing"
        << "conduccion-2000V-0.165Hz-90grados.png";
    QTest::newRow("the window on Ctrl+S") << "window" << true << "new"
                                          << "ventana-2000V-0.165Hz-90grados.png";
    QTest::newRow("the window on the real Ctrl+S, from a field")
        << "window, X keys" << true << "new"
        << "ventana-2000V-0.165Hz-90grados.png";
    // With nothing drawn there are no values to put in the name.
    QTest::newRow("the window before any command") << "window" << false << "new"
                                                   << "ventana.png";
    QTest::newRow("Pic1 cancelled") << "Pic1" << true << "cancel"
                                    << "disparo-2000V-0.165Hz-90grados.png";
    QTest::newRow("the window cancelled, old file kept")
        << "window" << true << "cancel"
        << "ventana-2000V-0.165Hz-90grados.png";
}

// Saves a plot or the whole window through the dialog, then checks the name proposed, the file
// written and that nothing else is in the folder. The expected picture is taken before the dialog
// opens, so neither the menu nor the dialog can affect it.
void TestPlotActions::saveImage()
{
    QFETCH(QString, what);
    QFETCH(bool, graficar);
    QFETCH(QString, target);
    QFETCH(QString, proposed);

    const bool xKeys = what == QLatin1String("window, X keys");
    if (xKeys && QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server");
    if (graficar)
        Graficar();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("imagen.png"));
    const QByteArray old = "old contents";
    // The cancelled rows get an old file as well, so there is something to prove untouched.
    if (target != QLatin1String("new"))
        QVERIFY(WriteAll(path, old));

    // An empty path makes the watcher cancel the dialog.
    FileDialogWatcher watcher(target == QLatin1String("cancel") ? QString() : path);
    QImage expected;
    if (xKeys) {
        // Where a user types: in a field, the key through the X server.
        Control<QLineEdit>("T7")->setFocus();
        // The key is sent by another program, so the active window has to receive it as it would a
        // user's. No expected picture is taken in this branch.
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+s")}), 0);
    } else if (what == QLatin1String("window")) {
        // Focus on a button: a field's blinking cursor could differ between two grabs.
        Control<QPushButton>("OnGraficar")->setFocus();
        expected = m_form->grab().toImage();
        QTest::keyClick(Control<QPushButton>("OnGraficar"), Qt::Key_S, Qt::ControlModifier);
    } else {
        ui::PlotWidget* pic = Plot(what);
        // The plot's own drawing, which is what its menu entry must save, without the rest of the
        // window.
        expected = pic->image();
        QMenu* menu = OpenMenu(pic, MenuRequest::RightButton, {30, 30});
        QVERIFY(menu);
        QTest::mouseRelease(pic, Qt::RightButton, {}, {30, 30});
        Choose(menu, QStringLiteral("Guardar imagen…"));
    }
    QTRY_COMPARE(watcher.proposed.size(), 1);
    QCOMPARE(QFileInfo(watcher.proposed.first()).fileName(), proposed);
    QCOMPARE(watcher.captions.first(), QStringLiteral("Guardar imagen"));
    // The dialog has to be gone before the messages are counted and the file is read.
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(watcher.messages.size(), 0);

    if (target == QLatin1String("cancel")) {
        QCOMPARE(ReadAll(path), old);
        return;
    }
    // The format is named, so the contents must really be PNG and not merely have the extension.
    const QImage saved(path, "PNG");
    QVERIFY(!saved.isNull());
    // In device pixels: on a screen scaled by two, twice as wide and high.
    QCOMPARE(saved.size(), (what.startsWith(QLatin1String("window")) ? m_form->size() : kPlotPixels) * m_ratio);
    if (!xKeys) // with a blinking cursor in the field, two grabs need not agree
        QCOMPARE(Rgb32(saved), Rgb32(expected));
    // A temp file left beside the image would show up here.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("imagen.png")});
}

void TestPlotActions::saveFailure_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason"); // after the file's name, or what a refused target is; empty: any
    // An empty reason means that the system's wording is not compared; the message must still name
    // the file and give some reason.
    QTest::newRow("folder is a regular file") << "file as folder" << QString();
    QTest::newRow("read-only folder, old file there") << "read-only" << QString();
    // A plot's image (under 3 kB) is less than a page of the disk; the window's is some 23 kB.
    QTest::newRow("a full disk, old file there") << "disk full"
                                                 << "No queda espacio en el disco";
    // The 8 KiB left free are too few for the window's picture, so the save can begin but not
    // finish.
    QTest::newRow("a few KiB free, the window on Ctrl+S") << "disk, Ctrl+S"
                                                          << "No queda espacio en el disco";
    QTest::newRow("a named pipe, refused before it is opened") << "pipe"
                                                               << "una tubería con nombre (FIFO)";
    QTest::newRow("a device, refused") << "device"
                                       << "un dispositivo";
}

// Prepares a target that cannot be written, tries to save over it and checks the one warning that
// must follow. Where an old file is there, it must keep its contents and have nothing left beside
// it.
void TestPlotActions::saveFailure()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    QTemporaryDir folder;
    QString path;
    QString kept; // the file that must stay as it was
    const QByteArray old = "old contents";
    // Declared outside the branches, so the disk stays mounted until the last check has read from
    // it.
    std::unique_ptr<SmallDisk> disk;
    QFile reader;
    if (kind == QLatin1String("read-only")) {
        if (geteuid() == 0)
            QSKIP("file permissions do not stop root");
        const QString locked = folder.filePath(QStringLiteral("bloqueada"));
        QVERIFY(QDir().mkpath(locked));
        kept = path = locked + QStringLiteral("/imagen.png");
        QVERIFY(WriteAll(kept, old));
        // The folder can be listed and entered but not written to, so no new file can be made in
        // it, although the old file itself is still writable.
        QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    } else if (kind.startsWith(QLatin1String("disk"))) {
        disk = std::make_unique<SmallDisk>();
        if (!disk->mounted())
            QSKIP(qPrintable(disk->whyNot()));
        kept = path = disk->filePath(QStringLiteral("imagen.png"));
        QVERIFY(WriteAll(kept, old));
        const qint64 free = kind == QLatin1String("disk full") ? 0 : 8192;
        // The two rows about the disk depend on exactly this much space, so a disk that could not
        // be filled to it fails here and not later with a puzzling message.
        QCOMPARE(disk->Fill(free), free);
    } else if (kind == QLatin1String("pipe")) {
        path = folder.filePath(QStringLiteral("imagen.png"));
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        // Its other end is open, so that opening the pipe by mistake would not hang the test but fill the pipe.
        QVERIFY(reader.open(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK), QIODevice::ReadOnly,
                            QFileDevice::AutoCloseHandle));
    } else if (kind == QLatin1String("device")) {
        // kept stays empty for the device and the pipe; their branch below returns before it would
        // be used.
        path = QStringLiteral("/dev/null");
    } else {
        // A regular file stands where the path needs a folder, so nothing can be created under it.
        // That file is the one that must stay as it was.
        kept = folder.filePath(QStringLiteral("notas.txt"));
        QVERIFY(WriteAll(kept, old));
        path = kept + QStringLiteral("/imagen.png");
    }

    Graficar();
    FileDialogWatcher watcher(path);
    if (kind.endsWith(QLatin1String("Ctrl+S"))) {
        QTest::keyClick(Control<QPushButton>("OnGraficar"), Qt::Key_S, Qt::ControlModifier);
    } else {
        ui::PlotWidget* pic = Plot(QStringLiteral("Pic1"));
        QMenu* menu = OpenMenu(pic, MenuRequest::RightButton, {30, 30});
        QVERIFY(menu);
        QTest::mouseRelease(pic, Qt::RightButton, {}, {30, 30});
        Choose(menu, QStringLiteral("Guardar imagen…"));
    }
    // Just one message: a failed save must not be reported twice.
    QTRY_COMPARE(watcher.messages.size(), 1);
    const auto& message = watcher.messages.first();
    QCOMPARE(message.title, kProgramName);
    QCOMPARE(message.icon, QMessageBox::Warning);
    QCOMPARE(message.buttons, QStringList{QStringLiteral("OK")});
    if (kind == QLatin1String("pipe") || kind == QLatin1String("device")) {
        QCOMPARE(message.text, QStringLiteral("No se puede guardar en «%1»: es %2, no un archivo.").arg(QDir::toNativeSeparators(path), reason));
        // Nothing reached the pipe, and nothing was put beside it.
        QCOMPARE(reader.isOpen() ? reader.readAll() : QByteArray(), QByteArray());
        // QDir::System is needed for the pipe to be listed at all. For the device the folder was
        // never used and must be empty.
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                 kind == QLatin1String("pipe") ? QStringList{QStringLiteral("imagen.png")} : QStringList{});
        return;
    }
    // It names the file and says why.
    QVERIFY2(message.text.contains(QDir::toNativeSeparators(path)), qPrintable(message.text));
    // The text after the last colon and space is the reason; more than three characters means that
    // one is really there.
    QVERIFY2(message.text.section(QStringLiteral(": "), -1).size() > 3, qPrintable(message.text));
    if (!reason.isEmpty())
        QCOMPARE(message.text, QStringLiteral("No se pudo escribir el archivo «%1»: %2").arg(QDir::toNativeSeparators(path), reason));

    QCOMPARE(ReadAll(kept), old);
    // The write permission comes back so that the temporary folder can be removed at the end.
    QFile::setPermissions(QFileInfo(kept).absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The old file must be the only one in its folder, with no unfinished copy next to it.
    QCOMPARE(QDir(QFileInfo(kept).absolutePath()).entryList(QDir::Files), QStringList{QFileInfo(kept).fileName()});
}

// An image over a file with a hard link: saved, and the message says that
// the other name keeps what it had.
void TestPlotActions::otherNamesSaid()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("imagen.png"));
    const QString other = folder.filePath(QStringLiteral("otra.png"));
    QVERIFY(WriteAll(path, "old contents"));
    // From here on both names lead to the same file, so writing into it would change what both of
    // them show.
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);

    Graficar();
    FileDialogWatcher watcher(path);
    QTest::keyClick(Control<QPushButton>("OnGraficar"), Qt::Key_S, Qt::ControlModifier);
    QTRY_COMPARE(watcher.messages.size(), 1);
    const auto& message = watcher.messages.first();
    QCOMPARE(message.title, kProgramName);
    QCOMPARE(message.icon, QMessageBox::Warning);
    QCOMPARE(message.text, QStringLiteral("«%1» se guardó, pero su otro nombre (un enlace duro) conserva el contenido anterior").arg(QDir::toNativeSeparators(path)));
    // The image under one name and the old bytes under the other show that the save put a new file
    // at the path and did not write into the old one.
    QVERIFY(!QImage(path).isNull());
    QCOMPARE(ReadAll(other), QByteArray("old contents"));
}

// A window that a batch command draws in: no pointer reaches it, so its
// plots have neither menus nor readouts.
void TestPlotActions::batchWindowHasNoPlotTools()
{
    ui::Form1 batch(ui::Form1::Use::Batch);
    batch.show();
    QVERIFY(QTest::qWaitForWindowExposed(&batch));
    QTest::mouseClick(FindControl<QPushButton>(&batch, "OnGraficar"), Qt::LeftButton);
    auto* pic = FindControl<ui::PlotWidget>(&batch, "Pic1");
    // Proves that the batch window does draw, so the missing menu and readout below are not due to
    // an empty plot.
    QVERIFY(Count(Rgb32(pic->image()), kCyanPixel) > 0);
    QVERIFY(!pic->findChild<QMenu*>());
    // Without mouse tracking a widget gets no move events while no button is down, and the readout
    // lives on those.
    QVERIFY(!pic->hasMouseTracking());
    QTest::mouseMove(pic, {100, 100});
    // Gives a tooltip the chance to appear before the check that there is none.
    QCoreApplication::processEvents();
    QVERIFY(!QToolTip::isVisible());
}

QTEST_MAIN(TestPlotActions)
#include "tst_plotactions.moc"
