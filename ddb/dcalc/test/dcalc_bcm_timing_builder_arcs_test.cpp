// The arc step of the Liberty builder: small Liberty texts whose cells and
// pins are made through the model's own interface, then `build_edges`; the
// edges, data slots and stored values are read back from the two models.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_builder.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_delay_type.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/test/dcalc_liberty_test_util.h"

namespace {

// True when no settings file is named in the environment. Tests ask this before they compare
// standard output with an empty string or an error with its full text, because a settings run can
// turn on warnings, bypass checks and move the point at which the slew check reads its table.
bool in_default_process() { return std::getenv("DD_SETTINGS_FILE") == nullptr; }

// The key under which the builder records the negative-slew result. It has to match the builder's
// name letter for letter, otherwise slew_rule() reports "unrecorded" instead of a result.
constexpr const char* s_slew_rule =
    "LIB_SLEW_TABLES_SHOULD_NOT_PRODUCE_NEG_OUTPUT_SLEW_FOR_ZERO_INPUT_SLEW_AND_NON_LOADED_OUTPUT";

// A library of the given units around `body`, with the two templates the
// tables below use.
std::string library(const std::string& body, const char* name = "lib_a", const char* time_unit = "1ns",
                    const char* cap_unit = "1, pf") {
    // `body` comes last, so both templates are defined before a cell refers to them. `cap_unit`
    // carries both arguments of capacitive_load_unit, as in "1, pf". With thresholds of 0 and 100
    // percent and a derate of 1.0, the slews in a table can be compared with the stored ones
    // without rescaling.
    return std::string("library (") + name + ") {\n" + "  time_unit : \"" + time_unit + "\";\n" +
           "  capacitive_load_unit (" + cap_unit + ");\n" +
           "  slew_derate_from_library : 1.0;\n"
           "  slew_lower_threshold_pct_rise : 0;\n"
           "  slew_upper_threshold_pct_rise : 100;\n"
           "  default_operating_conditions : tt;\n"
           "  lu_table_template (delay_2d) {\n"
           "    variable_1 : input_net_transition;\n"
           "    variable_2 : total_output_net_capacitance;\n"
           "    index_1 (\"0.1, 0.2\");\n"
           "    index_2 (\"0.01, 0.02\");\n"
           "  }\n"
           "  lu_table_template (check_2d) {\n"
           "    variable_1 : constrained_pin_transition;\n"
           "    variable_2 : related_pin_transition;\n"
           "    index_1 (\"0.1, 0.2\");\n"
           "    index_2 (\"0.1, 0.2\");\n"
           "  }\n" +
           body + "}\n";
}

// A table group of the delay_2d or check_2d template, first value `first`,
// whose axes start at zero (so that its value at no slew and no load is
// `first`).
std::string table(const std::string& group, const char* first = "1") {
    // The group name picks the template: rise_constraint and fall_constraint get check_2d,
    // everything else, such as cell_rise or dc_current, gets delay_2d. The group's own index lines
    // then replace the template's axes, and the values form the rows (first, 2) and (3, 4), one
    // row per entry of index_1.
    const bool check = group.find("constraint") != std::string::npos;
    return "      " + group + (check ? " (check_2d) {" : " (delay_2d) {") +
           " index_1 (\"0.0, 0.2\"); index_2 (\"0.0, 0.02\"); values (\"" + first + ", 2\", \"3, 4\"); }\n";
}

// `attributes` goes in verbatim, so an empty string gives an arc with no timing sense or type at
// all, which the malformed cases rely on. `tables` must consist of complete groups that end in a
// newline, and several can be joined to share one arc.
std::string timing(const char* related_pin, const std::string& attributes, const std::string& tables) {
    return std::string("    timing () {\n      related_pin : \"") + related_pin + "\";\n      " + attributes + "\n" +
           tables + "    }\n";
}

// Cell "C": inputs A, B, CK, D and output Z; `z_body` goes into pin Z, `d_body` into pin D.
std::string cell(const std::string& z_body, const std::string& d_body = "") {
    // The pin names and directions have to agree with add_cell_c(), because the arc step looks
    // pins up in the block and drops a table whose pin is not there. Pin bodies can hold
    // attributes as well as timing groups, as the pulse_clock cases do.
    return "  cell (C) {\n"
           "    pin (A) { direction : input; }\n"
           "    pin (B) { direction : input; }\n"
           "    pin (CK) { direction : input; }\n"
           "    pin (D) { direction : input;\n" +
           d_body + "    }\n    pin (Z) { direction : output;\n" + z_body + "    }\n  }\n";
}

// One build: the common model, its corner and the builder over them.
struct ARC_BUILD {
    // With `shared`, the build works on another ARC_BUILD's common model, which the caller must
    // keep alive for as long as this object. `loaded` tells the builder that this model is
    // finished, so arcs are checked against it instead of being added.
    explicit ARC_BUILD(DCALC_TIMING_MODULES* shared = nullptr, bool loaded = false)
        : m_modules(shared != nullptr ? shared : &m_own_modules) {
        // Set before the builder is made, so the builder is never handed a corner without its
        // common model.
        m_corner.m_timing_modules = m_modules;
        m_builder = std::make_unique<DCALC_TIMING_NETLIST_LIB_DB>(&m_corner, DEV_FAMILY_ENUM{}, loaded);
    }

    // A Liberty cell module with its pins (true: input).
    DCALC_TIMING_BLOCK_INFO* add_cell(const std::string& name, const std::vector<std::pair<std::string, bool>>& pins) {
        // Only the arc step runs in these tests, so nothing else creates modules or pins. A test
        // calls this before build() for each cell whose arcs it expects to be stored.
        DCALC_TIMING_BLOCK_INFO* block = m_modules->create_module(name);
        block->set_liberty_module(true);
        for (const auto& [pin, input] : pins) {
            block->create_pin(DCALC_TIMING_PIN_ID(block->create_str_id(pin)),
                              input ? DCALC_PIN_TYPE_INPUT : DCALC_PIN_TYPE_OUTPUT, true);
        }
        return block;
    }
    // The block that matches the text of cell(): four inputs and the output Z.
    DCALC_TIMING_BLOCK_INFO* add_cell_c() {
        return add_cell("C", {{"A", true}, {"B", true}, {"CK", true}, {"D", true}, {"Z", false}});
    }

