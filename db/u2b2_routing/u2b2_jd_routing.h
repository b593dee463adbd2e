// The jadeon routing-mux translator (see u2b2_routing.h for the model).
//
// Construction reads the device's mapping database "u2b2_generic_routing_sql.db"
// (table path_bcm_table) into m_edge_to_bcm_map and generates the clock-driver
// maps; load_translation obtains the routing-graph emulator. Per-thread
// cursors come from create_routing_thread_local_data and are dropped by
// clear_translation (called by load_translation and the destructor).
#pragma once

#include "platform/thr/thr_tbb_profiling.h"
#include <tbb/concurrent_unordered_set.h>
#include <tbb/enumerable_thread_specific.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "db/u2b2_routing/u2b2_routing.h"
#include "db/u2b2_routing/u2b2_routing_thread_local_data.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/dev/dev_fwd.h"
#include "platform/dygr/dygr_kdl.h"
#include "platform/ksym/ksym.h"
#include "platform/ksym/ksym_path.h"
#include "platform/u2b2/u2b2_port_map_db.h"
#include "suite/tdc/tdc_pulse_width.h"

class A2C_INTERFACE;
class CDB_ATOM_ITERM;
class U2B2_TIMING_UTIL;

using U2B2_BCM_SYMBOL = KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>;

class U2B2_JD_ROUTING : public U2B2_IROUTING {
  public:
    // (blk_type, src_blk, src_port, dst_blk, dst_port) of a routed edge.
    using EDGE_KEY = std::tuple<std::string, std::string, std::string, std::string, std::string>;
    // (bcm_path, bcm_name, bcm_value): instance path below the block, attribute, value.
    using EDGE_VALUE = std::tuple<KSYM_PATH, U2B2_BCM_SYMBOL, U2B2_BCM_SYMBOL>;
    struct EDGE_KEY_HASH {
        std::size_t operator()(const EDGE_KEY& key) const noexcept;
    };
    using EDGE_TO_BCM_MAP = std::unordered_map<EDGE_KEY, EDGE_VALUE, EDGE_KEY_HASH>;
    using SYMBOL_MAP = std::unordered_map<U2B2_BCM_SYMBOL, U2B2_BCM_SYMBOL>;

    // One pending multiplexer attribute setting; a null value unsets.
    struct BCM_ATTRIBUTE {
        std::uint32_t m_src_gid = ~std::uint32_t{0};
        std::uint32_t m_dst_gid = ~std::uint32_t{0};
        DBCM_INSTANCE m_instance;
        U2B2_BCM_SYMBOL m_attribute;
        U2B2_BCM_SYMBOL m_value;
    };
    // One pending hyper-register attribute setting.
    struct HIPI_BCM_ATTRIBUTE {
        HIPI_BCM_ATTRIBUTE(const DBCM_INSTANCE& instance, U2B2_BCM_SYMBOL attribute, U2B2_BCM_SYMBOL value)
            : m_instance(instance), m_attribute(attribute), m_value(value) {}
        DBCM_INSTANCE m_instance;
        U2B2_BCM_SYMBOL m_attribute;
        U2B2_BCM_SYMBOL m_value;
    };

    // One pending port-map entry: a logical atom port and the configuration
    // port that realises it.
    using HIPI_PORT_MAPPING = U2B2_PORT_MAP_DB::MAP_ENTRY;

    U2B2_JD_ROUTING(const DYGR_ROUTE_INFO* route_info, const DBCM_DEVICE& dbcm_device);
    ~U2B2_JD_ROUTING() override;
    U2B2_JD_ROUTING(const U2B2_JD_ROUTING&) = delete;
    U2B2_JD_ROUTING& operator=(const U2B2_JD_ROUTING&) = delete;

