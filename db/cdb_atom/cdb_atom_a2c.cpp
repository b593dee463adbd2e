// A2C metadata, lutmasks and mappings of atoms and terminals, with the
// process-wide caches of their trait definitions.

#include "db/cdb_atom/cdb_atom_a2c.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "dni/dtrait/dtrait_fixed_hash.h"
#include "ktl/ktl_concurrent_trivial_dense_hash.h"
#include "platform/gen/ktl_ctti.h"
#include "platform/dtrait/dtrait_trait_table.h"
#include "platform/ksym/ksym.h"

// Stores symbol values and 64-bit masks on atoms and terminals as dynamic traits, and keeps lists
// of port symbols on terminals. An operation turns its key into a trait definition, then reads,
// sets or resets the trait through that definition. Metadata keys come from a fixed set, so their
// definitions sit in one complete read-only map per class; lutmask keys are open-ended, so theirs
// are collected in a growing concurrent cache. The whole-atom lutmask operations walk that cache
// and see only the keys in it, so definitions that reached the trait table another way must first
// be synchronised into it. Two atomic counters per atom follow each change between "no value" and
// "has a value".
#define CDB_ATOM_SOURCE_UNIT "db/cdb_atom/cdb_atom_sys"

namespace {

using DEFINITION = DTRAIT::DETAIL::DEFINITION;
// The kind chosen here fixes how a value is stored: metadata as the text of the value symbol's
// full name, lutmasks as an integer. Every get, set and reset of a trait must use the same kind
// its definition was created with.
constexpr DTRAIT::TYPE_ENUM s_metadata_kind = DTRAIT::TYPE_ENUM::STRING;
constexpr DTRAIT::TYPE_ENUM s_lutmask_kind = DTRAIT::TYPE_ENUM::LONG;
constexpr std::uint32_t s_a2c_category = 1;
constexpr const char* s_metadata_group = "A2C_METADATA";
constexpr const char* s_lutmask_group = "A2C_LUTMASK";

// ------------------------------------------------------------ supported commands

const char* const s_bcm_commands[] = {
    "USE_WIRELUT",       "ALLOW_LEIM_SHARING", "LAB_INTERNAL_CLOCK_ROUTING", "FF_CLOCK_PULSE_WIDTH", "LUT_MODE",
    "DEDICATED_DATA_IN", "DEDICATED_SDATA",    "DEDICATED_DATA_A",           "DEDICATED_DATA_B",     "DEDICATED_DATA_C",
    "DEDICATED_DATA_D",  "DEDICATED_DATA_E",   "DEDICATED_DATA_F",           "DEDICATED_DATA_G",     "DEDICATED_DATA_H",
};
// These names live in a different symbol namespace from the list above, so a key built from one of
// them in the BCM namespace is not a supported key. Adding a name here also adds one metadata
// definition per class, since the definition maps are built by walking the combined set.
const char* const s_atom_metadata_commands[] = {
    "LOCATION_LOCK",
    "LUTMASK",
    "REFCLK0",
    "REFCLK1",
    "REFCLK2",
    "REFCLK3",
    "PLL_CASCADE_IN",
    "CORE_REFCLK",
    "LVDSCLK0",
    "LVDSCLK1",
    "LOADEN0",
    "LOADEN1",
    "EXTCLK_OUTPUT0",
    "EXTCLK_OUTPUT1",
    "COUNTER0",
    "COUNTER1",
    "COUNTER2",
    "COUNTER3",
    "COUNTER4",
    "COUNTER5",
    "COUNTER6",
    "COUNTER7",
    "COUNTER8",
    "WIRELUT_LOCATION",
    "EXCLUSIVE_ALE_GROUP",
    "SCLK_REGIONS",
    "RETIMER_NO_TOUCH",
    "REGISTER_PACKED",
    "SECTOR_LEVEL_CLK_GATE_GROUP",
    "SECTOR_LEVEL_CLK_GATE",
    "P2C_HIPI",
    "PMUX",
    "RR_CLOUD",
    "EMIF",
    "EMIF_HIPI",
    "FF_QFB",
    "SPaR_NO_TOUCH",
    "WIRELUT_PORTS",
};

const DTRAIT::FIXED_HASH_SET<KSYM>& a2c_supported_bcm_commands() {
    // The function-local static is built once, even when several threads arrive together, and is
    // never changed afterwards, so readers need no lock.
    static const DTRAIT::FIXED_HASH_SET<KSYM> s_set = [] {
        std::vector<KSYM> commands;
        for (const char* name : s_bcm_commands) commands.push_back(KSYM::use(KSYM::from_id(KSYM_NAMESPACE_BCM), name));
        for (const char* name : s_atom_metadata_commands) {
            commands.push_back(KSYM::use(KSYM::from_id(KSYM_NAMESPACE_ATOM_METADATA), name));
        }
        return DTRAIT::FIXED_HASH_SET<KSYM>(commands.begin(), commands.end());
    }();
    return s_set;
}

// Built when the library is loaded, as the supported set must be.
[[maybe_unused]] const bool s_supported_set_built = (a2c_supported_bcm_commands(), true);

// ------------------------------------------------------------ definitions

enum class A2C_TRAIT_TYPE { METADATA = 0, LUTMASK = 1 };

// Only the two specialisations below have a body. Asking for any other pairing, such as lutmasks
// of a terminal class, fails to compile.
template <A2C_TRAIT_TYPE TRAIT_TYPE, typename T>
class A2C_DEFINITIONS;

// The metadata definitions of class T: one per supported command, built
// completely on first use and read-only afterwards.
template <typename T>
class A2C_DEFINITIONS<A2C_TRAIT_TYPE::METADATA, T> {
  public:
    using MAP = DTRAIT::FIXED_HASH_MAP<KSYM, DEFINITION>;

