// The name-to-symbol adapter of the parse-event protocol.
//
// Each operation interns its names from the last argument to the first, in
// statements of their own: the order fixes the numbers of new symbols, and
// the order in which a call's arguments are evaluated is not.
#include "ddb/asmmdb/asmmdb_serialize.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/mem/mem_initializer.h"

namespace {

MEM_INITIALIZER s_mem_initializer("ASMMDB");

}  // namespace

namespace ASMMDB_LISTENERS {

// The adapter turns each event's names into symbols and passes the event on to m_target. Without a
// target that is m_drop, so a run made only to intern names takes the same path as a real one.
// m_table is null when the symbols are of another class than ASMMDB_SYMBOLS; names then go through
// the interface's insert, and batching, expected symbols and queued bits, which need the plain
// table, stay off.
ASMMDB_PARSE_CSTR_TO_SYM::ASMMDB_PARSE_CSTR_TO_SYM(ASMMDB_ISYMBOLS& symbols, SYM_LISTENER* target)
    : m_symbols(symbols),
      m_table(dynamic_cast<ASMMDB_SYMBOLS*>(&symbols)),
      m_drop(nullptr, nullptr),
      m_target(target != nullptr ? target : &m_drop) {}

// Nothing is sent from here: names still waiting in a batch and bits still in the queue go away
// with the object, so a run has to be finished with flush() before its adapter is destroyed.
ASMMDB_PARSE_CSTR_TO_SYM::~ASMMDB_PARSE_CSTR_TO_SYM() = default;

// Gives the adapter the symbols an earlier run kept, to be tried in order from the first. Only the
// pointer is stored, so the vector must outlive its use here; null turns the expectation off. A
// list that doesn't fit the events costs time but gives no wrong symbol, because sym checks each
// entry with names() before using it.
void ASMMDB_PARSE_CSTR_TO_SYM::expect_symbols(const std::vector<std::uint32_t>* expected) {
    settle();
    m_expected = expected;
    m_next_expected = 0;
}

// Lets sym collect names and intern them many at a time. This takes effect only while symbols are
// kept or expected, since sym otherwise interns at once. The last batch is seldom full, so the run
// must end with flush().
void ASMMDB_PARSE_CSTR_TO_SYM::intern_in_batches() {
    settle();
    // With a target, events need their symbols as they come.
    m_batched = m_table != nullptr && m_target == &m_drop;
}

// Names are packed into one string with their end offsets: "a/b" and then "c" give the text "a/bc"
// and the ends 3 and 4. The text is copied because the caller's buffer may hold another name by
// the time the batch is interned.
void ASMMDB_PARSE_CSTR_TO_SYM::defer(std::string_view name) {
    m_pending_text.append(name);
    m_pending_ends.push_back(static_cast<std::uint32_t>(m_pending_text.size()));
    // The batch is emptied on reaching k_BATCH, so its text stays bounded; a smaller remainder
    // waits for an explicit flush().
    if (m_pending_ends.size() == k_BATCH) flush();
}

// Interns the waiting names in the order they came, which is the order of the cache misses and so
// the order in which a second run will ask for them. With nothing waiting, the kept symbols are
// left as they are.
void ASMMDB_PARSE_CSTR_TO_SYM::flush() {
    settle();
    if (m_pending_ends.empty()) return;
    // The views are built only now, when the text is complete: an append could have moved the
    // string and left earlier views dangling.
    m_pending_views.clear();
    std::uint32_t begin = 0;
    for (std::uint32_t const end : m_pending_ends) {
        m_pending_views.emplace_back(m_pending_text.data() + begin, end - begin);
        begin = end;
    }
    // The symbols go straight to the end of the kept ones (or to room of our own).
    std::vector<std::uint32_t>& symbols = m_kept != nullptr ? *m_kept : m_pending_symbols;
    // Our own room is only scratch space and starts over with each batch, while the kept symbols
    // pile up over the run.
    if (m_kept == nullptr) symbols.clear();
    std::size_t const first = symbols.size();
    // The vector is grown before its data pointer is taken, as insert_all writes through that
    // pointer. With 5 symbols kept and 3 names waiting, first is 5, the size becomes 8 and the
    // batch fills places 5 to 7.
    symbols.resize(first + m_pending_views.size());
    m_table->insert_all(m_pending_views.data(), m_pending_views.size(), symbols.data() + first);
    // The views point into this text, so it may be cleared only after insert_all has returned.
    m_pending_text.clear();
    m_pending_ends.clear();
}

// Tells whether the entry at index spells exactly this name, without interning anything. For
// "top/row/b1" the entry must be "b1", its parent "row", the next parent "top", and that one's
// parent must be index 0. Each round drops a segment from the name, so the walk ends no later than
// the name does.
bool ASMMDB_PARSE_CSTR_TO_SYM::names(std::uint32_t index, std::string_view name) const {
    // Walk up from the entry, matching the name's segments from its end.
    const ASMMDB_SEGMENTS& entries = m_table->get_segments();
    // Index 0 is the null symbol, the parent of top segments, and never a match. An index past the
    // end is refused as well, so an expected list from a different table can't read outside this
    // one.
    if (index == 0 || index >= entries.size()) return false;
    std::string_view rest(name);
    const std::string& delimiter = ASMMDB_SYMBOLS::k_DEFAULT_DELIMITER;
    for (;;) {
        const ASMMDB_SEGMENT& entry = entries[index];
        std::size_t const cut = delimiter.size() == 1 ? rest.rfind(delimiter[0]) : rest.rfind(delimiter);
        std::string_view const segment = cut == std::string_view::npos ? rest : rest.substr(cut + delimiter.size());
        if (segment != entry.m_name) return false;
        index = entry.m_parent.get_index();
        // The name is used up here, so the entry must be a top one. Without the test "b1" would
        // match the entry of "top/b1".
        if (cut == std::string_view::npos) return index == 0;
        // The opposite case: the entry has no more parents but the name still has text, as with
        // the name "top/b1" and a top entry "b1".
        if (index == 0) return false;
        rest = rest.substr(0, cut);
    }
}

// Interns one name at once, past the cache and the kept list. The parent of the last name is
// remembered, so a run of names such as "top/row/b1" and "top/row/b2" looks "top/row" up once and
// then inserts only the last segments under it.
ASMMDB_SYMBOL ASMMDB_PARSE_CSTR_TO_SYM::intern(std::string_view name) {
    if (m_table == nullptr) return m_symbols.insert(std::string(name));
    // The plain table cuts names at "/" (ASMMDB_SYMBOLS::k_DEFAULT_DELIMITER).
    std::size_t const cut = name.rfind('/');
    // A name of one segment goes under the null symbol and leaves the remembered parent in place
    // for the names after it.
    if (cut == std::string_view::npos) return m_table->insert_segment(ASMMDB_SYMBOL(), name);
    std::string_view const parent = name.substr(0, cut);
    // The flag is needed because an empty parent is possible: "/x" is cut at 0 and has the parent
    // text "". Compared by text alone, it would match the m_parent_text of an adapter that has not
    // looked up a parent yet.
    if (!m_has_parent || parent != m_parent_text) {
        m_parent = m_table->insert_view(parent);
        // The text is copied, as parent is only a view into the caller's name.
        m_parent_text.assign(parent);
        m_has_parent = true;
    }
    return m_table->insert_segment(m_parent, name.substr(cut + 1));
}

// Uses m_table without a test, so the caller must have ruled out null, as defer_bit does. The
// remembered parent may have changed by the time the name is interned; intern compares it again,
// so the result doesn't depend on this guess.
void ASMMDB_PARSE_CSTR_TO_SYM::prefetch_name(std::string_view name) const {
    // Names are looked up as intern does: under the kept parent when the
    // text before the last "/" is its text, else from the top (a name of one
    // segment); a deeper name under another parent is not requested.
    std::size_t const cut = name.rfind('/');
    if (cut == std::string_view::npos) {
        m_table->prefetch_segment(ASMMDB_SYMBOL(), name);
    } else if (m_has_parent && name.substr(0, cut) == m_parent_text) {
        m_table->prefetch_segment(m_parent, name.substr(cut + 1));
    }
}

// Returns true when the event was queued, and the caller must then do nothing more with it. On
// false the caller has to intern the names and send the event itself. For a cff bit, first and
// second carry the position and the segment.
bool ASMMDB_PARSE_CSTR_TO_SYM::defer_bit(bool cff, section_t section, NAME block, NAME logical_bit, NAME physical_bit,
                                         int first, int second, bool inverted) {
    // Recording runs, batches and other tables take every event as it comes.
    if (!m_defer_bits || m_table == nullptr || m_kept != nullptr || m_expected != nullptr || m_batched) {
        settle();
        return false;
    }
    // The queue is drained before it grows past its size: the names of an
    // event are requested about that many events before they are interned,
    // while a large table's places for them come from memory.
    if (m_deferred.size() == k_DEFERRED_BITS) run_deferred();
    // The three ends start at zero and are filled in below. They count from the start of the
    // shared text, not of the event: "blk", "log" and "p" as the first event give 3, 6 and 7, and
    // the next event's block begins at 7.
    DEFERRED_BIT bit{cff, section, first, second, inverted, {}};
    NAME const names[3] = {block, logical_bit, physical_bit};
    for (std::size_t i = 0; i < 3; ++i) {
        std::string_view const name(names[i]);
        prefetch_name(name);
        // The names are copied because the caller's strings need only last for the call, while the
        // event is sent later.
        m_deferred_text.append(name);
        bit.m_ends[i] = static_cast<std::uint32_t>(m_deferred_text.size());
    }
    m_deferred.push_back(bit);
    return true;
}

// Interns and sends the queued bits in the order they came. It calls intern and not sym, since the
// names lie in the text without a terminating zero, which sym's string compare needs. Bits are
// queued only outside recording runs, where sym would hand the name to intern anyway.
void ASMMDB_PARSE_CSTR_TO_SYM::run_deferred() {
    // The queue is emptied first: an event the target refuses (an internal
    // error) leaves none of the others waiting to be sent again.
    std::vector<DEFERRED_BIT> bits;
    bits.swap(m_deferred);
    std::string text;
    // The text has to move out together with the bits, because their ends are offsets into it.
    text.swap(m_deferred_text);
    std::uint32_t begin = 0;
    for (const DEFERRED_BIT& bit : bits) {
        // Cuts name i out of the text: it starts where the name before it ended, and the block
        // starts at the end of the previous event. With ends 3, 6 and 7 and begin 0, name(1) is
        // the text from 3 up to 6.
        auto const name = [&](std::size_t i) {
            std::uint32_t const from = i == 0 ? begin : bit.m_ends[i - 1];
            return std::string_view(text.data() + from, bit.m_ends[i] - from);
        };
        // The physical name first, as the events interned as they came.
        auto const s_physical_bit = intern(name(2));
        auto const s_logical_bit = intern(name(1));
        auto const s_block = intern(name(0));
        // Moved on only after all three names are cut, because name(0) reads begin.
        begin = bit.m_ends[2];
        if (bit.m_cff)
            m_target->add_rba_cff_bit(bit.m_section, s_block, s_logical_bit, s_physical_bit, bit.m_first, bit.m_second,
                                      bit.m_inverted);
        else
            m_target->add_rba_ram_bit(bit.m_section, s_block, s_logical_bit, s_physical_bit, bit.m_first, bit.m_second,
                                      bit.m_inverted);
    }
    // The room is kept for the next queue, unless an event queued meanwhile.
    if (m_deferred.empty()) {
        // Clearing before the swap hands the members back empty but with their allocated room.
        bits.clear();
        bits.swap(m_deferred);
        text.clear();
        text.swap(m_deferred_text);
    }
}

// The path of nearly every name. Outside a recording's runs it goes straight to intern. In them
// the cache is asked first; a miss is put into a batch, matched against the next expected symbol,
// or interned, and its symbol is kept if a list was given.
ASMMDB_SYMBOL ASMMDB_PARSE_CSTR_TO_SYM::sym(NAME name) {
    settle();
    // Outside a recording's runs every name goes to the table as it comes.
    if (m_kept == nullptr && m_expected == nullptr) return intern(name);
    // The cache serves only a recording's runs: other adapters never make it.
    if (m_cache.empty()) m_cache.resize(k_CACHE_SLOTS);
    auto const address = reinterpret_cast<std::uintptr_t>(name);
    // The slot is chosen by the address of the string and not by its text, which saves reading the
    // name. The shifts mix higher address bits into the low ones: 0x1040 becomes 0x1040 ^ 0x41 ^
    // 0x1 = 0x1000 before the remainder is taken.
    CACHED& cached = m_cache[(address ^ (address >> 6) ^ (address >> 12)) % k_CACHE_SLOTS];
    // An equal address is not enough, as a reader may fill the same buffer with a new name; the
    // text copied into the slot decides.
    if (cached.m_name == name && std::strcmp(cached.m_text.c_str(), name) == 0) return cached.m_symbol;
    // Only names the cache misses are kept and expected: two runs of the
    // same events miss at the same names.
    ASMMDB_SYMBOL symbol;
    std::string_view const text(name);
    cached.m_name = name;
    cached.m_text.assign(text);
    if (m_batched) {
        // The symbol is known once the batch is interned; no one reads it before.
        defer(text);
        // A null symbol is stored, so later hits on this name return null too. Batching is on only
        // when the target is m_drop, so these symbols reach no real listener.
        cached.m_symbol = symbol;
        return symbol;
    }
    if (m_table != nullptr && m_expected != nullptr && m_next_expected < m_expected->size()) {
        // The position moves on even when the entry turns out not to match, so one differing name
        // doesn't shift all the later ones.
        std::uint32_t const expected = (*m_expected)[m_next_expected++];
        if (names(expected, text)) symbol = ASMMDB_SYMBOL(expected);
    }
    // Reached with a null symbol when there is no expectation, the list has run out or its entry
    // spelled another name.
    if (symbol.is_null()) symbol = intern(text);
    // One entry is kept for each miss, whichever way the symbol was found, so the list lines up
    // with the misses of the next run.
    if (m_kept != nullptr) m_kept->push_back(symbol.get_index());
    cached.m_symbol = symbol;
    return symbol;
}

// The text "N/A" stands for no name and becomes the null symbol. It skips sym, so it enters
// neither the table nor the kept list and uses up no expected entry.
ASMMDB_SYMBOL ASMMDB_PARSE_CSTR_TO_SYM::sym_or_null(NAME name) {
    return std::strcmp(name, "N/A") == 0 ? ASMMDB_SYMBOL() : sym(name);
}

// Within a list the names are interned from first to last, unlike the arguments of an event.
// Turning this loop round would change the numbers of new symbols. An empty list gives an empty
// result.
std::vector<ASMMDB_SYMBOL> ASMMDB_PARSE_CSTR_TO_SYM::syms(const LIST<NAME>& names) {
    std::vector<ASMMDB_SYMBOL> result;
    result.reserve(names.size());
    for (NAME name : names) result.push_back(sym(name));
    return result;
}

// An event with a single name has no order to fix, so sym may stand inside the call; events with
// more names need separate statements.
void ASMMDB_PARSE_CSTR_TO_SYM::a2b_begin(NAME block) { target().a2b_begin(sym(block)); }

void ASMMDB_PARSE_CSTR_TO_SYM::a2b_add_attribute(NAME attribute, const LIST<NAME>& bits) {
    // The list is the last argument and so comes first: bits b0 and b1 with attribute A are
    // interned as b0, b1, A.
    auto const s_bits = syms(bits);
    auto const s_attribute = sym(attribute);
    target().a2b_add_attribute(s_attribute, s_bits);
}

void ASMMDB_PARSE_CSTR_TO_SYM::a2b_add_value_custom(NAME attribute, NAME value, const LIST<IASMMDB::BIT_VALUE>& bits) {
    auto const s_value = sym(value);
    auto const s_attribute = sym(attribute);
    target().a2b_add_value_custom(s_attribute, s_value, bits);
}

void ASMMDB_PARSE_CSTR_TO_SYM::a2b_add_value_direct(NAME attribute, int width, const LIST<std::uint32_t>& bit_indexes) {
    target().a2b_add_value_direct(sym(attribute), width, bit_indexes);
}

void ASMMDB_PARSE_CSTR_TO_SYM::a2b_end() { target().a2b_end(); }

void ASMMDB_PARSE_CSTR_TO_SYM::begin_parse() { target().begin_parse(); }

void ASMMDB_PARSE_CSTR_TO_SYM::end_parse() { target().end_parse(); }

void ASMMDB_PARSE_CSTR_TO_SYM::add_device_mapping(NAME device, NAME family, NAME icd_device, NAME icd_version,
                                                  int count) {
    // The four names are interned as icd_version, icd_device, family, device, and then passed on
    // in the declared order.
    auto const s_icd_version = sym(icd_version);
    auto const s_icd_device = sym(icd_device);
    auto const s_family = sym(family);
    auto const s_device = sym(device);
    target().add_device_mapping(s_device, s_family, s_icd_device, s_icd_version, count);
}

void ASMMDB_PARSE_CSTR_TO_SYM::add_sof_description_device(SECTOR_TYPE type, int nx0, int nx1) {
    target().add_sof_description_device(type, nx0, nx1);
}

void ASMMDB_PARSE_CSTR_TO_SYM::add_sof_description_sector(NAME sector_type_name, SECTOR_TYPE type, int x0, int x1,
                                                          NAME id_name) {
    // Only the id name may be "N/A" here; the same text as the sector type name would be interned
    // like any other name.
    auto const s_id_name = sym_or_null(id_name);
    auto const s_sector_type_name = sym(sector_type_name);
    target().add_sof_description_sector(s_sector_type_name, type, x0, x1, s_id_name);
}

void ASMMDB_PARSE_CSTR_TO_SYM::add_sof_description_section(NAME icd_device, NAME section_name, section_t section,
                                                           int first, int second, const LIST<int>& subsections) {
    auto const s_section_name = sym(section_name);
    auto const s_icd_device = sym(icd_device);
    target().add_sof_description_section(s_icd_device, s_section_name, section, first, second, subsections);
}

void ASMMDB_PARSE_CSTR_TO_SYM::add_device_bound(NAME icd_device, SECTOR_TYPE type, int x0, int x1, section_t section,
                                                int first, int second) {
    target().add_device_bound(sym(icd_device), type, x0, x1, section, first, second);
}

void ASMMDB_PARSE_CSTR_TO_SYM::begin_context_bcm_attribute(NAME block) {
    target().begin_context_bcm_attribute(sym(block));
}

void ASMMDB_PARSE_CSTR_TO_SYM::begin_context_bcm_bit(NAME block) { target().begin_context_bcm_bit(sym(block)); }

void ASMMDB_PARSE_CSTR_TO_SYM::begin_context_rba_bit(section_t section, NAME block, int data_width, int add_width) {
    target().begin_context_rba_bit(section, sym(block), data_width, add_width);
}

void ASMMDB_PARSE_CSTR_TO_SYM::begin_context_rba_bit(section_t section, NAME block,
                                                     const LIST<std::pair<int, int>>& segments) {
    target().begin_context_rba_bit(section, sym(block), segments);
}

void ASMMDB_PARSE_CSTR_TO_SYM::begin_context_rba_borrowed_bit(NAME block) {
    target().begin_context_rba_borrowed_bit(sym(block));
}

void ASMMDB_PARSE_CSTR_TO_SYM::begin_context_rba_block(NAME icd_device) {
    target().begin_context_rba_block(sym(icd_device));
}

void ASMMDB_PARSE_CSTR_TO_SYM::begin_context_rba_borrowed(NAME icd_device) {
    target().begin_context_rba_borrowed(sym(icd_device));
}

void ASMMDB_PARSE_CSTR_TO_SYM::begin_context_rba_interblock(NAME block, int data_width, int add_width) {
    target().begin_context_rba_interblock(sym(block), data_width, add_width);
}

void ASMMDB_PARSE_CSTR_TO_SYM::begin_context_sof_description(const LIST<NAME>& sector_type_names) {
    // A lone list can be converted inside the call, since syms fixes the order of its elements
    // itself.
    target().begin_context_sof_description(syms(sector_type_names));
}

void ASMMDB_PARSE_CSTR_TO_SYM::begin_context_sector_xml(NAME sector_type_name) {
    target().begin_context_sector_xml(sym(sector_type_name));
}

void ASMMDB_PARSE_CSTR_TO_SYM::begin_context_device_xml(NAME icd_device, int count) {
    target().begin_context_device_xml(sym(icd_device), count);
}

void ASMMDB_PARSE_CSTR_TO_SYM::begin_context_uidmap_xml(NAME name, int count) {
    target().begin_context_uidmap_xml(sym(name), count);
}

void ASMMDB_PARSE_CSTR_TO_SYM::end_context() { target().end_context(); }

void ASMMDB_PARSE_CSTR_TO_SYM::add_bcm_attribute(NAME attribute, const LIST<NAME>& values, int bcm2bits_index) {
    // The values come before the attribute, as they follow it in the argument list. The overload
    // with a width has only the attribute to intern.
    auto const s_values = syms(values);
    auto const s_attribute = sym(attribute);
    target().add_bcm_attribute(s_attribute, s_values, bcm2bits_index);
}

void ASMMDB_PARSE_CSTR_TO_SYM::add_bcm_attribute(NAME attribute, int width, int bcm2bits_index) {
    target().add_bcm_attribute(sym(attribute), width, bcm2bits_index);
}

void ASMMDB_PARSE_CSTR_TO_SYM::add_bcm_bit(NAME bit, int bcm2bits_index) {
    target().add_bcm_bit(sym(bit), bcm2bits_index);
}

void ASMMDB_PARSE_CSTR_TO_SYM::add_rba_ram_bit(section_t section, NAME block, NAME logical_bit, NAME physical_bit,
                                               int first, int second, bool inverted) {
    // The false marks a ram bit, which makes run_deferred call add_rba_ram_bit. The direct path
    // below interns in the same order as the queue does, physical, logical, block, so both give
    // new symbols the same numbers.
    if (defer_bit(false, section, block, logical_bit, physical_bit, first, second, inverted)) return;
    auto const s_physical_bit = sym(physical_bit);
    auto const s_logical_bit = sym(logical_bit);
    auto const s_block = sym(block);
    target().add_rba_ram_bit(section, s_block, s_logical_bit, s_physical_bit, first, second, inverted);
}

void ASMMDB_PARSE_CSTR_TO_SYM::add_rba_cff_bit(section_t section, NAME block, NAME logical_bit, NAME physical_bit,
                                               int position, int segment, bool inverted) {
    // The true sends the queued bit to add_rba_cff_bit, with position and segment carried as first
    // and second.
    if (defer_bit(true, section, block, logical_bit, physical_bit, position, segment, inverted)) return;
    auto const s_physical_bit = sym(physical_bit);
    auto const s_logical_bit = sym(logical_bit);
    auto const s_block = sym(block);
    target().add_rba_cff_bit(section, s_block, s_logical_bit, s_physical_bit, position, segment, inverted);
}

// Borrowed bits are not queued: the names are interned on the spot, again with the physical name
// first.
void ASMMDB_PARSE_CSTR_TO_SYM::add_rba_borrowed_bit(NAME block, NAME logical_bit, NAME physical_bit) {
    auto const s_physical_bit = sym(physical_bit);
    auto const s_logical_bit = sym(logical_bit);
    auto const s_block = sym(block);
    target().add_rba_borrowed_bit(s_block, s_logical_bit, s_physical_bit);
}

void ASMMDB_PARSE_CSTR_TO_SYM::add_rba_block_cram(NAME type, NAME instance, int first, int second, int spare_row) {
    // The block events share one order, instance before type; integers, sections and index lists
    // need no symbols and go through unchanged.
    auto const s_instance = sym(instance);
    auto const s_type = sym(type);
    target().add_rba_block_cram(s_type, s_instance, first, second, spare_row);
}

void ASMMDB_PARSE_CSTR_TO_SYM::add_rba_block_eram(NAME type, NAME instance, int first, int second, int third,
                                                  int fourth, int spare_row) {
    auto const s_instance = sym(instance);
    auto const s_type = sym(type);
    target().add_rba_block_eram(s_type, s_instance, first, second, third, fourth, spare_row);
}

void ASMMDB_PARSE_CSTR_TO_SYM::add_rba_block_cff(NAME type, NAME instance, const LIST<int>& indexes) {
    auto const s_instance = sym(instance);
    auto const s_type = sym(type);
    target().add_rba_block_cff(s_type, s_instance, indexes);
}

void ASMMDB_PARSE_CSTR_TO_SYM::add_rba_block_mcu(NAME type, NAME instance, const LIST<int>& indexes,
                                                 const LIST<int>& ram_indexes) {
    auto const s_instance = sym(instance);
    auto const s_type = sym(type);
    target().add_rba_block_mcu(s_type, s_instance, indexes, ram_indexes);
}

void ASMMDB_PARSE_CSTR_TO_SYM::add_rba_block_option(NAME type, NAME instance) {
    auto const s_instance = sym(instance);
    auto const s_type = sym(type);
    target().add_rba_block_option(s_type, s_instance);
}

void ASMMDB_PARSE_CSTR_TO_SYM::add_rba_block_chains(section_t section, section_t second_section, NAME type,
                                                    NAME instance, const LIST<int>& first, const LIST<int>& second) {
    auto const s_instance = sym(instance);
    auto const s_type = sym(type);
    target().add_rba_block_chains(section, second_section, s_type, s_instance, first, second);
}

void ASMMDB_PARSE_CSTR_TO_SYM::add_rba_block_chains_beadbus(section_t section, section_t second_section, NAME type,
                                                            NAME instance, const LIST<int>& list0,
                                                            const LIST<int>& list1, const LIST<int>& list2,
                                                            const LIST<int>& list3, const LIST<int>& list4,
                                                            const LIST<int>& list5) {
    auto const s_instance = sym(instance);
    auto const s_type = sym(type);
    target().add_rba_block_chains_beadbus(section, second_section, s_type, s_instance, list0, list1, list2, list3,
                                          list4, list5);
}

void ASMMDB_PARSE_CSTR_TO_SYM::add_rba_block_grids(section_t section, NAME type, NAME instance, int first, int second,
                                                   int spare_row) {
    auto const s_instance = sym(instance);
    auto const s_type = sym(type);
    target().add_rba_block_grids(section, s_type, s_instance, first, second, spare_row);
}

void ASMMDB_PARSE_CSTR_TO_SYM::add_rba_cff_borrowed(NAME name1, NAME name2, NAME name3, NAME name4, int number1,
                                                    int number2, NAME name5, NAME name6) {
    // The two numbers between name4 and name5 don't affect the order: the names run from name6
    // down to name1.
    auto const s_name6 = sym(name6);
    auto const s_name5 = sym(name5);
    auto const s_name4 = sym(name4);
    auto const s_name3 = sym(name3);
    auto const s_name2 = sym(name2);
    auto const s_name1 = sym(name1);
    target().add_rba_cff_borrowed(s_name1, s_name2, s_name3, s_name4, number1, number2, s_name5, s_name6);
}

void ASMMDB_PARSE_CSTR_TO_SYM::add_rba_cram_rpi(NAME block, NAME physical_bit, int first, int second) {
    auto const s_physical_bit = sym(physical_bit);
    auto const s_block = sym(block);
    target().add_rba_cram_rpi(s_block, s_physical_bit, first, second);
}

void ASMMDB_PARSE_CSTR_TO_SYM::add_sector_instance_name(NAME instance, SECTOR_TYPE type, int x0, int x1,
                                                        NAME second_name) {
    // The second name may be absent. For "N/A" the instance is then the only name this event
    // interns.
    auto const s_second_name = sym_or_null(second_name);
    auto const s_instance = sym(instance);
    target().add_sector_instance_name(s_instance, type, x0, x1, s_second_name);
}

void ASMMDB_PARSE_CSTR_TO_SYM::add_uidmap(NAME uid, section_t section, int block_index, NAME block_type,
                                          SECTOR_TYPE type, int x0, int x1, NAME sector_id_name) {
    // The sector id is the name that may be "N/A"; after it come the block type and then the uid,
    // from the last argument to the first.
    auto const s_sector_id_name = sym_or_null(sector_id_name);
    auto const s_block_type = sym(block_type);
    auto const s_uid = sym(uid);
    target().add_uidmap(s_uid, section, block_index, s_block_type, type, x0, x1, s_sector_id_name);
}

}  // namespace ASMMDB_LISTENERS
