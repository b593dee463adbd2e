// The empty debug flow ("ASMDBG_CUSTOM_DEBUG_FLOW", alias "custom"): every
// step does nothing.
#pragma once

#include "comp/asmdbg/asmdbg_debug_flow.h"

// Supplies a flow whose steps do nothing and the factory that makes it. Arguments still go to the
// base class, so the flow's options can be read although no step uses them.
class ASMDBG_CUSTOM_DEBUG_FLOW : public ASMDBG_DEBUG_FLOW {
  public:
    using ASMDBG_DEBUG_FLOW::ASMDBG_DEBUG_FLOW;
    void reset() override {}
    void pre_run() override {}
    void run() override {}
    void post_run() override {}
};

class ASMDBG_CUSTOM_DEBUG_FLOW_FACTORY : public ASMDBG_DEBUG_FLOW_FACTORY {
  public:
    ASMDBG_DEBUG_FLOW* make_obj() override { return new ASMDBG_CUSTOM_DEBUG_FLOW(); }
    ASMDBG_DEBUG_FLOW* make_obj(std::list<std::string> const& arguments) override {
        return new ASMDBG_CUSTOM_DEBUG_FLOW(arguments);
    }
};
