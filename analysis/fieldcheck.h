// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPalette>
#include <QSet>
#include <QString>

#include "command/partreading.h"

class QLineEdit;

namespace analysis {

// The background of a field whose text was not read whole, under dark text.
inline const QColor kUnreadColour(255, 220, 160);

// The contrast of two colours by their relative luminance, from 1 (the same)
// to 21 (black and white), as the accessibility guidelines measure text.
double ContrastRatio(const QColor& a, const QColor& b);

// The warning background for text of this colour: kUnreadColour where the
// text keeps a contrast of at least 4.5 on it, else a colour of the same hue,
// lighter or, under light text, darker, until it does.
QColor UnreadColour(const QColor& text);

// Marks the fields after a plot command, without stopping anything: a field
// whose text was not read whole gets the warning colour for its palette's text
// and a tooltip that says why; so does one of `finite` whose number is not
// finite. The mark follows the text as it is edited and goes once the text
// reads whole. A warning of the command's own about a field (a step beyond
// what the method keeps stable) marks it the same way until the next command.
class FieldCheck : public QObject {
public:
    FieldCheck(QList<QLineEdit*> fields, const QList<QLineEdit*>& finite, QObject* parent);

    // `warnings`: the command's own, by field; an empty text is none.
    void MarkUnread(const QHash<QLineEdit*, QString>& warnings = {});

private:
    void Update(QLineEdit* field);
    void Unmark(QLineEdit* field);

    QList<QLineEdit*> m_fields;
    QSet<QLineEdit*> m_finite;
    QHash<QLineEdit*, QPalette> m_unmarked; // the marked fields, with their own palette
    // Unmarked fields whose text changed since they were last checked; a
    // marked one is checked again as its text changes.
    QSet<QLineEdit*> m_unchecked;
    QHash<QLineEdit*, QString> m_warnings; // the last command's, none empty
};

} // namespace analysis
