// The structural-Verilog front end: reads gate-level netlists and renders the
// elaborated design as stored tree text for the netlist builder.
//
// Model
// -----
// parse_verilog reads every file (plain or gzip) of the structural subset of
// Verilog that gate-level netlists use: modules with ANSI or non-ANSI ports;
// input, output, inout, wire, tri, supply0 and supply1 declarations with
// ranges; escaped identifiers; instances with named or positional
// connections; bit- and part-selects, concatenations and sized constants in
// connections; `assign` of nets and constants. Attributes `(* ... *)` and
// compiler directives (a backquote to the end of its line) are skipped.
// Behavioural code, parameters, generate blocks, instance arrays and
// replications are errors.
//
// Elaboration starts at the top module. An instance whose type is a cell of
// the pin table is a leaf with the table's pins; one whose type is a module of
// the files is elaborated (each module once, however often it is used); one
// whose type is named in `waived_missing_modules` is left out. Anything else
// is an error.
//
// The text, one group per line in the stored tree notation:
//
//     {module={m0}}{module={m1}}{leaf_cell={c0}}...          the one root
//     {_KEY_=m0}{cell=top}{port={p0}}...{instance={i0}}...{edge={e0}}...
//     {_KEY_=p0}{pin=a[0]}{direction=input}
//     {_KEY_=i0}{cell=top}{instance=u1}{instance_type=INV}
//     {_KEY_=e0}{pin=A}{related_pin=Y}{pin_instance=u2}{related_instance=u1}
//     {_KEY_=c0}{cell=INV}
//
// The root references every module reached (the top first) and every leaf
// cell in use. Every group but the root carries a unique `_KEY_` and is referenced exactly
// once. A module group carries `cell` and references its ports, instances and
// edges. An edge runs from a driver of a net (an input port, or an output pin
// of an instance) to a load (an output port, or an input pin); inout ports and
// pins are both. A port end has no `pin_instance`/`related_instance`. Each
// leaf cell in use gets a group carrying only `cell`, so that the builder
// sees it as used (instance groups carry their parent's `cell`). Bus ports,
// nets and pins are bit-blasted into `name[i]`; an escaped identifier is
// written without its backslash and closing blank. Nets tied to a constant
// have no driver and so no edges.
//
// Bounds: a file is a regular file (a folder, FIFO or device is refused at
// open); a name or number is at most 1 MiB; a range or constant at most 2^20
// bits; one module at most 2^24 net bits (and as many constant bits), all
// modules read together at most 2^26 net bits; one module connects at most
// 2^25 net bits to pins; one net gives at most 2^22 edges, the design 2^26.
//
// Failure: a fault of the files (unreadable, malformed, outside the subset or
// the bounds, an unknown top module) throws VFX_READ_ERROR, whose text names
// the file, the 1-based line (0 when the fault is not at one line) and the
// fault; nothing is posted, the caller says it. A fault of the caller (no
// file, no top module) is an internal error (module "VFX"). Either way what
// the call made is freed and `netlist_text` is left as it was.
//
//     VFX_VERIFIC_INTERFACE::parse_verilog({"top.v"}, "top", text, pins, false, false, {});
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ktl/ktl_hash_lite_sys.h"
#include "platform/msg/msg_read_error.h"
#include "platform/vfx/vfx_fwd.h"

// The refusal of Verilog input: "<file>:<line>: <reason>".
class VFX_READ_ERROR : public MSG_READ_ERROR_EXCEPTION {
  public:
    VFX_READ_ERROR(const std::string& file, std::uint32_t line, const std::string& reason);
    ~VFX_READ_ERROR() override;

    const std::string& file() const { return m_file; }
    std::uint32_t line() const { return m_line; }
    const std::string& reason() const { return m_reason; }

  private:
    std::string m_file;
    std::uint32_t m_line;
    std::string m_reason;
};

class VFX_VERIFIC_INTERFACE {
  public:
    // Reads `verilog_files`, elaborates `top_module` and writes the netlist
    // text into `netlist_text` (replacing its content). A connection to a pin
    // that a library cell lacks is dropped when `allow_missing_liberty_pins`
    // is set, an error otherwise. `is_wyvernel_family` changes nothing here.
    // Returns true; failures throw (see above).
    static bool parse_verilog(const std::vector<const char*>& verilog_files, const char* top_module,
                              std::string& netlist_text, const liberty_cell_pin_hash& liberty_pins,
                              bool allow_missing_liberty_pins, bool is_wyvernel_family,
                              const std::vector<std::string>& waived_missing_modules);
};
