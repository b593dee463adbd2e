// CDB_LUTMASK: the truth table of a look-up table with up to six inputs, as
// the atom interface passes it by value (bit i is the output for the input
// combination i).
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

    constexpr bool operator==(const CDB_LUTMASK&) const = default;

  private:
    std::uint64_t m_value = 0;
    unsigned m_num_inputs = 0;
};

// The LUT masks an atom had before any change, per output.
class CDB_LUTMASK_MAP;
