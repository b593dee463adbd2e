// Floorplan and block-bits descriptions (protobuf text) read into a builder
// type factory.
//
// The first byte chooses the reader (even: the flat floorplan, odd: the block
// bits), the rest is the text. A refusal is a read error (a text that is no
// description, a value without a block event, a chain entry outside its
// list, an event the model's checks refuse) or a checked access's
// std::out_of_range; an accepted text's factory is printed whole.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "ddb/asmmdb/asmmdb.h"
#include "ddb/asmmdb/asmmdb_parse_block_bits_info.h"
#include "ddb/asmmdb/asmmdb_parse_floorplan.h"
#include "fuzz/fuzz_asmm.h"
#include "fuzz/fuzz_harness.h"

namespace {

void read(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return;
    std::unique_ptr<ASMMDB_IPARSE> reader;
    if (data[0] % 2 == 0)
        reader.reset(ASMMDB_PARSE_FLOORPLAN_FACTORY().create_parser_flat_floorplan("icd1"));
    else
        reader.reset(ASMMDB_PARSE_BLOCK_BITS_INFO_FACTORY().create_parser_block_bits_info());
    fuzz_asmm_parse_into_factory(*reader, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    FUZZ::refusable([&] { read(data, size); }, {}, true);
    db_asmm_util_set_symbols(nullptr);
    return 0;
}
