// The attributes XML read into a builder type factory.
//
// A refusal is a read error (an attribute element of the wrong shape, a bad
// index, a gap in the register-RAM indexes, an event the model's checks
// refuse); markup errors only make the reader answer false. An accepted
// text's factory is printed whole.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "ddb/asmmdb/asmmdb.h"
#include "ddb/asmmdb/asmmdb_parse_attributes_xml.h"
#include "fuzz/fuzz_asmm.h"
#include "fuzz/fuzz_harness.h"

namespace {

void read(const std::uint8_t* data, std::size_t size) {
    const ASMMDB_PARSE_STANDALONE_FACTORY::OPTION_PREDICATE predicate;
    std::unique_ptr<ASMMDB_IPARSE> reader(
        ASMMDB_PARSE_ATTRIBUTES_XML_FACTORY().create_parser_attributes_xml("icd1", predicate));
    fuzz_asmm_parse_into_factory(*reader, std::string_view(reinterpret_cast<const char*>(data), size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    FUZZ::refusable([&] { read(data, size); }, {}, true);
    db_asmm_util_set_symbols(nullptr);
    return 0;
}
