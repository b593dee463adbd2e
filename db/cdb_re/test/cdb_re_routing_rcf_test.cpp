// The routing model's bak form: routing-constraints files of the three
// component networks through the routing-constraints library, the
// dangling-wires file, and the handler paths that use them.
#include "db/cdb_re/cdb_re_routing_model.h"
#include "db/cdb_re/cdb_re_routing_sys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/bak/bak_eco_re_impl.h"
#include "db/cdb_atom/cdb_atom_logical_port.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "platform/cfg/cfg.h"
#include "platform/cut/cut_dev_rtl_util.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/pdb/test/pdb_archive_test_fixture.h"
#include "platform/thr/thr.h"

namespace {

namespace fs = std::filesystem;
using FOREST_INT = KGL::FOREST<int, int>;
using PACKAGE = CDB_ROUTING_MODEL_TRANSFER_PACKAGE;

// The fixture wires the netlist and the routing store through these two terminals, so a fanout
// edge and the routing sink for it refer to the same port object.
CDB_ATOM_ITERM* d_of(CDB_ATOM_NODE* ff) { return ff->get_input_term_by_type(DB_IPORT_DATAIN, 0); }
CDB_ATOM_OTERM* q_of(CDB_ATOM_NODE* ff) { return ff->get_output_term_by_type(DB_OPORT_REGOUT, 0); }

// A counter of the routing-constraints library ("live" or "created").
int wrapper_count(const char* which) {
    // Loaded on the first call and kept for the whole process, so both counters are read from one
    // library instance. A failed load leaves the pointer null, and later calls then report the
    // failure again and return -1.
    static THR_DRL_LIBRARY* const s_lib = thr_drl_load("routing_constraints_io");
    if (s_lib == nullptr) {
        ADD_FAILURE() << thr_drl_get_error();
        return -1;
    }
    // The symbol name is built from the argument: "live" looks up rcf_drl_rcf_wrapper_live_count,
    // which takes no arguments and returns an int.
    auto count = reinterpret_cast<int (*)()>(
        thr_drl_find_function(s_lib, (std::string("rcf_drl_rcf_wrapper_") + which + "_count").c_str()));
    return count != nullptr ? count() : -1;
}

// A package is released in two steps: delete_contents works through the package's own members, so
// it has to run before the package itself is deleted. unique_ptr skips the deleter for a null
// pointer, so a failed read can be held the same way.
struct PACKAGE_DELETER {
    void operator()(PACKAGE* p) const {
        p->delete_contents();
        delete p;
    }
};
using PACKAGE_PTR = std::unique_ptr<PACKAGE, PACKAGE_DELETER>;

// Netlist: registers src, a, b (named "top|<name>", q outputs "<name>_q");
// src.q drives a.d and b.d. The model's routing, on the current 4 x 4 die:
//   src.q -> e5 -> e7 -> a.d
//                 -> virtual -> b.d
//   e9 -> e11                       (a tree rooted at an element)
// blc and fcd networks with a few nodes, tile settings and usage, two
// dangling wires. Every test checks that each wrapper made was freed.
class CdbRoutingRcf : public PDB_ARCHIVE_TEST_FIXTURE {
  protected:
    CdbRoutingRcf() : PDB_ARCHIVE_TEST_FIXTURE("cdb_routing_rcf_test") {}

