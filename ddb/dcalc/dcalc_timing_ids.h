// Interned names and ids of a block timing model.
//
// Model
// -----
// A model names everything it holds by small integer ids. The text of an id
// lives in a DCALC_TIMING_STRING_DATABASE, which interns texts: ids are
// 0, 1, 2, ... in the order texts were first interned, with no gaps; each
// text has one id and each id one text (byte-wise, case-sensitive); nothing
// is removed. A model has two: `m_string_database` for module, pin and
// sub-instance names (one text, one id, whatever it names: a module and a pin
// called "clk" have the same id value), and `m_instance_name_db` for full
// instance names.
//
// Every id is a DCALC_TIMING_ID: one 32-bit signed value, -1 invalid (and the
// default), printed as the empty text. The id types say what the value
// indexes:
//   DCALC_TIMING_BLOCK_ID        a module: string id of its name
//   DCALC_TIMING_PIN_ID          a pin of a module: string id of its name
//   DCALC_TIMING_SUBINSTANCE_ID  a child inside a module: string id of its local name
//   DCALC_INSTANCE_ID            an instance of the flattened hierarchy: index of the
//                                model's instance vector and string id of its full name
//   DCALC_PORT_ID                a pin instance: index of the model's pin-instance vector
// DCALC_TIMING_EDGE_PIN_ID is a pin seen from inside a module: (sub-instance
// or -1 for the module's own pin, pin), printed "sub/pin" or "pin". Names are
// joined with a single "/", never escaped.
//
//     DCALC_TIMING_STRING_DATABASE names;
//     DCALC_TIMING_SUBINSTANCE_ID ff(names.create_id("ff0"));
//     DCALC_TIMING_PIN_ID d(names.create_id("d"));
//     DCALC_TIMING_EDGE_PIN_ID(ff, d).get_str(names);       // "ff0/d"
//     names.get_id("ff0");                                  // 0, without allocating; -1 when absent
//
// Only the text-to-id table is persisted (m_string_id_hash); the id-to-text
// slots refer to the table's entries and are rebuilt after a load. A table is
// written while its model is built and read-only afterwards, so it may be read
// from several threads. Internal errors carry module "DCALC" and unit
// "ddb/dcalc/dcalc_timing_modules".
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ddb/dcalc/dcalc_fwd.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "platform/pdb/pdb_fwd.h"

class DCALC_TIMING_STRING_DATABASE {
  public:
    DCALC_TIMING_STRING_DATABASE() = default;
    DCALC_TIMING_STRING_DATABASE(const DCALC_TIMING_STRING_DATABASE&) = delete;
    DCALC_TIMING_STRING_DATABASE& operator=(const DCALC_TIMING_STRING_DATABASE&) = delete;

    // The id of the text, interning it first when it is new; a null text is
    // an internal error "string".
    int create_id(const char* string);
    int create_id(std::string_view string);
    // The id of an interned text, or -1; allocates nothing.
    int get_id(std::string_view string) const {
        const auto it = m_string_id_hash.find_as(string);
        return it == m_string_id_hash.end() ? -1 : it->second;
    }
    bool has_id(std::string_view string) const { return get_id(string) != -1; }
    bool has_id(int id) const {
        return id >= 0 && id < static_cast<int>(m_id_to_string.size()) && m_id_to_string[id] != nullptr;
    }
    // The text of an interned id (not range-checked).
    const std::string& get_string(int id) const { return *m_id_to_string[id]; }
    // The number of interned texts.
    int size() const { return static_cast<int>(m_id_to_string.size()); }

    // Stored form: the text-to-id table; reading rebuilds the id-to-text
    // index from it.
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DCALC_TIMING_STRING_DATABASE> s_thunk;

    KTL_HASH_LITE<std::string, int> m_string_id_hash;
    std::vector<const std::string*> m_id_to_string;
};

class DCALC_TIMING_ID {
  public:
    constexpr DCALC_TIMING_ID() noexcept = default;
    constexpr explicit DCALC_TIMING_ID(int id) noexcept : m_id(id) {}

    constexpr bool is_valid() const noexcept { return m_id != -1; }
    constexpr int get_int_data() const noexcept { return m_id; }
    constexpr int get_id_in_str_db() const noexcept { return m_id; }

    // "" for -1, else the id's text in `db` (the table the id belongs to).
    const std::string& get_str(const DCALC_TIMING_STRING_DATABASE& db) const;
    // Interns "<this text>/<other's text>" in `db` and returns its id.
    int create_concatenated_str_in_db(DCALC_TIMING_STRING_DATABASE& db, const DCALC_TIMING_ID& other) const;

    constexpr bool operator==(const DCALC_TIMING_ID& other) const noexcept = default;
    constexpr auto operator<=>(const DCALC_TIMING_ID& other) const noexcept = default;

    // The hashing policy of tables keyed by ids: the value as unsigned 32-bit.
    static std::uint32_t hash(const DCALC_TIMING_ID& id) noexcept { return static_cast<std::uint32_t>(id.m_id); }
    static bool equal(const DCALC_TIMING_ID& a, const DCALC_TIMING_ID& b) noexcept { return a.m_id == b.m_id; }

  protected:
    std::int32_t m_id = -1;
};

#define DCALC_TIMING_ID_TYPE(NAME)              \
    class NAME : public DCALC_TIMING_ID {       \
      public:                                   \
        using DCALC_TIMING_ID::DCALC_TIMING_ID; \
    };                                          \
    static_assert(sizeof(NAME) == 4, #NAME " is one 32-bit value")
DCALC_TIMING_ID_TYPE(DCALC_TIMING_BLOCK_ID);
DCALC_TIMING_ID_TYPE(DCALC_TIMING_PIN_ID);
DCALC_TIMING_ID_TYPE(DCALC_TIMING_SUBINSTANCE_ID);
DCALC_TIMING_ID_TYPE(DCALC_INSTANCE_ID);
DCALC_TIMING_ID_TYPE(DCALC_PORT_ID);
#undef DCALC_TIMING_ID_TYPE

class DCALC_TIMING_EDGE_PIN_ID {
  public:
    constexpr DCALC_TIMING_EDGE_PIN_ID() noexcept = default;
    constexpr DCALC_TIMING_EDGE_PIN_ID(DCALC_TIMING_SUBINSTANCE_ID parent_inst, DCALC_TIMING_PIN_ID pin) noexcept
        : m_parent_inst(parent_inst), m_pin(pin) {}

    // "<sub-instance>/<pin>", or "<pin>" for a pin of the module itself;
    // m_pin must be valid.
    std::string get_str(const DCALC_TIMING_STRING_DATABASE& db) const;

    constexpr bool operator==(const DCALC_TIMING_EDGE_PIN_ID& other) const noexcept = default;

    DCALC_TIMING_SUBINSTANCE_ID m_parent_inst;
    DCALC_TIMING_PIN_ID m_pin;

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DCALC_TIMING_EDGE_PIN_ID> s_thunk;
};
static_assert(sizeof(DCALC_TIMING_EDGE_PIN_ID) == 8, "an edge pin id is two 32-bit values");
