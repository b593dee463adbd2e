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
// the path. The translator has no lock: one thread at a time.
#pragma once

#include <cstdint>
#include <string>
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

    // Empty tables, no device bound; m_detailed_debug from "dspf_detailed_debug_mode".
    DSPF_PORT_NAME_TRANSLATOR();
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

    // ---------------------------------------------------------------- names
    // Splits at blanks and tabs.
    static std::vector<std::string> tokenize(const std::string& line);
    // Each comma-separated base name with "_dspf" appended; empty names are dropped.
    static std::vector<std::string> parse_kspc_driver_type_list(const std::string& list);
    // The element of that name; the invalid gid for a name of no element.
    std::uint32_t get_gid_from_MCFS_name(const std::string& name) const;
    std::string get_MCFS_name_from_gid(std::uint32_t gid) const;
    // The id of the switch model of that name; -1 when the engine has none.
    std::int16_t get_kspc_model_id(const char* name) const;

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
    DEV_PART_ENUM m_part = DEV_PART_INVALID;
    KSPC_ENGINE m_kspc_engine;
    bool m_translation_file_loaded = false;
    bool m_block_uid_file_loaded = false;
};

// The translator stored at `path` (the caller owns it), in pre-processed mode.
DSPF_PORT_NAME_TRANSLATOR* load_port_name_translation_data(const char* path);
