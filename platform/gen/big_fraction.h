// BIG_FRACTION: a ratio held both as an exact fraction of two 64-bit
// integers, while one is known, and as a double.
//
//     BIG_FRACTION half(1, 2);        // exact: 1/2, value 0.5
//     BIG_FRACTION duty(0.3);         // from a double: no exact fraction (denominator 0), value 0.3
//     if (duty.is_exact()) use(duty.get_numerator(), duty.get_denominator());
//     double v = duty.get_value();
//
// A fraction made from numerator and denominator keeps them as given (no
// reduction); a zero denominator gives the inexact value 0.0. Records store
// it through its own operator<< as "m_numerator", "m_denominator" (64-bit
// integers) and "m_value" (a double).
#pragma once

#include <cstdint>

class BIG_FRACTION {
  public:
    constexpr BIG_FRACTION() = default;
    constexpr explicit BIG_FRACTION(double value) : m_value(value) {}
    constexpr BIG_FRACTION(std::int64_t numerator, std::int64_t denominator)
        : m_numerator(denominator != 0 ? numerator : 0),
          m_denominator(denominator),
          m_value(denominator != 0 ? static_cast<double>(numerator) / static_cast<double>(denominator) : 0.0) {}

    constexpr std::int64_t get_numerator() const { return m_numerator; }
    // 0 when the value is not an exact fraction.
    constexpr std::int64_t get_denominator() const { return m_denominator; }
    constexpr double get_value() const { return m_value; }
    constexpr bool is_exact() const { return m_denominator != 0; }

    constexpr bool operator==(const BIG_FRACTION&) const = default;

    // The stored form (both directions).
    template <class SEGMENT>
    void operator<<(SEGMENT& segment) {
        segment.begin_group();
        segment.set_member("m_numerator", __LINE__);
        segment.xfr_int64(&m_numerator);
        segment.set_member("m_denominator", __LINE__);
        segment.xfr_int64(&m_denominator);
        segment.set_member("m_value", __LINE__);
        segment.xfr_double(&m_value);
        segment.end_group();
    }

  private:
    std::int64_t m_numerator = 0;
    std::int64_t m_denominator = 0;
    double m_value = 0.0;
};
