// The parser factories: one reader per input kind, and the default parse
// control that assembles them for a device from its parse locator.
//
//     std::unique_ptr<ASMMDB_IPARSE_FACTORY> factory(db_asmm_create_parse_factory());
//     std::unique_ptr<ASMMDB_IPARSE_CONTROL> control(factory->get_default_control(*locator));
//     control->set_parse_listener(listener);
//     control->execute();
//
// The standalone factory has no reader for the DBCM, bcm2bits and device
// programming inputs (asking for one is the internal error "Should not
// reach here"), so its get_default_control, which always adds a bcm2bits
// source, ends the same way. The full factory adds the three: its DBCM
// reader reads the stored device at the path it is given into a flat view,
// which the reader owns.
//
// Default controls, by family (an input whose path is "NOT_AVAILABLE" is
// absent):
//   jadeon, brambleridge: "sof_description"; "bcm2bits"; one "block bits
//     info: <path>" per block bits file; "lsm memory map".
//   all others: "devprog.json"; "bcm2bits"; one "functional rba: <path>" per
//     functional RBA; one "interblock rba: <path>" per inter-block RBA (none
//     when the list's first entry is "NOT_AVAILABLE"); "fullchip block rba";
//     "fullchip attributes_xml".
//
// Every object a factory creates belongs to the caller. A default control
// owns the readers it was built with and deletes them with itself.
#pragma once

#include <string>
#include <vector>

#include "ddb/asmmdb/asmmdb_listeners.h"
#include "ddb/asmmdb/asmmdb_parse.h"
#include "ddb/asmmdb/asmmdb_parse_locator.h"

class ASMMDB_IPARSE_FACTORY {
  public:
    // Says whether a block name is of the kind the asking reader looks for.
    class BLOCK_TYPE_PREDICATE {
      public:
        virtual ~BLOCK_TYPE_PREDICATE() = default;
        virtual bool is_block_type(const char* name) const = 0;
    };

    virtual ~ASMMDB_IPARSE_FACTORY() = default;
    virtual ASMMDB_IPARSE* create_parser_rba_functional() = 0;
    virtual ASMMDB_IPARSE* create_parser_rba_fullchip() = 0;
    virtual ASMMDB_IPARSE* create_parser_rba_borrow(std::string device) = 0;
    virtual ASMMDB_IPARSE* create_parser_rba_interblock(std::string block) = 0;
    virtual ASMMDB_IPARSE* create_parser_dbcm(std::string path) = 0;
    virtual ASMMDB_IPARSE* create_parser_bcm2bits(std::string family, std::string device,
                                                  const std::vector<std::string>& blocks) = 0;
    virtual ASMMDB_IPARSE* create_parser_device_info(std::string family, std::string device, std::string icd_device,
                                                     std::string icd_version) = 0;
    virtual ASMMDB_IPARSE* create_parser_attributes_xml(std::string icd_device,
                                                        const BLOCK_TYPE_PREDICATE& predicate) = 0;
    virtual ASMMDB_IPARSE* create_parser_sof_description(std::string family, std::string device, std::string icd_device,
                                                         std::string icd_version, std::string swizzle, bool flag) = 0;
    virtual ASMMDB_IPARSE* create_parser_flat_floorplan(std::string icd_device) = 0;
    virtual ASMMDB_IPARSE* create_parser_block_bits_info() = 0;
    virtual ASMMDB_IPARSE_CONTROL* create_parse_control() = 0;
    virtual ASMMDB_IPARSE_CONTROL* get_default_control(const ASMMDB_IPARSE_LOCATOR& locator) = 0;
};

class ASMMDB_PARSE_STANDALONE_FACTORY : public ASMMDB_IPARSE_FACTORY {
  public:
    // Accepts exactly "cs_css" (byte-wise): the option blocks of the attributes XML.
    class OPTION_PREDICATE final : public BLOCK_TYPE_PREDICATE {
      public:
        bool is_block_type(const char* name) const override;
    };

    ASMMDB_IPARSE* create_parser_rba_functional() override;
    ASMMDB_IPARSE* create_parser_rba_fullchip() override;
    ASMMDB_IPARSE* create_parser_rba_borrow(std::string device) override;
    ASMMDB_IPARSE* create_parser_rba_interblock(std::string block) override;
    ASMMDB_IPARSE* create_parser_dbcm(std::string path) override;
    ASMMDB_IPARSE* create_parser_bcm2bits(std::string family, std::string device,
                                          const std::vector<std::string>& blocks) override;
    ASMMDB_IPARSE* create_parser_device_info(std::string family, std::string device, std::string icd_device,
                                             std::string icd_version) override;
    ASMMDB_IPARSE* create_parser_attributes_xml(std::string icd_device, const BLOCK_TYPE_PREDICATE& predicate) override;
    ASMMDB_IPARSE* create_parser_sof_description(std::string family, std::string device, std::string icd_device,
                                                 std::string icd_version, std::string swizzle, bool flag) override;
    ASMMDB_IPARSE* create_parser_flat_floorplan(std::string icd_device) override;
    ASMMDB_IPARSE* create_parser_block_bits_info() override;
    ASMMDB_IPARSE_CONTROL* create_parse_control() override;
    ASMMDB_IPARSE_CONTROL* get_default_control(const ASMMDB_IPARSE_LOCATOR& locator) override;

    // The default control of the jadeon and brambleridge families.
    ASMMDB_IPARSE_CONTROL* get_default_control_jadeon(const ASMMDB_IPARSE_LOCATOR& locator);
    const OPTION_PREDICATE& get_option_predicate() const { return m_option_predicate; }

  private:
    OPTION_PREDICATE m_option_predicate;
};

class ASMMDB_PARSE_FACTORY final : public ASMMDB_PARSE_STANDALONE_FACTORY {
  public:
    ASMMDB_IPARSE* create_parser_dbcm(std::string path) override;
    ASMMDB_IPARSE* create_parser_bcm2bits(std::string family, std::string device,
                                          const std::vector<std::string>& blocks) override;
    ASMMDB_IPARSE* create_parser_device_info(std::string family, std::string device, std::string icd_device,
                                             std::string icd_version) override;
};

// The block name of an inter-block RBA path: what follows the last "/" (the
// last "\" when there is no "/"), cut before the first ".interblock".
std::string asmmdb_interblock_block_name(const std::string& path);

ASMMDB_IPARSE_FACTORY* db_asmm_create_parse_standalone_factory();
ASMMDB_IPARSE_FACTORY* db_asmm_create_parse_factory();
