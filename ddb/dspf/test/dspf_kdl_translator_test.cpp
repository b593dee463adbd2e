// The emulator name translator in both modes: misuse and broken answers with
// their reports, the choice of the specific port, edges and their SRAM
// indices, module ids, the hierarchy-mode trace, and the one device-data load
// of the process.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ddb/dspf/dspf_kdl_translator.h"
#include "platform/cfg/cfg.h"
#include "platform/dbcm/dbcm_device_factory.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_kdl.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

// Unit name that the macro expects in a report. The SRAM index test passes a different unit for
// the check that fires in the index pair's own header.
constexpr const char* UNIT = "ddb/dspf/dspf_kdl_translator";
constexpr const char* NOT_CONFIGURED = "DSPF_KDL_TRANSLATOR has not been configured to a valid specific port.";
constexpr const char* NOT_USED = "NOT USED IN EMULATION MODE";
// Stride between the port numbers of neighbouring elements; a slot has to stay below it, or two
// elements would share a port number.
constexpr std::uint64_t SLOT_LIMIT = DYGR_KDL::SLOT_LIMIT;

// The statement ends in the internal error `text` of this unit at `line`.
#define EXPECT_KDL_ERROR(statement, text, line)                         \
    do {                                                                \
        try {                                                           \
            statement;                                                  \
            ADD_FAILURE() << "no internal error, expected: " << (text); \
        } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {               \
            msg_expect_internal_error_matches(e, (text), "DSPF", UNIT); \
            EXPECT_EQ(e.get_line(), (line));                            \
        }                                                               \
    } while (false)

// A 4 x 4 die on the current device; the emulator and the model are held so
// that a test can set the emulator's mode and change the model before it
// builds a translator.
class DspfKdlTranslator : public ::testing::Test {
  protected:
    // Members are initialised in declaration order: the device comes first because the emulator is
    // obtained for it, then the model and the routing information are bound as references into
    // those two.
    DspfKdlTranslator()
        : m_emulator(DYGR_KDL::EMULATOR::obtain(m_device.get_device(), true)),
          m_model(m_emulator->get_model()),
          m_ri(*m_device.get_die().get_route_info()) {
        // The scan runs over all elements without a break; the comparison with the illegal gid
        // makes the first match of each kind stick.
        for (std::size_t id = 0; id < m_ri.get_num_elements(); ++id) {
            const DEV_GLOBAL_ID gid = dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id));
            const DYGR_ELEMENT_ROLE role = m_ri.get_role(gid);
            // Two fanins are the minimum because the tests use both positions: position 1 is the
            // driver, and the module id test takes position 0 as its second element.
            if (role == DYGR_ROLE_WIRE && m_wire == DEV_ILLEGAL_GLOBAL_ID &&
                std::distance(m_ri.begin_fanin_gids(gid), m_ri.end_fanin_gids(gid)) >= 2) {
                m_wire = gid;
            }
            if (role == DYGR_ROLE_LCELL_OUTPUT && m_output == DEV_ILLEGAL_GLOBAL_ID) m_output = gid;
        }
        // Needs a wire from the scan above; its fanin count of two or more is what makes advancing
        // by one valid.
        m_driver = *std::next(m_ri.begin_fanin_gids(m_wire));  // fanin position 1
    }
    // The settings live outside the fixture, so a value left on would reach later tests. Clearing
    // them here also covers a test body that an ASSERT leaves early.
    ~DspfKdlTranslator() override {
        cfg_clear_value("dspf_verbose_kdl_translation");
        cfg_clear_value("dspf_use_kdl_emulator");
    }

    // Sets the mode on the shared emulator before construction: 2 for emulation, 0 for hierarchy.
    // The check is an EXPECT because an ASSERT macro can't be used in a function that returns a
    // value.
    std::unique_ptr<DSPF_KDL_TRANSLATOR> make(bool emulation) {
        m_emulator->set_mode(emulation ? 2 : 0);
        auto translator = std::make_unique<DSPF_KDL_TRANSLATOR>();
        EXPECT_EQ(translator->is_emulation_mode(), emulation);
        return translator;
    }
    // Reads the model at the time of the call, so a path changed through set_row shows up here.
    std::string path_of(DEV_GLOBAL_ID gid) const { return m_model.get_element(gid).m_port_path; }
    // Cuts the last segment: "a/b/o" gives "a/b". For a path without a slash, rfind returns npos
    // and the whole path comes back.
    std::string folder_of(DEV_GLOBAL_ID gid) const {
        const std::string path = path_of(gid);
        return path.substr(0, path.rfind('/'));
    }
    // Edits a copy of the row and writes it back, so fields that `change` doesn't touch keep their
    // values. The change is lasting: a test that needs the old row again has to restore it.
    void set_row(DEV_GLOBAL_ID gid, const std::function<void(DYGR_KDL::ELEMENT_ROW&)>& change) {
        DYGR_KDL::ELEMENT_ROW row = m_model.get_element(gid);
        change(row);
        m_model.set_element(gid, row);
    }
    // Number of a port: router id times the stride plus the slot, so element 5 with slot 4 is 5 *
    // SLOT_LIMIT + 4. Widening the id before the multiplication keeps the product from wrapping at
    // 32 bits. Slot 0 is the element's own port.
    std::uint64_t port_id(DEV_GLOBAL_ID gid, std::uint32_t slot) const {
        return std::uint64_t{static_cast<std::uint32_t>(dygr_get_router_id_from_gid(gid))} * SLOT_LIMIT + slot;
    }
    // The router id as the model uses it: the trace prints it inside KGID(...), and the sub-node
    // cases use it as the instance.
    std::uint32_t element(DEV_GLOBAL_ID gid) const {
        return static_cast<std::uint32_t>(dygr_get_router_id_from_gid(gid));
    }

    // Declared first so that it is built before the emulator and destroyed after it. The order of
    // these four members is part of the set-up, not a matter of style.
    DYGR_SCOPED_DEVICE m_device;
    std::shared_ptr<DYGR_KDL::EMULATOR> m_emulator;
    DYGR_KDL::MODEL& m_model;
    const DYGR_ROUTE_INFO& m_ri;
    DEV_GLOBAL_ID m_wire = DEV_ILLEGAL_GLOBAL_ID;    // a wire with two fanins or more
    DEV_GLOBAL_ID m_driver = DEV_ILLEGAL_GLOBAL_ID;  // its fanin 1
    DEV_GLOBAL_ID m_output = DEV_ILLEGAL_GLOBAL_ID;  // a logic-cell output: no multiplexer
};

