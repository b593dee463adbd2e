// The routing-delay tables: the delay table of one device, timing corner and
// data mode (DSPF_DELAY_INFO), the part that all corners of a data mode share
// (DSPF_DELAY_INFO_COMMON), and a corner-free view of a data mode
// (DSPF_DELAY_INFO_NOCORNER).
//
// Model
// -----
// A table holds, for every routing element (gid) its data mode covers, the
// delays of the element's fanout edges as DSPF_DELAY records
// (ddb/dspf/dspf_delay.h). It is built for size, with three levels of
// sharing: gids whose representative nets are equal share one net and one
// delay vector, equal delay records are stored once (m_unique_dspf_delays),
// and equal per-wire lists of record indices are stored once
// (m_unique_dspf_delay_vectors, entry 0 the empty list).
//
// The lookup of the delay of gid g at fanout index i:
//   1. the common part's gid range holds g;
//   2. the common part gives g's physical id p (its linker table, or the
//      circuit database's gid map when the table was saved without it);
//   3. c = m_physid_to_circuit_index[p] (0: no delays);
//   4. d = m_unique_dspf_delay_vectors[c][i];
//   5. the record is m_unique_dspf_delays[d], returned by reference.
// Anything missing on the way gives the table's missing delay (or, with the
// assert flag, an internal error). Every index of a loaded archive is checked
// when it is loaded, and a fanout index past its vector is a missing delay.
//
// Ownership: a table owns its records; the common part is shared (a
// std::shared_ptr) by every table loaded from the same common archive, and
// the process-wide cache of common parts holds only weak references, so a
// common part lives while a table holds it and is read again after that.
//
// Building (the device-data builder, outside this library):
//
//     DSPF_DELAY_INFO t;
//     t.m_common->m_min_gid = first; t.m_common->m_max_gid = last; ...
//     t.m_temporary_gid_to_circuit.resize(last - first + 1);
//     t.add_rep_net(gid, REP_NET{...});          // every gid first
//     t.add_wire(t.get_repnet_index(gid), delays);
//     t.finalize();
//     ... fill m_physid_to_circuit_index, m_common_db_filename ...
//     t.save_trd_common_db(common_path, false);
//     DSPF_DELAY_INFO::save_dspf_delays(&t, table_path);
//
// Reading:
//
//     std::shared_ptr<DSPF_DELAY_INFO> t = DSPF_DELAY_INFO::load_dspf_delays(table_path);
//     const DSPF_DELAY& d = t->get_routing_delay_by_dygr_index(gid, fanout, false);
//
// Every failure is an internal error (module "DSPF"); a damaged or
// inconsistent archive is "Failed to load PDB: <path>". Lookups are const
// and thread-safe; building is single-threaded.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ddb/dspf/dspf_delay.h"
#include "ddb/dspf/dspf_delay_pdb.h"
#include "ddb/dspf/dspf_fwd.h"
#include "ddb/dspf/dspf_linker_table.h"
#include "ktl/ktl_bool_vector.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "ktl/ktl_sparse_vector.h"
#include "platform/dev/dev_fwd.h"
#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_object.h"

class DSPF_WRAPPER;
class DYGR_ROUTE_INFO;

// The key of a representative net: a text and two lists of texts.
struct REP_NET {
    std::string m_name;
    std::vector<std::string> m_first;
    std::vector<std::string> m_second;
    bool operator==(const REP_NET& other) const = default;
    std::uint32_t hash() const;
};
struct REP_NET_OPS {
    static std::uint32_t hash(const REP_NET& net) { return net.hash(); }
    static bool equal(const REP_NET& a, const REP_NET& b) { return a == b; }
};
// A list of record indices: 0 combined with each element in order.
// A list being built is searched as a span of its indices, hashed and
// compared alike.
struct DSPF_DELAY_INDEX_VECTOR_OPS {
    static std::uint32_t hash(const std::vector<unsigned>& v) { return hash(std::span<const unsigned>(v)); }
    static std::uint32_t hash(std::span<const unsigned> v);
    static bool equal(const std::vector<unsigned>& a, const std::vector<unsigned>& b) { return a == b; }
    static bool equal(const std::vector<unsigned>& a, std::span<const unsigned> b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
};

class DSPF_DELAY_INFO_COMMON : public PDB_OBJECT {
  public:
    DSPF_DELAY_INFO_COMMON();
    ~DSPF_DELAY_INFO_COMMON();
    DSPF_DELAY_INFO_COMMON(const DSPF_DELAY_INFO_COMMON&) = delete;
    DSPF_DELAY_INFO_COMMON& operator=(const DSPF_DELAY_INFO_COMMON&) = delete;

