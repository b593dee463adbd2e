// The block-model builders: they fill a common block model
// (DCALC_TIMING_MODULES) and one per-corner model
// (DCALC_PER_CORNER_TIMING_MODULES) from cell libraries, the block netlist
// and its parasitics.
//
// DCALC_TIMING_NETLIST_BUILDER is the abstract base: it adds modules,
// sub-instances and pins, judges timing arcs by their pin directions, keeps
// the design-intent rule table and writes the parasitic reports and dumps.
// DCALC_TIMING_NETLIST_LIB_DB is the Liberty builder: it owns three parsed
// trees (the Liberty files, the netlist text, the SPEF files) and runs the
// build steps over them in `build`. A block's netlist and SPEF trees are as
// large as the model made from them, so `build` empties each once the model
// holds what it gave: the netlist tree after the edges, the SPEF tree once
// the nets' builders hold its entries (the trees stay, empty). The build
// reads values from the groups' own attributes, without the lookup entries
// a walk's `operator[]` would make in every group it is asked about.
//
//     DCALC_TIMING_NETLIST_LIB_DB builder(&per_corner_model, family, false);
//     builder.m_op_cond = "tt";
//     builder.load_liberty("cells.lib");
//     builder.bit_blast_liberty();
//     builder.load_parsed_verilog(netlist_text);
//     builder.load_spef("block.spef");
//     bool clean = builder.build("top");     // "Build completed successfully!"
//
// The models belong to the caller (the tool's netlist manager); the builder
// owns only its trees, its strings and its rule table. One builder is used
// by one thread at a time.
//
// Internal errors carry module "DCALC" and the source
// ddb/dcalc/dcalc_bcm_timing_builder unless a check names another unit.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <optional>
#include <unordered_set>
#include <vector>

#include "ddb/dcalc/dcalc_fwd.h"
#include "ddb/dcalc/dcalc_liberty_fwd.h"
#include "ddb/dcalc/dcalc_timing_ids.h"
#include "ddb/dcalc/dcalc_timing_liberty_db.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "platform/dev/dev_fwd.h"

class DCALC_TIMING_MODULES;
class DCALC_PER_CORNER_TIMING_MODULES;
class DCALC_TIMING_BLOCK_INFO;
class DCALC_TIMING_ARCS;
class DCALC_TIMING_DELAY_TYPE;
class DCALC_TIMING_DELAY_FLOAT;
class DCALC_TIMING_DELAY_LIB_ARRAY;
class DCALC_TIMING_DELAY_WAVEFORM_ARRAY;
class DCALC_SPEF_ENTRY_SCOPE;
class DCALC_SPEF_UNMATCHED_NAMES;
struct DCALC_SPEF_NET_LINES;

// One index of a table template: the variable's name and the breakpoints
// the template lists for it (as written, unscaled).
struct DCALC_LUT_TEMPLATE {
    std::string m_variable;
    std::vector<float> m_breakpoints;
};

// Library name -> template name -> one entry per template variable, in the
// order variable_1 .. variable_3. Filled by the arc step from the
// libraries' template groups, read by the table builders.
using DCALC_LUT_TEMPLATE_INFO = KTL_HASH_LITE<std::string, KTL_HASH_LITE<std::string, std::vector<DCALC_LUT_TEMPLATE>>>;

class DCALC_TIMING_NETLIST_BUILDER {
  public:
    DCALC_TIMING_NETLIST_BUILDER(DCALC_PER_CORNER_TIMING_MODULES* timing_model, bool common_model_loaded);
    virtual ~DCALC_TIMING_NETLIST_BUILDER();
    virtual bool build(const char* top_level_module) = 0;

    DCALC_TIMING_NETLIST_BUILDER(const DCALC_TIMING_NETLIST_BUILDER&) = delete;
    DCALC_TIMING_NETLIST_BUILDER& operator=(const DCALC_TIMING_NETLIST_BUILDER&) = delete;

