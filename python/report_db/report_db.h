// The report-database Python module, report_db_py.
//
// Python scripts running in the suite's processes read the open project's
// report database through four functions: load_report checks a snapshot
// name, unload_report does nothing, and get_toc_dict / get_panel_dict answer
// a revision's table of contents and one of its panels as JSON text. Nothing
// is kept between calls: each query makes an RDB_REPORT_GEN_JSON generator,
// takes its value and writes it compactly (no blank or line break, members
// by ascending key, UTF-8 raw). The functions below are the C++ side; SWIG
// wraps them (report_db_py.i), with three vector types beside them.
//
//   >>> import report_db_py
//   >>> report_db_py.load_report("top", "final")
//   True
//
// Errors: a bad snapshot name posts MSG_RDB::E::INVALID_SNAPSHOT_NAME and
// answers false; SWIG_RUNTIME_ERROR and SWIG_VALUE_ERROR of the generator
// reach Python as RuntimeError and ValueError, any other C++ exception as
// RuntimeError, so none leaves through the Python C API.
#pragma once

#include <string>

// The snapshot names load_report accepts, in the design database's order.
inline constexpr const char* RDB_SNAPSHOT_NAMES[] = {
    "none",   "source",  "elaborated",  "partitioned", "wysiwyg", "synthesized", "planned", "early_placed", "placed",
    "routed", "retimed", "fastforward", "final",       "_all",    "legacy",      "live",    "invalid"};

bool load_report(std::string revision_name, std::string snapshot_str);
void unload_report();
std::string get_toc_dict(std::string revision_name);
std::string get_panel_dict(std::string revision_name, std::string panel_name);
