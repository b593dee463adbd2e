// RBA files read into a builder type factory.
//
// The first byte chooses the reader (modulo 4: functional, full-chip,
// borrowed, interblock), the rest is the file. The events go through the
// name-to-symbol adapter into the builder, bracketed as a parse control
// brackets a run. A refusal is an internal error of the module "ASMMDB" (a
// rule of the format, or an event the builder rejects) or a checked access's
// std::out_of_range; an accepted file's factory is printed whole.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "ddb/asmmdb/asmmdb.h"
#include "ddb/asmmdb/asmmdb_parse_rba.h"
#include "fuzz/fuzz_harness.h"

namespace {

void print_factory(ASMMDB_ITYPE_FACTORY& factory) {
    db_asmm_util_set_symbols(factory.get_symbols());
    std::ostringstream os;
    const ASMMDB_ITYPE_BLOCKS& blocks = *factory.get_block_types();
    for (int i = 0; i < blocks.get_nindex(); ++i) os << blocks.get(i)->get_name() << blocks.get(i)->get_abits_type();
    const ASMMDB_ITYPE_DEVICES& devices = *factory.get_device_types();
    for (int i = 0; i < devices.get_nindex(); ++i) os << *devices.get(i);
    db_asmm_util_set_symbols(nullptr);
}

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
    std::unique_ptr<ASMMDB_ITYPE_FACTORY> factory(asmmdb_create_type_factory());
    ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<const char*>& listener = *factory->get_parse_listener_cstr();
    std::istringstream stream(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    std::string error;
    listener.begin_parse();
    reader->parse(&listener, &stream, &error);
    listener.end_parse();
    print_factory(*factory);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    FUZZ::refusable([&] { read(data, size); }, {{"ASMMDB", "", ""}}, true);
    db_asmm_util_set_symbols(nullptr);
    return 0;
}
