// The debug environment: what asmdbg_init_debug_env found for the open
// project (the design's atom netlist, the device's die, pad and package
// information, the device and part names, the chip path) and the history of
// the flows that have run, the newest first.
//
//     ASMDBG_DEBUG_ENV* env = ASMDBG_DEBUG_ENV::get_instance();
//     env->push_flow(flow);                  // the environment owns it now
//     env->get_current_flow();               // that flow
//     env->clear_flow_history();             // destroys every flow
//
// The references are borrowed from the design database and the device
// database; the environment owns only the flows of its history. One thread
// uses it; it is made on first use and kept until the process ends.
#pragma once

#include "comp/asmdbg/asmdbg_debug_flow.h"
#include "platform/fio/fio_path.h"

#include <list>
#include <memory>
#include <string>

class CDB_ATOM_NETLIST;
class CDB_CHIP_DB_ENTRY;
class CMP_FACADE;
class DEV_DIE_INFO;
class DEV_PAD_INFO;
class DEV_PKG_INFO;

class ASMDBG_DEBUG_ENV {
  public:
    static ASMDBG_DEBUG_ENV* get_instance();
    ASMDBG_DEBUG_ENV() = default;
    ~ASMDBG_DEBUG_ENV() { clear_flow_history(); }
    ASMDBG_DEBUG_ENV(ASMDBG_DEBUG_ENV const&) = delete;
    ASMDBG_DEBUG_ENV& operator=(ASMDBG_DEBUG_ENV const&) = delete;

    // Puts `flow` first in the history and takes it.
    void push_flow(ASMDBG_DEBUG_FLOW* flow) { m_flows.emplace_front(flow); }
    // Destroys the newest flow; nothing on an empty history.
    void pop_flow() {
        if (!m_flows.empty()) m_flows.pop_front();
    }
    // The newest flow; null when the history is empty.
    ASMDBG_DEBUG_FLOW* get_current_flow() const { return m_flows.empty() ? nullptr : m_flows.front().get(); }
    void clear_flow_history() {
        while (!m_flows.empty()) pop_flow();
    }
    size_t get_flow_count() const { return m_flows.size(); }

    // The chip path: the facade's project path with the chip's name as its
    // file name. A chip entry without a chip is an internal error.
    void establish_chip_path(CMP_FACADE const* facade, CDB_CHIP_DB_ENTRY const* chip_entry);

    CDB_ATOM_NETLIST* m_atom_netlist = nullptr;
    DEV_DIE_INFO* m_die_info = nullptr;
    const DEV_PAD_INFO* m_pad_info = nullptr;
    const DEV_PKG_INFO* m_pkg_info = nullptr;
    std::string m_device_name;
    std::string m_part_name;
    FIO_PATH m_chip_path;

  private:
    std::list<std::unique_ptr<ASMDBG_DEBUG_FLOW>> m_flows;
};
