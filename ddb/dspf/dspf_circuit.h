// The records of a circuit database (ddb/dspf/dspf_wire_info.h): circuits,
// their shared templates and their RC data.
//
// Model
// -----
// A routing element's RC circuit is stored in two parts, so that wires of
// the same shape share storage:
//
//   - `DSPF_CIRCUIT_TEMPLATE` (40 bytes, an anonymous object of the
//     segment): one (circuit node, switch model) word per load (the loads
//     that are fanouts of the routing graph first, then the others), then
//     one per driver, and three counts. Templates are stored once per shape
//     and never change, so two circuits have the same shape exactly when
//     they point to the same template;
//   - `DSPF_CIRCUIT` (48 bytes): an offset pointer to its template, the gids
//     of the loads that are not routing-graph fanouts (internal buffers
//     first), the position of its RC data and of its SRAM index list.
//
// `DSPF_RC_DATA` (32 bytes) holds one circuit's resistors and node
// capacitances in two arrays of the segment; `DSPF_TRANSIENT_RC_DATA` is the
// heap form in which builders hand a network in. The `TEMPORARY` key forms
// are the heap keys under which a builder finds stored records again.
//
// All stored records are file formats: the static_asserts below pin every
// size and offset, little-endian, against the mapping library this system
// is built with. Stored records are written while a database is built and
// read in place, without a lock, afterwards.
//
//     DSPF_TRANSIENT_RC_DATA heap;
//     heap.set_number_of_resistors(1);
//     heap.add_resistor(DSPF_RESISTOR{100.0f, 0, 1, 0});
//     heap.set_number_of_nodes(2);
//     heap.add_capacitor(1e-15f, 1);
//     root->m_rc_data_vector.emplace_back(root->get_allocator(), heap);
//
// Broken preconditions are internal errors (module "DSPF"); running out of
// room in the segment throws boost::interprocess::bad_alloc.
#pragma once

#include <boost/interprocess/offset_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ddb/dspf/dspf_fwd.h"
#include "ktl/ktl_small_vector.h"
#include "platform/shm/shm_mmap_containers.h"

class DSPF_WIRE_INFO;

// A circuit node (low half) and a switch-model index (high half); node -1
// marks a terminal the circuit does not reach.
using DSPF_NODE_AND_MODEL = std::pair<std::int16_t, std::int16_t>;

struct DSPF_RESISTOR {
    float m_res_value;
    std::int16_t m_node_1;
    std::int16_t m_node_2;
    // Position in m_resistor_temperature_coefficients of the same database.
    std::uint32_t m_temp_coef_index;

    void raw_dump(std::ostream& out, int depth, char const* name) const;
};

struct DSPF_RESISTOR_TEMPERATURE_COEFFICIENTS {
    float m_tc1;
    float m_tc2;

    void raw_dump(std::ostream& out, int depth, char const* name) const;
};

// The heap form of one circuit's RC data. Filled once: reserve the
// resistors, add them, size the nodes, add capacitance contributions.
class DSPF_TRANSIENT_RC_DATA {
  public:
    DSPF_TRANSIENT_RC_DATA() = default;
    DSPF_TRANSIENT_RC_DATA(DSPF_TRANSIENT_RC_DATA const& other);
    DSPF_TRANSIENT_RC_DATA(DSPF_TRANSIENT_RC_DATA&& other) noexcept;
    DSPF_TRANSIENT_RC_DATA& operator=(DSPF_TRANSIENT_RC_DATA const& other);
    DSPF_TRANSIENT_RC_DATA& operator=(DSPF_TRANSIENT_RC_DATA&& other) noexcept;
    ~DSPF_TRANSIENT_RC_DATA() = default;

    // Reserves room for `count` resistors; the count stays 0.
    void set_number_of_resistors(std::uint16_t count);
    // Stores `resistor` after the ones already added; at most the reserved
    // number may be added.
    void add_resistor(DSPF_RESISTOR const& resistor);
    void set_number_of_nodes(std::uint16_t count);
    // Adds `value` to the node's capacitance; returns the new sum.
    float add_capacitor(float value, std::int16_t node_id);

    std::uint16_t m_number_of_nodes = 0;
    std::uint16_t m_number_of_resistors = 0;
    bool m_is_autofilled = false;
    std::unique_ptr<DSPF_RESISTOR[]> m_resistors;
    std::unique_ptr<float[]> m_capacitors;
    // The room set_number_of_resistors reserved (heap only): add_resistor
    // refuses to write past it.
    std::uint16_t m_reserved_resistors = 0;
};