// Runs one table of calls against an unconfigured translator in both modes. The two modes have
// separate expectations because most of these calls branch on the mode before they check, so the
// same text is reported from different places.
TEST_F(DspfKdlTranslator, misuse_reports_its_check_in_each_mode) {
    struct CASE {
        const char* what;
        std::function<void(DSPF_KDL_TRANSLATOR&)> call;
        const char* emulation_text;
        int emulation_line;
        const char* hierarchy_text;  // null: the call is allowed in hierarchy mode
        int hierarchy_line;
    };
    // A local copy lets the lambda below capture the gid by value, without capturing the fixture.
    const DEV_GLOBAL_ID wire = m_wire;
    // The first three rows fail on their arguments and report the same in both modes. The module
    // id calls are refused outright in emulation mode. In hierarchy mode get_module_name and
    // get_module_id end in the same check, so an unconfigured name request is reported from the id
    // lookup.
    const CASE cases[] = {
        {"set_gid of the invalid gid", [](auto& t) { t.set_gid(DEV_ILLEGAL_GLOBAL_ID, true); },
         "re_gid != DEV_ILLEGAL_GLOBAL_ID", 198, "re_gid != DEV_ILLEGAL_GLOBAL_ID", 198},
        {"set_fanout_edge of two invalid gids",
         [](auto& t) { t.set_fanout_edge(DEV_ILLEGAL_GLOBAL_ID, DEV_ILLEGAL_GLOBAL_ID, true); },
         "re_gid != DEV_ILLEGAL_GLOBAL_ID", 328, "re_gid != DEV_ILLEGAL_GLOBAL_ID", 328},
        {"set_fanout_edge to the invalid gid",
         [wire](auto& t) { t.set_fanout_edge(wire, DEV_ILLEGAL_GLOBAL_ID, false); },
         "fanout_gid != DEV_ILLEGAL_GLOBAL_ID", 329, "fanout_gid != DEV_ILLEGAL_GLOBAL_ID", 329},
        {"is_input_port", [](auto& t) { t.is_input_port(); }, NOT_CONFIGURED, 466, NOT_CONFIGURED, 470},
        {"is_output_port", [](auto& t) { t.is_output_port(); }, NOT_CONFIGURED, 488, NOT_CONFIGURED, 492},
        {"get_gid", [](auto& t) { t.get_gid(); }, NOT_CONFIGURED, 605, NOT_CONFIGURED, 622},
        {"get_port", [](auto& t) { t.get_port(); }, NOT_CONFIGURED, 735, NOT_CONFIGURED, 740},
        {"get_module_name", [](auto& t) { t.get_module_name(); }, NOT_CONFIGURED, 761, NOT_CONFIGURED, 514},
        {"get_module_port_name", [](auto& t) { t.get_module_port_name(); }, NOT_CONFIGURED, 783, NOT_CONFIGURED, 787},
        {"get_module_id", [](auto& t) { t.get_module_id(); }, NOT_USED, 511, NOT_CONFIGURED, 514},
        {"get_module_id_from_module_index", [](auto& t) { t.get_module_id_from_module_index(0); }, NOT_USED, 561,
         nullptr, 0},
        {"get_module_name of an id", [](auto& t) { t.get_module_name(0u); }, NOT_USED, 772, nullptr, 0},
    };
    for (bool emulation : {true, false}) {
        // Builds a new translator for each row, so no row depends on what an earlier call did to
        // the state.
        for (const CASE& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (emulation ? " (emulation)" : " (hierarchy)"));
            auto translator = make(emulation);
            // A configuration that failed leaves the translator unconfigured.
            EXPECT_FALSE(translator->set_port(emulation ? "top/nowhere" : "no such port"));
            if (emulation) {
                EXPECT_KDL_ERROR(c.call(*translator), c.emulation_text, c.emulation_line);
            } else if (c.hierarchy_text != nullptr) {
                // Rows with a null text are not called in hierarchy mode; the module id test
                // covers what those two calls return there.
                EXPECT_KDL_ERROR(c.call(*translator), c.hierarchy_text, c.hierarchy_line);
            }
        }
    }
    // get_sram_indices is not in the table because it raises nothing without a configuration: the
    // pair (-1, -1) stands for no edge.
    EXPECT_EQ(make(true)->get_sram_indices(), DSPF_SRAM_INDICES(-1, -1)) << "unconfigured: the none pair";
    EXPECT_EQ(make(false)->get_sram_indices(), DSPF_SRAM_INDICES(-1, -1));
}

