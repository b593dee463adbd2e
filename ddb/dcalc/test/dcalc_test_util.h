// Helpers of the delay-calculation tests.
#pragma once

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

#include "platform/cfg/cfg.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "tsm/tdb/tapi_timing_edge_delays.h"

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