    // Returns void because ASSERT_TRUE leaves the function with a plain return. A failed load
    // therefore ends this helper only, and the calling test goes on.
    void load(const std::string& text) {
        // The reader's own output is captured and discarded here, so that m_out later holds
        // nothing but what build_edges() printed.
        testing::internal::CaptureStdout();
        ASSERT_TRUE(m_builder->load_liberty(m_dir.write("cells.lib", text).c_str()));
        testing::internal::GetCapturedStdout();
    }
    // Runs the step; its standard output is kept in m_out.
    std::string build() {
        // The capture spans the whole step. An internal error comes back as text from
        // dcalc_test_library_stop, so the capture is closed and m_out filled on a stopped build
        // too. A build that runs through gives "<no internal error>".
        testing::internal::CaptureStdout();
        const std::string error = dcalc_test_library_stop([&] { m_builder->build_edges(); });
        m_out = testing::internal::GetCapturedStdout();
        return error;
    }

    // The empty subinstance makes this a pin of the block itself rather than of an instance inside
    // it. The name is looked up in the model's string table and not created, so it should be one
    // that add_cell() has already registered.
    DCALC_TIMING_EDGE_PIN_ID pin(const char* name) const {
        return DCALC_TIMING_EDGE_PIN_ID(DCALC_TIMING_SUBINSTANCE_ID(),
                                        DCALC_TIMING_PIN_ID(m_modules->get_str_id(name)));
    }
    // An edge is identified by all four values together, so A to Z with positive and with negative
    // unateness are two different edges. `from` is the related pin, for checks as well: a setup
    // check of D against CK runs from CK to D. The result is negative when there is no such edge.
    DCALC_TIMING_EDGE_ID edge(const DCALC_TIMING_BLOCK_INFO* block, const char* from, const char* to,
                              CDB_UNATENESS_ENUM u, DCALC_TIMING_TYPE_ENUM type) const {
        return block->get_edge_manager().find_edge(pin(from), pin(to), u, type);
    }
    // The entries stored for (edge, transition) under the cell's catch-all mode.
    std::vector<DCALC_TIMING_DELAY_DATA::ENTRY> entries(const DCALC_TIMING_BLOCK_INFO* block, DCALC_TIMING_EDGE_ID edge,
                                                        DCALC_WAVEFORM_TYPE_ENUM wave) const {
        // The lookup crosses both models. The common model maps (edge, mode) to a slot number, and
        // the corner keeps the values of that slot under the block's id. Reading a value with the
        // wrong half of this pair, such as the edge id as the slot, would return another arc's
        // data.
        const DCALC_TIMING_ARCS& arcs = block->get_timing_arcs();
        // Arcs without a mode attribute are filed under this name, for example
        // "C_dcalc_all_modes". Arcs with a mode (x, m1) attribute are stored under their own mode
        // and are not found here.
        const int mode_id = arcs.get_mode_id(block->get_module_name() + "_dcalc_all_modes");
        const int slot = arcs.get_edge_data_map().get_index(edge, mode_id);
        const auto it = m_corner.m_per_corner_timing_arcs.find(block->get_id().get_int_data());
        // A missing slot or a corner with no data for this block reads as an empty list, so a test
        // can assert that nothing was stored.
        if (slot < 0 || it == m_corner.m_per_corner_timing_arcs.end()) return {};
        const auto& data = it->second.m_edge_data.m_data_vec;
        // The slot number comes from the common model but the vector belongs to the corner, so the
        // number is checked against the vector's length before it is used.
        if (static_cast<std::size_t>(slot) >= data.size()) return {};
        return data[slot].get(wave).m_delays;
    }
    // The recorded status of the negative-slew rule: "passed", "failed" or "unrecorded".
    std::string slew_rule() const {
        // "unrecorded" is kept apart from "failed", so a check that never ran cannot pass for one
        // that ran and refused a table.
        const auto& rules = m_builder->get_di_rule_status();
        const auto it = rules.find(s_slew_rule);
        return it == rules.end() ? "unrecorded" : it->second ? "passed" : "failed";
    }
    // The first value of a stored lookup table, or of a constant.
    static float first_value(const DCALC_TIMING_DELAY_TYPE* value) {
        // Pulse widths of generated clocks are stored as constants, table values as lookup arrays.
        // A table's flat data begins with its breakpoints, so the offset is needed to reach the
        // values: a 2 by 2 table has four breakpoints in front and its first value at position 4.
        // Other kinds of value must not be passed in.
        if (const DCALC_TIMING_DELAY_FLOAT* constant = value->cast2float()) return constant->get_value();
        const DCALC_TIMING_DELAY_LIB_ARRAY* table = value->cast2libarray();
        return table->get_flat_data()[table->get_data_offset()];
    }

