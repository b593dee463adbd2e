// The SOF-description reader.
#include "ddb/asmmdb/asmmdb_parse_sof_description.h"

#include <climits>
#include <cstdint>
#include <set>
#include <vector>

#include "ddb/asmmdb/asmmdb_check.h"
#include "ddb/asmmdb/asmmdb_msgs.h"
#include "ddb/asmmdb/asmmdb_parse_floorplan.h"
#include "platform/mem/mem_initializer.h"
#include "platform/pof/pof_io.h"

#define ASMMDB_SOURCE_UNIT "ddb/asmmdb/asmmdb_parse_sof_description"

using namespace ASMMDB_LISTENERS;

namespace {

MEM_INITIALIZER s_mem_initializer("ASMMDB");

constexpr SECTOR_TYPE s_sector_types[] = {CORE, HSSI, IO, AIB, UIB, ESRAM, HBM, GPIO, PIO, SDM, DIB, ICA, HNOC};

// Section-type codes: a section kind, NONE (no kind) or SKIP (no event).
constexpr int NONE = -1;
constexpr int SKIP = -2;
constexpr int s_section_types[] = {
    OPTION, NONE, CRAM, IOCSR, ERAM, ERAMCFF, NONE, NONE, NONE, BEADBUS, SKIP, PLMM, HIPI,  NONE,
    NONE,   NONE, NONE, NONE,  NONE, NONE,    NONE, NONE, NONE, NONE,    NONE, MMR,  PLMM2,
};

}  // namespace

SECTOR_TYPE asmmdb_sof_sector_type(int code) {
    ASMMDB_REFUSE_UNLESS(code >= 0 && code < int(std::size(s_sector_types)), "Unknown sector type");
    return s_sector_types[code];
}

bool asmmdb_sof_section_type(int code, section_t& section) {
    const int kind = code >= 0 && code < int(std::size(s_section_types)) ? s_section_types[code] : NONE;
    ASMMDB_REFUSE_UNLESS(kind != NONE, "Unknown section type");
    if (kind == SKIP) return false;
    section = section_t(kind);
    return true;
}

bool ASMMDB_PARSE_SOF_DESCRIPTION::parse(ASMMDB_IPARSE_LISTENER<const char*>* listener, std::istream* stream,
                                         std::string*) {
    std::string text = stream != nullptr ? asmmdb_read_all(*stream) : std::string();
    POF_IO_FACTORY* io = pof_get_io_factory();
    POF_TEXT_INPUT* input = io->create_text_input(std::move(text), !m_flag);
    input->set_swizzle(m_swizzle.empty() ? nullptr : m_swizzle.c_str());
    const POF_FILE* file = nullptr;
    try {
        file = io->read(input);
    } catch (const POF_DECODE_ERROR& e) {
        // The layer's reason, with its line; the parse control adds the file.
        asmmdb_refuse(e.what(), e.line());
    }
    const POF_SOF_DESCRIPTION& sof = *file->get_sof_description();

    std::set<std::string> type_names;
    std::set<int> codes;
    for (int i = 0; i < sof.get_sector_count(); ++i) {
        type_names.insert(sof.get_sector(i).type_name);
        codes.insert(sof.get_sector(i).id.type);
    }
    listener->add_device_mapping(m_device.c_str(), m_family.c_str(), m_icd_device.c_str(), m_icd_version.c_str(),
                                 int(type_names.size()));
    std::vector<const char*> names;
    names.reserve(type_names.size());
    for (const std::string& name : type_names) names.push_back(name.c_str());
    listener->begin_context_sof_description(names);

    for (int code : codes)
        listener->add_sof_description_device(asmmdb_sof_sector_type(code), sof.get_count_x0(code),
                                             sof.get_count_x1(code));
    for (int i = 0; i < sof.get_sector_count(); ++i) {
        const POF_SOF_SECTOR_ID& id = sof.get_sector_id(i);
        listener->add_sof_description_sector(sof.get_sector(i).type_name.c_str(), asmmdb_sof_sector_type(id.type),
                                             id.x0, id.x1, id.name.c_str());
    }
    std::vector<int> subsections;
    for (int j = 0; j < sof.get_section_count(); ++j) {
        const POF_SOF_SECTION& section = sof.get_section(j);
        for (int code : section.codes) {
            section_t kind = CRAM;
            if (!asmmdb_sof_section_type(code, kind)) continue;
            subsections.clear();
            for (int size : section.layout.subsections) {
                // Sizes are in bytes; the model counts bits.
                const std::int64_t bits = std::int64_t(size) * 8;
                ASMMDB_REFUSE_UNLESS(bits >= INT_MIN && bits <= INT_MAX, "Subsection size too large");
                subsections.push_back(int(bits));
            }
            listener->add_sof_description_section(m_icd_device.c_str(), section.name.c_str(), kind,
                                                  section.layout.first, section.layout.second, subsections);
        }
    }
    listener->end_context();
    return true;
}

ASMMDB_IPARSE* ASMMDB_PARSE_SOF_DESCRIPTION_FACTORY::create_parser_sof_description(std::string family,
                                                                                   std::string device,
                                                                                   std::string icd_device,
                                                                                   std::string icd_version,
                                                                                   std::string swizzle, bool flag) {
    return new ASMMDB_PARSE_SOF_DESCRIPTION(std::move(family), std::move(device), std::move(icd_device),
                                            std::move(icd_version), std::move(swizzle), flag);
}
