// The design-template platform manager (see plf_platform_manager.h).
#include "platform/shell/plf_platform_manager.h"

#include "platform/acf/acf_project_file.h"
#include "platform/shell/kui_frame.h"

#include <fstream>

namespace {

// Records every deployment request and, when set to accept, writes a minimal project. This one
// flag is shared by all manager objects and keeps its value until it is set again.
bool s_deploy_answer = true;

}  // namespace

bool PLF_PLATFORM_MANAGER::deploy_platform(std::string const* archive, std::string const* destination,
                                           std::string const* name, std::string const* revision) {
    auto const text = [](std::string const* value) { return value != nullptr ? *value : std::string(); };
    kui_record_request("deploy_platform " + text(archive) + " " + text(destination) + " " + text(name) + " " +
                       text(revision));
    // Refused calls are on record too, since recording comes first; a null archive or revision
    // alone does not refuse.
    if (!s_deploy_answer || destination == nullptr || name == nullptr) return false;
    std::string error;
    // The parts are joined without a separator, so "/w/" and "top" give "/w/top.kpf".
    if (!acf_write_project_file(*destination + *name + ".kpf", ACF_PROJECT_FILE{{*name}, *name}, error)) return false;
    std::ofstream(*destination + *name + ".ksf").flush();
    return true;
}

void plf_set_deploy_answer(bool answer) { s_deploy_answer = answer; }
