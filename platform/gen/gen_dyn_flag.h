// Dynamic flags of the general utilities (stand-in for the suite's service).
//
// Model
// -----
// Netlist objects carry a 32-bit word of dynamic-flag bits (an atom output's
// synthesis data, for one). The bits are not fixed in advance: an algorithm
// that needs a scratch mark asks a GEN_DYN_FLAG_MANAGER for a flag by name
// and gets a GEN_DYN_FLAG, a one-bit mask, for as long as it holds it:
//
//     NETLIST_CLEARER clearer(netlist);          // a GEN_DYN_FLAG_CLEARER
//     GEN_DYN_FLAG_MANAGER manager(&clearer);
//     GEN_DYN_FLAG visited = manager.get_flag("dfs_visited");
//     netlist.set_all_node_flags(visited);  ...  manager.release_flag(visited);
//
// - A manager hands out each of the 32 bits at most once at a time; asking
//   again for a name already held returns the same flag. A fresh bit is
//   cleared on every object first (through the clearer), so a flag starts
//   clear everywhere whatever an earlier holder left behind.
// - Asking for a 33rd flag is a fatal internal error ("no free dynamic flag").
// - A default GEN_DYN_FLAG is zero: no bit, `test_if_zero()` true.
// - Not thread-safe: one manager belongs to one netlist and its algorithm.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class GEN_DYN_FLAG {
  public:
    constexpr GEN_DYN_FLAG() = default;
    constexpr explicit GEN_DYN_FLAG(std::uint32_t mask) : m_mask(mask) {}

    constexpr std::uint32_t get_mask() const { return m_mask; }
    constexpr bool test_if_zero() const { return m_mask == 0; }
    // Whether `word` has this flag's bit set.
    constexpr bool is_set_in(std::uint32_t word) const { return (word & m_mask) != 0; }
    constexpr bool operator==(const GEN_DYN_FLAG&) const = default;

  private:
    std::uint32_t m_mask = 0;
};

// Clears one flag on every object of a netlist; implemented by the netlist
// side, called by the manager.
class GEN_DYN_FLAG_CLEARER {
  public:
    virtual ~GEN_DYN_FLAG_CLEARER() = default;
    virtual void clear(const GEN_DYN_FLAG& flag) = 0;
};

class GEN_DYN_FLAG_MANAGER {
  public:
    // `clearer` (not owned) may be null: flags are then handed out uncleared.
    explicit GEN_DYN_FLAG_MANAGER(GEN_DYN_FLAG_CLEARER* clearer);
    GEN_DYN_FLAG_MANAGER(const GEN_DYN_FLAG_MANAGER&) = delete;
    GEN_DYN_FLAG_MANAGER& operator=(const GEN_DYN_FLAG_MANAGER&) = delete;

    GEN_DYN_FLAG get_flag(const std::string& name);
    // Gives the flag's bit back; a flag this manager does not hold is ignored.
    void release_flag(const GEN_DYN_FLAG& flag);
    // The name the flag was asked for by, or "" when not held.
    std::string get_name(const GEN_DYN_FLAG& flag) const;
    unsigned num_held() const;

  private:
    GEN_DYN_FLAG_CLEARER* m_clearer;
    std::vector<std::string> m_names;  // one per bit; "" = free
    std::uint32_t m_held = 0;
};
