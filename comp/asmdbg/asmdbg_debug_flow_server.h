// The registry of debug flows: flow names (exact, case-sensitive) to the
// factories that make them. Several names may share a factory; the registry
// owns its factories and destroys each once.
//
// The registry knows four names from its creation: "ASMDBG_CUSTOM_DEBUG_FLOW"
// and "custom" (the empty flow), "ASMDBG_FIT_DUMP_FLOW" and "fit_dump" (the
// fit-dump flow).
//
//     ASMDBG_DEBUG_FLOW_SERVER* server = ASMDBG_DEBUG_FLOW_SERVER::get_instance();
//     std::unique_ptr<ASMDBG_DEBUG_FLOW> flow(server->make_flow("custom"));
//     server->make_flow("Custom");               // null: no such name
#pragma once

#include "comp/asmdbg/asmdbg_debug_flow.h"

#include <map>
#include <string>

class ASMDBG_DEBUG_FLOW_SERVER {
  public:
    // The registry, made on the first call (not under a lock) and kept until
    // the process ends.
    static ASMDBG_DEBUG_FLOW_SERVER* get_instance();
    ~ASMDBG_DEBUG_FLOW_SERVER();
    ASMDBG_DEBUG_FLOW_SERVER(ASMDBG_DEBUG_FLOW_SERVER const&) = delete;
    ASMDBG_DEBUG_FLOW_SERVER& operator=(ASMDBG_DEBUG_FLOW_SERVER const&) = delete;

    // Registers `factory` under `name` and takes it; false, nothing changed
    // and the factory left with the caller, when the name is registered.
    bool add_dbg_flow_factory(ASMDBG_DEBUG_FLOW_FACTORY* factory, std::string const& name);
    // Registers `factory` under `name`, replacing what the name held.
    void add_force_dbg_flow_factory(ASMDBG_DEBUG_FLOW_FACTORY* factory, std::string const& name);
    // Registers the factory of `name` also under `alias`; false when `name`
    // is not registered.
    bool duplicate_flow_factory(std::string const& name, std::string const& alias);
    // A new flow of that name (the caller owns it); null for an unknown name.
    ASMDBG_DEBUG_FLOW* make_flow(std::string const& name) const;
    ASMDBG_DEBUG_FLOW* make_flow(std::string const& name, std::list<std::string> const& arguments) const;
    bool has_flow(std::string const& name) const { return m_factories.count(name) != 0; }

  private:
    ASMDBG_DEBUG_FLOW_SERVER();
    // Destroys `factory` unless some name still refers to it.
    void release_if_unused(ASMDBG_DEBUG_FLOW_FACTORY* factory);

    std::map<std::string, ASMDBG_DEBUG_FLOW_FACTORY*> m_factories;
};
