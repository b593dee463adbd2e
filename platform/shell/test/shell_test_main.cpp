// The one QApplication of the shell's tests (offscreen), made by a test
// environment, and the folders the tests find the stand-ins in.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <memory>

// The leak checker (sanitizer builds) ignores what the Qt offscreen platform
// makes and never frees at exit.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libqoffscreen.so\nleak:QScreen::QScreen\nleak:QGuiApplicationPrivate::createPlatformIntegration\n";
}

namespace {

class SHELL_QT_ENVIRONMENT : public ::testing::Environment {
  public:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        setenv("DD_LIBRARY_PATH", SHELL_TEST_SERVICE_DIR, 0);
        m_app = std::make_unique<QApplication>(m_argc, m_argv);
    }
    void TearDown() override { m_app.reset(); }

  private:
    int m_argc = 1;
    char m_name[20] = "platform_shell_test";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_app;
};

::testing::Environment* const s_environment = ::testing::AddGlobalTestEnvironment(new SHELL_QT_ENVIRONMENT);

}  // namespace