    FIO_TEMP_DIR m_dir;
    // Constructed even when a shared model is given; it then simply stays empty.
    DCALC_TIMING_MODULES m_own_modules{"lab", "rel", DEV_FAMILY_ENUM{}, "key"};
    // Points either at m_own_modules or at the caller's model and owns neither. Since it and the
    // corner refer to addresses, an ARC_BUILD has to stay where it was constructed.
    DCALC_TIMING_MODULES* m_modules;
    DCALC_PER_CORNER_TIMING_MODULES m_corner;
    // Declared after the models it works on, so it is destroyed before them.
    std::unique_ptr<DCALC_TIMING_NETLIST_LIB_DB> m_builder;
    // What the latest build() printed; each call replaces it.
    std::string m_out;
};

// Every timing type the model keeps: its edges, the tag of its value and
// whether the value was negated.
TEST(DcalcArcBuilder, TimingTypesGiveTheirEdgesTagsAndSigns) {
    struct EDGE {
        CDB_UNATENESS_ENUM unateness;
        DCALC_TIMING_TYPE_ENUM type;
    };
    // One arc with a single table and everything expected from it. `edges` lists all the edges the
    // arc may create, since the test compares the total number too.
    struct CASE {
        const char* related;
        const char* attributes;
        const char* group;
        bool on_d;  // a check of pin D, else an arc ending on Z
        std::vector<EDGE> edges;
        DCALC_WAVEFORM_TYPE_ENUM wave;
        // The delay component followed by two flags. Plain delays and transitions have both set.
        // Setup, recovery and the setup half of a nochange arc have only the first; hold, skew,
        // removal and the hold half have only the second.
        DCALC_USE_FOR_COMP_MIN_MAX tag;
        // The stored first value for a table whose text starts with 1. It is -1 for exactly those
        // checks that carry the first flag alone, because their value is negated, and 1 for the
        // rest.
        float first;
    };
    constexpr auto COMB = DCALC_TIMING_TYPE_COMBINATIONAL;
    constexpr auto SH = DCALC_TIMING_TYPE_SETUP_HOLD;
    constexpr auto RR = DCALC_TIMING_TYPE_RECOVERY_REMOVAL;
    constexpr auto TCO = DCALC_TIMING_TYPE_TCO;
    // For clocked arcs and checks the unateness stands for the clock edge: rising gives positive,
    // falling gives negative. The falling_edge case states positive_unate and still expects a
    // negative edge, so the timing sense has no say there. With nochange_high_high, the rise table
    // is a setup check on the rising edge and the fall table a hold check on the falling edge.
    const CASE cases[] = {
        {"A",
         "timing_sense : positive_unate;",
         "cell_rise",
         false,
         {{CDB_POS_UNATE, COMB}},
         DCALC_RISE,
         {DELAY_COMPONENT_DELAY, true, true},
         1.0f},
        {"A",
         "timing_sense : negative_unate;",
         "cell_fall",
         false,
         {{CDB_NEG_UNATE, COMB}},
         DCALC_FALL,
         {DELAY_COMPONENT_DELAY, true, true},
         1.0f},
        {"A",
         "timing_sense : non_unate;",
         "cell_rise",
         false,
         {{CDB_POS_UNATE, COMB}, {CDB_NEG_UNATE, COMB}},
         DCALC_RISE,
         {DELAY_COMPONENT_DELAY, true, true},
         1.0f},
        {"A",
         "timing_type : combinational; timing_sense : positive_unate;",
         "rise_transition",
         false,
         {{CDB_POS_UNATE, COMB}},
         DCALC_RISE,
         {DELAY_COMPONENT_SLEW, true, true},
         1.0f},
        {"CK",
         "timing_type : rising_edge;",
         "cell_rise",
         false,
         {{CDB_POS_UNATE, TCO}},
         DCALC_RISE,
         {DELAY_COMPONENT_DELAY, true, true},
         1.0f},
        {"CK",
         "timing_type : falling_edge; timing_sense : positive_unate;",
         "cell_fall",
         false,
         {{CDB_NEG_UNATE, TCO}},
         DCALC_FALL,
         {DELAY_COMPONENT_DELAY, true, true},
         1.0f},
        {"CK",
         "timing_type : setup_falling;",
         "rise_constraint",
         true,
         {{CDB_NEG_UNATE, SH}},
         DCALC_RISE,
         {DELAY_COMPONENT_DELAY, true, false},
         -1.0f},
        {"CK",
         "timing_type : hold_rising;",
         "fall_constraint",
         true,
         {{CDB_POS_UNATE, SH}},
         DCALC_FALL,
         {DELAY_COMPONENT_DELAY, false, true},
         1.0f},
        {"CK",
         "timing_type : skew_falling;",
         "rise_constraint",
         true,
         {{CDB_NEG_UNATE, SH}},
         DCALC_RISE,
         {DELAY_COMPONENT_DELAY, false, true},
         1.0f},
        {"CK",
         "timing_type : recovery_rising;",
         "rise_constraint",
         true,
         {{CDB_POS_UNATE, RR}},
         DCALC_RISE,
         {DELAY_COMPONENT_DELAY, true, false},
         -1.0f},
        {"CK",
         "timing_type : removal_falling;",
         "rise_constraint",
         true,
         {{CDB_NEG_UNATE, RR}},
         DCALC_RISE,
         {DELAY_COMPONENT_DELAY, false, true},
         1.0f},
        // A nochange arc is a setup check on one edge and a hold check on the other.
        {"CK",
         "timing_type : nochange_high_high;",
         "rise_constraint",
         true,
         {{CDB_POS_UNATE, SH}},
         DCALC_RISE,
         {DELAY_COMPONENT_DELAY, true, false},
         -1.0f},
        {"CK",
         "timing_type : nochange_high_high;",
         "fall_constraint",
         true,
         {{CDB_NEG_UNATE, SH}},
         DCALC_FALL,
         {DELAY_COMPONENT_DELAY, false, true},
         1.0f},
        {"CK",
         "timing_type : nochange_low_low;",
         "fall_constraint",
         true,
         {{CDB_NEG_UNATE, SH}},
         DCALC_FALL,
         {DELAY_COMPONENT_DELAY, true, false},
         -1.0f},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.attributes) + " " + c.group);
        // A fresh model for each case, so that the edge count below starts from zero.
        ARC_BUILD b;
        DCALC_TIMING_BLOCK_INFO* block = b.add_cell_c();
        const std::string arc = timing(c.related, c.attributes, table(c.group));
        // Checks sit in the timing group of the constrained pin D, delays in that of the output Z.
        // The owner of the group becomes the end of the edge.
        b.load(library(c.on_d ? cell("", arc) : cell(arc)));
        ASSERT_EQ(b.build(), "<no internal error>");
        const char* to = c.on_d ? "D" : "Z";
        // Compares the exact number, so an extra edge is caught as well: only the non_unate case
        // may produce two.
        ASSERT_EQ(block->get_edge_manager().get_num_edges(), static_cast<int>(c.edges.size()));
        std::vector<int> slots;
        for (const EDGE& e : c.edges) {
            const DCALC_TIMING_EDGE_ID id = b.edge(block, c.related, to, e.unateness, e.type);
            ASSERT_GE(id, 0);
            EXPECT_FALSE(block->get_edge_manager().get_edge_info(id).m_allow_half_unate);
            const auto stored = b.entries(block, id, c.wave);
            ASSERT_EQ(stored.size(), 1u);
            EXPECT_EQ(stored[0].first, c.tag);
            EXPECT_FLOAT_EQ(ARC_BUILD::first_value(stored[0].second), c.first);
            // A table fills only the transition in its group name, so after a cell_rise the fall
            // side of the same slot must still be empty.
            EXPECT_TRUE(b.entries(block, id, c.wave == DCALC_RISE ? DCALC_FALL : DCALC_RISE).empty());
            // Each edge has a single mode in this test, so the first element of its mode list
            // holds its slot.
            slots.push_back(block->get_timing_arcs().get_edge_data_map().m_elem_to_mode_list[id][0].index);
        }
        // A non-unate arc's two edges have slots of their own.
        if (slots.size() == 2) {
            EXPECT_NE(slots[0], slots[1]);
        }
    }
}

