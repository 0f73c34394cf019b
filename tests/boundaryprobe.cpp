// SPDX-License-Identifier: GPL-3.0-or-later

// A module built as the analysis module is, that calls the program's atomic
// save. Only the test that expects its link to fail builds it: a temp file it
// made would not be known to the program's signal thread.
#include <QIODevice>
#include <QString>

#include "output/savefile.h"

extern "C" Q_DECL_EXPORT bool control_fase_scr_boundary_probe(const QString& path)
{
    return output::SaveAtomically(path, [](QIODevice& /*device*/) { return true; }).written;
}
