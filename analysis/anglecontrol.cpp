// SPDX-License-Identifier: GPL-3.0-or-later

#include "analysis/anglecontrol.h"

#include <algorithm>
#include <cmath>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

#include "analysis/fieldcheck.h"
#include "command/commandcircuit.h"
#include "command/textnumber.h"
#include "output/shortesttext.h"

namespace analysis {

// Keeps a slider and a text box on one firing angle and reports the user's changes through
// angleChanged. The box's text is the angle's one store: angle() reads it back, while the slider
// holds a copy rounded to tenths of a degree. A move of either part updates the other and then
// signals once. Updates made by code stay quiet, since the slider's signals are blocked and
// m_showing keeps the box's textChanged from reaching FromBox.
AngleControl::AngleControl(QWidget* parent)
    : QWidget(parent)
    , m_slider(new QSlider(Qt::Horizontal, this))
    , m_box(new QLineEdit(this))
    , m_check(new analysis::FieldCheck({m_box}, {}, this))
{
    m_slider->setObjectName(QStringLiteral("alphaSlider"));
    m_slider->setRange(0, kTenths);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(100);
    m_slider->setTickInterval(300);
    m_slider->setTickPosition(QSlider::TicksBelow);
    m_box->setObjectName(QStringLiteral("alphaBox"));
    m_box->setAlignment(Qt::AlignRight);
    m_box->setFixedWidth(m_box->fontMetrics().horizontalAdvance(QStringLiteral("0000.000")) + 16);
    m_box->installEventFilter(this);

    auto* label = new QLabel(QStringLiteral("Ángulo de disparo &α:"), this);
    label->setBuddy(m_box);
    m_slider->setAccessibleName(QStringLiteral("Ángulo de disparo α"));
    m_box->setAccessibleName(QStringLiteral("Ángulo de disparo α, en grados"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addWidget(m_slider, 1);
    layout->addWidget(m_box);
    layout->addWidget(new QLabel(QStringLiteral("°"), this));

    connect(m_slider, &QSlider::valueChanged, this, &AngleControl::FromSlider);
    // After the field check's own, which sees every change of the text.
    connect(m_box, &QLineEdit::textChanged, this, [this] {
        if (!m_showing)
            FromBox();
    });
}

// Neither part emits angleChanged here, so a caller that wants listeners to know must emit it
// itself, as eventFilter does. An angle that is not finite shows as 0 in both.
void AngleControl::SetAngle(double degrees)
{
    ShowOnSlider(degrees);
    ShowInBox(std::isfinite(degrees) ? degrees : 0);
}

double AngleControl::angle() const
{
    return command::TextToNumber(m_box->text());
}

void AngleControl::ShowInBox(double degrees)
{
    const QString text = output::ShortestText(degrees);
    if (m_box->text() != text) {
        m_showing = true;
        m_box->setText(text); // a text set is read whole: any mark goes
        m_showing = false;
    }
}

void AngleControl::ShowOnSlider(double degrees)
{
    // The end of the range stays there; any other angle is shown as its phase.
    const double shown = std::isfinite(degrees) ? (degrees == 360 ? degrees : command::ControlAngle(degrees)) : 0;
    const QSignalBlocker quiet(m_slider);
    // The slider counts tenths: 45.26° gives 452.6 and so position 453, while the box keeps 45.26.
    m_slider->setValue(static_cast<int>(std::lround(shown * 10)));
}

void AngleControl::FromSlider(int tenths)
{
    ShowInBox(tenths / 10.0);
    emit angleChanged(tenths / 10.0);
}

void AngleControl::FromBox()
{
    m_check->MarkUnread();
    const double degrees = angle();
    // The box's own text is left as typed; rewriting it here would change it under the user's
    // cursor.
    ShowOnSlider(degrees);
    emit angleChanged(degrees);
}

bool AngleControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_box && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const double step = key == Qt::Key_Up ? 0.1 : key == Qt::Key_Down ? -0.1
            : key == Qt::Key_PageUp                                       ? 10
            : key == Qt::Key_PageDown                                     ? -10
                                                                          : 0;
        // A step of 0 stands for any other key, which goes on to the base class and the box.
        if (step != 0) {
            const double from = std::isfinite(angle()) ? angle() : 0;
            // Rounding brings the result onto a whole tenth: 12.34 and Up give 12.44, then 12.4.
            // The clamp stops at the ends instead of wrapping, so Page Down from 3 gives 0.
            const double to = std::clamp(std::round((from + step) * 10) / 10, 0.0, kTenths / 10.0);
            SetAngle(to);
            emit angleChanged(to);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace analysis
