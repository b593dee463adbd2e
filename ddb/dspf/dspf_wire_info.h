// The circuit database: one memory-mapped ".mdb" file holding the RC
// circuits of the routing wires of a device, for one extraction corner or
// for all corners at once, and the process-wide cache that maps each file
// once.
//
// Model
// -----
// The file is a managed mapped file of the shared-memory service
// (platform/shm/shm_mapped_file.h) with three named objects, in creation
// order: "SCHEMA" (unsigned 32-bit, 4100), "WIREINFO" (the root,
// `DSPF_WIRE_INFO`, 536 bytes) and, in a database that holds compressed
// circuits, "COMPRESSED_CIRCUITS" (`DSPF_COMPRESSED_CIRCUITS`, 160 bytes).
// Templates are anonymous objects of the segment; everything else lives in
// the segment's heap, reached through offset pointers, so the file maps at
// any address and is used in place.
//
// A builder creates a file with `create_database`, fills the root and
// releases the handle, which shrinks the file to the segment in use plus a
// free block of 1024 bytes. Readers never open files themselves: they ask
// `global_db_cache` (defined in the wrapper's unit, ddb/dspf/dspf_net.h),
// which maps a path copy-on-write on its first `get_db`, counts the users
// and unmaps it at the `close_db` that brings the count to zero.
//
// Opening checks the file before the mapping library touches it (a regular
// file, at least the library's header long, marked initialised) and, once
// mapped, before anything in it is used (dspf_check_mapped_database): the
// file holds the whole segment its header records, the named-object
// directory, and every container the root and the compressed circuits hold
// (the hash maps node by node). Offsets stored in single circuits (their
// templates, load gids and RC arrays) are checked where they are followed.
// A file that fails is refused with the read error (MSG_READ_ERROR_EXCEPTION)
// "Could not load database: %s (%s)", the file and what is wrong; the process
// goes on, and nothing of the refused file stays mapped or cached.
//
//     DSPF_WIRE_INFO* root = nullptr;
//     {
//         auto file = DSPF_WIRE_INFO::create_database(path, root, gids, 64 << 20);
//         root->m_unique_dspf_circuits.emplace_back(root->get_allocator(), temp);
//     }                                               // shrunk, 1024 bytes of slack
//     DSPF_WIRE_INFO* db = global_db_cache->get_db(path.c_str());
//     ...
//     global_db_cache->close_db(db);
//
// A refused file is a read error; broken invariants of a build are internal
// errors (module "DSPF").
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ddb/dspf/dspf_circuit.h"
#include "ddb/dspf/dspf_fwd.h"
#include "ddb/dspf/dspf_gidmap.h"
#include "ddb/dspf/dspf_net_sys.h"
#include "ddb/dspf/dspf_transient_circuit.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "ktl/ktl_hash_set_lite.h"
#include "platform/kspc/kspc_parasitic_net.h"
#include "platform/shm/shm_mapped_file.h"
#include "platform/shm/shm_mmap_containers.h"
#include "platform/thr/thr_fwd.h"

class CFG_INI_BOOL;
class KSPC_ENGINE;
class CFG_INI_DOUBLE;
class DSPF_TRANSIENT_CIRCUIT;
class DYGR_ROUTE_ELEMENT;

inline constexpr std::uint32_t DSPF_MDB_SCHEMA = 4100;
// The free block left at the end of a finished database.
inline constexpr std::uint64_t DSPF_MDB_SLACK_BYTES = 1024;

// The template index of the builder: stored templates by content (the
// hash and equality of their loads, drivers and counts), found with the
// heap form of a template as well.
struct DSPF_TEMPLATE_CONTENT_OPS {
    static std::uint32_t hash(DSPF_CIRCUIT_TEMPLATE const* t);
    static std::uint32_t hash(DSPF_CIRCUIT_TEMPLATE::TEMPORARY const& t);
    static bool equal(DSPF_CIRCUIT_TEMPLATE const* a, DSPF_CIRCUIT_TEMPLATE const* b);
    static bool equal(DSPF_CIRCUIT_TEMPLATE const* a, DSPF_CIRCUIT_TEMPLATE::TEMPORARY const& b);
};