// Types the model has no edge for, statistical and dc-current tables, and
// transition tables under the ignore_slew_tables trait leave nothing and say
// nothing.
TEST(DcalcArcBuilder, ArcsTheModelDoesNotKeepAreDroppedSilently) {
    struct CASE {
        const char* attributes;
        std::string tables;
        bool ignore_slew_tables;
        // Zero also decides how pin Z is created below: it becomes an output only for the case
        // that keeps an edge.
        int edges;
    };
    // The last two cases belong together. Under the trait, a transition table alone leaves no
    // edge, while a delay table next to it still creates the edge and is the only entry stored on
    // it.
    const CASE cases[] = {
        {"timing_type : clear; timing_sense : positive_unate;", table("cell_rise"), false, 0},
        {"timing_type : preset; timing_sense : positive_unate;", table("cell_rise"), false, 0},
        {"timing_type : three_state_enable; timing_sense : positive_unate;", table("cell_rise"), false, 0},
        {"timing_sense : positive_unate;", table("ocv_sigma_cell_rise"), false, 0},
        {"timing_sense : positive_unate;", table("dc_current"), false, 0},
        {"timing_sense : positive_unate;", table("rise_transition"), true, 0},
        {"timing_sense : positive_unate;", table("rise_transition") + table("cell_rise"), true, 1},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.attributes + c.tables);
        ARC_BUILD b;
        if (c.ignore_slew_tables) b.m_modules->get_bcm_traits().add_trait(DCALC_TRAIT_IGNORE_SLEW_TABLES);
        // Pin Z is an input here: a check of the edge would refuse it.
        DCALC_TIMING_BLOCK_INFO* block = b.add_cell("C", {{"A", true}, {"Z", c.edges == 0}});
        // Pin Z has no direction in this text; the direction comes only from the block made above.
        b.load(library("  cell (C) {\n    pin (A) { direction : input; }\n    pin (Z) {\n" +
                       timing("A", c.attributes, c.tables) + "    }\n  }\n"));
        EXPECT_EQ(b.build(), "<no internal error>");
        EXPECT_EQ(block->get_edge_manager().get_num_edges(), c.edges);
        if (c.edges != 0) {
            const DCALC_TIMING_EDGE_ID id = b.edge(block, "A", "Z", CDB_POS_UNATE, DCALC_TIMING_TYPE_COMBINATIONAL);
            const auto stored = b.entries(block, id, DCALC_RISE);
            ASSERT_EQ(stored.size(), 1u);
            // With exactly one entry and that entry a delay, the transition table of the same
            // timing group cannot have been stored.
            EXPECT_EQ(stored[0].first.comp, DELAY_COMPONENT_DELAY);
        }
        // Silence can be demanded only without a settings file, since one may switch build-time
        // warnings on.
        if (in_default_process()) {
            EXPECT_EQ(b.m_out, "");
        }
    }
}

// A table of a cell the netlist does not use creates nothing: its module is
// not even looked up (there is none here).
TEST(DcalcArcBuilder, TablesOfUnusedCellsCreateNothing) {
    ARC_BUILD b;
    // The single instance u1 is of cell OTHER, which leaves C in the Liberty text without a user.
    std::string netlist = "{_KEY_=u1}{cell=OTHER}\n{netlist={u1}}\n";
    ASSERT_TRUE(b.m_builder->m_netlist_db.load_parsed_verilog(netlist));
    b.load(library(cell(timing("A", "timing_sense : positive_unate;", table("cell_rise")))));
    // Called once both trees are filled, since it is the netlist that decides which Liberty cells
    // count as unused. The assertion after it makes sure that C is marked before the build depends
    // on it.
    b.m_builder->find_unused_liberty_cells();
    ASSERT_TRUE(b.m_modules->is_unused_liberty_cell("C"));
    EXPECT_EQ(b.build(), "<no internal error>");
    // The corner's data is keyed by block id, so an empty map shows that no value of any cell was
    // stored.
    EXPECT_TRUE(b.m_corner.m_per_corner_timing_arcs.empty());
}

// An output-current table reaches the arc once, through its group; its
// vectors are read by the current-table builder.
TEST(DcalcArcBuilder, OutputCurrentTablesAreBuiltOnceThroughTheirGroup) {
    ARC_BUILD b;
    // The supply that the current vectors below are made for: they charge their load to exactly
    // this voltage.
    b.m_corner.m_vcc = 1.0f;
    DCALC_TIMING_BLOCK_INFO* block = b.add_cell_c();
    // A constant current of the load's size over 1 ns charges each load to 1 V.
    std::string vectors;
    // Gives four vectors, one for each pair of transition (0.1, 0.2) and load (0.5, 1.0). The load
    // also serves as both current samples: 0.5 flowing from time 0 to 1 into a load of 0.5 gives
    // 0.5 * 1 / 0.5 = 1 V, and the same holds for 1.0.
    for (const char* x : {"0.1", "0.2"}) {
        for (const char* y : {"0.5", "1.0"}) {
            vectors += std::string("        vector (ccs) { reference_time : 0; index_1 (\"") + x + "\"); index_2 (\"" +
                       y + "\"); index_3 (\"0, 1\"); values (\"" + y + ", " + y + "\"); }\n";
        }
    }
    // The delay table and the current group share one timing group, so both should land on the
    // same edge and slot. The template stands ahead of the cell that names it.
    b.load(
        library("  output_current_template (ccs) { variable_1 : input_net_transition; variable_2 : "
                "total_output_net_capacitance; variable_3 : time; }\n" +
                cell(timing("A", "timing_sense : positive_unate;",
                            table("cell_rise") + "      output_current_rise () {\n" + vectors + "      }\n"))));
    ASSERT_EQ(b.build(), "<no internal error>");
    const DCALC_TIMING_EDGE_ID id = b.edge(block, "A", "Z", CDB_POS_UNATE, DCALC_TIMING_TYPE_COMBINATIONAL);
    const auto stored = b.entries(block, id, DCALC_RISE);
    // One entry for the delay and one for the whole current group. Vectors stored one by one would
    // raise this number.
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].first.comp, DELAY_COMPONENT_DELAY);
    EXPECT_EQ(stored[1].first.comp, DELAY_COMPONENT_OUTPUT_CURRENT);
    // The cast relies on the component checked just before. The axis shows that the four vectors
    // were merged into one table: their transitions 0.1, 0.1, 0.2, 0.2 become two breakpoints.
    EXPECT_EQ(static_cast<const DCALC_TIMING_DELAY_WAVEFORM_ARRAY*>(stored[1].second)->get_table().get_index_1(),
              (std::vector<float>{0.1f, 0.2f}));
}

