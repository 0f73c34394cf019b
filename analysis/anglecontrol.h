// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

class QLineEdit;
class QSlider;

namespace analysis {

class FieldCheck;

// A firing angle from 0 to 360° in steps of 0.1°: a slider and a box that
// follow each other. The box reads its text as the main window's fields do,
// with "." as the decimal sign: what it does not read whole is marked and
// explained as there. Up and Down step it by a tenth, Page Up and Page Down
// by 10°.
class AngleControl : public QWidget {
    Q_OBJECT

public:
    explicit AngleControl(QWidget* parent);

    // Shows the angle without signalling a change: the slider at the nearest
    // tenth of its phase, the box with every digit.
    void SetAngle(double degrees);
    // As the box reads.
    double angle() const;

    static constexpr int kTenths = 3600;

signals:
    // While the slider moves, at every tenth it passes; as the box is typed in.
    void angleChanged(double degrees);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FromSlider(int tenths);
    void FromBox();
    void ShowInBox(double degrees);
    void ShowOnSlider(double degrees);

    QSlider* m_slider;
    QLineEdit* m_box;
    analysis::FieldCheck* m_check;
    bool m_showing = false; // the box's text is being set, not typed
};

} // namespace analysis
