// The SOF-description reader: the programming-file layer's description of a
// device's sectors and sections (platform/pof/pof_io.h) into one device
// mapping and one SOF-description context.
//
//     ASMMDB_PARSE_SOF_DESCRIPTION_FACTORY factory;
//     std::unique_ptr<ASMMDB_IPARSE> reader(
//         factory.create_parser_sof_description("fam", "dev", "icd", "1.0", "", false));
//     reader->parse(listener, &stream, nullptr);
//
// Sector-kind and section-type codes map through data tables; a code without
// a meaning is refused (ASMMDB_READ_REFUSAL) with "Unknown sector type" or
// "Unknown section type", and a subsection whose size in bits leaves 32 bits
// with "Subsection size too large". A text the programming-file layer cannot
// decode is refused with the layer's text and line ("Unable to decode the SOF
// description: <reason>") before any event. A parse control makes each the
// read error naming the file.
#pragma once

#include <string>

#include "ddb/asmmdb/asmmdb_listeners.h"

class ASMMDB_PARSE_SOF_DESCRIPTION final : public ASMMDB_IPARSE {
  public:
    ASMMDB_PARSE_SOF_DESCRIPTION(std::string family, std::string device, std::string icd_device,
                                 std::string icd_version, std::string swizzle, bool flag)
        : m_family(std::move(family)),
          m_device(std::move(device)),
          m_icd_device(std::move(icd_device)),
          m_icd_version(std::move(icd_version)),
          m_swizzle(std::move(swizzle)),
          m_flag(flag) {}
    ~ASMMDB_PARSE_SOF_DESCRIPTION() override = default;

    // True; a refused description throws (above).
    bool parse(ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<const char*>* listener, std::istream* stream,
               std::string* error) override;

  private:
    std::string m_family;
    std::string m_device;
    std::string m_icd_device;
    std::string m_icd_version;
    std::string m_swizzle;
    bool m_flag;
};

class ASMMDB_PARSE_SOF_DESCRIPTION_FACTORY {
  public:
    ASMMDB_IPARSE* create_parser_sof_description(std::string family, std::string device, std::string icd_device,
                                                 std::string icd_version, std::string swizzle, bool flag);
};

// The sector kind of a SOF sector-kind code; refused with "Unknown sector type" past 12.
ASMMDB_LISTENERS::SECTOR_TYPE asmmdb_sof_sector_type(int code);
// The section kind of a SOF section-type code; false for code 10 (no event);
// refused with "Unknown section type" for a code without a kind.
bool asmmdb_sof_section_type(int code, ASMMDB_LISTENERS::section_t& section);
