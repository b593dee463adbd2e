// The WV dynamic clock mux (DCM) config creator: creates the configurations
// of the family's DCM blocks and records their settings while the block
// walker walks each block's routing, the module being the walker's visitor.
//
// Model
// -----
// A DCM column has three tiles (top, middle, bottom), each an I/O-tile or a
// transceiver-tile block of one of 31 types; three more types are the
// data-register clock distribution muxes. The creator makes one
// configuration (BCM type "dcm", instance type the block's type) per node of
// those 34 types, with the node's child hierarchy; the sub-blocks ("gmux3",
// "rmux1", "pmux7", "finaltristate", ...) are child configurations. Settings
// are pairs of "cc_dcm" symbols (attribute, value) in the property tables
// of the child configurations; the WV translator writes them into the
// configuration model later. The regional-clock merge choices of the walk
// go into the library-wide table rclk_2to1_muxing, cleared once per run by
// initialize_serial_data and read by the translator.
//
// The module owns the block walkers it makes for its configurations (one
// per configuration, made by the first populate_config); they live as long
// as the module, which lives as long as the module registry.
//
//     creator->initialize_serial_data(nullptr);          // symbols; clears rclk_2to1_muxing
//     creator->create_configs(device, node, cfg_db);     // one configuration per DCM node
//     creator->populate_config(config, chip_entry, device);
//
// Construction reads the current device: its die's routing and placement
// graphs, its x and y location descriptions and its DR_DIST_CLK_MUX blocks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ksym/ksym.h"
#include "platform/u2b2/u2b2_blc_walker.h"
#include "platform/u2b2/u2b2_module.h"

class DYGR_PLACE_INFO;
class DYGR_ROUTE_INFO;
class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;
class CDB_CHIP_DB_ENTRY;

// The 2-to-1 regional clock merge choices of the walked blocks: row =
// 2 x (upper half of the die) + (nearer the middle than the edge), column =
// the regional line mux (0-3).
extern bool rclk_2to1_muxing[4][4];

// The 31 tile types of the clock mux blocks, in both modules' lists.
// clang-format off
#define U2B2_WV_DCM_TILE_TYPES(X) \
    X(cc_dcm_io_t) \
    X(cc_dcm_io_t_lpmux) \
    X(cc_dcm_io_m_1) \
    X(cc_dcm_io_m_2) \
    X(cc_dcm_io_b_0) \
    X(cc_dcm_io_b_1) \
    X(cc_dcm_io_b_2) \
    X(cc_dcm_io_b_lpmux) \
    X(cc_dcm_io_b_lpmux_1) \
    X(cc_dcm_io_t_nowv5) \
    X(cc_dcm_io_t_lpmux_nowv5) \
    X(cc_dcm_io_m_1_nowv5) \
    X(cc_dcm_io_m_2_nowv5) \
    X(cc_dcm_io_b_0_nowv5) \
    X(cc_dcm_io_b_1_nowv5) \
    X(cc_dcm_io_b_2_nowv5) \
    X(cc_dcm_io_b_lpmux_nowv5) \
    X(cc_dcm_io_b_lpmux_1_nowv5) \
    X(cc_dcm_h_t) \
    X(cc_dcm_h_t_lpmux) \
    X(cc_dcm_h_t_hip) \
    X(cc_dcm_h_t_lpmux_hip) \
    X(cc_dcm_h_m_1) \
    X(cc_dcm_h_m_2) \
    X(cc_dcm_h_m_hip) \
    X(cc_dcm_h_b_0) \
    X(cc_dcm_h_b_1) \
    X(cc_dcm_h_b_hip_0) \
    X(cc_dcm_h_b_hip_1) \
    X(cc_dcm_h_b_hip_2) \
    X(cc_dcm_h_b_lpmux)
// clang-format on

// The 35 block-type symbols: the BCM type, then the 34 DCM block types.
// clang-format off
#define U2B2_WV_DCM_BLOCK_TYPES(X) \
    X(dcm) \
    U2B2_WV_DCM_TILE_TYPES(X) \
    X(dr_dist_clk_mux) \
    X(dr_dist_clk_mux_nowv5) \
    X(dr_dist_clk_mux_nowv5_edge)
// clang-format on

// (size, origin, middle) of one axis of the die.
struct U2B2_WV_DCM_EXTENT {
    std::int32_t m_size = 0;
    std::int32_t m_origin = 0;
    std::int32_t m_middle = 0;
};

