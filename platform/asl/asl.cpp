// The assignment library stand-in (asl.h).
#include "platform/asl/asl.h"

#include <sys/stat.h>

#include <mutex>

namespace {

// Answers the back-annotation queries without doing any back-annotation. Every query locks one
// process-wide state, records its arguments, and returns the answer set beforehand or, if there is
// none, a simple default. A test sets answers first, runs the code that makes the queries, then
// reads the recorded calls; a reset clears both for the next test.
struct ASL_STATE {
    std::mutex mutex;
    ASL_STAND_IN_ANSWERS answers;
    std::vector<ASL_STAND_IN_CALL> calls;
};

ASL_STATE& asl_state() {
    static ASL_STATE* state = new ASL_STATE();  // never destroyed: callable from exit-time code
    return *state;
}

// Building a std::string from a null pointer is undefined, so null becomes an empty text. A
// recorded call therefore does not tell the two apart.
std::string text_of(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

// The caller must already hold the mutex. The values are given by position, in the field order of
// ASL_STAND_IN_CALL.
void record(ASL_STATE& state, const char* function, const char* path, const char* revision, const char* project,
            const char* exe, unsigned mask) {
    state.calls.push_back({function, text_of(path), text_of(revision), text_of(project), text_of(exe), mask});
}

// stat follows symbolic links, so a link to a folder counts as one.
bool is_directory(const char* path) {
    struct stat info {};
    return path != nullptr && *path != '\0' && ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

int asl_can_back_annotate(const char* project_path, const char* revision, const char* project, const char* exe) {
    ASL_STATE& state = asl_state();
    std::lock_guard<std::mutex> lock(state.mutex);
    record(state, "asl_can_back_annotate", project_path, revision, project, exe, 0);
    // Tests whether an answer was set, not its value, so an answer of 0 is returned as well.
    if (state.answers.can_back_annotate) return *state.answers.can_back_annotate;
    return is_directory(project_path) ? 1 : 0;
}

int asl_back_annotate(const char* project_path, const char* revision, const char* project, const char* exe,
                      unsigned mask) {
    ASL_STATE& state = asl_state();
    std::lock_guard<std::mutex> lock(state.mutex);
    record(state, "asl_back_annotate", project_path, revision, project, exe, mask);
    // A set answer wins even over an empty mask. Without one, mask 0 gives 6 before the folder is
    // looked at.
    if (state.answers.back_annotate) return *state.answers.back_annotate;
    if (mask == 0) return 6;
    return is_directory(project_path) ? 1 : 0;
}

bool asl_supports_delay_chain_back_annotation(const char* project_path, const char* revision, const char* project,
                                              const char* exe) {
    ASL_STATE& state = asl_state();
    std::lock_guard<std::mutex> lock(state.mutex);
    record(state, "asl_supports_delay_chain_back_annotation", project_path, revision, project, exe, 0);
    return state.answers.supports_delay_chains.value_or(false);
}

void asl_stand_in_set_answers(const ASL_STAND_IN_ANSWERS& answers) {
    ASL_STATE& state = asl_state();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Replaces all answers at once: one left unset returns to its default. Recorded calls are
    // kept.
    state.answers = answers;
}

std::vector<ASL_STAND_IN_CALL> asl_stand_in_calls() {
    ASL_STATE& state = asl_state();
    std::lock_guard<std::mutex> lock(state.mutex);
    // The copy is made while the lock is held, so later queries do not change what the caller got.
    return state.calls;
}

void asl_stand_in_reset() {
    ASL_STATE& state = asl_state();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.answers = {};
    state.calls.clear();
}