    void traverse(DBCM_CHIP& chip, const CDB_RE_ROUTING& routing,
                  const CDB_RE_ROUTING_INCREMENTAL_DB* difference) override;
    void enable_routing_mux(DBCM_CHIP& chip, std::uint32_t src_gid, std::uint32_t dst_gid) override;
    void set_hipi(DBCM_CHIP& chip, const CDB_ATOM_NETLIST* netlist, const CDB_RE_ROUTING* routing,
                  U2B2_PORT_MAP_DB* port_maps, const std::map<std::uint32_t, CDB_ATOM_NODE*>& atoms_by_id,
                  bool strict_port_maps, bool strict_instances) override;
    void unset_hipi(DBCM_CHIP& chip, const CDB_RE_ROUTING_INCREMENTAL_DB* routing_diff) override;
    void load_translation() override;
    void validate_routing_settings(DBCM_CHIP& chip) override;
    void disable_unused_routing_muxes(DBCM_CHIP& chip) override;
    bool disable_unused_routing_muxes_for_instance(DBCM_INSTANCE& instance) const override;

    // Drops every thread's cursors and releases the emulator.
    void clear_translation();
    void set_dbcm_device(const DBCM_DEVICE& dbcm_device);
    // The calling thread's cursors, made on its first call; the internal error
    // "m_emulator != nullptr" before any load_translation.
    U2B2_ROUTING_THREAD_LOCAL_DATA* create_routing_thread_local_data() const;

    // Name conversion and configuration-instance lookup by RTL name.
    void replace_special_characters_in_name(std::string* name) const;
    std::int32_t get_and_convert_name_to_dbcm_tree_child(std::string* name, const DBCM_TREE& tree,
                                                         std::int32_t parent) const;
    DBCM_INSTANCE find_dbcm_child_instance(const DBCM_INSTANCE& parent, const std::string& name) const;
    // Follows a '/'-separated path (empty segments skipped); the invalid
    // instance when a segment is not found.
    DBCM_INSTANCE find_dbcm_descendant_instance(const DBCM_INSTANCE& start, const std::string& path) const;
    DBCM_INSTANCE find_dbcm_descendant_instance(const DBCM_INSTANCE& start,
                                                const std::vector<std::string>& names) const;

    // Rebuilds an absolute RTL attribute path as the legal tree path of the
    // configuration device: each segment unconverted when it is a child, else
    // converted; on a miss `result` holds the legal prefix (ending with '/').
    void get_valid_attribute(const std::string& attribute, std::string& result) const;
    // The same walk: the tree node that the legal path names (the deepest
    // segment found, node 0 for none), the path itself into *result unless null.
    std::int32_t walk_valid_attribute(const std::string& attribute, std::string* result) const;
    // The value to give the instance's `sel` attribute for a multiplexer
    // setting text of the routing graph; the null symbol when there is none.
    U2B2_BCM_SYMBOL get_bcm_attribute_value(const std::string& setting, const DBCM_INSTANCE& instance) const;

    // The instance of a multiplexer configuration: its path below the
    // top-level block the record names; invalid when either is unknown.
    DBCM_INSTANCE resolve_instance_path(const DYGR_KDL::CONFIG_DATA& config, DBCM_CHIP& chip) const;
    // Appends the records that select `setting` on `instance`: `clk_en` for a
    // clock-input block, else `sel` (and `flop_mode` FAST_WIRE for the EDIM
    // and LEIM blocks). False when the text is no value there.
    bool get_final_bcm_attributes_for_mux(DBCM_CHIP& chip, const DBCM_INSTANCE& instance, const std::string& setting,
                                          std::vector<BCM_ATTRIBUTE>& attributes) const;
    // Writes the records into their instances; a null value unsets. With
    // pti_use_liberty_for_routing on, also powers down the unused muxes below
    // the nearest TIMING_MOLECULE instance of each record.
    void write_bcm_attributes(std::vector<BCM_ATTRIBUTE>& attributes) const;