    // Building.
    void copy_data_from_route_info_manager(const DSPF_ROUTE_INFO_MANAGER* manager);
    void set_partial_slew_arcs(const DSPF_GID_PAIR_SET& arcs);

    // The physical id of `gid`, or the invalid id.
    unsigned get_physical_id(unsigned gid) const {
        if (gid < m_min_gid || gid > m_max_gid) return DSPF_PHYSICAL_ID::INVALID_VALUE;
        if (m_trd_gidmap.is_empty()) [[unlikely]]
            return get_physical_id_from_gid_map(gid);
        return m_trd_gidmap.lookup(gid);
    }
    std::vector<unsigned> get_vector_of_expected_dspf_gids() const;
    bool is_fanout_of_expected_dspf_gid_valid(unsigned gid, unsigned fanout_gid) const;
    // Fails with "common data mismatch: <member>" on the first difference.
    void assert_equal(const DSPF_DELAY_INFO_COMMON& other) const;
    // The part as text: its header, the gid map of the expected gids, the
    // invalid arcs sorted, the element kinds included, the partial-slew arcs.
    void dump_delay_common_data_to_file(std::ostream& out) const;
    bool has_gid_range() const { return !(m_min_gid == 0xFFFFFFFFu && m_max_gid == 0xFFFFFFFFu); }

    // The common part stored at `path`, shared while any holder lives.
    static std::shared_ptr<DSPF_DELAY_INFO_COMMON> load(const char* path);
    // Ties the part to the common circuit database next to `path`.
    void load_dspf_common_wire_info(const char* path);

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DSPF_DELAY_INFO_COMMON> s_thunk;

    DSPF_DATA_MODE m_mode = DSPF_DATA_MODE_MAX;
    bool m_mode_valid = false;
    unsigned m_min_gid = 0xFFFFFFFFu;
    unsigned m_max_gid = 0xFFFFFFFFu;
    KTL_HASH_LITE<unsigned, std::vector<unsigned>> m_invalid_arcs;
    KTL_BOOL_VECTOR m_dev_elems_included;
    DSPF_LINKER_TABLE m_trd_gidmap;
    std::shared_ptr<DSPF_WRAPPER> m_dspf_wrapper;
    const DSPF_GIDMAP* m_dspf_gidmap = nullptr;
    std::string m_linker_signature;
    std::unique_ptr<DSPF_GID_PAIR_SET> m_partial_slew_arcs;
    std::string m_random_corner_name;

  private:
    // get_physical_id through the circuit database's gid map.
    unsigned get_physical_id_from_gid_map(unsigned gid) const;
};

class DSPF_DELAY_INFO : public PDB_OBJECT {
  public:
    DSPF_DELAY_INFO();
    ~DSPF_DELAY_INFO();
    DSPF_DELAY_INFO(const DSPF_DELAY_INFO&) = delete;
    DSPF_DELAY_INFO& operator=(const DSPF_DELAY_INFO&) = delete;

