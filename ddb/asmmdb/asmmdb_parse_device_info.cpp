// The device programming-information reader.
#include "ddb/asmmdb/asmmdb_parse_device_info.h"

#include <iterator>
#include <memory>
#include <sstream>

#include "ddb/asmmdb/asmmdb_msgs.h"
#include "platform/mem/mem_initializer.h"
#include "platform/pgmio/pgmio_devprog.h"

using namespace ASMMDB_LISTENERS;

namespace {

MEM_INITIALIZER s_mem_initializer("ASMMDB");

// Per item kind: its section type and which of the item's numbers it passes.
enum NUMBERS { NO_NUMBERS, SINGLE, PAIR };
struct KIND {
    section_t section;
    NUMBERS numbers;
};
constexpr KIND s_kinds[] = {
    {OPTION, SINGLE}, {SECTION_REGISTER_15, NO_NUMBERS}, {CRAM, PAIR}, {CFF, SINGLE}, {ERAM, PAIR}, {ERAMCFF, SINGLE},
};
constexpr KIND s_unknown_kind = {SECTION_REGISTER_15, NO_NUMBERS};

}  // namespace

bool ASMMDB_PARSE_DEVICE_INFO::parse(ASMMDB_IPARSE_LISTENER<const char*>* listener, std::istream* stream,
                                     std::string*) {
    std::istringstream empty;
    std::unique_ptr<PGMIO_DEVPROG> devprog;
    try {
        devprog = pgmio_devprog_parse(stream != nullptr ? *stream : empty);
    } catch (const PGMIO_PARSE_ERROR& e) {
        // The library's reason, with its line; the parse control adds the file.
        asmmdb_refuse(e.what(), e.line());
    }
    listener->add_device_mapping(m_device.c_str(), m_family.c_str(), m_icd_device.c_str(), m_icd_version.c_str(), 1);
    for (int i = 0; i < devprog->get_item_count(); ++i) {
        const PGMIO_DEVPROG_ITEM& item = devprog->get_item(i);
        const int code = item.get_kind();
        const KIND& kind = code >= 0 && code < int(std::size(s_kinds)) ? s_kinds[code] : s_unknown_kind;
        int first = 0;
        int second = 0;
        if (kind.numbers == SINGLE) {
            first = item.get_value();
        } else if (kind.numbers == PAIR) {
            first = item.get_pair().first;
            second = item.get_pair().second;
        }
        listener->add_device_bound(m_icd_device.c_str(), CORE, 0, 0, kind.section, first, second);
    }
    return true;
}
