// The routing-constraints library (routing_constraints_io): reads and writes
// routing-constraints files (".rcf") of a compiled design. Programs find it by
// name at run time (thr_drl_load("routing_constraints_io")) and make its one
// object through the two C entry points below:
//
//     THR_DRL_LIBRARY* lib = thr_drl_load("routing_constraints_io");
//     auto factory = reinterpret_cast<RCF_DRL_RCF_WRAPPER_FACTORY_FN>(
//         thr_drl_find_function(lib, "rcf_drl_rcf_wrapper_factory"));
//     auto destroy = reinterpret_cast<RCF_DRL_RCF_WRAPPER_DELETE_FN>(
//         thr_drl_find_function(lib, "rcf_drl_rcf_wrapper_delete"));
//     RCF_DRL_RCF_WRAPPER* rcf = factory();
//     rcf->setup(chip_entry, 0);
//     if (rcf->prepare_routing_constraints(netlist, 0, 2) &&
//         rcf->write_all_routing_constraints_to_file(path, false, 0, netlist, 0))
//         rcf->record_file(1, path);
//     destroy(rcf);
//
// File format (text, one "key=value" per line, '#' lines are comments):
//
//     # routing constraints
//     chip=top                 the chip entry's chip name
//     device=SYN_J300_C1       the device the design was compiled for
//     atoms=42                 atoms of the top-level netlist
//     vkm=0                    1 when written for a VKM netlist
//
// Readers skip keys they do not know, so later sections (the routing of each
// net) can be added without breaking them. Writing replaces the file only once
// it is written whole; a path that cannot be written answers false.
//
// Routing files (read_rcf / write_rcf): the routing of one component network
// of a routing model, one record per line, gzip-compressed or plain:
//
//     # routing constraints
//     graph_type=2                 1 blc, 2 crf, 3 fcd
//     bak=1                        written in bak mode
//     rtl_names=1                  element names are RTL names
//     tile_settings=0 3 1          fcd only: the power tiles' settings
//     tile_usage=0110              fcd only: one digit per tile
//     node <parent> <value>        a node of the component network: a router
//                                  index under the node of line <parent>
//                                  (0 = the first node line), -1 a root
//     net <name>                   a net of the routing store (crf only)
//     re <parent> <kind> <x> <y> <z> <index>   a routing element, by the
//                                  numbers of its kind and location
//     port <parent> <name>         a named atom port
//     any <parent>                 a node that is neither (a virtual node)
//     end                          closes the net
//
// A step's <parent> is its position in the net (0 = the first step after
// "net"), -1 for the first step only. Each net holds the steps of one tree
// of the routing store in pre-order; an element becomes a step of type 1
// with one choice, a port a destination step naming it, a virtual node an
// "any routing" step. The store's nets go into the crf file; each file holds
// its own component network, and the fcd file the tile settings and usage.
//
// One wrapper belongs to one thread. Whoever calls the factory deletes the
// wrapper with rcf_drl_rcf_wrapper_delete; rcf_drl_rcf_wrapper_live_count
// tells how many are alive and rcf_drl_rcf_wrapper_created_count how many
// were made, so callers can prove they free what they made.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kgl/kgl_fwd.h"
#include "platform/rcio/rcf_interface.h"
#include "platform/thr/thr.h"

class CDB_CHIP_DB_ENTRY;
class CDB_ATOM_NETLIST;
class CDB_RE_ROUTING;
class CDB_ROUTING_MODEL;
class KTL_BOOL_VECTOR;
enum CDB_PWR_TILE_SETTING_ENUM : std::uint32_t;

// The wrapper is also the in-memory model of the routing constraints it has
// loaded (RCF_INTERFACE_WRAPPER: nets, steps, choices), so that a caller can
// walk and change them between read_rcf and fill_routing.
class RCF_DRL_RCF_WRAPPER : public RCF_INTERFACE_WRAPPER {
  public:
    virtual ~RCF_DRL_RCF_WRAPPER() = default;
    // Sets the wrapper up for a chip entry (`mode` 0: write).
    virtual void setup(const CDB_CHIP_DB_ENTRY* chip_entry, int mode) = 0;
    // The file written when the caller names none: "<chip>.rcf" in the current directory.
    virtual std::string get_default_file_name() const = 0;
    // Collects the constraints of `netlist`; false for a null netlist or before setup.
    virtual bool prepare_routing_constraints(const CDB_ATOM_NETLIST* netlist, int vkm, int level) = 0;
    // Writes what was prepared to `path`; false when nothing was prepared or it cannot be written.
    virtual bool write_all_routing_constraints_to_file(const std::string& path, bool vkm, int flags,
                                                       const CDB_ATOM_NETLIST* netlist, int options) = 0;
    // Records a file the caller wrote through the wrapper (`kind` 1: routing constraints).
    virtual void record_file(int kind, const std::string& path) = 0;
    virtual std::vector<std::string> get_recorded_files() const = 0;

