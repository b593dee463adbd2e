// The symbol service: interned names, grouped in namespaces.
//
// Model
// -----
// A symbol (KSYM) is a 32-bit id that stands for one (namespace, name) pair.
// Interning the same name in the same namespace always gives the same symbol,
// from any thread, so code compares and hashes symbols instead of strings.
// Ports, atom parameters, block-model names and configuration names are all
// symbols.
//
// - Namespaces are themselves symbols ("namespace symbols"). They live in the
//   root namespace: their get_namespace() is the null symbol and their full
//   name is their name alone. Every other symbol belongs to exactly one
//   namespace symbol, and equal names in different namespaces are different
//   symbols.
// - Id 0 is the null symbol (KSYM::NULL_VALUE, also the default value): it
//   names nothing, its cname() is "" and its namespace is null.
// - Ids 1 .. KSYM_NAMESPACE_COUNT-1 are the predefined namespaces of
//   KSYM_NAMESPACE_ENUM, created in that order when the symbol table is first
//   used: KSYM::from_id(KSYM_NAMESPACE_BCM) is the namespace named
//   ksym_get_debug_string(KSYM_NAMESPACE_BCM), i.e. "BCM", and
//   KSYM::use_namespace("BCM") returns that very symbol.
// - A namespace can be finalized: from then on adding a NEW name to it is an
//   internal error (module "KSYM"); names already in it still resolve through
//   use() and get(). finalize_namespace(ns, false) reopens it.
// - Symbols are never removed. A symbol's text (cname()) is a stable pointer
//   that stays valid until the process exits, also during static destruction.
//
// KSYM_SCOPED_SYMBOL<NS> is a symbol typed by its namespace: NS is a tag type
// from ksym_fwd.h (BCM_NAMESPACE, DB_INPUT_PORT_TYPE_NAMESPACE, ...). Making
// one from a plain symbol of another namespace is the internal error
// "Symbol %s does not belong to namespace %s" (source unit h/ksym_sys); the
// null symbol converts to any scoped symbol.
//
// Usage
// -----
//     KSYM bcm = KSYM::use_namespace("BCM");              // == KSYM::from_id(KSYM_NAMESPACE_BCM)
//     KSYM lab = KSYM::use(bcm, "lab");                   // adds "lab" or returns it
//     assert(KSYM::get(bcm, "lab") == lab);               // looks up only
//     assert(KSYM::get(bcm, "never_added").is_null());
//     std::printf("%s\n", lab.cname());                   // "lab"
//     std::string full = lab.get_full_name();             // "BCM::lab"
//
//     KSYM_SCOPED_SYMBOL<DB_INPUT_PORT_TYPE_NAMESPACE> port("DB_IPORT_DATAA");
//     KSYM plain = port;                                  // converts freely to KSYM
//     KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> bad(plain);       // internal error: wrong namespace
//
// Storage and threads
// -------------------
// All operations are thread-safe. The table is a lazily created singleton
// that is never destroyed (static initialisers of other libraries intern at
// load; static destructors may still print symbols). Names hash to one of 64
// shards; each shard is an open-addressing table that readers probe without
// taking any lock, while a short per-shard lock serialises its writers.
// Records are found from ids through a small array of geometrically growing
// chunks, published with release/acquire, so cname(), get_namespace(), get()
// and use() of an existing name never lock. Names are copied into arenas
// that never move. Ids are handed out in per-thread blocks: they are unique
// and never reused, but not dense and not in global creation order.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/ksym/ksym_fwd.h"
#include "platform/pdb/pdb_fwd.h"

class KSYM {
  public:
    // The null symbol (id 0).
    static const KSYM NULL_VALUE;

    constexpr KSYM() noexcept = default;

    constexpr bool is_null() const noexcept { return m_id == 0; }
    constexpr std::uint32_t get_id() const noexcept { return m_id; }
    // The symbol with this id; no check is made until the symbol is used.
    static constexpr KSYM from_id(std::uint32_t id) noexcept { return KSYM(id); }

    // The symbol's text: "" for the null symbol. Stable until exit.
    // An id that names no symbol is an internal error.
    const char* cname() const;
    // "<namespace name>::<name>"; a namespace symbol gives its name alone, the null symbol "".
    std::string get_full_name() const;
    // The namespace symbol this symbol belongs to; null for a namespace symbol and for null.
    KSYM get_namespace() const;
    // Whether this is a namespace symbol.
    bool is_namespace() const;

    // Intern `name` in namespace `ns`: the existing symbol, or a new one. `ns`
    // must be a namespace symbol (internal error otherwise, null included);
    // adding to a finalized namespace is an internal error.
    static KSYM use(KSYM ns, std::string_view name);
    // Look `name` up in namespace `ns` without adding it: null when absent.
    // `ns` must be a namespace symbol.
    static KSYM get(KSYM ns, std::string_view name);
    // get(ns, names[i]) into symbols[i] for each of the `count` names; the
    // lookups' memory reads overlap, so a caller with many names to look up
    // at once waits less than with one call per name.
    static void get_all(KSYM ns, const std::string_view* names, std::size_t count, KSYM* symbols);
    // The namespace symbol named `name`, created when missing.
    static KSYM use_namespace(std::string_view name);
    // Finalize (true) or reopen (false) a namespace; `ns` must be a namespace symbol.
    static void finalize_namespace(KSYM ns, bool finalize);
    static bool namespace_is_finalized(KSYM ns);