    // --- Routed-graph traversal -----------------------------------------
    using GID_PAIR = std::pair<std::uint32_t, std::uint32_t>;  // (source gid, destination gid)
    // One parallel loop over the pairs: each chunk gathers its records and
    // writes them, each under the lock of its instance's stripe (disabling,
    // debugging and pti_use_liberty_for_routing write a chunk under m_mutex;
    // disabling also powers the instances down).
    void traverse_helper(const std::vector<GID_PAIR>& pairs, DBCM_CHIP& chip, bool enable);
    // The records of one edge, stamped with its gids; with `enable` off
    // their values are null (the write unsets them).
    void set_routing_mux(DBCM_CHIP& chip, DYGR_KDL::EDGE_API& edge, std::uint32_t src_gid, std::uint32_t dst_gid,
                         std::vector<BCM_ATTRIBUTE>& attributes, bool enable) const;
    void get_bcm_attributes_for_mux(DBCM_CHIP& chip, DYGR_KDL::EDGE_API& edge,
                                    std::vector<BCM_ATTRIBUTE>& attributes) const;
    // True when the edge has sub-multiplexer configurations (then applied).
    bool get_sub_attributes_for_mux(DBCM_CHIP& chip, DYGR_KDL::EDGE_API& edge, DYGR_KDL::CONFIG_DATA& config,
                                    const DBCM_INSTANCE& instance, std::vector<BCM_ATTRIBUTE>& attributes) const;
    // The fallback through the mapping database's edge-to-configuration map.
    void get_bcm_attributes_from_db(DBCM_CHIP& chip, DYGR_KDL::EDGE_API& edge, const DBCM_INSTANCE& instance,
                                    std::vector<BCM_ATTRIBUTE>& attributes) const;
    // (mapped port of the mux output, of the mux input), map type 0 when
    // `leim_top_level` else 1; two all-ones nodes on an invalid cursor.
    std::pair<DYGR_KDL::EM_HIER_NODE, DYGR_KDL::EM_HIER_NODE> find_input_output_portmaps_for_mux(
        const DYGR_KDL::EDGE_API& edge, const DYGR_KDL::NODE_API& nodes, bool leim_top_level) const;

    // --- Hyper-register attribute builders --------------------------------
    // Each appends pending settings to `records`; nothing is written to the
    // chip. The caller positions `edge` on (source, mux) first.
    //
    // `a_hipi_init` (INIT_ONE when `power_up`, else INIT_ZERO) of the edge's
    // hyper-register latch: the mux instance itself, or its one latch sub-block.
    // `known`, when given and not empty, is the edge's configuration, read
    // before and already resolved to `known_instance`: neither is read again
    // (`config` is then left as it was until a sub-block is read into it).
    void append_hipi_ff_attribute(DBCM_CHIP& chip, DYGR_KDL::EDGE_API& edge, DYGR_KDL::CONFIG_DATA& config,
                                  bool power_up, std::vector<HIPI_BCM_ATTRIBUTE>& records,
                                  const DYGR_KDL::CONFIG_DATA* known = nullptr,
                                  const DBCM_INSTANCE* known_instance = nullptr) const;
    // `sel` of the P-mux's pulse generator when `pulse_wanted`, then `rpi_sel`
    // (INV or NON_INV) of the `rpi` below its input mux.
    // With `memo` (one thread's, during one set_hipi call) the instances of
    // the last P-mux are kept and reused while the edges name the same one.
    // With `em_edge` (driver, P-mux) the edge is moved there here, and not
    // at all when the memo's P-mux was found on that same edge.
    struct HIPI_MEMO;
    void append_pulse_and_invert(DBCM_CHIP& chip, DYGR_KDL::EDGE_API& edge, DYGR_KDL::CONFIG_DATA& config,
                                 TDC_PULSE_WIDTH_ENUM width, bool inverted, std::vector<HIPI_BCM_ATTRIBUTE>& records,
                                 bool pulse_wanted, HIPI_MEMO* memo = nullptr,
                                 const std::pair<DYGR_KDL::EM_GID, DYGR_KDL::EM_GID>* em_edge = nullptr) const;
    // `pulgen_del_setting` of the LAB's hyper-register clock that `clock_gid`
    // is, then (inverted clock) its `smxclk_inputs` in inverted form.
    void append_lab_hipi_settings(DBCM_CHIP& chip, const CDB_ATOM_NODE* atom, std::uint32_t clock_gid,
                                  TDC_PULSE_WIDTH_ENUM width, bool inverted, int hipiclk0_index, int hipiclk1_index,
                                  std::vector<HIPI_BCM_ATTRIBUTE>& records) const;