    bool has_bcm_trait(DCALC_TRAIT_ENUM trait) const;
    void add_module(const char* module_name, bool liberty_module) const;
    void add_instance(const char* parent_module, const char* instance_name, const char* instantiated_module) const;
    void add_pin(const char* module_name, const char* pin_name, const char* direction, bool liberty_pin,
                 bool unused) const;
    DCALC_TIMING_BLOCK_INFO* get_module(const char* module_name) const;
    DCALC_TIMING_BLOCK_INFO* get_module(DCALC_TIMING_BLOCK_ID module_id) const;
    void get_instance_hierarchy(const std::string& path, std::vector<std::string>& names) const;
    bool post_process(const char* top_level_module) const;
    bool reduce_nldm_tables(const char* top_level_module) const;
    void check_edge(const DCALC_TIMING_BLOCK_INFO* block, const DCALC_TIMING_EDGE_PIN_ID& from,
                    const DCALC_TIMING_EDGE_PIN_ID& to, DCALC_TIMING_TYPE_ENUM timing_type) const;
    // check_edge's judgement for a caller that reports a refused arc itself:
    // the text of the internal error check_edge would raise, empty when the
    // arc is taken (a soft finding is printed as check_edge prints it);
    // `self_feeding` tells an arc refused for running from a pin to itself.
    std::string edge_refusal(const DCALC_TIMING_BLOCK_INFO* block, const DCALC_TIMING_EDGE_PIN_ID& from,
                             const DCALC_TIMING_EDGE_PIN_ID& to, DCALC_TIMING_TYPE_ENUM timing_type,
                             bool& self_feeding) const;
    void set_di_rule_status(bool passed, const std::string& rule, bool report_failure_now) const;
    bool report_annotated_parasitics(bool detailed) const;
    // The reports and dumps into a named file: false when it cannot be
    // written whole, with the system's reason in `failure` when given
    // (DCALC_OUTPUT_FILE); dump_wire_rc and dump_net_rc are false too for a
    // net they have nothing of, `failure` left empty.
    bool report_annotated_parasitics_pt(const char* file_name, std::string* failure = nullptr) const;
    void check_fanout_consistency_of_hipi_blocks() const;
    bool dump_nets(const char* file_name, std::string* failure = nullptr) const;
    bool dump_wire_rc(const char* file_name, std::int32_t net_id, std::string* failure = nullptr) const;
    bool dump_net_rc(const char* file_name, std::int32_t net_id, std::string* failure = nullptr) const;
    bool dump_dot_file(const char* file_name) const;

    const KTL_HASH_LITE<std::string, bool>& get_di_rule_status() const { return m_di_rule_status; }

    DCALC_TIMING_MODULES* m_timing_modules = nullptr;
    DCALC_PER_CORNER_TIMING_MODULES* m_timing_model = nullptr;
    bool m_common_model_loaded = false;
    mutable KTL_HASH_LITE<std::string, bool> m_di_rule_status;
};

// Table groups as the build steps see them (defined with the module step):
// the template name of the table group at the walk's position, its rise or
// fall kind, and the delay component it holds.
std::string get_delay_table_type(const DCALC_LIBERTY_DFS_ITERATOR& keys);
DCALC_WAVEFORM_TYPE_ENUM get_wave_type(const DCALC_LIBERTY_DFS_ITERATOR& keys);
DCALC_DELAY_COMPONENT_ENUM get_component_type(const DCALC_LIBERTY_DFS_ITERATOR& keys);
// Whether the table group of a timing arc at the walk's position can give
// the model a value (defined with the arc step): no statistical table is in
// scope and the arc's `timing_type`, when it has one, has an edge type.
bool is_modelled_arc_table(const DCALC_LIBERTY_DFS_ITERATOR& keys);
// A failed check that bypass_ie_on_timing_checks turns into a printed line
// ("TIMING CHECK FAILED: <text>", and the build goes on); with the setting
// off, the read error of the library's file at the walk's position, whose
// text (the check's, the group path, then DCALC_TIMING_CHECK_BYPASS_NOTE)
// says how the setting is set.
void dcalc_timing_check_failed(const DCALC_LIBERTY_DFS_ITERATOR& keys, const std::string& text);
extern const char DCALC_TIMING_CHECK_BYPASS_NOTE[];
// The refusal of a capacitive_load_unit of `entries` pieces (not 2) in the
// library `library`.
std::string dcalc_capacitive_load_unit_entries(const std::string& library, std::size_t entries);
// A waiver of the check file that gives `check` more than its one value: the
// read error of the link (the waivers keep no file or line).
[[noreturn]] void dcalc_refuse_waiver(const char* check, const std::vector<std::string>& values);
// What a refusal that the check waiver `check` lets through adds after its
// own text: the waiver's line and how it is given, then what it lets in.
std::string dcalc_waiver_note(const char* check, const char* lets);