    // ---------------------------------------------------------------- building
    void add_rep_net(unsigned gid, REP_NET&& net);
    void add_equiv_net(unsigned gid, unsigned equiv_gid);
    unsigned get_gid_index_for_rep_net_unique_index(unsigned gid);
    // The gid's representative-net index (0: none); all ones outside the range.
    unsigned get_repnet_index(unsigned gid) const;
    void add_wire(int rep_net_index, const std::vector<DSPF_DELAY>& delays);
    int add_delay_and_get_index(const DSPF_DELAY& delay);
    void finalize();
    void set_device(std::string device) { m_device = std::move(device); }
    void set_corner(std::string corner) { m_corner = std::move(corner); }
    void set_release(std::string release);
    const std::string& get_device() const { return m_device; }
    const std::string& get_corner() const { return m_corner; }
    const std::string& get_release() const { return m_release; }
    bool has_xtalk_data() const { return m_has_xtalk_data; }
    void set_m_dygr_route_info();
    void print_delay_info_stats() const;
    void print_delay_info_common_stats() const;

    // ---------------------------------------------------------------- lookup
    // Inline: the timing code's path per routing edge.
    const DSPF_DELAY& get_routing_delay_by_dygr_index(unsigned gid, int fanout_index, bool assert_on_missing) const {
        if (!m_final) [[unlikely]]
            fail_not_finalized();
        const unsigned c = get_circuit_index(gid);
        if (c == 0xFFFFFFFFu) [[unlikely]]
            return no_delays(gid, assert_on_missing);
        // Every entry of a loaded table is checked at load; a fanout index
        // past the gid's vector (a graph that does not match the table) has
        // no delay.
        const std::vector<unsigned>& vector = m_unique_dspf_delay_vectors[c];
        if (static_cast<std::size_t>(static_cast<unsigned>(fanout_index)) >= vector.size()) [[unlikely]]
            return no_delay_at(gid, fanout_index, assert_on_missing);
        const DSPF_DELAY& delay = m_unique_dspf_delays[vector[static_cast<unsigned>(fanout_index)]];
        if (assert_on_missing && delay.get_max_rise() == DSPF_MISSING_DELAY) [[unlikely]]
            return no_delay_at(gid, fanout_index, true);
        return delay;
    }
    // The gid's delay-vector index, or all ones.
    unsigned get_circuit_index(unsigned gid) const {
        const DSPF_DELAY_INFO_COMMON& common = *m_common;
        if (gid < common.m_min_gid || gid > common.m_max_gid) return 0xFFFFFFFFu;
        const unsigned p = common.get_physical_id(gid);
        // The invalid id and DSPF_EMPTY_BUT_EXPECTED are past every index.
        if (p >= m_physid_to_circuit_index.size()) return 0xFFFFFFFFu;
        const std::int32_t c = m_physid_to_circuit_index[p];
        return c == 0 ? 0xFFFFFFFFu : static_cast<unsigned>(c);
    }
    // Half-open (first, one past last); (0, 0) without a gid range.
    std::pair<unsigned, unsigned> gid_range() const;
    bool is_loaded() const;
    bool is_dev_elem_included(DEV_ELEMENT_ENUM kind) const;
    const DSPF_DELAY& get_missing_delay() const { return m_missing_delay; }

    // ---------------------------------------------------------------- checks and reports
    // The differences from `rhs` (the first differing header field, else
    // each differing delay of the lhs graph's real fanouts) written into
    // `file`; a file that cannot be opened ends the process with status 1.
    void compare_against_other_delay_info(const DSPF_DELAY_INFO& rhs, std::string file) const;
    // Wire and edge counts of the mode's expected wires on standard output.
    void dump_build_stats();
    // How densely the gid range carries delays, on standard output.
    void print_delay_vector_sparseness();
    // The gids of the range that have delays, ascending.
    std::vector<unsigned> get_all_valid_gids() const;
    // The header, then per edge of the expected gids or, with `by_circuit`,
    // per stored delay vector.
    void dump_all_delay_data_to_file(std::ostream& out, bool by_circuit) const;
    // The per-edge dump with the index arrays, into `file` (ends the process
    // with status 1 when it cannot be opened).
    void dump_all_delay_data_to_file_verbose(std::string file) const;

