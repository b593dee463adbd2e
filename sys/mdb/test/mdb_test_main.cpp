// The one QApplication of the plug-in's tests (offscreen), made by a test
// environment, and the folders the tests find the stand-ins in.
#include "sys/mdb/test/mdb_test_env.h"

#include "platform/fio/test/fio_temp_dir.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <memory>

// The leak checker (sanitizer builds) ignores what the Qt offscreen platform
// makes and never frees at exit: its screen and the objects hanging off it
// (the same list as lsan_qt_offscreen.supp, which the shell host's test uses).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libqoffscreen.so\nleak:QScreen::QScreen\nleak:QGuiApplicationPrivate::createPlatformIntegration\n";
}

namespace {

class MDB_QT_ENVIRONMENT : public ::testing::Environment {
  public:
    void SetUp() override {
        // A death test's child inherits what its test set; keep it.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        setenv("DD_LIBRARY_PATH", MDB_TEST_SERVICE_DIR, 0);
        setenv("DD_SYSCON_BIN_DIR", MDB_TEST_SYSCON_DIR, 0);
        // The shell's stored settings go to a folder of this run, never the user's.
        if (std::getenv("DD_SHELL_SETTINGS_DIR") == nullptr) {
            m_settings = std::make_unique<FIO_TEMP_DIR>("mdb_shell_settings");
            setenv("DD_SHELL_SETTINGS_DIR", m_settings->string().c_str(), 1);
        }
        m_app = std::make_unique<QApplication>(m_argc, m_argv);
    }
    void TearDown() override {
        m_app.reset();
        if (m_settings) unsetenv("DD_SHELL_SETTINGS_DIR");
        m_settings.reset();
    }

  private:
    int m_argc = 1;
    char m_name[16] = "project_ui_test";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_app;
    std::unique_ptr<FIO_TEMP_DIR> m_settings;
};

::testing::Environment* const s_environment = ::testing::AddGlobalTestEnvironment(new MDB_QT_ENVIRONMENT);

}  // namespace
