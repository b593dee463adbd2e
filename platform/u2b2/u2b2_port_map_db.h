// The configuration bundle's port-map database: for a logical atom port,
// the configuration ports it is mapped to, grouped in containers by
// port-map type.
//
// The stand-in answers from the same terminal-to-configuration-port data
// as U2B2_PORT_MAP_INTERFACE (u2b2_port_map.h): the database is given that
// interface as its source, and type 1 (the top-level ports, those routing
// elements have) is the interface's top-level port list of the terminal.
// A test or tool that sets a terminal's ports once in its port map so
// serves both views.
//
//     const U2B2_PORT_MAP_DB* db = DBCM_BUNDLE_SINGLETON::get_bundle()->get_port_map_db();
//     U2B2_LOGICAL_PORT port = U2B2_LOGICAL_PORT_FACTORY::create(oterm);
//     const U2B2_PORT_MAP_RANGE range = db->get(port, 1);
//     for (const U2B2_PORT_MAP_CONTAINER& c : range)
//         if (c.has_type(range.get_type()))
//             for (U2B2_PORT_MAP_CONTAINER::STORAGE s : c) use(c.storage_to_value(s));
//
// A logical port of the stand-in keeps the terminal it was made from, so
// that the source can be asked; its ordering fields are those of the
// configuration model's logical ports.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "ktl/ktl_dense_hash.h"
#include "ktl/ktl_small_vector.h"
#include "platform/dev/dsym.h"
#include "platform/ksym/ksym.h"
#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_object.h"
#include "platform/pdb/pdb_thunk.h"
#include "platform/u2b2/u2b2_port_map.h"

class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;

// A logical atom port: atom id, port symbol, port offset (the literal index)
// and the register and unregister flags; equal and ordered over these five
// fields, the symbol by id. The null port has atom id all ones, the null
// symbol, offset 0xFFFF and both flags false.
struct U2B2_LOGICAL_PORT : public PDB_OBJECT {
    std::uint32_t m_atom_id = 0xFFFFFFFFu;
    KSYM m_port_id;
    std::uint16_t m_port_offset = 0xFFFF;
    bool m_is_register = false;
    bool m_is_unregister = false;
    // The terminal it was made from (null for the null port), kept so that the
    // port-map source can be asked; not part of equality, order or hash.
    const CDB_ATOM_ITERM* m_iterm = nullptr;
    const CDB_ATOM_OTERM* m_oterm = nullptr;

    friend bool operator==(const U2B2_LOGICAL_PORT& a, const U2B2_LOGICAL_PORT& b) {
        return a.m_atom_id == b.m_atom_id && a.m_port_id == b.m_port_id && a.m_port_offset == b.m_port_offset &&
               a.m_is_register == b.m_is_register && a.m_is_unregister == b.m_is_unregister;
    }
    friend bool operator<(const U2B2_LOGICAL_PORT& a, const U2B2_LOGICAL_PORT& b) {
        return std::tie(a.m_atom_id, a.m_port_id, a.m_port_offset, a.m_is_register, a.m_is_unregister) <
               std::tie(b.m_atom_id, b.m_port_id, b.m_port_offset, b.m_is_register, b.m_is_unregister);
    }

    // The stored form, one transfer for both directions: "m_atom_id",
    // "m_port_id", "m_port_offset", "m_is_register", "m_is_unregister", in
    // this order. The terminal pointers are not stored (a read port has
    // none). Its persistence entry has class id 0x43EEA966 in every library
    // that registers it; the service's own entry is s_thunk.
    static constexpr std::uint32_t s_class_id = 0x43EEA966u;
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<U2B2_LOGICAL_PORT> s_thunk;
};

