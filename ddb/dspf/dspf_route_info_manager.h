// The route-info manager: per device and data mode, which routing elements
// must carry extracted parasitic (DSPF) data and which of their fanout edges
// are not to be expected.
//
// Model
// -----
// Parasitic data of a device is produced and consumed per data mode
// (DSPF_DATA_MODE, dspf_fwd.h: crosstalk, clock network, redundancy, ...).
// For each device and mode a build runs the expected-wire rules over the
// device's routing graph, with rule tables the caller fills
// (DSPF_ROUTE_INFO_PARAMETERS, dspf_route_info_parameters.h), and writes the
// result, one DSPF_ROUTE_INFO_MANAGER, as a route-info archive
// "<computed-database folder>/ddb_<device>_dspf_route_info_manager_<mode>.ddb".
// Every later user loads the archive of the current device and asks it:
// is this gid expected, is this fanout edge valid, what are the name, kind,
// location and direction of this gid, what is the name or id of a switch
// model.
//
// Members: the persisted record (the mode, the parameters it was built with,
// the sorted expected gids, the element kinds that have expected gids, the
// invalid arcs source -> destinations, the UFI index sets, the tied-off SDM
// outputs, the device and family) and the transient bindings that
// load_helpers sets after construction or reading (the current device, its
// die and routing graph, the circuit-model engine, the clock-block database
// in the clock mode). The manager owns everything but the device and
// routing-graph pointers; a loaded manager belongs to the caller.
//
// Invariants
// - m_expected_dspf_gids is sorted ascending (is_expected_dspf_wire is a
//   binary search); m_found_dspf_wires holds only expected gids.
// - After load_helpers, m_dev_family_enum is a real family; m_clk_db is set
//   only in DSPF_DATA_MODE_CLOCKS.
// - A sparse manager (m_sparse_load, the build's) has no corner map: the two
//   switch-model queries are refused.
//
// Usage
// -----
//     std::unique_ptr<DSPF_ROUTE_INFO_MANAGER> route_info(
//         DSPF_ROUTE_INFO_MANAGER::load_dspf_route_info_manager(DSPF_DATA_MODE_XTALK, false, nullptr));
//     if (route_info->is_expected_dspf_wire(gid) && route_info->is_fanout_of_expected_dspf_gid_valid(gid, to)) ...
//
// Loads are serialised process-wide by pdb_load_mutex. The manager has no
// lock of its own: a caller that shares one between threads keeps its
// changes (configure_found_dspf_wires_hash, load_helpers) apart from queries.
// Every inconsistency is an internal error of module "DSPF".
#pragma once

#include <algorithm>
#include <boost/optional.hpp>
#include <cstddef>
#include <iosfwd>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <unordered_set>
#include <vector>

#include "ddb/dspf/dspf_fwd.h"
#include "ddb/dspf/dspf_route_info_parameters.h"
#include "ktl/ktl_bool_vector.h"
#include "ktl/ktl_dense_hash_set.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "platform/dev/dev_fwd.h"
#include "platform/kspc/kspc_engine.h"
#include "platform/pdb/pdb_object.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"

class DEV_DEVICE;
class DSPF_KDL_TRANSLATOR;
class KTL_REGEXP;
class DYGR_DIE_INFO;
class DYGR_ROUTE_INFO;
class DYGR_ROUTE_ELEMENT;
namespace CLK {
class BLOCK_DB;
}

// ---------------------------------------------------------------- data modes
// The name of a mode ("XTALK", ...); "INVALID" for DSPF_DATA_MODE_MAX and
// any other value outside 0 to 8.
const std::string& get_data_mode_string(DSPF_DATA_MODE mode);
// The mode of exactly that name (case and every character significant); any
// other text, "INVALID" included, is the internal error "Invalid data mode string %s".
DSPF_DATA_MODE get_data_mode_enum_from_string(const std::string& name);
// Whether `name` is exactly the name of a mode (get_data_mode_enum_from_string
// then answers it).
bool is_data_mode_string(const std::string& name);

