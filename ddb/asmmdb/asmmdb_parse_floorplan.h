// The flat floorplan reader and the maps from the floorplan and block-bits
// enumerations into the parse-event protocol (asmmdb_listeners.h).
//
// A floorplan is protobuf text of PB::LSM::LIBRARY (asmmdb_lsm.proto). The
// reader emits three contexts: the device context with every sector instance
// name, one sector context per sector type with its block grids and chains,
// and the UID-map context with every block instance.
//
//     ASMMDB_PARSE_FLOORPLAN_FACTORY factory;
//     std::unique_ptr<ASMMDB_IPARSE> reader(factory.create_parser_flat_floorplan("icd_dev"));
//     reader->parse(listener, &stream, nullptr);
//
// Each map is a data table over every value of its enumeration; a value
// without a kind of its own maps to the fallback (SECTOR_UNKNOWN, or 15 for
// the section kinds). Text that is no library, a grid or chain of a kind that
// has no block event, and a chain entry outside its list are internal errors.
#pragma once

#include <cstddef>
#include <string>

#include "ddb/asmmdb/asmmdb_bits_description.pb.h"
#include "ddb/asmmdb/asmmdb_listeners.h"
#include "ddb/asmmdb/asmmdb_lsm.pb.h"

ASMMDB_LISTENERS::SECTOR_TYPE get_sector_type(PB::LSM::SECTOR_ID_TYPE type);
ASMMDB_LISTENERS::section_t get_section_type(PB::LSM::BLOCK_INSTANCE_TYPE type);
ASMMDB_LISTENERS::section_t get_grid_type(PB::LSM::GRID_TYPE type);
ASMMDB_LISTENERS::section_t get_chain_type(PB::LSM::CHAIN_TYPE type);
ASMMDB_LISTENERS::section_t get_section_type(PB::BITS_DESCRIPTION_SECTION_TYPE type);
// "<kind>_<x0>_<x1>", then "_<name>" when the id has a name (IO_3_0_top).
std::string generate_lsm_instance_name(PB::LSM::SECTOR_ID id);

class ASMMDB_PARSE_FLAT_FLOORPLAN final : public ASMMDB_IPARSE {
  public:
    explicit ASMMDB_PARSE_FLAT_FLOORPLAN(std::string icd_device) : m_icd_device(std::move(icd_device)) {}
    ~ASMMDB_PARSE_FLAT_FLOORPLAN() override = default;

    // Always true; every failure is an internal error.
    bool parse(ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<const char*>* listener, std::istream* stream,
               std::string* error) override;

  private:
    std::string m_icd_device;
};

class ASMMDB_PARSE_FLOORPLAN_FACTORY {
  public:
    ASMMDB_IPARSE* create_parser_flat_floorplan(std::string icd_device) const;
};

// The whole rest of `stream` as one text (the protobuf readers' input). A
// NUL byte refuses the input (ASMMDB_READ_REFUSAL at its line): the readers
// take text, and a file of NUL bytes (a sparse file) is refused at its first
// piece instead of being read whole.
std::string asmmdb_read_all(std::istream& stream);
// Parses protobuf text into `message` without printing; false when it is
// refused, with the parser's first complaint in `reason` ("<message> (column
// <n>)") and its 1-based line in `line` (either may be null).
bool asmmdb_parse_text_message(const std::string& text, google::protobuf::Message* message,
                               std::string* reason = nullptr, std::size_t* line = nullptr);
// Parses protobuf text into `message`; a refused text refuses the input with
// "<text>: <the parser's complaint>" at the complaint's line.
void asmmdb_parse_text_message_or_refuse(const std::string& text, google::protobuf::Message* message,
                                         const char* refusal);