    void SetUp() override {
        PDB_ARCHIVE_TEST_FIXTURE::SetUp();
        // The call returns the previous echo state, which TearDown puts back.
        m_echo = msg_set_stderr_echo(false);
        // The tests look up CDB_RE debug lines in the capture, so the level is set here before any
        // file is written or read.
        cfg_set_value("msg_debug_level_CDB_RE", "2");
        msg_debug_capture_clear();
        msg_capture_clear();
        m_unit_test_mode = l_unit_test_mode;
        l_unit_test_mode = false;
        // The library's counters run across all tests in the process, so the tests compare against
        // these starting values and not against zero.
        m_live = wrapper_count("live");
        m_created = wrapper_count("created");

        netlist.set_namespace(ns.get());
        src = add_ff("src");
        a = add_ff("a");
        b = add_ff("b");
        q_of(src)->insert_fanout(d_of(a));
        q_of(src)->insert_fanout(d_of(b));
        model.reset(dynamic_cast<CDB_ROUTING_MODEL*>(handler.create_new_model(path())));
        // The netlist is a fixture member that is only lent to the model, whereas the routing
        // store on the next line is allocated for it.
        model->m_netlist = &netlist;
        model->m_routing = new CDB_RE_ROUTING();
        CDB_RE_ROUTING& r = *model->m_routing;
        r.attach_atom_netlist(&netlist, CDB_TRAVERSE::LOCAL);
        // The calls below make eight nodes: the source, 5, 7, the sink for a, the virtual node,
        // the sink for b, 9 and 11. The test of kept networks relies on that total.
        const int root = r.insert_source(q_of(src)).first;
        const int e5 = r.append_child(root, 5);
        r.insert_sink(r.append_child(e5, 7), d_of(a));
        r.insert_sink(r.insert_virtual_sink(e5), d_of(b));
        // An invalid parent id makes the new node a root, so 9 starts a second tree that has no
        // source port.
        r.append_child(r.append_child(KGL::INVALID_ID, 9), 11);
        // Index 0 is blc, 1 is crf and 2 is fcd. The blc forest gets two roots, 5 with child 7 and
        // a lone 9; the crf forest gets nothing here, so an empty network is also written and
        // read.
        FOREST_INT& blc = *model->m_networks[0];
        blc.append_child(blc.insert_root(5), 7);
        blc.insert_root(9);
        model->m_networks[2]->insert_root(11);
        model->m_tile_settings =
            new std::vector<CDB_PWR_TILE_SETTING_ENUM>{CDB_PWR_TILE_SETTING_ENUM(0), CDB_PWR_TILE_SETTING_ENUM(3)};
        // Five bits with only 1 and 4 set. The last bit is used, so a size or order mistake in the
        // round trip shows up.
        model->m_tile_usage = new KTL_BOOL_VECTOR(5, false);
        model->m_tile_usage->set(1, true);
        model->m_tile_usage->set(4, true);
        model->m_dangling_wires = {5, 12};
    }

    void TearDown() override {
        // The model goes first, so the live count is taken once nothing in the fixture can still
        // hold a wrapper. Tests keep their packages in locals, which are already gone by now.
        model.reset();
        EXPECT_EQ(wrapper_count("live"), m_live) << "a routing-constraints wrapper was not freed";
        // One test creates this shared mapping object; without the destroy, its element renaming
        // would carry over into the tests that follow.
        BAK_ECO_RE::destroy();
        // Settings are cleared here and not in the tests, because a failed ASSERT leaves a test
        // body early.
        for (const char* name : {"cdb_re_rcf_to_re_network", "katm_disable_compression", "khd_force_bak_export_rtl",
                                 "msg_debug_level_CDB_RE"}) {
            cfg_clear_value(name);
        }
        l_unit_test_mode = m_unit_test_mode;
        msg_set_stderr_echo(m_echo);
        PDB_ARCHIVE_TEST_FIXTURE::TearDown();
    }

    CDB_ATOM_NODE* add_ff(const char* name) {
        CDB_ATOM_NODE* ff = cdb_atom_test::add_named_atom(netlist, *ns, cdb_atom_test::make_ff(), name);
        q_of(ff)->set_instance_name(HDB_INSTANCE_NAME::create_name(
            ns->get_action_pt_tree(), (std::string(name) + "_q").c_str(), 0, 0, ns->get_source_components(), true));
        return ff;
    }
    static KDB_PATH path() {
        KDB_PATH p;
        p.set_name("routing");
        return p;
    }
    KDB_FILE file(const std::string& name) const { return KDB_FILE((m_dir / name).string()); }
    // A dotted name: the bak files add their extensions to "top.routing".
    std::string target() const { return (m_dir / "top.routing").string(); }
    fs::path at(const std::string& suffix) const { return m_dir / ("top.routing" + suffix); }
    // The last argument selects the bak form; false writes an archive. The .cdbx ending is not
    // kept in the bak files, which appear as top.routing.blc and so on.
    bool write_bak() { return handler.write_model_to_file(model.get(), file("top.routing.cdbx"), true); }
    // Reads the four files directly, below the model level, so a test can inspect the package
    // before a model takes it over. The handler reports the outcome twice, through the pointer and
    // through success, and the tests compare the two.
    PACKAGE_PTR read_package(bool& success) { return PACKAGE_PTR(handler.read_routing_from_rcf(target(), success)); }
    int wrappers_made() const { return wrapper_count("created") - m_created; }

