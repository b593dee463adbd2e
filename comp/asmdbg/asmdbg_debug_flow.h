// The debug flows of the assembler's debug command.
//
// Model
// -----
// A debug flow (ASMDBG_DEBUG_FLOW) is a named piece of debug work run on an
// opened project: the registry (ASMDBG_DEBUG_FLOW_SERVER) maps names to
// factories (ASMDBG_DEBUG_FLOW_FACTORY) that make flows, the debug entry
// (asmdbg_run_debug_flow) pushes each new flow onto the debug environment's
// history (ASMDBG_DEBUG_ENV), which owns it from then on, and runs it:
//
//     ASMDBG_DEBUG_FLOW* flow = ASMDBG_DEBUG_FLOW_SERVER::get_instance()->make_flow("fit_dump", {"-fit"});
//     ASMDBG_DEBUG_ENV::get_instance()->push_flow(flow);
//     flow->pre_run();
//     flow->run();
//     flow->post_run();
//
// Each flow owns the option reader built from its arguments (empty when it
// was made without). Flows, the registry and the environment run in one
// thread.
#pragma once

#include "comp/asmdbg/asmdbg_option_reader.h"

#include <list>
#include <memory>
#include <string>

class ASMDBG_DEBUG_FLOW {
  public:
    ASMDBG_DEBUG_FLOW() : m_options(std::make_unique<ASMDBG_OPTION_READER>()) {}
    explicit ASMDBG_DEBUG_FLOW(std::list<std::string> const& arguments)
        : m_options(std::make_unique<ASMDBG_OPTION_READER>(arguments)) {}
    virtual ~ASMDBG_DEBUG_FLOW() = default;
    ASMDBG_DEBUG_FLOW(ASMDBG_DEBUG_FLOW const&) = delete;
    ASMDBG_DEBUG_FLOW& operator=(ASMDBG_DEBUG_FLOW const&) = delete;

    virtual void reset() {}
    virtual void pre_run() {}
    virtual void run() = 0;
    virtual void post_run() {}

    const ASMDBG_OPTION_READER& get_options() const { return *m_options; }

  private:
    std::unique_ptr<ASMDBG_OPTION_READER> m_options;
};

class ASMDBG_DEBUG_FLOW_FACTORY {
  public:
    virtual ~ASMDBG_DEBUG_FLOW_FACTORY() = default;
    // A new flow without arguments, or built from `arguments`; the caller owns
    // it. The base's bodies are the internal error of a factory that makes no
    // flows.
    virtual ASMDBG_DEBUG_FLOW* make_obj() = 0;
    virtual ASMDBG_DEBUG_FLOW* make_obj(std::list<std::string> const& arguments);
};
