// The attributes XML read into a builder type factory.
//
// A refusal is an internal error of the module "ASMMDB" (an attribute
// element of the wrong shape, a bad index, a gap in the register-RAM
// indexes, an event the builder rejects); markup errors only make the
// reader answer false. An accepted text's factory is printed whole.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "ddb/asmmdb/asmmdb.h"
#include "ddb/asmmdb/asmmdb_parse_attributes_xml.h"
#include "fuzz/fuzz_harness.h"

namespace {

void print_factory(ASMMDB_ITYPE_FACTORY& factory) {
    db_asmm_util_set_symbols(factory.get_symbols());
    std::ostringstream os;
    const ASMMDB_ITYPE_DEVICES& devices = *factory.get_device_types();
    for (int i = 0; i < devices.get_nindex(); ++i) os << *devices.get(i);
    db_asmm_util_set_symbols(nullptr);
}

void read(const std::uint8_t* data, std::size_t size) {
    const ASMMDB_PARSE_STANDALONE_FACTORY::OPTION_PREDICATE predicate;
    std::unique_ptr<ASMMDB_IPARSE> reader(
        ASMMDB_PARSE_ATTRIBUTES_XML_FACTORY().create_parser_attributes_xml("icd1", predicate));
    std::unique_ptr<ASMMDB_ITYPE_FACTORY> factory(asmmdb_create_type_factory());
    ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<const char*>& listener = *factory->get_parse_listener_cstr();
    std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
    listener.begin_parse();
    reader->parse(&listener, &stream, nullptr);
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
