// The builder type factory: what asmmdb_create_type_factory returns.
//
// It embeds the type factory being built, the type builder bound to it and
// the name-to-symbol adapter that feeds the builder. A run of the readers
// fills it through get_parse_listener_cstr (text names) or
// get_parse_listener_sym (symbols); serialize_read fills it from a recorded
// stream instead, replaying it into the builder. Either way the factory is
// built once: end_parse marks it initialized when the stream held every
// required kind, and from then on it refuses to grow.
//
//     std::unique_ptr<ASMMDB_ITYPE_FACTORY> factory(asmmdb_create_type_factory());
//     factory->serialize_read("chip.bin", ASMMDB_ITYPE_FACTORY_REGISTRY::ASMM_BIN);
//     factory->get_device_types()->get_nindex();
#pragma once

#include "ddb/asmmdb/asmmdb_serialize.h"
#include "ddb/asmmdb/asmmdb_type_builder.h"
#include "ddb/asmmdb/asmmdb_type_factory.h"

class ASMMDB_TYPE_FACTORY_BUILDER final : public ASMMDB_ITYPE_FACTORY {
  public:
    ASMMDB_TYPE_FACTORY_BUILDER()
        : m_builder(m_type_factory), m_cstr_to_sym(*m_type_factory.get_symbols(), &m_builder) {
        // Every run through the text listener ends with an event, which
        // sends the bits still waiting on to the builder.
        m_cstr_to_sym.defer_bits();
    }
    ~ASMMDB_TYPE_FACTORY_BUILDER() override = default;
    ASMMDB_TYPE_FACTORY_BUILDER(const ASMMDB_TYPE_FACTORY_BUILDER&) = delete;
    ASMMDB_TYPE_FACTORY_BUILDER& operator=(const ASMMDB_TYPE_FACTORY_BUILDER&) = delete;

    // Types 0 (project database) and 1 (plain file) replay the file into the
    // builder; type 2 is not supported (a line on the error stream, nothing
    // read); any other type is "Illegal Usage".
    void serialize_read(const char* path, ASMMDB_ITYPE_FACTORY_REGISTRY::FILETYPE file_type) override;
    ASMMDB_ISYMBOLS* get_symbols() override { return settled().get_symbols(); }
    ASMMDB_SYMBOL get_family() override { return settled().get_family(); }
    ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<const char*>* get_parse_listener_cstr() override { return &m_cstr_to_sym; }
    ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<ASMMDB_SYMBOL>* get_parse_listener_sym() override {
        settled();
        return &m_builder;
    }
    const ASMMDB_ITYPE_BLOCKS* get_block_types() const override { return settled().get_block_types(); }
    const ASMMDB_ITYPE_DEVICES* get_device_types() const override { return settled().get_device_types(); }
    void create_cleanup() override {}

    const ASMMDB_TYPE_FACTORY& get_type_factory() const { return settled(); }

  private:
    // The factory once the bit events still waiting in the adapter reached
    // the builder: whoever looks at it sees every event it was sent.
    ASMMDB_TYPE_FACTORY& settled() const {
        m_cstr_to_sym.flush();
        return m_type_factory;
    }

    mutable ASMMDB_TYPE_FACTORY m_type_factory;
    ASMMDB_TYPE_BUILDER m_builder;
    mutable ASMMDB_LISTENERS::ASMMDB_PARSE_CSTR_TO_SYM m_cstr_to_sym;
};