class DSPF_RC_DATA {
  public:
    DSPF_RC_DATA(shm_allocator_t<char> const& allocator, DSPF_TRANSIENT_RC_DATA const& heap);
    DSPF_RC_DATA(DSPF_RC_DATA&& other) noexcept;
    // Both records must live in the same segment.
    DSPF_RC_DATA& operator=(DSPF_RC_DATA&& other);
    DSPF_RC_DATA(DSPF_RC_DATA const&) = delete;
    DSPF_RC_DATA& operator=(DSPF_RC_DATA const&) = delete;
    ~DSPF_RC_DATA() { free_res_and_cap_arrays(); }

    void free_res_and_cap_arrays();
    // Fills the empty `out` with a heap copy.
    void get_transient_data(DSPF_TRANSIENT_RC_DATA& out) const;
    bool equal(DSPF_RC_DATA const& other) const;
    // Equality up to a renumbering of nodes; `node_map` receives the
    // renumbering (first record's node -> second's). `gid` is not compared.
    static bool compare_rc_data(unsigned gid, DSPF_WIRE_INFO const& db1, DSPF_RC_DATA const& rc1,
                                DSPF_WIRE_INFO const& db2, DSPF_RC_DATA const& rc2,
                                std::map<std::int16_t, std::int16_t>& node_map);
    // The sum of the node capacitances in node order.
    float get_total_cap() const;
    // The stored fields as indented text (ddb/dspf/dspf_raw_dump.cpp).
    void raw_dump(std::ostream& out, int depth, char const* name) const;

    DSPF_RESISTOR const* resistors() const { return m_resistors.get(); }
    float const* capacitors() const { return m_capacitors.get(); }

    shm_allocator_t<char> m_allocator;
    std::uint16_t m_number_of_nodes = 0;
    std::uint16_t m_number_of_resistors = 0;
    std::uint8_t m_is_autofilled = 0;
    boost::interprocess::offset_ptr<DSPF_RESISTOR> m_resistors;
    boost::interprocess::offset_ptr<float> m_capacitors;

  private:
    void take(DSPF_RC_DATA& other) noexcept;
};

class DSPF_CIRCUIT_TEMPLATE {
  public:
    struct TEMPORARY {
        std::vector<DSPF_NODE_AND_MODEL> m_circuit_node_and_kspc_switch_model_ids;
        std::uint16_t m_num_dygr_matched_loads = 0;
        std::uint16_t m_num_internal_loads = 0;
        std::uint16_t m_total_num_physical_loads = 0;
        bool operator<(TEMPORARY const& other) const;
        bool operator==(TEMPORARY const& other) const;  // neither orders before the other
    };

    DSPF_CIRCUIT_TEMPLATE(shm_allocator_t<char> const& allocator, TEMPORARY const& temp);
    void get_temp(TEMPORARY& out) const;
    static bool equal(DSPF_CIRCUIT_TEMPLATE const* a, DSPF_CIRCUIT_TEMPLATE const* b);
    void raw_dump(std::ostream& out, int depth, char const* name) const;

    SHM_MMAP_VECTOR<DSPF_NODE_AND_MODEL> m_circuit_node_and_kspc_switch_model_ids;
    std::uint16_t m_num_dygr_matched_loads;
    std::uint16_t m_num_internal_loads;
    std::uint16_t m_total_num_physical_loads;
};

class DSPF_CIRCUIT {
  public:
    struct TEMPORARY {
        DSPF_CIRCUIT_TEMPLATE const* m_template = nullptr;
        std::uint32_t m_rc_data_index = DSPF_CIRCUIT_ID::INVALID_VALUE;
        std::uint32_t m_sram_indices_index = DSPF_CIRCUIT_ID::INVALID_VALUE;
        KTL_SMALL_VECTOR<std::uint32_t> m_non_dygr_matched_load_gids;
        bool operator<(TEMPORARY const& other) const;
        bool operator==(TEMPORARY const& other) const;  // neither orders before the other
    };

    explicit DSPF_CIRCUIT(shm_allocator_t<char> const& allocator);
    DSPF_CIRCUIT(shm_allocator_t<char> const& allocator, TEMPORARY const& temp);
    DSPF_CIRCUIT(DSPF_CIRCUIT const& other);
    DSPF_CIRCUIT(DSPF_CIRCUIT&& other) noexcept;
    // The template pointer keeps pointing to the same template object; the
    // gids are copied into this circuit's segment (a move between circuits
    // of one segment takes the storage over).
    DSPF_CIRCUIT& operator=(DSPF_CIRCUIT const& other);
    DSPF_CIRCUIT& operator=(DSPF_CIRCUIT&& other);

