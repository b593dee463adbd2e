// The report store behind RDB_REPORT_GEN_JSON: set reports, fixture
// revisions and the generated panel.
#include "platform/rdb/rdb_report_gen_json.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Checks the store through its public queries: reports set and replaced, the built-in fixtures,
// the generated names, and the identity of the values answered. The store is shared by the whole
// process, so the tests that set reports clear them at the end.
TEST(RdbReportGenJson, AnswersTheReportsSetAndNullOtherwise) {
    rdb_set_report("top", {{"panels", {"Summary"}}}, {{"Summary", {{"rows", 3}}}});
    const RDB_REPORT_GEN_JSON gen;
    EXPECT_EQ(*gen.get_json_toc("top"), nlohmann::json({{"panels", {"Summary"}}}));
    EXPECT_EQ(*gen.get_json_panel("top", "Summary"), nlohmann::json({{"rows", 3}}));
    EXPECT_TRUE(gen.get_json_panel("top", "Other")->is_null());
    EXPECT_TRUE(gen.get_json_toc("other")->is_null());
    // The second report replaces the first as a whole. Its null panels argument yields no panels,
    // so the old "Summary" must be gone rather than merged in.
    rdb_set_report("top", {{"panels", nlohmann::json::array()}}, nlohmann::json());
    EXPECT_TRUE(gen.get_json_panel("top", "Summary")->is_null());
    rdb_clear_reports();
    EXPECT_TRUE(gen.get_json_toc("top")->is_null());
}

TEST(RdbReportGenJson, FixtureRevisions) {
    const RDB_REPORT_GEN_JSON gen;
    EXPECT_THROW(gen.get_json_toc("rdb_fixture_runtime_error"), SWIG_RUNTIME_ERROR);
    EXPECT_THROW(gen.get_json_panel("rdb_fixture_value_error", "p"), SWIG_VALUE_ERROR);
    EXPECT_THROW(gen.get_json_toc("rdb_fixture_std_error"), std::runtime_error);
    EXPECT_EQ(gen.get_json_toc("rdb_fixture_unsorted")->dump(),
              R"({"alpha":-7,"mid":{"a":"ä","m":[true,null,2.5],"z":1},"panels":["Fitter Summary","Résumé"],)"
              R"("zeta":"Überschrift – 概要"})");
    // The query itself succeeds; the exception comes from dump() meeting the invalid bytes.
    EXPECT_THROW(gen.get_json_toc("rdb_fixture_bad_utf8")->dump(), nlohmann::json::type_error);
}

TEST(RdbReportGenJson, GeneratedPanelSizeComesFromItsName) {
    const RDB_REPORT_GEN_JSON gen;
    EXPECT_EQ(gen.get_json_panel("any", "rdb_generated_4")->at("rows").size(), 4u);
    EXPECT_EQ(gen.get_json_panel("any", "rdb_generated_0")->at("rows").size(), 0u);
    // In turn: no digits, no number, a sign, trailing text, a value too large for the type, and
    // one above the maximum. Each falls through to the lookup of the unset revision "any" and so
    // answers null.
    for (const char* name : {"rdb_generated_", "rdb_generated_x", "rdb_generated_-1", "rdb_generated_4x",
                             "rdb_generated_99999999999999999999999", "rdb_generated_50000001"}) {
        EXPECT_TRUE(gen.get_json_panel("any", name)->is_null()) << name;
    }
}

// A query answers the store's value itself: the generated panel of one size
// is made once, and a report set again leaves the values handed out before.
TEST(RdbReportGenJson, AnswersTheStoredValueWithoutACopy) {
    const RDB_REPORT_GEN_JSON gen;
    const RDB_JSON_VALUE first = gen.get_json_panel("a", "rdb_generated_5");
    // Comparing shared pointers compares addresses, not contents. Revisions "a" and "b" get the
    // same object because the kept panel is identified by its size alone.
    EXPECT_EQ(gen.get_json_panel("b", "rdb_generated_5"), first);
    EXPECT_EQ(gen.get_json_panel("a", "rdb_generated_6")->at("rows").size(), 6u);
    // Asking for six rows replaced the kept panel; the five-row one lives on through this pointer.
    EXPECT_EQ(first->at("rows").size(), 5u);
    rdb_set_report("top", nlohmann::json::object(), {{"Summary", {{"rows", 1}}}});
    const RDB_JSON_VALUE summary = gen.get_json_panel("top", "Summary");
    EXPECT_EQ(gen.get_json_panel("top", "Summary"), summary);
    rdb_set_report("top", nlohmann::json::object(), {{"Summary", {{"rows", 2}}}});
    EXPECT_EQ(*summary, nlohmann::json({{"rows", 1}}));
    EXPECT_EQ(*gen.get_json_panel("top", "Summary"), nlohmann::json({{"rows", 2}}));
    rdb_clear_reports();
}

}  // namespace
