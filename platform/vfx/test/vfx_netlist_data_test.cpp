// The front end on real netlists of the shared data: the gcd design against
// the reference reader's view of it after read_verilog and link_design, and
// the small reg1 design. Skipped, with a message, when the data or the
// reference reader is absent.
#include "platform/fio/test/fio_real_files.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/vfx/vfx_verific_interface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ktl/ktl_zstream.h"
#include "platform/vfx/test/vfx_text_check.h"

namespace {

namespace fs = std::filesystem;

const std::string s_data = DD_SHARED_DATA_DIR;

// EXPECT does not stop the test: after a failed parse or read the caller goes on with whatever the
// tree holds, and its own checks fail as well.
vfx_test::TREE render(const std::string& verilog, const char* top, const liberty_cell_pin_hash& pins,
                      const std::vector<std::string>& waived) {
    std::string text;
    const std::vector<const char*> files = {verilog.c_str()};
    EXPECT_TRUE(VFX_VERIFIC_INTERFACE::parse_verilog(files, top, text, pins, false, false, waived));
    vfx_test::TREE tree;
    EXPECT_TRUE(vfx_test::read_tree(text, tree));
    return tree;
}

// Members of the nets the edges describe: "inst/pin" or a port bit.
std::set<std::set<std::string>> nets_of(const vfx_test::TREE& tree) {
    // A union-find forest: each name points towards the representative of its net, and a
    // representative points to itself.
    std::map<std::string, std::string> parent;
    auto find = [&](std::string x) {
        // A name seen for the first time becomes its own representative, which also ends the walk
        // below.
        parent.try_emplace(x, x);
        while (parent[x] != x) x = parent[x];
        return x;
    };
    for (const std::string& line : vfx_test::listing(tree)) {
        if (line.rfind("edge ", 0) != 0) continue;
        std::istringstream in(line);
        std::string edge, module, from, arrow, to;
        in >> edge >> module >> from >> arrow >> to;
        // Joins the two nets and drops the edge's direction. "r2/Q -> u1/A" followed by "r2/Q ->
        // u2/B" ends as the one net {r2/Q, u1/A, u2/B}.
        parent[find(from)] = find(to);
    }
    std::map<std::string, std::set<std::string>> groups;
    // Which member represents a net depends on the order of the edges, so it serves only as a
    // grouping key and is left out of the result.
    for (const auto& entry : parent) groups[find(entry.first)].insert(entry.first);
    std::set<std::set<std::string>> out;
    for (const auto& [root, members] : groups) out.insert(members);
    return out;
}

TEST(VfxNetlistData, Reg1RendersWithItsLibrary) {
    const std::string lib = s_data + "/liberty/asap7_small_ff.lib.gz", verilog = s_data + "/designs/reg1_asap7.v";
    if (const std::string why =
            fio_real_files_missing(s_data, {"liberty/asap7_small_ff.lib.gz", "designs/reg1_asap7.v"});
        !why.empty())
        GTEST_SKIP() << why;
    liberty_cell_pin_hash pins;
    ASSERT_TRUE(vfx_test::read_liberty_pins(lib, pins));
    const std::set<std::string> listing = vfx_test::listing(render(verilog, "top", pins, {}));
    for (const char* fact :
         {"inst top r1 DFFHQx4_ASAP7_75t_R", "inst top u2 AND2x2_ASAP7_75t_R", "edge top clk1 -> r1/CLK",
          "edge top r2/Q -> u1/A", "edge top u1/Y -> u2/B", "edge top u2/Y -> r3/D", "edge top r3/Q -> out",
          "leaf BUFx2_ASAP7_75t_R", "leaf DFFHQx4_ASAP7_75t_R", "leaf AND2x2_ASAP7_75t_R", "port top out output"})
        EXPECT_EQ(listing.count(fact), 1u) << fact;
    // The facts above name five of the edges; the total catches one lost or added among the
    // others.
    EXPECT_EQ(
        std::count_if(listing.begin(), listing.end(), [](const std::string& l) { return l.rfind("edge", 0) == 0; }),
        10);
}

// Compares connectivity as a set of nets, each a set of its members, so the two readers need not
// agree on net names or on how a net is split into edges. The fixed counts of cells and ports are
// checked first and therefore also run where the reference reader is not installed.
TEST(VfxNetlistData, GcdConnectivityEqualsTheReferenceReader) {
    const std::string lib = s_data + "/liberty/sky130hd_tt.lib.gz", verilog = s_data + "/designs/gcd_sky130hd.v.gz";
    if (const std::string why =
            fio_real_files_missing(s_data, {"liberty/sky130hd_tt.lib.gz", "designs/gcd_sky130hd.v.gz"});
        !why.empty())
        GTEST_SKIP() << why;
    liberty_cell_pin_hash pins;
    ASSERT_TRUE(vfx_test::read_liberty_pins(lib, pins));
    const vfx_test::TREE tree = render(verilog, "gcd", pins, {"sky130_fd_sc_hd__tapvpwrvgnd_1"});
    std::map<std::string, std::string> cells;
    int ports = 0;
    for (const std::string& line : vfx_test::listing(tree)) {
        std::istringstream in(line);
        // Instance and port lines share this four-field layout, as in "inst top r1
        // DFFHQx4_ASAP7_75t_R" and "port top out output"; for a port the last field is its
        // direction and goes unused.
        std::string what, module, name, type;
        in >> what >> module >> name >> type;
        if (what == "inst") cells[name] = type;
        if (what == "port") ++ports;
    }
    EXPECT_EQ(cells.size(), 252u);
    EXPECT_EQ(ports, 54);
    const std::set<std::set<std::string>> ours = nets_of(tree);

    if (std::system("command -v sta > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "the reference reader 'sta' is not installed";
    // A folder of this run's own: concurrent runs of the suite share the temporary folder.
    const FIO_TEMP_DIR dir("vfx_gcd_reference");
    // ASSERT needs a function returning void and leaves only this lambda, so a failed unpack is
    // recorded while the test itself continues. The stream is asked about failure after the loop
    // because getline stops at the end and on an error alike.
    auto unpack = [&](const std::string& from, const fs::path& to) {
        KTL_ZIFSTREAM in;
        ASSERT_TRUE(in.open(from));
        std::ofstream out(to, std::ios::binary);
        std::string line;
        while (in.getline(line)) out << line << '\n';
        ASSERT_FALSE(in.failed());
    };
    unpack(lib, dir / "lib.lib");
    unpack(verilog, dir / "gcd.v");
    {
        // The enclosing block closes the script, and so flushes it, before the reader is started.
        // The script writes one line per item: "C cell type", "P pin net" for a connected pin, and
        // "T port".
        std::ofstream tcl(dir / "dump.tcl");
        tcl << "read_liberty " << (dir / "lib.lib").string() << "\n"
            << "read_verilog " << (dir / "gcd.v").string() << "\n"
            << "link_design gcd\n"
            << "set f [open " << (dir / "out.txt").string() << " w]\n"
            << "foreach c [get_cells *] {\n"
            << "  puts $f \"C [get_full_name $c] [get_property $c ref_name]\"\n"
            << "  foreach p [get_pins -of_objects $c] {\n"
            << "    set n [get_nets -of_objects $p]\n"
            << "    if {$n != \"\" && $n != \"NULL\"} { puts $f \"P [get_full_name $p] [get_full_name $n]\" }\n"
            << "  }\n"
            << "}\n"
            << "foreach p [get_ports *] { puts $f \"T [get_full_name $p]\" }\n"
            << "close $f\n";
    }
    // Both output streams go to a log, which the assertion below prints if the reader exits with
    // an error.
    const std::string command =
        "sta -no_init -no_splash -exit " + (dir / "dump.tcl").string() + " > " + (dir / "sta.log").string() + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << FIO_TEMP_DIR::read_file(dir / "sta.log");

    std::map<std::string, std::string> their_cells;
    std::map<std::string, std::set<std::string>> their_nets;
    std::set<std::string> their_ports;
    std::ifstream in(dir / "out.txt");
    std::string line;
    while (std::getline(in, line)) {
        // Escaped names lose their backslashes, so that a\[0\] becomes a[0] and can match the
        // names in the tree.
        std::erase(line, '\\');
        std::istringstream fields(line);
        std::string kind, a, b;
        // A "T" line has no third field, so b stays empty there; only the "C" and "P" cases use
        // it.
        fields >> kind >> a >> b;
        // The cell type given to render as waived is left out here as well, because the two cell
        // lists must have equal sizes.
        if (kind == "C" && b != "sky130_fd_sc_hd__tapvpwrvgnd_1") their_cells[a] = b;
        if (kind == "P") their_nets[b].insert(a);
        if (kind == "T") their_ports.insert(a);
    }
    // The sizes are compared before the loop because operator[] adds an empty entry for a cell the
    // reference lacks; that cell then fails the type check.
    EXPECT_EQ(cells.size(), their_cells.size());
    for (const auto& [name, type] : cells) EXPECT_EQ(their_cells[name], type) << name;
    EXPECT_EQ(their_ports.size(), 54u);
    // A port bit sits on the net of its own name.
    for (const std::string& port : their_ports) their_nets[port].insert(port);
    std::set<std::set<std::string>> theirs;
    // nets_of knows a name only through an edge, so a net with a single member, such as an output
    // pin that drives nothing, cannot occur on our side and is dropped here.
    for (const auto& [net, members] : their_nets)
        if (members.size() > 1) theirs.insert(members);
    EXPECT_EQ(ours.size(), theirs.size());
    auto show = [](const std::set<std::string>& net) {
        std::string text;
        for (const std::string& m : net) text += " " + m;
        return text;
    };
    // Checking in both directions prints the members of each differing net, which equal sizes
    // alone would not reveal: a net split in one place and merged in another keeps the count.
    for (const auto& net : ours) EXPECT_EQ(theirs.count(net), 1u) << "only here:" << show(net);
    for (const auto& net : theirs) EXPECT_EQ(ours.count(net), 1u) << "only in the reference:" << show(net);
}

}  // namespace
