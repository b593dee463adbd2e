// The configuration-translation driver's run record (see u2b2_director.h).
#include "platform/u2b2/u2b2_director.h"

#include <mutex>

namespace {

// Three work overloads funnel into one helper that appends a chip pointer and a stage string to a
// single list, which the static accessors copy out or empty. Both reading and writing hold the
// record's mutex. The chip pointer is stored without being dereferenced.
struct U2B2_RUN_RECORD {
    std::mutex m_mutex;
    std::vector<U2B2_DIRECTOR_RUN> m_runs;
};
U2B2_RUN_RECORD& u2b2_run_record() {
    // A function-local static is initialised once even when threads race here, and the heap object
    // stays usable during static destruction.
    static U2B2_RUN_RECORD* const s_record = new U2B2_RUN_RECORD;  // never destroyed
    return *s_record;
}

}  // namespace

U2B2_DIRECTOR_ARGS* U2B2_DIRECTOR_ARGS::get_post_fit_args() { return new U2B2_DIRECTOR_ARGS("post_fit"); }

namespace {
bool u2b2_record_run(CDB_CHIP_DB_ENTRY const* chip, U2B2_DIRECTOR_ARGS const* args) {
    U2B2_RUN_RECORD& record = u2b2_run_record();
    std::lock_guard<std::mutex> const lock(record.m_mutex);
    // The stage is copied, so the caller may delete its arguments afterwards.
    record.m_runs.push_back(U2B2_DIRECTOR_RUN{chip, args != nullptr ? args->get_stage() : std::string()});
    return true;
}
}  // namespace

bool U2B2_DIRECTOR::work(CDB_CHIP_DB_ENTRY& chip, U2B2_DIRECTOR_ARGS const* args) {
    return u2b2_record_run(&chip, args);
}

bool U2B2_DIRECTOR::work(CDB_CHIP_DB_ENTRY* chip, U2B2_DIRECTOR_ARGS const& args) {
    return u2b2_record_run(chip, &args);
}

bool U2B2_DIRECTOR::work(CDB_CHIP_DB_ENTRY* chip) { return u2b2_record_run(chip, nullptr); }

std::vector<U2B2_DIRECTOR_RUN> U2B2_DIRECTOR::get_runs() {
    U2B2_RUN_RECORD& record = u2b2_run_record();
    std::lock_guard<std::mutex> const lock(record.m_mutex);
    // The copy is made under the lock; later runs or clears do not alter it.
    return record.m_runs;
}

void U2B2_DIRECTOR::clear_runs() {
    U2B2_RUN_RECORD& record = u2b2_run_record();
    std::lock_guard<std::mutex> const lock(record.m_mutex);
    record.m_runs.clear();
}
