// The assignment library: back-annotation of a fit's results into a
// project's settings (stand-in).
//
// Each call names the project by four texts: the project's full path (a
// directory ending in "/"), the revision name, the project name and the
// running program's name. The answers are the library's integer codes:
//
//     1   success
//     4   node-location back-annotation is not supported (asl_back_annotate)
//     6   illegal demotion type (asl_back_annotate)
//     any other value: failure
//
// This stand-in holds no fit results, so it copies nothing: it checks its
// arguments, records every call, and answers. By default
//   - asl_can_back_annotate answers 1 when the project path names an existing
//     directory, else 0;
//   - asl_back_annotate answers as asl_can_back_annotate would, except that a
//     mask of 0 (no demotion type) answers 6;
//   - asl_supports_delay_chain_back_annotation answers false.
// Tests can force the answers (asl_stand_in_set_answers) and read the calls
// made (asl_stand_in_calls); asl_stand_in_reset restores the defaults.
#pragma once

#include <optional>
#include <string>
#include <vector>

int asl_can_back_annotate(const char* project_path, const char* revision, const char* project, const char* exe);
int asl_back_annotate(const char* project_path, const char* revision, const char* project, const char* exe,
                      unsigned mask);
bool asl_supports_delay_chain_back_annotation(const char* project_path, const char* revision, const char* project,
                                              const char* exe);

// ---------------------------------------------------------------- stand-in hooks
struct ASL_STAND_IN_CALL {
    std::string function;  // "asl_can_back_annotate", "asl_back_annotate", ...
    std::string project_path;
    std::string revision;
    std::string project;
    std::string exe;
    unsigned mask = 0;  // asl_back_annotate only
};

struct ASL_STAND_IN_ANSWERS {
    std::optional<int> can_back_annotate;
    std::optional<int> back_annotate;
    std::optional<bool> supports_delay_chains;
};

void asl_stand_in_set_answers(const ASL_STAND_IN_ANSWERS& answers);
std::vector<ASL_STAND_IN_CALL> asl_stand_in_calls();
void asl_stand_in_reset();
