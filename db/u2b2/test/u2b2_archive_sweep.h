// The damaged-archive sweep of the configuration layers' stored formats:
// one 8-byte run of 0xFF laid over every offset of a pristine stream, each
// damaged copy read in this process. A read either answers or is refused
// with a persistence error (or a read error); an internal error or another
// exception is a finding, and so is a read that raises the peak resident
// size by more than 64 MiB. The sanitizer build adds its own reports.
//
//     const U2B2_SWEEP sweep = u2b2_sweep_ff8(stream, [&](const std::vector<std::uint8_t>& bytes) {
//         pdb_read_root<SEG, T>(bytes, false, "x");
//     });
//     EXPECT_TRUE(sweep.findings.empty()) << sweep.findings.front();
#pragma once

#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "platform/msg/msg_internal_error.h"
#include "platform/msg/msg_read_error.h"
#include "platform/msg/velmora_error.h"
#include "platform/pdb/pdb_errc.h"

struct U2B2_SWEEP {
    std::size_t reads = 0;
    std::size_t refused = 0;
    double worst_peak_mib = 0;
    std::vector<std::string> findings;  // "offset N: what"
};

inline double u2b2_sweep_status_mib(const char* field) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::string(field).size())) / 1024.0;
    }
    return 0;
}

template <class READ>
U2B2_SWEEP u2b2_sweep_ff8(const std::vector<std::uint8_t>& pristine, READ&& read) {
    U2B2_SWEEP sweep;
    for (std::size_t offset = 0; offset < pristine.size(); ++offset) {
        std::vector<std::uint8_t> bytes = pristine;
        std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                  bytes.begin() + static_cast<std::ptrdiff_t>(std::min(offset + 8, bytes.size())), 0xFF);
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        const double base = u2b2_sweep_status_mib("VmHWM:");
        const std::string where = "offset " + std::to_string(offset) + ": ";
        ++sweep.reads;
        try {
            read(bytes);
        } catch (const VELMORA_EXCEPTION& e) {
            if (!e.get_error().is_a<PDB_ERRC>())
                sweep.findings.push_back(where + "not a persistence error: " + e.what());
            ++sweep.refused;
        } catch (const MSG_READ_ERROR_EXCEPTION&) {
            ++sweep.refused;
        } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
            sweep.findings.push_back(where + "internal error: " + e.what());
        } catch (const std::exception& e) {
            sweep.findings.push_back(where + "exception: " + e.what());
        }
        const double peak = u2b2_sweep_status_mib("VmHWM:") - base;
        sweep.worst_peak_mib = std::max(sweep.worst_peak_mib, peak);
        if (peak > 64) sweep.findings.push_back(where + "peak rose by " + std::to_string(peak) + " MiB");
    }
    return sweep;
}