// Takes the two constructor checks in order: with no current device the first one fires, and a
// device without routing data passes it and fails the second.
TEST_F(DspfKdlTranslator, construction_needs_a_device_with_a_routing_graph) {
    const DEV_DEVICE* current = DMGR_UTILITY::get_current_device();
    DMGR_UTILITY::set_current_device(nullptr);
    EXPECT_KDL_ERROR(DSPF_KDL_TRANSLATOR(), "dev_device", 88);
    const DEV_BASIC_INFO info(DEV_DEVICE_SYN_W100, DEV_PART_SYN_W100_C1);
    const DEV_DEVICE bare(&info);
    DMGR_UTILITY::set_current_device(&bare);
    EXPECT_KDL_ERROR(DSPF_KDL_TRANSLATOR(), "m_dygr_route_info", 90);
    // `bare` dies at the end of this body, so the current-device pointer must be moved off it,
    // back to the fixture's device.
    DMGR_UTILITY::set_current_device(current);
}

// A single leading slash is removed before the lookup, and the rest must match a port path
// exactly.
TEST_F(DspfKdlTranslator, emulation_set_port_drops_one_slash_and_ignores_an_empty_path) {
    // A port path that itself starts with a slash shows that one slash goes and no more: "//a/o"
    // becomes "/a/o" and is found, while "/a/o" becomes "a/o" and is not.
    set_row(m_output, [](auto& row) { row.m_port_path = "/a/o"; });
    auto t = make(true);
    ASSERT_TRUE(t->set_gid(m_wire, true));
    // Kept so that the empty path can be shown to return false and still leave the earlier
    // configuration in place.
    const std::string wire_port = t->get_port();
    EXPECT_FALSE(t->set_port(""));
    EXPECT_EQ(t->get_port(), wire_port) << "an empty path changes nothing";
    EXPECT_EQ(t->get_gid(), m_wire);

    struct CASE {
        std::string path;
        bool found;
        std::string port;
    };
    // With P as the wire's path, "P" and "/P" both find P, but "//P" is looked up as "/P", which
    // no port has. The last row names the input port i1, whose element is again the wire.
    const CASE cases[] = {
        {path_of(m_wire), true, path_of(m_wire)},
        {"/" + path_of(m_wire), true, path_of(m_wire)},
        {"//" + path_of(m_wire), false, ""},
        {"//a/o", true, "/a/o"},
        {"/a/o", false, ""},
        {folder_of(m_wire) + "/i1", true, folder_of(m_wire) + "/i1"},
    };
    // One translator serves all rows, so a found path must replace the configuration left by the
    // row before it.
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_EQ(t->set_port(c.path), c.found);
        // After a failed lookup there may be no specific port, and get_port would end in an
        // internal error.
        if (!c.found) continue;
        EXPECT_EQ(t->get_port(), c.port);
        // Not cached from set_port: the element comes from the port.
        EXPECT_EQ(t->get_gid(), c.port == "/a/o" ? m_output : m_wire);
    }
}