class U2B2_WV_DCM_CONFIG_CREATOR_MODULE : public U2B2_CONFIG_CREATOR_MODULE, public U2B2_BLC_VISITOR {
  public:
    U2B2_WV_DCM_CONFIG_CREATOR_MODULE();
    ~U2B2_WV_DCM_CONFIG_CREATOR_MODULE() override;

    void create_configs(const DBCM_INTENT_INSTANCE* instance, U2B2_CFG_DB* cfg_db) override;
    void create_configs(const DBCM_DEVICE* device, int node, U2B2_CFG_DB* cfg_db) override;
    void populate_config(U2B2_CONFIG* config, CDB_CHIP_DB_ENTRY_WRAPPER* chip_entry,
                         const DBCM_DEVICE* device) override;
    void port_map_timing(U2B2_PORT_MAP_DB* store, const U2B2_CONFIG* config, const DBCM_CHIP* chip) override;
    void port_map_top_level(U2B2_PORT_MAP_DB* store, const U2B2_CONFIG* config, const DBCM_CHIP* chip) override;
    void rpi_map(const U2B2_PORT_MAP_DB* store, const U2B2_CONFIG* config, DBCM_CHIP* chip,
                 CDB_CHIP_DB_ENTRY_WRAPPER* chip_entry) override;
    void initialize_serial_data(CDB_CHIP_DB_ENTRY_WRAPPER* chip_entry) override;
    virtual void port_map(U2B2_PORT_MAP_DB*, const U2B2_CONFIG*, const CDB_CHIP_DB_ENTRY*, const DBCM_CHIP*) {}

    // The block walk (visitor).
    void visit_edge(U2B2_CONFIG* config, const std::string& from_path, const std::string& from_port,
                    unsigned from_index, const std::string& to_path, const std::string& to_port,
                    unsigned to_index) override;
    void visit_edge_into_atom(U2B2_CONFIG* config, const std::string& from_path, const std::string& from_port,
                              unsigned from_index, DB_INPUT_PORT_TYPE port, unsigned short index,
                              const NODE_PTR* atom) override;
    void visit_atom(U2B2_CONFIG* config, std::string path, const NODE_PTR* atom) override;
    void visit_edge_from_atom(U2B2_CONFIG*, const NODE_PTR&, DB_OUTPUT_PORT_TYPE, unsigned short, const std::string&,
                              const std::string&, unsigned) override {}
    void get_non_driving_oterms_of_interest(U2B2_CONFIG* config, NODE_PTR& atom, U2B2_OUTPUT_PORT_SET& oterms) override;
    void visit_non_driving_oterms(U2B2_CONFIG* config, NODE_PTR& atom, const U2B2_OUTPUT_PORT_SET& oterms) override;

    // Top-level physical ports of a terminal: none.
    std::vector<std::uint64_t> get_top_level_physical_ports(CDB_ATOM_ITERM*) { return {}; }
    std::vector<std::uint64_t> get_top_level_physical_ports(CDB_ATOM_OTERM*) { return {}; }

    // Symbols: `format` with one index (cut at 99 characters) in "cc_dcm"
    // or the BCM namespace; a name in "cc_dcm".
    static KSYM indexed_ksym(const char* format, unsigned index);
    static KSYM indexed_bsym(const char* format, unsigned index);
    static KSYM ksym(const char* name);
    static char dot_to_slash(char c) { return c == '.' ? '/' : c; }

    // The timing map without minimum-period arcs (register pass B).
    virtual void port_map_timing_no_min_period_arc_version(U2B2_PORT_MAP_DB* store, const U2B2_CONFIG* config,
                                                           const DBCM_CHIP* chip);
    // Registers the walker's mappings of `config` under map kind `kind`.
    void port_map_helper(U2B2_PORT_MAP_DB* store, const U2B2_CONFIG* config, const DBCM_CHIP* chip, int kind);
    // Programs the RPI mux serving input (`type`, `index`) of atom `atom_id`.
    void rpi_map_iterm(const U2B2_PORT_MAP_DB* store, const U2B2_CONFIG* config, DBCM_CHIP* chip, unsigned atom_id,
                       DB_INPUT_PORT_TYPE type, unsigned short index, CDB_CHIP_DB_ENTRY_WRAPPER* chip_entry);