    void get_temp(TEMPORARY& out) const;
    static bool equal(DSPF_CIRCUIT const* a, DSPF_CIRCUIT const* b);
    // The template positions of the database's template list, by address.
    using TEMPLATE_POSITIONS = std::unordered_map<DSPF_CIRCUIT_TEMPLATE const*, unsigned>;
    // The fields as indented text, the template as its position (a template
    // without one is the read error of a mapped file, else std::out_of_range).
    void raw_dump(std::ostream& out, int depth, char const* name, TEMPLATE_POSITIONS const& templates) const;
    // Equal but for circuit nodes and the RC-data index.
    static bool equal_except_rc(DSPF_CIRCUIT const* a, DSPF_CIRCUIT const* b);
    // Equal in which terminals the circuit reaches (node -1 or not).
    static bool equal_topology(DSPF_CIRCUIT const* a, DSPF_CIRCUIT const* b);
    // Hashes that agree wherever the two equalities above hold.
    std::uint64_t hash_except_rc() const;
    std::uint64_t hash_topology() const;
    // Compares two circuits that may come from different databases (each
    // side's circuits database gives its SRAM lists, its RC database its RC
    // data): 0 identical, 1 a fuzzy match (the same up to node numbering and
    // the order of drivers and of non-routing-graph loads), 2 different. Each
    // difference writes "<id>: <what>" to `out`.
    static int compare_circuits(unsigned id, DSPF_WIRE_INFO const& circuits1, DSPF_WIRE_INFO const& rc1,
                                DSPF_CIRCUIT const& c1, DSPF_WIRE_INFO const& circuits2, DSPF_WIRE_INFO const& rc2,
                                DSPF_CIRCUIT const& c2, std::ostream& out);

    // The template, checked before it is read (a damaged file can point
    // anywhere): in a file the cache mapped it must be one of that file's
    // templates (DSPF_MAPPED_TEMPLATES), elsewhere a whole object of the
    // segment that holds this circuit. The queries below read it so; a
    // builder's copy of a circuit into another database (whose template
    // stays in the source) is read through m_template.
    DSPF_CIRCUIT_TEMPLATE const& get_template() const;
    DSPF_NODE_AND_MODEL get_load_circuit_node_and_switch_model(int i) const;
    DSPF_NODE_AND_MODEL get_driver_circuit_node_and_switch_model(int i) const;
    std::uint32_t get_non_dygr_matched_load_gid(int i) const;
    unsigned get_num_dygr_matched_loads() const { return get_template().m_num_dygr_matched_loads; }
    unsigned get_num_internal_loads() const { return get_template().m_num_internal_loads; }
    unsigned get_num_non_dygr_matched_loads() const {
        return static_cast<unsigned>(m_non_dygr_matched_load_gids.size());
    }
    unsigned get_num_drivers() const;

    boost::interprocess::offset_ptr<DSPF_CIRCUIT_TEMPLATE const> m_template;
    SHM_MMAP_VECTOR<std::uint32_t> m_non_dygr_matched_load_gids;
    std::uint32_t m_rc_data_index;
    std::uint32_t m_sram_indices_index;
};

// The templates of one database mapped by the cache, so that a circuit read
// from a file follows its template offset only when it names one of that
// file's templates: a damaged offset may still point inside the mapping, at
// bytes that are no template. The cache registers each mapping when it opens
// it and unregisters it when it unmaps it; the set of template addresses is
// built once, at the first template read (the open stays independent of the
// file's size). A template whose own word vector leaves the mapping is left
// out of the set, so that reading through it is refused too.
//
// Lookups take no lock: registrations live in a fixed table of slots, each
// guarded by a sequence count, and a reader only uses a registration whose
// range holds the circuit it reads (a mapping its caller keeps open).
class DSPF_MAPPED_TEMPLATES {
  public:
    // Registers the mapping [begin, begin + size) of the file `file_name`
    // whose root is `root`. More mappings at once than the table holds is an
    // internal error.
    DSPF_MAPPED_TEMPLATES(void const* begin, std::size_t size, DSPF_WIRE_INFO const* root, std::string file_name);
    ~DSPF_MAPPED_TEMPLATES();
    DSPF_MAPPED_TEMPLATES(DSPF_MAPPED_TEMPLATES const&) = delete;
    DSPF_MAPPED_TEMPLATES& operator=(DSPF_MAPPED_TEMPLATES const&) = delete;

