// The unshipped-data directory: from the environment, else beside the platform library.
#include "platform/genv/gen_data_path.h"
#include "platform/genv/gen_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets a data-directory variable (DD_UNSHIPPED_DATA_DIR unless named) for
// one test and restores what was there.
class SCOPED_DATA_DIR {
  public:
    // A null value removes the variable, while "" sets it to empty, so tests can tell the two
    // apart. The variable's name is kept as a pointer and must outlive the object.
    explicit SCOPED_DATA_DIR(const char* value, const char* variable = "DD_UNSHIPPED_DATA_DIR") : m_variable(variable) {
        // The old value is copied before the change, since setenv may overwrite or release the
        // text getenv returned.
        if (const char* old = std::getenv(m_variable)) m_old = old;
        if (value != nullptr)
            setenv(m_variable, value, 1);
        else
            unsetenv(m_variable);
    }
    ~SCOPED_DATA_DIR() {
        if (m_old)
            setenv(m_variable, m_old->c_str(), 1);
        else
            unsetenv(m_variable);
    }

  private:
    const char* m_variable;
    // Without a value the variable did not exist before; an empty string means it was set but
    // empty. The destructor needs the difference to restore the right state.
    std::optional<std::string> m_old;
};

TEST(GenDataPath, EnvironmentNamesTheDirectoryFolded) {
    // The path holds a doubled slash, a step down and back up ("x/.."), and a slash at the end;
    // all three must be gone from the answer.
    SCOPED_DATA_DIR dir("/tmp/data//x/../unshipped/");
    EXPECT_EQ(gen_get_unshipped_data_fullpath(), "/tmp/data/unshipped");
}

TEST(GenDataPath, DefaultIsBesideThePlatformLibrary) {
    // Unset and set-but-empty must behave alike. The cast gives both list elements the same type,
    // which the loop needs to deduce one.
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        SCOPED_DATA_DIR dir(value);
        std::string const path = gen_get_unshipped_data_fullpath();
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(path.front(), '/');
        EXPECT_EQ(path.substr(path.size() - std::string("/unshipped").size()), "/unshipped");
    }
}

// The computed-database folders of models and of their debug side data.
TEST(GenDataPath, DatabaseFoldersFollowTheirOwnVariables) {
    struct CASE {
        const char* variable;
        std::string (*get)();
        const char* default_folder;
    };
    for (const CASE& c : {CASE{"DD_DDB_DATA_DIR", &gen_get_ddb_data_fullpath, "/ddb"},
                          CASE{"DD_DEBUG_DDB_DATA_DIR", &gen_get_debug_ddb_data_fullpath, "/ddb_debug"}}) {
        SCOPED_TRACE(c.variable);
        {
            // In a block of its own, so the variable is restored before the next object saves and
            // empties it.
            SCOPED_DATA_DIR dir("/tmp/models/./debug/", c.variable);
            EXPECT_EQ(c.get(), "/tmp/models/debug");
        }
        SCOPED_DATA_DIR dir("", c.variable);
        std::string const path = c.get();
        // Fatal because the next line subtracts these lengths: with a shorter path the unsigned
        // difference would wrap and substr would throw.
        ASSERT_GT(path.size(), std::string(c.default_folder).size());
        EXPECT_EQ(path.substr(path.size() - std::string(c.default_folder).size()), c.default_folder);
    }
}

TEST(GenEnv, SystemConsoleFolderEndsInASlash) {
    struct CASE {
        const char* value;
        const char* folder;
    };
    // A slash is added only when missing, so both spellings give one result. The default applies
    // to an unset and to an empty variable.
    const CASE cases[] = {{"/opt/console/bin", "/opt/console/bin/"},
                          {"/opt/console/bin/", "/opt/console/bin/"},
                          {"", "system_console/bin/"},
                          {nullptr, "system_console/bin/"}};
    for (CASE const& c : cases) {
        // Created anew for each row, so every row starts from the environment the test found.
        SCOPED_DATA_DIR scoped(c.value, "DD_SYSCON_BIN_DIR");
        EXPECT_EQ(gen_get_syscon_bin_path(), c.folder) << (c.value ? c.value : "(unset)");
    }
}

}  // namespace
