// Configuration bit settings of the device database.
//
// A DB_BIT_SETTING names one configuration bit of the device and the value it
// is set to; it is a plain value, copied whole. A DB_BIT_SETTING_ARRAY_SHELL
// is the growable array of such settings that routing-element nodes carry
// (begin, end and capacity, as a vector):
//
//     DB_BIT_SETTING_ARRAY_SHELL settings;
//     settings.reserve(1);
//     settings.push_back(DB_BIT_SETTING(1234u, 1));
//     for (const DB_BIT_SETTING& s : settings) ... s.m_bit, s.m_value ...
//
// The array shell is persisted through its own entry
// (DB_BIT_SETTING_ARRAY_SHELL::s_thunk, registered by the device database when
// it is loaded): the number of settings, then each setting's bit (32-bit) and
// value (8-bit), in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/pdb/pdb_fwd.h"

class DB_BIT_SETTING {
  public:
    DB_BIT_SETTING() = default;
    DB_BIT_SETTING(std::uint32_t bit, std::uint8_t value) : m_bit(bit), m_value(value) {}

    bool operator==(const DB_BIT_SETTING&) const = default;

    // The stored form of one setting inside the array's collection.
    void operator<<(PDB_BASE_SEGMENT& segment);

    std::uint32_t m_bit = 0;   // the configuration bit
    std::uint8_t m_value = 0;  // the value it is set to
};

class DB_BIT_SETTING_ARRAY_SHELL {
  public:
    using iterator = std::vector<DB_BIT_SETTING>::iterator;
    using const_iterator = std::vector<DB_BIT_SETTING>::const_iterator;

    std::size_t size() const { return m_settings.size(); }
    bool empty() const { return m_settings.empty(); }
    std::size_t capacity() const { return m_settings.capacity(); }
    void reserve(std::size_t count) { m_settings.reserve(count); }
    void clear() { m_settings.clear(); }
    void push_back(const DB_BIT_SETTING& setting) { m_settings.push_back(setting); }

    DB_BIT_SETTING& operator[](std::size_t index) { return m_settings[index]; }
    const DB_BIT_SETTING& operator[](std::size_t index) const { return m_settings[index]; }
    iterator begin() { return m_settings.begin(); }
    iterator end() { return m_settings.end(); }
    const_iterator begin() const { return m_settings.begin(); }
    const_iterator end() const { return m_settings.end(); }

    bool operator==(const DB_BIT_SETTING_ARRAY_SHELL&) const = default;

    // Stored form, both directions.
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DB_BIT_SETTING_ARRAY_SHELL> s_thunk;

  private:
    std::vector<DB_BIT_SETTING> m_settings;
};
