// The parser factories and their default controls.
#include "ddb/asmmdb/asmmdb_parse_factory.h"

#include <cstring>
#include <memory>

#include "ddb/asmmdb/asmmdb_check.h"
#include "ddb/asmmdb/asmmdb_parse_attributes_xml.h"
#include "ddb/asmmdb/asmmdb_parse_bcm2bits.h"
#include "ddb/asmmdb/asmmdb_parse_block_bits_info.h"
#include "ddb/asmmdb/asmmdb_parse_dbcm.h"
#include "ddb/asmmdb/asmmdb_parse_device_info.h"
#include "ddb/asmmdb/asmmdb_parse_floorplan.h"
#include "ddb/asmmdb/asmmdb_parse_rba.h"
#include "ddb/asmmdb/asmmdb_parse_sof_description.h"
#include "platform/mem/mem_initializer.h"

#define ASMMDB_SOURCE_UNIT "ddb/asmmdb/asmmdb_parse_factory"

namespace {

MEM_INITIALIZER s_mem_initializer("ASMMDB");

const char* const s_not_available = "NOT_AVAILABLE";

// The families whose devices are described by a SOF description.
const char* const s_sof_families[] = {"jadeon", "brambleridge"};

// Adds a source with its reader and hands the reader to the control.
void add_owned(ASMMDB_IPARSE_CONTROL& control, const std::string& name, const std::string* path,
               ASMMDB_IPARSE* parser) {
    std::unique_ptr<ASMMDB_IPARSE> owned(parser);
    if (path != nullptr)
        control.add_file_source(name.c_str(), *path, parser);
    else
        control.add_source(name.c_str(), parser);
    control.adopt_parser(owned.release());
}

}  // namespace

bool ASMMDB_PARSE_STANDALONE_FACTORY::OPTION_PREDICATE::is_block_type(const char* name) const {
    return std::strcmp(name, "cs_css") == 0;
}

ASMMDB_IPARSE* ASMMDB_PARSE_STANDALONE_FACTORY::create_parser_rba_functional() {
    return ASMMDB_PARSE_RBA_FACTORY().create_parser_rba_functional();
}
ASMMDB_IPARSE* ASMMDB_PARSE_STANDALONE_FACTORY::create_parser_rba_fullchip() {
    return ASMMDB_PARSE_RBA_FACTORY().create_parser_rba_fullchip();
}
ASMMDB_IPARSE* ASMMDB_PARSE_STANDALONE_FACTORY::create_parser_rba_borrow(std::string device) {
    return ASMMDB_PARSE_RBA_FACTORY().create_parser_rba_borrow(std::move(device));
}
ASMMDB_IPARSE* ASMMDB_PARSE_STANDALONE_FACTORY::create_parser_rba_interblock(std::string block) {
    return ASMMDB_PARSE_RBA_FACTORY().create_parser_rba_interblock(std::move(block));
}
ASMMDB_IPARSE* ASMMDB_PARSE_STANDALONE_FACTORY::create_parser_dbcm(std::string) {
    ASMMDB_FAIL("Should not reach here");
}
ASMMDB_IPARSE* ASMMDB_PARSE_STANDALONE_FACTORY::create_parser_bcm2bits(std::string, std::string,
                                                                       const std::vector<std::string>&) {
    ASMMDB_FAIL("Should not reach here");
}
ASMMDB_IPARSE* ASMMDB_PARSE_STANDALONE_FACTORY::create_parser_device_info(std::string, std::string, std::string,
                                                                          std::string) {
    ASMMDB_FAIL("Should not reach here");
}
ASMMDB_IPARSE* ASMMDB_PARSE_STANDALONE_FACTORY::create_parser_attributes_xml(std::string icd_device,
                                                                             const BLOCK_TYPE_PREDICATE& predicate) {
    return ASMMDB_PARSE_ATTRIBUTES_XML_FACTORY().create_parser_attributes_xml(std::move(icd_device), predicate);
}
ASMMDB_IPARSE* ASMMDB_PARSE_STANDALONE_FACTORY::create_parser_sof_description(std::string family, std::string device,
                                                                              std::string icd_device,
                                                                              std::string icd_version,
                                                                              std::string swizzle, bool flag) {
    return ASMMDB_PARSE_SOF_DESCRIPTION_FACTORY().create_parser_sof_description(
        std::move(family), std::move(device), std::move(icd_device), std::move(icd_version), std::move(swizzle), flag);
}
ASMMDB_IPARSE* ASMMDB_PARSE_STANDALONE_FACTORY::create_parser_flat_floorplan(std::string icd_device) {
    return ASMMDB_PARSE_FLOORPLAN_FACTORY().create_parser_flat_floorplan(std::move(icd_device));
}
ASMMDB_IPARSE* ASMMDB_PARSE_STANDALONE_FACTORY::create_parser_block_bits_info() {
    return ASMMDB_PARSE_BLOCK_BITS_INFO_FACTORY().create_parser_block_bits_info();
}
ASMMDB_IPARSE_CONTROL* ASMMDB_PARSE_STANDALONE_FACTORY::create_parse_control() { return new ASMMDB_PARSE_CONTROL; }

