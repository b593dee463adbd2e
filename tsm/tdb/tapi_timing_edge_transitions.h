// TAPI_TIMING_EDGE_TRANSITIONS: which of the four transitions of a timing
// edge it has, one bit each in one byte: RR (input rise to output rise) 1,
// RF 2, FR 4, FF 8. The upper four bits carry no meaning; they are kept as
// they are given.
//
//     TAPI_TIMING_EDGE_TRANSITIONS t(TAPI_TIMING_EDGE_TRANSITIONS::RR | TAPI_TIMING_EDGE_TRANSITIONS::FF);
//     std::string text;
//     TAPI_TIMING_EDGE_TRANSITIONS::push_transition_string(text, t.has(TAPI_TIMING_EDGE_TRANSITIONS::RR), "RR");
#pragma once

#include <cstdint>
#include <string>

class TAPI_TIMING_EDGE_TRANSITIONS {
  public:
    enum BIT : std::uint8_t { RR = 1, RF = 2, FR = 4, FF = 8, ALL = 15 };

    constexpr TAPI_TIMING_EDGE_TRANSITIONS() = default;
    constexpr explicit TAPI_TIMING_EDGE_TRANSITIONS(std::uint8_t bits) : m_bits(bits) {}

    constexpr std::uint8_t get_bits() const { return m_bits; }
    constexpr void set_bits(std::uint8_t bits) { m_bits = bits; }
    constexpr bool has(std::uint8_t bit) const { return (m_bits & bit) != 0; }
    constexpr void set(std::uint8_t bit, bool on) { m_bits = on ? (m_bits | bit) : (m_bits & ~bit); }
    // The four transition bits only.
    constexpr std::uint8_t transitions() const { return m_bits & ALL; }
    constexpr bool operator==(const TAPI_TIMING_EDGE_TRANSITIONS&) const = default;

    // Appends nothing when `present` is false; otherwise a "," when the text
    // is not empty, then the name.
    static void push_transition_string(std::string& text, bool present, const char* name) {
        if (!present) return;
        if (!text.empty()) text += ',';
        text += name;
    }
    // The names of the set bits joined by ",", in the order RR, RF, FR, FF.
    std::string to_string() const {
        std::string text;
        push_transition_string(text, has(RR), "RR");
        push_transition_string(text, has(RF), "RF");
        push_transition_string(text, has(FR), "FR");
        push_transition_string(text, has(FF), "FF");
        return text;
    }

  private:
    std::uint8_t m_bits = 0;
};