    // ---- block types
    // The block type of `config` (its tree id in the current chip's device).
    KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> get_config_type(const U2B2_CONFIG* config) const;
    bool is_io_tile_dcm_bcm(KSYM type) const;
    bool is_hssi_tile_dcm_bcm(KSYM type) const;
    bool is_top_dcm_tile_variant(KSYM type) const;
    bool is_middle_dcm_tile_variant(KSYM type) const;
    bool is_bottom_dcm_tile_variant(KSYM type) const;
    bool is_dr_dist_clk_mux(KSYM type) const {
        return type == m_dr_dist_clk_mux || type == m_dr_dist_clk_mux_nowv5 || type == m_dr_dist_clk_mux_nowv5_edge;
    }
    // Whether `type` is one of the 34 DCM block types.
    bool is_top_level_dcm_bcm(KSYM type) const;
    // The two ends of a global and of a regional line in the tile of the
    // configuration's top-level block (G1, G2, R1, R2; empty for other types).
    struct LINE_ENDS {
        std::string m_g1, m_g2, m_r1, m_r2;
    };
    const LINE_ENDS& get_dcm_variant_specific_symbols(const U2B2_CONFIG* config) const;
    // Whether the block lies above the data-register distribution mux.
    bool is_above_data_register(const U2B2_CONFIG* config) const;

    // ---- settings
    // Records one setting on `config` (replacing an earlier value).
    void set_attribute(U2B2_CONFIG* config, KSYM attribute, KSYM value);
    void set_gclk_tri_state_to_pass_through(U2B2_CONFIG* config, unsigned index, bool pass_through);
    void set_rclk_tri_state_to_pass_through(U2B2_CONFIG* config, unsigned index, bool pass_through);
    void set_bottom_tile_gclk_bus_line_to_pass_through(U2B2_CONFIG* config, unsigned index, bool pass_through);
    void set_bottom_tile_rclk_bus_line_to_pass_up(U2B2_CONFIG* config, unsigned index);
    void set_bottom_tile_rclk_bus_line_to_pass_down(U2B2_CONFIG* config, unsigned index);
    void power_down_all_pclk_muxes(U2B2_CONFIG* config, CDB_CHIP_DB_ENTRY_WRAPPER* chip_entry,
                                   const DBCM_DEVICE* device);

    // ---- the clock atoms met by the walk
    virtual void visit_clock_enable_atom(U2B2_CONFIG* config, std::string path, const NODE_PTR* atom);
    virtual void visit_clock_select_atom(U2B2_CONFIG* config, std::string path, const NODE_PTR* atom);
    virtual void visit_clock_burst_atom(U2B2_CONFIG* config, std::string path, const NODE_PTR* atom);

    // ---- the edge rules of the walk (see visit_edge)
    // A global or regional mux fed at input `to_index`: its pre-mux choice
    // (`first_input` for input 0), its selection `select`, an always-enabled
    // output and the enable register's reset value.
    void set_cluster_mux_input(U2B2_CONFIG* mux, KSYM first_input, KSYM select, unsigned to_index);
    void handle_edge_from_gclk_mux_input_to_gclk_mux(U2B2_CONFIG* config, std::string from_path, std::string from_port,
                                                     unsigned from_index, std::string to_path, std::string to_port,
                                                     unsigned to_index);
    void handle_edge_from_rclk_mux_input_to_rclk_mux(U2B2_CONFIG* config, std::string from_path, std::string from_port,
                                                     unsigned from_index, std::string to_path, std::string to_port,
                                                     unsigned to_index);
    void handle_edge_from_pclk_mux_input_to_pclk_mux(U2B2_CONFIG* config, std::string from_path, std::string from_port,
                                                     unsigned from_index, std::string to_path, std::string to_port,
                                                     unsigned to_index);
    void handle_edge_from_2to1_lpclk_mux_input_to_2to1_lpclk_mux(U2B2_CONFIG* config, std::string from_path,
                                                                 std::string from_port, unsigned from_index,
                                                                 std::string to_path, std::string to_port,
                                                                 unsigned to_index);
    void handle_edge_from_txrx_lpclk_mux_input_to_txrx_lpclk_mux(U2B2_CONFIG* config, std::string from_path,
                                                                 std::string from_port, unsigned from_index,
                                                                 std::string to_path, std::string to_port,
                                                                 unsigned to_index);
    void handle_edge_from_gclk_clock_out(U2B2_CONFIG* config, std::string from_path, std::string from_port,
                                         unsigned from_index, std::string to_path, std::string to_port,
                                         unsigned to_index);
    void handle_edge_from_rclk_clock_out(U2B2_CONFIG* config, std::string from_path, std::string from_port,
                                         unsigned from_index, std::string to_path, std::string to_port,
                                         unsigned to_index);
    void handle_edge_to_2to1_rclk_mux(U2B2_CONFIG* config, std::string from_path, std::string from_port,
                                      unsigned from_index, std::string to_path, std::string to_port, unsigned to_index);
    void handle_edge_gclk_line(U2B2_CONFIG* config, std::string from_path, std::string from_port, unsigned from_index,
                               std::string to_path, std::string to_port, unsigned to_index);
    void handle_edge_rclk_line(U2B2_CONFIG* config, std::string from_path, std::string from_port, unsigned from_index,
                               std::string to_path, std::string to_port, unsigned to_index);
    void handle_edge_in_dr_dist_clk_mux(U2B2_CONFIG* config, std::string from_path, std::string from_port,
                                        unsigned from_index, std::string to_path, std::string to_port,
                                        unsigned to_index);
    void handle_edge_dynamic_clock_line(U2B2_CONFIG* config, std::string from_path, std::string from_port,
                                        unsigned from_index, std::string to_path, std::string to_port,
                                        unsigned to_index);

