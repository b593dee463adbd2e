// The text form of BIG_TIME.
#include "platform/gen/big_time.h"

#include <cmath>
#include <cstdio>

// Converts the magnitude to the asked unit in long double, rounds it to the asked decimals, and
// only then prints it.
void BIG_TIME::to_string(std::string* out, int unit, int digits, bool compact) const {
    static const char* const s_names[] = {"s", "ms", "us", "ns", "ps"};
    static const int s_exponents[] = {12, 9, 6, 3, 0};  // picoseconds per unit, as powers of ten
    if (unit < UNIT_S || unit > UNIT_PS) unit = UNIT_PS;
    if (digits < 0) digits = 0;
    if (digits > 12) digits = 12;
    // For 1234 at scale 0 in nanoseconds the exponent is 0 - 3, giving 1.234.
    const long double value =
        static_cast<long double>(m_magnitude) * std::pow(10.0L, static_cast<long double>(m_scale - s_exponents[unit]));
    const long double factor = std::pow(10.0L, static_cast<long double>(digits));
    const long double rounded = std::round(value * factor) / factor;
    char buffer[96];
    // A zero result is printed from a plain 0.0: -1 ps in nanoseconds with no decimals rounds to
    // negative zero, which would otherwise appear as "-0".
    std::snprintf(buffer, sizeof buffer, "%.*Lf%s%s", digits, rounded == 0 ? 0.0L : rounded, compact ? "" : " ",
                  s_names[unit]);
    *out = buffer;
}
