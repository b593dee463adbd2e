// An in-memory transport for the tests: values are queued as written and
// read back in order; reading past the end throws std::runtime_error.
#pragma once

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <variant>

#include "ddb/asmmdb/asmmdb.h"

// Keeps written values in one queue, each tagged with its type, and lets every read take the front
// one, so reads must repeat the writes in order and in type. The count check accepts any numbers,
// which leaves count limits untested here.
class ASMMDB_TEST_TRANSPORT final : public ASMMDB_ITRANSPORT {
  public:
    using VALUE = std::variant<std::uint8_t, std::uint32_t, std::int32_t, ASMMDB_SYMBOL, std::string>;

    void write_byte(std::uint8_t value) override { m_values.emplace_back(value); }
    void write_uint32(std::uint32_t value) override { m_values.emplace_back(value); }
    void write_sym(ASMMDB_SYMBOL value) override { m_values.emplace_back(value); }
    void write_str(const std::string& value) override { m_values.emplace_back(value); }
    std::uint8_t read_byte() override { return next<std::uint8_t>(); }
    std::uint32_t read_uint32() override { return next<std::uint32_t>(); }
    std::int32_t read_int32() override { return next<std::int32_t>(); }
    ASMMDB_SYMBOL read_sym() override { return next<ASMMDB_SYMBOL>(); }
    std::string read_str() override { return next<std::string>(); }
    void check_count(std::uint32_t, std::uint32_t) override {}

    std::deque<VALUE> m_values;

  private:
    template <typename T>
    T next() {
        if (m_values.empty()) throw std::runtime_error("end of the recorded stream");
        // A value of another type makes std::get throw std::bad_variant_access, for example a
        // write_uint32 read back by read_int32. The throw comes before the pop, so the value stays
        // in front.
        T value = std::get<T>(m_values.front());
        m_values.pop_front();
        return value;
    }
};