// The builder's memory between the calls of one build (owned by the caller,
// discarded afterwards; nothing of it is stored). The per-RC-data lists have
// one head per RC data of the database being built.
struct DSPF_BUILDER_TRANSIENT_DATA {
    static constexpr unsigned NONE = 0xFFFFFFFFu;
    // (tc1, tc2) as the bit patterns of the two floats (tc1 high), zeros of
    // either sign as +0 -> position in m_resistor_temperature_coefficients.
    KTL_HASH_LITE<std::uint64_t, unsigned> m_temperature_coefficient_indices;
    std::map<std::vector<DSPF_SRAM_INDICES>, unsigned> m_sram_indices_to_index;
    // The stored circuits of each RC data: the first circuit id per RC data
    // (NONE for none), the next of the same RC data per circuit id.
    std::vector<unsigned> m_first_circuit_by_rc_data_index;
    std::vector<unsigned> m_next_circuit_of_same_rc_data;
    // The stored templates already found to match a circuit of each RC data:
    // the first link per RC data (NONE for none) into m_template_links.
    struct TEMPLATE_LINK {
        DSPF_CIRCUIT_TEMPLATE const* m_template;
        unsigned m_next;
    };
    std::vector<unsigned> m_first_template_link_by_rc_data_index;
    std::vector<TEMPLATE_LINK> m_template_links;
    // The templates of m_dspf_circuit_templates by content (the first of
    // equal ones), its first m_templates_indexed entries indexed.
    KTL_HASH_LITE<DSPF_CIRCUIT_TEMPLATE const*, char, DSPF_TEMPLATE_CONTENT_OPS> m_template_index;
    std::size_t m_templates_indexed = 0;
    // The template the last circuit used (stored or found).
    DSPF_CIRCUIT_TEMPLATE const* m_last_template = nullptr;
    // The fanout gids (purely redundant edges included) of the element last
    // asked for, so that the circuits of one element ask the routing graph once.
    DYGR_ROUTE_ELEMENT const* m_fanouts_of = nullptr;
    std::vector<unsigned> m_fanout_gids;
    // Per position of m_fanout_gids, whether a load of the element being
    // added has claimed that fanout. A byte enum, not char: a store through
    // a char may alias any object, and the compiler would then read every
    // pointer of the template loop again after each claim.
    enum class CLAIM : std::uint8_t { NO, YES };
    std::vector<CLAIM> m_claimed_fanouts;
    // Per position of m_fanout_gids, the load records of that gid in the
    // circuit being made (null for none).
    std::vector<std::vector<DSPF_TRANSIENT_CIRCUIT::FANOUT_INFO>*> m_fanout_records;
    // Working records of one circuit, kept so that their storage is reused.
    DSPF_CIRCUIT_TEMPLATE::TEMPORARY m_template;
    std::vector<DSPF_SRAM_INDICES> m_sram_indices;
    std::vector<std::uint32_t> m_non_dygr_matched_fanout_gids;
    // The pages of the circuit list made writable ahead of its writes: up
    // to the address m_prepared_end, the next step m_prepare_step bytes;
    // stopped for the build when the system cannot do it.
    std::uintptr_t m_prepared_end = 0;
    std::size_t m_prepare_step = 0;
    bool m_prepare_stopped = false;
};

// The fingerprint of one circuit of a topology group, of all corner
// databases concatenated.
struct CIRCUIT_DELAYS {
    std::vector<double> delays;
    unsigned circuit_index = DSPF_CIRCUIT_ID::INVALID_VALUE;
};

// One count of the circuit statistics (compute_rc_statistics): the counts
// recorded per wire type and, per fill_stats call, that type's maximum,
// average and minimum.
struct WIRE_STATS {
    KTL_HASH_LITE<std::string, std::vector<std::uint32_t>> m_counts_by_wire_type;
    std::vector<std::uint32_t> m_max_values;
    std::vector<float> m_avg_values;
    std::vector<std::uint32_t> m_min_values;
    std::uint32_t m_max_count = 0;

