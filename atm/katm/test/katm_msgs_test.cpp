/*
 * Checks the message table in katm_msgs.def against the message service and against the functions
 * that build messages. The table test expands the .def into rows and compares them with what is
 * registered. The other tests call message functions, read back id, kind and text, and post into
 * the captured list. The index of suppressed ids is shared by the tests, which is why the fixture
 * clears it on both sides. A returned message belongs to its caller, hence the unique_ptr around
 * each one.
 */
#include "atm/katm/katm_msgs.h"

#include "platform/cfg/cfg.h"
#include "platform/msg/msg.h"
#include "platform/msg/test/msg_test_scope.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Quiet captured messages, and no id suppressed before or after a test.
class KatmMsgs : public MSG_TEST_SCOPE {
  protected:
    void SetUp() override {
        MSG_TEST_SCOPE::SetUp();
        MSG_INDEX::get_default_index().clear();
    }
    void TearDown() override {
        MSG_INDEX::get_default_index().clear();
        MSG_TEST_SCOPE::TearDown();
    }
};

// One row per message function: what the whole table must hold.
struct KATM_MSG_CASE {
    const char* name;
    char kind;
    unsigned id;
    int args;
    const char* text;
};
// Each KATM_MSG line of the .def becomes one row, so the macro has to be defined before the
// include. #kind[0] is the first letter of the kind: E gives "E"[0], which is 'E'.
constexpr KATM_MSG_CASE s_table[] = {
#define KATM_MSG(kind, name, id, args, text) {#name, #kind[0], id, args, text},
#include "atm/katm/katm_msgs.def"
#undef KATM_MSG
};

TEST_F(KatmMsgs, EveryRowIsRegisteredWithItsKindAndCarriesItsTrailer) {
    EXPECT_EQ(std::size(s_table), 74u);
    for (auto const& row : s_table) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(row.id == 12882 || row.id == 16579 || row.id == 18414 || (row.id >= 39000 && row.id <= 39100));
        int const kind_code = row.kind == 'E' ? 0 : row.kind == 'I' ? 1 : 2;
        EXPECT_EQ(msg_registered_kind(row.id), kind_code);
        std::string const text = row.text;
        // For kind E and name INVALID_PROJECT_NAME the trailer is "/EKATM_INVALID_PROJECT_NAME".
        std::string const trailer = std::string("/") + row.kind + "KATM_" + row.name;
        // Must stop the test: with a text shorter than its trailer, the unsigned subtraction below
        // would wrap and substr would throw.
        ASSERT_GE(text.size(), trailer.size());
        EXPECT_EQ(text.substr(text.size() - trailer.size()), trailer);
        // Checks both directions: a row with args 1 must contain %1!s! and must not contain %2!s!.
        for (int n = 1; n <= 2; ++n) {
            bool const has = text.find("%" + std::to_string(n) + "!s!") != std::string::npos;
            EXPECT_EQ(has, n <= row.args) << "placeholder " << n;
        }
    }
    auto const reg = MSG_KATM::get_registration();
    ASSERT_EQ(reg.count, std::size(s_table));
    // Strictly ascending, so a duplicate id fails here too.
    for (size_t i = 1; i < reg.count; ++i) EXPECT_LT(reg.ids[i - 1], reg.ids[i]);
    EXPECT_EQ(reg.ids[0], 12882u);
    EXPECT_EQ(reg.ids[reg.count - 1], 39100u);
}

TEST_F(KatmMsgs, FunctionsBuildTheirTextArgumentsAndId) {
    std::unique_ptr<MSG_E> e(MSG_KATM::E::INVALID_PROJECT_NAME("a b"));
    EXPECT_EQ(e->get_id(), 39004u);
    EXPECT_EQ(e->get_kind(), MSG_KIND_ERROR);
    EXPECT_EQ(e->get_text(),
              "Project name \"a b\" specified for Compiler Database Interface (design_db_tool) contains invalid "
              "characters/EKATM_INVALID_PROJECT_NAME");

    std::unique_ptr<MSG_W> w(MSG_KATM::W::NEW_PROJECT_PATH_CHANGED("old", "new"));
    // The user text leaves out the trailer that get_text appends.
    EXPECT_EQ(w->get_user_text(), "New project path old was changed to new");
    EXPECT_EQ(w->get_id(), 39029u);

    std::unique_ptr<MSG_I> i(MSG_KATM::I::PROCESSED_MIF_CONTENT("/p/a.mif"));
    EXPECT_EQ(i->get_text(), "Processed Memory Initialization File /p/a.mif/IKATM_PROCESSED_MIF_CONTENT");
    EXPECT_EQ(i->post(), 1);
    auto const captured = msg_capture_messages();
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0].id, 39025u);
    EXPECT_EQ(captured[0].kind, MSG_KIND_INFO);
}

TEST_F(KatmMsgs, SuppressedInformationAndWarningsAreNullMessages) {
    // Suppression comes before the calls because the message function itself picks the null
    // object, as the casts below show.
    MSG_INDEX::get_default_index().suppress(39023);
    MSG_INDEX::get_default_index().suppress(39024);
    std::unique_ptr<MSG_W> w(MSG_KATM::W::MIF_NOT_FOUND("x.mif"));
    std::unique_ptr<MSG_I> i(MSG_KATM::I::MIFS_PROCESSED());
    EXPECT_NE(dynamic_cast<MSG_W_NULL*>(w.get()), nullptr);
    EXPECT_NE(dynamic_cast<MSG_I_NULL*>(i.get()), nullptr);
    EXPECT_TRUE(w->get_text().empty());
    EXPECT_EQ(w->post(), 0);
    EXPECT_EQ(i->post(), 0);
    EXPECT_TRUE(msg_capture_messages().empty());

    // The setting-driven list is honoured too.
    cfg_set_value("msg_suppressed_ids", "16579");
    std::unique_ptr<MSG_W> s(MSG_KATM::W::INCOMPATIBLE_WITH_KHD());
    EXPECT_EQ(s->post(), 0);
    // The fixture's own hooks clear the index, not this setting, so it is removed here.
    cfg_clear_value("msg_suppressed_ids");
}

TEST_F(KatmMsgs, ErrorsAreNeverSuppressed) {
    MSG_INDEX::get_default_index().suppress(39005);
    std::unique_ptr<MSG_E> e(MSG_KATM::E::PROJECT_NAME_REQUIRED());
    EXPECT_EQ(e->post(), 1);
    auto const captured = msg_capture_messages();
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0].user_text, "Specify a project for Compiler Database Interface (design_db_tool)");
}

TEST_F(KatmMsgs, DebugMessagesCarryTheModuleAndLevel) {
    // Without a level argument the message gets level 2; the other form takes the level first.
    std::unique_ptr<MSG_D> d(MSG_KATM::DEBUG_MSG("Reseting Facade's part_enum to %s", "P1"));
    EXPECT_EQ(d->get_module_tag(), "KATM");
    EXPECT_EQ(d->get_level(), MSG_D_LEVEL_2);
    EXPECT_EQ(d->get_text(), "Reseting Facade's part_enum to P1");
    std::unique_ptr<MSG_D> d3(MSG_KATM::DEBUG_MSG(MSG_D_LEVEL_3, "%d files", 4));
    EXPECT_EQ(d3->get_level(), MSG_D_LEVEL_3);
    EXPECT_EQ(d3->get_text(), "4 files");
}

}  // namespace
