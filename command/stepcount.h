// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace command {

// A step count in prose, with digit groups from five digits on: a narrow
// no-break space between them, since the point is the decimal separator
// everywhere else in the program ("70 774 783"); from 10^15 on, in
// exponent form ("1e+20"). The window's progress and the command line's say it alike.
QString StepCount(double count);

} // namespace command