    // --- Hyper-register settings --------------------------------------------
    // The port-map records of an atom terminal realised by port `port` of the
    // configuration instance at `instance_path`: the terminal's logical port,
    // and for the clock (type 7) also the atom's register port.
    void append_port_map_hipi_iterm(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE type,
                                    const std::string& instance_path, KSYM port,
                                    std::vector<HIPI_PORT_MAPPING>& records) const;
    void append_port_map_hipi_oterm(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE type,
                                    const std::string& instance_path, KSYM port,
                                    std::vector<HIPI_PORT_MAPPING>& records) const;
    // The same for the configuration instance `instance` (an id of the tree);
    // `term`, when given, is the atom's terminal of that type, already found;
    // `memo`, when given, keeps the port ids of the terminals' port types.
    void append_port_map_hipi_iterm(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE type, std::int32_t instance,
                                    KSYM port, std::vector<HIPI_PORT_MAPPING>& records,
                                    const CDB_ATOM_ITERM* term = nullptr, HIPI_MEMO* memo = nullptr) const;
    void append_port_map_hipi_oterm(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE type, std::int32_t instance,
                                    KSYM port, std::vector<HIPI_PORT_MAPPING>& records,
                                    HIPI_MEMO* memo = nullptr) const;
    // What set_hipi needs of the device for every atom.
    struct HIPI_CONTEXT {
        const CDB_RE_ROUTING* m_routing = nullptr;
        const U2B2_TIMING_UTIL* m_timing = nullptr;
        const A2C_INTERFACE* m_a2c = nullptr;
        const U2B2_PORT_MAP_DB* m_port_map_db = nullptr;
        // The P-mux forest nodes whose registers' pulse widths were checked.
        tbb::concurrent_unordered_set<int>* m_checked_pmux_nodes = nullptr;
        int m_hipiclk0 = -1;
        int m_hipiclk1 = -1;
    };
    // The settings and port-map records of one hyper-register atom.
    void append_hipi_atom(DBCM_CHIP& chip, const HIPI_CONTEXT& context, const CDB_ATOM_NODE* atom,
                          U2B2_ROUTING_THREAD_LOCAL_DATA& data, HIPI_MEMO& memo,
                          std::vector<HIPI_BCM_ATTRIBUTE>& settings, std::vector<HIPI_PORT_MAPPING>& port_maps) const;
    // walk_valid_attribute("/" + path, nullptr) without building the texts,
    // the last answer kept in `memo`.
    std::int32_t instance_of_port_folder(std::string_view path, HIPI_MEMO& memo) const;
    // The instance that `name` (no '/') names below top-level node `top`,
    // as find_dbcm_descendant_instance finds it without debug lines;
    // `child` is top's child of the unconverted name (-1 for none).
    DBCM_INSTANCE single_name_instance(DBCM_CHIP& chip, std::int32_t top, std::string_view name,
                                       std::int32_t child) const;
    // The configuration-model symbol of a port name, null for none; the
    // answers are kept in `memo`.
    static KSYM port_name_symbol(std::string_view name, HIPI_MEMO& memo);
    // The instance and port symbol of a port with path keys `keys`, when the
    // run met both keys before; false (outputs untouched) when it did not.
    static bool known_keyed_port(const DYGR_KDL::PORT_PATH_KEYS& keys, const HIPI_MEMO& memo, std::int32_t& instance,
                                 KSYM& port);
    // Keeps the instance and port symbol made of the texts of a port with
    // path keys `keys`, for the run's later ports of the same keys.
    static void remember_keyed_port(const DYGR_KDL::PORT_PATH_KEYS& keys, std::int32_t instance, KSYM port,
                                    HIPI_MEMO& memo);

