// The one QApplication of the plug-in's tests (offscreen), made by a test
// environment, and the folders the tests find the stand-ins in.
#include "sys/mdb/test/mdb_test_env.h"

#include "platform/fio/test/fio_temp_dir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QtGlobal>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The leak checker (sanitizer builds) ignores what the Qt offscreen platform
// makes and never frees at exit: its screen and the objects hanging off it
// (the same list as lsan_qt_offscreen.supp, which the shell host's test uses).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libqoffscreen.so\nleak:QScreen::QScreen\nleak:QGuiApplicationPrivate::createPlatformIntegration\n";
}

namespace {

// The Qt warnings of the running test, printed as Qt prints them.
std::mutex s_qt_warnings_mutex;
std::vector<std::string> s_qt_warnings;
QtMessageHandler s_qt_previous_handler = nullptr;

void mdb_record_qt_message(QtMsgType type, QMessageLogContext const& context, QString const& text) {
    // The offscreen platform says so whenever a window's minimum size
    // changes or a window is raised ("This plugin does not support
    // propagateSizeHints()"): it has no window manager to tell, which is no
    // fault of the dialog's.
    bool const platform_note = text.startsWith(QLatin1String("This plugin does not support "));
    if ((type == QtWarningMsg || type == QtCriticalMsg) && !platform_note) {
        std::lock_guard<std::mutex> const lock(s_qt_warnings_mutex);
        s_qt_warnings.push_back(text.toStdString());
    }
    if (s_qt_previous_handler != nullptr) s_qt_previous_handler(type, context, text);
}

// Each test starts with no Qt warning recorded.
class MDB_QT_WARNINGS_LISTENER : public ::testing::EmptyTestEventListener {
    void OnTestStart(::testing::TestInfo const&) override {
        std::lock_guard<std::mutex> const lock(s_qt_warnings_mutex);
        s_qt_warnings.clear();
    }
};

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
        s_qt_previous_handler = qInstallMessageHandler(mdb_record_qt_message);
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

}  // namespace

std::vector<std::string> mdb_test_qt_warnings() {
    std::lock_guard<std::mutex> const lock(s_qt_warnings_mutex);
    return s_qt_warnings;
}

namespace {

::testing::Environment* const s_environment = ::testing::AddGlobalTestEnvironment(new MDB_QT_ENVIRONMENT);
bool const s_listening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new MDB_QT_WARNINGS_LISTENER);
    return true;
}();

}  // namespace