// ---------------------------------------------------------------- element-kind predicates
bool is_ufi_re(DEV_ELEMENT_ENUM kind);
bool is_dib_re(DEV_ELEMENT_ENUM kind);
bool is_dunmist_re(DEV_ELEMENT_ENUM kind);
// Every kind but 2466 to 2470, and but 2792 to 2795 in family 48.
bool is_tile_re_with_no_3vio(DEV_ELEMENT_ENUM kind, DEV_FAMILY_ENUM family);
// The numeric kinds first; then the thirteen named kinds, each resolved
// through the element-kind symbol namespace at every call.
bool is_possible_vioct_arc(DEV_ELEMENT_ENUM kind);
// The element kind of a name, resolved through the element-kind symbol
// namespace at every call; none for a name the device database does not know.
boost::optional<DEV_ELEMENT_ENUM> dspf_element_kind_by_name(const char* name);

// ---------------------------------------------------------------- module state
// The device database's debug name of an element kind (its symbol's name);
// 0 and the kinds from the generic kind on are the internal error
// "Invalid element %d".
std::string dspf_element_debug_string(DEV_ELEMENT_ENUM kind);

// The name of the invalid gid, "INVALID_GID".
extern const std::string INVALID_GID_STRING;
// The setting "dspf_disable_fail_on_missing_wires" as read once at load (default off).
bool dspf_disable_fail_on_missing_wires();
// The settings "dspf_zero_delays_allowed_for_clocks" and
// "dspf_empty_expected_gids_for_testing" (default off), as last refreshed.
bool dspf_zero_delays_allowed_for_clocks();
bool dspf_empty_expected_gids_for_testing();
// The clock-divider port patterns: entry i of each forms pair i, tested in
// order against the emulator port names of an edge's source and destination.
// A search changes a pattern's match state: one thread at a time.
std::vector<KTL_REGEXP>& dspf_src_dcm_regex();
std::vector<KTL_REGEXP>& dspf_dst_dcm_regex();

// The default route-info archive path of the current device and `mode` (no extension).
std::string get_dspf_route_info_manager_path(DSPF_DATA_MODE mode);

// Whether routing element `gid` fans out to a VIO element: the VIO fanout
// test of an RPI (kind-677 fanouts looked through once, `depth` counts the
// steps). A VIO fanout away from the lowest two and the highest routing rows
// of `clk_db` is the internal error "%u %s fans out to VIO %u %s but is not
// at the top or bottom of the chip".
bool l_has_vio_fanout(const DYGR_ROUTE_INFO& route_info, const CLK::BLOCK_DB& clk_db, unsigned gid, unsigned depth);

// Writes a collection of integers: nothing when empty; otherwise `name`, ":",
// then the elements in the collection's order, eight to a line, each line
// started by a line break and a blank, each element by a blank; a final line
// break.
template <typename COLLECTION>
void show_collection(std::ostream& out, const char* name, const COLLECTION& collection) {
    if (collection.begin() == collection.end()) return;
    out << name << ":";
    std::size_t i = 0;
    for (const auto& element : collection) {
        if (i % 8 == 0) out << "\n ";
        out << ' ' << +element;
        ++i;
    }
    out << '\n';
}

class DSPF_ROUTE_INFO_MANAGER : public PDB_OBJECT {
  public:
    using INVALID_ARCS = KTL_HASH_LITE<unsigned, std::vector<unsigned>>;

    // Default parameters, every container empty, no device bound; the mode is
    // left to the creator (the build driver, the archive reader).
    DSPF_ROUTE_INFO_MANAGER();
    ~DSPF_ROUTE_INFO_MANAGER();
    DSPF_ROUTE_INFO_MANAGER(const DSPF_ROUTE_INFO_MANAGER&) = delete;
    DSPF_ROUTE_INFO_MANAGER& operator=(const DSPF_ROUTE_INFO_MANAGER&) = delete;

    // Binds the manager to the current device: device, family, die and
    // routing graph; the circuit-model engine's corner map unless `sparse`;
    // in the clock mode the clock-block database. The stored device and
    // family are replaced by the current device's.
    void load_helpers(bool sparse);

