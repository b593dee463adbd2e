// What the plug-in's tests share: entries found by their plain names, as
// the shell finds them.
#pragma once

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The Qt warnings (and critical messages) printed since the running test
// started, in order.
std::vector<std::string> mdb_test_qt_warnings();

// The exported entry `name` of the loaded plug-in, as type FN.
template <typename FN>
FN mdb_test_entry(const char* name) {
    void* const entry = dlsym(RTLD_DEFAULT, name);
    EXPECT_NE(entry, nullptr) << name;
    return reinterpret_cast<FN>(entry);
}