// The settings of the builder, read once when the library is loaded.
struct DCALC_BUILDER_SETTINGS {
    bool m_dump_module_id_edge_id_mappings = false;     // dcalc_dump_module_id_edge_id_mappings
    bool m_use_new_pulse_identifier = true;             // dcalc_use_new_pulse_identifier
    bool m_dump_spef_parser = false;                    // dcalc_dump_spef_parser
    bool m_disable_negative_slew_error = false;         // dcalc_disable_negative_slew_error
    float m_cap_check_range_threshold = 0.01f;          // dcalc_cap_check_range_threshold
    float m_output_cap_for_negative_slew_check = 0.0f;  // dcalc_set_output_cap_in_pf_for_negative_slew_check
    float m_input_slew_for_negative_slew_check = 0.0f;  // dcalc_set_input_slew_in_ns_for_negative_slew_check
    bool m_enable_fanout_consistency_check = false;     // dcalc_enable_fanout_consistency_check_on_hipi_blocks
    bool m_print_fanout_consistency_check = false;      // dcalc_print_fanout_consistency_check_on_hipi_blocks
    bool m_verify_multicorner_liberty_modules = true;   // dcalc_verify_multicorner_liberty_modules
};
const DCALC_BUILDER_SETTINGS& dcalc_builder_settings();

// Adds "<cell>_dcalc_all_modes" to a cell's arcs when it is not there yet.
void create_dcalc_all_modes(DCALC_TIMING_ARCS& arcs, const char* cell_name);

struct DCALC_TOOL_LIBERTY_CACHE;
struct DCALC_TOOL_LIBERTY_PIN_TABLES;

class DCALC_TIMING_NETLIST_LIB_DB : public DCALC_TIMING_NETLIST_BUILDER {
  public:
    // One pin of a cell, as the walk finds it (cell, pin, direction,
    // constant).
    struct DCALC_BCM_PIN_INFO {
        explicit DCALC_BCM_PIN_INFO(const DCALC_LIBERTY_DFS_ITERATOR& keys);
        std::string m_cell_name;
        std::string m_pin_name;
        std::string m_direction;
        bool m_constant = false;
    };

    DCALC_TIMING_NETLIST_LIB_DB(DCALC_PER_CORNER_TIMING_MODULES* timing_model, DEV_FAMILY_ENUM family,
                                bool common_model_loaded);
    ~DCALC_TIMING_NETLIST_LIB_DB() override;
    bool build(const char* top_level_module) override;

    // ------------------------------------------------ loading and unit scaling
    bool load_liberty(const char* file_name);
    void bit_blast_liberty();
    // read_verilog's pin table of the libraries read, built on the first
    // call after bit blasting and kept until a library is read.
    const DCALC_TOOL_LIBERTY_PIN_TABLES& liberty_pin_tables();
    void load_parsed_verilog(std::string& text);
    bool load_temperature_from_liberty();
    // The factors the library's values are multiplied by, of the library the
    // walk stands in. A unit the build does not know, or a scale that is not
    // a positive number of the float range (a negative capacitive_load_unit,
    // one of 1e300, a negative slew derate, thresholds upside down), is the
    // read error of the library's file naming the library and the attribute.
    float find_time_unit_scaler(const DCALC_LIBERTY_DFS_ITERATOR& keys) const;
    float find_capacitance_unit_scaler(const DCALC_LIBERTY_DFS_ITERATOR& keys) const;
    float find_current_unit_scaler(const DCALC_LIBERTY_DFS_ITERATOR& keys) const;
    float find_transition_time_scaler(const DCALC_LIBERTY_DFS_ITERATOR& keys) const;
    void initialize_pin(const DCALC_BCM_PIN_INFO& pin, bool liberty_pin) const;
    void set_family(const char* family_name);