    void record(std::string const& wire_type, std::uint32_t count);
    // Appends the wire type's maximum (0 for no counts), average and minimum
    // (all ones for no counts).
    void fill_stats(std::string const& wire_type);
    // " ;" and the i-th maximum / average / minimum, right-justified.
    void print(std::ostream& out, std::size_t i) const;
    // Writes "<stem>_count_stats.txt" in the current folder: per count value
    // 0 .. m_max_count, how many records of each wire type have it. A file
    // that cannot be written is skipped.
    void dump_wire_type_stats(std::ostream& out, std::vector<std::string> const& wire_types, std::string const& stem,
                              std::string const& label) const;
};

class DSPF_WIRE_INFO {
  public:
    // Releases a created database: unmaps it, shrinks the file to the
    // segment in use, then grows it by DSPF_MDB_SLACK_BYTES.
    struct CLOSER {
        std::string m_file_name;
        void operator()(shm_mapped_file_t* file) const;
    };
    using CREATED_FILE = std::unique_ptr<shm_mapped_file_t, CLOSER>;

    explicit DSPF_WIRE_INFO(shm_allocator_t<char> const& allocator);
    DSPF_WIRE_INFO(DSPF_WIRE_INFO const&) = delete;
    DSPF_WIRE_INFO& operator=(DSPF_WIRE_INFO const&) = delete;
    ~DSPF_WIRE_INFO();

    // Creates "<path>.mdb" (replacing a file there) of `size` bytes.
    static CREATED_FILE create_database(std::string const& path, DSPF_WIRE_INFO*& root,
                                        std::vector<std::uint32_t> const& gids, std::uint64_t size);
    // Maps a finished database copy-on-write (".mdb" appended when missing),
    // checked before it is handed out; `compressed` (when not null) receives
    // its "COMPRESSED_CIRCUITS" or null.
    static std::unique_ptr<shm_mapped_file_t> open_database(std::string const& path, DSPF_WIRE_INFO*& root,
                                                            DSPF_COMPRESSED_CIRCUITS** compressed = nullptr);
    // The common database's path of a corner database's path: the file
    // name's part from its last "_" on becomes "_common". A file name
    // without "_<corner>" is refused with the read error that says so.
    static std::string common_path_from_corner_path(std::string const& path);
    static std::string common_path_from_trd_path(std::string const& path);

    shm_allocator_t<char> get_allocator() const;
    DSPF_CIRCUIT_ID get_dspf_circuit_index(unsigned gid) const;
    DSPF_CIRCUIT const* get_dspf_circuit_by_gid(unsigned gid) const;
    std::uint32_t get_sram_index(std::uint32_t gid, std::int32_t ibit) const;
    DSPF_SRAM_INDICES get_fanout_sram_indices(unsigned sram_indices_index, int load) const;
    void set_base_sram_index_vector(std::vector<int> const& table);
    // The resistors of `rc_data` (of this database) at `temperature` degrees.
    std::vector<KSPC_RESISTOR> get_resistors(DSPF_RC_DATA const& rc_data, int temperature) const;
    // The same into `result` (cleared first), reusing its storage.
    void get_resistors(DSPF_RC_DATA const& rc_data, int temperature, std::vector<KSPC_RESISTOR>& result) const;
    double get_default_load_cap() const;
    // The stored name of the internal buffer `gid`; a gid without one is the
    // read error "Could not load database: <file> (Internal buffer GID not
    // found.)" of a mapped file, else the internal error of that text.
    void get_internal_buffer_string_representation(unsigned gid, std::string& name) const;

