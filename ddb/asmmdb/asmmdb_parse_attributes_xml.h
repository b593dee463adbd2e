// The attributes XML reader: the full-chip list of block instances, each a
// set of name/value pairs, into one RBA block context named after the device
// with one block event per instance.
//
//     <instance>
//       <attribute name="ref_name" value="m20k"/>
//       <attribute name="UID" value="m20k_x1_y2"/>
//       <attribute name="BADD" value="4"/> <attribute name="BDATA" value="8"/>
//     </instance>
//
//     ASMMDB_PARSE_ATTRIBUTES_XML_FACTORY factory;
//     std::unique_ptr<ASMMDB_IPARSE> reader(factory.create_parser_attributes_xml("icd", predicate));
//     bool ok = reader->parse(listener, &stream, nullptr);
//
// The names an instance carries decide its kind, first match wins: ERAM
// (UID, BADD, BDATA, BADD_ERAM, BDATA_ERAM), MCU (UID, BINDEX<n>,
// BCSRRAMINDEX<n>), CRAM (UID, BADD, BDATA), CFF (UID, BINDEX<n>), option
// (UID and a reference name the predicate accepts). Other names are passed
// over. An index <n> is one or two decimal digits.
//
// The document is read with namespaces on and nothing validated; no external
// DTD or entity is loaded and entity expansion is bounded. Markup errors are
// counted ("error" or "fatalError" on the standard error) and make parse
// return false; warnings only print. What a listener throws, and internal
// errors of the reader, stop the parse and leave parse once the XML reader
// has returned.
#pragma once

#include <string>

#include "ddb/asmmdb/asmmdb_listeners.h"
#include "ddb/asmmdb/asmmdb_parse_factory.h"

class ASMMDB_PARSE_ATTRIBUTES_XML final : public ASMMDB_IPARSE {
  public:
    // `predicate` must outlive the reader.
    ASMMDB_PARSE_ATTRIBUTES_XML(const ASMMDB_IPARSE_FACTORY::BLOCK_TYPE_PREDICATE& predicate, std::string block_name)
        : m_predicate(predicate), m_block_name(std::move(block_name)) {}
    ~ASMMDB_PARSE_ATTRIBUTES_XML() override = default;

    bool parse(ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<const char*>* listener, std::istream* stream,
               std::string* error) override;

  private:
    const ASMMDB_IPARSE_FACTORY::BLOCK_TYPE_PREDICATE& m_predicate;
    std::string m_block_name;
};

class ASMMDB_PARSE_ATTRIBUTES_XML_FACTORY {
  public:
    ASMMDB_IPARSE* create_parser_attributes_xml(std::string block_name,
                                                const ASMMDB_IPARSE_FACTORY::BLOCK_TYPE_PREDICATE& predicate) {
        return new ASMMDB_PARSE_ATTRIBUTES_XML(predicate, std::move(block_name));
    }
};
