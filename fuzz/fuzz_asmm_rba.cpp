// RBA files read into a builder type factory.
//
// The first byte chooses the reader (modulo 4: functional, full-chip,
// borrowed, interblock), the rest is the file. The events go through the
// name-to-symbol adapter into the builder, bracketed as a parse control
// brackets a run. A refusal is a false answer or a read error (a rule of the
// format, an event the model's checks refuse) or a checked access's
// std::out_of_range; an accepted file's factory is printed whole.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "ddb/asmmdb/asmmdb.h"
#include "ddb/asmmdb/asmmdb_parse_rba.h"
#include "fuzz/fuzz_asmm.h"
#include "fuzz/fuzz_harness.h"

namespace {

void read(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return;
    ASMMDB_PARSE_RBA_FACTORY rba;
    std::unique_ptr<ASMMDB_IPARSE> reader;
    switch (data[0] % 4) {
        case 0:
            reader.reset(rba.create_parser_rba_functional());
            break;
        case 1:
            reader.reset(rba.create_parser_rba_fullchip());
            break;
        case 2:
            reader.reset(rba.create_parser_rba_borrow("icd1"));
            break;
        default:
            reader.reset(rba.create_parser_rba_interblock("lab"));
            break;
    }
    std::string error;
    fuzz_asmm_parse_into_factory(*reader, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), &error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    FUZZ::refusable([&] { read(data, size); }, {}, true);
    db_asmm_util_set_symbols(nullptr);
    return 0;
}