// The hash policy of tables keyed by logical port (KTL_HASH_LITE): atom id,
// port symbol id and offset mixed by 257 in wrapping 32-bit arithmetic. The
// flags stay out, so ports differing only in them share a bucket and are
// told apart by equality.
struct U2B2_LOGICAL_PORT_OPS {
    static std::uint32_t hash(const U2B2_LOGICAL_PORT& port) noexcept {
        const std::uint32_t h1 = 257u * (port.m_atom_id + 0x100F0F1u) + port.m_port_id.get_id();
        return 257u * h1 + port.m_port_offset;
    }
    static bool equal(const U2B2_LOGICAL_PORT& a, const U2B2_LOGICAL_PORT& b) noexcept { return a == b; }
};

// Makes the logical port of an atom terminal (header-only: the platform
// library does not link the atom netlist; include the terminal headers first).
class U2B2_LOGICAL_PORT_FACTORY {
  public:
    template <class TERM>
    static U2B2_LOGICAL_PORT create(const TERM* term);
    // The port id create gives a terminal: the symbol of its port type, which
    // follows from the terminal's port symbol alone.
    template <class TERM>
    static KSYM port_id_of(const TERM* term) {
        return dsym_enum_to_symbol(term->get_port_type());
    }
    // create(term) for a caller that knows port_id_of(term) already.
    template <class TERM>
    static U2B2_LOGICAL_PORT create(const TERM* term, KSYM port_id);
    // The key of a register of atom `atom_id`: its name interned in the
    // symbol namespace "REGISTER", the register flag set.
    static U2B2_LOGICAL_PORT create_register_port(std::uint32_t atom_id, const std::string& name, std::uint16_t offset);
    // The key of an atom's absent register: the unregister flag set, the
    // name interned as above (the null symbol for "").
    static U2B2_LOGICAL_PORT create_unregister_port(std::uint32_t atom_id, const std::string& name,
                                                    std::uint16_t offset);
};

// The values of one mapping of a port: one or several stored port ids of one type.
class U2B2_PORT_MAP_CONTAINER {
  public:
    using STORAGE = std::uint64_t;
    U2B2_PORT_MAP_CONTAINER(int type, std::vector<STORAGE> values) : m_type(type), m_values(std::move(values)) {}
    bool has_type(int type) const { return m_type == type; }
    // The configuration port a stored value stands for.
    static std::uint64_t storage_to_value(STORAGE stored) { return stored; }
    std::vector<STORAGE>::const_iterator begin() const { return m_values.begin(); }
    std::vector<STORAGE>::const_iterator end() const { return m_values.end(); }

  private:
    int m_type;
    std::vector<STORAGE> m_values;
};

// The mappings of one port for one type, in order.
class U2B2_PORT_MAP_RANGE {
  public:
    explicit U2B2_PORT_MAP_RANGE(int type) : m_type(type) {}
    int get_type() const { return m_type; }
    bool empty() const { return m_containers.empty(); }
    std::vector<U2B2_PORT_MAP_CONTAINER>::const_iterator begin() const { return m_containers.begin(); }
    std::vector<U2B2_PORT_MAP_CONTAINER>::const_iterator end() const { return m_containers.end(); }
    void add(U2B2_PORT_MAP_CONTAINER container) { m_containers.push_back(std::move(container)); }

  private:
    int m_type;
    std::vector<U2B2_PORT_MAP_CONTAINER> m_containers;
};

// The mappings of the configuration's atom ports.
//
// The database answers from what its callers store (map, unmap,
// register_map, unregister_map) and, for a port and type with nothing
// stored, from its source: type 1 (the top-level ports) is the source's
// top-level port list of the terminal, as the timing code reads it. All
// operations are safe for concurrent callers.
class U2B2_PORT_MAP_DB {
  public:
    // A data/clock register map of an atom (unregister: its absence, null name).
    struct REGISTER_MAP {
        std::uint32_t m_atom_id = 0;
        KSYM m_name;
        std::int64_t m_clock_handle = 0;
        std::int64_t m_data_handle = 0;
        bool m_unregister = false;
        friend bool operator==(const REGISTER_MAP&, const REGISTER_MAP&) = default;
    };

    U2B2_PORT_MAP_DB() = default;
    U2B2_PORT_MAP_DB(const U2B2_PORT_MAP_DB&) = delete;
    U2B2_PORT_MAP_DB& operator=(const U2B2_PORT_MAP_DB&) = delete;