// Each body has one defect and the build must stop with the message that names it.
TEST(DcalcArcBuilder, MalformedArcsStopTheBuild) {
    struct CASE {
        std::string body;
        const char* error;  // the error's text starts with it
    };
    const std::string rise = table("cell_rise");
    // The generated clocks fail at three different points. Edges "1, 2, 3" break the rule that the
    // first two entries are equal. "3, 3, 5" meets that rule but 3 is not accepted as a reference
    // edge, where 1 and 2 are. The third has no clock_pin, so the edge has no end pin. The last
    // body needs no cell, as the template itself lacks variable_1.
    const CASE cases[] = {
        {cell(timing("A", "", rise)),
         "pin Z related_pin A in the cell C is a combinational arc but does not have a timing sense"},
        {cell(timing("A", "timing_sense : sideways;", rise)), "Unknown unateness"},
        {cell("      pulse_clock : rise_triggered_sometimes;\n" + timing("CK", "timing_type : rising_edge;", rise)),
         "Unexpected pulse clock type"},
        {cell(timing("A", "timing_sense : positive_unate; pin_instance : u9;", rise)),
         "Module C does not contain a pin instance u9\n"},
        {cell(timing("A", "timing_sense : positive_unate; related_instance : u9;", rise)),
         "Module C does not contain a related instance u9\n"},
        {"  cell (C) {\n    generated_clock (g) { master_pin : CK; clock_pin : Z; edges (\"1, 2, 3\"); "
         "shifts (\"0, 0.5\"); }\n  }\n",
         "edges[0] == edges[1]"},
        {"  cell (C) {\n    generated_clock (g) { master_pin : CK; clock_pin : Z; edges (\"3, 3, 5\"); "
         "shifts (\"0, 0.5\"); }\n  }\n",
         "Unexpected reference edge for generated clock"},
        {"  cell (C) {\n    generated_clock (g) { master_pin : CK; edges (\"1, 1, 3\"); shifts (\"0, 0.5\"); }\n  }\n",
         "Edge definition must contain at minimum cell, bcm_name, pin, and related_pin. Current cell: C. Current "
         "def: "},
        {"  lu_table_template (broken) { index_1 (\"0.1, 0.2\"); }\n", "keys.exists(\"variable_1\")"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.body);
        ARC_BUILD b;
        // All pins of C exist, so a case cannot end early as a table dropped for a missing pin.
        b.add_cell_c();
        b.load(library(c.body));
        // rfind with position 0 can match only at the start, which makes this a prefix test.
        // Whatever the error text carries after the message is left open.
        EXPECT_EQ(b.build().rfind(c.error, 0), 0u) << b.m_out;
    }
}

// A pin missing from the block drops the table (a warning when build-time
// warnings are on).
TEST(DcalcArcBuilder, PinsMissingFromTheBlockDropTheTable) {
    // The first round lacks the arc's end pin, the second its related pin. In both the build has
    // to finish without an error and without an edge.
    for (const char* related : {"A", "NOPE"}) {
        ARC_BUILD b;
        // Without Z the pin end is missing; with it, the related end NOPE.
        const bool with_z = related[0] == 'N';
        DCALC_TIMING_BLOCK_INFO* block =
            with_z ? b.add_cell("C", {{"A", true}, {"Z", false}}) : b.add_cell("C", {{"A", true}});
        b.load(library(cell(timing(related, "timing_sense : positive_unate;", table("cell_rise")))));
        EXPECT_EQ(b.build(), "<no internal error>");
        EXPECT_EQ(block->get_edge_manager().get_num_edges(), 0);
        if (in_default_process()) {
            EXPECT_EQ(b.m_out, "");
        }
    }
}

// The tables of one arc land on one edge and one slot; a half-unate mark,
// once set, stays.
TEST(DcalcArcBuilder, TablesOfOneArcShareTheEdgeAndItsSlot) {
    ARC_BUILD b;
    DCALC_TIMING_BLOCK_INFO* block = b.add_cell_c();
    // Two timing groups describe the same arc from A to Z. Their rise tables are a delay starting
    // at 1, a transition starting at 0.5 and a delay starting at 7, which makes three rise
    // entries; the one cell_fall makes the single fall entry.
    b.load(library(cell(timing("A", "timing_type : combinational_rise; timing_sense : positive_unate;",
                               table("cell_rise") + table("rise_transition", "0.5")) +
                        timing("A", "timing_sense : positive_unate;", table("cell_rise", "7") + table("cell_fall")))));
    ASSERT_EQ(b.build(), "<no internal error>");
    ASSERT_EQ(block->get_edge_manager().get_num_edges(), 1);
    const DCALC_TIMING_EDGE_ID id = b.edge(block, "A", "Z", CDB_POS_UNATE, DCALC_TIMING_TYPE_COMBINATIONAL);
    // The mark comes from combinational_rise in the first group. The second group has no such type
    // and must not clear it.
    EXPECT_TRUE(block->get_edge_manager().get_edge_info(id).m_allow_half_unate);
    // One edge in one mode takes one slot, however many tables are added to it.
    EXPECT_EQ(block->get_timing_arcs().get_edge_data_map().m_index_size, 1u);
    EXPECT_EQ(b.entries(block, id, DCALC_RISE).size(), 3u);  // two delays and a transition
    EXPECT_EQ(b.entries(block, id, DCALC_FALL).size(), 1u);
    // Slot 0 is the only slot. The common model notes which transitions each slot has data for,
    // and a later corner is checked against these marks.
    EXPECT_TRUE(block->get_timing_arcs().get_edge_data_transition(DCALC_RISE).test(0));
    EXPECT_TRUE(block->get_timing_arcs().get_edge_data_transition(DCALC_FALL).test(0));
    // The transition table starts at 0.5 for no slew and no load, which is not negative, so the
    // check ran and recorded a pass.
    EXPECT_EQ(b.slew_rule(), "passed");
}

