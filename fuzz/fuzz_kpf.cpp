// The project file ("<project>.kpf"), read when a project opens. Whatever
// the file holds, reading answers; a file that reads is written back and
// reads back to the same revisions; the project opens on it exactly when it
// reads, lists its revisions and can switch to each.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_harness.h"
#include "platform/acf/acf_manager.h"
#include "platform/acf/acf_project_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    const std::filesystem::path& dir = FUZZ::scratch_dir();
    const std::string kpf = (dir / "top.kpf").string();
    FUZZ::write_file(kpf, data, size);
    FUZZ::write_file(dir / "top.ksf", std::string_view("FAMILY=Jadeon\n"));

    ACF_PROJECT_FILE project;
    std::string error;
    const bool reads = acf_read_project_file(kpf, project, error);
    if (reads) {
        if (project.revisions.empty() || project.revisions.size() > ACF_PROJECT_FILE_MAX_REVISIONS)
            FUZZ::fault("a project file read with a revision count out of bounds");
        const std::string copy = (dir / "copy.kpf").string();
        if (!acf_write_project_file(copy, project, error))
            FUZZ::fault("a project file read cannot be written: " + error);
        ACF_PROJECT_FILE again;
        if (!acf_read_project_file(copy, again, error)) FUZZ::fault("a written project file cannot be read: " + error);
        if (again.revisions != project.revisions || again.active != project.active)
            FUZZ::fault("a project file reads back to other revisions");
    } else if (error.empty()) {
        FUZZ::fault("a refused project file without an error");
    }

    ACF_REVISION_MANAGER* acf = ACF_MANAGER::get_acf_manager();
    acf->close_project();
    acf->set_bypass_project_open_failure_status(true);  // revisions without a settings file open empty
    const bool opened = acf->open_project(dir.string(), "top", "", false, true, true, true, true, true);
    if (opened != reads)
        FUZZ::fault("the project opens on a project file that does not read, or fails on one that does");
    if (opened) {
        const std::vector<std::string> revisions = acf->get_list_of_revisions_for_project();
        if (revisions != project.revisions || acf->get_active_revision_name() != project.active)
            FUZZ::fault("the open project lists other revisions than its file");
        for (size_t i = 0; i < revisions.size() && i < 8; ++i)
            if (!acf->set_active_revision_name(revisions[i], true, true))
                FUZZ::fault("cannot switch to a listed revision");
    }
    acf->close_project();
    acf->set_bypass_project_open_failure_status(false);
    return 0;
}