    // The pulse width a hyper-register needs: TDC_PULSE_WIDTH_LATCH when it
    // is marked as used as a latch, else its PULSE_WIDTH parameter.
    static TDC_PULSE_WIDTH_ENUM get_hipi_pulse_width(const CDB_ATOM_NODE* atom);
    // All hyper-registers whose clock leaves lie below forest node `node`
    // (the node of P-mux `pmux`) need the same pulse width; an internal error
    // listing them otherwise. When they agree, `widths` (if given) holds the
    // registers and widths read, in the walk's order, in place of what it
    // held; after an error it holds nothing of use.
    void check_pmux_pulse_width(
        const CDB_RE_ROUTING& routing, int node, DEV_GLOBAL_ID pmux,
        std::vector<std::pair<const CDB_ATOM_NODE*, TDC_PULSE_WIDTH_ENUM>>* widths = nullptr) const;

    // The LAB hyper-register clock wire (kind 282) on the clock path of
    // `clock`: the routing element directly above the first node of the path
    // with exactly two fan-ins; DEV_ILLEGAL_GLOBAL_ID when the path has none,
    // meets a node with more fan-ins first, or that element is of another kind.
    DEV_GLOBAL_ID find_lab_clock_wire(const CDB_RE_ROUTING& routing, const CDB_ATOM_ITERM* clock) const;

    // The clock path of a hyper-register (at `hipi_gid`): the routing element
    // that feeds its clock terminal and, walking up over the clock-path kinds
    // 2909 and 2890, the element that clocks it (a P-mux or a LAB wire), with
    // their forest nodes. A missing or non-element node on the way is an
    // internal error naming the node.
    struct HIPI_CLOCK_PATH {
        int m_clock_node = -1;
        DEV_GLOBAL_ID m_clock_gid = DEV_ILLEGAL_GLOBAL_ID;
        int m_pmux_node = -1;
        DEV_GLOBAL_ID m_pmux_gid = DEV_ILLEGAL_GLOBAL_ID;
    };
    // `clock_leaf`, when given, is the clock terminal's first mapping as
    // already read; `known`, when given, a path found before: it is the
    // answer when it starts at the same clock node (the registers clocked
    // by one wire share its path).
    HIPI_CLOCK_PATH find_hipi_clock_path(const CDB_RE_ROUTING& routing, const CDB_ATOM_ITERM* clock,
                                         DEV_GLOBAL_ID hipi_gid, const int* clock_leaf = nullptr,
                                         const HIPI_CLOCK_PATH* known = nullptr) const;

    // --- Hyper-register pulse phase ----------------------------------------
    // The one pulse width every P-mux pulse generator gets from the pulse
    // settings (short PW0, medium PW1, long PW2); the null symbol when none
    // is on. Short or medium together with a longer one is an internal error.
    static U2B2_BCM_SYMBOL select_global_pmux_pulse_width(bool short_on, bool medium_on, bool long_on);
    // Sets `sel` = width on the pulse generator of every kind-1929 P-mux of
    // the die (the pulse generator below the mux's instance, or beside it).
    void set_global_pmux_pulse_width(DBCM_CHIP& chip, U2B2_BCM_SYMBOL width);

