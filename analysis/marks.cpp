// SPDX-License-Identifier: GPL-3.0-or-later

#include "analysis/marks.h"

#include <algorithm>
#include <cmath>

#include <QBrush>
#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsLineItem>
#include <QGraphicsSimpleTextItem>
#include <QPen>
#include <QValueAxis>

#include "analysis/chartlook.h"

namespace analysis {

namespace {

// Around the title and the labels, in pixels.
constexpr qreal kEdge = 4;
constexpr qreal kBelowTitle = 4;
constexpr qreal kAbovePlot = 4;
// Between two labels side by side.
constexpr qreal kLabelGap = 8;
// Over the grid, under the axes and the curves (Qt Charts draws its grid at
// 2, its axes at 3 and its series from 4 on).
constexpr qreal kLineDepth = 2.5;

// A value that rounds to zero is shown as 0, not -0.
QString Shown(double value, char format, int precision, const QLocale& given)
{
    // A copy, because the number options are changed and the caller's locale must stay as given.
    QLocale locale = given;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(value, format, precision);
    // With one decimal, -0.04 becomes "-0.0", which reads back as zero, so the sign goes and "0.0"
    // is left; -0.06 becomes "-0.1" and keeps it.
    if (text.startsWith(locale.negativeSign()) && locale.toDouble(text) == 0)
        text.remove(0, locale.negativeSign().size());
    return text;
}

} // namespace

// Creates every line and label up front, hidden, with the chart as parent; Set later only fills
// and shows them, so no item is made while marks move.
AngleMarks::AngleMarks(QChart& chart, QValueAxis& angle, int count, const QString& title)
    : m_chart(chart)
    , m_angle(angle)
    , m_title(new QGraphicsSimpleTextItem(title, &chart))
{
    m_title->setFont(chart.titleFont());
    for (int k = 0; k < count; ++k) {
        auto* line = new QGraphicsLineItem(&chart);
        line->setData(0, QStringLiteral("mark"));
        line->setZValue(kLineDepth);
        line->hide();
        auto* label = new QGraphicsSimpleTextItem(&chart);
        label->setData(0, QStringLiteral("mark"));
        label->hide();
        m_marks.emplace_back(line, label);
    }
    // The connection is kept because the lambda holds this object, while its context is the chart.
    m_follow = QObject::connect(&chart, &QChart::plotAreaChanged, &chart, [this] { Place(); });
}

AngleMarks::~AngleMarks()
{
    // The chart may live longer, and its next plot area change would call Place on a destroyed
    // object. The items stay with the chart, which deletes them as their parent.
    QObject::disconnect(m_follow);
}

void AngleMarks::Set(const std::vector<AngleMark>& marks)
{
    m_degrees.clear();
    for (const AngleMark& mark : marks) {
        // Written as a negated range test so that a NaN angle, for which both comparisons are
        // false, is left out too.
        if (m_degrees.size() == m_marks.size() || !(mark.degrees >= m_angle.min() && mark.degrees <= m_angle.max()))
            continue;
        // The number of angles accepted so far is the next free item, so a skipped mark leaves no
        // hole: if the first of three is out of range, the other two use items 0 and 1.
        QGraphicsSimpleTextItem* label = m_marks[m_degrees.size()].second;
        if (label->text() != mark.label)
            label->setText(mark.label);
        m_degrees.push_back(mark.degrees);
    }
    for (std::size_t k = m_degrees.size(); k < m_marks.size(); ++k) {
        m_marks[k].first->hide();
        m_marks[k].second->hide();
    }
    Place();
}

// The first pass goes left to right and pushes labels apart, the second goes back from the right
// end. Centres 100 and 110, widths 30, bounds 0 to 150 and gap 8 give 85 and 123 first, then 120
// and 82.
std::vector<double> AngleMarks::LabelStarts(const std::vector<std::pair<double, double>>& centresAndWidths,
                                            double low, double high, double gap)
{
    const std::size_t n = centresAndWidths.size();
    std::vector<double> starts(n);
    for (std::size_t k = 0; k < n; ++k) {
        const auto [centre, width] = centresAndWidths[k];
        starts[k] = std::max(low, std::min(std::round(centre - width / 2), high - width));
        if (k > 0)
            starts[k] = std::max(starts[k], starts[k - 1] + centresAndWidths[k - 1].second + gap);
    }
    // Pushed back from the right end; where all fit, none passes the left end.
    for (std::size_t k = n; k-- > 0;) {
        const double limit = k + 1 < n ? starts[k + 1] - gap : high;
        starts[k] = std::min(starts[k], limit - centresAndWidths[k].second);
    }
    return starts;
}

void AngleMarks::Place()
{
    const QRectF plot = m_chart.plotArea();
    const QRectF title = m_title->boundingRect();
    m_title->setPos((m_chart.size().width() - title.width()) / 2, kEdge);
    // The title is placed before this return, so it stays centred even with no marks.
    if (m_degrees.empty())
        return;
    const double span = m_angle.max() - m_angle.min();
    std::vector<std::pair<double, double>> wanted;
    for (std::size_t k = 0; k < m_degrees.size(); ++k) {
        // Linear from axis to pixels: on an axis from 0 to 360 with the plot at 50 and 720 wide,
        // 90 lands at 50 + 0.25 * 720 = 230.
        const double x = plot.left() + (m_degrees[k] - m_angle.min()) / span * plot.width();
        wanted.emplace_back(x, std::ceil(m_marks[k].second->boundingRect().width()));
    }
    // On whole pixels, where the text is crisp.
    const std::vector<double> starts = LabelStarts(wanted, std::ceil(plot.left()), std::floor(plot.right()), kLabelGap);
    for (std::size_t k = 0; k < m_degrees.size(); ++k) {
        // Through the middle of a pixel, where a hairline covers one column.
        QGraphicsLineItem* line = m_marks[k].first;
        const qreal x = std::floor(wanted[k].first) + 0.5;
        if (line->line() != QLineF(x, plot.top(), x, plot.bottom()))
            line->setLine(x, plot.top(), x, plot.bottom());
        line->show();
        QGraphicsSimpleTextItem* label = m_marks[k].second;
        const QPointF at(starts[k], std::floor(plot.top() - kAbovePlot - label->boundingRect().height()));
        if (label->pos() != at)
            label->setPos(at);
        label->show();
    }
}

void AngleMarks::SetLook(const ChartLook& look)
{
    QPen pen(look.mark, 1, Qt::DashLine);
    // A cosmetic pen stays one pixel wide whatever the scale of the painter.
    pen.setCosmetic(true);
    m_title->setFont(m_chart.titleFont());
    m_title->setBrush(look.text);
    m_title->setPen(Qt::NoPen);
    const QFont labels = m_angle.labelsFont();
    for (auto [line, label] : m_marks) {
        line->setPen(pen);
        label->setFont(labels);
        label->setBrush(look.text);
        label->setPen(Qt::NoPen);
    }
    // The band for the title and the labels over the plot.
    const qreal top = kEdge + QFontMetricsF(m_chart.titleFont()).height() + kBelowTitle
        + QFontMetricsF(labels).height() + kAbovePlot;
    // Starts from the present margins so that only the top one changes.
    QMargins margins = m_chart.margins();
    margins.setTop(static_cast<int>(std::ceil(top)));
    m_chart.setMargins(margins);
    // Called directly because new fonts alter the label sizes even when the plot area, and so its
    // signal, does not change.
    Place();
}

QString DegreesText(double degrees, const QLocale& locale)
{
    return Shown(degrees, 'f', 1, locale);
}

// Six significant digits: 1234.5678 gives "1234.57".
QString ValueText(double value, const QLocale& locale)
{
    return Shown(value, 'g', 6, locale);
}

} // namespace analysis
