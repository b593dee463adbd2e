// The running tool module (see fstr.h): one process-wide value.
#include "platform/fstr/fstr.h"

#include <atomic>

namespace {

std::atomic<int> s_module{FSTR_MODULE_NONE};

}  // namespace

FSTR_MODULE_ENUM fstr_get_module_enum() { return static_cast<FSTR_MODULE_ENUM>(s_module.load()); }

void fstr_set_module_enum(FSTR_MODULE_ENUM module) { s_module.store(module); }