    // Matches the whole text, not a part of it. Lines stay in the capture until it is cleared, so
    // a match can come from any earlier write or read of the same test.
    static bool has_debug_line(const std::string& text) {
        for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
            if (line.module_tag == "CDB_RE" && line.text == text) return true;
        }
        return false;
    }
    // The lines of an uncompressed file.
    static std::vector<std::string> read_lines(const fs::path& p) {
        // A file that does not open records a failure and yields an empty list, so callers check
        // for lines before indexing.
        std::ifstream in(p);
        EXPECT_TRUE(in.good()) << p;
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // Replaces the file with plain text even where compression is on; the reader accepts both
    // forms, which the tests with handwritten files depend on.
    static void write_text(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::trunc) << text; }
    static const DYGR_ROUTE_INFO* route_info() { return CDB_RE_ROUTING::get_dygr_route_info(); }

    // Member order matters here: members are destroyed in reverse, so the model goes before the
    // handler, netlist and namespace, and the device outlives them all.
    DYGR_SCOPED_DEVICE device;
    std::unique_ptr<HDB_NAMESPACE> ns{HDB_NAMESPACE::create("rev", "top")};
    CDB_ATOM_NETLIST netlist;
    CDB_ATOM_NODE* src = nullptr;
    CDB_ATOM_NODE* a = nullptr;
    CDB_ATOM_NODE* b = nullptr;
    CDB_ROUTING_MODEL_HANDLER handler;
    std::unique_ptr<CDB_ROUTING_MODEL> model;

  private:
    bool m_echo = true;
    bool m_unit_test_mode = false;
    int m_live = 0;
    int m_created = 0;
};

TEST_F(CdbRoutingRcf, graph_types_name_the_three_network_files) {
    // The keys are the graph_type numbers found in the files, one higher than the index in
    // m_networks: crf is type 2 but network 1.
    const std::map<int, std::string> expected{{1, ".blc"}, {2, ".crf"}, {3, ".fcd"}};
    EXPECT_EQ(CDB_ROUTING_MODEL_HANDLER::s_graph_file_type_map, expected);
}

TEST_F(CdbRoutingRcf, bak_round_trip_gives_the_same_routing) {
    ASSERT_TRUE(write_bak());
    for (const char* suffix : {".blc", ".crf", ".fcd", ".dangling_wires"})
        EXPECT_TRUE(fs::exists(at(suffix))) << suffix;
    EXPECT_FALSE(fs::exists(at(".cdb")));                     // no archive in the bak form
    for (const char* suffix : {".crf", ".dangling_wires"}) {  // compressed by default
        const std::vector<std::uint8_t> bytes = file_bytes(at(suffix).string());
        // The size is asserted first because the next check reads bytes 0 and 1.
        ASSERT_GE(bytes.size(), 2u) << suffix;
        EXPECT_TRUE(bytes[0] == 0x1f && bytes[1] == 0x8b) << suffix;
    }
    EXPECT_TRUE(has_debug_line("Writing RCF to " + at(".crf").string()));
    EXPECT_EQ(wrappers_made(), 1);  // one wrapper writes all three files

    std::unique_ptr<CDB_ROUTING_MODEL> copy(
        dynamic_cast<CDB_ROUTING_MODEL*>(handler.read_model_from_file(path(), file("top.routing.cdbx"))));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(wrappers_made(), 4);  // and one more per file read
    ASSERT_NE(copy->m_routing, nullptr);
    // The routing comes back as a bak store; bound to the netlist it equals the original.
    EXPECT_FALSE(copy->m_routing->is_attached());
    // The store read from files knows its ports by name only. Attaching it to the same netlist
    // with the same traversal as the original makes the two comparable.
    copy->m_routing->attach_atom_netlist(&netlist, CDB_TRAVERSE::LOCAL);
    EXPECT_TRUE(*copy->m_routing == *model->m_routing);
    // The networks are the routing store's business again: read empty.
    ASSERT_EQ(copy->m_networks.size(), 3u);
    // The setting that keeps networks is not turned on in this test, so each forest is allocated
    // but has no nodes.
    for (const FOREST_INT* n : copy->m_networks) {
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->num_node_ids(), 0);
        EXPECT_TRUE(n->root_ids().begin() == n->root_ids().end());
    }
    ASSERT_NE(copy->m_tile_settings, nullptr);
    EXPECT_EQ(*copy->m_tile_settings, *model->m_tile_settings);
    ASSERT_NE(copy->m_tile_usage, nullptr);
    ASSERT_EQ(copy->m_tile_usage->size(), 5u);
    for (unsigned i = 0; i < 5; ++i) EXPECT_EQ(copy->m_tile_usage->test(i), model->m_tile_usage->test(i)) << i;
    EXPECT_EQ(copy->m_dangling_wires, model->m_dangling_wires);
}

