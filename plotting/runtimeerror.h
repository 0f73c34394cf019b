// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <stdexcept>
#include <string>

namespace plotting {

enum class RunTimeErrorKind {
    InvalidOperation,
    DivisionByZero,
    Overflow,
    SurfaceFailure,
};

// A fault that ends the current command; it says what kind it is.
class RunTimeError : public std::runtime_error {
public:
    explicit RunTimeError(RunTimeErrorKind kind, const std::string& detail = {});

    RunTimeErrorKind kind() const noexcept { return m_kind; }

private:
    RunTimeErrorKind m_kind;
};

const char* KindName(RunTimeErrorKind kind) noexcept;

} // namespace plotting
