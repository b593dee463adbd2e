// Builds small device models by hand for the tests, in the builder's order:
// a block type by add_block, then its attribute, bit and address-bit tables,
// each closed at the end of its context, then the bounds of its sections.
//
//     ASMMDB_TEST_MODEL model;
//     ASMMDB_TYPE_BLOCK& lab = model.block("lab");
//     model.add_enum_attribute(lab, "mode", {"OFF", "ON"});
//     model.add_bit(lab, "b0");
//     model.add_abit(lab, "a0", IASMMDB::CRAM, {1, 0, 3}, {"mode"});
//     model.close(lab);
//     model.add_device("dev1", "wyvernel", "icd_dev1");
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ddb/asmmdb/asmmdb.h"

class ASMMDB_TEST_MODEL {
  public:
    ASMMDB_TEST_MODEL() : m_owner(new ASMMDB_TYPE_FACTORY), m_factory(static_cast<ASMMDB_TYPE_FACTORY&>(*m_owner)) {}

    ASMMDB_SYMBOL sym(const std::string& name) { return m_factory.get_symbols()->insert(name); }
    std::vector<ASMMDB_SYMBOL> syms(const std::vector<std::string>& names) {
        std::vector<ASMMDB_SYMBOL> result;
        for (const std::string& name : names) result.push_back(sym(name));
        return result;
    }

    ASMMDB_TYPE_BLOCK& block(const std::string& name) {
        return static_cast<ASMMDB_TYPE_BLOCK&>(*m_factory.add_block(sym(name)));
    }
    void add_enum_attribute(ASMMDB_TYPE_BLOCK& block, const std::string& name, const std::vector<std::string>& values,
                            int bcm2bits_index = -1) {
        block.m_attributes.m_collection.add(ASMMDB_TYPE_ATTRIBUTE::make_enum(sym(name), syms(values), bcm2bits_index));
    }
    void add_bits_attribute(ASMMDB_TYPE_BLOCK& block, const std::string& name, int width, int bcm2bits_index = -1) {
        block.m_attributes.m_collection.add(ASMMDB_TYPE_ATTRIBUTE::make_bits(sym(name), width, bcm2bits_index));
    }
    void add_bit(ASMMDB_TYPE_BLOCK& block, const std::string& name, int bcm2bits_index = -1) {
        block.m_bits.m_collection.add(ASMMDB_TYPE_BIT(sym(name), bcm2bits_index));
    }
    void add_abit(ASMMDB_TYPE_BLOCK& block, const std::string& name, IASMMDB::NSPACE_TYPE nspace, ASMMDB_TYPE_BPOS bpos,
                  const std::vector<std::string>& attributes, bool inverted = false, bool borrowed = false) {
        block.m_abits.m_collection.add(ASMMDB_TYPE_ABIT(bpos, inverted, syms(attributes), nspace, sym(name), borrowed));
    }
    // Registers the information of an ICD device name, then makes its device,
    // as the builder does for a device mapping.
    ASMMDB_ITYPE_DEVICE* add_device(const std::string& name, const std::string& family, const std::string& icd_device,
                                    int nbounds = 1) {
        ASMMDB_SYMBOL const icd = sym(icd_device);
        m_factory.m_icd_device_name_to_device_info[icd] =
            db_asmm_create_type_device_info(sym(name), sym(family), icd, sym("v1"), nbounds);
        return m_factory.add_device(icd);
    }
    // Ends the attribute, bit and address-bit contexts of the block.
    static void close(ASMMDB_TYPE_BLOCK& block) {
        block.m_attributes.m_collection.close();
        block.m_bits.m_collection.close();
        block.m_abits.m_collection.close();
    }

    std::unique_ptr<ASMMDB_ITYPE_FACTORY> m_owner;
    ASMMDB_TYPE_FACTORY& m_factory;
};
