// The builder type factory and the library's type-factory creator.
#include "ddb/asmmdb/asmmdb_type_factory_builder.h"

#include <iostream>
#include <memory>

#include "ddb/asmmdb/asmmdb_check.h"
#include "ddb/asmmdb/asmmdb_record.h"
#include "ddb/asmmdb/asmmdb_serialize_pdb.h"
#include "platform/mem/mem_initializer.h"

// Replays a recorded stream into the builder of a type factory that is not yet initialized, then
// passes that factory's symbols to db_asmm_util_set_symbols; the creator returns a heap object
// that the caller must delete.
#define ASMMDB_SOURCE_UNIT "ddb/asmmdb/asmmdb_type_factory"

namespace {
MEM_INITIALIZER s_mem_initializer("ASMMDB");
}  // namespace

void ASMMDB_TYPE_FACTORY_BUILDER::serialize_read(const char* path, ASMMDB_ITYPE_FACTORY_REGISTRY::FILETYPE file_type) {
    // Flushes the bit events still waiting in the text adapter, so the check below judges the
    // factory with them included.
    settled();
    ASMMDB_CHECK(!m_type_factory.is_initialized(), "!m_type_factory.is_initialized()");
    std::unique_ptr<ASMMDB_ISERIALIZE_FACTORY> factory;
    switch (file_type) {
        case ASMMDB_ITYPE_FACTORY_REGISTRY::ASMM_DDB:
            factory.reset(asmmdb_create_serialize_pdb_factory());
            break;
        case ASMMDB_ITYPE_FACTORY_REGISTRY::ASMM_BIN:
            factory.reset(asmmdb_create_serialize_factory());
            break;
        case ASMMDB_ITYPE_FACTORY_REGISTRY::PROTOBUF:
            std::cerr << "Protocol buffer is Not supported yet" << std::endl;
            return;
        default:
            std::cerr << "Not support file type " << std::endl;
            ASMMDB_FAIL("Illegal Usage");
    }
    // Declared after the serialize factory, so it is destroyed before the factory that made it.
    std::unique_ptr<ASMMDB_ISERIALIZE> reader(factory->create_reader(m_builder, *m_type_factory.get_symbols()));
    if (file_type == ASMMDB_ITYPE_FACTORY_REGISTRY::ASMM_DDB)
        factory->read_pdb(reader.get(), path);
    else
        factory->read_file(reader.get(), path);
    // Runs only after the read has returned: an exception from it, or the unsupported type above,
    // skips this call.
    db_asmm_util_set_symbols(m_type_factory.get_symbols());
}

ASMMDB_ITYPE_FACTORY* asmmdb_create_type_factory() { return new ASMMDB_TYPE_FACTORY_BUILDER; }