    // Reads the archive at `path` (extension ".ddb" added) without
    // load_helpers. An archive that cannot be opened or read is the internal
    // error "Failed to load PDB: %s"; one that holds no object is "route_info".
    static std::unique_ptr<DSPF_ROUTE_INFO_MANAGER> raw_load_dspf_route_info_manager(const char* path);
    // A ready manager: the archive at `path`, or at the default path of
    // `mode` when `path` is null, read and prepared with load_helpers(sparse),
    // under pdb_load_mutex. The manager keeps the mode stored in the archive.
    static std::unique_ptr<DSPF_ROUTE_INFO_MANAGER> load_dspf_route_info_manager(DSPF_DATA_MODE mode, bool sparse,
                                                                                 const char* path);
    // Writes the manager as the root of the archive at `path` (extension
    // ".ddb" added). The setting "disable_lzma_compression" (default on)
    // chooses the storage: on, level 9 without LZMA; off, level 7 with LZMA.
    void raw_save_dspf_route_info_manager(const char* path) const;
    // Builds the route-info archive of the current device and `mode` at
    // `path` (extension ".ddb" added): a sparse manager bound to the device,
    // the given rule tables, the expected-wire walk, then the archive. With
    // `debug`, "ROUTE MODE <mode>", the walk's lines and a closing newline go
    // there. A null path is the internal error "PDB filename not specified".
    static void create_dspf_route_info_manager_ddb(DSPF_DATA_MODE mode, DSPF_ROUTE_INFO_PARAMETERS parameters,
                                                   const char* path, std::ostream* debug);

    // ---------------------------------------------------------------- the expected-wire walk
    // Walks every element kind whose bit is set in m_elem_is_dspf_type and
    // each of its gids: filters, the decision tables in their order or the
    // mode's fallback, fixed and expected-fanout-kind invalid edges, important
    // fanins; then sorts the expected gids and marks their kinds. Debug lines
    // (" EXPECTED", " VIOCT_DSPF_GID") go to `debug`, sorted per kind. A
    // failure is an internal error of module "DSPF".
    void set_vector_of_expected_dspf_gids(std::ostream* debug);
    // Every fanout of `gid` including purely redundant edges, regular ones first.
    void get_fanouts_incl_purely_redundant_edges(unsigned gid, std::vector<unsigned>& fanouts) const;
    // Whether a zero delay on the edge is acceptable; true outside the clock mode.
    bool zero_delays_are_allowed(unsigned from, unsigned to) const;
    // Whether the edge is expected to be positive unate; reconfigures
    // `translator`. A sparse manager is the internal error "!m_sparse_load".
    bool expected_pos_unate(unsigned from, unsigned to, DSPF_KDL_TRANSLATOR& translator) const;

    // ---------------------------------------------------------------- queries
    DSPF_DATA_MODE get_mode() const { return m_mode; }
    const DSPF_ROUTE_INFO_PARAMETERS& get_parameters() const { return parameters; }
    const DYGR_ROUTE_ELEMENT* get_dygr_route_element(unsigned gid) const;
    // "INVALID_GID" for the invalid gid, without touching the routing graph.
    void get_string_representation(unsigned gid, std::string& name) const;
    std::string get_wire_type_string_from_gid(unsigned gid) const;
    unsigned get_global_id(const std::string& name) const;
    unsigned get_gid_from_xyzi(DEV_ELEMENT_ENUM kind, int x, int y, int z, int index) const;
    void get_xyzi_from_gid(unsigned gid, DEV_ELEMENT_ENUM& kind, int& x, int& y, int& z, int& index) const;
    unsigned get_dir_from_gid(unsigned gid) const;
    void get_kspc_model_name(short index, std::string& name) const;
    short get_kspc_model_id(const std::string& name) const;
    // A binary search of the sorted expected gids (the setting that hides the
    // vector does not hide them); defined here, so that the search of every
    // gid of a net is compiled into its caller.
    bool is_expected_dspf_wire(unsigned gid) const {
        return std::binary_search(m_expected_dspf_gids.begin(), m_expected_dspf_gids.end(), gid);
    }
    // The expected gids; an empty vector while "dspf_empty_expected_gids_for_testing" is on.
    const std::vector<unsigned>& get_vector_of_expected_dspf_gids() const;
    const INVALID_ARCS& get_invalid_arcs() const { return m_invalid_arcs; }
    bool is_fanout_of_expected_dspf_gid_valid(unsigned from, unsigned to) const;
    bool use_input_mux_name(unsigned gid) const;
    bool use_top_level_name(unsigned gid) const;
    bool is_clock_re(DEV_ELEMENT_ENUM kind);
    bool is_clock_blc_re(DEV_ELEMENT_ENUM kind);
    bool is_core_re(DEV_ELEMENT_ENUM kind) const;
    std::size_t get_memory_usage() const;