    // Each class T gets its own static map, so the same command leads to different definitions for
    // an atom, an input terminal and an output terminal. The map is filled inside the initialiser
    // and no caller can see it half built.
    static const MAP& get_instance() {
        static const MAP s_map = [] {
            DTRAIT::TRAIT_TABLE& table = DTRAIT::GLOBAL_TRAIT_TABLE_ACCESSOR::get();
            std::vector<MAP::ENTRY> entries;
            for (KSYM command : a2c_supported_bcm_commands()) {
                // The trait name combines category, group and the command's full name, including
                // its namespace, so equal short names in two namespaces stay apart. Find-or-create
                // lets a definition already in the table be used again; whether it was new does
                // not matter here.
                auto [definition, created] = table.find_or_create_definition_impl<s_metadata_kind>(
                    KTL::CTTI::type_id<T>(), DCL_TRAIT_NAME(s_a2c_category, s_metadata_group, command.get_full_name()),
                    DTRAIT::DEFINITION_ATTRIBUTES{});
                (void)created;
                entries.push_back({command, definition});
            }
            return MAP(entries.begin(), entries.end());
        }();
        return s_map;
    }

    // The definition of a supported command key; any other key is an
    // internal error "opt".
    static const DEFINITION& lookup(KSYM key) {
        // The returned reference points into the static map, so callers may hold it across later
        // calls. Nothing is created for an unknown key, unlike the lutmask lookup, which accepts
        // new keys.
        const typename MAP::ENTRY* entry = get_instance().find(key);
        CDB_ATOM_CHECK(entry != nullptr, "opt");
        return entry->value;
    }
};

// The lutmask definitions of atoms: a cache from the key symbol's id to the
// definition id, filled on demand and by the synchronisation.
template <>
class A2C_DEFINITIONS<A2C_TRAIT_TYPE::LUTMASK, CDB_ATOM_NODE> {
  public:
    using CACHE = KTL::CONCURRENT_TRIVIAL_DENSE_HASH<std::uint32_t, DTRAIT::GLOBAL_DEFINITION<CDB_ATOM_NODE>>;

    // The single cache is shared by all atoms and threads. An entry says only that a definition
    // exists for the key, not that some atom holds a value for it.
    static CACHE& cache() {
        static CACHE s_cache;
        return s_cache;
    }

    // An id of 0 marks an entry without a definition, so it is refused before it can be turned
    // into one and used for trait access.
    static DEFINITION definition_of(const DTRAIT::GLOBAL_DEFINITION<CDB_ATOM_NODE>& cached) {
        CDB_ATOM_CHECK(cached.id() != 0, "m_id != 0");
        return cached.definition();
    }