    // What the module found on the die (read by the walk and by tests).
    std::int32_t get_dr_dist_clk_mux_y() const { return (read_die(), m_dr_dist_clk_mux_y); }
    std::int32_t get_height_difference() const { return (read_die(), m_height_difference); }
    bool is_wv4_or_lower() const { return (read_die(), m_is_wv4_or_lower != 0); }
    const U2B2_WV_DCM_EXTENT& get_die_x_extent() const { return (read_die(), m_die_x_extent); }
    const U2B2_WV_DCM_EXTENT& get_die_y_extent() const { return (read_die(), m_die_y_extent); }
    // The number of block walkers the module owns.
    std::size_t get_num_walkers() const { return m_walkers.size(); }

  protected:
    // Reads the current device's die once, at the module's first run (not
    // at construction: the registrar constructs the module to list it, and
    // a listing needs no die). A die without routing or placement data is
    // the internal error "m_route_info" / "m_place_info" then.
    void read_die() const;
    // The child configuration `format` % `index` of `config`; an empty
    // entry is the internal error `what`.
    U2B2_CONFIG* child(U2B2_CONFIG* config, const char* format, unsigned index, const char* what) const;
    U2B2_CONFIG* child(U2B2_CONFIG* config, const std::string& name, const char* what) const;
    U2B2_BLC_WALKER* walker(const U2B2_CONFIG* config) const;
    // The timing passes shared by both timing maps, then register pass A
    // (with minimum-period arcs) or B.
    void port_map_timing_common(U2B2_PORT_MAP_DB* store, const U2B2_CONFIG* config, const DBCM_CHIP* chip, bool pass_a);
    void register_pass_a(U2B2_PORT_MAP_DB* store, const U2B2_CONFIG* config, const DBCM_CHIP* chip);
    void register_pass_b(U2B2_PORT_MAP_DB* store, const U2B2_CONFIG* config, const DBCM_CHIP* chip);
    // Prints an edge when verbose.
    void print_edge(const std::string& from_port, unsigned from_index, const std::string& to_port,
                    unsigned to_index) const;

#define U2B2_WV_DCM_MEMBER(name) KSYM m_##name;
    U2B2_WV_DCM_BLOCK_TYPES(U2B2_WV_DCM_MEMBER)
#undef U2B2_WV_DCM_MEMBER
    // The die's geometry and graphs, set by read_die.
    mutable bool m_die_read = false;
    mutable std::int32_t m_dr_dist_clk_mux_y = 0;
    mutable std::int32_t m_height_difference = 0;
    mutable std::int32_t m_is_wv4_or_lower = 0;
    mutable U2B2_WV_DCM_EXTENT m_die_y_extent;
    mutable U2B2_WV_DCM_EXTENT m_die_x_extent;
    bool m_verbose = false;
    bool m_clear_clkena_registers = false;
    bool m_portmap_clkena_with_no_fanout = true;
    bool m_allow_clkburst_to_gate_registered_clkbuf = false;
    bool m_support_min_period_arc = true;
    bool m_rpi_support = true;
    bool m_rpi_tieoff_support = true;
    bool m_rpi_invert_support = true;
    mutable const DYGR_PLACE_INFO* m_place_info = nullptr;
    mutable const DYGR_ROUTE_INFO* m_route_info = nullptr;
    // The line ends of the last top-level block asked for, by block and type.
    mutable const U2B2_CONFIG* m_ends_for = nullptr;
    mutable std::int32_t m_ends_instance = -1;
    mutable LINE_ENDS m_ends;
    // The walkers made for the configurations (owned; see the overview).
    std::vector<std::unique_ptr<U2B2_BLC_WALKER>> m_walkers;
};
