// The floorplan enumeration maps and the flat floorplan reader.
#include "ddb/asmmdb/asmmdb_parse_floorplan.h"

#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/text_format.h>

#include <algorithm>
#include <cstring>
#include <istream>
#include <iterator>
#include <vector>

#include "ddb/asmmdb/asmmdb_check.h"
#include "ddb/asmmdb/asmmdb_msgs.h"
#include "platform/mem/mem_initializer.h"

#define ASMMDB_SOURCE_UNIT "ddb/asmmdb/asmmdb_parse_floorplan"

using namespace ASMMDB_LISTENERS;

namespace {

MEM_INITIALIZER s_mem_initializer("ASMMDB");

// One table entry per enumeration value; values past the table take the fallback.
template <typename OUT, std::size_t N>
OUT lookup(const OUT (&table)[N], int value, OUT fallback) {
    return value >= 0 && std::size_t(value) < N ? table[value] : fallback;
}

constexpr SECTOR_TYPE s_sector_types[] = {CORE, IO, HSSI, AIB, UIB, ESRAM, HBM, GPIO, PIO, SDM, DIB, ICA, HNOC};
constexpr section_t s_block_instance_sections[] = {CRAM,    ERAM, IOCSR, ERAMCFF, OPTION, SECTION_REGISTER_15,
                                                   BEADBUS, HIPI, PLMM,  MMR,     PLMM2};
constexpr section_t s_grid_sections[] = {CRAM, ERAM, HIPI, PLMM, MMR, PLMM2};
constexpr section_t s_chain_sections[] = {BEADBUS, IOCSR, SECTION_REGISTER_15, SECTION_REGISTER_16};
constexpr section_t s_bits_sections[] = {CRAM,
                                         ERAM,
                                         IOCSR,
                                         BEADBUS,
                                         ERAMCFF,
                                         HIPI,
                                         SECTION_REGISTER_15,  // borrowed bits: no space of their own
                                         OPTION,
                                         PLMM,
                                         PLMM2,
                                         MMR,
                                         SECTION_REGISTER_15,
                                         SECTION_REGISTER_16};
constexpr const char* s_sector_words[] = {"CORE", "IO",  "HSSI", "AIB", "UIB", "ESRAM", "HBM",
                                          "GPIO", "PIO", "SDM",  "DIB", "ICA", "HNOC"};

// Keeps the parser's first error instead of printing it.
class FIRST_ERROR final : public google::protobuf::io::ErrorCollector {
  public:
    void AddError(int line, google::protobuf::io::ColumnNumber column, const std::string& message) override {
        if (m_seen) return;
        m_seen = true;
        m_line = line < 0 ? 0 : std::size_t(line) + 1;
        m_text = message + " (column " + std::to_string(column + 1) + ")";
    }
    void AddWarning(int, google::protobuf::io::ColumnNumber, const std::string&) override {}