    // A hit returns straight from the cache. A miss asks the trait table and then records the
    // answer, so the next call with this key is a hit. Two threads may miss on the same key at
    // once; this relies on the table giving both the same definition for the same name.
    static DEFINITION get_definition(KSYM key) {
        CACHE& definitions = cache();
        if (std::optional<DTRAIT::GLOBAL_DEFINITION<CDB_ATOM_NODE>> hit = definitions.find(key.get_id())) {
            return definition_of(*hit);
        }
        auto [definition, created] =
            DTRAIT::GLOBAL_TRAIT_TABLE_ACCESSOR::get().find_or_create_definition_impl<s_lutmask_kind>(
                KTL::CTTI::type_id<CDB_ATOM_NODE>(),
                DCL_TRAIT_NAME(s_a2c_category, s_lutmask_group, key.get_full_name()), DTRAIT::DEFINITION_ATTRIBUTES{});
        (void)created;
        // The cached form is meant for definitions of the global table, so one from another table
        // must be stopped before it is wrapped and stored.
        CDB_ATOM_CHECK(definition.table_id() == DEFINITION::global_table_id(), "m_table_id == global_table_id()");
        definitions.insert(key.get_id(), DTRAIT::GLOBAL_DEFINITION<CDB_ATOM_NODE>(definition));
        return definition;
    }
};

template <typename T>
using METADATA_DEFINITIONS = A2C_DEFINITIONS<A2C_TRAIT_TYPE::METADATA, T>;
using LUTMASK_DEFINITIONS = A2C_DEFINITIONS<A2C_TRAIT_TYPE::LUTMASK, CDB_ATOM_NODE>;

// ------------------------------------------------------------ counters

void a2c_count_up(std::uint32_t& counter) { std::atomic_ref<std::uint32_t>(counter).fetch_add(1); }

// Lowers the counter by one; a counter at 0 is an internal error and stays 0.
void a2c_count_down(std::uint32_t& counter) {
    // The counter is a plain integer field, so every access that may run beside another has to go
    // through an atomic reference like this one.
    std::atomic_ref<std::uint32_t> ref(counter);
    std::uint32_t prev = ref.load();
    do {
        // The check sits inside the loop because a failed exchange reloads prev with the current
        // value, which may have dropped to 0 meanwhile. With prev at 1 the exchange stores 0; with
        // prev at 0 the check stops before the subtraction could wrap to 4294967295. A plain
        // atomic subtraction would notice only after the wrap.
        CDB_ATOM_CHECK(prev != 0, "prev != 0");
    } while (!ref.compare_exchange_weak(prev, prev - 1));
}

// The cast only satisfies atomic_ref, which needs a non-const object here; the counter is read and
// not written.
std::uint32_t a2c_count_of(const std::uint32_t& counter) {
    return std::atomic_ref<std::uint32_t>(const_cast<std::uint32_t&>(counter)).load();
}

// The symbol whose full name is `text` ("<namespace>::<name>"; a text
// without a namespace part names a namespace; "" the null symbol).
KSYM symbol_from_full_name(std::string_view text) {
    // The split is at the first "::", so "A::B::C" gives the namespace "A" and the name "B::C".
    // The offset of 2 skips both colons. This must stay the inverse of get_full_name, because
    // stored metadata values and trait basenames are both turned back into symbols here.
    if (text.empty()) return KSYM();
    const std::string_view::size_type sep = text.find("::");
    if (sep == std::string_view::npos) return KSYM::use_namespace(text);
    return KSYM::use(KSYM::use_namespace(text.substr(0, sep)), text.substr(sep + 2));
}

// A stored metadata value (the value symbol's full name) as the symbol again.
KSYM metadata_symbol(const std::optional<std::string>& stored) {
    // An absent trait and a stored empty text both come back as the null symbol.
    return stored ? symbol_from_full_name(*stored) : KSYM();
}

}  // namespace

// ------------------------------------------------------------ free functions

gsl::span<const KSYM> get_a2c_supported_bcm_commands() {
    // The span points into the static set and copies nothing, so callers need not keep anything
    // alive for it.
    const DTRAIT::FIXED_HASH_SET<KSYM>& set = a2c_supported_bcm_commands();
    return {set.data(), set.size()};
}

