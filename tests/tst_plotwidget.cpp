// SPDX-License-Identifier: GPL-3.0-or-later

// The plot widget takes short cuts when it draws lines and labels; its pixels
// must still be those that a plain painter gives for the same operations, on
// any device pixel ratio (the test runs again with the screen scaled).
#include <optional>

#include <QPainter>
#include <QtTest>

#include "plotting/axes.h"
#include "plotting/plotsurface.h"
#include "plotting/viewport.h"
#include "ui/plotwidget.h"
#include "plotexpectations.h"

namespace {

// Every operation with a painter of its own, the plain way.
class PlainSurface : public plotting::PlotSurface {
public:
    explicit PlainSurface(const ui::PlotWidget& like)
        : image(kPlotPixels * like.devicePixelRatioF(), QImage::Format_RGB32)
        , m_viewport(kPlotPixels.width(), kPlotPixels.height())
        , m_font(like.font())
        , m_background(like.backgroundColour())
        , m_foreground(like.foregroundColour())
    {
        image.setDevicePixelRatio(like.devicePixelRatioF());
        image.fill(m_background);
    }

    void Scale(float x1, float y1, float x2, float y2) override { m_viewport.SetScale(x1, y1, x2, y2); }
    void Cls() override { image.fill(m_background); }
    void Line(float x1, float y1, float x2, float y2, std::optional<plotting::Colour> colour) override
    {
        const auto segment = m_viewport.ClipLine(x1, y1, x2, y2);
        if (!segment)
            return;
        QPainter painter(&image);
        painter.setPen(QPen(colour ? QColor(plotting::RedOf(*colour), plotting::GreenOf(*colour), plotting::BlueOf(*colour))
                                   : m_foreground,
                            1));
        painter.drawLine(QPoint(segment->from.x, segment->from.y), QPoint(segment->to.x, segment->to.y));
    }
    void PSet(float, float, plotting::Colour) override { QFAIL("not drawn by this test"); }
    void CurrentX(float x) override { m_x = x; }
    void CurrentY(float y) override { m_y = y; }
    void Print(int value) override
    {
        const auto anchor = m_viewport.TextAnchor(m_x, m_y);
        if (!anchor)
            return;
        const QString text = QString::number(value);
        const QFontMetrics metrics(m_font);
        QPainter painter(&image);
        painter.setFont(m_font);
        painter.setPen(m_foreground);
        painter.drawText(QRect(anchor->x, anchor->y, metrics.horizontalAdvance(text), metrics.height()),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
    }

    QImage image;

private:
    plotting::Viewport m_viewport;
    QFont m_font;
    QColor m_background;
    QColor m_foreground;
    float m_x = 0;
    float m_y = 0;
};

// The axes, then lines the axes do not have: reversed, slanted, partly and
// wholly outside, one pixel long, with labels over them.
void Draw(plotting::PlotSurface& pic, plotting::PlotSurface& other, float scale)
{
    for (plotting::PlotSurface* surface : {&pic, &other}) {
        surface->Scale(-scale, scale, scale, -scale);
        surface->Cls();
    }
    plotting::DrawAxes(pic, other);
    const float s = scale;
    pic.Line(s * 0.5f, s * 0.25f, -s * 0.5f, s * 0.25f, plotting::kCyan);
    pic.Line(s * 0.3f, -s * 0.9f, s * 0.3f, s * 0.9f);
    pic.Line(-s * 0.7f, -s * 0.6f, s * 0.8f, s * 0.4f, plotting::kMagenta);
    pic.Line(-s * 3, s * 0.1f, s * 3, s * 0.1f);
    pic.Line(s * 0.99f, -s * 2, s * 0.99f, s * 2, plotting::kRed);
    pic.Line(-s * 5, s * 5, -s * 4, s * 4);
    pic.Line(s * 0.1f, s * 0.1f, s * 0.1f, s * 0.1f);
    pic.CurrentX(s * 0.3f);
    pic.CurrentY(s * 0.3f);
    pic.Print(-18);
    pic.CurrentX(-s * 1.02f);
    pic.CurrentY(-s * 0.5f);
    pic.Print(4);
}

} // namespace

class TestPlotWidget : public QObject {
    Q_OBJECT

private slots:
    void samePixelsAsPlainPainter_data()
    {
        QTest::addColumn<float>("scale");
        QTest::newRow("default range 4") << 4.0f;
        QTest::newRow("all labels inside, 20") << 20.0f;
        QTest::newRow("labels between pixels, 17.77") << 17.77f;
        QTest::newRow("ticks between pixels, 11.1") << 11.1f;
        QTest::newRow("small range 0.5") << 0.5f;
        QTest::newRow("ticks longer than the plot, 0.01") << 0.01f;
    }

    void samePixelsAsPlainPainter()
    {
        QFETCH(float, scale);
        ui::PlotWidget pic(kPlotPixels, nullptr);
        ui::PlotWidget other(kPlotPixels, nullptr);
        PlainSurface plain(pic);
        PlainSurface plainOther(pic);
        // Twice over the same widgets: what the first command left must not show.
        Draw(pic, other, 20);
        Draw(pic, other, scale);
        Draw(plain, plainOther, scale);
        const QImage shown = Rgb32(pic.grab().toImage());
        QCOMPARE(shown.size(), plain.image.size());
        int differing = 0;
        QPoint first;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != plain.image.pixel(x, y) && differing++ == 0)
                    first = QPoint(x, y);
        QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels differ, the first at (%2, %3)").arg(differing).arg(first.x()).arg(first.y())));
    }

    // The labels stay laid out and the painter stays set between commands:
    // what the widget was given since must show all the same.
    void newFontOrColours_data()
    {
        QTest::addColumn<bool>("font"); // or the colours
        QTest::newRow("larger bold font") << true;
        QTest::newRow("other colours") << false;
    }

    void newFontOrColours()
    {
        QFETCH(bool, font);
        ui::PlotWidget pic(kPlotPixels, nullptr);
        ui::PlotWidget other(kPlotPixels, nullptr);
        Draw(pic, other, 20);
        if (font) {
            QFont larger = pic.font();
            larger.setPointSizeF(larger.pointSizeF() * 1.5);
            larger.setBold(true);
            pic.setFont(larger);
        } else {
            QPalette colours = pic.palette();
            colours.setColor(QPalette::Dark, QColor(40, 60, 80));
            colours.setColor(QPalette::WindowText, QColor(250, 240, 10));
            pic.setPalette(colours);
        }
        PlainSurface plain(pic);
        PlainSurface plainOther(pic);
        Draw(pic, other, 20);
        Draw(plain, plainOther, 20);
        QCOMPARE(Rgb32(pic.grab().toImage()), Rgb32(plain.image));
    }
};

QTEST_MAIN(TestPlotWidget)
#include "tst_plotwidget.moc"