TEST_F(CdbRoutingRcf, networks_are_kept_only_when_asked_for) {
    ASSERT_TRUE(write_bak());
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        // The files are written once, before the loop, so the setting is shown to act on reading
        // alone.
        cfg_set_value("cdb_re_rcf_to_re_network", keep ? "on" : "off");
        bool success = false;
        PACKAGE_PTR package = read_package(success);
        ASSERT_TRUE(success);
        ASSERT_NE(package, nullptr);
        ASSERT_NE(package->m_routing, nullptr);
        EXPECT_EQ(package->m_routing->get_forest().num_nodes(), 8);
        const FOREST_INT* networks[] = {package->m_blc_network, package->m_crf_network, package->m_fcd_network};
        for (int i = 0; i < 3; ++i) {
            ASSERT_NE(networks[i], nullptr);
            if (!keep) {
                EXPECT_EQ(networks[i]->num_node_ids(), 0) << i;
                continue;
            }
            const FOREST_INT& original = *model->m_networks[static_cast<std::size_t>(i)];
            ASSERT_EQ(networks[i]->num_node_ids(), original.num_node_ids()) << i;
            // Forests are compared tree by tree, pairing roots by position. For blc that pairs
            // root 5 with 5 and 9 with 9, so the order of roots must survive the round trip too.
            std::vector<int> roots(networks[i]->root_ids().begin(), networks[i]->root_ids().end());
            std::vector<int> original_roots(original.root_ids().begin(), original.root_ids().end());
            ASSERT_EQ(roots.size(), original_roots.size());
            for (std::size_t k = 0; k < roots.size(); ++k) {
                EXPECT_TRUE(KGL::trees_are_equal(*networks[i], roots[k], original, original_roots[k])) << i;
            }
        }
    }
}

