// KTL_ENUM_BASE: a holder of one enumeration value as a plain 32-bit integer.
//
// Code that reads an enumeration without knowing its type (the keyed member
// access of configurable objects, the atom parameter readers) passes a holder
// and reads the integer back:
//
//     KTL_ENUM_BASE value;                       // 0
//     if (record->get_enum_data(key, &value)) use(value.get_value());
//
// Typed enumerations derive from it; the destructor is virtual for them.
#pragma once

#include <cstdint>

class KTL_ENUM_BASE {
  public:
    KTL_ENUM_BASE() = default;
    explicit KTL_ENUM_BASE(std::int32_t value) : m_value(value) {}
    virtual ~KTL_ENUM_BASE() = default;
    KTL_ENUM_BASE(const KTL_ENUM_BASE&) = default;
    KTL_ENUM_BASE& operator=(const KTL_ENUM_BASE&) = default;

    std::int32_t get_value() const { return m_value; }
    void set_value(std::int32_t value) { m_value = value; }

  private:
    std::int32_t m_value = 0;
};