    // ------------------------------------------------------------- side files
    // (dcalc_bcm_timing_builder_side_files.cpp)
    // Reads the check-waiver file into the common model's waiver patterns;
    // false when a line repeats one already read (it is read once, the rest
    // of the file still is). A line that is no valid regular expression is
    // reported with its file and line and kept as text for get_waiver_args.
    bool create_check_waiver(const char* file_name);
    void get_waiver_args(const char* check_name, std::vector<std::string>& args) const;
    // Keeps every line of an observable-ports file for `build`.
    void add_observable_ports(const char* file_name);
    bool parse_observable_ports();
    bool dump_observable_ports(const char* file_name, std::string* failure = nullptr) const;
    bool load_logical_ports_string(const char* file_name);
    bool load_derate_report(const char* file_name);
    // Appends the fields of `text` between `delimiter`s: an empty field
    // between two delimiters or at the start counts, a final delimiter adds
    // none, an empty text gives none.
    static void split(const std::string& text, char delimiter, std::vector<std::string>& fields);
    // The lines of a side file with their 1-based numbers. A file that
    // cannot be read to its end (missing, not a regular file, a line past
    // 1 MiB) is the read failure naming it and the reason; a missing one is
    // said as `missing` (followed by the reason) when that is given
    // (dcalc_bcm_timing_builder_side_files.cpp).
    static void read_side_file(const char* file_name, std::vector<std::pair<std::string, int>>& lines,
                               const std::string& missing = {});
    // The file and line of each of m_observable_port_lines, for the report
    // of a malformed line.
    std::vector<std::pair<std::string, int>> m_observable_port_sources;

    // ------------------------------------------------------------ side files end

    // ---------------------------------------- modules, instances and pins
    // (dcalc_bcm_timing_builder_modules.cpp)
    bool build_modules() const;
    bool build_attribute_info() const;
    bool build_pins() const;
    bool build_instances() const;
    // Appends the modes that apply to the timing group at the walk's position.
    void extract_mode_ids(std::vector<std::int32_t>& mode_ids, const DCALC_LIBERTY_DFS_ITERATOR& keys,
                          DCALC_TIMING_ARCS& arcs, const char* cell_name) const;
    // Operating-condition name -> the mode names already defined under it
    // (the value is unused): two libraries with the same default operating
    // conditions share one set, so a mode name may not repeat across them.
    using DCALC_MODES_SEEN = KTL_HASH_LITE<std::string, KTL_HASH_LITE<std::string, bool>>;
    // Checks one `bcm_attribute_info` group and enters its mode in `modes_seen`.
    void test_attribute_info(const DCALC_LIBERTY_DFS_ITERATOR& keys, DCALC_MODES_SEEN& modes_seen) const;
    // Registers the mode of one `bcm_attribute_info` group with its settings;
    // false only when no `cell` is in scope.
    bool process_attribute_info_string(const DCALC_LIBERTY_DFS_ITERATOR& keys) const;
    // Sets the model traits named in a file, one exact name a line; an
    // unreadable file sets nothing.
    void add_bcm_traits(const char* file_name);

    // ---------------------------------------- modules, instances and pins end

    // ---------------------------------------------- parasitics and net details
    // (dcalc_bcm_timing_builder_nets.cpp)
    // Side inputs of the SPEF reader, given before load_spef.
    bool initialize_decoupling_factor(const char* file_name);
    bool initialize_spef_hierarchy(const char* line);
    bool initialize_spef_droplist(const char* file_name);
    // Reads one SPEF file into the SPEF tree. False, with the error posted,
    // when no operating condition is set (before the file is opened) or the
    // file cannot be opened; a damaged file keeps nothing and throws
    // MSG_READ_ERROR_EXCEPTION (dcalc_read_failed).
    bool load_spef(const char* file_name);
    // Turns every SPEF entry into RC elements of the per-corner nets, once per
    // instance of the SPEF's cell, then empties the SPEF tree (the nets'
    // builders hold what it gave) and builds the nets. A file whose nets,
    // pins or ports match nothing in the netlist gets one warning
    // (MSG_DCALC::W::SPEF_NAMES_MATCH_NOTHING).
    bool add_net_details();
    // One entry: the group the walk stands on, read in its scope; on the
    // first instance of the SPEF's cell, names of the entry that match
    // nothing are added to `unmatched` (when given).
    // `spef_file` and `spef_line`: the index of the entry's file among the
    // files read and the line of its *D_NET, given to the nets it builds.
    bool add_net_detail(const DCALC_SPEF_ENTRY_SCOPE& scope, DCALC_SPEF_UNMATCHED_NAMES* unmatched = nullptr,
                        int spef_file = -1, int spef_line = 0) const;
    // Refuses, before the build changes the model, a SPEF tree whose
    // *DESIGN names no module of the design (naming the file, its *DESIGN
    // line and load_spef_hierarchy, which maps a design to the top module).
    // The refused file is not kept: its root leaves the SPEF tree and its
    // designs the list, so a later read_parasitics of the right file, or of
    // the same file under a mapping, builds as if the refused one had never
    // been read. Its groups stay in the store, reached from no root, until
    // the store is released.
    void test_spef_designs(const char* top_level_module);
    // Empties a store of the readers whose contents the build has taken (a
    // block's parse trees are as large as the model made from them): the
    // store stays, as a freshly made one.
    static void release_reader_store(DCALC_LIBERTY_DB_MGR& store);

