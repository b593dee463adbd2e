// Fractional delays: construction, re-basing, exact sums with their inexact
// fallback, comparison, text and stored form.
#include "tsm/tdb/tdb_fractional_delay.h"

#include "platform/gen/gen_math.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"

#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>

namespace {

// Each delay carries a fraction and an absolute number that are derived together at construction
// and then updated separately; later operations do not recompute one from the other. Sums run
// through add, which forms the new fraction in locals and falls back to a zero denominator if that
// fails. Re-basing touches the fraction alone. Comparisons cross-multiply exact operands and use
// the absolute parts when an operand is inexact or a product overflows.
constexpr const char* s_unit = "tsm/tdb/tdb_pll_clock_info";

// a + b and a - b wrapping in 64 bits: absolute parts are not checked.
long long wrap_add(long long a, long long b) {
    return static_cast<long long>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
long long wrap_sub(long long a, long long b) {
    return static_cast<long long>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}

// base * numerator / denominator, truncated toward zero; sets `overflow`
// when the product, or the one quotient that does not fit, overflows.
long long scaled(long long base, long long numerator, long long denominator, bool& overflow) {
    // The separate flag shows this call's own overflow even if the caller's flag was already set.
    // The product itself must fit: base 2^62 with 3/4 overflows although the quotient would not.
    // The denominator must be nonzero.
    bool local = false;
    const long long product = GEN_MATH::multiply_of<long long>(base, numerator, local);
    if (local || (product == LLONG_MIN && denominator == -1)) {
        overflow = true;
        return 0;
    }
    return product / denominator;
}

// A double truncated toward zero into 64 bits; NaN gives 0 and values
// beyond the range the nearest end.
long long truncate_to_int64(double value) {
    if (std::isnan(value)) return 0;
    // The literal rounds to 2^63 as a double, so >= catches the first value the cast could not
    // represent; casting it would be undefined.
    if (value >= 9223372036854775807.0) return LLONG_MAX;
    if (value <= -9223372036854775808.0) return LLONG_MIN;
    return static_cast<long long>(value);
}

}  // namespace

TDB_FRACTIONAL_DELAY::TDB_FRACTIONAL_DELAY(long long numerator, long long denominator, long long base, bool& overflow)
    : m_numerator(numerator), m_denominator(denominator) {
    if (m_denominator == 0) {
        // No fraction to hold, and nothing to divide by.
        make_inexact();
        m_absolute = 0;
        overflow = true;
        return;
    }
    // Reducing first keeps the product in scaled small: 6/8 of 1000 becomes 3 * 1000 / 4 = 750. If
    // scaled still overflows, the fraction stays exact and the absolute part becomes 0.
    GEN_MATH::gcd_simplify<long long>(m_numerator, m_denominator);
    m_absolute = scaled(base, m_numerator, m_denominator, overflow);
}

TDB_FRACTIONAL_DELAY::TDB_FRACTIONAL_DELAY(const BIG_FRACTION& fraction, long long base) {
    if (fraction.get_denominator() != 0) {
        m_numerator = fraction.get_numerator();
        m_denominator = fraction.get_denominator();
        GEN_MATH::gcd_simplify<long long>(m_numerator, m_denominator);
        bool overflow = false;
        m_absolute = scaled(base, m_numerator, m_denominator, overflow);
        if (overflow) MSG_INTERNAL_ERROR::report("overflow == false", "TDB", s_unit, __LINE__);
        return;
    }
    m_numerator = 0;
    // For base 1000 and value 0.3335 this stores denominator 0 and absolute 333. A zero base or
    // value gets denominator 1, so it can still take part in exact sums.
    m_denominator = (base == 0 || fraction.get_value() == 0.0) ? 1 : 0;
    m_absolute = truncate_to_int64(static_cast<double>(base) * fraction.get_value());
}

void TDB_FRACTIONAL_DELAY::modify_base(const TDB_FRACTIONAL_DELAY& ratio) {
    if (!ratio.is_exact()) {
        make_inexact();
        return;
    }
    if (!is_exact()) return;
    // Besides being a shortcut, this keeps a zero fraction exact: the general path would compute a
    // denominator of 0 for it and make it inexact.
    if (&ratio == this) {
        m_numerator = 1;
        m_denominator = 1;
        return;
    }
    // Dividing by a zero ratio, or a quotient that does not fit, leaves no
    // exact fraction.
    bool overflow = false;
    // Dividing by the ratio multiplies by its reciprocal: 3/4 re-based on 3/2 gives 6/12, stored
    // as 1/2. The members stay unchanged until both products are known to fit.
    const long long numerator = GEN_MATH::multiply_of<long long>(m_numerator, ratio.m_denominator, overflow);
    const long long denominator = GEN_MATH::multiply_of<long long>(m_denominator, ratio.m_numerator, overflow);
    if (overflow || denominator == 0) {
        make_inexact();
        return;
    }
    m_numerator = numerator;
    m_denominator = denominator;
    GEN_MATH::gcd_simplify<long long>(m_numerator, m_denominator);
}

void TDB_FRACTIONAL_DELAY::add(const TDB_FRACTIONAL_DELAY& other, int sign) {
    if (is_exact() && other.is_exact()) {
        bool overflow = false;
        long long other_numerator = other.m_numerator;
        if (sign < 0) {
            // LLONG_MIN has no positive counterpart in 64 bits, so negating it counts as an
            // overflow and sends the subtraction down the inexact path.
            if (other_numerator == LLONG_MIN)
                overflow = true;
            else
                other_numerator = -other_numerator;
        }
        long long numerator = 0;
        long long denominator = 0;
        if (!overflow)
            GEN_MATH::add_fractions_of<long long>(m_numerator, m_denominator, other_numerator, other.m_denominator,
                                                  numerator, denominator, overflow);
        if (!overflow) {
            m_numerator = numerator;
            m_denominator = denominator;
            // After the fraction members change, only the absolute part of other is still read, so
            // d += d works although other is then this same object.
            m_absolute = sign < 0 ? wrap_sub(m_absolute, other.m_absolute) : wrap_add(m_absolute, other.m_absolute);
            return;
        }
    }
    make_inexact();
    m_absolute = sign < 0 ? wrap_sub(m_absolute, other.m_absolute) : wrap_add(m_absolute, other.m_absolute);
}

TDB_FRACTIONAL_DELAY& TDB_FRACTIONAL_DELAY::operator+=(const TDB_FRACTIONAL_DELAY& other) {
    add(other, 1);
    return *this;
}

TDB_FRACTIONAL_DELAY& TDB_FRACTIONAL_DELAY::operator-=(const TDB_FRACTIONAL_DELAY& other) {
    add(other, -1);
    return *this;
}

bool operator==(const TDB_FRACTIONAL_DELAY& a, const TDB_FRACTIONAL_DELAY& b) {
    if (&a == &b) return true;
    if (a.is_exact() && b.is_exact()) {
        // Identical parts settle equality without products, so large equal fractions cannot
        // overflow into the absolute comparison. Otherwise 1/-2 and -1/2 match because 1 * 2 == -2
        // * -1.
        if (a.m_numerator == b.m_numerator && a.m_denominator == b.m_denominator) return true;
        bool overflow = false;
        const long long x = GEN_MATH::multiply_of<long long>(a.m_numerator, b.m_denominator, overflow);
        const long long y = GEN_MATH::multiply_of<long long>(a.m_denominator, b.m_numerator, overflow);
        if (!overflow) return x == y;
    }
    return a.m_absolute == b.m_absolute;
}

bool operator<(const TDB_FRACTIONAL_DELAY& a, const TDB_FRACTIONAL_DELAY& b) {
    if (!a.is_exact() || !b.is_exact()) return a.m_absolute < b.m_absolute;
    bool overflow = false;
    const long long x = GEN_MATH::multiply_of<long long>(a.m_numerator, b.m_denominator, overflow);
    const long long y = GEN_MATH::multiply_of<long long>(a.m_denominator, b.m_numerator, overflow);
    if (overflow) return a.m_absolute < b.m_absolute;
    // Cross-multiplying by a negative denominator turns the order round.
    const bool same_sign = (a.m_denominator > 0) == (b.m_denominator > 0);
    // For 1/-2 against 1/4, x is 4 and y is -2; the signs differ, so x > y gives true, as -1/2 <
    // 1/4 requires.
    return same_sign ? x < y : x > y;
}

void TDB_FRACTIONAL_DELAY::pretty_print(std::string& out) const {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%lld %lld/%lld", static_cast<long long>(m_absolute),
                  static_cast<long long>(is_exact() ? m_numerator : 0), static_cast<long long>(m_denominator));
    out = buffer;
}

void TDB_FRACTIONAL_DELAY::operator<<(PDB_BASE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_numerator);
    PDB_XFR_MEMBER(segment, m_denominator);
    PDB_XFR_MEMBER(segment, m_absolute);
    segment.end_object();
}