TEST_F(CdbRoutingRcf, empty_dangling_wire_list_writes_an_empty_file) {
    model->m_dangling_wires.clear();
    // Needed for the size check below: a compressed stream has a header even when it holds no
    // data, so only a plain file can be zero bytes long.
    cfg_set_value("katm_disable_compression", "on");
    ASSERT_TRUE(write_bak());
    ASSERT_TRUE(fs::exists(at(".dangling_wires")));
    EXPECT_EQ(fs::file_size(at(".dangling_wires")), 0u);
    // Uncompressed network files are plain text.
    const std::vector<std::string> lines = read_lines(at(".crf"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "# routing constraints");
}

TEST_F(CdbRoutingRcf, a_failed_crf_write_still_tries_fcd_and_writes_no_dangling_wires) {
    // A directory of that name makes opening the file for writing fail without touching
    // permissions.
    fs::create_directories(at(".crf"));  // a directory where the crf file goes
    EXPECT_FALSE(write_bak());
    EXPECT_TRUE(has_debug_line("Failed to write RCF: " + at(".crf").string()));
    // The networks are written in the order blc, crf, fcd. A failure is remembered while the rest
    // are tried, and the dangling wires are written only if all three succeeded.
    EXPECT_TRUE(has_debug_line("Writing RCF to " + at(".fcd").string()));
    EXPECT_TRUE(fs::exists(at(".fcd")));
    EXPECT_FALSE(fs::exists(at(".dangling_wires")));
    EXPECT_TRUE(has_debug_line("An error occurred while writing the database."));
}

TEST_F(CdbRoutingRcf, a_dangling_wires_file_that_cannot_be_opened_fails_the_write) {
    fs::create_directories(at(".dangling_wires"));
    EXPECT_FALSE(write_bak());
    EXPECT_TRUE(has_debug_line("Failed to write dangling wires: " + at(".dangling_wires").string()));
}

TEST_F(CdbRoutingRcf, a_missing_or_unreadable_network_file_reads_nothing) {
    ASSERT_TRUE(write_bak());
    fs::remove(at(".crf"));
    // Starts as the opposite of the expected result, so the check below passes only if the reader
    // really sets it.
    bool success = true;
    EXPECT_EQ(read_package(success), nullptr);
    EXPECT_FALSE(success);
    EXPECT_TRUE(has_debug_line("Reading RCF from " + at(".blc").string()));
    EXPECT_TRUE(has_debug_line("Missing RCF file: " + at(".crf").string()));
    // Unlike writing, reading stops at the first bad file: blc was read, crf is missing, and fcd
    // is never opened.
    EXPECT_FALSE(has_debug_line("Reading RCF from " + at(".fcd").string()));
    EXPECT_EQ(handler.read_model_from_file(path(), file("top.routing.cdbx")), nullptr);

    // The file now exists but its content is rejected, which gives a different message from the
    // missing file above.
    write_text(at(".crf"), "# routing constraints\ngraph_type=2\nnet x\nre 0 1 0 0 0 5\nend\n");  // bad parent
    success = true;
    EXPECT_EQ(read_package(success), nullptr);
    EXPECT_FALSE(success);
    EXPECT_TRUE(has_debug_line("Failed to load RCF file: " + at(".crf").string()));
}

TEST_F(CdbRoutingRcf, dangling_wire_lines) {
    ASSERT_TRUE(write_bak());
    CUT_DEV_RTL_UTIL::initialize(route_info());
    // The utility works with ids that have the top bit set, while the wire list holds them without
    // it: the path made from 0x80000007 is read back as 7 in the second case below.
    const std::string rtl_7 = CUT_DEV_RTL_UTIL::mux_gid_to_rtl_path(7u | 0x80000000u);
    ASSERT_FALSE(rtl_7.empty());
    EXPECT_EQ(CUT_DEV_RTL_UTIL::rtl_path_to_mux_gid(rtl_7), 7u | 0x80000000u);

    struct CASE {
        std::string text;
        // An empty vector and no value mean different things: the first is a successful read of no
        // wires, the second a read that must return null.
        std::optional<std::vector<std::int32_t>> ids;  // none: the read fails
    };
    // Blank lines are skipped, a sign is allowed and the last line needs no newline. The NUL case
    // passes its length, 6, because a plain C string would end at the NUL, and splits the literal
    // so that the digit 3 does not become part of the octal escape.
    const CASE cases[] = {
        {"12345\n", std::vector<std::int32_t>{12345}},
        {rtl_7 + "\n\n+3\n-4", std::vector<std::int32_t>{7, 3, -4}},
        {"", std::vector<std::int32_t>{}},
        {"1\nnot a wire\n2\n", std::nullopt},
        {"99999999999\n", std::nullopt},  // no 32-bit number and no RTL path
        {std::string("1\n2\0"
                     "3\n",
                     6),
         std::nullopt},  // a NUL byte is part of its line
        {"rt_mux|H_WIRE:X1Y2Z0\n", std::nullopt},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.text);
        // Cleared for each case, so after the loop the capture holds only the last case's lines.
        // The debug check that follows depends on the rt_mux case staying last.
        msg_debug_capture_clear();
        write_text(at(".dangling_wires"), c.text);
        bool success = false;
        PACKAGE_PTR package = read_package(success);
        EXPECT_EQ(success, c.ids.has_value());
        if (!c.ids) {
            EXPECT_EQ(package, nullptr);
            continue;
        }
        ASSERT_NE(package, nullptr);
        EXPECT_EQ(package->m_dangling_wires, *c.ids);
    }
    EXPECT_TRUE(has_debug_line("Unable to parse line: rt_mux|H_WIRE:X1Y2Z0"));
    // A compressed file cut short is a failure, not a shorter list.
    ASSERT_TRUE(write_bak());
    std::vector<std::uint8_t> bytes = file_bytes(at(".dangling_wires").string());
    // A gzip stream ends in eight bytes of checksum and length. Dropping four leaves the wire data
    // whole but the trailer incomplete, so the reader has to check the end of the stream and not
    // just the text it got.
    bytes.resize(bytes.size() - 4);
    set_file_bytes(at(".dangling_wires").string(), bytes);
    bool success = true;
    EXPECT_EQ(read_package(success), nullptr);
    EXPECT_FALSE(success);
    EXPECT_TRUE(has_debug_line("Failed to read dangling wires: " + at(".dangling_wires").string()));
    // A missing dangling-wires file, or one that cannot be opened, is no error.
    for (const bool directory : {false, true}) {
        // The first pass leaves no file, the second puts a directory in its place. The same
        // directory makes a write fail, but a read goes on with an empty list.
        fs::remove(at(".dangling_wires"));
        if (directory) fs::create_directories(at(".dangling_wires"));
        success = false;
        PACKAGE_PTR package = read_package(success);
        EXPECT_TRUE(success);
        ASSERT_NE(package, nullptr);
        EXPECT_TRUE(package->m_dangling_wires.empty());
    }
}