// The null symbol is tested first so that it gets its own error instead of a "not supported"
// message with no useful name in it.
void assert_is_supported_a2c_bcm_command(KSYM key) {
    CDB_ATOM_CHECK(!key.is_null(), "key");
    if (!a2c_supported_bcm_commands().contains(key)) {
        CDB_ATOM_FAIL(ZOLTRA::fmt_sprintf("Atom BCM key (%s) not supported", key.get_full_name()));
    }
}

// ------------------------------------------------------------ atom metadata and lutmasks

void CDB_ATOM_NODE::set_a2c_metadata(KSYM key, KSYM value) {
    // The lookup comes before the null test, so an unsupported key is an error even when the call
    // only means to delete.
    check_is_modifiable_or_die();
    const DEFINITION& definition = METADATA_DEFINITIONS<CDB_ATOM_NODE>::lookup(key);
    if (value.is_null()) {
        delete_a2c_metadata(key);
        return;
    }
    // Whether a value existed must be read before it is overwritten, as afterwards the answer
    // would always be yes. Setting one key twice therefore counts once: the count goes 0, 1, 1,
    // and a single delete brings it back to 0. The counter is raised last, so a set that throws
    // leaves it alone.
    const bool had_value = get_trait_value<s_metadata_kind>(definition).has_value();
    set_trait_value<s_metadata_kind>(definition, value.get_full_name());
    if (!had_value) a2c_count_up(m_num_a2c_constraints);
}

void CDB_ATOM_NODE::delete_a2c_metadata(KSYM key) {
    check_is_modifiable_or_die();
    const DEFINITION& definition = METADATA_DEFINITIONS<CDB_ATOM_NODE>::lookup(key);
    // The reset reports whether there was a value to remove, and only then is the counter lowered.
    // Deleting an absent key is thus a harmless no-op and cannot push the count below the real
    // number of values.
    if (reset_trait_value<s_metadata_kind>(definition)) a2c_count_down(m_num_a2c_constraints);
}

void CDB_ATOM_NODE::delete_a2c_metadata() {
    check_is_modifiable_or_die();
    // The map holds every supported key, so walking it reaches all metadata this class can carry.
    // The counter falls once per value removed and is not set to 0, because it also includes the
    // atom's lutmasks.
    for (const auto& entry : METADATA_DEFINITIONS<CDB_ATOM_NODE>::get_instance()) {
        if (reset_trait_value<s_metadata_kind>(entry.value)) a2c_count_down(m_num_a2c_constraints);
    }
}

KSYM CDB_ATOM_NODE::get_a2c_metadata(KSYM key) const {
    // A supported key without a value gives the null symbol, while an unsupported key is an error.
    // Since setting null deletes, null never stands for a stored value.
    return metadata_symbol(get_trait_value<s_metadata_kind>(METADATA_DEFINITIONS<CDB_ATOM_NODE>::lookup(key)));
}

std::vector<std::pair<KSYM, KSYM>> CDB_ATOM_NODE::get_a2c_metadata() const {
    std::vector<std::pair<KSYM, KSYM>> result;
    // Pairs come out in the map's own order, not in the order they were set, and keys without a
    // value are left out.
    for (const auto& entry : METADATA_DEFINITIONS<CDB_ATOM_NODE>::get_instance()) {
        if (auto stored = get_trait_value<s_metadata_kind>(entry.value))
            result.emplace_back(entry.key, metadata_symbol(stored));
    }
    return result;
}

void CDB_ATOM_NODE::set_a2c_lutmask(KSYM key, unsigned long long mask) {
    CDB_ATOM_CHECK(!key.is_null(), "key");
    check_is_modifiable_or_die();
    // Any non-null key is accepted, and its first use creates a definition and a cache entry. That
    // entry is what later lets the whole-atom delete and the listing find this mask.
    const DEFINITION definition = LUTMASK_DEFINITIONS::get_definition(key);
    const bool had_value = get_trait_value<s_lutmask_kind>(definition).has_value();
    // A mask of 0 is stored like any other and still counts as a value; only a delete removes it.
    set_trait_value<s_lutmask_kind>(definition, mask);
    if (!had_value) a2c_count_up(m_num_a2c_constraints);
}

