// read_verilog of the tool's netlist builder: the design's gate-level Verilog
// into the block-model builder's netlist tree.
//
// Model
// -----
// Before the Verilog front end (VFX_VERIFIC_INTERFACE::parse_verilog) runs,
// the cell libraries already read into the builder (read_lib) are
// bus-expanded and walked three times, depth first, to build the pin table
// that tells the front end which instance types are library cells and what
// their pins are:
//
//   1. cells: every group carrying a "cell" header gets an empty pin table
//      and is listed under its library (m_library_cell_hash);
//   2. bus types: every group entered under the keyword "type" is a bus type
//      with its bit_from / bit_to range, belonging to the cell it sits in, or,
//      at library level, to every cell of that library (m_cell_bus_type_hash).
//      Groups that merely carry a "type" attribute (a RAM's
//      `memory () { type : ram; }`) are no bus types;
//   3. pins: every group carrying a "pin" header enters its cell's table as
//      (direction, (-1, -1)); a pin inside a bus also (re)writes the bus's
//      entry as (direction, the range of the bus's bus_type).
//
// Attribute values are looked up on the group itself, then on the enclosing
// groups outwards (a pin's direction may be its bus's). Cells are keyed by
// name alone: equal cell names of two libraries share one pin table. Keys
// compare exactly.
//
// The front end gets the Verilog files sorted byte-wise, the builder's top
// module, the pin table, the model trait allow_missing_liberty_pins, the
// builder's family flag and the waiver values of "waived_missing_modules";
// its netlist text goes to the builder's `load_parsed_verilog`. With the
// setting dcalc_dump_verific_parse_output (read once at load) the text is
// also written to "<top>.verific_dump".
//
// The per-library part of that work is kept with the builder's Liberty
// store (DCALC_TOOL_LIBERTY_CACHE): when the libraries are first bus-expanded
// (the first read_verilog, or link_design), each file read (read_lib) is
// scanned once for the groups the three walks stop at, each with the
// innermost group in scope holding every attribute the walk reads there; the
// walks then run over those lists in file order, and the pin table they give
// is kept until a library is read or the builder is freed. A file whose tree
// the bus expansion may change (a bus, a list of names or a bit range in a
// pin or related_pin) is scanned after the expansion, and only such files are
// walked by it. read_lib itself neither scans nor walks: a library read costs
// its parse alone and says nothing of the walks' faults, which refuse the
// read when read_verilog runs the walks, as the walks over the tree itself
// would.
//
// A Verilog file the front end refuses (unreadable, malformed, past its
// bounds) fails the read: READ_FAILED names the file, the line and the fault,
// and MSG_READ_ERROR_EXCEPTION fails the command (dcalc_read_failed); the
// builder's netlist tree keeps nothing of it. The call's and the libraries'
// own faults fail the command the same way, with their text alone (msg_read_failed):
// no file name, no top module (set_top_module comes first), a walk that
// finds no library, cell, range, direction or bus type, or two values of one
// attribute that disagree.
//
//     builder.m_top_module = "chip";
//     dcalc_tool_read_verilog(builder, call.m_arguments);
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ddb/dcalc/dcalc_liberty_fwd.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "platform/vfx/vfx_fwd.h"

class DCALC_TIMING_NETLIST_LIB_DB;

// A bus range: (bit_from, bit_to).
using DCALC_TOOL_BUS_RANGE = std::pair<std::int32_t, std::int32_t>;

// The tables of one read_verilog, filled by `dcalc_tool_walk_liberty`.
struct DCALC_TOOL_LIBERTY_PIN_TABLES {
    // Library name -> its cell names, in walk order.
    KTL_HASH_LITE<std::string, std::vector<std::string>> m_library_cell_hash;
    // Cell name -> pin or bus name -> (direction, range): the front end's table.
    liberty_cell_pin_hash m_liberty_cell_pin_hash;
    // Cell name -> bus-type name -> range.
    KTL_HASH_LITE<std::string, KTL_HASH_LITE<std::string, DCALC_TOOL_BUS_RANGE>> m_cell_bus_type_hash;
};

// The three walks over the libraries of `liberty_db` (see the overview).
void dcalc_tool_walk_liberty(const DCALC_LIBERTY_DB_MGR& liberty_db, DCALC_TOOL_LIBERTY_PIN_TABLES& tables);

// One group a walk stops at, and for each attribute the walk reads there the
// innermost group in scope that has it (null when none has).
struct DCALC_TOOL_LIBERTY_STOP {
    enum SLOT { LIBRARY, CELL, PIN, DIRECTION, BUS, BUS_TYPE, TYPE, BIT_FROM, BIT_TO, SLOTS };
    const DCALC_LIBERTY_LEAF_STRING* m_holder[SLOTS];
};

// What the walks need of one root of the store (one file read): the groups
// with a "cell", the groups entered under "type" and the groups with a "pin",
// each in walk order.
struct DCALC_TOOL_LIBERTY_ROOT_SCAN {
    std::vector<DCALC_TOOL_LIBERTY_STOP> m_cells;
    std::vector<DCALC_TOOL_LIBERTY_STOP> m_bus_types;
    std::vector<DCALC_TOOL_LIBERTY_STOP> m_pins;
};

// The per-library work of read_verilog, kept beside the Liberty store it
// describes (the builder's m_liberty_db): one entry per root, in root order.
struct DCALC_TOOL_LIBERTY_CACHE {
    struct ROOT {
        // The bus expansion leaves this root as it is (no bus, no list of
        // names, no bit range in a pin or related_pin, none repeated).
        bool m_expansion_free = false;
        bool m_scanned = false;
        DCALC_TOOL_LIBERTY_ROOT_SCAN m_scan;
    };
    std::vector<ROOT> m_roots;
    // The walks' tables over every root, once they have run without error.
    std::unique_ptr<DCALC_TOOL_LIBERTY_PIN_TABLES> m_tables;
};

// Before the bus expansion of `liberty_db`: drops the kept tables, scans the
// roots not yet known (keeping the scans of those the expansion leaves as
// they are) and gives the roots the expansion need not walk (true at their
// index).
std::vector<bool> dcalc_tool_expansion_free_roots(DCALC_TOOL_LIBERTY_CACHE& cache,
                                                  const DCALC_LIBERTY_DB_MGR& liberty_db);
// The walks' tables of the libraries of `liberty_db`, from what `cache`
// keeps, scanning the roots not scanned yet; kept in `cache` once built.
const DCALC_TOOL_LIBERTY_PIN_TABLES& dcalc_tool_liberty_pin_tables(DCALC_TOOL_LIBERTY_CACHE& cache,
                                                                   const DCALC_LIBERTY_DB_MGR& liberty_db);

// The arguments that are not empty, as the front end takes them: pointers
// into `arguments`, sorted byte-wise (strcmp order).
std::vector<const char*> dcalc_tool_verilog_file_names(const std::vector<std::string>& arguments);

// dcalc_dump_verific_parse_output, as read at load.
bool dcalc_dump_verific_parse_output();

// read_verilog: every argument is a Verilog file name. Bus-expands the
// builder's libraries, builds the pin table, runs the front end and loads
// its text into the builder's netlist tree; with `dump_parse_output` the text
// is also written to "<top>.verific_dump" (an unwritable file is said on
// standard output and the read goes on).
void dcalc_tool_read_verilog(DCALC_TIMING_NETLIST_LIB_DB& builder, const std::vector<std::string>& arguments,
                             bool dump_parse_output = dcalc_dump_verific_parse_output());
