// The device programming-information reader: a device's programming
// description (devprog.json, read by the programming-information library)
// into its device mapping and one device bound per item.
//
//     ASMMDB_PARSE_DEVICE_INFO_FACTORY factory;
//     std::unique_ptr<ASMMDB_IPARSE> reader(factory.create_parser_device_info("fam", "dev", "icd", "1.0"));
//     reader->parse(listener, &stream, nullptr);
//
// Item kinds map to section types through a data table; a kind without a
// meaning is section type 15 with both numbers 0. A description that the
// library cannot read is refused (ASMMDB_READ_REFUSAL) with the library's
// text and line, "Unable to parse devprog.json: <reason>", before any event;
// a parse control makes it the read error naming the file.
#pragma once

#include <string>

#include "ddb/asmmdb/asmmdb_listeners.h"

class ASMMDB_PARSE_DEVICE_INFO final : public ASMMDB_IPARSE {
  public:
    ASMMDB_PARSE_DEVICE_INFO(std::string family, std::string device, std::string icd_device, std::string icd_version)
        : m_family(std::move(family)),
          m_device(std::move(device)),
          m_icd_device(std::move(icd_device)),
          m_icd_version(std::move(icd_version)) {}
    ~ASMMDB_PARSE_DEVICE_INFO() override = default;

    // True; a refused description throws (above).
    bool parse(ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<const char*>* listener, std::istream* stream,
               std::string* error) override;

  private:
    std::string m_family;
    std::string m_device;
    std::string m_icd_device;
    std::string m_icd_version;
};

class ASMMDB_PARSE_DEVICE_INFO_FACTORY {
  public:
    ASMMDB_IPARSE* create_parser_device_info(std::string family, std::string device, std::string icd_device,
                                             std::string icd_version) {
        return new ASMMDB_PARSE_DEVICE_INFO(std::move(family), std::move(device), std::move(icd_device),
                                            std::move(icd_version));
    }
};