// Emulation mode, set_gid: which port is the specific one, with and without
// the preference, for each shape of element.
TEST_F(DspfKdlTranslator, emulation_set_gid_chooses_the_port) {
    const std::string wire = path_of(m_wire);
    // Path of the mapped port, one level above the wire's own: for a wire at "t/m/o" the folder is
    // "t/m" and this is "t/m_o".
    const std::string tile = folder_of(m_wire) + "_o";
    struct CASE {
        const char* what;
        std::function<void(DYGR_KDL::ELEMENT_ROW&)> change;
        bool element_is_wire;
        // The two expectation columns agree in each row: in emulation mode the preference does not
        // alter the chosen port. They stay separate so that a difference between the two calls
        // would show.
        const char* prefer_port;  // null: not found
        const char* plain_port;
    };
    const CASE cases[] = {
        {"a multiplexer whose mapped port maps back", [](auto&) {}, true, "tile", "tile"},
        {"a mapped port that maps elsewhere is not used",
         [](auto& row) { row.m_mapping = DYGR_KDL::PORT_MAPPING::ELSEWHERE; }, true, "wire", "wire"},
        {"a multiplexer without a mapped port", [](auto& row) { row.m_mapping = DYGR_KDL::PORT_MAPPING::NONE; }, true,
         "wire", "wire"},
        {"an element without an emulator id", [](auto& row) { row.m_in_model = false; }, true, nullptr, nullptr},
        {"an element without a port", [](auto& row) { row.m_has_port = false; }, true, nullptr, nullptr},
        {"an element that is no multiplexer: its node", [](auto&) {}, false, "node", "node"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        const DEV_GLOBAL_ID gid = c.element_is_wire ? m_wire : m_output;
        // Several rows edit the same wire, so its row is saved and put back after the case;
        // otherwise the changes would add up from case to case.
        const DYGR_KDL::ELEMENT_ROW saved = m_model.get_element(gid);
        // The row is changed before the translator is built, as the fixture intends for changes to
        // the model.
        set_row(gid, c.change);
        auto t = make(true);
        for (bool prefer : {true, false}) {
            const char* expected = prefer ? c.prefer_port : c.plain_port;
            ASSERT_EQ(t->set_gid(gid, prefer), expected != nullptr) << prefer;
            if (expected == nullptr) continue;
            const std::string want = std::string(expected) == "tile"   ? tile
                                     : std::string(expected) == "wire" ? wire
                                                                       : path_of(m_output);
            EXPECT_EQ(t->get_port(), want) << prefer;
            EXPECT_EQ(t->get_gid(), gid);
        }
        m_model.set_element(gid, saved);
    }
    // After set_gid, get_gid answers the gid given without asking the emulator.
    auto t = make(true);
    ASSERT_TRUE(t->set_gid(m_wire, true));
    // With this flag off, set_gid fails for the element, as the table above shows. A correct
    // answer from get_gid after the change therefore has to come from the stored gid.
    set_row(m_wire, [](auto& row) { row.m_in_model = false; });
    EXPECT_EQ(t->get_gid(), m_wire);
    EXPECT_TRUE(t->is_output_port());
    // The last path segment. If there were no slash, npos + 1 wraps to 0 and the whole string is
    // used.
    EXPECT_EQ(t->get_module_port_name(), tile.substr(tile.rfind('/') + 1));
    EXPECT_EQ(t->get_module_name(), "tile");
}

// Both modes: an edge configures its multiplexer input and gives its select
// indices; a pair that is no edge configures the fanout (no edge, none pair).
TEST_F(DspfKdlTranslator, fanout_edges_and_their_sram_indices) {
    // Each row carries the unit of its error because the count of indices is checked by the
    // translator and the pair's values by the pair type itself.
    struct CASE {
        const char* what;
        std::vector<std::uint32_t> indices;
        DSPF_SRAM_INDICES emulation;  // hierarchy mode takes two indices or none
        const char* error;
        const char* error_unit;
        int error_line;
    };
    const DSPF_SRAM_INDICES none(-1, -1);
    // Two indices give a pair; an empty list gives the none pair. Three raise an error in
    // emulation mode but read as none in hierarchy mode. {0, 4} has two entries, so it reaches the
    // pair's own check in both modes. The last row keeps the low 16 bits: 0x10003 gives 3 and
    // 0x20005 gives 5.
    const CASE cases[] = {
        {"generated: fanin position 1", {1, 2}, DSPF_SRAM_INDICES(1, 2), nullptr, nullptr, 0},
        {"3 and 5", {3, 5}, DSPF_SRAM_INDICES(3, 5), nullptr, nullptr, 0},
        {"none", {}, none, nullptr, nullptr, 0},
        {"three", {3, 5, 7}, none, "indices.size() == 2", UNIT, 809},
        {"0 and 4", {0, 4}, none, "m_sram_index2 == 0", "h/dspf_net_sys", 73},
        {"the low 16 bits", {0x10003, 0x20005}, DSPF_SRAM_INDICES(3, 5), nullptr, nullptr, 0},
    };
    for (bool emulation : {true, false}) {
        for (const CASE& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (emulation ? " (emulation)" : " (hierarchy)"));
            m_model.set_select_indices(m_driver, m_wire, c.indices);
            auto t = make(emulation);
            ASSERT_TRUE(t->set_fanout_edge(m_driver, m_wire, true));
            // The driver is fanin 1, hence i1. Emulation mode answers with the mapped port beside
            // the folder ("t/m_i1"), hierarchy mode with the multiplexer's own input ("t/m/i1").
            EXPECT_EQ(t->get_port(), folder_of(m_wire) + (emulation ? "_i1" : "/i1"));
            EXPECT_TRUE(t->is_input_port());
            EXPECT_EQ(t->get_gid(), m_wire);
            // An error row raises in emulation mode in any case, but in hierarchy mode just when
            // it has two indices; {3, 5, 7} takes the other branch there and must give none.
            if (c.error != nullptr && (emulation || c.indices.size() == 2)) {
                try {
                    t->get_sram_indices();
                    ADD_FAILURE() << "no internal error";
                } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
                    msg_expect_internal_error_matches(e, c.error, "DSPF", c.error_unit);
                    EXPECT_EQ(e.get_line(), c.error_line);
                }
            } else {
                // The condition groups as (emulation || two indices) ? the row's pair : none,
                // because || binds tighter than the conditional operator.
                EXPECT_EQ(t->get_sram_indices(), emulation || c.indices.size() == 2 ? c.emulation : none);
            }
            // Reconfiguring to the element clears the edge.
            ASSERT_TRUE(t->set_gid(m_wire, true));
            EXPECT_EQ(t->get_sram_indices(), none);
        }
        // Fixed indices for the checks below, so that they don't lean on the last row of the
        // table.
        m_model.set_select_indices(m_driver, m_wire, {3, 5});
        auto t = make(emulation);
        SCOPED_TRACE(emulation ? "emulation" : "hierarchy");
        // The wire is no fanin of the logic-cell output: the output's own port.
        ASSERT_TRUE(t->set_fanout_edge(m_wire, m_output, true));
        EXPECT_EQ(t->get_port(), path_of(m_output));
        EXPECT_EQ(t->get_sram_indices(), none);
        // A driver without a port: hierarchy mode falls back to the input port's indices.
        set_row(m_driver, [](auto& row) { row.m_has_port = false; });
        ASSERT_TRUE(t->set_fanout_edge(m_driver, m_wire, false));
        EXPECT_EQ(t->get_sram_indices(), DSPF_SRAM_INDICES(3, 5));
        // The model is shared by both passes of the mode loop, so the driver gets its port back
        // before the hierarchy pass uses it as a normal driver.
        set_row(m_driver, [](auto& row) { row.m_has_port = true; });
    }
}

