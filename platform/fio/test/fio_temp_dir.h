// A test's own temporary folder: made fresh (mkdtemp) under the system's
// temporary folder, removed with everything in it when the object goes.
// Every module's tests make their scratch folders through it, so tests run
// side by side, from any folder, as root or not, and leave nothing behind.
//
//     FIO_TEMP_DIR dir("my_reader_test");        // /tmp/my_reader_test_XXXXXX
//     const std::string path = dir.write("a.lib", "library (a) {}");
//     read_it(dir.at("a.lib"));  read_it((dir / "a.lib").string());
//
//     FIO_TEMP_WORKING_DIR cwd("my_dump_test");  // also the working folder
//     run_command_writing_into_the_current_folder();
//     EXPECT_EQ(cwd.read("dump.txt"), "...");
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>

class FIO_TEMP_DIR {
  public:
    // The folder `<temporary folder>/<prefix>_XXXXXX`; a failure to make it
    // throws (the test fails naming why).
    explicit FIO_TEMP_DIR(const std::string& prefix = "dd_test") {
        std::string name = (std::filesystem::temp_directory_path() / (prefix + "_XXXXXX")).string();
        if (::mkdtemp(name.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary folder " + name + ": " + std::strerror(errno));
        m_path = name;
    }
    ~FIO_TEMP_DIR() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    FIO_TEMP_DIR(const FIO_TEMP_DIR&) = delete;
    FIO_TEMP_DIR& operator=(const FIO_TEMP_DIR&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    operator const std::filesystem::path&() const { return m_path; }
    std::string string() const { return m_path.string(); }
    friend std::filesystem::path operator/(const FIO_TEMP_DIR& dir, const std::filesystem::path& name) {
        return dir.m_path / name;
    }

    // The path of `name` inside the folder.
    std::string at(const std::string& name) const { return (m_path / name).string(); }
    bool exists(const std::string& name) const { return std::filesystem::exists(m_path / name); }
    // Writes `bytes` to the file `name` inside the folder and returns its path.
    std::string write(const std::string& name, const std::string& bytes) const {
        write_file(m_path / name, bytes);
        return at(name);
    }
    // The bytes of the file `name` inside the folder ("" when it cannot be read).
    std::string read(const std::string& name) const { return read_file(m_path / name); }

    static std::string read_file(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    static void write_file(const std::filesystem::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }

  private:
    std::filesystem::path m_path;
};

// A temporary folder that is also the working folder for the object's life
// (for code that writes its files into the current folder); the previous
// working folder comes back before the folder is removed.
class FIO_TEMP_WORKING_DIR : public FIO_TEMP_DIR {
  public:
    explicit FIO_TEMP_WORKING_DIR(const std::string& prefix = "dd_test")
        : FIO_TEMP_DIR(prefix), m_previous(std::filesystem::current_path()) {
        std::filesystem::current_path(path());
    }
    ~FIO_TEMP_WORKING_DIR() {
        std::error_code ec;
        std::filesystem::current_path(m_previous, ec);
    }

  private:
    std::filesystem::path m_previous;
};