    // The listings and reports below follow a stored id, offset or index of
    // a mapped file only once it is checked: a damaged record is the read
    // error "Could not load database: <file> (<what>)".
    // Listings (each clears its vector first). A gid has a circuit when its
    // circuit id (get_dspf_circuit_index) is valid; `rc_db` is the database
    // that holds this one's RC data and temperature coefficients.
    void get_vector_of_all_re_gids_in_dspf(std::vector<std::uint32_t>& gids) const;
    void get_vector_of_all_re_gids_in_dspf_without_autofill(std::vector<std::uint32_t>& gids,
                                                            DSPF_WIRE_INFO const& rc_db) const;
    void get_vector_of_all_re_gids_in_dspf_with_autofill_only(std::vector<std::uint32_t>& gids,
                                                              DSPF_WIRE_INFO const& rc_db) const;
    void get_vector_of_all_internal_gids_in_dspf(std::vector<std::uint32_t>& gids) const;
    void get_vector_of_all_gids_in_dspf(std::vector<std::uint32_t>& gids) const;
    void dump_list_of_names_for_all_wires_in_dspf(DSPF_ROUTE_INFO_MANAGER* manager, bool with_ports,
                                                  std::ostream& out) const;
    void dump_list_of_names_for_all_autofilled_wires_in_dspf(DSPF_ROUTE_INFO_MANAGER* manager,
                                                             DSPF_WIRE_INFO const& rc_db, bool with_ports,
                                                             std::ostream& out) const;
    // Describes one circuit on standard output (`out` is not written);
    // false, after a "wire not found" line, when the gid or name has none.
    bool dump_circuit_description(unsigned gid, DSPF_ROUTE_INFO_MANAGER* manager, DSPF_WIRE_INFO const& rc_db,
                                  std::ostream& out) const;
    bool dump_circuit_description(std::string const& name, DSPF_ROUTE_INFO_MANAGER* manager,
                                  DSPF_WIRE_INFO const& rc_db, std::ostream& out) const;
    // The sizes and memory estimates of the stored structures.
    void data_structure_statistics(DSPF_ROUTE_INFO_MANAGER const* manager, DSPF_WIRE_INFO const& rc_db,
                                   std::ostream& out) const;

    // The resistor, capacitor, node, load and routing-graph load counts of
    // every routing element's circuits (with the circuits behind its
    // internal buffers), as a table per wire type on `out`. The settings
    // "dspf_dump_rc_names" and "dspf_dump_rc_stats" add a name log and
    // histogram files in the current folder.
    void compute_rc_statistics(DSPF_ROUTE_INFO_MANAGER* manager, DSPF_WIRE_INFO const& rc_db, std::ostream& out) const;

    // The stored contents as indented text, in a fixed order independent of
    // addresses and hash order; the gid map as one circuit id per gid. RC
    // data and coefficients come from `rc_db`; `compressed` may be null.
    void raw_dump(std::ostream& out, DSPF_WIRE_INFO const& rc_db, DSPF_COMPRESSED_CIRCUITS const* compressed, int depth,
                  char const* name) const;

    // Member-by-member equality (the first difference answers false).
    bool equal(DSPF_WIRE_INFO const& other) const;
    // Compares two databases wire by wire (each with the database of its RC
    // data), reporting on standard output and `out`; true when judged
    // identical (fuzzy matches count as identical).
    static bool compare_databases(DSPF_WIRE_INFO const& db1, DSPF_WIRE_INFO const& rc1, DSPF_WIRE_INFO const& db2,
                                  DSPF_WIRE_INFO const& rc2, std::ostream& out);
    // The MD5 text of the gid range and the physical id of every gid: equal
    // for databases covering the same gids with the same physical ids.
    std::string signature() const;
    unsigned insert_unique_internal_gid(std::string const& name, DSPF_CIRCUIT_ID circuit);

    // The unique-insertion helpers of the builders. `map` is the caller's,
    // empty at its start, and remembers what earlier calls stored.
    using TEMPLATE_MAP = std::map<DSPF_CIRCUIT_TEMPLATE::TEMPORARY, DSPF_CIRCUIT_TEMPLATE const*>;
    using CIRCUIT_MAP = std::map<DSPF_CIRCUIT::TEMPORARY, DSPF_CIRCUIT_ID>;
    // The stored template equal to `key`; a new one (in this database's
    // segment, appended to m_dspf_circuit_templates) when the map has none.
    DSPF_CIRCUIT_TEMPLATE const* insert_unique_circuit_template(TEMPLATE_MAP& map,
                                                                DSPF_CIRCUIT_TEMPLATE::TEMPORARY const& key);
    // The id of the circuit equal to `key` (its template already a stored
    // template of `target`); a new circuit appended to target's
    // m_unique_dspf_circuits, its position the id, when the map has none.
    static DSPF_CIRCUIT_ID insert_unique_circuit(CIRCUIT_MAP& map, DSPF_CIRCUIT::TEMPORARY const& key,
                                                 DSPF_WIRE_INFO& target);
    // The same over any stored circuit vector (the database's own circuits or
    // the compressed circuits of DSPF_COMPRESSED_CIRCUITS).
    static DSPF_CIRCUIT_ID insert_unique_circuit(CIRCUIT_MAP& map, DSPF_CIRCUIT::TEMPORARY const& key,
                                                 SHM_MMAP_VECTOR<DSPF_CIRCUIT>& target);

