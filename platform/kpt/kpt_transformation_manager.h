// KPT::TRANSFORMATION_MANAGER: the compiler framework's bookkeeping of netlist
// transformations (stand-in).
//
// A netlist creates one on demand (CDB_ATOM_NETLIST::init_transformation_manager)
// and keeps it for its lifetime; the transformation passes that fill it are
// outside this codebase, so the stand-in is an empty, default-constructible
// record that only gives the netlist something to own.
#pragma once

namespace KPT {

class TRANSFORMATION_MANAGER {
  public:
    TRANSFORMATION_MANAGER() = default;
    TRANSFORMATION_MANAGER(const TRANSFORMATION_MANAGER&) = delete;
    TRANSFORMATION_MANAGER& operator=(const TRANSFORMATION_MANAGER&) = delete;
};

}  // namespace KPT
