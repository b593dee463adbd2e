#include "db/u2b2_generic/u2b2_generic_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace U2B2_GENERIC;

std::vector<std::string> names(const KSYM_PATH& path) {
    std::vector<std::string> out;
    for (KSYM s : path.m_elements) {
        EXPECT_EQ(s.get_namespace(), KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>::get_namespace_symbol());
        out.emplace_back(s.cname());
    }
    return out;
}

// Every separator splits and empty pieces stay.
TEST(U2b2GenericUtils, ReadPathKeepsEmptyPieces) {
    struct CASE {
        const char* text;
        const char* separators;
        std::vector<std::string> expected;
    };
    const CASE cases[] = {
        {"a/b/c", "/", {"a", "b", "c"}}, {"/a", "/", {"", "a"}}, {"", "/", {""}},
        {"a//b", "/", {"a", "", "b"}},   {"a/", "/", {"a", ""}}, {"a.b/c", "/.", {"a", "b", "c"}},
        {"a.b", "/", {"a.b"}},
    };
    for (const CASE& c : cases) EXPECT_EQ(names(UTILS::read_path(c.text, c.separators)), c.expected) << c.text;
}

TEST(U2b2GenericUtils, ColumnTextsConvertToTheirElements) {
    struct CASE {
        const char* text;
        unsigned number;
        bool flag;
    };
    const CASE cases[] = {
        {"12", 12, false},  {"  7x", 7, false}, {"x7", 0, false},         {"", 0, false},
        {"-3", 0, false},   {"+3", 0, false},   {"4294967296", 0, false}, {"true", 0, true},
        {"TRUE", 0, false}, {"1", 1, false},    {"true ", 0, false},
    };
    const UTILS::CONVERT_FROM_STRING from;
    for (const CASE& c : cases) {
        unsigned number = 99;
        bool flag = !c.flag;
        from(c.text, number);
        from(c.text, flag);
        EXPECT_EQ(number, c.number) << '"' << c.text << '"';
        EXPECT_EQ(flag, c.flag) << '"' << c.text << '"';
    }
    KSYM_SCOPED_SYMBOL<REGISTER_NAMESPACE> reg;
    from("r0", reg);
    EXPECT_STREQ(reg.cname(), "r0");
    EXPECT_EQ(UTILS::CONVERT_TO_STRING()(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>("lab")), "lab");
    EXPECT_EQ(to_upper("lab_cell9"), "LAB_CELL9");
}

}  // namespace
