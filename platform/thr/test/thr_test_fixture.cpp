// The fixture library of the loader tests (thr_drl_test.cpp): two functions
// found by name with thr_drl_find_function.
#include "platform/ksym/ksym.h"

extern "C" {

__attribute__((visibility("default"))) int thr_test_fixture_answer(int x) { return 42 + x; }

// Interns `name` in the namespace named `ns` and returns the symbol's id.
__attribute__((visibility("default"))) unsigned thr_test_fixture_intern(const char* ns, const char* name) {
    return KSYM::use(KSYM::use_namespace(ns), name).get_id();
}

}  // extern "C"
