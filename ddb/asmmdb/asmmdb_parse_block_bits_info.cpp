// The block-bits reader.
#include "ddb/asmmdb/asmmdb_parse_block_bits_info.h"

#include <iostream>
#include <utility>
#include <vector>

#include "ddb/asmmdb/asmmdb_bits_description.pb.h"
#include "ddb/asmmdb/asmmdb_msgs.h"
#include "ddb/asmmdb/asmmdb_parse_floorplan.h"
#include "platform/mem/mem_initializer.h"

#define ASMMDB_SOURCE_UNIT "ddb/asmmdb/asmmdb_parse_block_bits_info"

using namespace ASMMDB_LISTENERS;

namespace {

MEM_INITIALIZER s_mem_initializer("ASMMDB");

enum FORM { SIZE_FORM, SEGMENT_FORM, BORROWED_FORM, NO_FORM, UNSUPPORTED };

// The form of each section type, by value.
constexpr FORM s_forms[] = {SIZE_FORM, SIZE_FORM, SEGMENT_FORM, SEGMENT_FORM, SEGMENT_FORM, SIZE_FORM,   BORROWED_FORM,
                            NO_FORM,   SIZE_FORM, SIZE_FORM,    SIZE_FORM,    SEGMENT_FORM, SEGMENT_FORM};

FORM form_of(int type) { return type >= 0 && type < int(std::size(s_forms)) ? s_forms[type] : UNSUPPORTED; }

}  // namespace

bool ASMMDB_PARSE_BLOCK_BITS_INFO::parse(ASMMDB_IPARSE_LISTENER<const char*>* listener, std::istream* stream,
                                         std::string*) {
    PB::BITS_DESCRIPTION description;
    const std::string text = stream != nullptr ? asmmdb_read_all(*stream) : std::string();
    asmmdb_parse_text_message_or_refuse(text, &description, "Error in parse xml");

    bool context_begun = false;
    for (const PB::BITS_DESCRIPTION_BLOCK_BITS& block : description.block_bits()) {
        const char* block_name = block.name().c_str();
        for (const PB::BITS_DESCRIPTION_SECTION& section : block.sections()) {
            const section_t kind = get_section_type(section.type());
            switch (form_of(int(section.type()))) {
                case SIZE_FORM:
                    listener->begin_context_rba_bit(kind, block_name, section.data_width(), section.add_width());
                    for (const PB::BITS_DESCRIPTION_BIT& bit : section.bits()) {
                        ASMMDB_REFUSE_UNLESS(bit.has_bit_2d(), "bit.has_bit_2d()");
                        for (const std::string& logical : bit.logical_names())
                            listener->add_rba_ram_bit(kind, block_name, logical.c_str(), bit.name().c_str(),
                                                      bit.bit_2d().x(), bit.bit_2d().y(), false);
                    }
                    context_begun = true;
                    break;
                case SEGMENT_FORM: {
                    std::vector<std::pair<int, int>> segments;
                    segments.reserve(std::size_t(section.segments_size()));
                    for (const PB::BITS_DESCRIPTION_SEGMENT& segment : section.segments())
                        segments.emplace_back(segment.number(), segment.length());
                    listener->begin_context_rba_bit(kind, block_name, segments);
                    for (const PB::BITS_DESCRIPTION_BIT& bit : section.bits()) {
                        ASMMDB_REFUSE_UNLESS(bit.has_bit_1d(), "bit.has_bit_1d()");
                        for (const std::string& logical : bit.logical_names())
                            listener->add_rba_cff_bit(kind, block_name, logical.c_str(), bit.name().c_str(),
                                                      bit.bit_1d().position(), bit.bit_1d().segment(), false);
                    }
                    context_begun = true;
                    break;
                }
                case BORROWED_FORM:
                    if (section.bits_size() == 0) break;
                    listener->begin_context_rba_borrowed_bit(block_name);
                    for (const PB::BITS_DESCRIPTION_BIT& bit : section.bits())
                        for (const std::string& logical : bit.logical_names())
                            listener->add_rba_borrowed_bit(block_name, logical.c_str(), bit.name().c_str());
                    break;
                case NO_FORM:
                    break;
                case UNSUPPORTED:
                    std::cout << "Not supported section type\n";
                    break;
            }
        }
    }
    if (context_begun) listener->end_context();
    return true;
}