    const KTL::DENSE_HASH_SET<unsigned>& get_found_dspf_wires() const { return m_found_dspf_wires; }
    const KTL_BOOL_VECTOR& get_dev_elems_included() const { return m_dev_elems_included; }
    DEV_DEVICE_ENUM get_dev_device_enum() const { return m_dev_device_enum; }
    DEV_FAMILY_ENUM get_dev_family_enum() const { return m_dev_family_enum; }
    bool is_sparse_load() const { return m_sparse_load; }
    const std::shared_ptr<CLK::BLOCK_DB>& get_clk_db() const { return m_clk_db; }
    const std::unordered_set<std::string>& get_tied_off_br_sdm_outputs() const { return m_tied_off_br_sdm_outputs; }

    // ---------------------------------------------------------------- block-specific tests
    // The UFI column and plane sets of devices 660, 696 and 701 (clock
    // mode), from the clock-block database's column blocks; nothing when a
    // P2C column set is already filled or on any other device.
    void determine_uib_esram_csb_connectivity();
    // Whether a UFI wire of `kind` next to clock switch block `csb` crosses
    // P2C (C2P): the switch block's column is in the set of the kind's group.
    bool is_ufi_p2c_re(DEV_ELEMENT_ENUM kind, const DYGR_ROUTE_ELEMENT* csb) const;
    bool is_ufi_c2p_re(DEV_ELEMENT_ENUM kind, const DYGR_ROUTE_ELEMENT* csb) const;
    // Whether UFI wire `gid` of `kind` is expected: its first switch block
    // fanout is a P2C crossing on a plane of the plane set.
    bool ufi_expected_dspf_gids(unsigned gid, DEV_ELEMENT_ENUM kind) const;
    // The chain tests: follow single fanins (outputs) or single fanouts
    // (inputs) from `gid` to a branching, an end or a port.
    bool dib_expected_output_dspf_gids(unsigned gid) const;
    bool dib_expected_input_dspf_gids(unsigned gid) const;
    bool vioct_expected_output_dspf_gids(unsigned gid) const;
    bool vioct_expected_input_dspf_gids(unsigned gid) const;
    // Appends the VIO/CT gids of `gid` (a VIO buffer, an RPI or a
    // "VIO_TO_CORE" element of kind `kind`) to the expected gids.
    void add_vioct_dspf_gid(unsigned gid, DEV_ELEMENT_ENUM kind);
    // Enters the port names of the tied-off SDM outputs.
    void determine_br_sdm_tied_off_outputs();
    bool is_tied_off_br_sdm_output(const DYGR_ROUTE_ELEMENT* re) const;

    // ---------------------------------------------------------------- clock switch blocks, 3VIO bridges
    // Whether clock switch block `gid` with `fanout_count` counted fanouts
    // is expected (family 48; the family 28 form does not use the count).
    bool clock_switch_block_expected_dspf_gids(unsigned gid, unsigned fanout_count);
    bool clock_switch_block_expected_dspf_gids_br(unsigned gid, unsigned fanout_count) const;
    // Records the invalid edges of clock switch block `gid` (family 48).
    void set_clock_switch_block_invalid_fanout(unsigned gid);
    // The bridge of a 3VIO crossing of `gid` of `kind`: (gid, kind), (its
    // kind-2465 fanin, 2465), or (DEV_ILLEGAL_GLOBAL_ID, 0) for none.
    std::pair<unsigned, DEV_ELEMENT_ENUM> get_3vio_vexl_bridge_gid(unsigned gid, DEV_ELEMENT_ENUM kind) const;
    // Whether an element of kind `target` neighbours (backward: fanins,
    // otherwise fanouts) one of the first `limit` elements of a breadth-first
    // search from `start` that does not enter DUNMIST kinds.
    bool traverse_to_dev_elem(unsigned start, bool backward, DEV_ELEMENT_ENUM target, unsigned limit) const;
    // Records the edge from -> to as invalid (appended, duplicates kept).
    void set_fanout_of_expected_dspf_gid_invalid(unsigned from, unsigned to);

    // Records the gids the caller's DSPF data covers: empties the found set,
    // then inserts each gid, which must be expected ("%u is not expected").
    void configure_found_dspf_wires_hash(const std::vector<unsigned>& gids);

