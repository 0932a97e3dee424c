#pragma once

#include <doctest/doctest.h>

#include <windows.h>

#include <cmath>

namespace test {

// The desktop's message font grown by a factor for as long as this lives, as "Make text
// bigger" does. `flags` SPIF_UPDATEINIFILE keeps it for the user, so that programs started
// meanwhile see it too; without, only this program does.
class BiggerText {
public:
    explicit BiggerText(double factor, UINT flags = 0)
        : m_flags(flags)
    {
        m_saved.cbSize = sizeof m_saved;
        REQUIRE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof m_saved, &m_saved, 0));
        NONCLIENTMETRICSW bigger = m_saved;
        bigger.lfMessageFont.lfHeight = static_cast<LONG>(std::lround(bigger.lfMessageFont.lfHeight * factor));
        REQUIRE(SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof bigger, &bigger, m_flags));
    }
    ~BiggerText() { SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof m_saved, &m_saved, m_flags); }
    BiggerText(const BiggerText&) = delete;
    BiggerText& operator=(const BiggerText&) = delete;

private:
    UINT m_flags;
    NONCLIENTMETRICSW m_saved{};
};

} // namespace test
