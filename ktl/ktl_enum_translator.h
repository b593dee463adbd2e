// KTL_ENUM_TRANSLATOR: the texts of an enumeration's values, both ways.
//
// A translator is a constant table of (value, text) rows; the enumeration's
// owner provides it as a specialisation of ktl_get_translator:
//
//     template <>
//     inline const KTL_ENUM_TRANSLATOR<MY_ENUM>& ktl_get_translator<MY_ENUM>() {
//         static constexpr KTL_ENUM_TRANSLATOR<MY_ENUM>::ROW rows[] = {{MY_A, "a"}, {MY_B, "b"}};
//         static constexpr KTL_ENUM_TRANSLATOR<MY_ENUM> translator(rows);
//         return translator;
//     }
//
//     const auto& t = ktl_get_translator<MY_ENUM>();
//     t.get_string(MY_B);               // "b"
//     if (t.is_valid_string("a")) t.get_enum("a");   // MY_A
//
// Texts compare exactly (byte for byte). A value without a row answers "";
// get_enum of a text without a row answers the first row's value, so ask
// is_valid_string first.
#pragma once

#include <cstddef>
#include <cstring>

template <typename E>
class KTL_ENUM_TRANSLATOR {
  public:
    struct ROW {
        E m_value;
        const char* m_text;
    };

    template <std::size_t N>
    constexpr explicit KTL_ENUM_TRANSLATOR(const ROW (&rows)[N]) : m_rows(rows), m_count(N) {}

    const char* get_string(E value) const {
        for (std::size_t i = 0; i < m_count; ++i) {
            if (m_rows[i].m_value == value) return m_rows[i].m_text;
        }
        return "";
    }

    bool is_valid_string(const char* text) const { return find(text) != nullptr; }

    E get_enum(const char* text) const {
        const ROW* const row = find(text);
        return row != nullptr ? row->m_value : m_rows[0].m_value;
    }

  private:
    const ROW* find(const char* text) const {
        if (text == nullptr) return nullptr;
        for (std::size_t i = 0; i < m_count; ++i) {
            if (std::strcmp(m_rows[i].m_text, text) == 0) return &m_rows[i];
        }
        return nullptr;
    }

    const ROW* m_rows;
    std::size_t m_count;
};

// The translator of E; each enumeration that has texts specialises it.
template <typename E>
const KTL_ENUM_TRANSLATOR<E>& ktl_get_translator();
