// The block-bits reader: protobuf text of PB::BITS_DESCRIPTION
// (asmmdb_bits_description.proto) into one bit context per block and
// configuration space, with one bit event per logical name of each bit.
//
//     ASMMDB_PARSE_BLOCK_BITS_INFO_FACTORY factory;
//     std::unique_ptr<ASMMDB_IPARSE> reader(factory.create_parser_block_bits_info());
//     reader->parse(listener, &stream, nullptr);
//
// Bit contexts follow one another without their own end_context: one
// end_context closes the last at the end. Borrowed sections open the
// borrowed-bit context instead and leave the context flag as it is; option
// sections are passed over; a kind without a space prints "Not supported
// section type" on the standard output and is passed over too.
#pragma once

#include <string>

#include "ddb/asmmdb/asmmdb_listeners.h"

class ASMMDB_PARSE_BLOCK_BITS_INFO final : public ASMMDB_IPARSE {
  public:
    // Always true; text that is no description, or a bit without the
    // position its space needs, is an internal error.
    bool parse(ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<const char*>* listener, std::istream* stream,
               std::string* error) override;
};

class ASMMDB_PARSE_BLOCK_BITS_INFO_FACTORY {
  public:
    ASMMDB_IPARSE* create_parser_block_bits_info() { return new ASMMDB_PARSE_BLOCK_BITS_INFO; }
};