    // --- Unused-mux power-down ------------------------------------------
    // The recursive walk of one subtree (see disable_unused_routing_muxes).
    void traverse_bcm_tree_and_disable_unused_routing_muxes(DBCM_INSTANCE& instance) const;
    void set_powerdown_mode_for_routing_muxes(DBCM_INSTANCE& instance, bool down) const;
    void disable_unused_routing_mux_with_value(DBCM_INSTANCE& instance, KSYM attribute, KSYM value) const;
    void disable_unused_routing_mux_with_default_value(DBCM_INSTANCE& instance, KSYM attribute) const;
    struct POWER_STATE {
        bool m_known = false;
        bool m_down = false;
    };
    POWER_STATE check_powerdown_mode_for_routing_muxes(const DBCM_INSTANCE& instance) const;
    void handle_tristate_drv_in_switch_box(DBCM_INSTANCE& clkdrv, KSYM attribute) const;

    // --- Grounding of unused clock-routing drivers ------------------------
    using GID_CHUNK_BODY = std::function<void(const DEV_GLOBAL_ID* begin, const DEV_GLOBAL_ID* end)>;
    void iter_over_all_gids_in_parallel(DEV_ELEMENT_ENUM kind, const GID_CHUNK_BODY& body) const;
    void check_and_gnd_switch_box_tristate_drv(DBCM_CHIP& chip, DYGR_KDL::EDGE_API& edge, DYGR_KDL::CONFIG_DATA& config,
                                               DEV_GLOBAL_ID gid);
    bool check_if_seam_driver_is_enabled(DBCM_CHIP& chip, DYGR_KDL::EDGE_API& edge, DYGR_KDL::CONFIG_DATA& config,
                                         DEV_ELEMENT_ENUM seam_kind, DEV_GLOBAL_ID seam, DEV_GLOBAL_ID gid) const;
    // The grounding loop over every kind-315 element.
    void ground_unused_clock_routing(DBCM_CHIP& chip);

    // --- Routing-settings validation --------------------------------------
    // Whether the current part may use pulse width PW0 (VID parts, unless
    // disallow_pw0_for_vid_parts).
    static bool current_part_can_use_pw0();
    // The child under the first name the current family may give `child`.
    static DBCM_INSTANCE get_child_instance_for_current_family(DBCM_INSTANCE instance, KSYM child);
    // The validation of one top-level block.
    void validate_top_level_block(DBCM_CHIP& chip, std::int32_t block_id) const;
    // The instance's path in the configuration tree, "/"-separated from its top-level block.
    std::string get_instance_path(const DBCM_INSTANCE& instance) const;

    // Read-only views for the operations and their tests.
    const EDGE_TO_BCM_MAP& get_edge_to_bcm_map() const { return m_edge_to_bcm_map; }
    const SYMBOL_MAP& get_clkdrv_to_mux_map() const { return m_clkdrv_to_mux_map; }
    const SYMBOL_MAP& get_mux_to_clkdrv_setting_map() const { return m_mux_to_clkdrv_setting_map; }
    const DYGR_KDL::EMULATOR* get_emulator() const { return m_emulator.get(); }
    const DBCM_DEVICE* get_dbcm_device() const { return m_dbcm_device; }
    bool debug_on() const { return m_debug; }
    bool debug_disable_unused_routing_muxes_on() const { return m_debug_disable_unused_routing_muxes; }
    bool hipi_pulse_width_debug_on() const { return m_hipi_pulse_width_debug; }

  private:
    // One thread's memo of one traverse_helper call: the symbols of the
    // segments of each RTL path and the records of each (intent, setting).
    struct TRAVERSE_CACHE;
    // get_bcm_attributes_for_mux with the thread's memo (used without debugging).
    void gather_mux_records(DBCM_CHIP& chip, DYGR_KDL::EDGE_API& edge, DYGR_KDL::CONFIG_DATA& config,
                            TRAVERSE_CACHE& cache, std::vector<BCM_ATTRIBUTE>& attributes) const;
    // find_dbcm_descendant_instance from the chip's tree node `start` by the memo; -1 on a miss.
    std::int32_t cached_descendant(TRAVERSE_CACHE& cache, const DBCM_CHIP& chip, std::int32_t start,
                                   const std::string& path) const;
    // get_final_bcm_attributes_for_mux by the memo.
    bool cached_final_records(TRAVERSE_CACHE& cache, const DBCM_INSTANCE& instance, const std::string& setting,
                              std::vector<BCM_ATTRIBUTE>& attributes) const;