    // The terminal data the database answers from (not owned; null: no mappings).
    void set_source(const U2B2_PORT_MAP_INTERFACE* source) { m_source = source; }
    const U2B2_PORT_MAP_INTERFACE* get_source() const { return m_source; }

    // Maps `port` to configuration setting `handle` under port-map type `type`
    // (a later map of the same port and type adds to the earlier ones).
    void map(const U2B2_LOGICAL_PORT& port, std::int64_t handle, int type) {
        MAP_SHARD& shard = shard_of(port);
        const std::lock_guard<std::mutex> lock(shard.m_mutex);
        shard.add(port, &handle, 1, type);
    }
    // map(port, handle, type) for each of `count` handles in turn, the port
    // found once.
    void map(const U2B2_LOGICAL_PORT& port, const std::int64_t* handles, std::size_t count, int type) {
        if (count == 0) return;
        MAP_SHARD& shard = shard_of(port);
        const std::lock_guard<std::mutex> lock(shard.m_mutex);
        shard.add(port, handles, count, type);
    }
    // One map of a batch: a port and a configuration setting handle.
    struct MAP_ENTRY {
        MAP_ENTRY(const U2B2_LOGICAL_PORT& port, std::int64_t handle) : m_port(port), m_handle(handle) {}
        U2B2_LOGICAL_PORT m_port;
        std::int64_t m_handle;
    };
    // map(e.m_port, e.m_handle, type) for each entry e in turn, each shard
    // locked once for all of its entries (a port's maps keep their order).
    // Shards that another caller holds are filled after the free ones, so
    // that concurrent callers do not queue behind each other shard by shard.
    void map(const std::vector<MAP_ENTRY>& entries, int type) {
        std::array<std::uint32_t, NUM_MAP_SHARDS + 1> starts{};
        for (const MAP_ENTRY& e : entries) ++starts[shard_index(e.m_port) + 1];
        for (std::size_t s = 0; s < NUM_MAP_SHARDS; ++s) starts[s + 1] += starts[s];
        std::vector<std::uint32_t> order(entries.size());
        std::array<std::uint32_t, NUM_MAP_SHARDS + 1> next = starts;
        for (std::size_t i = 0; i < entries.size(); ++i)
            order[next[shard_index(entries[i].m_port)]++] = static_cast<std::uint32_t>(i);
        std::array<bool, NUM_MAP_SHARDS> done{};
        for (const bool wait : {false, true}) {
            for (std::size_t s = 0; s < NUM_MAP_SHARDS; ++s) {
                if (done[s] || starts[s] == starts[s + 1]) continue;
                MAP_SHARD& shard = m_shards[s];
                std::unique_lock<std::mutex> lock(shard.m_mutex, std::defer_lock);
                if (wait) {
                    lock.lock();
                } else if (!lock.try_lock()) {
                    continue;
                }
                done[s] = true;
                add_shard_entries(shard, entries, order.data() + starts[s], order.data() + starts[s + 1], type);
            }
        }
    }
    // Records that `port` is not mapped.
    void unmap(const U2B2_LOGICAL_PORT& port) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_unmapped.insert(port);
    }
    bool is_unmapped(const U2B2_LOGICAL_PORT& port) const {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_unmapped.count(port) != 0;
    }
    void register_map(std::uint32_t atom_id, KSYM name, std::int64_t clock_handle, std::int64_t data_handle) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_register_maps.push_back({atom_id, name, clock_handle, data_handle, false});
    }
    void unregister_map(std::uint32_t atom_id, std::int64_t clock_handle, std::int64_t data_handle) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_register_maps.push_back({atom_id, KSYM(), clock_handle, data_handle, true});
    }
    // The data/clock register maps and unmaps, in the order they were recorded.
    std::vector<REGISTER_MAP> get_register_maps() const {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_register_maps;
    }

    // The mappings of `port` of port-map type `type`: one container per
    // stored map, in order; with none stored, for type 1 one container per
    // top-level configuration port of the terminal in the source, and none
    // for other types.
    U2B2_PORT_MAP_RANGE get(const U2B2_LOGICAL_PORT& port, int type) const {
        U2B2_PORT_MAP_RANGE range(type);
        {
            const MAP_SHARD& shard = shard_of(port);
            const std::lock_guard<std::mutex> lock(shard.m_mutex);
            if (const ENTRY* entry = shard.find(port)) {
                if (entry->m_type == type)
                    range.add(U2B2_PORT_MAP_CONTAINER(type, {static_cast<std::uint64_t>(entry->m_handle)}));
                if (entry->m_more != NONE) {
                    for (const auto& [t, handle] : shard.m_more[entry->m_more]) {
                        if (t == type) range.add(U2B2_PORT_MAP_CONTAINER(type, {static_cast<std::uint64_t>(handle)}));
                    }
                }
            }
        }
        if (!range.empty() || m_source == nullptr || type != 1) return range;
        KTL_SMALL_VECTOR<std::uint64_t> ports;
        if (port.m_iterm != nullptr)
            ports = m_source->get_port_ids(port.m_iterm, true);
        else if (port.m_oterm != nullptr)
            ports = m_source->get_port_ids(port.m_oterm, true);
        for (std::uint64_t id : ports) range.add(U2B2_PORT_MAP_CONTAINER(type, {id}));
        return range;
    }

  private:
    // The maps live in shards by atom, each with its own lock, so that
    // concurrent map callers of different atoms rarely wait on each other.
    // A shard finds an atom in one open-addressing probe; the atom's ports
    // are a chain of entries, newest first, which the ports of one atom
    // mapped together make side by side. An entry holds its port's first
    // map; later ones go, in order, in the shard's list m_more.
    static constexpr std::uint32_t NONE = 0xFFFFFFFFu;
    struct ENTRY {
        // The port's fields of equality other than the atom id.
        std::uint32_t m_port_id;
        std::uint16_t m_port_offset;
        bool m_is_register;
        bool m_is_unregister;
        std::int32_t m_type;
        std::int64_t m_handle;
        std::uint32_t m_more;  // its index in m_more, NONE when it has no other map
        std::uint32_t m_next;  // the atom's next (older) entry, NONE for the last
        bool is(const U2B2_LOGICAL_PORT& port) const noexcept {
            return m_port_id == port.m_port_id.get_id() && m_port_offset == port.m_port_offset &&
                   m_is_register == port.m_is_register && m_is_unregister == port.m_is_unregister;
        }
    };
    struct alignas(64) MAP_SHARD {
        mutable std::mutex m_mutex;
        KTL::DENSE_HASH<std::uint32_t, std::uint32_t> m_atoms;  // atom id -> its newest entry
        std::vector<ENTRY> m_entries;
        std::vector<std::vector<std::pair<int, std::int64_t>>> m_more;

        // The port's entry, null when it has none (under m_mutex).
        const ENTRY* find(const U2B2_LOGICAL_PORT& port) const {
            const auto it = m_atoms.find(port.m_atom_id);
            if (it == m_atoms.end()) return nullptr;
            for (std::uint32_t e = it->second; e != NONE; e = m_entries[e].m_next) {
                if (m_entries[e].is(port)) return &m_entries[e];
            }
            return nullptr;
        }
        // Appends `count` (type, handle) maps to the port's (under m_mutex).
        void add(const U2B2_LOGICAL_PORT& port, const std::int64_t* handles, std::size_t count, int type) {
            add(head_of(port.m_atom_id), port, handles, count, type);
        }
        // The atom's newest entry, NONE (added) when it has none (under
        // m_mutex); the place holds until the next atom is added.
        std::uint32_t& head_of(std::uint32_t atom_id) { return m_atoms.insert_impl(atom_id, NONE).first->second; }
        // add() with the port's atom's place `head` already found.
        void add(std::uint32_t& head, const U2B2_LOGICAL_PORT& port, const std::int64_t* handles, std::size_t count,
                 int type) {
            std::uint32_t e = head;
            while (e != NONE && !m_entries[e].is(port)) e = m_entries[e].m_next;
            std::size_t i = 0;
            if (e == NONE) {
                e = static_cast<std::uint32_t>(m_entries.size());
                m_entries.push_back(ENTRY{port.m_port_id.get_id(), port.m_port_offset, port.m_is_register,
                                          port.m_is_unregister, type, handles[0], NONE, head});
                head = e;
                i = 1;
            }
            if (i == count) return;
            if (m_entries[e].m_more == NONE) {
                m_entries[e].m_more = static_cast<std::uint32_t>(m_more.size());
                m_more.emplace_back().reserve(count - i);
            }
            std::vector<std::pair<int, std::int64_t>>& more = m_more[m_entries[e].m_more];
            for (; i < count; ++i) more.emplace_back(type, handles[i]);
        }
    };
    static constexpr std::size_t NUM_MAP_SHARDS = 64;
    // Adds the entries order[first..last) of a batch, all of `shard`, in
    // that order (under the shard's lock).
    static void add_shard_entries(MAP_SHARD& shard, const std::vector<MAP_ENTRY>& entries, const std::uint32_t* first,
                                  const std::uint32_t* last, int type) {
        // The entries of one atom usually follow each other: its place is
        // found once for them (nothing else is added in between, so it
        // stays where it is).
        std::uint32_t* head = nullptr;
        std::uint32_t head_atom = 0;
        for (const std::uint32_t* k = first; k != last; ++k) {
            const MAP_ENTRY& e = entries[*k];
            if (head == nullptr || head_atom != e.m_port.m_atom_id) {
                head = &shard.head_of(e.m_port.m_atom_id);
                head_atom = e.m_port.m_atom_id;
            }
            shard.add(*head, e.m_port, &e.m_handle, 1, type);
        }
    }
    // Atoms go to shards in blocks of consecutive ids: a caller mapping a
    // run of neighbouring atoms fills few shards, which stay in its cache
    // while it does, and callers of other runs mostly fill other shards.
    static constexpr unsigned ATOM_BLOCK_BITS = 8;
    static std::size_t shard_index(const U2B2_LOGICAL_PORT& port) noexcept {
        return (port.m_atom_id >> ATOM_BLOCK_BITS) % NUM_MAP_SHARDS;
    }
    MAP_SHARD& shard_of(const U2B2_LOGICAL_PORT& port) { return m_shards[shard_index(port)]; }
    const MAP_SHARD& shard_of(const U2B2_LOGICAL_PORT& port) const { return m_shards[shard_index(port)]; }

    const U2B2_PORT_MAP_INTERFACE* m_source = nullptr;
    mutable std::mutex m_mutex;  // the unmapped ports and the register maps
    MAP_SHARD m_shards[NUM_MAP_SHARDS];
    std::set<U2B2_LOGICAL_PORT> m_unmapped;
    std::vector<REGISTER_MAP> m_register_maps;
};

template <class TERM>
U2B2_LOGICAL_PORT U2B2_LOGICAL_PORT_FACTORY::create(const TERM* term) {
    if (term == nullptr || term->get_my_node() == nullptr) return U2B2_LOGICAL_PORT();
    return create(term, port_id_of(term));
}

template <class TERM>
U2B2_LOGICAL_PORT U2B2_LOGICAL_PORT_FACTORY::create(const TERM* term, KSYM port_id) {
    U2B2_LOGICAL_PORT port;
    if (term == nullptr || term->get_my_node() == nullptr) return port;
    port.m_atom_id = static_cast<std::uint32_t>(term->get_my_node()->get_id());
    port.m_port_id = port_id;
    port.m_port_offset = term->get_literal_index();
    if constexpr (std::is_same_v<TERM, CDB_ATOM_ITERM>) {
        port.m_iterm = term;
    } else {
        port.m_oterm = term;  // the register flags are the configuration model's; the stand-in keeps them false
    }
    return port;
}
