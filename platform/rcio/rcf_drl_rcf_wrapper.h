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
// One wrapper belongs to one thread. Whoever calls the factory deletes the
// wrapper with rcf_drl_rcf_wrapper_delete; rcf_drl_rcf_wrapper_live_count
// tells how many are alive, so callers can prove they free what they made.
#pragma once

#include <string>
#include <vector>

#include "platform/thr/thr.h"

class CDB_CHIP_DB_ENTRY;
class CDB_ATOM_NETLIST;

class RCF_DRL_RCF_WRAPPER {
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
};

using RCF_DRL_RCF_WRAPPER_FACTORY_FN = RCF_DRL_RCF_WRAPPER* (*)();
using RCF_DRL_RCF_WRAPPER_DELETE_FN = void (*)(RCF_DRL_RCF_WRAPPER*);

extern "C" RCF_DRL_RCF_WRAPPER* rcf_drl_rcf_wrapper_factory();
extern "C" void rcf_drl_rcf_wrapper_delete(RCF_DRL_RCF_WRAPPER* wrapper);
// How many wrappers the factory made that are not yet deleted (every thread).
extern "C" int rcf_drl_rcf_wrapper_live_count();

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