    void init_clkdrv_to_mux_map();
    void init_edge_to_bcm_map();

    // --- The power-down walk by intent ------------------------------------
    // What disable_unused_routing_muxes_for_instance does for an intent
    // without `sel`: one case per group of block types, or the walk into the
    // children of a container.
    enum class POWER_DOWN_CASE : std::uint8_t {
        CONTAINER,
        CLKDRV_VSS,
        CLKDRV_VCC,
        RPI,
        NACLR,
        HIPI_LATCH,
        HIPI_LATCH_ISO,
        ISO_DRIVER,
        DFT_TDF,
        CLK_EN,
        DELAY_CHAIN,
        POWER_UP,
    };
    // What the walk does below a used instance of the intent.
    enum class POWER_DOWN_CHILDREN : std::uint8_t {
        NONE,
        RPI_CMOS,
        CLKMUX,
        ROWCLKMUX41,
        ROWCLKMUX81,
        AN_ROWCLKMUX,
        CW_MUX,
    };
    // What the power-down walk reads of one intent, found once per device:
    // the definitions of the attributes it touches on every instance, the
    // values set_powerdown_mode_for_routing_muxes writes, the cases of the
    // block type and the defaults of m_power_down_defaults the intent has.
    struct POWER_DOWN_INTENT {
        const DBCM_INTENT* m_intent = nullptr;
        const DBCM_ATTRIBUTE_DEFINITION* m_sel = nullptr;
        const DBCM_ATTRIBUTE_DEFINITION* m_flop_mode = nullptr;
        const DBCM_ATTRIBUTE_DEFINITION* m_dft_mode = nullptr;
        const DBCM_ATTRIBUTE_DEFINITION* m_powerdown_mode = nullptr;
        const DBCM_ATTRIBUTE_DEFINITION* m_powermode_dc = nullptr;
        const DBCM_ATTRIBUTE_DEFINITION* m_powermode_ac_data = nullptr;
        bool m_sel_accepts_mux_dis = false;
        bool m_sel_accepts_trans = false;
        // The intent's type is one of the row muxes that get dft_mode's default.
        bool m_rowmux = false;
        // Whether powermode_ac_data follows sel.
        bool m_ac_data_follows_sel = false;
        POWER_DOWN_CASE m_case = POWER_DOWN_CASE::CONTAINER;
        POWER_DOWN_CHILDREN m_children = POWER_DOWN_CHILDREN::NONE;
        // powerdown_mode's value when powered up [0] and down [1]; null: none.
        std::array<KSYM, 2> m_powerdown_mode_value{};
        // powermode_dc's value up [0] and down [1]; null: its default.
        std::array<KSYM, 2> m_powermode_dc_value{};
        // (attribute, definition) of m_power_down_defaults whose default the
        // intent accepts, in symbol order.
        std::vector<std::pair<KSYM, const DBCM_ATTRIBUTE_DEFINITION*>> m_defaults;
    };
    POWER_DOWN_INTENT make_power_down_intent(const DBCM_INTENT* intent) const;
    // Rebuilds m_power_down_intents for the device's intents.
    void init_power_down_intents();
    // The entry of the instance's intent: the device's, else one made into
    // `scratch` (an intent of another device); for an invalid instance an
    // entry without definitions.
    const POWER_DOWN_INTENT& power_down_intent(const DBCM_INSTANCE& instance, POWER_DOWN_INTENT& scratch) const;
    void power_down_walk(DBCM_INSTANCE& instance, const POWER_DOWN_INTENT& plan) const;
    bool power_down_instance(DBCM_INSTANCE& instance, const POWER_DOWN_INTENT& plan) const;
    void power_down_with_value(DBCM_INSTANCE& instance, const POWER_DOWN_INTENT& plan, KSYM attribute,
                               const DBCM_ATTRIBUTE_DEFINITION* definition, KSYM value) const;
    void power_down_with_default(DBCM_INSTANCE& instance, const POWER_DOWN_INTENT& plan, KSYM attribute,
                                 const DBCM_ATTRIBUTE_DEFINITION* definition) const;
    void set_power_mode(DBCM_INSTANCE& instance, const POWER_DOWN_INTENT& plan, bool down) const;
    POWER_STATE power_state(const DBCM_INSTANCE& instance, const POWER_DOWN_INTENT& plan) const;

