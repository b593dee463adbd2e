// The fit-dump flow ("ASMDBG_FIT_DUMP_FLOW", alias "fit_dump"): writes the
// pin assignment of the opened design as a FIT file (a pin list) and an FFIT
// file (the same pins as Verilog define directives), beside the project as
// "<chip>.fit" and "<chip>.ffit".
//
//     asmdbg_run_debug_flow(list = {"fit_dump", "-fit", "-ffit"});
//
// Arguments: "-fit" asks for the FIT file, "-ffit" for the FFIT file (values
// after them are accepted and not used); with neither nothing is written.
//
// Pins are the atoms of a flattening walk of the design's netlist that are
// pins and that the I/O utility does not exclude. A pin's name is its
// preferred output's full instance name, after the first ':' and before the
// last '~'; a boundary port that the pin drives (output port type 4826 into
// input port type 20) or that feeds it (port type 3 into 3649) renames it. A
// name holding "ZOLTRA_DCLK" is left out. The package pin comes from the pad
// at the pin's location index: its bonded pin's user name, or
// "Not Bonded Pin". A pin without a pad is skipped when it is a micro-bump pad
// or the device has no pin table (trait 41), and is an internal error
// otherwise. Every pin line is flushed as it is written, so a file holds every
// pin written before an internal error stops the run (the files are closed,
// at their exact length, as the error leaves the run); a file whose writes
// failed is the internal error "Unable to write FIT file!" (or FFIT) once its
// trailer is written.
#pragma once

#include "comp/asmdbg/asmdbg_debug_flow.h"
#include "comp/asmdbg/asmdbg_output_file.h"
#include "platform/fio/fio_path.h"

#include <ostream>
#include <string>

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CUT_ATOM_IO;
class DEV_PAD_INFO;
class DEV_PKG_INFO;

class ASMDBG_FIT_DUMP_FLOW : public ASMDBG_DEBUG_FLOW {
  public:
    using ASMDBG_DEBUG_FLOW::ASMDBG_DEBUG_FLOW;
    ~ASMDBG_FIT_DUMP_FLOW() override;

    // Forgets the environment's references, clears both requests and closes
    // the files.
    void reset() override;
    // reset, the requests from the options, then initialise.
    void pre_run() override;
    // Headers, pin lines and trailers of the requested files.
    void run() override;
    void post_run() override {}
    // Copies the pad and package information, chip path, netlist and part
    // name from the environment.
    void initialise();

    // Writes the pin lines of every pin of the netlist (null streams: that
    // file is not written).
    virtual void process_atom_netlist(std::ostream* fit, std::ostream* ffit);
    virtual void process_pin(CDB_ATOM_NODE* atom, std::ostream* fit, std::ostream* ffit);

    bool is_fit_requested() const { return m_fit; }
    bool is_ffit_requested() const { return m_ffit; }

  private:
    void create_fit_file_header(FIO_PATH const& chip_path, std::string const& part_name);
    void end_and_close_files();
    // Closes both files, failed or not (the run is leaving with an error):
    // each keeps the lines written before the error.
    void abandon_files();
    // Closes and removes both files: a file that could not be opened or
    // written leaves no dump of the run behind.
    void discard_files();
    // The pin's name by the renaming rules; sets `skip` for a "ZOLTRA_DCLK" pin.
    std::string pin_name(CDB_ATOM_NODE* atom, bool& skip) const;

    bool m_ffit = false;
    bool m_fit = false;
    CDB_ATOM_NETLIST* m_atom_netlist = nullptr;
    const DEV_PAD_INFO* m_pad_info = nullptr;
    const DEV_PKG_INFO* m_pkg_info = nullptr;
    FIO_PATH m_chip_path;
    std::string m_part_name;
    std::string m_fit_path;
    std::string m_ffit_path;
    ASMDBG_OUTPUT_FILE m_fit_file;
    ASMDBG_OUTPUT_FILE m_ffit_file;
    CUT_ATOM_IO* m_io_util = nullptr;  // during process_atom_netlist
};

class ASMDBG_FIT_DUMP_FLOW_FACTORY : public ASMDBG_DEBUG_FLOW_FACTORY {
  public:
    ASMDBG_DEBUG_FLOW* make_obj() override { return new ASMDBG_FIT_DUMP_FLOW(); }
    ASMDBG_DEBUG_FLOW* make_obj(std::list<std::string> const& arguments) override {
        return new ASMDBG_FIT_DUMP_FLOW(arguments);
    }
};