    bool m_seen = false;
    std::size_t m_line = 0;
    std::string m_text;
};

const char* sector_name(const PB::LSM::SECTOR_ID& id) { return id.has_name() ? id.name().c_str() : "N/A"; }

// The starts and segments of one list pair, every position -1 until stored.
struct PAIR {
    std::vector<int> starts;
    std::vector<int> segments;
    explicit PAIR(std::size_t n) : starts(n, -1), segments(n, -1) {}
};

struct PLACE {
    PAIR* pair;
    long long position;
};

bool single_entry_library(const std::string& name) {
    return name == "minichip_dunmist" || name == "y3310c" || name == "y3320c";
}

// Where each entry of `chain` goes. Entries without `index` go to `main`:
// at their segment, or at 0 in a single-entry chain of the named libraries.
// `pair_of` picks the pair of an entry with `index` (null: counted by no list).
template <typename PICK>
std::vector<PLACE> place_entries(const PB::LSM::CHAIN& chain, const std::string& library, PAIR& main, PICK pair_of) {
    const int n = chain.bindexes_size();
    int m = 0;
    for (const PB::LSM::BINDEX& entry : chain.bindexes()) m = std::max(m, entry.segment());
    std::vector<PLACE> places;
    for (const PB::LSM::BINDEX& entry : chain.bindexes()) {
        PAIR* pair = pair_of(entry);
        if (entry.has_index()) {
            places.push_back({pair, entry.index()});
            continue;
        }
        if (single_entry_library(library) && n == 1 && m >= 1) {
            places.push_back({&main, 0});
            break;
        }
        ASMMDB_REFUSE_UNLESS(m < n, "n_bindexes > max_num");
        places.push_back({pair == nullptr ? nullptr : &main, entry.segment()});
    }
    // Every position is checked before anything is stored.
    for (const PLACE& place : places)
        ASMMDB_REFUSE_UNLESS(place.pair != nullptr && place.position >= 0 &&
                                 place.position < static_cast<long long>(place.pair->starts.size()),
                             "Chain entry outside its list");
    return places;
}

void store(const PB::LSM::CHAIN& chain, const std::vector<PLACE>& places) {
    for (std::size_t i = 0; i < places.size(); ++i) {
        const PB::LSM::BINDEX& entry = chain.bindexes(int(i));
        places[i].pair->starts[std::size_t(places[i].position)] = entry.start();
        places[i].pair->segments[std::size_t(places[i].position)] = entry.segment();
    }
}

void emit_chain(ASMMDB_IPARSE_LISTENER<const char*>& listener, const PB::LSM::LIBRARY& library,
                const PB::LSM::BLOCK& block, section_t kind) {
    const PB::LSM::CHAIN& chain = block.chain();
    if (kind == IOCSR) {
        PAIR main(std::size_t(chain.bindexes_size()));
        const std::vector<PLACE> places =
            place_entries(chain, library.name(), main, [&main](const PB::LSM::BINDEX&) { return &main; });
        store(chain, places);
        listener.add_rba_block_chains(IOCSR, IOCSR, block.block_type().c_str(), block.uid().c_str(), main.starts,
                                      main.segments);
        return;
    }
    std::size_t counts[3] = {0, 0, 0};
    for (const PB::LSM::BINDEX& entry : chain.bindexes()) {
        if (!entry.has_chain_type())
            ++counts[0];
        else if (entry.chain_type() == PB::LSM::CHAIN_TYPE_BEADBUS2)
            ++counts[1];
        else if (entry.chain_type() == PB::LSM::CHAIN_TYPE_BEADBUS3)
            ++counts[2];
    }
    PAIR main(counts[0]), second(counts[1]), third(counts[2]);
    auto pair_of = [&](const PB::LSM::BINDEX& entry) -> PAIR* {
        if (!entry.has_chain_type()) return &main;
        // An entry of its own kind that no list counts has no place.
        if (entry.chain_type() != PB::LSM::CHAIN_TYPE_BEADBUS2 && entry.chain_type() != PB::LSM::CHAIN_TYPE_BEADBUS3)
            return nullptr;
        const section_t own = get_chain_type(entry.chain_type());
        return own == SECTION_REGISTER_15 ? &second : own == SECTION_REGISTER_16 ? &third : &main;
    };
    const std::vector<PLACE> places = place_entries(chain, library.name(), main, pair_of);
    store(chain, places);
    listener.add_rba_block_chains_beadbus(BEADBUS, BEADBUS, block.block_type().c_str(), block.uid().c_str(),
                                          main.starts, main.segments, second.starts, second.segments, third.starts,
                                          third.segments);
}

}  // namespace

SECTOR_TYPE get_sector_type(PB::LSM::SECTOR_ID_TYPE type) { return lookup(s_sector_types, int(type), SECTOR_UNKNOWN); }

section_t get_section_type(PB::LSM::BLOCK_INSTANCE_TYPE type) {
    return lookup(s_block_instance_sections, int(type), SECTION_REGISTER_15);
}

section_t get_grid_type(PB::LSM::GRID_TYPE type) { return lookup(s_grid_sections, int(type), SECTION_REGISTER_15); }

section_t get_chain_type(PB::LSM::CHAIN_TYPE type) { return lookup(s_chain_sections, int(type), SECTION_REGISTER_15); }

section_t get_section_type(PB::BITS_DESCRIPTION_SECTION_TYPE type) {
    return lookup(s_bits_sections, int(type), SECTION_REGISTER_15);
}

std::string generate_lsm_instance_name(PB::LSM::SECTOR_ID id) {
    const int type = int(id.type());
    ASMMDB_REFUSE_UNLESS(type >= 0 && type < int(std::size(s_sector_words)), "Not valid sector type\n");
    std::string name = s_sector_words[type];
    name += '_';
    name += std::to_string(id.x0());
    name += '_';
    name += std::to_string(id.x1());
    if (id.has_name()) {
        name += '_';
        name += id.name();
    }
    return name;
}

