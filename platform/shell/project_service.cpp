// The suite's project library: the project open in the project manager as
// PROJ_PROJECT (see proj_project.h). Built twice: once with its function
// and once without (PROJECT_SERVICE_WITHOUT_FUNCTION), for the callers'
// tests of a library that lacks it. Each call is counted for the tests
// (project_service_call_count).
#include "platform/acf/acf_manager.h"
#include "platform/shell/proj_project.h"

#include <atomic>
#include <memory>

namespace {

std::atomic<int> s_call_count{0};

class PROJ_PROJECT_OF_ACF final : public PROJ_PROJECT {
  public:
    explicit PROJ_PROJECT_OF_ACF(ACF_REVISION_MANAGER const& acf) : m_acf(acf) {}
    std::string get_project_dir() const override { return m_acf.get_project_dir(); }
    std::string get_project_name() const override { return m_acf.get_project_name(); }
    // The manager opens a project under the name of its top-level entity.
    std::string get_top_level_entity_name() const override { return m_acf.get_project_name(); }
    std::string get_value(ACF_VARIABLE_TYPE_ENUM variable) const override {
        ACF_MGR_INPUT_PARAMETERS input;
        input.set_variable_type(variable);
        const char* value = m_acf.get_value(input);
        return value != nullptr ? value : "";
    }

  private:
    ACF_REVISION_MANAGER const& m_acf;
};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int project_service_call_count() { return s_call_count.load(); }

#ifndef PROJECT_SERVICE_WITHOUT_FUNCTION
__attribute__((visibility("default"))) PROJ_PROJECT* proj_dyn_impl_get_current() {
    ++s_call_count;
    ACF_REVISION_MANAGER* const acf = ACF_MANAGER::get_acf_manager();
    if (acf == nullptr || !acf->is_project_open()) return nullptr;
    static std::unique_ptr<PROJ_PROJECT_OF_ACF> s_project;
    s_project = std::make_unique<PROJ_PROJECT_OF_ACF>(*acf);
    return s_project.get();
}
#endif

}  // extern "C"
