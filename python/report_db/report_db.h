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
// The two queries answer the generator's value itself (RDB_JSON_TEXT, the
// store's shared read-only value, not a copy); the wrapper writes it into
// the Python str it returns (rdb_py_text.h), so a large panel is held as one
// text, not as a C++ text and a Python copy of it.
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

#include "platform/rdb/rdb_report_gen_json.h"

// The snapshot names load_report accepts, in the design database's order.
inline constexpr const char* RDB_SNAPSHOT_NAMES[] = {
    "none",   "source",  "elaborated",  "partitioned", "wysiwyg", "synthesized", "planned", "early_placed", "placed",
    "routed", "retimed", "fastforward", "final",       "_all",    "legacy",      "live",    "invalid"};

bool load_report(std::string revision_name, std::string snapshot_str);
void unload_report();
// A query's answer: the value whose compact JSON text the Python function returns.
struct RDB_JSON_TEXT {
    RDB_JSON_VALUE m_value;
};

RDB_JSON_TEXT get_toc_dict(std::string revision_name);
RDB_JSON_TEXT get_panel_dict(std::string revision_name, std::string panel_name);