// Generated clocks and pulse-generating pins give pulse-width edges.
TEST(DcalcArcBuilder, GeneratedClocksAndPulsePinsGivePulseWidthEdges) {
    // The first edge number selects the reference edge of the master clock: 1 gives a positive
    // edge, 2 a negative one.
    for (const char* edges : {"1, 1, 3", "2, 2, 3"}) {
        ARC_BUILD b;
        DCALC_TIMING_BLOCK_INFO* block = b.add_cell("GEN", {{"CKIN", true}, {"GCLK", false}});
        b.load(library(std::string("  cell (GEN) {\n    generated_clock (g) { master_pin : CKIN; clock_pin : GCLK; "
                                   "edges (\"") +
                       edges + "\"); shifts (\"1.0, 1.5\"); }\n  }\n"));
        ASSERT_EQ(b.build(), "<no internal error>");
        const CDB_UNATENESS_ENUM u = edges[0] == '1' ? CDB_POS_UNATE : CDB_NEG_UNATE;
        const DCALC_TIMING_EDGE_ID id = b.edge(block, "CKIN", "GCLK", u, DCALC_TIMING_TYPE_HIGH_PULSE_WIDTH);
        ASSERT_GE(id, 0);
        EXPECT_EQ(block->get_edge_manager().get_num_edges(), 1);
        // The width is the distance between the two shifts, 1.5 - 1.0 = 0.5. It is stored as a
        // constant for both transitions.
        for (const DCALC_WAVEFORM_TYPE_ENUM wave : {DCALC_RISE, DCALC_FALL}) {
            const auto stored = b.entries(block, id, wave);
            ASSERT_EQ(stored.size(), 1u);
            EXPECT_FLOAT_EQ(ARC_BUILD::first_value(stored[0].second), 0.5f);
        }
    }

    // pulse_info (the default identifier) decides over pulse_clock.
    struct CASE {
        const char* pulse;
        DCALC_TIMING_TYPE_ENUM type;
        CDB_UNATENESS_ENUM unateness;
        // The reference transition, the only one under which the pulse edge holds data: rise for a
        // rise-triggered pulse, fall for a fall-triggered one.
        DCALC_WAVEFORM_TYPE_ENUM wave;
    };
    // The second case gives the two attributes opposite meanings, so the result shows which was
    // read: a high pulse on the falling edge can come only from pulse_info.
    const CASE cases[] = {
        {"pulse_clock : rise_triggered_low_pulse;", DCALC_TIMING_TYPE_LOW_PULSE_WIDTH, CDB_POS_UNATE, DCALC_RISE},
        {"pulse_clock : rise_triggered_low_pulse; pulse_info : fall_triggered_high_pulse;",
         DCALC_TIMING_TYPE_HIGH_PULSE_WIDTH, CDB_NEG_UNATE, DCALC_FALL},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.pulse);
        ARC_BUILD b;
        DCALC_TIMING_BLOCK_INFO* block = b.add_cell_c();
        b.load(library(cell(std::string("      ") + c.pulse + "\n" +
                            timing("CK", "timing_type : rising_edge;", table("cell_rise") + table("cell_fall", "5")))));
        ASSERT_EQ(b.build(), "<no internal error>");
        // The pulse edge is added beside the ordinary clock-to-output edge and does not replace
        // it.
        EXPECT_EQ(block->get_edge_manager().get_num_edges(), 2);
        const DCALC_TIMING_EDGE_ID main = b.edge(block, "CK", "Z", CDB_POS_UNATE, DCALC_TIMING_TYPE_TCO);
        const DCALC_TIMING_EDGE_ID pulse = b.edge(block, "CK", "Z", c.unateness, c.type);
        ASSERT_GE(main, 0);
        ASSERT_GE(pulse, 0);
        // On the main edge the two tables stay apart by transition, one entry each, unlike on the
        // pulse edge below.
        EXPECT_EQ(b.entries(block, main, DCALC_RISE).size(), 1u);
        EXPECT_EQ(b.entries(block, main, DCALC_FALL).size(), 1u);
        // Both tables reach the pulse edge, under its reference transition only.
        EXPECT_EQ(b.entries(block, pulse, c.wave).size(), 2u);
        EXPECT_TRUE(b.entries(block, pulse, c.wave == DCALC_RISE ? DCALC_FALL : DCALC_RISE).empty());
    }
}

// A transition table may not give a negative slew at the configured input
// slew into the pin's own capacitance (plus the configured load, zero here).
TEST(DcalcArcBuilder, TransitionTablesGivingNegativeSlewStopTheBuild) {
    struct CASE {
        // The value at no input slew and no load, the corner of the table that is read when the
        // pin has no capacitance.
        const char* first;
        float pin_cap;
        // Adds the waiver for negative transition times. The same table that fails without it must
        // then be recorded as "passed".
        bool waived;
        bool passes;
    };
    // The last case marks the limit: a slew of exactly zero is accepted, only values below it are
    // refused.
    const CASE cases[] = {
        {"-0.1", 0.0f, false, false},
        {"-0.1", 0.01f, false, true},  // -0.1 and 0.2 at loads 0 and 0.02: 0.05 at 0.01
        {"-0.1", 0.0f, true, true},
        {"0.0", 0.0f, false, true},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.first);
        ARC_BUILD b;
        DCALC_TIMING_BLOCK_INFO* block = b.add_cell_c();
        if (c.waived) b.m_modules->add_check_waiver("allow_negative_transition_times");
        if (c.pin_cap > 0.0f) {
            // Has to be in place before build(), as the check reads the table at this load.
            // Indexing the map creates the corner's record for the block, and the capacitance is
            // filed under the string id of Z.
            b.m_corner.m_per_corner_timing_arcs[block->get_id().get_int_data()]
                .m_pin_capacitances[b.m_modules->get_str_id("Z")] = DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>(c.pin_cap);
        }
        b.load(library(cell(
            timing("A", "timing_sense : positive_unate;",
                   std::string("      rise_transition (delay_2d) { index_1 (\"0.0, 0.2\"); index_2 (\"0.0, 0.02\"); "
                               "values (\"") +
                       c.first + ", 0.2\", \"0.3, 0.4\"); }\n"))));
        const std::string error = b.build();
        EXPECT_EQ(b.slew_rule(), c.passes ? "passed" : "failed");
        if (c.passes) {
            EXPECT_EQ(error, "<no internal error>");
        } else if (in_default_process()) {
            EXPECT_EQ(
                error,
                "pin: Z related_pin: A in block: C has NLDM RISE transition table that results in negative "
                "slew: -0.100000ns with an output cap: 0.000000pf and input slew: 0.000000ns: in library (lib_a) / "
                "cell (C) / pin (Z) / timing (A) / rise_transition (delay_2d)" +
                    std::string(DCALC_TIMING_CHECK_BYPASS_NOTE));
        }
    }
}

