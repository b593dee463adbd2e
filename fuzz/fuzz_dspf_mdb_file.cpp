// The circuit database as a whole file: libFuzzer's own mutator changes any
// byte of a database (the mapping library's segment header, its named-object
// directory, the containers' headers and the records alike), the result is
// opened through the process-wide cache as every reader opens it, and every
// net and circuit is walked through the read view (DSPF_MDB_TEST::walk).
//
// The only refusal is the read error naming the file (MSG_READ_ERROR_EXCEPTION):
// the database checks what it follows, so an internal error, another
// exception, a signal, a hang or a sanitizer report on these bytes is a
// finding. The harness keeps a small device current so that a gid map in its
// lookup form is read as well.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "ddb/dspf/dspf_net.h"
#include "ddb/dspf/test/dspf_mdb_test_support.h"
#include "fuzz/fuzz_harness.h"
#include "platform/dev/test/udm_scoped_device.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    FUZZ::quiet();
    static UDM_SCOPED_DEVICE const s_device;
    // A corner database's name: a split database then asks for its common
    // database beside it (there is none: a refusal).
    static std::string const s_path = (FUZZ::scratch_dir() / "ddb_fuzz_dspf_routing_models_slow").string();
    FUZZ::write_file(s_path + ".mdb", data, size);
    std::unique_ptr<DSPF_WRAPPER> wrapper;
    if (!FUZZ::refusable([&] { wrapper = std::make_unique<DSPF_WRAPPER>(s_path.c_str()); })) return 0;
    (void)FUZZ::refusable([&] { (void)DSPF_MDB_TEST::walk(*wrapper); });
    return 0;
}
