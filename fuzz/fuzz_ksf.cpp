// The project settings file ("<revision>.ksf"), read when a project opens and
// read again on request. Whatever the file holds, opening answers and the
// values and assignments of the open project can be asked for; a project that opened stores
// its values, and what it stored reads back to the same values (storing
// again writes the same settings).
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/fuzz_harness.h"
#include "platform/acf/acf_manager.h"
#include "platform/acf/acf_variable_names.h"

namespace {

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    const std::filesystem::path& dir = FUZZ::scratch_dir();
    FUZZ::write_file(dir / "top.ksf", data, size);
    ACF_REVISION_MANAGER* acf = ACF_MANAGER::get_acf_manager();
    acf->close_project();
    if (!acf->open_project(dir.string(), "top", "top", false, true, true, true, true, true)) return 0;
    if (acf->read_lock(true)) {
        for (const ACF_VARIABLE_TYPE_ENUM variable : {ACF_VARIABLE_FAMILY, ACF_VARIABLE_DEVICE}) {
            ACF_MGR_INPUT_PARAMETERS in;
            in.set_variable_type(variable);
            const char* value = acf->get_value(in);
            if (value != nullptr) (void)std::string(value).size();
        }
        // Every assignment read answers what the dialogs ask of it.
        std::vector<ACF_ASSIGNMENT*> all;
        acf->get_assignment_coll(nullptr, all, true);
        std::string command;
        for (ACF_ASSIGNMENT const* a : all) {
            if (!a->is_global() && a->get_target().empty()) FUZZ::fault("an instance assignment without target");
            (void)a->get_file_category();
            (void)a->is_default_value();
            (void)a->is_legal();
            (void)a->get_variable_ui_name();
            a->get_variable_tcl_set_command(command, nullptr);
        }
        acf->read_unlock();
    }
    const std::string path = acf->get_settings_file_path();
    if (acf->store(false, false)) {
        const std::string stored = file_text(path);
        if (!acf->reread()) FUZZ::fault("a stored settings file cannot be read again");
        if (!acf->store(false, false)) FUZZ::fault("storing again failed");
        if (file_text(path) != stored)
            FUZZ::fault("the settings read back from a stored file differ from those stored");
    }
    acf->close_project();
    return 0;
}