    // ---------------------------------------------------------------- statistics and dumps
    // Each of the three that take the found gids records them first
    // (configure_found_dspf_wires_hash). The names of the expected wires the
    // list lacks, ascending by gid, one line each on standard output.
    void print_missing_wires(const std::vector<unsigned>& found);
    // The wire count table per wire type (element kind 280 left out) on
    // standard output. With `fail_on_missing`, wires missing and
    // "dspf_disable_fail_on_missing_wires" off, a last line says so and the
    // process ends at once with status 1, without exit handlers.
    void print_dspf_wire_count_stats(const std::vector<unsigned>& found, bool fail_on_missing);
    // The edge count table of the valid fanout edges of the expected wires
    // against `delays` (finalised), with three crosstalk columns when the
    // table has crosstalk data; the fanouts of the edges without delay are
    // appended to `missing_edges` under their source. Ends the process as
    // the wire table does.
    void print_dspf_edge_count_stats(const std::vector<unsigned>& found, INVALID_ARCS& missing_edges,
                                     DSPF_DELAY_INFO* delays, bool fail_on_missing);
    // The manager as text; the found set must be empty.
    void dump_route_info_db(std::ostream& out) const;
    // "<prefix>.txt": per valid fanout edge of the expected wires, the
    // emulator ports of both ends, both kinds and both names; and
    // "<prefix>_dev_elems.txt": the kinds met on fanins and fanouts per
    // source kind.
    void print_expected_dspf_edges_to_file(std::string prefix) const;

    // Wire type -> (gid -> found), built for one table.
    using WIRE_TYPE_GROUPS = std::map<std::string, KTL::DENSE_HASH<unsigned, bool>>;

    // The stored form, both directions (the route-info archive).
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DSPF_ROUTE_INFO_MANAGER> s_thunk;

  private:
    // The expected-wire rules and tests fill the record through this.
    friend struct DSPF_ROUTE_INFO_MANAGER_ACCESS;
    friend struct DSPF_ROUTE_INFO_MANAGER_WALK;

    // The bound routing graph and die; a manager that load_helpers has not
    // prepared has none, which is an internal error.
    const DYGR_ROUTE_INFO& route_info() const;
    const DYGR_DIE_INFO& die_info() const;
    // The chain test `which` from `gid` (dspf_route_info_blocks.cpp).
    enum class CHAIN { DIB_OUTPUT, DIB_INPUT, VIOCT_OUTPUT, VIOCT_INPUT };
    bool follow_chain(unsigned gid, CHAIN which) const;
    // The clock node facts of `gid` the switch block rules read.
    struct CSB_FACTS {
        int m_type;
        int m_plane;
        int m_direction;
        bool m_bottom;
        bool m_top;
    };
    CSB_FACTS csb_facts(unsigned gid) const;
    // The expected gids by wire type and found flag; `skip_left_out_kind`
    // leaves kind 280 out (the wire table).
    void group_expected_by_wire_type(WIRE_TYPE_GROUPS& groups, bool skip_left_out_kind) const;

    // Persisted, in stored order. The mode reads as invalid until a creator sets it.
    DSPF_DATA_MODE m_mode = DSPF_DATA_MODE_MAX;
    DSPF_ROUTE_INFO_PARAMETERS parameters;
    KTL::DENSE_HASH_SET<unsigned> m_found_dspf_wires;
    std::vector<unsigned> m_expected_dspf_gids;
    KTL_BOOL_VECTOR m_dev_elems_included;
    INVALID_ARCS m_invalid_arcs;
    std::unordered_set<int> m_p2c_top_ufi_x_re_indicies;
    std::unordered_set<int> m_p2c_bot_ufi_x_re_indicies;
    std::unordered_set<int> m_p2c_ufi_plane_usage;
    std::unordered_set<int> m_c2p_top_ufi_x_re_indicies;
    std::unordered_set<int> m_c2p_bot_ufi_x_re_indicies;
    std::unordered_set<std::string> m_tied_off_br_sdm_outputs;
    DEV_DEVICE_ENUM m_dev_device_enum = DEV_DEVICE_INVALID;
    DEV_FAMILY_ENUM m_dev_family_enum = DEV_FAMILY_INVALID;
    // Transient.
    const DEV_DEVICE* m_dev_device = nullptr;
    const DYGR_DIE_INFO* m_dygr_die_info = nullptr;
    const DYGR_ROUTE_INFO* m_dygr_route_info = nullptr;
    bool m_sparse_load = false;
    KSPC_ENGINE m_kspc_engine;
    std::shared_ptr<CLK::BLOCK_DB> m_clk_db;
};