    // ---------------------------------------------- parasitics and net details end

    // ------------------------------------------------------------ timing arcs
    // (dcalc_bcm_timing_builder_arcs.cpp)
    // The edges of every timing arc of the Liberty tree and of the netlist
    // tree's edge definitions. A library whose timing groups lack
    // related_pin, or name a pin their cell lacks, gets one warning
    // (MSG_DCALC::W::LIBERTY_TIMING_GROUPS_SKIPPED) counting them and
    // showing the first; their arcs are not built.
    bool build_edges() const;
    // Classifies the timing arc of the table group at the walk's position,
    // adds (or, on a loaded common model, finds) its edges and stores the
    // group's value under every mode of the arc. An arc one of whose pins
    // the cell lacks is left out; `missing_pin` (when given) then says which.
    void initialize_edge(const DCALC_LIBERTY_LEAF_STRING* group, const DCALC_LIBERTY_DFS_ITERATOR& keys,
                         const DCALC_LUT_TEMPLATE_INFO& lut_template_info, float transition_scaler, float time_scaler,
                         float capacitance_scaler, float current_scaler, std::string* missing_pin = nullptr) const;
    // Whether the table group at the walk's position is one whose arc the
    // model leaves out whatever its pins: a transition table under the
    // trait ignore_slew_tables, a table of an unused cell, a statistical
    // one, or one of a timing type the model has no edge for.
    bool arc_is_dropped(const DCALC_LIBERTY_DFS_ITERATOR& keys) const;

    // ------------------------------------------------------------ timing arcs end

    // ----------------------------------------- library checks and unused cells
    // (dcalc_bcm_timing_builder_checks.cpp)
    void find_unused_liberty_cells() const;
    // A failed check is printed while bypass_ie_on_timing_checks is on, else
    // the read error of the library's file (MSG_READ_ERROR_EXCEPTION, line 0
    // and the group path: the tree keeps no lines).
    void test_library(const DCALC_LIBERTY_LEAF_STRING* library, const DCALC_LIBERTY_DFS_ITERATOR& keys) const;
    // test_library and the four unit scalers on every `library` group, then
    // test_current_tables: run by `build` before any step changes the model,
    // so that a library the build refuses fails it with nothing built.
    void test_libraries() const;
    // The contents of the group at the walk's position that a build step
    // would refuse and that need nothing built: a pin outside any cell, a
    // pin's constant, its direction in a cell the build keeps, a template's
    // first variable.
    // `used` holds netlist_cells() once a check has needed it.
    void test_group_contents(const DCALC_LIBERTY_DFS_ITERATOR& keys,
                             std::optional<std::unordered_set<std::string_view>>& used) const;
    // The Liberty cells the netlist tree names (the trees' own texts); none
    // when it names no cell.
    std::unordered_set<std::string_view> netlist_cells() const;
    // The rail check of build_current_table on every vector the edge step
    // will make a waveform of (current groups of the arcs it keeps, in cells
    // the netlist uses), against the supply of its own library (`vcc`, the
    // supply the module step will set, is checked to be set); a vector short
    // of a rail is the read error of its library's file.
    // `used` as test_group_contents's.
    void test_current_tables(float vcc, std::optional<std::unordered_set<std::string_view>>& used) const;

    // ----------------------------------------- library checks and unused cells end