    // The builder (one thread, on a database just created). RC data and
    // temperature coefficients come first; then add_dspf_circuit once per
    // routing element, its main circuit first, then the circuits behind its
    // internal buffers. Every record is shared where an equal one is
    // stored: SRAM lists, templates and whole circuits.
    unsigned add_dspf_rc_data(DSPF_BUILDER_TRANSIENT_DATA& builder, DSPF_TRANSIENT_RC_DATA const& rc_data);
    unsigned map_res_temperature_coefficients_to_index(DSPF_BUILDER_TRANSIENT_DATA& builder, float tc1, float tc2);
    void add_dspf_circuit(DSPF_BUILDER_TRANSIENT_DATA& builder, DYGR_ROUTE_ELEMENT const* dygr_route_element,
                          std::vector<DSPF_TRANSIENT_CIRCUIT>& vector_of_transient_circuits);
    void add_internal_dspf_circuit(DSPF_BUILDER_TRANSIENT_DATA& builder, DYGR_ROUTE_ELEMENT const* dygr_route_element,
                                   DSPF_TRANSIENT_CIRCUIT& transient_circuit,
                                   KTL_HASH_SET_LITE<unsigned>& remaining_fanouts);
    // A new template (in the segment, not yet listed) from the record's
    // loads and drivers; `non_dygr_matched_fanout_gids` receives the gids of
    // the loads that are not fanouts of the element, internal buffers first.
    DSPF_CIRCUIT_TEMPLATE* process_transient_driver_and_load_information(
        DSPF_BUILDER_TRANSIENT_DATA& builder, DYGR_ROUTE_ELEMENT const* dygr_route_element,
        DSPF_TRANSIENT_CIRCUIT& transient_circuit, std::vector<std::uint32_t>& non_dygr_matched_fanout_gids,
        KTL_HASH_SET_LITE<unsigned>& remaining_fanouts);
    // A run of a topology group's circuit_indices (start, count) that the
    // compression merges; representative is a position inside the run.
    struct PARTITION {
        int start = 0;
        int count = 0;
        int representative = 0;
    };
    struct UNIQUE_TOPOLOGY_INFO {
        std::vector<unsigned> circuit_indices;
        std::vector<PARTITION> partitions;
    };
    // Compresses the circuits of `base` (RC data of `corners`) into `out`:
    // circuits of one topology whose fingerprints agree within
    // `tolerance_ps` take one representative's RC data and node numbering.
    // Templates and internal-buffer names go into this database;
    // old_to_new receives one compressed id per base circuit.
    void compress_dspf_circuits(DSPF_WIRE_INFO const& base, std::vector<DSPF_WIRE_INFO const*> const& corners,
                                SHM_MMAP_VECTOR<DSPF_CIRCUIT>& out, std::vector<DSPF_CIRCUIT_ID>& old_to_new,
                                TEMPLATE_MAP& templates, double tolerance_ps, char const* internal_gid_prefix);
    // Builds this compressed database from `base`: its circuits compressed
    // at dspf_rc_compression_tolerance_ps, the RC data they still use copied
    // densely into each target corner (target i from source i), then the
    // sub-compression into `out`.
    void compress_rc_data(DSPF_WIRE_INFO const& base, std::vector<DSPF_WIRE_INFO const*> const& source_corners,
                          std::vector<DSPF_WIRE_INFO*> const& target_corners, DSPF_COMPRESSED_CIRCUITS& out);
    // The second level: this database's circuits compressed at
    // dspf_rc_sub_compression_tolerance_ps into out.m_compressed_dspf_circuits,
    // out.m_circuit_mapping from this database's ids.
    void subcompress_rc_data(std::vector<DSPF_WIRE_INFO*> const& corners, DSPF_COMPRESSED_CIRCUITS& out,
                             TEMPLATE_MAP& templates);
    // Clusters one topology group (reorders circuit_indices, appends the
    // partitions in order). Reads only its arguments.
    void partition_circuits_by_delay(std::vector<PARTITION>& partitions, std::vector<unsigned>& circuit_indices,
                                     DSPF_WIRE_INFO const& base, std::vector<DSPF_WIRE_INFO const*> const& corners,
                                     double tolerance_ps, KSPC_ENGINE const* engine = nullptr) const;
    // The load capacitances of a topology group from the circuit-model
    // engine: per load position, the group's mean of the average rising and
    // falling input loading of the load's switch model, driven in mode 1
    // (`a`) and mode 2 (`b`); a load without a node counts 0. Both empty
    // for circuits without loads.
    static void get_load_caps_for_group(std::vector<double>& a, std::vector<double>& b,
                                        std::vector<unsigned> const& circuit_indices, DSPF_WIRE_INFO const& base,
                                        KSPC_ENGINE const& engine);
    // The clustering of records already ordered by partition_delays: runs
    // whose bounding box stays within `t` seconds (greedy: every later record
    // that keeps the first's cluster within `t`). Rewrites circuit_indices to
    // the record order.
    static void cluster_delays(std::vector<CIRCUIT_DELAYS>& records, std::vector<unsigned>& circuit_indices,
                               std::vector<PARTITION>& partitions, double t, bool greedy);