// Module ids are handed out in the order in which modules are first asked for, here 0 for the
// wire's module, 1 for the second element's and 2 for "tile".
TEST_F(DspfKdlTranslator, hierarchy_module_ids_are_dense_and_shared) {
    // Fanin position 0, while the driver of the edge below is position 1.
    const DEV_GLOBAL_ID second = *m_ri.begin_fanin_gids(m_wire);
    // The parameter part of a module name is cut at the parenthesis: "mux(a,b)" is reported as
    // "mux", and "(x)" as the empty string. The full name is still the key for module_index.
    set_row(m_wire, [](auto& row) { row.m_module_name = "mux(a,b)"; });
    set_row(second, [](auto& row) {
        row.m_module_name = "(x)";
        row.m_mapping = DYGR_KDL::PORT_MAPPING::NONE;
    });
    auto t = make(false);
    ASSERT_TRUE(t->set_gid(m_wire, false));
    EXPECT_EQ(t->get_module_id(), 0u);
    EXPECT_EQ(t->get_module_name(), "mux");
    EXPECT_EQ(t->get_module_name(0u), "mux");
    ASSERT_TRUE(t->set_fanout_edge(m_driver, m_wire, false));  // the wire's input i1: the same module
    EXPECT_EQ(t->get_module_port_name(), "i1");
    EXPECT_EQ(t->get_module_id(), 0u);
    ASSERT_TRUE(t->set_gid(second, false));
    EXPECT_EQ(t->get_module_id(), 1u);
    EXPECT_EQ(t->get_module_name(1u), "");
    EXPECT_EQ(t->get_module_id_from_module_index(m_model.module_index("mux(a,b)")), 0u);
    // An id can also be created from a module index: "tile" has not been asked for before, so it
    // gets the next id, 2. Configuring a port of that module afterwards must find 2 again rather
    // than assign 3.
    EXPECT_EQ(t->get_module_id_from_module_index(m_model.module_index("tile")), 2u);
    EXPECT_EQ(t->get_module_name(2u), "tile");
    ASSERT_TRUE(t->set_gid(m_wire, true));  // the tile-level port
    EXPECT_EQ(t->get_module_id(), 2u);
    // Ids 0 to 2 exist at this point, so 3 is the first one past the end.
    EXPECT_THROW(t->get_module_name(3u), std::out_of_range);
}