    // ------------------------------------------------- delay and current tables
    // (dcalc_bcm_timing_builder_tables.cpp, dcalc_bcm_timing_builder_ccs.cpp)
    // The delay value of the NLDM table group at the walk's position: `table`
    // filled (one- or two-dimensional, axes in model order, units scaled, an
    // axis the values ignore dropped) or `constant`; both come in empty.
    // Receiver capacitances (components 2 and 3) take the capacitance scaler
    // on their values, every other table the time scaler.
    DCALC_TIMING_DELAY_TYPE* build_nldm_table(const DCALC_LIBERTY_LEAF_STRING* leaf,
                                              const DCALC_LIBERTY_DFS_ITERATOR& keys,
                                              const DCALC_LUT_TEMPLATE_INFO& lut_template_info, float transition_scaler,
                                              float time_scaler, float capacitance_scaler,
                                              DCALC_TIMING_DELAY_LIB_ARRAY* table, DCALC_TIMING_DELAY_FLOAT* constant,
                                              DCALC_TIMING_TYPE_ENUM timing_type, bool transition_table, bool negate,
                                              bool second_index_is_transition) const;
    // Transposes a row-major table (index1 selects the row) and swaps the indices.
    void swap_variables_for_lut(std::vector<float>& index1, std::vector<float>& index2,
                                std::vector<float>& values) const;
    // True when the table depends on one axis only: `reduced_index` and
    // `reduced_values` are then that axis and the values along it, and
    // `on_index_1` (handed in true) tells which axis it is.
    bool reduce_lookup_table(const std::vector<float>& index1, const std::vector<float>& index2,
                             const std::vector<float>& values, std::vector<float>& reduced_index,
                             std::vector<float>& reduced_values, bool& on_index_1) const;
    // Stops on a decreasing index, or on decreasing delay or transition values
    // while dcalc_enable_check_on_table_monotonicity is on. An empty `index2`
    // is a one-dimensional table.
    // A refusal is the read error of the library's file at the walk's position.
    void check_table_monotonocity(const DCALC_LIBERTY_DFS_ITERATOR& keys, const DCALC_LIBERTY_LEAF_STRING* leaf,
                                  const std::vector<float>& index1, const std::vector<float>& index2,
                                  const std::vector<float>& values) const;
    void initialize_pin_receiver_cap(const DCALC_LIBERTY_LEAF_STRING* leaf, const DCALC_LIBERTY_DFS_ITERATOR& keys,
                                     const DCALC_LUT_TEMPLATE_INFO& lut_template_info, float transition_scaler,
                                     float time_scaler, float capacitance_scaler) const;
    DCALC_TIMING_DELAY_WAVEFORM_ARRAY* build_current_table(const DCALC_LIBERTY_DFS_ITERATOR& keys,
                                                           const DCALC_LUT_TEMPLATE_INFO& lut_template_info,
                                                           float transition_scaler, float time_scaler,
                                                           float capacitance_scaler, float current_scaler,
                                                           DCALC_TIMING_DELAY_WAVEFORM_ARRAY* table,
                                                           DCALC_WAVEFORM_TYPE_ENUM wave_type,
                                                           const std::string& description) const;

    // ------------------------------------------------- delay and current tables end

    // -------------------------------------------------------- pin capacitances
    // (dcalc_bcm_timing_builder_pin_caps.cpp)
    bool build_pin_caps() const;
    void initialize_pin_caps(const DCALC_LIBERTY_DFS_ITERATOR& keys) const;

    // -------------------------------------------------------- pin capacitances end

    DCALC_LIBERTY_DB_MGR m_liberty_db;
    DCALC_LIBERTY_DB_MGR m_netlist_db;
    DCALC_LIBERTY_DB_MGR m_spef_db;
    // Each *DESIGN line of the SPEF files read: the tree's root of its file
    // (whose name the tree records), the design's token and the line.
    struct SPEF_DESIGN {
        const DCALC_LIBERTY_LEAF_STRING* m_root;
        const DCALC_LIBERTY_TOKEN* m_cell;
        int m_line;
    };
    std::vector<SPEF_DESIGN> m_spef_designs;
    // The *D_NET lines of each SPEF file read, by the tree's root of its
    // file: a net the build refuses is named at its line.
    std::map<const DCALC_LIBERTY_LEAF_STRING*, std::shared_ptr<const DCALC_SPEF_NET_LINES>> m_spef_net_lines;
    std::string m_top_module;
    std::string m_op_cond;
    std::string m_delay_type = "max";
    bool m_wyvernel_family = false;
    DEV_FAMILY_ENUM m_family;
    bool m_bit_blasted = false;
    // The libraries (roots of m_liberty_db) whose buses are expanded.
    std::size_t m_bit_blasted_roots = 0;
    int m_liberty_temperature = 25;
    std::vector<std::string> m_observable_port_lines;
    // What read_verilog keeps of m_liberty_db (dcalc_tool_verilog_reader.h).
    std::unique_ptr<DCALC_TOOL_LIBERTY_CACHE> m_liberty_cache;
};
