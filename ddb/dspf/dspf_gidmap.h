// The gid map of a circuit database: which stored RC circuit models the wire
// of a device routing element.
//
// Model
// -----
// The map lives inside the database's root in the mapped file; everything it
// owns is allocated from that file's segment and read in place. It covers one
// contiguous range of gids (`m_min_gid` .. `m_max_gid`, inclusive; gids have
// bit 31 set) and keeps, per gid, the raw physical id of the element's
// circuit: a position in the circuit list of the database the circuits were
// first stored in, INVALID for none, or DSPF_EMPTY_BUT_EXPECTED for an
// element that should have a circuit and has none (no circuit wherever an id
// is produced). It has two forms:
//
//   - table form: one 32-bit entry per gid of the range, filled by a builder
//     while it stores circuits;
//   - lookup form: the same values stored by node of the unified device
//     model's routing template graph (platform/dev/udm_db.h), made by
//     `convert_to_udm_trg`, which gives the dense table back to the segment.
//
// A database made by compressing another one takes a copy of the source's
// map and an old-to-new table from the source's physical ids to its own
// circuit ids. The linker signature ties the database to the routing-delay
// tables built with the same physical ids; `calculate_signature` is the MD5
// digest of the gid range and the table.
//
// Invariants: at most one form is populated (a map with both empty was never
// initialised and answers INVALID for every gid); each table entry is set at
// most once; an old-to-new table, when set, covers physical ids 0 to the
// largest one of the map and holds no INVALID entry.
//
// Usage (a builder, then readers):
//
//     DSPF_GIDMAP& map = root->m_gidmap;               // constructed with the segment allocator
//     map.initialize(gids.front(), gids.back());
//     map.set_physical_id(gid, DSPF_PHYSICAL_ID(position));
//     map.set_autofill_threshold();                    // after the extracted circuits
//     std::string signature = map.calculate_signature();
//     map.convert_to_udm_trg();                        // optional: needs the current device's graph
//     DSPF_CIRCUIT_ID id = map.get_circuit_id(gid);    // INVALID: no circuit
//
// Every broken precondition is an internal error (module "DSPF"). Reads may
// run on many threads at once and, after the first lookup-form read of the
// process (which fetches the routing template graph once, under a lock),
// neither lock nor allocate. Building is single-threaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "ddb/dspf/dspf_fwd.h"
#include "platform/dev/dev_fwd.h"
#include "platform/dev/udm_db.h"
#include "platform/shm/shm_mmap_containers.h"

class DSPF_GIDMAP {
  public:
    // The two-parameter vector template of the lookup tables: mapped vectors.
    template <class T, class ALLOCATOR>
    using BI_VECTOR_2PARAM = SHM_MMAP_VECTOR<T>;
    using LOOKUP_FACTORY = UDM_ROUTING::LOOKUP_BY_NODE_FACTORY<unsigned int>;
    using LOOKUP_STORAGE = LOOKUP_FACTORY::INTERNAL_STORAGE<BI_VECTOR_2PARAM, shm_allocator_t>;

    // An empty map whose containers allocate from `allocator`'s segment.
    template <class T>
    explicit DSPF_GIDMAP(shm_allocator_t<T> const& allocator) : DSPF_GIDMAP(allocator.get_segment_manager()) {}
    explicit DSPF_GIDMAP(shm_segment_manager_t* segment);
    DSPF_GIDMAP(DSPF_GIDMAP const&) = delete;
    // Copies every field into this map's own segment.
    DSPF_GIDMAP& operator=(DSPF_GIDMAP const& other);
    bool operator==(DSPF_GIDMAP const& other) const;

    // Building.
    void initialize(unsigned min_gid, unsigned max_gid);
    void set_physical_id(unsigned gid, DSPF_PHYSICAL_ID id);
    void set_autofill_threshold();
    void setup_old_to_new_circuit_lookup_table(std::vector<DSPF_CIRCUIT_ID> const& old_to_new);
    void convert_to_udm_trg();

