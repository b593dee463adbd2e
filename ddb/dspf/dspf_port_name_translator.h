// The port-name translator: the correspondence between the circuit-design
// port names of extracted parasitic (DSPF) files and the device's routing
// elements (gids) with the switch models that drive or load them.
//
// Model
// -----
// Tables, filled from port-name translation files and block-uid files and
// kept in a computed-database archive (".ddb"):
// - load map: load (input) port name -> (gid, load switch-model id) list;
// - driver map: driver port or net name -> (gid, driver switch-model id) list;
// - internal buffers: "type:input" -> "type:output", and "type:output" ->
//   (node number, driver switch-model id);
// - block uid -> block type;
// - wire-model ports: port -> driver (gid, id), port -> loads in file order.
// A mapping list holds each (gid, id) once, in the order added (the
// wire-model loads keep duplicates). Gid 0xFFFFFFFF is the invalid gid,
// switch-model id -1 no model.
//
//     DSPF_PORT_NAME_TRANSLATOR translator;            // routing graph of the current device at first need
//     translator.read_port_name_translation_file("map.txt");
//     translator.read_block_uid_to_block_type_file("uids.txt");
//     translator.save_port_name_translation_file("names.ddb");
//     std::unique_ptr<DSPF_PORT_NAME_TRANSLATOR> loaded(load_port_name_translation_data("names.ddb"));
//
// Files are read whole-line through KTL_ZIFSTREAM (plain or gzip) after a
// regular-file open, so a folder or a FIFO is refused at once; a file that
// does not open, reads short or fails to write is an internal error naming
// the path. The translator has no lock, and its lookups reuse working
// strings of the translator: one thread at a time, even for const calls.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ktl/ktl_assoc_vector.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "platform/dev/dev_fwd.h"
#include "platform/kspc/kspc_engine.h"
#include "platform/pdb/pdb_object.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"

class DYGR_ROUTE_INFO;

class DSPF_PORT_NAME_TRANSLATOR : public PDB_OBJECT {
  public:
    // (gid, switch-model id); in the buffer-output table (node number, id).
    using MAPPING = std::pair<std::uint32_t, std::int16_t>;
    using MAPPING_LIST = std::vector<MAPPING>;
    using LIST_HASH = KTL_HASH_LITE<std::string, MAPPING_LIST>;
    using ENTRY_HASH = KTL_HASH_LITE<std::string, MAPPING>;
    using STRING_HASH = KTL_HASH_LITE<std::string, std::string>;

    static constexpr std::uint32_t INVALID_GID = 0xFFFFFFFFu;
    // The widest bus range a translation file may expand.
    static constexpr std::uint32_t MAX_BUS_WIDTH = 65536;
    // The gzip level of rewritten parasitic files: large files written once
    // and read back once, where the speed of writing matters more than the
    // last part of the size (the wire-model files take the file layer's level).
    static constexpr int RENAMED_FILE_GZIP_LEVEL = 1;

    // Empty tables, no device bound; m_detailed_debug from "dspf_detailed_debug_mode".
    DSPF_PORT_NAME_TRANSLATOR();
    // Bound to a part of the named device: the device is created in the
    // device database (and made current), the routing graph of its die bound
    // and the engine's corner map loaded. A name of no device, or a device
    // without parts, ends the process (get_part_enum).
    explicit DSPF_PORT_NAME_TRANSLATOR(const char* device_name);
    ~DSPF_PORT_NAME_TRANSLATOR();
    DSPF_PORT_NAME_TRANSLATOR(const DSPF_PORT_NAME_TRANSLATOR&) = delete;
    DSPF_PORT_NAME_TRANSLATOR& operator=(const DSPF_PORT_NAME_TRANSLATOR&) = delete;

    // Fills the switch-model name cache once (a name held twice keeps its lowest id).
    void initialize_model_name_to_kspc_model_id_cache();

    // ---------------------------------------------------------------- files
    bool read_port_name_translation_file(const char* path);
    bool read_port_mapping_data(const char* path) { return read_port_name_translation_file(path); }
    bool read_block_uid_to_block_type_file(const char* path);
    bool read_block_uid_to_block_type_data(const char* path) { return read_block_uid_to_block_type_file(path); }
    // Writes the wire-model net file and pin-to-pin delay file, both gzip.
    void create_wm_mapping(const std::string& net_path, const std::string& pin_to_pin_path) const;