    // The stored form of a symbol (ksym_pdb.cpp): ids are not stable across
    // processes, so a segment stores each symbol's namespace and name once,
    // at its first transfer, and a number for it afterwards; reading gives
    // back the symbol of that namespace and name in this process.
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>& segment);

    constexpr bool operator==(const KSYM&) const noexcept = default;
    // Orders by id: a fixed order, the creation order within one thread; not by text.
    constexpr std::strong_ordering operator<=>(const KSYM&) const noexcept = default;

  private:
    constexpr explicit KSYM(std::uint32_t id) noexcept : m_id(id) {}

    std::uint32_t m_id = 0;
};

inline constexpr KSYM KSYM::NULL_VALUE{};

static_assert(sizeof(KSYM) == 4, "a symbol is a 32-bit id");
static_assert(std::is_trivially_copyable_v<KSYM>, "symbols are passed and stored by value");

// Prints the symbol's name (cname()).
std::ostream& operator<<(std::ostream& os, KSYM sym);

// The name of predefined namespace `ns` ("BCM" for KSYM_NAMESPACE_BCM, ...);
// a value outside 1 .. KSYM_NAMESPACE_COUNT-1 is an internal error.
const char* ksym_get_debug_string(KSYM_NAMESPACE_ENUM ns);

// Checks that `sym` is null or belongs to predefined namespace `ns`; otherwise
// reports "Symbol %s does not belong to namespace %s" (h/ksym_sys). Used by
// KSYM_SCOPED_SYMBOL.
void ksym_check_namespace(KSYM sym, KSYM_NAMESPACE_ENUM ns);

template <>
struct std::hash<KSYM> {
    // Ids are dense and unique: the id itself is the hash.
    std::size_t operator()(KSYM sym) const noexcept { return sym.get_id(); }
};

// A symbol of namespace NS (a tag of ksym_fwd.h, e.g. BCM_NAMESPACE).
template <typename NS>
class KSYM_SCOPED_SYMBOL {
  public:
    using NAMESPACE_TAG = NS;
    static constexpr KSYM_NAMESPACE_ENUM namespace_value = NS::value;

    // The null scoped symbol.
    static const KSYM_SCOPED_SYMBOL NULL_VALUE;

    // The namespace symbol of NS.
    static constexpr KSYM get_namespace_symbol() noexcept {
        return KSYM::from_id(static_cast<std::uint32_t>(NS::value));
    }

    constexpr KSYM_SCOPED_SYMBOL() noexcept = default;
    // Checked: a non-null symbol of another namespace is an internal error.
    KSYM_SCOPED_SYMBOL(KSYM sym) : m_sym(sym) {  // NOLINT(google-explicit-constructor): call sites convert freely
        if (!sym.is_null()) ksym_check_namespace(sym, NS::value);
    }
    // Interns `name` in NS.
    explicit KSYM_SCOPED_SYMBOL(std::string_view name) : m_sym(KSYM::use(get_namespace_symbol(), name)) {}
    explicit KSYM_SCOPED_SYMBOL(const char* name) : KSYM_SCOPED_SYMBOL(std::string_view(name)) {}
    explicit KSYM_SCOPED_SYMBOL(const std::string& name) : KSYM_SCOPED_SYMBOL(std::string_view(name)) {}

    constexpr KSYM get_symbol() const noexcept { return m_sym; }
    constexpr operator KSYM() const noexcept { return m_sym; }  // NOLINT(google-explicit-constructor)

    constexpr bool is_null() const noexcept { return m_sym.is_null(); }
    constexpr std::uint32_t get_id() const noexcept { return m_sym.get_id(); }
    const char* cname() const { return m_sym.cname(); }
    std::string get_full_name() const { return m_sym.get_full_name(); }

    constexpr bool operator==(const KSYM_SCOPED_SYMBOL&) const noexcept = default;
    constexpr std::strong_ordering operator<=>(const KSYM_SCOPED_SYMBOL&) const noexcept = default;
    // Mixed comparisons with plain symbols (exact matches, so no conversion is tried).
    constexpr bool operator==(const KSYM& other) const noexcept { return m_sym == other; }
    constexpr std::strong_ordering operator<=>(const KSYM& other) const noexcept { return m_sym <=> other; }

  private:
    KSYM m_sym;
};

template <typename NS>
inline constexpr KSYM_SCOPED_SYMBOL<NS> KSYM_SCOPED_SYMBOL<NS>::NULL_VALUE{};

template <typename NS>
std::ostream& operator<<(std::ostream& os, KSYM_SCOPED_SYMBOL<NS> sym) {
    return os << sym.get_symbol();
}

template <typename NS>
struct std::hash<KSYM_SCOPED_SYMBOL<NS>> {
    std::size_t operator()(KSYM_SCOPED_SYMBOL<NS> sym) const noexcept { return sym.get_id(); }
};

static_assert(sizeof(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>) == 4, "a scoped symbol is a 32-bit id");
static_assert(std::is_trivially_copyable_v<KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>>);
