// CDB_LUTMASK: the truth table of a look-up table with up to six inputs, as
// the atom interface passes it by value (bit i is the output for the input
// combination i, input k being bit k of i).
//
//     CDB_LUTMASK mask(2, 0x8);     // a two-input AND: only combination 3 is 1
//     mask.invert_input(0);         // AND of !a and b: 0x4
//     mask.get_value();             // 0x4
//     mask.make_independent_of(1);  // the cofactor b = 1 over input a alone: !a, 0x1
//
// Cofactors drop one input: make_independent_of(i) fixes input i high,
// make_independent_of_bar(i) fixes it low, and the inputs above i move down
// by one. Masks made by these operations hold no bits above their 2^n bits,
// so equal functions of equal input counts compare equal.
#pragma once

#include <cstdint>

class CDB_LUTMASK {
  public:
    constexpr CDB_LUTMASK() = default;
    constexpr explicit CDB_LUTMASK(unsigned num_inputs, std::uint64_t value = 0)
        : m_value(value), m_num_inputs(num_inputs) {}

    constexpr unsigned get_num_inputs() const { return m_num_inputs; }
    constexpr std::uint64_t get_value() const { return m_value; }
    constexpr void set_value(std::uint64_t value) { m_value = value; }

    // The mask of the same function with input `input` inverted: the two
    // halves selected by that input are exchanged (the mask is mirrored in
    // it). The function does not depend on an input at or beyond the input
    // count, so inverting one of those leaves the mask unchanged. Bits above
    // the 2^n bits of an n-input mask are cleared.
    constexpr void invert_input(unsigned input) {
        if (input < m_num_inputs && input < 6) {
            const unsigned shift = 1u << input;
            const std::uint64_t low = s_input_clear[input];
            m_value = ((m_value & low) << shift) | ((m_value >> shift) & low);
        }
        if (m_num_inputs < 6) m_value &= (std::uint64_t{1} << (1u << m_num_inputs)) - 1;
    }

    // The cofactors with input `input` fixed high or low: n - 1 inputs. An
    // input at or beyond the input count is no input: the mask stays.
    constexpr CDB_LUTMASK make_independent_of(unsigned input) const { return cofactor(input, true); }
    constexpr CDB_LUTMASK make_independent_of_bar(unsigned input) const { return cofactor(input, false); }
    // Whether the function does not depend on input `input`.
    constexpr bool is_independent_of(unsigned input) const {
        return input >= m_num_inputs || make_independent_of(input) == make_independent_of_bar(input);
    }
    // The mask of `num_inputs` inputs whose output is input `input`.
    static constexpr CDB_LUTMASK imask(unsigned num_inputs, unsigned input) {
        std::uint64_t value = 0;
        const unsigned n = num_inputs < 6 ? num_inputs : 6;
        for (unsigned j = 0; j < (1u << n); ++j) {
            if (input < n && ((j >> input) & 1u) != 0) value |= std::uint64_t{1} << j;
        }
        return CDB_LUTMASK(num_inputs, value);
    }
    // Constant 1 and constant 0 over the mask's 2^n combinations.
    constexpr bool is_vcc() const { return (m_value & used_bits()) == used_bits(); }
    constexpr bool is_gnd() const { return (m_value & used_bits()) == 0; }

    constexpr bool operator==(const CDB_LUTMASK&) const = default;

  private:
    constexpr std::uint64_t used_bits() const {
        return m_num_inputs >= 6 ? ~std::uint64_t{0} : (std::uint64_t{1} << (1u << m_num_inputs)) - 1;
    }
    constexpr CDB_LUTMASK cofactor(unsigned input, bool high) const {
        if (input >= m_num_inputs || input >= 6) return *this;
        const unsigned n = m_num_inputs - 1;
        std::uint64_t value = 0;
        for (unsigned j = 0; j < (1u << n); ++j) {
            const unsigned low = j & ((1u << input) - 1);
            const unsigned index = low | (high ? 1u << input : 0u) | ((j >> input) << (input + 1));
            if (((m_value >> index) & 1u) != 0) value |= std::uint64_t{1} << j;
        }
        return CDB_LUTMASK(n, value);
    }

    // Per input: the bits of the combinations in which that input is 0.
    static constexpr std::uint64_t s_input_clear[6] = {
        0x5555555555555555ull, 0x3333333333333333ull, 0x0F0F0F0F0F0F0F0Full,
        0x00FF00FF00FF00FFull, 0x0000FFFF0000FFFFull, 0x00000000FFFFFFFFull,
    };

    std::uint64_t m_value = 0;
    unsigned m_num_inputs = 0;
};

// The LUT masks an atom had before any change, per output.
class CDB_LUTMASK_MAP;