// Hierarchy mode: prefer takes the port of the element's output (or of its
// timing molecule), without it the port through the port index; timing
// molecules and sub-node offsets steer the ports and gids.
TEST_F(DspfKdlTranslator, hierarchy_ports_molecules_and_sub_nodes) {
    // One translator is used throughout while the model changes under it; the later steps rely on
    // set_gid, set_fanout_edge and get_gid consulting the model again.
    auto t = make(false);
    ASSERT_TRUE(t->set_gid(m_wire, true));
    EXPECT_EQ(t->get_port(), folder_of(m_wire) + "_o");
    ASSERT_TRUE(t->set_gid(m_wire, false));
    EXPECT_EQ(t->get_port(), path_of(m_wire));
    EXPECT_EQ(t->get_gid(), m_wire);
    set_row(m_output, [](auto& row) { row.m_in_model = false; });
    EXPECT_FALSE(t->set_gid(m_output, true));
    EXPECT_FALSE(t->set_fanout_edge(m_output, m_wire, true)) << "a driver without a KDL gid";
    // Put back because the output's port is the target of a molecule further down.
    set_row(m_output, [](auto& row) { row.m_in_model = true; });

    // The tile-level port of the wire has a molecule that stands for the driver's port.
    const std::uint64_t tile_port = port_id(m_wire, DYGR_KDL::SLOT_MAPPED_OUTPUT);
    // The second field is the port that the molecule stands for; the list must hold exactly one
    // entry. The empty list and the list of two below both fail that check.
    m_model.set_molecule(tile_port, {7, port_id(m_driver, 0), {0}});
    ASSERT_TRUE(t->set_gid(m_wire, true));
    EXPECT_EQ(t->get_port(), path_of(m_driver));
    // Without the preference the molecule is not followed, so the wire's own port comes back
    // although the molecule is still set.
    ASSERT_TRUE(t->set_gid(m_wire, false)) << "without prefer the port index wins";
    EXPECT_EQ(t->get_port(), path_of(m_wire));
    for (const std::vector<std::uint32_t>& entries : {std::vector<std::uint32_t>{}, std::vector<std::uint32_t>{0, 1}}) {
        m_model.set_molecule(tile_port, {7, port_id(m_driver, 0), entries});
        EXPECT_KDL_ERROR(t->set_gid(m_wire, true), "timing_molecule_outputs.size() == 1", 278);
    }
    // A molecule port the module view has no path for is taken, and fails when its path is asked.
    m_model.set_molecule(tile_port, {0, port_id(m_driver, 0) + SLOT_LIMIT * m_ri.get_num_elements() * 2, {0}});
    // Router ids run from 0 to N - 1, so adding 2 * N strides names an element that can't exist:
    // with N = 100, driver 5 becomes 205. set_gid still succeeds because the path is not resolved
    // until get_port.
    ASSERT_TRUE(t->set_gid(m_wire, true));
    EXPECT_KDL_ERROR(t->get_port(), "module_index != UTIL::IHIERARCHY::IMODULES::MODULE_INDEX_INVALID", 744);

    // Slot of the input at fanin position 1: 2 + 2 * 1 = 4.
    const std::uint64_t input_port = port_id(m_wire, 2 + 2 * 1);
    m_model.set_molecule(input_port, {0, port_id(m_output, 0), {0}});
    ASSERT_TRUE(t->set_fanout_edge(m_driver, m_wire, true));
    EXPECT_EQ(t->get_port(), path_of(m_output));
    ASSERT_TRUE(t->set_fanout_edge(m_driver, m_wire, false));
    EXPECT_EQ(t->get_port(), folder_of(m_wire) + "/i1");
    // The count check applies to input ports as well, and it fires before the port in the molecule
    // could be used.
    m_model.set_molecule(input_port, {0, 0, {}});
    EXPECT_KDL_ERROR(t->set_fanout_edge(m_driver, m_wire, true), "timing_molecule_inputs.size() == 1", 417);

    // get_gid through sub-node offsets when the instance's number is negative and its flag off.
    ASSERT_TRUE(t->set_gid(m_wire, false));
    const std::uint32_t instance = element(m_wire);
    // The offsets are relative to the wire's own port. A driver with a lower number makes the
    // subtraction wrap, which is harmless in unsigned arithmetic: with base 100 and target 40 the
    // offset is 2^64 - 60, and adding 100 gives 40 again.
    const std::uint64_t base = port_id(m_wire, 0);
    struct CASE {
        const char* what;
        int number;
        bool flag;
        std::vector<std::uint64_t> offsets;
        DEV_GLOBAL_ID gid;  // DEV_ILLEGAL_GLOBAL_ID with error: the error
        const char* error;
    };
    // The offsets count when the number is negative and the flag is off; otherwise the port's own
    // gid is the answer. Of several offsets the first is taken, so the 5 has no effect. A sum of
    // all ones means no port and yields the illegal gid without an error.
    const CASE cases[] = {
        {"no offsets", -1, false, {}, DEV_ILLEGAL_GLOBAL_ID, "possible_subnodes.size() > 0"},
        {"the first offset, to the driver", -1, false, {port_id(m_driver, 0) - base, 5}, m_driver, nullptr},
        {"a first candidate of all ones", -1, false, {~std::uint64_t{0} - base}, DEV_ILLEGAL_GLOBAL_ID, nullptr},
        {"the flag set: the port's own gid", -1, true, {port_id(m_driver, 0) - base}, m_wire, nullptr},
        {"a number not negative", 0, false, {port_id(m_driver, 0) - base}, m_wire, nullptr},
    };
    // The translator is not reconfigured between rows: get_gid works out its answer from the
    // current instance data at each call.
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        m_model.set_instance_info(instance, c.number, c.flag);
        m_model.set_subnode_offsets(instance, 0, c.offsets);
        // The illegal gid alone does not mark an error row, since the all-ones row expects it as a
        // normal result; the text decides.
        if (c.error != nullptr) {
            EXPECT_KDL_ERROR(t->get_gid(), c.error, 673);
        } else {
            EXPECT_EQ(t->get_gid(), c.gid);
        }
    }
}