TEST_F(CdbRoutingRcf, tile_settings_and_usage_come_from_the_fcd_file_only) {
    // The test appends text to the blc file, which works only if that file is plain.
    cfg_set_value("katm_disable_compression", "on");
    ASSERT_TRUE(write_bak());
    // Tile data in the blc file is not taken.
    std::ofstream(at(".blc"), std::ios::app) << "tile_settings=7 7 7\ntile_usage=111\n";
    bool success = false;
    PACKAGE_PTR package = read_package(success);
    ASSERT_NE(package, nullptr);
    ASSERT_NE(package->m_tile_settings, nullptr);
    EXPECT_EQ(*package->m_tile_settings, *model->m_tile_settings);
    ASSERT_NE(package->m_tile_usage, nullptr);
    // The line added to the blc file has three digits, so a size of 5 shows that the fcd data was
    // used.
    EXPECT_EQ(package->m_tile_usage->size(), 5u);

    // Empty ones leave the members null.
    model->m_tile_settings->clear();
    // The model keeps both containers, now empty, and the read gives null for them: empty and
    // absent are the same thing in the files.
    model->m_tile_usage->resize(0, false);
    ASSERT_TRUE(write_bak());
    package = read_package(success);
    ASSERT_NE(package, nullptr);
    EXPECT_EQ(package->m_tile_settings, nullptr);
    EXPECT_EQ(package->m_tile_usage, nullptr);
}

TEST_F(CdbRoutingRcf, element_name_mapping_applies_when_set_up) {
    // Map element 7 to the element of the same kind and place with the next index.
    const DYGR_ROUTE_INFO* ri = route_info();
    const DYGR_ROUTE_ELEMENT* e7 = ri->get_route_element(7u | 0x80000000u);
    ASSERT_NE(e7, nullptr);
    const DEV_GLOBAL_ID mapped = ri->get_gid(e7->get_element_enum(), e7->get_x(), e7->get_y(), e7->get_z(),
                                             static_cast<std::uint32_t>(e7->get_index() + 1));
    // The mapping needs a real neighbour on this die; without one the test would have nothing to
    // map to.
    ASSERT_NE(mapped, DEV_ILLEGAL_GLOBAL_ID);
    const fs::path data = m_dir / "unshipped";
    fs::create_directories(data / "bak");
    write_text(data / "bak" / "metadata.json",
               R"([{"version": "16.1", "build": [100, 203], "device": "syn_w100", "filename": "w100.map"}])");
    // Each line of the map holds the old element name, a space and the new name.
    write_text(data / "bak" / "w100.map",
               ri->get_element_name(7u | 0x80000000u) + " " + ri->get_element_name(mapped) + "\n");
    const char* old = std::getenv("DD_UNSHIPPED_DATA_DIR");
    // Copied into a string because the pointer from getenv may stop being valid once setenv
    // changes the variable.
    const std::optional<std::string> saved = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
    setenv("DD_UNSHIPPED_DATA_DIR", data.c_str(), 1);
    BAK_ECO_RE* eco = BAK_ECO_RE::create((25 << 24) | (150 << 8), "SYN_W100_C1");
    // Restored right after create and before the ASSERT, so an early exit cannot leave the
    // variable pointing into the test directory.
    if (saved)
        setenv("DD_UNSHIPPED_DATA_DIR", saved->c_str(), 1);
    else
        unsetenv("DD_UNSHIPPED_DATA_DIR");
    ASSERT_NE(eco, nullptr);

    ASSERT_TRUE(write_bak());
    bool success = false;
    PACKAGE_PTR package = read_package(success);
    ASSERT_NE(package, nullptr);
    std::vector<int> payloads;
    const auto& forest = package->m_routing->get_forest();
    // Element payloads carry the top bit and are therefore negative as int: element 7 is stored as
    // -2147483641. The counts below cast to int for that reason.
    for (int id = 0; id < forest.num_node_ids(); ++id) payloads.push_back(forest.get_node(id).m_id);
    EXPECT_EQ(std::count(payloads.begin(), payloads.end(), static_cast<int>(7u | 0x80000000u)), 0);
    EXPECT_EQ(std::count(payloads.begin(), payloads.end(), static_cast<int>(mapped)), 1);
    // Element 5 is not in the map and must come through unchanged.
    EXPECT_EQ(std::count(payloads.begin(), payloads.end(), static_cast<int>(5u | 0x80000000u)), 1);
}