// Templates are held per library, and each library's units scale the
// tables that follow it; receiver capacitances come out in pF.
TEST(DcalcArcBuilder, TemplatesAndUnitsFollowTheirLibrary) {
    // This t1 has the load as its first axis, so the table is turned round when stored. The text
    // has 10, 20 at load 1 and 30, 40 at load 2. Read by transition that is 10, 30 and 20, 40, in
    // ns 0.01, 0.03 and 0.02, 0.04. The pin's own receiver capacitance (7, 8) and the arc's (5, 6)
    // differ, so they cannot be mistaken for each other.
    const std::string ps_body =
        "  lu_table_template (t1) { variable_1 : total_output_net_capacitance; variable_2 : input_net_transition; "
        "index_1 (\"1, 2\"); index_2 (\"100, 200\"); }\n"
        "  lu_table_template (rc) { variable_1 : input_net_transition; index_1 (\"100, 200\"); }\n"
        "  cell (P) {\n    pin (A) { direction : input;\n"
        "      receiver_capacitance () { receiver_capacitance1_rise (rc) { values (\"7, 8\"); } }\n    }\n"
        "    pin (Z) { direction : output;\n" +
        timing("A", "timing_sense : positive_unate;",
               "      cell_rise (t1) { values (\"10, 20\", \"30, 40\"); }\n"
               "      receiver_capacitance1_rise (rc) { values (\"5, 6\"); }\n") +
        "    }\n  }\n";
    // The same template name with the axes in the other order and in ns. The tables in both
    // libraries have no axes of their own, so picking the wrong t1 would show in the breakpoints
    // and in the order of the values.
    const std::string ns_body =
        "  lu_table_template (t1) { variable_1 : input_net_transition; variable_2 : total_output_net_capacitance; "
        "index_1 (\"0.1, 0.2\"); index_2 (\"0.01, 0.02\"); }\n"
        "  cell (N) {\n    pin (A) { direction : input; }\n    pin (Z) { direction : output;\n" +
        timing("A", "timing_sense : positive_unate;", "      cell_rise (t1) { values (\"1, 2\", \"3, 4\"); }\n") +
        "    }\n  }\n";
    ARC_BUILD b;
    DCALC_TIMING_BLOCK_INFO* n = b.add_cell("N", {{"A", true}, {"Z", false}});
    DCALC_TIMING_BLOCK_INFO* p = b.add_cell("P", {{"A", true}, {"Z", false}});
    // Both libraries are in one text, so a single build has to change units and templates when it
    // moves from the first to the second.
    b.load(library(ns_body, "lib_ns") + library(ps_body, "lib_ps", "1ps", "1, pf"));
    ASSERT_EQ(b.build(), "<no internal error>");

    // Gives the first entry with that component, or an empty vector if there is none, which then
    // fails the size comparison in expect_near.
    auto flat = [&](DCALC_TIMING_BLOCK_INFO* block, DCALC_DELAY_COMPONENT_ENUM comp) {
        const DCALC_TIMING_EDGE_ID id = b.edge(block, "A", "Z", CDB_POS_UNATE, DCALC_TIMING_TYPE_COMBINATIONAL);
        for (const auto& [tag, value] : b.entries(block, id, DCALC_RISE)) {
            if (tag.comp == comp) return value->cast2libarray()->get_flat_data();
        }
        return std::vector<float>();
    };
    // The tolerance grows with the expected value but keeps a floor for small ones: about 1e-6 at
    // 0.01 and 5e-6 at 4. Exact equality would be too strict after the conversion from ps to ns.
    auto expect_near = [](const std::vector<float>& got, const std::vector<float>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6f * (1.0f + want[i])) << i;
    };
    // Breakpoints, then the values row by row (a row per transition).
    expect_near(flat(n, DELAY_COMPONENT_DELAY), {0.1f, 0.2f, 0.01f, 0.02f, 1, 2, 3, 4});
    // Transposed to (transition, load); times from ps to ns.
    expect_near(flat(p, DELAY_COMPONENT_DELAY), {0.1f, 0.2f, 1, 2, 0.01f, 0.03f, 0.02f, 0.04f});
    // A receiver capacitance is a capacitance, unchanged in pF; only its
    // transition axis goes from ps to ns.
    expect_near(flat(p, DELAY_COMPONENT_RECEIVER_CAP1), {0.1f, 0.2f, 5, 6});
    // A receiver capacitance of the pin itself is stored with the pin.
    const DCALC_PER_CORNER_TIMING_ARCS& p_arcs =
        b.m_corner.m_per_corner_timing_arcs.find(p->get_id().get_int_data())->second;
    // Receiver data of a pin has its own map, keyed by pin and mode. The map belongs to the
    // corner, while the mode id comes from the common model, as it does for arcs.
    const int slot = p_arcs.m_pin_ccs_map.get_index(DCALC_TIMING_PIN_ID(b.m_modules->get_str_id("A")),
                                                    p->get_timing_arcs().get_mode_id("P_dcalc_all_modes"));
    ASSERT_GE(slot, 0);
    const auto& pin_caps = p_arcs.m_pin_ccs_data.m_data_vec.at(slot).get(DCALC_RISE).m_delays;
    ASSERT_EQ(pin_caps.size(), 1u);
    EXPECT_EQ(pin_caps[0].first.comp, DELAY_COMPONENT_RECEIVER_CAP1);
    expect_near(pin_caps[0].second->cast2libarray()->get_flat_data(), {0.1f, 0.2f, 7, 8});
}

// An edge definition of the netlist tree is a positive NET_RC edge; outside
// a library it has no mode, so nothing is stored.
TEST(DcalcArcBuilder, NetlistEdgeDefinitionsAreNetRcEdges) {
    ARC_BUILD b;
    DCALC_TIMING_BLOCK_INFO* top = b.add_cell("top", {{"a", true}, {"y", false}});
    // Stored tree text: entry e1 defines the edge through its cell, pin and related_pin, and the
    // netlist entry lists e1. No Liberty text is loaded, so this is the only source of edges here.
    std::string text = "{_KEY_=e1}{cell=top}{pin=y}{related_pin=a}\n{netlist={e1}}\n";
    ASSERT_TRUE(b.m_builder->m_netlist_db.load_parsed_verilog(text));
    ASSERT_EQ(b.build(), "<no internal error>");
    EXPECT_GE(b.edge(top, "a", "y", CDB_POS_UNATE, DCALC_TIMING_TYPE_NET_RC), 0);
    EXPECT_EQ(top->get_edge_manager().get_num_edges(), 1);
    // The edge exists but has no slot, because a slot needs a mode as well as an edge.
    EXPECT_EQ(top->get_timing_arcs().get_edge_data_map().m_index_size, 0u);
}

