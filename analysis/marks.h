// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <utility>
#include <vector>

#include <QLocale>
#include <QMetaObject>
#include <QString>

class QChart;
class QGraphicsLineItem;
class QGraphicsSimpleTextItem;
class QValueAxis;

namespace analysis {

struct ChartLook;

// A labelled vertical line across a chart at an angle.
struct AngleMark {
    QString label;
    double degrees;
};

// Up to a given number of marks, each a line from the bottom to the top of
// the plot, and the chart's title with the marks' labels in a band under it,
// above the plot, in room the chart's top margin keeps free. They are items
// of the chart, so they are drawn wherever the chart is; one that changes
// repaints where it was and where it goes, a thin line or a label, not the
// whole plot as a series would; and moving them changes no axis: the chart is
// not laid out again.
class AngleMarks {
public:
    AngleMarks(QChart& chart, QValueAxis& angle, int count, const QString& title);
    ~AngleMarks();
    AngleMarks(const AngleMarks&) = delete;
    AngleMarks& operator=(const AngleMarks&) = delete;

    // Marks beyond the count, or outside the angle axis, are left out.
    void Set(const std::vector<AngleMark>& marks);
    // The colours, and the chart's margins for the title and the labels.
    void SetLook(const ChartLook& look);

    // Where labels of these widths, wanted centred on these places (in
    // order), start: apart by `gap` from each other and between `low` and
    // `high` as far as they fit, each as near its place as that allows, on
    // whole numbers where the widths and the bounds are.
    static std::vector<double> LabelStarts(const std::vector<std::pair<double, double>>& centresAndWidths,
                                           double low, double high, double gap);

private:
    // The texts where the chart's plot area now is.
    void Place();

    QChart& m_chart;
    QValueAxis& m_angle;
    QGraphicsSimpleTextItem* m_title;
    std::vector<std::pair<QGraphicsLineItem*, QGraphicsSimpleTextItem*>> m_marks;
    std::vector<double> m_degrees; // of the marks shown, in the order of m_marks
    QMetaObject::Connection m_follow;
};

// An angle as the window shows it: one decimal, a point as the decimal sign,
// no digit groups; in another locale's numbers for what goes to a spreadsheet.
QString DegreesText(double degrees, const QLocale& locale = QLocale::c());
// A value as the window shows it: six significant digits, likewise.
QString ValueText(double value, const QLocale& locale = QLocale::c());

} // namespace analysis
