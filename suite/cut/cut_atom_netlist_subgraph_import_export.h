// The compiler utilities' netlist subgraph files, as the translation tests
// read them: a subgraph is an atom netlist stored by the design database
// (khd_write_netlist writes "<base>.cdb"), so reading one is reading that
// archive back.
//
//     khd_write_netlist(dir + "/sub", netlist);                  // dir/sub.cdb
//     std::unique_ptr<CDB_ATOM_NETLIST> read =
//         CUT_ATOM_NETLIST_SUBGRAPH_IMPORT_EXPORT::read_subgraph_for_test(dir + "/sub.cdb", DEV_FAMILY_JADEON);
//
// The file is named with or without its ".cdb" extension. A family that is
// no family, or a file that cannot be read as a stored netlist (missing, not
// a regular file, damaged), is a std::runtime_error naming it; the store has
// posted its own error before. Header only: its users link platform_khd.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>

#include "db/cdb_atom/cdb_atom_netlist.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dev_fwd.h"
#include "suite/khd/khd_netlist_store.h"

class CUT_ATOM_NETLIST_SUBGRAPH_IMPORT_EXPORT {
  public:
    static std::unique_ptr<CDB_ATOM_NETLIST> read_subgraph_for_test(std::string const& file, DEV_FAMILY_ENUM family) {
        if (!dstr_is_valid_dev_family_enum(family)) {
            throw std::invalid_argument("Unknown family " + std::to_string(static_cast<int>(family)) +
                                        " for the netlist file " + file);
        }
        static constexpr char s_extension[] = ".cdb";
        constexpr std::size_t extension_size = sizeof(s_extension) - 1;
        std::string base = file;
        if (base.size() > extension_size &&
            base.compare(base.size() - extension_size, extension_size, s_extension) == 0) {
            base.resize(base.size() - extension_size);
        }
        std::unique_ptr<CDB_ATOM_NETLIST> netlist = khd_read_netlist(base);
        if (netlist == nullptr) throw std::runtime_error("Can't read the netlist file " + file);
        return netlist;
    }
};
