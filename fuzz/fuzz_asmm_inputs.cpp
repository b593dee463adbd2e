// The device programming description and the SOF description read into a
// builder type factory.
//
// The first byte chooses the reader (even: devprog JSON, odd: the SOF
// description), the rest is the text. A refusal is an internal error of the
// module "ASMMDB" (an event the builder rejects, a code without a meaning),
// "PGMIO" or "POF" (a text that breaks its layout); an accepted text's
// factory is printed whole.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "ddb/asmmdb/asmmdb.h"
#include "ddb/asmmdb/asmmdb_parse_device_info.h"
#include "ddb/asmmdb/asmmdb_parse_sof_description.h"
#include "fuzz/fuzz_asmm.h"
#include "fuzz/fuzz_harness.h"

namespace {

void read(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return;
    std::unique_ptr<ASMMDB_IPARSE> reader;
    if (data[0] % 2 == 0)
        reader.reset(ASMMDB_PARSE_DEVICE_INFO_FACTORY().create_parser_device_info("fam", "dev", "icd1", "1.0"));
    else
        reader.reset(ASMMDB_PARSE_SOF_DESCRIPTION_FACTORY().create_parser_sof_description("fam", "dev", "icd1", "1.0",
                                                                                          "", false));
    fuzz_asmm_parse_into_factory(*reader, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    FUZZ::refusable([&] { read(data, size); }, {{"ASMMDB", "", ""}, {"PGMIO", "", ""}, {"POF", "", ""}}, true);
    db_asmm_util_set_symbols(nullptr);
    return 0;
}