    // ---------------------------------------------------------------- archive
    bool save_port_name_translation_file(const char* path) const;
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);

    // ---------------------------------------------------------------- lookups
    // Table mode once a translation file has been read; otherwise the name is
    // a rewritten one ("load,<icd>,<element>,<model>,...") that carries its
    // own mapping. The kind is the first comma field, compared exactly.
    bool load_port_mapping_exists(const std::string& name) const;
    bool driver_port_mapping_exists(const std::string& name) const;
    void return_load_port_mapping(const std::string& name, MAPPING_LIST& out) const;
    void return_driver_port_mapping(const std::string& name, MAPPING_LIST& out) const;
    static bool pre_processed_load_port_mapping_exists(const std::string& name);
    static bool pre_processed_driver_port_mapping_exists(const std::string& name);
    static bool pre_processed_load_port_mapping_for_buffers_exists(const std::string& name);
    static bool pre_processed_driver_port_mapping_for_buffers_exists(const std::string& name);
    void return_pre_processed_load_driver_port_mapping(const std::string& name, MAPPING_LIST& out) const;

    // Internal buffers, names "<uid>:<port>": the uid rule (a known block uid)
    // first, else the "_r" rule (the uid up to its last "_r"). A name neither
    // rule keys, or whose key the table lacks, leaves `out` unchanged.
    using BUFFER_RESULT = std::pair<std::string, std::int16_t>;
    bool load_port_mapping_for_buffers_exists(const std::string& name) const;
    bool driver_port_mapping_for_buffers_exists(const std::string& name) const;
    void return_load_port_mapping_for_buffers(const std::string& name, BUFFER_RESULT& out) const;
    void return_driver_port_mapping_for_buffers(const std::string& name, BUFFER_RESULT& out) const;
    void return_load_port_mapping_for_buffers_helpers(const std::string& name, BUFFER_RESULT& out) const;
    void return_driver_port_mapping_for_buffers_helpers(const std::string& name, BUFFER_RESULT& out) const;
    void return_pre_processed_load_driver_port_mapping_for_buffers(const std::string& name, BUFFER_RESULT& out) const;

    static bool is_redundant_driver_port(const std::string& name);
    // Table mode only ("Translation file is not loaded" otherwise).
    void return_redundant_driver_port_mapping(const std::string& name, MAPPING& out) const;
    static bool is_exception_icd_port(const std::string& name);
    // The name itself, or the ICD port name (second field) of a rewritten name.
    static void return_port_icd_name_only(const std::string& name, std::string& out);

    // ---------------------------------------------------------------- names
    // Splits `buffer` in place at any of `delimiters`, appending a pointer to
    // each token (`tokens` is not emptied); the counting form also raises `count`.
    static void tokenize(char* buffer, const char* delimiters, std::vector<char*>& tokens);
    static void tokenize(char* buffer, const char* delimiters, std::vector<char*>& tokens, std::int16_t& count);
    // The last of the non-overlapping matches of `pattern`, left to right; null when none.
    static const char* return_last_occurence_of(const char* text, const char* pattern);
    // Each comma-separated base name with "_dspf" appended; empty names are dropped.
    static void parse_kspc_driver_type_list(const char* list, std::vector<std::string>& out);
    // The element of an MCFS name (':' and none of '-', "rsp", "sh_sclk");
    // the invalid gid for any other name.
    std::uint32_t get_gid_from_MCFS_name(const char* name) const;
    // "INVALID_GID" for the invalid gid.
    void get_MCFS_name_from_gid(std::uint32_t gid, std::string& out) const;
    // The id of the switch model of that name; -1 when the engine has none.
    std::int16_t get_kspc_model_id(const char* name) const;
    void get_KSPC_model_name_from_id(std::int16_t id, std::string& out) const;
    // Sets m_part to the first part of the named device. A name of no device
    // prints "Invalid device name", a device without parts "Couldn't find any
    // parts on the target device, ..."; either then ends the process with status 1.
    void get_part_enum(const char* device_name);
    // The fanout gids of `gid`: the regular ones, then those of purely redundant edges.
    void get_vector_of_load_gids(std::uint32_t gid, std::vector<std::uint32_t>& out) const;

    // ---------------------------------------------------------------- renaming
    // The (element name, switch-model name) pairs of a circuit-design name;
    // the flags are set when any rule maps it.
    std::vector<std::pair<std::string, std::string>> remap_icd_names_to_velmora_names(const char* name, bool& driver,
                                                                                      bool& internal) const;
    // Reads the translation file (and the block-uid file when given), rewrites
    // each parasitic file the list names (up to its first empty line) into
    // "<file>.mod.gz", then writes "wm_mapping.txt.mod.gz" and
    // "wm_pin_to_pin_delays.txt.gz" in the working folder.
    void rename_circuit_ports_to_velmora_names(const char* translation_file, const char* block_uid_file,
                                               const char* file_list);

    // ---------------------------------------------------------------- checks
    // Appends the gids that parasitic data is expected to cover: elements of
    // kinds 272, 274, 279, 294, 311, 341, 659, 1637, 1638 and 1810 with fan-in
    // and fanout, of kinds 270, 282, 284 and 1531 with fanout and no fan-in;
    // kinds in enumeration order, gids in the routing graph's order.
    void get_vector_of_expected_wires_gids(std::vector<std::uint32_t>& gids) const;
    // Whether the loads `dspf_loads` cover every fanout of `gid`.
    bool dspf_vs_mcf_connectivity_check(std::uint32_t gid, const std::vector<std::uint32_t>& dspf_loads) const;

    // ---------------------------------------------------------------- state
    const LIST_HASH& loads() const { return m_mux_input_output_hash; }
    const LIST_HASH& drivers() const { return m_velmora_net_name_driver_type_hash; }
    const STRING_HASH& buffer_inputs() const { return m_buffer_input_output_hash; }
    const ENTRY_HASH& buffer_outputs() const { return m_buffer_output_driver_type_hash; }
    std::uint32_t internal_buffer_node_counter() const { return m_internal_buffer_node_counter; }
    const STRING_HASH& block_types() const { return m_block_uid_to_block_type_hash; }
    const ENTRY_HASH& wm_drivers() const { return m_wm_driver_hash; }
    const LIST_HASH& wm_loads() const { return m_wm_loads_hash; }
    const KTL::ASSOC_VECTOR<const char*, std::int16_t, KTL::CSTR_LESS>& model_name_cache() const {
        return m_model_name_to_kspc_model_id_cache;
    }
    DEV_PART_ENUM get_part() const { return m_part; }
    const KSPC_ENGINE& kspc_engine() const { return m_kspc_engine; }
    bool is_translation_file_loaded() const { return m_translation_file_loaded; }
    bool is_block_uid_file_loaded() const { return m_block_uid_file_loaded; }

    static const PDB_CLASS_THUNK<DSPF_PORT_NAME_TRANSLATOR> s_thunk;

  private:
    friend DSPF_PORT_NAME_TRANSLATOR* load_port_name_translation_data(const char* path);

    // The routing graph, bound at first need to the current device's.
    const DYGR_ROUTE_INFO& route_info() const;
    void add_mapping(LIST_HASH& map, const std::string& key, MAPPING mapping);
    std::int16_t first_model_id(const std::vector<std::string>& models) const;
    std::int16_t last_model_id(const std::vector<std::string>& models) const;
    // Lookups over views of names (no copy of the name is made).
    static const MAPPING_LIST* table_list(const LIST_HASH& table, std::string_view name);
    bool load_exists(std::string_view name) const;
    bool driver_exists(std::string_view name) const;
    bool load_for_buffers_exists(std::string_view name) const;
    bool driver_for_buffers_exists(std::string_view name) const;
    // The key an internal-buffer rule forms for `name` into `key`; false when none applies.
    bool buffer_key(std::string_view name, std::string& key) const;
    void buffer_load(std::string_view name, BUFFER_RESULT& out) const;
    void buffer_driver(std::string_view name, BUFFER_RESULT& out) const;
    std::uint32_t gid_of(std::string_view name) const;
    std::int16_t model_id_of(std::string_view name) const;
    // The element name of a gid ("INVALID_GID" for the invalid one), valid
    // while the translator lives; the switch-model name of an id, valid until
    // the next model_name.
    std::string_view element_name(std::uint32_t gid) const;
    std::string_view model_name(std::int16_t id) const;
    // The mapping of a name, each (element name, switch-model name) pair
    // handed to `pair`; false when no rule maps the name (flags untouched).
    template <typename PAIR>
    bool remap(std::string_view name, bool& driver, bool& internal, PAIR&& pair) const;
    void rename_file(const std::string& path);
    void append_node_text(std::string_view name, std::string& out) const;

    LIST_HASH m_mux_input_output_hash;
    LIST_HASH m_velmora_net_name_driver_type_hash;
    STRING_HASH m_buffer_input_output_hash;
    ENTRY_HASH m_buffer_output_driver_type_hash;
    std::uint32_t m_internal_buffer_node_counter = 0;
    STRING_HASH m_block_uid_to_block_type_hash;
    ENTRY_HASH m_wm_driver_hash;
    LIST_HASH m_wm_loads_hash;
    bool m_detailed_debug = false;
    // Names owned by the engine's static model list.
    KTL::ASSOC_VECTOR<const char*, std::int16_t, KTL::CSTR_LESS> m_model_name_to_kspc_model_id_cache;
    mutable std::vector<std::string> m_model_names;  // the cache's name storage
    mutable const DYGR_ROUTE_INFO* m_route_info = nullptr;
    // Element names and gids as the routing graph answered them: the renamer
    // and the pre-processed lookups ask for the same few elements again and again.
    struct NAME_HASH {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
    };
    mutable std::unordered_map<std::uint32_t, std::string> m_element_names;
    mutable std::unordered_map<std::string, std::uint32_t, NAME_HASH, std::equal_to<>> m_element_gids;
    // Working strings of the lookups, reused from call to call.
    mutable std::string m_key;
    mutable std::string m_model;
    mutable BUFFER_RESULT m_buffer;
    DEV_PART_ENUM m_part = DEV_PART_INVALID;
    KSPC_ENGINE m_kspc_engine;
    bool m_translation_file_loaded = false;
    bool m_block_uid_file_loaded = false;
};

// The translator stored at `path` (the caller owns it), in pre-processed mode.
DSPF_PORT_NAME_TRANSLATOR* load_port_name_translation_data(const char* path);