    // The registration whose mapping holds `at`; null when none does (a
    // database being built, or a record outside any mapped file).
    static DSPF_MAPPED_TEMPLATES const* find_mapping(void const* at);
    // Whether `t` is one of the mapping's templates.
    bool names_template(void const* t) const;
    std::uintptr_t begin() const { return m_begin; }
    std::uintptr_t end() const { return m_end; }
    // Whether `count` elements of `size` bytes at `data`, aligned to
    // `align`, lie in the mapping.
    bool holds(void const* data, std::uint64_t count, std::size_t size, std::size_t align) const;
    std::string const& file_name() const { return m_file_name; }

  private:
    void build() const;

    std::uintptr_t m_begin;
    std::uintptr_t m_end;
    std::string m_file_name;
    DSPF_WIRE_INFO const* m_root;
    unsigned m_slot;
    mutable std::once_flag m_built;
    // Open addressing over template addresses (0: an empty place); the
    // size is a power of two at least twice the number of templates.
    mutable std::vector<std::uintptr_t> m_places;
    mutable unsigned m_shift = 0;
};

// A damaged record found where it is followed: in a database the cache
// mapped (the mapping that holds `at`), the read error "Could not load
// database: <file> (<what>)"; elsewhere (a database being built) the
// internal error `what`, reported by `source_unit`.
[[noreturn]] void dspf_refuse_record(void const* at, char const* what, char const* source_unit);
// Whether `count` elements of `size` bytes at `data`, aligned to `align`,
// lie in the mapping the cache made of the file that holds `owner`; true for
// a record outside the cache's mappings (a database being built).
bool dspf_mapped_holds(void const* owner, void const* data, std::uint64_t count, std::size_t size, std::size_t align);
// A template of a database's template list (`list`, the list's own
// record), followed: in a database the cache mapped, one of that file's
// templates (else the read error of dspf_refuse_record); in a database being
// built, the template as listed.
DSPF_CIRCUIT_TEMPLATE const& dspf_listed_template(void const* list, DSPF_CIRCUIT_TEMPLATE const* t);
// The arrays of an RC data, before they are followed: in a database the
// cache mapped, inside the mapping that holds the RC data (else the read
// error of dspf_refuse_record); nothing is checked in a database being built.
void dspf_check_rc_arrays(DSPF_RC_DATA const& data);
// A stored index past its table, found where it is followed: in a database
// the cache mapped (the mapping that holds `at`), the read error "Could not
// load database: <file> (<what>)"; elsewhere std::out_of_range with
// `out_of_range_text`, as a checked access gives.
[[noreturn]] void dspf_refuse_index(void const* at, char const* what, char const* out_of_range_text);

// The object "COMPRESSED_CIRCUITS" of a database that holds compressed
// circuits.
class DSPF_COMPRESSED_CIRCUITS {
  public:
    explicit DSPF_COMPRESSED_CIRCUITS(shm_allocator_t<char> const& allocator);
    void raw_dump(std::ostream& out, int depth, char const* name,
                  DSPF_CIRCUIT::TEMPLATE_POSITIONS const& templates) const;

    SHM_MMAP_VECTOR<DSPF_CIRCUIT> m_compressed_dspf_circuits;
    SHM_MMAP_VECTOR<DSPF_CIRCUIT_ID> m_circuit_mapping;
    SHM_MMAP_VECTOR<std::uint8_t> m_is_from_mcf;
    SHM_MMAP_HASH<unsigned, DSPF_CIRCUIT_ID> m_rpi_circuit_index;
};

// Lexicographic, unsigned elements; a proper prefix is smaller.
bool operator<(KTL_SMALL_VECTOR<std::uint32_t> const& a, KTL_SMALL_VECTOR<std::uint32_t> const& b);

static_assert(sizeof(DSPF_RESISTOR) == 12 && offsetof(DSPF_RESISTOR, m_node_1) == 4 &&
              offsetof(DSPF_RESISTOR, m_node_2) == 6 && offsetof(DSPF_RESISTOR, m_temp_coef_index) == 8);
static_assert(sizeof(DSPF_RESISTOR_TEMPERATURE_COEFFICIENTS) == 8 &&
              offsetof(DSPF_RESISTOR_TEMPERATURE_COEFFICIENTS, m_tc2) == 4);
static_assert(sizeof(DSPF_NODE_AND_MODEL) == 4);
