// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace analysis {

// Where a command's values came from, for the text that says so.
enum class Source { Fields,
                    PlotCommand };

} // namespace analysis
