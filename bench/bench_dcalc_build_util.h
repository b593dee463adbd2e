// Helpers of the benchmarks that build block models from Liberty, Verilog
// and SPEF: silencing the build's progress lines, and the pin table the
// Verilog front end takes.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <system_error>

#include "ddb/dcalc/dcalc_timing_liberty_db.h"
#include "ddb/dcalc/dcalc_tool_verilog_reader.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/vfx/vfx_verific_interface.h"

// Standard output goes to /dev/null for the scope: the readers and the build
// report their progress there.
class BENCH_QUIET_STDOUT {
  public:
    BENCH_QUIET_STDOUT() : m_saved(::dup(1)) {
        std::fflush(stdout);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::close(null);
    }
    ~BENCH_QUIET_STDOUT() {
        std::fflush(stdout);
        ::dup2(m_saved, 1);
        ::close(m_saved);
    }
    BENCH_QUIET_STDOUT(const BENCH_QUIET_STDOUT&) = delete;
    BENCH_QUIET_STDOUT& operator=(const BENCH_QUIET_STDOUT&) = delete;

  private:
    int m_saved;
};

// The pin table the front end takes, as read_verilog builds it from the
// library's cell, bus-type and pin groups.
inline liberty_cell_pin_hash bench_dcalc_pin_table(const DCALC_LIBERTY_DB_MGR& library) {
    DCALC_TOOL_LIBERTY_PIN_TABLES tables;
    dcalc_tool_walk_liberty(library, tables);
    return std::move(tables.m_liberty_cell_pin_hash);
}

// The process's scratch folder "<temp>/<prefix>_<pid>", made on first use
// and removed with everything in it when the process exits (by the folder
// object's own destructor, so the removal never reads a destroyed path).
inline const std::filesystem::path& bench_scratch_dir(const char* prefix) {
    static const FIO_TEMP_DIR s_scratch(prefix);
    return s_scratch.path();
}