TEST_F(CdbRoutingRcf, internal_errors_free_their_wrappers) {
    model->m_netlist = nullptr;
    MSG_EXPECT_INTERNAL_ERROR(write_bak(), "CDB_RE", "netlist");
    // The netlist is checked before the first file is opened, so nothing is left on disk.
    EXPECT_FALSE(fs::exists(at(".blc")));

    // Without a routing graph the network files are written, then the dangling wires cannot be named.
    model->m_netlist = &netlist;
    // The pointer is cleared after the delete so that neither the write below nor the model's own
    // cleanup uses the freed store.
    delete model->m_routing;
    model->m_routing = nullptr;
    // The routing graph comes from the current device, so clearing the device removes it. It is
    // put back at once because TearDown still frees objects that were made with it.
    const DEV_DEVICE* const previous = DMGR_UTILITY::get_current_device();
    DMGR_UTILITY::set_current_device(nullptr);
    MSG_EXPECT_INTERNAL_ERROR(write_bak(), "CDB_RE", "rt_info");
    DMGR_UTILITY::set_current_device(previous);
    EXPECT_TRUE(fs::exists(at(".fcd")));
}

// Damaged bak files, a few hundred of them made deterministically from a
// valid set (plain, then compressed): every read ends with a package and
// success, or with null and failure, never with an internal error or worse.
TEST_F(CdbRoutingRcf, damaged_bak_files_read_as_a_model_or_a_clean_failure) {
    CUT_DEV_RTL_UTIL::initialize(route_info());
    const std::string rtl_7 = CUT_DEV_RTL_UTIL::mux_gid_to_rtl_path(7u | 0x80000000u);
    const char* const suffixes[] = {".blc", ".crf", ".fcd", ".dangling_wires"};
    // Values just past the 32-bit signed limits, one too large for 64 bits, the largest 32-bit
    // unsigned value, and small ones that can be wrong as an id, parent or count.
    const char* const numbers[] = {
        "2147483648", "-2147483649", "99999999999999999999", "4294967295", "65536", "-1", "-2", "0"};
    // The fixed seed gives the same damage on every run, so the round named in a failure trace can
    // be reproduced.
    std::uint32_t seed = 20261227;
    auto next = [&seed](std::size_t bound) {  // a fixed linear congruential sequence
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a sequence repeat after few steps, so they are shifted out before
        // the modulo. A bound of 0 returns 0 and avoids dividing by zero.
        return bound == 0 ? std::size_t{0} : static_cast<std::size_t>(seed >> 8) % bound;
    };
    int reads = 0;
    int models = 0;
    for (const bool compressed : {false, true}) {
        cfg_set_value("katm_disable_compression", compressed ? "off" : "on");
        ASSERT_TRUE(write_bak());
        if (!compressed) {  // a dangling wire by RTL path, repeated and negative ids
            write_text(at(".dangling_wires"), "5\n" + rtl_7 + "\n12\n12\n-3\n");
        }
        // Taken after the wire file is replaced, in the order of suffixes, so one index picks both
        // the name and the content.
        std::vector<std::vector<std::uint8_t>> originals;
        for (const char* suffix : suffixes) originals.push_back(file_bytes(at(suffix).string()));

        for (int round = 0; round < (compressed ? 120 : 360); ++round) {
            const std::size_t which = next(4);
            std::vector<std::uint8_t> bytes = originals[which];
            // Compressed files get only kinds 0 and 1, since the other kinds edit lines and
            // numbers that exist only in plain text.
            const int kind = compressed ? static_cast<int>(next(2)) : static_cast<int>(next(6));
            // The range includes the size itself: a cut there leaves the file whole, and a stray
            // byte there is appended.
            const std::size_t at_byte = next(bytes.size() + 1);
            // Line starts, and the spans of the numbers in the text.
            std::vector<std::size_t> lines{0};
            std::vector<std::pair<std::size_t, std::size_t>> spans;
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                if (bytes[i] == '\n' && i + 1 < bytes.size()) lines.push_back(i + 1);
                const bool digit = bytes[i] >= '0' && bytes[i] <= '9';
                // A number counts only after a space, newline or equals sign, or at the start of
                // the file. "tile_settings=7 7 7" gives three spans, while the 3 in "-3" and
                // digits inside names give none.
                const bool starts = i == 0 || bytes[i - 1] == ' ' || bytes[i - 1] == '\n' || bytes[i - 1] == '=';
                if (digit && starts) {
                    std::size_t end = i;
                    while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') ++end;
                    spans.emplace_back(i, end);
                }
            }
            // Returns the position after the newline, or the file size if there is none. In
            // "5\n12\n" a start of 0 gives 2 and a start of 2 gives 5.
            auto line_end = [&bytes](std::size_t begin) {
                std::size_t end = begin;
                while (end < bytes.size() && bytes[end] != '\n') ++end;
                return std::min(end + 1, bytes.size());
            };
            switch (kind) {
                case 0:  // truncated
                    bytes.resize(at_byte);
                    break;
                case 1:  // one byte changed
                    // The mask is 1 to 255 and never 0, so the byte always changes.
                    if (!bytes.empty()) bytes[at_byte % bytes.size()] ^= static_cast<std::uint8_t>(1 + next(255));
                    break;
                case 2:  // a number replaced by a huge, negative or boundary one
                    if (!spans.empty()) {
                        const auto [b, e] = spans[next(spans.size())];
                        const std::string n = numbers[next(std::size(numbers))];
                        // Erased and then inserted, because the new number can be longer or
                        // shorter than the old one.
                        bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(b),
                                    bytes.begin() + static_cast<std::ptrdiff_t>(e));
                        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(b), n.begin(), n.end());
                    }
                    break;
                case 3: {  // a line repeated (repeated ids, nodes, nets)
                    const std::size_t b = lines[next(lines.size())];
                    // A separate copy is needed, since a vector cannot insert a range of its own
                    // elements.
                    const std::vector<std::uint8_t> copy(bytes.begin() + static_cast<std::ptrdiff_t>(b),
                                                         bytes.begin() + static_cast<std::ptrdiff_t>(line_end(b)));
                    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(line_end(b)), copy.begin(), copy.end());
                    break;
                }
                case 4: {  // a line dropped
                    const std::size_t b = lines[next(lines.size())];
                    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(b),
                                bytes.begin() + static_cast<std::ptrdiff_t>(line_end(b)));
                    break;
                }
                default: {  // a stray byte: NUL, newline, space or 0xff
                    const std::uint8_t stray[] = {0, '\n', ' ', 0xff};
                    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at_byte), stray[next(4)]);
                    break;
                }
            }
            // All four files are written back every round, so exactly one is damaged and damage
            // does not add up over rounds.
            for (std::size_t i = 0; i < originals.size(); ++i) {
                set_file_bytes(at(suffixes[i]).string(), i == which ? bytes : originals[i]);
            }
            SCOPED_TRACE(std::string(suffixes[which]) + (compressed ? " compressed" : " plain") + ", kind " +
                         std::to_string(kind) + ", round " + std::to_string(round));
            ++reads;
            bool success = false;
            try {
                PACKAGE_PTR package = read_package(success);
                ASSERT_EQ(package != nullptr, success);
                // A compressed file cut short is damaged, not a shorter file.
                if (compressed && kind == 0 && at_byte < originals[which].size()) {
                    EXPECT_FALSE(success);
                }
                // A null package with success false is an accepted outcome; only packages that
                // were returned are inspected further.
                if (package == nullptr) continue;
                ++models;
                ASSERT_NE(package->m_routing, nullptr);
                EXPECT_NE(package->m_blc_network, nullptr);
                EXPECT_NE(package->m_crf_network, nullptr);
                EXPECT_NE(package->m_fcd_network, nullptr);
                // Every atom-port node of the bak store is named.
                const CDB_RE_ROUTING& r = *package->m_routing;
                for (int id = 0; id < r.get_forest().num_node_ids(); ++id) {
                    const int payload = r.get_forest().get_node(id).m_id;
                    // Non-negative payloads are indexes into the store's list of port names, so
                    // each must be below its count. Negative ones, such as elements with the top
                    // bit set, are not looked up there.
                    if (payload >= 0) {
                        ASSERT_LT(static_cast<std::size_t>(payload), r.get_bak_port_count());
                    }
                }
            } catch (const std::exception& e) {
                // An exception is recorded as a failure and the loop goes on, so one run shows
                // every round that throws.
                ADD_FAILURE() << "the read threw: " << e.what();
            }
        }
    }
    // The mutations reach both outcomes.
    EXPECT_GT(models, 0);
    EXPECT_LT(models, reads);
}

// An archive whose package lacks a network is a damaged archive: posted, no model.
TEST_F(CdbRoutingRcf, archive_without_a_network_reads_no_model) {
    // Index 1 is the crf network. Setting it to null after the delete lets the archive be written
    // without it.
    delete model->m_networks[1];
    model->m_networks[1] = nullptr;
    ASSERT_TRUE(handler.write_model_to_file(model.get(), file("top.cdb"), false));
    // Drops what the write posted, so the message checked below can only come from the read.
    msg_capture_clear();
    EXPECT_EQ(handler.read_model_from_file(path(), file("top.cdb")), nullptr);
    // Asserted because calling back() on an empty list is undefined.
    ASSERT_FALSE(msg_capture_messages().empty());
    EXPECT_NE(msg_capture_messages().back().user_text.find("network_ptr"), std::string::npos);
}

}  // namespace