    // Reading.
    std::string calculate_signature() const;
    std::string get_linker_signature() const { return std::string(m_linker_signature.c_str()); }
    shm_string_t const& get_linker_signature_storage() const { return m_linker_signature; }
    // The raw value of a gid (may be DSPF_EMPTY_BUT_EXPECTED); INVALID
    // outside the range. Inline: the table form is the estimators' path.
    unsigned get_raw_physical_id(unsigned gid) const {
        // In the table form a gid is in the range exactly when its position
        // is below the table's length. The table's fields are read before
        // the branch, so that a caller's loop reads them once.
        DSPF_PHYSICAL_ID const* const table = m_physical_ids.data();
        std::uint64_t const table_size = m_physical_ids.size();
        std::uint64_t const position = static_cast<std::uint32_t>(gid - m_min_gid);
        if (position < table_size) [[likely]]
            return table[position].value();
        return get_raw_physical_id_slow(gid);
    }
    DSPF_PHYSICAL_ID get_physical_id(unsigned gid) const {
        unsigned const raw = get_raw_physical_id(gid);
        return raw == DSPF_EMPTY_BUT_EXPECTED ? DSPF_PHYSICAL_ID() : DSPF_PHYSICAL_ID(raw);
    }
    DSPF_CIRCUIT_ID get_circuit_id(unsigned gid) const {
        // As above, the old-to-new table is read before any branch.
        DSPF_CIRCUIT_ID const* const old_to_new = m_old_to_new_circuit.data();
        std::uint64_t const old_to_new_size = m_old_to_new_circuit.size();
        unsigned const p = get_raw_physical_id(gid);
        // INVALID and DSPF_EMPTY_BUT_EXPECTED are the two largest values.
        static_assert(DSPF_PHYSICAL_ID::INVALID_VALUE == DSPF_EMPTY_BUT_EXPECTED + 1);
        if (old_to_new_size == 0) [[likely]]
            return DSPF_CIRCUIT_ID(p + (p == DSPF_EMPTY_BUT_EXPECTED));
        if (p >= DSPF_EMPTY_BUT_EXPECTED) return DSPF_CIRCUIT_ID();
        if (p >= old_to_new_size) [[unlikely]]
            fail_old_to_new_index();
        return old_to_new[p];
    }
    unsigned min_gid() const { return m_min_gid; }
    unsigned max_gid() const { return m_max_gid; }
    bool gid_in_range(unsigned gid) const { return m_min_gid <= gid && gid <= m_max_gid; }
    DSPF_PHYSICAL_ID get_autofill_threshold() const { return m_autofill_threshold; }
    // Writes the usage lines; returns the map's storage in whole mebibytes.
    // `manager` is not consulted.
    std::uint64_t report_usage(std::ostream& out, DSPF_ROUTE_INFO_MANAGER const* manager) const;

    // The forms, for the database's statistics and checks.
    SHM_MMAP_VECTOR<DSPF_PHYSICAL_ID> const& get_physical_ids() const { return m_physical_ids; }
    LOOKUP_STORAGE const& get_lookup_by_node() const { return m_lookup_by_node; }
    SHM_MMAP_VECTOR<DSPF_CIRCUIT_ID> const& get_old_to_new_circuit() const { return m_old_to_new_circuit; }

  private:
    friend struct DSPF_GIDMAP_LAYOUT;
    // The number of gids of the range; 0 for a map never initialised.
    std::uint64_t range_size() const;
    // get_raw_physical_id of a gid outside the table: outside the range, or
    // of a map in lookup form or never initialised. Declared pure (it
    // changes nothing a caller can see; its one-time fetch of the routing
    // graph is private to it, and it may still throw its internal errors),
    // so that a caller's loop keeps the map's fields in registers instead
    // of reloading them after every call it might make.
    __attribute__((pure)) unsigned get_raw_physical_id_slow(unsigned gid) const;
    // A physical id past the old-to-new table: a damaged map of a mapped
    // file is its read error (ddb/dspf/dspf_circuit.h, dspf_refuse_record).
    [[noreturn]] void fail_old_to_new_index() const;

    shm_string_t m_linker_signature;
    DSPF_PHYSICAL_ID m_autofill_threshold;
    unsigned m_min_gid;
    unsigned m_max_gid;
    SHM_MMAP_VECTOR<DSPF_PHYSICAL_ID> m_physical_ids;
    LOOKUP_STORAGE m_lookup_by_node;
    SHM_MMAP_VECTOR<DSPF_CIRCUIT_ID> m_old_to_new_circuit;
};
