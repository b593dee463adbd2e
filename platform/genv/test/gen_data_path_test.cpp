// The unshipped-data directory: from the environment, else beside the platform library.
#include "platform/genv/gen_data_path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets DD_UNSHIPPED_DATA_DIR for one test and restores what was there.
class SCOPED_DATA_DIR {
  public:
    explicit SCOPED_DATA_DIR(const char* value) {
        if (const char* old = std::getenv("DD_UNSHIPPED_DATA_DIR")) m_old = old;
        if (value != nullptr)
            setenv("DD_UNSHIPPED_DATA_DIR", value, 1);
        else
            unsetenv("DD_UNSHIPPED_DATA_DIR");
    }
    ~SCOPED_DATA_DIR() {
        if (m_old)
            setenv("DD_UNSHIPPED_DATA_DIR", m_old->c_str(), 1);
        else
            unsetenv("DD_UNSHIPPED_DATA_DIR");
    }

  private:
    std::optional<std::string> m_old;
};

TEST(GenDataPath, EnvironmentNamesTheDirectoryFolded) {
    SCOPED_DATA_DIR dir("/tmp/data//x/../unshipped/");
    EXPECT_EQ(gen_get_unshipped_data_fullpath(), "/tmp/data/unshipped");
}

TEST(GenDataPath, DefaultIsBesideThePlatformLibrary) {
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        SCOPED_DATA_DIR dir(value);
        std::string const path = gen_get_unshipped_data_fullpath();
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(path.front(), '/');
        EXPECT_EQ(path.substr(path.size() - std::string("/unshipped").size()), "/unshipped");
    }
}

}  // namespace