    // ---------------------------------------------------------------- archives
    static void save_dspf_delays(const DSPF_DELAY_INFO* table, const char* path);
    // Writes the common part; `clear_gid_lookup` first empties its linker
    // table in place (the part is then tied to the circuit database on load).
    void save_trd_common_db(std::string path, bool clear_gid_lookup);
    static std::shared_ptr<DSPF_DELAY_INFO> load_dspf_delays(const char* path);
    void load_trd_common_db(const char* path);

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DSPF_DELAY_INFO> s_thunk;

    bool m_final = false;
    std::string m_device;
    std::string m_corner;
    std::string m_release;
    std::string m_common_db_filename;
    const DYGR_ROUTE_INFO* m_dygr_route_info = nullptr;
    bool m_has_xtalk_data = false;
    DSPF_DELAY m_missing_delay;
    std::shared_ptr<DSPF_DELAY_INFO_COMMON> m_common;
    std::vector<std::int32_t> m_physid_to_circuit_index;
    KTL_SPARSE_VECTOR<unsigned int, 8u> m_temporary_gid_to_circuit;
    std::vector<std::vector<unsigned>> m_unique_dspf_delay_vectors;
    std::vector<DSPF_DELAY> m_unique_dspf_delays;
    std::vector<unsigned> m_rep_net_unique_index;
    KTL_HASH_LITE<int, std::vector<unsigned>> m_rep_net_index_to_gids;
    KTL_HASH_LITE<REP_NET, unsigned, REP_NET_OPS> m_unique_rep_nets;
    KTL_HASH_LITE<DSPF_DELAY, unsigned, DSPF_DELAY_OPS> m_unique_dspf_delays_set;
    KTL_HASH_LITE<std::vector<unsigned>, int, DSPF_DELAY_INDEX_VECTOR_OPS>
        m_delay_vector_to_unique_delay_vector_index_hash;

  private:
    // The most gids whose nets the build reserves room for ahead.
    static constexpr std::uint32_t MAX_RESERVED_GIDS = 1u << 24;
    // Sizes the net tables for the gids of m_temporary_gid_to_circuit.
    void reserve_for_gids();
    [[noreturn]] static void fail_not_finalized();
    // The missing delay, or with `assert_on_missing` the internal error.
    const DSPF_DELAY& no_delays(unsigned gid, bool assert_on_missing) const;
    const DSPF_DELAY& no_delay_at(unsigned gid, int fanout_index, bool assert_on_missing) const;
    void check_not_final() const;
    // Refuses a loaded table whose indices lead out of its vectors.
    void check_loaded_indices(const char* path) const;
    // One line per fanout of each expected gid (purely redundant ones too).
    void write_per_edge_delays(std::ostream& out, bool flush) const;
};

// One data mode without a timing corner: its common part and the table of
// the corner the common part names, for structural questions.
class DSPF_DELAY_INFO_NOCORNER {
  public:
    explicit DSPF_DELAY_INFO_NOCORNER(DSPF_DATA_MODE mode);
    // The archive of `name` (a corner, or a mode's "<mode>_common") of `device`, without extension.
    static std::string get_trd_path(DEV_DEVICE_ENUM device, const std::string& name);
    // The position of `fanout_gid` among the fanouts of `gid`.
    int get_fanout_index(unsigned gid, unsigned fanout_gid) const;
    // Whether the edge's delay brings a usable output slew: not a
    // partial-slew arc, not autofilled, no crosstalk data, both maximum
    // transition times above zero.
    bool has_dspf_delay_output_slew(unsigned gid, unsigned fanout_gid) const;

    const std::shared_ptr<DSPF_DELAY_INFO>& get_delay_info() const { return m_delay_info; }
    const std::shared_ptr<DSPF_DELAY_INFO_COMMON>& get_common() const { return m_common; }

  private:
    std::shared_ptr<DSPF_DELAY_INFO> m_delay_info;
    std::shared_ptr<DSPF_DELAY_INFO_COMMON> m_common;
    const DYGR_ROUTE_INFO* m_route_info = nullptr;
};