std::string asmmdb_read_all(std::istream& stream) {
    std::string text;
    char chunk[1 << 16];
    while (stream.read(chunk, sizeof chunk) || stream.gcount() > 0) {
        const std::size_t n = std::size_t(stream.gcount());
        if (const void* nul = std::memchr(chunk, '\0', n)) {
            const char* const at = static_cast<const char*>(nul);
            const std::size_t line = std::size_t(std::count(text.begin(), text.end(), '\n')) +
                                     std::size_t(std::count(static_cast<const char*>(chunk), at, '\n')) + 1;
            asmmdb_refuse("a NUL byte: not a text", line);
        }
        text.append(chunk, n);
    }
    return text;
}

bool asmmdb_parse_text_message(const std::string& text, google::protobuf::Message* message, std::string* reason,
                               std::size_t* line) {
    FIRST_ERROR errors;
    google::protobuf::TextFormat::Parser parser;
    parser.RecordErrorsTo(&errors);
    const bool parsed = parser.ParseFromString(text, message);
    if (!parsed) {
        if (reason != nullptr) *reason = errors.m_seen ? errors.m_text : std::string("refused");
        if (line != nullptr) *line = errors.m_line;
    }
    return parsed;
}

void asmmdb_parse_text_message_or_refuse(const std::string& text, google::protobuf::Message* message,
                                         const char* refusal) {
    std::string reason;
    std::size_t line = 0;
    if (!asmmdb_parse_text_message(text, message, &reason, &line)) asmmdb_refuse(refusal + (": " + reason), line);
}

bool ASMMDB_PARSE_FLAT_FLOORPLAN::parse(ASMMDB_IPARSE_LISTENER<const char*>* listener, std::istream* stream,
                                        std::string*) {
    PB::LSM::LIBRARY library;
    const std::string text = stream != nullptr ? asmmdb_read_all(*stream) : std::string();
    asmmdb_parse_text_message_or_refuse(text, &library, "Error in parse xml");

    listener->begin_context_device_xml(m_icd_device.c_str(), library.num_instances());
    for (const PB::LSM::SECTOR& sector : library.sectors()) {
        for (const PB::LSM::SECTOR_INSTANCE& instance : sector.instances()) {
            const PB::LSM::SECTOR_ID& id = instance.sector_id();
            const std::string name = generate_lsm_instance_name(id);
            listener->add_sector_instance_name(name.c_str(), get_sector_type(id.type()), id.x0(), id.x1(),
                                               sector_name(id));
        }
    }
    listener->end_context();

    for (const PB::LSM::SECTOR& sector : library.sectors()) {
        listener->begin_context_sector_xml(sector.name().c_str());
        for (const PB::LSM::BLOCK& block : sector.blocks()) {
            if (block.has_grid()) {
                const PB::LSM::GRID& grid = block.grid();
                const section_t kind = get_grid_type(grid.type());
                if (kind == CRAM || kind == ERAM || kind == PLMM || kind == MMR || kind == PLMM2) {
                    listener->add_rba_block_grids(kind, block.block_type().c_str(), block.uid().c_str(), grid.bdata(),
                                                  grid.badd(), block.is_spare_row() ? 1 : 0);
                } else {
                    ASMMDB_REFUSE_UNLESS(kind == HIPI, "Not valid block type\n");
                }
            }
            if (block.has_chain()) {
                const section_t kind = get_chain_type(block.chain().type());
                ASMMDB_REFUSE_UNLESS(kind == IOCSR || kind == BEADBUS, "Not valid block type\n");
                emit_chain(*listener, library, block, kind);
            }
        }
        listener->end_context();
    }

    listener->begin_context_uidmap_xml(m_icd_device.c_str(), library.num_block_instances());
    for (const PB::LSM::BLOCK_INSTANCE& instance : library.block_instances()) {
        const PB::LSM::SECTOR_ID& id = instance.sector_id();
        listener->add_uidmap(instance.uid().c_str(), get_section_type(instance.type()), instance.block_index(),
                             instance.block_type().c_str(), get_sector_type(id.type()), id.x0(), id.x1(),
                             sector_name(id));
    }
    listener->end_context();
    return true;
}

ASMMDB_IPARSE* ASMMDB_PARSE_FLOORPLAN_FACTORY::create_parser_flat_floorplan(std::string icd_device) const {
    return new ASMMDB_PARSE_FLAT_FLOORPLAN(std::move(icd_device));
}
