// SPDX-License-Identifier: GPL-3.0-or-later

#include "command/stepcount.h"

#include <QChar>

namespace command {

QString StepCount(double count)
{
    // Negated so that NaN comes here too.
    if (!(count < 1e15))
        return QString::number(count, 'g', 6);
    QString digits = QString::number(count, 'f', 0);
    if (digits.size() > 4) {
        // Going from the right keeps the remaining positions valid: 70774783 is split at 5, then
        // at 2.
        for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
            digits.insert(at, QChar(0x202F));
    }
    return digits;
}

} // namespace command