// On a loaded common model every edge, mode slot and transition must be
// there already; nothing new is made.
TEST(DcalcArcBuilder, LoadedCommonModelsMustHoldEveryArc) {
    // Builds the common model that every later build in this test shares, so it has to outlive
    // them.
    ARC_BUILD first;
    first.add_cell_c();
    // The modes are spread on purpose: m1 is used only from A and m2 only from B. Mode m2 is thus
    // known to the cell, yet the edge from A to Z has no slot for it.
    const std::string a_m1 = timing("A", "timing_sense : positive_unate; mode (x, m1);", table("cell_rise"));
    const std::string b_m2 = timing("B", "timing_sense : positive_unate; mode (x, m2);", table("cell_rise"));
    first.load(library(cell(a_m1 + b_m2)));
    ASSERT_EQ(first.build(), "<no internal error>");

    struct CASE {
        std::string arc;
        const char* error;
    };
    // After the matching arc, each case departs from the common model in one respect: the edge
    // (negative unateness), then the slot (mode m2 on the edge from A), then the transition (a
    // fall table where only rise was stored).
    const CASE cases[] = {
        {a_m1, "<no internal error>"},
        {timing("A", "timing_sense : negative_unate; mode (x, m1);", table("cell_rise")),
         "Multicorner check failed - edge missing from common model: PIN: Z RELATED_PIN: A UNATENESS: NEG "
         "TIMING_TYPE: COMBINATIONAL"},
        {timing("A", "timing_sense : positive_unate; mode (x, m2);", table("cell_rise")),
         "Multicorner check failed - edge data missing from common model: PIN: Z RELATED_PIN: A UNATENESS: POS "
         "TIMING_TYPE: COMBINATIONAL MODE: m2"},
        {timing("A", "timing_sense : positive_unate; mode (x, m1);", table("cell_fall")),
         "Multicorner check failed - edge data has a different transition from the common model: PIN: Z "
         "RELATED_PIN: A UNATENESS: POS TIMING_TYPE: COMBINATIONAL MODE: m1 TRANSITION: FALL"},
    };
    const DCALC_TIMING_BLOCK_INFO* block = first.m_modules->get_module_info("C");
    // Taken before the loaded builds, to show afterwards that neither a match nor a refusal has
    // added anything.
    const int edges = block->get_edge_manager().get_num_edges();
    const std::uint32_t slots = block->get_timing_arcs().get_edge_data_map().m_index_size;
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.arc);
        // A new corner and builder over the shared model. No add_cell_c() here, as cell C is
        // already in that model.
        ARC_BUILD second(first.m_modules, true);
        second.load(library(cell(c.arc)));
        // A refusal is the read error of the library, at the arc's table.
        const std::string error = second.build();
        // Tells the one case that must succeed from the refusals, whose text continues with the
        // place in the library.
        if (std::string(c.error).starts_with("<no")) {
            EXPECT_EQ(error, c.error);
        } else {
            // The prefix ends at "cell_" because the refused table is cell_rise in some cases and
            // cell_fall in another.
            EXPECT_EQ(
                error.rfind(c.error + std::string(": in library (lib_a) / cell (C) / pin (Z) / timing (A) / cell_"), 0),
                0u)
                << error;
        }
        EXPECT_EQ(block->get_edge_manager().get_num_edges(), edges);
        EXPECT_EQ(block->get_timing_arcs().get_edge_data_map().m_index_size, slots);
    }
}

// The settings run (dcalc_arcs_settings.ini): failed checks are printed and
// bypassed, build-time warnings and the edge dump are on, pulse_clock is the
// pulse identifier and the negative-slew check reads the table at 0.1 ns
// into 0.01 pF.
TEST(DcalcArcsSettings, BypassedChecksWarningsAndDumpsArePrinted) {
    const char* settings = std::getenv("DD_SETTINGS_FILE");
    // The null test comes first, since a std::string must not be built from a null pointer. The
    // name is searched for anywhere in the path, so the folder of the settings file does not
    // matter.
    if (settings == nullptr || std::string(settings).find("dcalc_arcs_settings") == std::string::npos) {
        GTEST_SKIP() << "runs under dcalc_arcs_settings.ini";
    }
    ARC_BUILD b;
    DCALC_TIMING_BLOCK_INFO* block = b.add_cell_c();
    // 0.1 at no slew and no load, -0.725 at (0.1 ns, 0.01 pF).
    const std::string slew =
        "      rise_transition (delay_2d) { index_1 (\"0.0, 0.2\"); index_2 (\"0.0, 0.02\"); "
        "values (\"0.1, -1\", \"-1, -1\"); }\n";
    // Each timing group triggers one message: A has no timing sense, NOPE is not a pin of the
    // block, and the CK arc states a timing sense that clocked arcs ignore. The two pulse
    // attributes disagree, so the pulse edge shows which one the settings chose.
    b.load(
        library(cell("      pulse_clock : rise_triggered_high_pulse; pulse_info : fall_triggered_low_pulse;\n" +
                     timing("A", "", table("cell_rise") + slew) + timing("NOPE", "", table("cell_rise")) +
                     timing("CK", "timing_type : rising_edge; timing_sense : negative_unate;", table("cell_rise")))));
    ASSERT_EQ(b.build(), "<no internal error>");
    // With the check bypassed, the arc without a timing sense is kept as a positive edge.
    const DCALC_TIMING_EDGE_ID comb = b.edge(block, "A", "Z", CDB_POS_UNATE, DCALC_TIMING_TYPE_COMBINATIONAL);
    ASSERT_GE(comb, 0);
    // The delay and the transition table are both stored, although the slew check refused the
    // latter.
    EXPECT_EQ(b.entries(block, comb, DCALC_RISE).size(), 2u);
    EXPECT_GE(b.edge(block, "CK", "Z", CDB_POS_UNATE, DCALC_TIMING_TYPE_TCO), 0);
    EXPECT_GE(b.edge(block, "CK", "Z", CDB_POS_UNATE, DCALC_TIMING_TYPE_HIGH_PULSE_WIDTH), 0);
    // No edge may come from pulse_info, which would have given a low pulse on the falling edge.
    EXPECT_LT(b.edge(block, "CK", "Z", CDB_NEG_UNATE, DCALC_TIMING_TYPE_LOW_PULSE_WIDTH), 0);
    // A bypass lets the build go on but does not turn the recorded result into a pass.
    EXPECT_EQ(b.slew_rule(), "failed");

    const std::string id = std::to_string(block->get_id().get_int_data());
    // The entries are wrapped in std::string because a braced list in a range-for needs one
    // element type, and the last entry, a concatenation, already is a string.
    for (const std::string& line : {
             std::string("TIMING CHECK FAILED: pin Z related_pin A in the cell C is a combinational arc but does not "
                         "have a timing sense\n"),
             std::string("TIMING CHECK FAILED: pin: Z related_pin: A in block: C has NLDM RISE transition table that "
                         "results in negative slew: -0.725000ns with an output cap: 0.010000pf and input slew: "
                         "0.100000ns\n"),
             std::string("[WARNING] Related pin NOPE does not exist on block C. Edge will be ignored.\n"),
             std::string("[WARNING] Ignoring timing_sense found on a TCO edge between CK->Z\n"),
             "MODULE_ID: " + id + ", EDGE_ID: " + std::to_string(comb) + " -> MODULE_NAME: C, PIN: Z, RELATED_PIN: A\n",
         }) {
        // Looks for each line anywhere in the output, so the order of the messages and other lines
        // between them are left open.
        EXPECT_NE(b.m_out.find(line), std::string::npos) << line << "in:\n" << b.m_out;
    }
}

}  // namespace
