// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// Holds back the toolkit's messages while the application object is made. A
// fatal one, which there means that no platform could be opened (a display
// that cannot be reached), ends the program with `fatalText` on standard error
// and `status`, where the toolkit would abort with its own English lines.
// Once released, what was held goes on to the handler there was before, as
// the toolkit would have written it. One at a time.
class HeldStartMessages {
public:
    HeldStartMessages(const QString& fatalText, int status);
    ~HeldStartMessages();
    HeldStartMessages(const HeldStartMessages&) = delete;
    HeldStartMessages& operator=(const HeldStartMessages&) = delete;
};