    // ---- routing-model exchange (the bak form of a routing model)
    // Loads one routing-constraints file (see "Routing files" above); false
    // when it cannot be read or is malformed, and nothing is kept then. The
    // two options are the caller's; this library reads every file alike.
    virtual bool read_rcf(const std::string& path, bool option_1, bool option_2) = 0;
    // Makes `model`'s routing of component network `graph_type` (1 blc,
    // 2 crf, 3 fcd) the source of the next write_rcf; the model must outlive
    // the write. `netlist` and `level` are the caller's and not used here.
    virtual void set_write_source(const CDB_ROUTING_MODEL* model, const CDB_ATOM_NETLIST* netlist, int level,
                                  int graph_type) = 0;
    // Writes the prepared source to `path`, gzip-compressed when `compress`;
    // false without a source, when a routing element or port cannot be named
    // (a detached store with records names no port: attach it first), or when
    // the file cannot be written (an existing file is then left alone). The
    // options and the netlist are the caller's; a write replaces the file.
    virtual bool write_rcf(const std::string& path, bool option_1, bool option_2, const CDB_ATOM_NETLIST* netlist,
                           bool compress) = 0;
    // The component network of the loaded file; the caller owns it. Null
    // before a successful read_rcf and after the network was taken.
    virtual KGL::FOREST<int, int>* take_network() = 0;
    // Appends the loaded nets to `routing` as a bak store (named atom ports);
    // `routing` must be empty of atom-port records.
    virtual void fill_routing(CDB_RE_ROUTING& routing) = 0;
    // Forgets what was loaded or prepared (nets, network, tile data, source).
    virtual void clear() = 0;
    // Files written from now on say that element names are the RTL names.
    virtual void use_rtl_names() = 0;
    virtual void set_bak_mode(bool bak) = 0;
    // The power tiles' settings and usage of the loaded file (empty when it
    // has none); what the containers held is replaced.
    virtual void get_tile_settings(std::vector<CDB_PWR_TILE_SETTING_ENUM>& settings) const = 0;
    virtual void get_tile_usage(KTL_BOOL_VECTOR& usage) const = 0;
};

using RCF_DRL_RCF_WRAPPER_FACTORY_FN = RCF_DRL_RCF_WRAPPER* (*)();
using RCF_DRL_RCF_WRAPPER_DELETE_FN = void (*)(RCF_DRL_RCF_WRAPPER*);

extern "C" RCF_DRL_RCF_WRAPPER* rcf_drl_rcf_wrapper_factory();
extern "C" void rcf_drl_rcf_wrapper_delete(RCF_DRL_RCF_WRAPPER* wrapper);
// How many wrappers the factory made that are not yet deleted (every thread).
extern "C" int rcf_drl_rcf_wrapper_live_count();
// How many wrappers the factory has made in all.
extern "C" int rcf_drl_rcf_wrapper_created_count();

// The library's two entry points, found once per process (the first call
// loads the library; it stays loaded until exit, when the handle is given
// back). When the library or an entry point is not found both are null and
// `error` holds the loader's text. Header-only: the callers find the library
// by name and cannot link it.
struct RCF_DRL_LIBRARY {
    RCF_DRL_RCF_WRAPPER_FACTORY_FN factory = nullptr;
    RCF_DRL_RCF_WRAPPER_DELETE_FN destroy = nullptr;
    std::string error;
};

inline const RCF_DRL_LIBRARY& rcf_drl_library() {
    struct HOLDER {
        THR_DRL_LIBRARY* handle = thr_drl_load("routing_constraints_io");
        RCF_DRL_LIBRARY library;
        HOLDER() {
            if (handle != nullptr) {
                library.factory = reinterpret_cast<RCF_DRL_RCF_WRAPPER_FACTORY_FN>(
                    thr_drl_find_function(handle, "rcf_drl_rcf_wrapper_factory"));
                library.destroy = reinterpret_cast<RCF_DRL_RCF_WRAPPER_DELETE_FN>(
                    thr_drl_find_function(handle, "rcf_drl_rcf_wrapper_delete"));
            }
            if (library.factory == nullptr || library.destroy == nullptr) {
                library = RCF_DRL_LIBRARY{nullptr, nullptr, thr_drl_get_error()};
            }
        }
        ~HOLDER() { thr_drl_unload(handle); }
    };
    static const HOLDER s_holder;
    return s_holder.library;
}
