// TDB_FRACTIONAL_DELAY: one delay held two ways at once, as an absolute
// integer and, while exact arithmetic allows, as an exact fraction of the
// base period it was built for.
//
// Model
// -----
//   exact state     m_denominator != 0: the delay is m_numerator/m_denominator
//                   of its base, and m_absolute is base * fraction truncated
//                   toward zero;
//   inexact state   m_denominator == 0 (and m_numerator 0): only m_absolute
//                   holds the delay.
// A value falls back to the inexact state when a fraction cannot be kept:
// an overflow while adding, subtracting or re-basing, or a source fraction
// known only as a double. Every operation is defined in both states; the
// absolute parts are always carried along (added and subtracted wrapping in
// 64 bits, never checked).
//
//     bool overflow = false;
//     TDB_FRACTIONAL_DELAY d(6, 8, 1000, overflow);   // 3/4, absolute 750
//     d += TDB_FRACTIONAL_DELAY(1, 4, 1000, overflow); // 1/1, absolute 1000
//     std::string s;
//     d.pretty_print(s);                               // "1000 1/1"
//
// Denominators may be negative; comparisons take their sign into account.
// The default value is the exact zero 0/1. The value owns nothing and is
// copied by value; its stored form is "m_numerator", "m_denominator",
// "m_absolute" (signed 64-bit each, `long long` as GEN_MATH takes them).
#pragma once

#include "platform/gen/big_fraction.h"
#include "platform/pdb/pdb_fwd.h"

#include <cstdint>
#include <string>

class TDB_FRACTIONAL_DELAY {
  public:
    TDB_FRACTIONAL_DELAY() = default;
    // numerator/denominator of `base`, reduced; an overflow of the absolute
    // part sets `overflow` (never cleared here) and leaves the absolute part
    // without meaning. A zero denominator gives the inexact zero and sets
    // `overflow`.
    TDB_FRACTIONAL_DELAY(long long numerator, long long denominator, long long base, bool& overflow);
    // `fraction` of `base`: exact when the fraction is (an overflow of the
    // absolute part is the internal error "overflow == false"); otherwise
    // inexact with the absolute part base * value, unless the base or the
    // value is 0, which gives the exact zero.
    TDB_FRACTIONAL_DELAY(const BIG_FRACTION& fraction, long long base);

    // Re-expresses the fraction relative to ratio * (old base): the fraction
    // is divided by the ratio's; the absolute part stays.
    void modify_base(const TDB_FRACTIONAL_DELAY& ratio);

    TDB_FRACTIONAL_DELAY& operator+=(const TDB_FRACTIONAL_DELAY& other);
    TDB_FRACTIONAL_DELAY& operator-=(const TDB_FRACTIONAL_DELAY& other);

    // "absolute numerator/denominator" ("250 0/0" for an inexact 250).
    void pretty_print(std::string& out) const;

    bool is_exact() const { return m_denominator != 0; }
    long long get_numerator() const { return m_numerator; }
    long long get_denominator() const { return m_denominator; }
    long long get_absolute() const { return m_absolute; }

    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TDB_FRACTIONAL_DELAY> s_thunk;

  private:
    void make_inexact() {
        m_numerator = 0;
        m_denominator = 0;
    }
    // Adds sign * other (sign 1 or -1).
    void add(const TDB_FRACTIONAL_DELAY& other, int sign);

    long long m_numerator = 0;
    long long m_denominator = 1;
    long long m_absolute = 0;

    friend bool operator==(const TDB_FRACTIONAL_DELAY& a, const TDB_FRACTIONAL_DELAY& b);
    friend bool operator<(const TDB_FRACTIONAL_DELAY& a, const TDB_FRACTIONAL_DELAY& b);
};

// Equal fractions (exact values), else equal absolute parts.
bool operator==(const TDB_FRACTIONAL_DELAY& a, const TDB_FRACTIONAL_DELAY& b);
// The smaller fraction (exact values), else the smaller absolute part; equal
// fractions are never less, whatever their absolute parts.
bool operator<(const TDB_FRACTIONAL_DELAY& a, const TDB_FRACTIONAL_DELAY& b);
inline TDB_FRACTIONAL_DELAY operator+(TDB_FRACTIONAL_DELAY a, const TDB_FRACTIONAL_DELAY& b) { return a += b; }
inline TDB_FRACTIONAL_DELAY operator-(TDB_FRACTIONAL_DELAY a, const TDB_FRACTIONAL_DELAY& b) { return a -= b; }