bool CDB_ATOM_NODE::get_a2c_lutmask(KSYM key, unsigned long long& mask) const {
    CDB_ATOM_CHECK(!key.is_null(), "key");
    // Even this read can add a definition and a cache entry when the key is new, so it is const
    // for the atom but not for the shared tables.
    const std::optional<std::uint64_t> value =
        get_trait_value<s_lutmask_kind>(LUTMASK_DEFINITIONS::get_definition(key));
    // On false the caller's mask is left unchanged, so the return value must be tested before the
    // mask is used.
    if (!value) return false;
    mask = *value;
    return true;
}

void CDB_ATOM_NODE::delete_a2c_lutmask(KSYM key) {
    CDB_ATOM_CHECK(!key.is_null(), "key");
    check_is_modifiable_or_die();
    // As with metadata, the count moves only when a mask was really removed. Both kinds share this
    // one counter.
    if (reset_trait_value<s_lutmask_kind>(LUTMASK_DEFINITIONS::get_definition(key))) {
        a2c_count_down(m_num_a2c_constraints);
    }
}

void CDB_ATOM_NODE::delete_a2c_lutmask() {
    check_is_modifiable_or_die();
    // There is no fixed key list to walk, so every cached definition is tried on this atom,
    // including ones that only other atoms use; for those the reset finds nothing and the count
    // stays. A mask whose definition is not cached is missed.
    LUTMASK_DEFINITIONS::cache().for_each(
        [this](std::uint32_t, const DTRAIT::GLOBAL_DEFINITION<CDB_ATOM_NODE>& cached) {
            if (reset_trait_value<s_lutmask_kind>(LUTMASK_DEFINITIONS::definition_of(cached))) {
                a2c_count_down(m_num_a2c_constraints);
            }
        });
}

std::vector<std::pair<KSYM, unsigned long long>> CDB_ATOM_NODE::get_a2c_lutmask() const {
    std::vector<std::pair<KSYM, unsigned long long>> result;
    LUTMASK_DEFINITIONS::cache().for_each(
        [this, &result](std::uint32_t key, const DTRAIT::GLOBAL_DEFINITION<CDB_ATOM_NODE>& cached) {
            if (auto value = get_trait_value<s_lutmask_kind>(LUTMASK_DEFINITIONS::definition_of(cached))) {
                // The cache key is the symbol's id, so the key symbol is rebuilt from it without
                // parsing a name. The order of the result follows the cache and should not be
                // relied on.
                result.emplace_back(KSYM::from_id(key), *value);
            }
        });
    return result;
}

std::uint32_t CDB_ATOM_NODE::get_num_a2c_constraints() const { return a2c_count_of(m_num_a2c_constraints); }
std::uint32_t CDB_ATOM_NODE::get_num_a2c_port_constraints() const { return a2c_count_of(m_num_a2c_port_constraints); }

// ------------------------------------------------------------ terminal metadata and mappings

