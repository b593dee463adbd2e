// Helpers of the Liberty reader tests: internal-error texts, a private
// temporary folder, and the shared real-file folder.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "platform/msg/msg_internal_error.h"

// The condition text of the internal error that `call` raises, or
// "<no internal error>".
template <class CALL>
std::string dcalc_test_internal_error(CALL&& call) {
    try {
        call();
    } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
        return e.get_condition_text();
    }
    return "<no internal error>";
}

// A fresh folder under the system's temporary folder, removed with the object.
class DCALC_TEST_DIR {
  public:
    DCALC_TEST_DIR() {
        std::random_device rd;
        m_path = std::filesystem::temp_directory_path() /
                 ("dcalc_liberty_test_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
        std::filesystem::create_directories(m_path);
    }
    ~DCALC_TEST_DIR() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    DCALC_TEST_DIR(const DCALC_TEST_DIR&) = delete;
    DCALC_TEST_DIR& operator=(const DCALC_TEST_DIR&) = delete;

    std::string at(const std::string& name) const { return (m_path / name).string(); }
    // Writes `bytes` to the named file and returns its path.
    std::string write(const std::string& name, const std::string& bytes) const {
        std::ofstream(at(name), std::ios::binary) << bytes;
        return at(name);
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

  private:
    std::filesystem::path m_path;
};

// The shared folder of real files, or "" when this clone has none.
inline std::string dcalc_test_shared_data() {
#ifdef DD_SHARED_DATA_DIR
    std::error_code ec;
    if (std::filesystem::is_directory(DD_SHARED_DATA_DIR, ec)) return DD_SHARED_DATA_DIR;
#endif
    return "";
}
