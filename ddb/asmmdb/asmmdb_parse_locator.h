// The parse locator: the inputs of one device description and the switches
// of a run, from one option string or a program's arguments.
//
// Options are "--name" words, each followed by one value or (for the four
// list options) the words up to the next "--" word. After the walk every
// option the family needs must have been given: the newer families
// ("jadeon", "brambleridge") need the SOF description, the floorplan and the
// block-bits files; the others need the RBA files, the attributes XML and the
// programming description. Any misuse writes one line to the error stream
// and is the internal error "Illegal Usage" ("arg != NULL" for a missing
// value). Values pass through unchanged; the locator opens no file.
//
//     std::unique_ptr<ASMMDB_IPARSE_LOCATOR> locator(db_asmm_create_parse_locator(
//         "--device d1 --family brambleridge --bcm2bits_blocks lab --dbcm_ddb d.ddb --icd_device_name icd "
//         "--icd_version 1 --block_bits_info b.txt --lsm f.lsm --sof_description s.sof --asmm_bin d1.bin"));
//     locator->get_output_type();   // OUTPUT_BIN
//     std::cout << *locator;         // the text form of print
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

class ASMMDB_IPARSE_LOCATOR {
  public:
    virtual ~ASMMDB_IPARSE_LOCATOR() = default;
    virtual std::uint32_t get_output_type() const = 0;
    virtual std::string get_device() const = 0;
    virtual std::string get_family() const = 0;
    virtual std::string get_devprog_json() const = 0;
    virtual std::string get_sof_description() const = 0;
    virtual std::string get_swizzle() const = 0;
    virtual const std::vector<std::string>& get_bcm2bits_blocks() const = 0;
    virtual const std::vector<std::string>& get_functional_rbas() const = 0;
    virtual const std::vector<std::string>& get_interblock_rbas() const = 0;
    virtual const std::vector<std::string>& get_block_bits_information() const = 0;
    virtual std::string get_borrow_rba() const = 0;
    virtual std::string get_block_rba() const = 0;
    virtual std::string get_attributes_xml() const = 0;
    virtual std::string get_lsm() const = 0;
    virtual std::string get_dbcm_ddb() const = 0;
    virtual std::string get_asmm_ddb() const = 0;
    virtual std::string get_asmm_bin() const = 0;
    virtual std::string get_icd_device_name() const = 0;
    virtual std::string get_icd_version() const = 0;
    virtual bool use_temporary_hacks() const = 0;
    virtual bool is_debug() const = 0;
};

class ASMMDB_PARSE_LOCATOR final : public ASMMDB_IPARSE_LOCATOR {
  public:
    // For which families an option is required.
    enum FAMILY : int { FAMILY_ANY = 0, FAMILY_OLDER = 1, FAMILY_NEWER = 2 };
    // The stored form the recorded stream is wanted in.
    enum OUTPUT_TYPE : std::uint32_t { OUTPUT_NONE = 0, OUTPUT_DDB = 1, OUTPUT_BIN = 2 };
    using HANDLER = void (ASMMDB_PARSE_LOCATOR::*)();

    ASMMDB_PARSE_LOCATOR() = default;
    ~ASMMDB_PARSE_LOCATOR() override = default;

    // Parses the option string; called once, right after construction.
    void initialize(std::string options);
    std::ostream& print(std::ostream& os) const;

    std::uint32_t get_output_type() const override { return m_output_type; }
    std::string get_device() const override { return m_device; }
    std::string get_family() const override { return m_family; }
    std::string get_devprog_json() const override { return m_devprog_json; }
    std::string get_sof_description() const override { return m_sof_description; }
    std::string get_swizzle() const override { return m_swizzle; }
    const std::vector<std::string>& get_bcm2bits_blocks() const override { return m_bcm2bits_blocks; }
    const std::vector<std::string>& get_functional_rbas() const override { return m_functional_rbas; }
    const std::vector<std::string>& get_interblock_rbas() const override { return m_interblock_rbas; }
    const std::vector<std::string>& get_block_bits_information() const override { return m_block_bits_information; }
    std::string get_borrow_rba() const override { return m_borrow_rba; }
    std::string get_block_rba() const override { return m_block_rba; }
    std::string get_attributes_xml() const override { return m_attributes_xml; }
    std::string get_lsm() const override { return m_lsm; }
    std::string get_dbcm_ddb() const override { return m_dbcm_ddb; }
    std::string get_asmm_ddb() const override { return m_asmm_ddb; }
    std::string get_asmm_bin() const override { return m_asmm_bin; }
    std::string get_icd_device_name() const override { return m_icd_device_name; }
    std::string get_icd_version() const override { return m_icd_version; }
    bool use_temporary_hacks() const override { return true; }
    bool is_debug() const override { return m_debug; }

  private:
    // The value after an option (it must be there and not begin with "--").
    std::string value();
    // The words up to the next option.
    std::vector<std::string> values();
    void output(OUTPUT_TYPE type, std::string& target);

    void parse_device() { m_device = value(); }
    void parse_family() { m_family = value(); }
    void parse_devprog_json() { m_devprog_json = value(); }
    void parse_bcm2bits_blocks() { m_bcm2bits_blocks = values(); }
    void parse_functional_rbas() { m_functional_rbas = values(); }
    void parse_block_rba() { m_block_rba = value(); }
    void parse_attributes_xml() { m_attributes_xml = value(); }
    void parse_borrow_rba() { m_borrow_rba = value(); }
    void parse_interblock_rba() { m_interblock_rbas = values(); }
    void parse_asmm_ddb() { output(OUTPUT_DDB, m_asmm_ddb); }
    void parse_asmm_bin() { output(OUTPUT_BIN, m_asmm_bin); }
    void parse_dbcm_ddb() { m_dbcm_ddb = value(); }
    void parse_icd_device_name() { m_icd_device_name = value(); }
    void parse_icd_version() { m_icd_version = value(); }
    void parse_block_bits_info() { m_block_bits_information = values(); }
    void parse_lsm() { m_lsm = value(); }
    void parse_sof_description() { m_sof_description = value(); }
    void parse_swizzle() { m_swizzle = value(); }
    void parse_debug() { m_debug = value() == "1"; }

    bool is_newer_family() const { return m_family == "jadeon" || m_family == "brambleridge"; }

    std::int32_t m_cursor = 0;
    std::vector<std::string> m_tokens;
    std::set<std::string> m_pending;
    std::map<std::string, std::tuple<HANDLER, bool, FAMILY>> m_options;
    std::string m_device, m_family, m_devprog_json;
    std::vector<std::string> m_bcm2bits_blocks, m_functional_rbas;
    std::string m_block_rba, m_attributes_xml, m_borrow_rba;
    std::vector<std::string> m_interblock_rbas;
    std::string m_asmm_ddb, m_dbcm_ddb, m_icd_device_name, m_icd_version, m_asmm_bin;
    std::uint32_t m_output_type = OUTPUT_NONE;
    std::vector<std::string> m_block_bits_information;
    std::string m_sof_description, m_lsm, m_swizzle;
    bool m_debug = false;
};

// Calls the locator's print.
std::ostream& operator<<(std::ostream& os, const ASMMDB_IPARSE_LOCATOR& locator);

// A locator of the words argv[1] .. argv[argc - 1]; the caller owns it.
ASMMDB_IPARSE_LOCATOR* db_asmm_create_parse_locator(int argc, const char* const* argv);
// A locator of an option string; the caller owns it.
ASMMDB_IPARSE_LOCATOR* db_asmm_create_parse_locator(const std::string& options);