#define CDB_ATOM_A2C_TERMINAL_OPERATIONS(TERM)                                                             \
    void TERM::set_a2c_metadata(KSYM key, KSYM value) {                                                    \
        check_is_modifiable_or_die();                                                                      \
        const DEFINITION& definition = METADATA_DEFINITIONS<TERM>::lookup(key);                            \
        if (value.is_null()) {                                                                             \
            delete_a2c_metadata(key);                                                                      \
            return;                                                                                        \
        }                                                                                                  \
        set_trait_value<s_metadata_kind>(definition, value.get_full_name());                               \
    }                                                                                                      \
    void TERM::delete_a2c_metadata(KSYM key) {                                                             \
        check_is_modifiable_or_die();                                                                      \
        reset_trait_value<s_metadata_kind>(METADATA_DEFINITIONS<TERM>::lookup(key));                       \
    }                                                                                                      \
    void TERM::delete_a2c_metadata() {                                                                     \
        check_is_modifiable_or_die();                                                                      \
        for (const auto& entry : METADATA_DEFINITIONS<TERM>::get_instance()) {                             \
            reset_trait_value<s_metadata_kind>(entry.value);                                               \
        }                                                                                                  \
    }                                                                                                      \
    KSYM TERM::get_a2c_metadata(KSYM key) const {                                                          \
        return metadata_symbol(get_trait_value<s_metadata_kind>(METADATA_DEFINITIONS<TERM>::lookup(key))); \
    }                                                                                                      \
    std::vector<std::pair<KSYM, KSYM>> TERM::get_a2c_metadata() const {                                    \
        std::vector<std::pair<KSYM, KSYM>> result;                                                         \
        for (const auto& entry : METADATA_DEFINITIONS<TERM>::get_instance()) {                             \
            if (auto stored = get_trait_value<s_metadata_kind>(entry.value)) {                             \
                result.emplace_back(entry.key, metadata_symbol(stored));                                   \
            }                                                                                              \
        }                                                                                                  \
        return result;                                                                                     \
    }                                                                                                      \
    void TERM::set_a2c_mapping(KSYM port, bool replace) {                                                  \
        CDB_ATOM_CHECK(!port.is_null(), "port");                                                           \
        check_is_modifiable_or_die();                                                                      \
        CDB_ATOM_CHECK(m_node != nullptr, "m_node != nullptr");                                            \
        const bool was_empty = m_a2c_mapping.empty();                                                      \
        if (replace) m_a2c_mapping.clear();                                                                \
        m_a2c_mapping.push_back(port);                                                                     \
        if (was_empty) a2c_count_up(m_node->m_num_a2c_port_constraints);                                   \
    }                                                                                                      \
    void TERM::delete_a2c_mapping() {                                                                      \
        check_is_modifiable_or_die();                                                                      \
        if (m_a2c_mapping.empty()) return;                                                                 \
        CDB_ATOM_CHECK(m_node != nullptr, "m_node != nullptr");                                            \
        a2c_count_down(m_node->m_num_a2c_port_constraints);                                                \
        m_a2c_mapping.clear();                                                                             \
        m_a2c_mapping.shrink_to_fit();                                                                     \
    }

// The macro gives both terminal classes the same operations, each with its own definitions.
// Terminal metadata touches no counter. The mapping counts per terminal, not per port: adding P
// and then Q without replace gives [P, Q] and raises the node's count once, and replacing with R
// gives [R] and leaves the count alone, because emptiness is noted before the clear. Repeated
// ports are kept. Deleting a non-empty mapping lowers the count once; an empty one returns early.
CDB_ATOM_A2C_TERMINAL_OPERATIONS(CDB_ATOM_ITERM)
CDB_ATOM_A2C_TERMINAL_OPERATIONS(CDB_ATOM_OTERM)

#undef CDB_ATOM_A2C_TERMINAL_OPERATIONS

// ------------------------------------------------------------ synchronisation

void CDB_ATOM_NETLIST::sync_a2c_definitions_from_dtrait() {
    LUTMASK_DEFINITIONS::CACHE& cache = LUTMASK_DEFINITIONS::cache();
    DTRAIT::TRAIT_TABLE& table = DTRAIT::GLOBAL_TRAIT_TABLE_ACCESSOR::get();
    const std::vector<DEFINITION> definitions = table.all_definitions_impl(KTL::CTTI::type_id<CDB_ATOM_NODE>());
    msg_vdebug_impl(MSG_D_LEVEL_2, "Intialising A2C_DEFINITIONS cache from DTrait");
    // The exclusive lock is held for the whole loop, and the same lock object is handed to each
    // insert, so the entries go in under one acquisition. The definition list is fetched before
    // the lock is taken.
    LUTMASK_DEFINITIONS::CACHE::EXCLUSIVE_LOCK lock(cache.mutex());
    for (const DEFINITION& definition : definitions) {
        const DCL_TRAIT_NAME& name = table.definition_name(definition);
        // The table returns all trait definitions of the atom class, metadata among them, and the
        // group name is what singles out the lutmasks.
        if (name.get_group_str() != s_lutmask_group) continue;
        // The basename is the key's full name, as written when get_definition created the trait,
        // so parsing it recovers the same key id that a normal lookup uses.
        const KSYM key = symbol_from_full_name(name.get_basename_str());
        CDB_ATOM_CHECK(definition.table_id() == DEFINITION::global_table_id(), "m_table_id == global_table_id()");
        // Assigning over an existing entry makes it fine to run the synchronisation again after
        // some keys are already cached.
        cache.insert_or_assign(key.get_id(), DTRAIT::GLOBAL_DEFINITION<CDB_ATOM_NODE>(definition), lock);
    }
}
