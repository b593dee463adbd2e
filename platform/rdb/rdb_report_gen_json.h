// The report database's JSON generator, as the report-database Python module
// sees it.
//
// A compilation writes its reports into the report database of the project;
// RDB_REPORT_GEN_JSON answers one revision's table of contents and its panels
// as JSON values (nlohmann's ordered-by-key object type). The generator keeps
// no state of its own: each object reads the process's report store afresh, so
// callers make one per query. A value is answered as a shared read-only
// pointer to what the store holds, as a database hands out a written report:
// a query neither copies a large report nor frees it when done with it.
//
// The store holds the reports that the process (here: tests) set through
// rdb_set_report, plus built-in fixture revisions that scripts can name:
//   "rdb_fixture_unsorted"     toc and panels whose members were made in reverse
//                              key order, with non-ASCII texts;
//   "rdb_fixture_bad_utf8"     a text that is not valid UTF-8;
//   "rdb_fixture_runtime_error", "rdb_fixture_value_error",
//   "rdb_fixture_std_error"    every query throws SWIG_RUNTIME_ERROR,
//                              SWIG_VALUE_ERROR or a plain std::runtime_error;
//   any revision, panel "rdb_generated_<N>"
//                              a generated panel of N members (N at most
//                              RDB_GENERATED_PANEL_MAX), for timings; the
//                              store keeps the last size asked for.
// An unknown revision or panel answers a JSON null.
//
//   RDB_REPORT_GEN_JSON gen;
//   RDB_JSON_VALUE toc = gen.get_json_toc("top");
//   RDB_JSON_VALUE panel = gen.get_json_panel("top", "Fitter Summary");
//   std::string text = panel->dump();
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <exception>
#include <memory>
#include <string>

// The exceptions the generator raises toward the Python module, which turns
// them into Python's RuntimeError and ValueError with their texts.
class SWIG_RUNTIME_ERROR : public std::exception {
  public:
    explicit SWIG_RUNTIME_ERROR(std::string text) : m_text(std::move(text)) {}
    const char* what() const noexcept override { return m_text.c_str(); }

  private:
    std::string m_text;
};

class SWIG_VALUE_ERROR : public std::exception {
  public:
    explicit SWIG_VALUE_ERROR(std::string text) : m_text(std::move(text)) {}
    const char* what() const noexcept override { return m_text.c_str(); }

  private:
    std::string m_text;
};

inline constexpr std::size_t RDB_GENERATED_PANEL_MAX = 50'000'000;

// A value of the store, never null (an unknown name answers a JSON null).
using RDB_JSON_VALUE = std::shared_ptr<const nlohmann::json>;

class RDB_REPORT_GEN_JSON {
  public:
    RDB_REPORT_GEN_JSON() = default;

    RDB_JSON_VALUE get_json_toc(const std::string& revision) const;
    RDB_JSON_VALUE get_json_panel(const std::string& revision, const std::string& panel) const;
};

// Test API: sets the report of `revision` (its table of contents and its
// panels by name), replacing any earlier one; rdb_clear_reports drops them all.
void rdb_set_report(const std::string& revision, nlohmann::json toc, nlohmann::json panels);
void rdb_clear_reports();

// The generated panel of `count` members the fixture answers for "rdb_generated_<count>".
nlohmann::json rdb_generated_panel(std::size_t count);
