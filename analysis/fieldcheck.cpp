// SPDX-License-Identifier: GPL-3.0-or-later

#include "analysis/fieldcheck.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QLineEdit>
#include <QStringList>

namespace analysis {

namespace {

double RelativeLuminance(const QColor& colour)
{
    const auto linear = [](float channel) {
        return channel <= 0.04045f ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

} // namespace

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double first = RelativeLuminance(a);
    const double second = RelativeLuminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor UnreadColour(const QColor& text)
{
    constexpr double kLeast = 4.5;
    if (ContrastRatio(kUnreadColour, text) >= kLeast)
        return kUnreadColour;
    // Towards whichever of black and white stands further from the text, which
    // is at least 4.58 from any colour; under light text the mark darkens, from
    // its lightness mirrored about the middle.
    const bool lightText = ContrastRatio(text, Qt::black) > ContrastRatio(text, Qt::white);
    const float hue = kUnreadColour.hslHueF();
    const float saturation = kUnreadColour.hslSaturationF();
    float lightness = lightText ? 1.0f - kUnreadColour.lightnessF() : kUnreadColour.lightnessF();
    // Measured as it is drawn, eight bits a channel.
    const auto drawn = [&] { return QColor(QColor::fromHslF(hue, saturation, lightness).rgb()); };
    QColor mark = drawn();
    while (ContrastRatio(mark, text) < kLeast && lightness > 0.0f && lightness < 1.0f) {
        lightness = std::clamp(lightness + (lightText ? -0.01f : 0.01f), 0.0f, 1.0f);
        mark = drawn();
    }
    return mark;
}

FieldCheck::FieldCheck(QList<QLineEdit*> fields, const QList<QLineEdit*>& finite, QObject* parent)
    : QObject(parent)
    , m_fields(std::move(fields))
    , m_finite(finite.cbegin(), finite.cend())
    , m_unchecked(m_fields.cbegin(), m_fields.cend())
{
    for (QLineEdit* field : m_fields) {
        connect(field, &QLineEdit::textChanged, this, [this, field] {
            if (m_unmarked.contains(field))
                Update(field);
            else
                m_unchecked.insert(field);
        });
    }
}

void FieldCheck::MarkUnread(const QHash<QLineEdit*, QString>& warnings)
{
    // A mark depends on the text and the command's warning alone, so a field
    // checked before is checked again only when one of them changed.
    QSet<QLineEdit*> changed = std::exchange(m_unchecked, {});
    for (auto it = m_warnings.cbegin(); it != m_warnings.cend(); ++it)
        changed.insert(it.key());
    m_warnings.clear();
    for (auto it = warnings.cbegin(); it != warnings.cend(); ++it) {
        if (!it.value().isEmpty()) {
            m_warnings.insert(it.key(), it.value());
            changed.insert(it.key());
        }
    }
    for (QLineEdit* field : std::as_const(changed))
        Update(field);
}

void FieldCheck::Update(QLineEdit* field)
{
    QStringList reasons{command::UnreadReason(field->text(), m_finite.contains(field) ? command::FieldNeeds::FiniteNumber : command::FieldNeeds::AnyNumber),
                        m_warnings.value(field)};
    reasons.removeAll(QString());
    if (reasons.isEmpty()) {
        Unmark(field);
        return;
    }
    if (!m_unmarked.contains(field)) {
        m_unmarked.insert(field, field->palette());
        QPalette marked = field->palette();
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            marked.setColor(group, QPalette::Base, UnreadColour(marked.color(group, QPalette::Text)));
        field->setPalette(marked);
    }
    const QString reason = reasons.join(QStringLiteral("\n\n"));
    field->setToolTip(reason);
    field->setAccessibleDescription(reason);
}

void FieldCheck::Unmark(QLineEdit* field)
{
    const auto found = m_unmarked.constFind(field);
    if (found == m_unmarked.constEnd())
        return;
    field->setPalette(*found);
    m_unmarked.erase(found);
    field->setToolTip({});
    field->setAccessibleDescription({});
}

} // namespace analysis
