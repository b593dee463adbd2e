// Helpers of the Liberty reader tests: internal-error and read-error texts, a private
// temporary folder (FIO_TEMP_DIR), a group as text, and the shared real-file folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_timing_liberty_db.h"
#include "platform/fio/test/fio_real_files.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg_internal_error.h"
#include "ddb/dcalc/test/dcalc_read_error_test_util.h"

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

// How `call` stops on a library: the condition text of its internal error,
// the reason of its read error (what follows "Cannot read <file> at line N: "),
// or "<no internal error>".
template <class CALL>
std::string dcalc_test_library_stop(CALL&& call) {
    std::string read = "<no read error>";
    const std::string internal = dcalc_test_internal_error([&] { read = dcalc_test_read_error(call); });
    if (internal != "<no internal error>" || read == "<no read error>") return internal;
    return dcalc_test_read_reason(read);
}

// A group as text: its attributes, then its children as ‹key:(...)›.
inline std::string dcalc_liberty_render(const DCALC_LIBERTY_LEAF_STRING& group) {
    std::string out;
    group.get_string(out);
    for (const DCALC_LIBERTY_KEY_CHILD& child : group.m_children)
        out += " " + child.m_key->get_string() + ":(" + dcalc_liberty_render(*child.m_value) + ")";
    return out;
}

// The folder of real files of other tools (DD_SHARED_DATA_DIR: ../shared/data
// beside the repository, else the repository's data/), or "" when the build
// names none.
inline std::string dcalc_test_shared_data() {
#ifdef DD_SHARED_DATA_DIR
    return DD_SHARED_DATA_DIR;
#else
    return "";
#endif
}

// Why a test that reads `files` (paths under that folder) skips, or "" when
// they are all there.
inline std::string dcalc_test_missing_data(const std::vector<std::string>& files) {
    return fio_real_files_missing(dcalc_test_shared_data(), files);
}

// The header settings of a test library (numbers as written in the file).
// A fixture whose expected values are computed by hand picks its own units,
// slew thresholds and derate; the defaults are what the library checks
// accept.
struct DCALC_TEST_LIBRARY_HEADER {
    std::string op_cond = "tt";  // the default operating conditions, also in the header
    std::string time_unit = "1ns";
    std::string cap_unit = "pf";
    std::string voltage = "0.9";
    std::string temperature = "25";
    std::string derate = "1.0";     // slew_derate_from_library
    std::string slew_lower = "20";  // percent, rise and fall
    std::string slew_upper = "80";  // percent, rise and fall
};

// A library of that header around `body` (templates and cells), closed.
inline std::string dcalc_test_library(const std::string& name, const std::string& body,
                                      const DCALC_TEST_LIBRARY_HEADER& header) {
    return "library (" + name + ") {\n  delay_model : table_lookup;\n  time_unit : \"" + header.time_unit +
           "\";\n  voltage_unit : \"1V\";\n  current_unit : \"1mA\";\n  pulling_resistance_unit : \"1kohm\";\n"
           "  capacitive_load_unit (1, " +
           header.cap_unit + ");\n  nom_process : 1.0;\n  nom_voltage : " + header.voltage +
           ";\n  nom_temperature : " + header.temperature + ";\n  slew_derate_from_library : " + header.derate +
           ";\n  slew_lower_threshold_pct_rise : " + header.slew_lower +
           "; slew_lower_threshold_pct_fall : " + header.slew_lower +
           ";\n  slew_upper_threshold_pct_rise : " + header.slew_upper +
           "; slew_upper_threshold_pct_fall : " + header.slew_upper +
           ";\n  input_threshold_pct_rise : 50; input_threshold_pct_fall : 50;\n"
           "  output_threshold_pct_rise : 50; output_threshold_pct_fall : 50;\n"
           "  default_operating_conditions : " +
           header.op_cond + ";\n  operating_conditions (" + header.op_cond +
           ") { process : 1.0; temperature : " + header.temperature + "; voltage : " + header.voltage + "; }\n" + body +
           "}\n";
}

// A library header that the library checks accept, around `body`; its
// default operating conditions are `op_cond` (an operating_conditions group
// of that name is in the header).
inline std::string dcalc_test_library(const std::string& name, const std::string& body,
                                      const std::string& op_cond = "tt", const std::string& time_unit = "1ns",
                                      const std::string& cap_unit = "pf") {
    DCALC_TEST_LIBRARY_HEADER header;
    header.op_cond = op_cond;
    header.time_unit = time_unit;
    header.cap_unit = cap_unit;
    return dcalc_test_library(name, body, header);
}