    // process_transient_driver_and_load_information's template, on the heap.
    void make_template(DSPF_BUILDER_TRANSIENT_DATA& builder, DYGR_ROUTE_ELEMENT const* dygr_route_element,
                       DSPF_TRANSIENT_CIRCUIT& transient_circuit,
                       std::vector<std::uint32_t>& non_dygr_matched_fanout_gids,
                       KTL_HASH_SET_LITE<unsigned>& remaining_fanouts, DSPF_CIRCUIT_TEMPLATE::TEMPORARY& temp);
    // search_for_matching_template for a heap template.
    DSPF_CIRCUIT_TEMPLATE const* find_template(DSPF_BUILDER_TRANSIENT_DATA& builder,
                                               DSPF_CIRCUIT_TEMPLATE::TEMPORARY const& temp, unsigned rc_data_index);
    DSPF_CIRCUIT_TEMPLATE const* search_for_matching_template(DSPF_BUILDER_TRANSIENT_DATA& builder,
                                                              DSPF_CIRCUIT_TEMPLATE const* temp,
                                                              unsigned rc_data_index);

    SHM_MMAP_VECTOR<DSPF_CIRCUIT> m_unique_dspf_circuits;
    DSPF_GIDMAP m_gidmap;
    SHM_MMAP_VECTOR<DSPF_CIRCUIT_ID> m_internal_gid_to_dspf_circuit_index_vector;
    SHM_MMAP_VECTOR<boost::interprocess::offset_ptr<DSPF_CIRCUIT_TEMPLATE const>> m_dspf_circuit_templates;
    SHM_MMAP_VECTOR<DSPF_RC_DATA> m_rc_data_vector;
    SHM_MMAP_VECTOR<DSPF_RESISTOR_TEMPERATURE_COEFFICIENTS> m_resistor_temperature_coefficients;
    SHM_MMAP_HASH<shm_string_t, unsigned> m_internal_buffer_gid_hash;
    SHM_MMAP_HASH<unsigned, shm_string_t> m_reverse_internal_buffer_gid_hash;
    SHM_MMAP_VECTOR<SHM_MMAP_VECTOR<DSPF_SRAM_INDICES>> m_unique_sram_indices;
    SHM_MMAP_VECTOR<std::int32_t> m_base_sram_index;
};

// The order of the compression's delay terms: the setting
// `dspf_rc_compression_order` clamped to 1 .. 5 (the engine answers at most
// five terms).
int dspf_rc_compression_order();

