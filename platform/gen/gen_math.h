// GEN_MATH: integer helpers that report overflow instead of wrapping, and
// the exact fraction arithmetic built on them.
//
//     bool overflow = false;
//     long long p = GEN_MATH::multiply_of<long long>(a, b, overflow);   // flag set on overflow, never cleared
//     long long n = 6, d = 8;
//     GEN_MATH::gcd_simplify<long long>(n, d);                           // 3/4
//     GEN_MATH::add_fractions_of<long long>(1, 2, 1, 3, n, d, overflow); // 5/6
//
// The flag is the caller's: a function only ever sets it, so several calls
// may share one flag, which then tells whether any of them overflowed. After
// an overflow the results hold no meaningful value (products wrap).
//
// Fractions keep the signs they are given: gcd_simplify divides numerator
// and denominator by the greatest common divisor of their magnitudes and
// changes no sign; a zero denominator (no fraction) is left as it is.
#pragma once

#include <concepts>
#include <type_traits>

struct GEN_MATH {
    // a * b; sets `overflow` when the product does not fit in T (the result
    // is then the product wrapped to T).
    template <std::signed_integral T>
    static T multiply_of(T a, T b, bool& overflow) {
        T product{};
        if (__builtin_mul_overflow(a, b, &product)) overflow = true;
        return product;
    }
    // a + b; sets `overflow` when the sum does not fit in T.
    template <std::signed_integral T>
    static T add_of(T a, T b, bool& overflow) {
        T sum{};
        if (__builtin_add_overflow(a, b, &sum)) overflow = true;
        return sum;
    }

    // Divides numerator and denominator by their greatest common divisor.
    template <std::signed_integral T>
    static void gcd_simplify(T& numerator, T& denominator) {
        if (denominator == 0) return;
        using U = std::make_unsigned_t<T>;
        U a = magnitude(numerator);
        U b = magnitude(denominator);
        while (b != 0) {
            const U r = a % b;
            a = b;
            b = r;
        }
        if (a <= 1) return;
        numerator = divide_exact(numerator, a);
        denominator = divide_exact(denominator, a);
    }

    // n1/d1 + n2/d2 into result_n/result_d, reduced; sets `overflow` when a
    // step does not fit in T. Both denominators must be non-zero.
    template <std::signed_integral T>
    static void add_fractions_of(T n1, T d1, T n2, T d2, T& result_n, T& result_d, bool& overflow) {
        using U = std::make_unsigned_t<T>;
        // Over the least common multiple of the denominators, so that sums of
        // fractions of one base stay small.
        U a = magnitude(d1);
        U b = magnitude(d2);
        while (b != 0) {
            const U r = a % b;
            a = b;
            b = r;
        }
        const U g = a == 0 ? 1 : a;
        bool local = false;
        const T d1_part = divide_exact(d1, g);
        const T d2_part = divide_exact(d2, g);
        const T denominator = multiply_of(d1_part, d2, local);
        const T numerator = add_of(multiply_of(n1, d2_part, local), multiply_of(n2, d1_part, local), local);
        if (local) {
            overflow = true;
            return;
        }
        result_n = numerator;
        result_d = denominator;
        gcd_simplify(result_n, result_d);
    }

  private:
    template <std::signed_integral T>
    static std::make_unsigned_t<T> magnitude(T v) {
        using U = std::make_unsigned_t<T>;
        return v < 0 ? static_cast<U>(U{0} - static_cast<U>(v)) : static_cast<U>(v);
    }
    // v / g for a divisor g of |v|, computed on magnitudes so that the most
    // negative value divides without overflow.
    template <std::signed_integral T>
    static T divide_exact(T v, std::make_unsigned_t<T> g) {
        using U = std::make_unsigned_t<T>;
        const U m = static_cast<U>(magnitude(v) / g);
        return v < 0 ? static_cast<T>(U{0} - m) : static_cast<T>(m);
    }
};
