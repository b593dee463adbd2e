// The A2C interface: the process's bridge from a fitted design's atoms to the
// compiler's assignments, which back-annotation needs for some families.
// Made on first use and kept until the process ends:
//
//     A2C_INTERFACE* a2c = A2C_INTERFACE::get_or_create_instance();
//     if (A2C_INTERFACE::exists()) ...
//
// Atoms carry metadata by key (a symbol): a number, 0 when the atom has none.
//
//     if (a2c->get_atom_metadata(atom, PMUX) != 0) ...   // a LAB-clocked hyper-register
//
// Thread-safe creation; metadata may be read from several threads while no
// thread sets it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <shared_mutex>
#include <utility>

#include "platform/ksym/ksym.h"

class CDB_ATOM_NODE;

class A2C_INTERFACE {
  public:
    static A2C_INTERFACE* get_or_create_instance();
    // Whether the interface was made in this process.
    static bool exists();

    A2C_INTERFACE(A2C_INTERFACE const&) = delete;
    A2C_INTERFACE& operator=(A2C_INTERFACE const&) = delete;

    // The atom's metadata under `key`; 0 when it carries none.
    std::uint64_t get_atom_metadata(const CDB_ATOM_NODE* atom, KSYM key) const;
    // Gives the atom `value` under `key` (0 removes it).
    void set_atom_metadata(const CDB_ATOM_NODE* atom, KSYM key, std::uint64_t value);

  private:
    A2C_INTERFACE() = default;
    mutable std::shared_mutex m_mutex;
    std::map<std::pair<const CDB_ATOM_NODE*, std::uint32_t>, std::uint64_t> m_metadata;
    // The map's size, written under the lock: while no atom carries any
    // metadata, the usual case, readers answer 0 without the lock.
    std::atomic<std::size_t> m_count{0};
};