// The fingerprint of one circuit for the delay-based compression: per driver
// and per temperature (0, then 100 degrees), `order` delay terms of each
// load that has a node (0 for a load the driver does not reach), then four
// pi-model entries. `load_caps` and `extra_caps` are empty (every load the
// default load capacitance) or hold one capacitance per load. `tolerance`
// is in seconds. Nodes outside the RC data are internal errors.
void get_fanout_delays_for_circuit(std::vector<double>& out, DSPF_CIRCUIT const& circuit, DSPF_RC_DATA const& rc_data,
                                   DSPF_WIRE_INFO const& db, std::vector<double> const& load_caps,
                                   std::vector<double> const& extra_caps, double tolerance);

// Reorders the records by bisecting at the midpoint of the widest element,
// so that equal fingerprints end adjacent and near ones tend to neighbour.
void partition_delays(std::vector<CIRCUIT_DELAYS>::iterator first, std::vector<CIRCUIT_DELAYS>::iterator last);
// The position of the record nearest the mean of records first .. first +
// count - 1 (the first of equally near ones; `first` for count <= 0).
int find_repr(std::vector<CIRCUIT_DELAYS> const& records, int first, int count);

// The named objects of a mapped database that passed its check.
struct DSPF_MAPPED_OBJECTS {
    std::uint32_t const* m_schema = nullptr;
    DSPF_WIRE_INFO* m_root = nullptr;
    DSPF_COMPRESSED_CIRCUITS* m_compressed = nullptr;  // null when the database has none
};

// Checks a mapped database before its first use (the file already known to
// hold the whole segment) and finds its named objects; throws the read error
// of dspf_refuse_database, or "Bad schema number for mdb file: <file>".
DSPF_MAPPED_OBJECTS dspf_check_mapped_database(shm_mapped_file_t const& file, std::string const& file_name);
// Throws MSG_READ_ERROR_EXCEPTION "Could not load database: <file> (<why>)".
[[noreturn]] void dspf_refuse_database(std::string const& file_name, std::string const& why);

// The process-wide cache of open databases (one instance, global_db_cache).
class DSPF_DB_CACHE {
  public:
    struct DBINFO {
        std::unique_ptr<shm_mapped_file_t> m_file;
        DSPF_WIRE_INFO* m_db = nullptr;
        std::int32_t m_open_count = 0;
        // The mapping's templates, registered while it is mapped (released
        // before the mapping).
        std::unique_ptr<DSPF_MAPPED_TEMPLATES> m_templates;
        // "COMPRESSED_CIRCUITS" of the mapping, found when it was checked.
        DSPF_COMPRESSED_CIRCUITS* m_compressed = nullptr;
    };

    DSPF_DB_CACHE();
    DSPF_DB_CACHE(DSPF_DB_CACHE const&) = delete;
    DSPF_DB_CACHE& operator=(DSPF_DB_CACHE const&) = delete;

    DSPF_WIRE_INFO* get_db(char const* path);
    DSPF_WIRE_INFO* get_common_db(char const* path);
    void close_db(DSPF_WIRE_INFO* db);
    DSPF_COMPRESSED_CIRCUITS* get_compressed_db(char const* path);
    // get_compressed_db, and one more count on the database that holds the
    // object (`holder`, null with the result), so that the object stays
    // mapped until the caller closes `holder`.
    DSPF_COMPRESSED_CIRCUITS* open_compressed_db(char const* path, DSPF_WIRE_INFO*& holder);
    // The open count of a path (0 when not in the cache).
    int get_open_count(std::string const& path) const;

    THR_MUTEX* m_mutex;
    std::map<std::string, DBINFO> m_db_info_by_path;
    std::map<DSPF_WIRE_INFO*, std::string> m_path_by_db;

  private:
    DBINFO* compressed_entry(char const* path);
};

// The cache of the process, made when the wrapper's unit is loaded.
extern DSPF_DB_CACHE* global_db_cache;

// The settings of the circuit database's units.
extern CFG_INI_BOOL s_dspf_show_open_close;
extern CFG_INI_DOUBLE s_dspf_rc_compression_default_load_cap_pf;
