// What the device-description harnesses share: one reader's parse of the
// bytes into a fresh builder factory, and a print of everything the factory
// then holds (each block type with its bits, each device), so that what a
// reader accepted is walked and destroyed.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "ddb/asmmdb/asmmdb.h"

inline void fuzz_asmm_print_factory(ASMMDB_ITYPE_FACTORY& factory) {
    db_asmm_util_set_symbols(factory.get_symbols());
    std::ostringstream os;
    const ASMMDB_ITYPE_BLOCKS& blocks = *factory.get_block_types();
    for (int i = 0; i < blocks.get_nindex(); ++i) os << blocks.get(i)->get_name() << blocks.get(i)->get_abits_type();
    const ASMMDB_ITYPE_DEVICES& devices = *factory.get_device_types();
    for (int i = 0; i < devices.get_nindex(); ++i) os << *devices.get(i);
    db_asmm_util_set_symbols(nullptr);
}

inline void fuzz_asmm_parse_into_factory(ASMMDB_IPARSE& reader, std::string_view bytes, std::string* error = nullptr) {
    std::unique_ptr<ASMMDB_ITYPE_FACTORY> factory(asmmdb_create_type_factory());
    ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<const char*>& listener = *factory->get_parse_listener_cstr();
    std::istringstream stream{std::string(bytes)};
    listener.begin_parse();
    reader.parse(&listener, &stream, error);
    listener.end_parse();
    fuzz_asmm_print_factory(*factory);
}
