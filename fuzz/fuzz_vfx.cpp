// The structural-Verilog front end: the bytes are one Verilog file (plain or
// gzip) elaborated from its first module, with a small table of library cells
// as leaves. Bad input is the front end's read error naming the file and
// line, its refusal (an internal error is a fault); an accepted netlist is checked
// for the form the netlist loader reads (every reference resolves to one keyed
// group, each group referenced once, one root).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "bench/bench_dcalc_block.h"
#include "fuzz/fuzz_harness.h"
#include "platform/vfx/test/vfx_test_pins.h"
#include "platform/vfx/test/vfx_text_check.h"
#include "platform/vfx/vfx_verific_interface.h"

namespace {

const liberty_cell_pin_hash& pin_table() {
    static const liberty_cell_pin_hash s_table = [] {
        liberty_cell_pin_hash table;
        for (const BENCH_DCALC_CELL& cell : bench_dcalc_block_cells()) {
            std::vector<std::string> pins;
            for (const char* input : cell.inputs) pins.push_back(std::string(input) + ":input");
            pins.push_back(std::string(cell.output) + ":output");
            if (cell.clock != nullptr) pins.push_back(std::string(cell.clock) + ":input");
            vfx_test::add_cell(table, cell.name, pins);
        }
        vfx_test::add_cell(table, "INV", {"A:input", "Y:output"});
        vfx_test::add_cell(table, "NAND2", {"A:input", "B:input", "Y:output"});
        vfx_test::add_cell(table, "DFF", {"D:input", "CK:input", "Q:output"});
        vfx_test::add_cell(table, "MUX4", {"D[3:0]:input", "S[1:0]:input", "Y:output"});
        vfx_test::add_cell(table, "IOBUF", {"A:input", "OE:input", "PAD:inout", "Y:output"});
        return table;
    }();
    return s_table;
}

// The name after the first "module" keyword of a plain text, else "top".
std::string first_module(std::string_view text) {
    for (std::size_t at = text.find("module"); at != std::string_view::npos; at = text.find("module", at + 1)) {
        if (at > 0 && (std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_')) continue;
        std::size_t begin = at + 6;
        while (begin < text.size() && (text[begin] == ' ' || text[begin] == '\t' || text[begin] == '\n')) ++begin;
        std::size_t end = begin;
        while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) ++end;
        if (end > begin) return std::string(text.substr(begin, end - begin));
    }
    return "top";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    const std::string path = (FUZZ::scratch_dir() / "top.v").string();
    FUZZ::write_file(path, data, size);
    const std::string top = first_module(std::string_view(reinterpret_cast<const char*>(data), size));
    std::string text;
    const std::vector<const char*> files = {path.c_str()};
    const std::vector<std::string> waived = {"WAIVED"};
    const bool accepted = FUZZ::refusable(
        [&] { VFX_VERIFIC_INTERFACE::parse_verilog(files, top.c_str(), text, pin_table(), false, false, waived); });
    if (accepted) {
        vfx_test::TREE tree;
        if (!vfx_test::read_tree(text, tree)) FUZZ::fault("the netlist text of an accepted file is not well formed");
    }
    return 0;
}