// Compares the complete trace of each call, so a missing, additional or reordered output entry
// fails the test.
TEST_F(DspfKdlTranslator, hierarchy_trace_lines) {
    cfg_set_value("dspf_verbose_kdl_translation", "on");
    auto t = make(false);
    const auto kgid = [&](DEV_GLOBAL_ID gid) { return "KGID(" + std::to_string(element(gid)) + ")"; };
    const auto name = [&](DEV_GLOBAL_ID gid) { return m_ri.get_element_name(gid); };
    const std::string P = "DSPF_KDL_TRANSLATOR: ";
    const std::string output_port = std::to_string(port_id(m_output, 0));

    struct CASE {
        const char* what;
        std::function<void()> call;
        std::vector<std::string> lines;
    };
    // In the first row the specific port appears twice: the fallback to the fanout prints its own
    // result, then the edge call prints the final one. The value 18446744073709551615 is 2^64 - 1,
    // the all-ones port number that stands for no port.
    const std::vector<CASE> cases = {
        {"an unknown edge tries the fanout",
         [&] { t->set_fanout_edge(m_wire, m_output, true); },
         {P + "RE name = " + name(m_wire) + ", Fanout name = " + name(m_output),
          P + "DEV_GLOBAL_ID: " + std::to_string(m_wire) + ", Fanout DEV_GLOBAL_ID: " + std::to_string(m_output),
          P + "KDL::GID: " + kgid(m_wire) + ", Fanout KDL::GID: " + kgid(m_output),
          P + "Edge is not valid. Trying fanout GID.", P + "RE name = " + name(m_output),
          P + "DEV_GLOBAL_ID: " + std::to_string(m_output), P + "KDL::GID = " + kgid(m_output),
          P + "KDL::SPECIFIC_PORT = " + output_port, P + "KDL::SPECIFIC_PORT = " + output_port}},
        {"a driver without a KDL gid",
         [&] {
             // The driver is out of the model just for this call, so the trace ends without any
             // KDL::GID entry.
             set_row(m_wire, [](auto& row) { row.m_in_model = false; });
             t->set_fanout_edge(m_wire, m_output, true);
             set_row(m_wire, [](auto& row) { row.m_in_model = true; });
         },
         {P + "RE name = " + name(m_wire) + ", Fanout name = " + name(m_output),
          P + "DEV_GLOBAL_ID: " + std::to_string(m_wire) + ", Fanout DEV_GLOBAL_ID: " + std::to_string(m_output),
          P + "KDL::SPECIFIC_PORT = 18446744073709551615"}},
        {"a text that does not parse",
         [&] { EXPECT_FALSE(t->set_port("top/no such port")); },
         {P + "Setting RTL port: top/no such port", P + "Port is not valid.",
          P + "KDL::SPECIFIC_PORT: 18446744073709551615"}},
        {"get_gid and get_port",
         [&] {
             // Inside a lambda an ASSERT leaves the lambda, not the test, so the comparison of the
             // output still runs.
             ASSERT_TRUE(t->set_port(path_of(m_output)));
             EXPECT_EQ(t->get_gid(), m_output);
             // Called for its trace entry; the returned path is not needed.
             t->get_port();
         },
         {P + "Setting RTL port: " + path_of(m_output), P + "KDL::SPECIFIC_PORT: " + output_port,
          P + "KDL::GID = " + kgid(m_output), P + "DEV_GLOBAL_ID = " + std::to_string(m_output),
          P + "RE name = " + name(m_output), P + "RTL port name = " + path_of(m_output)}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        ::testing::internal::CaptureStdout();
        c.call();
        // gtest writes its own failure messages to stdout too, so a failed check inside the call
        // also shows up as unexpected output here.
        std::istringstream out(::testing::internal::GetCapturedStdout());
        std::vector<std::string> lines;
        for (std::string line; std::getline(out, line);) lines.push_back(line);
        EXPECT_EQ(lines, c.lines);
    }
    // Emulation mode writes no trace.
    auto e = make(true);
    ::testing::internal::CaptureStdout();
    // The verbose setting is still on, and both calls are ones that do write a trace in hierarchy
    // mode.
    e->set_fanout_edge(m_wire, m_output, true);
    e->set_port("top/nowhere");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// The setting chooses emulation mode for an emulator in mode 0 without the
// device-data load; an emulator in an emulation mode loads the data once per
// process, however many translators are built.
TEST_F(DspfKdlTranslator, emulation_mode_and_the_one_device_data_load) {
    // Either source is enough for emulation mode: the setting, or the mode of the emulator. Mode 0
    // isolates the setting, and clearing it afterwards must bring hierarchy mode back.
    cfg_set_value("dspf_use_kdl_emulator", "on");
    m_emulator->set_mode(0);
    EXPECT_TRUE(DSPF_KDL_TRANSLATOR().is_emulation_mode());
    cfg_clear_value("dspf_use_kdl_emulator");
    EXPECT_FALSE(DSPF_KDL_TRANSLATOR().is_emulation_mode());

    const DEV_BASIC_INFO info(DEV_DEVICE_SYN_W930, DEV_PART_SYN_W930_C1);
    const DEV_DEVICE device(&info);
    const DYGR_DIE_INFO die;
    // Unlike the bare device in the construction test, this one gets die information, which its
    // translators need to be built.
    device.get_die_info()->set_dygr_die_info(&die);
    const DEV_DEVICE* current = DMGR_UTILITY::get_current_device();
    DMGR_UTILITY::set_current_device(&device);
    // The setting is cleared and the fixture's emulator is in mode 0, so emulation mode has to
    // come from the emulator of this device.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(DSPF_KDL_TRANSLATOR().is_emulation_mode());
    // The count covers the whole process. It is 1 when this test runs alone, and it must still be
    // 1 when earlier tests have already caused the load.
    EXPECT_EQ(DBCM_DEVICE_FACTORY::get_device_data_loads(), 1u) << "once in the process";
    // Undone before the locals go away. `die` is declared after `device` and so is destroyed
    // first; without the reset to null the device would hold a dangling pointer during its own
    // destruction.
    DMGR_UTILITY::set_current_device(current);
    device.get_die_info()->set_dygr_die_info(nullptr);
}

}  // namespace
