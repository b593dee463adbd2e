// The registry of debug flows.
#include "comp/asmdbg/asmdbg_debug_flow_server.h"

#include "comp/asmdbg/asmdbg_custom_debug_flow.h"
#include "comp/asmdbg/asmdbg_fit_dump_flow.h"
#include "comp/asmdbg/asmdbg_sys.h"

#include <set>

namespace {
// Keeps a map from names to factories, in which several names may hold the same pointer, and turns
// a name into a new flow by asking its factory. The constructor registers each built-in flow under
// its long name before the short alias, because an alias can only be made from a registered name.
// As pointers are shared, a factory is deleted only when no name holds it or when the whole
// registry goes.
ASMDBG_UNIT_REGISTRATION const s_registration("ASMDBG");
}  // namespace

ASMDBG_DEBUG_FLOW_SERVER* ASMDBG_DEBUG_FLOW_SERVER::get_instance() {
    static ASMDBG_DEBUG_FLOW_SERVER* s_instance = nullptr;
    if (s_instance == nullptr) s_instance = new ASMDBG_DEBUG_FLOW_SERVER();
    return s_instance;
}

ASMDBG_DEBUG_FLOW_SERVER::ASMDBG_DEBUG_FLOW_SERVER() {
    add_force_dbg_flow_factory(new ASMDBG_CUSTOM_DEBUG_FLOW_FACTORY(), "ASMDBG_CUSTOM_DEBUG_FLOW");
    duplicate_flow_factory("ASMDBG_CUSTOM_DEBUG_FLOW", "custom");
    add_force_dbg_flow_factory(new ASMDBG_FIT_DUMP_FLOW_FACTORY(), "ASMDBG_FIT_DUMP_FLOW");
    duplicate_flow_factory("ASMDBG_FIT_DUMP_FLOW", "fit_dump");
}

ASMDBG_DEBUG_FLOW_SERVER::~ASMDBG_DEBUG_FLOW_SERVER() {
    // The set folds aliases together: the four names registered by the constructor hold two
    // factories, so two deletes follow, not four.
    std::set<ASMDBG_DEBUG_FLOW_FACTORY*> distinct;
    for (auto const& [name, factory] : m_factories) distinct.insert(factory);
    m_factories.clear();
    for (ASMDBG_DEBUG_FLOW_FACTORY* factory : distinct) delete factory;
}

bool ASMDBG_DEBUG_FLOW_SERVER::add_dbg_flow_factory(ASMDBG_DEBUG_FLOW_FACTORY* factory, std::string const& name) {
    if (m_factories.count(name) != 0) return false;
    m_factories[name] = factory;
    return true;
}

void ASMDBG_DEBUG_FLOW_SERVER::add_force_dbg_flow_factory(ASMDBG_DEBUG_FLOW_FACTORY* factory, std::string const& name) {
    auto const found = m_factories.find(name);
    if (found == m_factories.end()) {
        m_factories[name] = factory;
        return;
    }
    ASMDBG_DEBUG_FLOW_FACTORY* const previous = found->second;
    // The name must take the new factory before the old one is released, because release_if_unused
    // scans the map and would otherwise still find the old pointer under this name.
    found->second = factory;
    if (previous != factory) release_if_unused(previous);
}

bool ASMDBG_DEBUG_FLOW_SERVER::duplicate_flow_factory(std::string const& name, std::string const& alias) {
    auto const found = m_factories.find(name);
    if (found == m_factories.end()) return false;
    ASMDBG_DEBUG_FLOW_FACTORY* const factory = found->second;
    if (name == alias) return true;
    add_force_dbg_flow_factory(factory, alias);
    return true;
}

ASMDBG_DEBUG_FLOW* ASMDBG_DEBUG_FLOW_SERVER::make_flow(std::string const& name) const {
    auto const found = m_factories.find(name);
    return found != m_factories.end() ? found->second->make_obj() : nullptr;
}

ASMDBG_DEBUG_FLOW* ASMDBG_DEBUG_FLOW_SERVER::make_flow(std::string const& name,
                                                       std::list<std::string> const& arguments) const {
    auto const found = m_factories.find(name);
    return found != m_factories.end() ? found->second->make_obj(arguments) : nullptr;
}

void ASMDBG_DEBUG_FLOW_SERVER::release_if_unused(ASMDBG_DEBUG_FLOW_FACTORY* factory) {
    // There is no reference count; the map itself tells whether an alias still needs the factory.
    for (auto const& [name, held] : m_factories)
        if (held == factory) return;
    delete factory;
}