    mutable tbb::enumerable_thread_specific<U2B2_ROUTING_THREAD_LOCAL_DATA*> m_thread_local_data;
    const DBCM_DEVICE* m_dbcm_device;
    const DYGR_ROUTE_INFO* m_route_info;
    EDGE_TO_BCM_MAP m_edge_to_bcm_map;

  public:
#define U2B2_JD_ROUTING_SYMBOL(TEXT) const KSYM TEXT;
#include "db/u2b2_routing/u2b2_jd_routing_symbols.def"
#undef U2B2_JD_ROUTING_SYMBOL

  private:
    bool m_debug_disable_unused_routing_muxes;
    SYMBOL_MAP m_clkdrv_to_mux_map;
    SYMBOL_MAP m_mux_to_clkdrv_setting_map;
    std::shared_ptr<DYGR_KDL::EMULATOR> m_emulator;
    mutable std::mutex m_mutex;
    // The record writes of the traversal and of set_hipi lock the stripe of their instance id.
    static constexpr std::size_t WRITE_STRIPES = 64;
    struct alignas(64) WRITE_STRIPE {
        std::mutex m_mutex;
    };
    mutable std::array<WRITE_STRIPE, WRITE_STRIPES> m_write_stripes;
    bool m_debug;
    bool m_hipi_pulse_width_debug;
    // The attributes that every instance of the power-down walk gets at its
    // default when it has them and holds no value, in symbol order (the
    // order of an intent's definitions, so one merged pass finds them).
    std::vector<KSYM> m_power_down_defaults;
    // The power-down entries of m_dbcm_device's intents, by intent address.
    std::vector<POWER_DOWN_INTENT> m_power_down_intents;
    // `sel` and `a_hipi_init` as the hyper-register records hold them.
    U2B2_BCM_SYMBOL m_sel_attribute;
    U2B2_BCM_SYMBOL m_hipi_init_attribute;
};

// Replaces every `c` of *text by `replacement`; untouched when `c` is absent.
void u2b2_jd_routing_string_replace_all(std::string* text, char c, const char* replacement);

// Load-time settings and static maps of the JD unit (read once at load).
namespace U2B2_JD_ROUTING_STATICS {
bool use_leim_top_level_clk_port();
bool pti_use_liberty_for_routing();
bool use_long_pulse_width_for_pmux();
bool use_medium_pulse_width_for_pmux();
bool use_short_pulse_width_for_pmux();
bool use_long_pulse_width_for_lab_pmux();
bool use_medium_pulse_width_for_lab_pmux();
bool use_short_pulse_width_for_lab_pmux();
bool use_no_pulse_for_lab_pmux();
bool disallow_pw0_for_vid_parts();
const std::map<U2B2_BCM_SYMBOL, U2B2_BCM_SYMBOL>& rowclk_to_inverted_rowclk_map();
const std::multimap<U2B2_BCM_SYMBOL, U2B2_BCM_SYMBOL>& p_mux_child_bcm_name_to_family_name();
}  // namespace U2B2_JD_ROUTING_STATICS
