// DSPF_KDL_TRANSLATOR: the emulator name translator. It finds, for a routing
// element (a gid) or one fanout edge of it, the port of the device's hardware
// model that stands for it (its "specific port"), and answers for that port:
// its RTL path, module and module id, port name, direction, the element it
// belongs to and, for an edge, the SRAM select indices of the multiplexer
// input the edge uses.
//
// Model
// -----
// The translator works through one of two back ends, fixed when it is built
// for the current device (platform/dygr/dygr_kdl.h):
//   - emulation mode: the device emulator's node and edge interfaces, when
//     the emulator runs in an emulation mode (or the setting
//     dspf_use_kdl_emulator asks for it);
//   - hierarchy mode: the KDL translator's hierarchy, otherwise.
// A translator starts unconfigured. set_port, set_gid and set_fanout_edge
// clear the previous configuration and configure anew; their result says
// whether a specific port was found. The questions about the specific port
// need one (an internal error otherwise); get_sram_indices gives the none
// pair (-1, -1) without a configured edge. Module ids (hierarchy mode only)
// are handed out densely from 0 in the order modules are first asked for and
// stay for the translator's life; a module's stored name is its symbol's text
// before the first "(".
//
// With the setting dspf_verbose_kdl_translation on (read at construction),
// hierarchy mode traces its steps on standard output, one flushed line each,
// every line starting "DSPF_KDL_TRANSLATOR: ".
//
// Everything costly (the back end's handles, interfaces, path, cursors, edge
// finder) is made at construction; configuring creates nothing, so one
// translator serves a whole run:
//
//     DSPF_KDL_TRANSLATOR translator;
//     for (DEV_GLOBAL_ID gid : gids)
//         if (translator.set_gid(gid, true)) out << translator.get_port() << '\n';
//
// A translator belongs to one thread. The first translator built in
// emulation mode with the emulator in an emulation mode loads the device's
// configuration-model data once for the process.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ddb/dspf/dspf_net_sys.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "platform/dev/dev_fwd.h"
#include "platform/dygr/dygr_kdl.h"

class DYGR_ROUTE_INFO;

class DSPF_KDL_TRANSLATOR {
  public:
    // A translator for the current device; no current device is the internal
    // error "dev_device", a die without routing graph "m_dygr_route_info".
    DSPF_KDL_TRANSLATOR();
    // Releases, in this order: the module ids and names, the cursors, the edge
    // finder, the path, the share of the KDL translator, the edge and node
    // interfaces and the share of the emulator (the members' reverse order).
    ~DSPF_KDL_TRANSLATOR() = default;
    DSPF_KDL_TRANSLATOR(const DSPF_KDL_TRANSLATOR&) = delete;
    DSPF_KDL_TRANSLATOR& operator=(const DSPF_KDL_TRANSLATOR&) = delete;

    bool is_emulation_mode() const { return m_use_emulator; }

    // Configures to the port of an RTL path. Emulation mode drops one leading
    // "/" and ignores an empty path (false, the configuration stays).
    bool set_port(const std::string& rtl_port_path);
    // Configures to the specific port of element `re_gid`; `prefer` takes the
    // port through the element's output first, else the element's own node.
    bool set_gid(DEV_GLOBAL_ID re_gid, bool prefer);
    // Configures to the edge re_gid -> fanout_gid: its multiplexer input;
    // when it is no edge, as set_gid(fanout_gid, true) (no edge configured).
    bool set_fanout_edge(DEV_GLOBAL_ID re_gid, DEV_GLOBAL_ID fanout_gid, bool prefer);

    bool is_input_port();
    bool is_output_port();
    // Hierarchy mode only.
    std::uint32_t get_module_id();
    std::uint32_t get_module_id_from_module_index(std::int32_t module_index);
    // The element of the specific port; DEV_ILLEGAL_GLOBAL_ID when none.
    DEV_GLOBAL_ID get_gid();
    std::string get_port() const;
    std::string get_module_name();
    // Hierarchy mode only; an id not handed out is std::out_of_range.
    const std::string& get_module_name(std::uint32_t module_id) const;
    std::string get_module_port_name();
    // The select indices of the configured edge; (-1, -1) when none.
    DSPF_SRAM_INDICES get_sram_indices();

  private:
    using PORT_ID = UTIL::IHIERARCHY::PORT_ID;

    void trace(const std::string& line) const;
    std::string element_name(DEV_GLOBAL_ID gid) const;
    std::string kdl_gid_text(UTIL::GID64 kgid) const;
    // The one port a timing molecule stands for; other than one is the
    // internal error `text` at `line`.
    PORT_ID molecule_port(const DYGR_KDL::TIMING_MOLECULE& molecule, const char* text, int line) const;
    void place_port_cursor();
    std::uint32_t module_id_of(NS_SYMBOL::SYM module);
    void load_device_data_once(const DEV_DEVICE* device) const;

    const DYGR_ROUTE_INFO* m_dygr_route_info = nullptr;
    std::shared_ptr<DYGR_KDL::EMULATOR> m_emulator;
    std::unique_ptr<DYGR_KDL::NODE_API> m_node_api;
    std::unique_ptr<DYGR_KDL::EDGE_API> m_edge_api;
    DYGR_KDL::EM_GID m_em_gid = DYGR_KDL::EM_GID_NONE;
    DEV_GLOBAL_ID m_gid = DEV_ILLEGAL_GLOBAL_ID;
    DYGR_KDL::EM_HIER_NODE m_em_port;
    std::shared_ptr<DYGR_KDL_TRANSLATOR> m_kdl_translator;
    UTIL::IHIERARCHY* m_hierarchy = nullptr;
    const UTIL::IHIERARCHY::IMODULES* m_modules = nullptr;
    std::unique_ptr<UTIL::IHIERARCHY::IPATH> m_path;
    std::unique_ptr<UTIL::IHIERARCHY::EDGE_FINDER> m_edge_finder;
    const UTIL::IHIERARCHY::TIMING_MOLECULES* m_molecules = nullptr;
    const UTIL::IHIERARCHY::INSTANCE_INFO* m_instance_info = nullptr;
    PORT_ID m_edge_input_port = UTIL::IHIERARCHY::PORT_NONE;
    PORT_ID m_edge_peer_port = UTIL::IHIERARCHY::PORT_NONE;
    std::unique_ptr<UTIL::IHIERARCHY::PORT_CURSOR> m_edge_input_cursor;
    std::unique_ptr<UTIL::IHIERARCHY::PORT_CURSOR> m_edge_peer_cursor;
    PORT_ID m_specific_port = UTIL::IHIERARCHY::PORT_NONE;
    bool m_specific_port_valid = false;
    std::unique_ptr<UTIL::IHIERARCHY::PORT_CURSOR> m_port_cursor;
    bool m_port_cursor_placed = false;
    std::vector<std::unique_ptr<std::string>> m_module_names;
    KTL_HASH_LITE<std::uint32_t, std::uint32_t> m_module_ids{60};
    bool m_verbose = false;
    bool m_use_emulator = false;
};