std::string asmmdb_interblock_block_name(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) slash = path.rfind('\\');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t marker = name.find(".interblock");
    if (marker != std::string::npos) name.erase(marker);
    return name;
}

ASMMDB_IPARSE_CONTROL* ASMMDB_PARSE_STANDALONE_FACTORY::get_default_control(const ASMMDB_IPARSE_LOCATOR& locator) {
    const std::string family = locator.get_family();
    for (const char* sof_family : s_sof_families)
        if (family == sof_family) return get_default_control_jadeon(locator);

    std::unique_ptr<ASMMDB_IPARSE_CONTROL> control(create_parse_control());
    const std::string devprog = locator.get_devprog_json();
    add_owned(*control, "devprog.json", &devprog,
              create_parser_device_info(family, locator.get_device(), locator.get_icd_device_name(),
                                        locator.get_icd_version()));
    add_owned(*control, "bcm2bits", nullptr,
              create_parser_bcm2bits(family, locator.get_device(), locator.get_bcm2bits_blocks()));
    for (const std::string& path : locator.get_functional_rbas())
        add_owned(*control, "functional rba: " + path, &path, create_parser_rba_functional());
    const std::vector<std::string>& interblocks = locator.get_interblock_rbas();
    if (!interblocks.empty() && interblocks.front() != s_not_available)
        for (const std::string& path : interblocks)
            add_owned(*control, "interblock rba: " + path, &path,
                      create_parser_rba_interblock(asmmdb_interblock_block_name(path)));
    const std::string block_rba = locator.get_block_rba();
    if (block_rba != s_not_available)
        add_owned(*control, "fullchip block rba", &block_rba, create_parser_rba_fullchip());
    const std::string attributes_xml = locator.get_attributes_xml();
    if (attributes_xml != s_not_available)
        add_owned(*control, "fullchip attributes_xml", &attributes_xml,
                  create_parser_attributes_xml(locator.get_icd_device_name(), m_option_predicate));
    return control.release();
}

ASMMDB_IPARSE_CONTROL* ASMMDB_PARSE_STANDALONE_FACTORY::get_default_control_jadeon(
    const ASMMDB_IPARSE_LOCATOR& locator) {
    std::unique_ptr<ASMMDB_IPARSE_CONTROL> control(create_parse_control());
    const std::string swizzle = locator.get_swizzle() != s_not_available ? locator.get_swizzle() : std::string();
    const std::string sof = locator.get_sof_description();
    add_owned(*control, "sof_description", &sof,
              create_parser_sof_description(locator.get_family(), locator.get_device(), locator.get_icd_device_name(),
                                            locator.get_icd_version(), swizzle, false));
    add_owned(*control, "bcm2bits", nullptr,
              create_parser_bcm2bits(locator.get_family(), locator.get_device(), locator.get_bcm2bits_blocks()));
    for (const std::string& path : locator.get_block_bits_information())
        add_owned(*control, "block bits info: " + path, &path, create_parser_block_bits_info());
    const std::string lsm = locator.get_lsm();
    if (lsm != s_not_available)
        add_owned(*control, "lsm memory map", &lsm, create_parser_flat_floorplan(locator.get_icd_device_name()));
    return control.release();
}

ASMMDB_IPARSE* ASMMDB_PARSE_FACTORY::create_parser_dbcm(std::string path) {
    std::unique_ptr<ASMMDB_DBCM_IFLAT_DEVICE> flat(db_asmm_dbcm_create_flat_device(std::move(path)));
    return new ASMMDB_PARSE_DBCM(std::move(flat));
}
ASMMDB_IPARSE* ASMMDB_PARSE_FACTORY::create_parser_bcm2bits(std::string family, std::string device,
                                                            const std::vector<std::string>& blocks) {
    return ASMMDB_PARSE_BCM2BITS_FACTORY().create_parser_bcm2bits(std::move(family), std::move(device), blocks);
}
ASMMDB_IPARSE* ASMMDB_PARSE_FACTORY::create_parser_device_info(std::string family, std::string device,
                                                               std::string icd_device, std::string icd_version) {
    return ASMMDB_PARSE_DEVICE_INFO_FACTORY().create_parser_device_info(std::move(family), std::move(device),
                                                                        std::move(icd_device), std::move(icd_version));
}

ASMMDB_IPARSE_FACTORY* db_asmm_create_parse_standalone_factory() { return new ASMMDB_PARSE_STANDALONE_FACTORY; }
ASMMDB_IPARSE_FACTORY* db_asmm_create_parse_factory() { return new ASMMDB_PARSE_FACTORY; }
