// Internal-error reports: failed internal checks of the system.
//
//   if (atom == nullptr) MSG_INTERNAL_ERROR::report("atom", "CDB_ATOM", "db/cdb_atom/cdb_atom_sys", __LINE__);
//
// report() posts the text
//
//   Internal Error: Sub-system: CDB_ATOM, File: db/cdb_atom/cdb_atom_sys, Line: 123
//   atom
//
// to stderr and the capture (kind MSG_KIND_INTERNAL_ERROR) and throws
// MSG_INTERNAL_ERROR_EXCEPTION. It never returns: a program entry
// (msg_exe_main) turns the exception into the internal-error exit, tests
// catch it. The source unit is the system's unit name, not __FILE__. When the
// setting `msg_internal_error_stack_trace` is on, a stack trace follows the text.
#pragma once

#include "platform/msg/msg_fwd.h"

#include <exception>
#include <string>

// The exit code of a program whose run ended in an internal error.
constexpr int MSG_INTERNAL_ERROR_EXIT_CODE = 3;

class MSG_INTERNAL_ERROR_EXCEPTION : public std::exception {
  public:
    MSG_INTERNAL_ERROR_EXCEPTION(std::string condition_text, std::string module_tag, std::string source_unit, int line);
    const char* what() const noexcept override { return m_text.c_str(); }
    std::string const& get_condition_text() const { return m_condition_text; }
    std::string const& get_module_tag() const { return m_module_tag; }
    std::string const& get_source_unit() const { return m_source_unit; }
    int get_line() const { return m_line; }

  private:
    std::string m_condition_text;
    std::string m_module_tag;
    std::string m_source_unit;
    int m_line;
    std::string m_text;
};

class MSG_INTERNAL_ERROR {
  public:
    [[noreturn]] static void report(const char* condition_text, const char* module_tag, const char* source_unit,
                                    int line);
    [[noreturn]] static void report(std::string const& condition_text, const char* module_tag, const char* source_unit,
                                    int line);
    // Posts the internal-error text without throwing (the program entry's use).
    static void post(std::string const& condition_text, const char* module_tag, const char* source_unit, int line);
    // The text report() posts.
    static std::string format(std::string const& condition_text, const char* module_tag, const char* source_unit,
                              int line);
    // Prints `title` and the calling thread's stack to stderr and the capture
    // (kind MSG_KIND_STACK_TRACE); returns.
    static void print_stack_trace(const char* title, const char* module_tag);
};
