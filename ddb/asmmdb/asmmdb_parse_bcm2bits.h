// The bcm2bits reader: per listed block type, its attributes, its bits, the
// option bits of "cs_css" and its attribute-to-bit table, from the bcm2bits
// library (platform/bcm2bits/bcm2bits.h), with the library's flat names
// turned hierarchical by the name converter (asmmdb_name_convert.h).
//
//     ASMMDB_PARSE_BCM2BITS_FACTORY factory;
//     std::unique_ptr<ASMMDB_IPARSE> reader(factory.create_parser_bcm2bits("fam", "dev", {"lab", "cs_css"}));
//     reader->parse(listener, nullptr, nullptr);
//
// The family and device are upper-cased for the library; block names stay as
// listed. A listed block the library does not know is the internal error
// "db_interface != NULL"; a bit code past 4 is "code <= 4".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ddb/asmmdb/asmmdb_listeners.h"
#include "platform/bcm2bits/bcm2bits.h"

class ASMMDB_ITYPE_NAME_CONVERT;

namespace ASMMDB_BCM2BITS_PROXY {

// What parse gathers of one block for its attribute-to-bit table.
struct DB {
    std::string m_block;
    const BCM2BITS_DB_INTERFACE* m_db = nullptr;
    const ASMMDB_ITYPE_NAME_CONVERT* m_convert = nullptr;
    std::vector<std::string> m_attributes;
    std::vector<std::string> m_bits;
    // bcm2bits bit code (0 to 4) to bit value.
    std::int32_t m_bit_values[5] = {IASMMDB::BIT_0, IASMMDB::BIT_1, IASMMDB::BIT_X, IASMMDB::BIT_ANGLE_0,
                                    IASMMDB::BIT_ANGLE_1};
    const DB* m_self = this;
};

}  // namespace ASMMDB_BCM2BITS_PROXY

class ASMMDB_PARSE_BCM2BITS final : public ASMMDB_IPARSE {
  public:
    ASMMDB_PARSE_BCM2BITS(std::vector<std::string> blocks, std::string family, std::string device);
    ~ASMMDB_PARSE_BCM2BITS() override = default;

    // Always true; every failure is an internal error.
    bool parse(ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<const char*>* listener, std::istream* stream,
               std::string* error) override;
    // The attribute-to-bit table of one block.
    void parse_a2b(const ASMMDB_BCM2BITS_PROXY::DB& db, ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<const char*>* listener,
                   std::istream* stream, std::string* error);

  private:
    std::vector<std::string> m_blocks;
    std::unique_ptr<BCM2BITS_FACTORY_MANAGER> m_manager;
    std::string m_family;
    std::string m_device;
};

class ASMMDB_PARSE_BCM2BITS_FACTORY {
  public:
    ASMMDB_IPARSE* create_parser_bcm2bits(std::string family, std::string device,
                                          const std::vector<std::string>& blocks);
};
