// SPDX-License-Identifier: GPL-3.0-or-later

#include "plotting/runtimeerror.h"

namespace plotting {

namespace {
// Builds the text that what() returns from the kind's name and an optional detail: SurfaceFailure
// with "no extent" reads "drawing operation failed: no extent".
std::string Describe(RunTimeErrorKind kind, const std::string& detail)
{
    std::string text = KindName(kind);
    if (!detail.empty())
        text += ": " + detail;
    return text;
}
} // namespace

RunTimeError::RunTimeError(RunTimeErrorKind kind, const std::string& detail)
    : std::runtime_error(Describe(kind, detail))
    , m_kind(kind)
{
}

const char* KindName(RunTimeErrorKind kind) noexcept
{
    switch (kind) {
    case RunTimeErrorKind::InvalidOperation:
        return "invalid operation";
    case RunTimeErrorKind::DivisionByZero:
        return "division by zero";
    case RunTimeErrorKind::Overflow:
        return "overflow";
    case RunTimeErrorKind::SurfaceFailure:
        return "drawing operation failed";
    }
    // Reached only by a value that matches no enumerator, such as one cast from an integer; the
    // caller still gets a valid string.
    return "run-time error";
}

} // namespace plotting
