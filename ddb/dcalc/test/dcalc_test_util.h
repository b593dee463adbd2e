// Helpers of the delay-calculation tests.
#pragma once

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>

#include "ddb/dcalc/dcalc_bcm_timing_nets.h"
#include "ddb/dcalc/dcalc_timing_data.h"
#include "ddb/dcalc/dcalc_timing_modules_cache.h"
#include "platform/cfg/cfg.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/pdb/test/pdb_archive_test_fixture.h"
#include "ddb/dcalc/test/dcalc_read_error_test_util.h"
#include "tsm/tdb/tapi_timing_edge_delays.h"

// The timing quadruple (a, b, c, d) in its positions 0 to 3, and the check
// that two quadruples agree position by position.
inline DCALC_TIMING_DATA<float> dcalc_quad(float a, float b, float c, float d) {
    DCALC_TIMING_DATA<float> q;
    q[0] = a, q[1] = b, q[2] = c, q[3] = d;
    return q;
}
inline void dcalc_expect_quad(const DCALC_TIMING_DATA<float>& q, const DCALC_TIMING_DATA<float>& expected) {
    for (int i = 0; i < 4; ++i) EXPECT_EQ(q[i], expected[i]) << "position " << i;
}

// Sets a setting for the scope and re-reads the setting objects, then
// clears it again.
class DCALC_SCOPED_SETTING {
  public:
    DCALC_SCOPED_SETTING(const char* name, const char* value) : m_name(name) {
        cfg_set_value(name, value);
        cfg_refresh_all();
    }
    ~DCALC_SCOPED_SETTING() {
        cfg_clear_value(m_name);
        cfg_refresh_all();
    }
    DCALC_SCOPED_SETTING(const DCALC_SCOPED_SETTING&) = delete;
    DCALC_SCOPED_SETTING& operator=(const DCALC_SCOPED_SETTING&) = delete;

  private:
    const char* m_name;
};

// Sets an environment variable for the scope (unsets it for a null value)
// and restores what was there.
class DCALC_SCOPED_ENV {
  public:
    DCALC_SCOPED_ENV(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    DCALC_SCOPED_ENV(const char* name, const std::string& value) : DCALC_SCOPED_ENV(name, value.c_str()) {}
    ~DCALC_SCOPED_ENV() {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }
    DCALC_SCOPED_ENV(const DCALC_SCOPED_ENV&) = delete;
    DCALC_SCOPED_ENV& operator=(const DCALC_SCOPED_ENV&) = delete;

  private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// A fresh archive folder per test (PDB_ARCHIVE_TEST_FIXTURE) whose folders
// "ddb" and "ddb_debug" are the folders of installed models and their debug
// records; the model cache is emptied after each test.
class DCALC_MODEL_DATA_FIXTURE : public PDB_ARCHIVE_TEST_FIXTURE {
  protected:
    explicit DCALC_MODEL_DATA_FIXTURE(std::string prefix) : PDB_ARCHIVE_TEST_FIXTURE(std::move(prefix)) {}
    void SetUp() override {
        PDB_ARCHIVE_TEST_FIXTURE::SetUp();
        std::filesystem::create_directories(m_dir / "ddb");
        std::filesystem::create_directories(m_dir / "ddb_debug");
        m_data_dir.emplace("DD_DDB_DATA_DIR", (m_dir / "ddb").c_str());
        m_debug_dir.emplace("DD_DEBUG_DDB_DATA_DIR", (m_dir / "ddb_debug").c_str());
    }
    void TearDown() override {
        DCALC_TIMING_MODULES_CACHE::get_instance()->delete_caches_explicitly(false);
        m_debug_dir.reset();
        m_data_dir.reset();
        PDB_ARCHIVE_TEST_FIXTURE::TearDown();
    }

    std::string path(const char* name) const { return (m_dir / name).string(); }

    std::optional<DCALC_SCOPED_ENV> m_data_dir, m_debug_dir;
};

// Captures standard output for its scope, also when the scope ends in an
// internal error; `text` ends the capture early and returns what came.
class DCALC_STDOUT_CAPTURE {
  public:
    DCALC_STDOUT_CAPTURE() { testing::internal::CaptureStdout(); }
    ~DCALC_STDOUT_CAPTURE() {
        if (m_active) testing::internal::GetCapturedStdout();
    }
    DCALC_STDOUT_CAPTURE(const DCALC_STDOUT_CAPTURE&) = delete;
    DCALC_STDOUT_CAPTURE& operator=(const DCALC_STDOUT_CAPTURE&) = delete;
    std::string text() {
        m_active = false;
        return testing::internal::GetCapturedStdout();
    }

  private:
    bool m_active = true;
};

// The standard output of `body`; what it printed before it threw goes on to
// standard output, so a failing test still shows it.
template <class BODY>
std::string dcalc_printed(BODY&& body) {
    testing::internal::CaptureStdout();
    try {
        body();
    } catch (...) {
        std::fputs(testing::internal::GetCapturedStdout().c_str(), stdout);
        throw;
    }
    return testing::internal::GetCapturedStdout();
}

// Runs `body` on a thread with a small stack (256 KiB): a walk that
// recursed once per pin of a long chain would overflow it.
inline void dcalc_run_on_small_stack(const std::function<void()>& body) {
    struct CALL {
        const std::function<void()>* body;
        std::exception_ptr error;
    } call{&body, nullptr};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t thread;
    const auto entry = [](void* p) -> void* {
        auto* c = static_cast<CALL*>(p);
        try {
            (*c->body)();
        } catch (...) {
            c->error = std::current_exception();
        }
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, entry, &call), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    if (call.error) std::rethrow_exception(call.error);
}

// Failure messages show an arc's delays by transition rather than as bytes.
inline void PrintTo(const TAPI_TIMING_EDGE_DELAYS& delays, std::ostream* os) {
    std::string text;
    delays.dump(text);
    *os << text;
}

// The text of the DCALC_SPEF_CONTENT_ERROR that `call` throws (parasitics
// that the nets refuse, no message posted), or "<no refusal>".
template <class CALL>
std::string dcalc_test_content_error(CALL&& call) {
    return dcalc_test_thrown_text<DCALC_SPEF_CONTENT_ERROR>(call, "<no refusal>");
}
