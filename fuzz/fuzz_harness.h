// What every fuzz harness of the tree shares.
//
// A harness hands the bytes libFuzzer makes to one reader of outside bytes.
// The reader either accepts them (the harness then walks and checks what was
// built and destroys it) or refuses them the way its contract says: a false
// answer, a posted error, a read error (MSG_READ_ERROR_EXCEPTION) or a
// persistence error (VELMORA_EXCEPTION of category PDB_ERRC). Anything else that leaves the reader is a fault and
// ends the run: another exception escapes LLVMFuzzerTestOneInput (libFuzzer
// reports the uncaught exception as a crash), and the sanitizers end it on
// memory errors, leaks and undefined behaviour.
//
// Internal errors (MSG_INTERNAL_ERROR_EXCEPTION) are faults too, except those
// a reader's contract names as its answer to damaged input: a harness lists
// those checks (module tag and unit) in its `accepted` table.
//
//     extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
//         FUZZ::quiet();
//         FUZZ::refusable([&] { read_and_check(data, size); });
//         return 0;
//     }
//
// Harnesses that read files write them into a scratch folder of their own
// (FUZZ::scratch_dir(): below $TMPDIR, which scripts/fuzz and CI point into
// the build folder), removed when the process ends normally.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/msg_read_error.h"
#include "platform/msg/velmora_error.h"
#include "platform/pdb/pdb_errc.h"

namespace FUZZ {

// An internal error that a reader's contract makes its refusal of damaged input.
struct ACCEPTED_CHECK {
    std::string_view module_tag;   // "" for any: header code reports under its includer's tag
    std::string_view source_unit;  // the unit that raises it ("h/pdb_stl_sys"); "" for any unit of the module
    std::string_view condition;    // "" for any check of the unit
};

// Messages are neither echoed nor kept: a run makes millions of them.
inline void quiet() {
    static const bool s_once = [] {
        msg_set_stderr_echo(false);
        return true;
    }();
    (void)s_once;
    msg_capture_clear();
}

// Ends the run on a fault the harness found itself (a check of what a reader built).
[[noreturn]] inline void fault(const std::string& what) {
    std::fprintf(stderr, "fuzz harness: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

// Runs `read`; a persistence error is a refusal, as is an internal error listed
// in `accepted`, and so is std::out_of_range (a checked access) when
// `accept_out_of_range` is set. Answers true when `read` returned normally.
template <class FN>
bool refusable(FN&& read, std::initializer_list<ACCEPTED_CHECK> accepted = {}, bool accept_out_of_range = false) {
    try {
        read();
        return true;
    } catch (const VELMORA_EXCEPTION& e) {
        if (!e.get_error().is_a<PDB_ERRC>()) fault(std::string("not a persistence error: ") + e.what());
        return false;
    } catch (const MSG_READ_ERROR_EXCEPTION&) {
        return false;  // the reader refused the bytes and said where
    } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
        for (const ACCEPTED_CHECK& check : accepted) {
            if ((check.module_tag.empty() || e.get_module_tag() == check.module_tag) &&
                (check.source_unit.empty() || e.get_source_unit() == check.source_unit) &&
                (check.condition.empty() || e.get_condition_text() == check.condition)) {
                return false;
            }
        }
        fault(std::string("internal error on outside bytes: ") + e.what());
    } catch (const std::out_of_range& e) {
        if (!accept_out_of_range) fault(std::string("out of range on outside bytes: ") + e.what());
        return false;
    }
}

// The process's scratch folder (created on first use, removed at a normal exit).
inline const std::filesystem::path& scratch_dir() {
    static const FIO_TEMP_DIR s_dir("dd_fuzz");
    return s_dir.path();
}

// Writes `size` bytes to `path`, replacing it.
inline void write_file(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) fault("cannot write " + path.string());
}
inline void write_file(const std::filesystem::path& path, std::string_view text) {
    write_file(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

}  // namespace FUZZ
