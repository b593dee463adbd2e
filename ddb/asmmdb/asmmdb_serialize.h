// Adapters of the parse-event protocol (asmmdb_listeners.h): fan-outs and
// the name-to-symbol adapter.
//
// ASMMDB_PARSE_LISTENER2 and ASMMDB_PARSE_LISTENER3 forward every event to
// two or three listeners in order, skipping null ones. ASMMDB_PARSE_CSTR_TO_SYM
// takes text events, interns every name in a symbol table and forwards the
// event to a symbol listener (or drops it when made without one, which
// interns a run's names and nothing else). None of them owns its targets.
//
//     using namespace ASMMDB_LISTENERS;
//     ASMMDB_PARSE_LISTENER3<ASMMDB_SYMBOL> all(printer, writer, nullptr);
//     ASMMDB_PARSE_CSTR_TO_SYM adapter(*symbols, &all);
//     control->set_parse_listener(&adapter);
//
// The adapter interns the names of one event from the last to the first (a
// list of names counts as one argument, its names in list order), which
// fixes the symbol numbers of new names. The last name of
// add_sof_description_sector, add_sector_instance_name and add_uidmap becomes
// the null symbol when it is exactly "N/A".
//
// A run of the same events twice (a recording's two passes) may keep the
// first run's symbols in order (keep_symbols) and offer them to the second
// (expect_symbols): each name is then checked against the expected symbol's
// path, segment by segment, instead of being hashed and looked up; a name
// that differs is interned as usual. In both runs, names a reader hands over
// again from the same place (a block's name for each of its bits) are
// answered from a small cache keyed by the text's address and checked
// against a copy of the text, since a reader may reuse its buffer for
// another name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ddb/asmmdb/asmmdb_listeners.h"
#include "ddb/asmmdb/asmmdb_symbols.h"

namespace ASMMDB_LISTENERS {

// Forwards every event to the first target, then to the second; a null target is skipped.
template <typename T>
class ASMMDB_PARSE_LISTENER2 : public ASMMDB_IPARSE_LISTENER<T> {
  public:
    using LISTENER = ASMMDB_IPARSE_LISTENER<T>;
    template <typename E>
    using LIST = std::vector<E>;

    ASMMDB_PARSE_LISTENER2(LISTENER* first, LISTENER* second) : m_first(first), m_second(second) {}
    ~ASMMDB_PARSE_LISTENER2() override = default;
    ASMMDB_PARSE_LISTENER2(const ASMMDB_PARSE_LISTENER2&) = delete;
    ASMMDB_PARSE_LISTENER2& operator=(const ASMMDB_PARSE_LISTENER2&) = delete;

    void a2b_begin(T block) override {
        each([&](LISTENER& l) { l.a2b_begin(block); });
    }
    void a2b_add_attribute(T attribute, const LIST<T>& bits) override {
        each([&](LISTENER& l) { l.a2b_add_attribute(attribute, bits); });
    }
    void a2b_add_value_custom(T attribute, T value, const LIST<IASMMDB::BIT_VALUE>& bits) override {
        each([&](LISTENER& l) { l.a2b_add_value_custom(attribute, value, bits); });
    }
    void a2b_add_value_direct(T attribute, int width, const LIST<std::uint32_t>& bit_indexes) override {
        each([&](LISTENER& l) { l.a2b_add_value_direct(attribute, width, bit_indexes); });
    }
    void a2b_end() override {
        each([&](LISTENER& l) { l.a2b_end(); });
    }
    void begin_parse() override {
        each([&](LISTENER& l) { l.begin_parse(); });
    }
    void end_parse() override {
        each([&](LISTENER& l) { l.end_parse(); });
    }
    void add_device_mapping(T device, T family, T icd_device, T icd_version, int count) override {
        each([&](LISTENER& l) { l.add_device_mapping(device, family, icd_device, icd_version, count); });
    }
    void add_sof_description_device(SECTOR_TYPE type, int nx0, int nx1) override {
        each([&](LISTENER& l) { l.add_sof_description_device(type, nx0, nx1); });
    }
    void add_sof_description_sector(T sector_type_name, SECTOR_TYPE type, int x0, int x1, T id_name) override {
        each([&](LISTENER& l) { l.add_sof_description_sector(sector_type_name, type, x0, x1, id_name); });
    }
    void add_sof_description_section(T icd_device, T section_name, section_t section, int first, int second,
                                     const LIST<int>& subsections) override {
        each([&](LISTENER& l) {
            l.add_sof_description_section(icd_device, section_name, section, first, second, subsections);
        });
    }
    void add_device_bound(T icd_device, SECTOR_TYPE type, int x0, int x1, section_t section, int first,
                          int second) override {
        each([&](LISTENER& l) { l.add_device_bound(icd_device, type, x0, x1, section, first, second); });
    }
    void begin_context_bcm_attribute(T block) override {
        each([&](LISTENER& l) { l.begin_context_bcm_attribute(block); });
    }
    void begin_context_bcm_bit(T block) override {
        each([&](LISTENER& l) { l.begin_context_bcm_bit(block); });
    }
    void begin_context_rba_bit(section_t section, T block, int data_width, int add_width) override {
        each([&](LISTENER& l) { l.begin_context_rba_bit(section, block, data_width, add_width); });
    }
    void begin_context_rba_bit(section_t section, T block, const LIST<std::pair<int, int>>& segments) override {
        each([&](LISTENER& l) { l.begin_context_rba_bit(section, block, segments); });
    }
    void begin_context_rba_borrowed_bit(T block) override {
        each([&](LISTENER& l) { l.begin_context_rba_borrowed_bit(block); });
    }
    void begin_context_rba_block(T icd_device) override {
        each([&](LISTENER& l) { l.begin_context_rba_block(icd_device); });
    }
    void begin_context_rba_borrowed(T icd_device) override {
        each([&](LISTENER& l) { l.begin_context_rba_borrowed(icd_device); });
    }
    void begin_context_rba_interblock(T block, int data_width, int add_width) override {
        each([&](LISTENER& l) { l.begin_context_rba_interblock(block, data_width, add_width); });
    }
    void begin_context_sof_description(const LIST<T>& sector_type_names) override {
        each([&](LISTENER& l) { l.begin_context_sof_description(sector_type_names); });
    }
    void begin_context_sector_xml(T sector_type_name) override {
        each([&](LISTENER& l) { l.begin_context_sector_xml(sector_type_name); });
    }
    void begin_context_device_xml(T icd_device, int count) override {
        each([&](LISTENER& l) { l.begin_context_device_xml(icd_device, count); });
    }
    void begin_context_uidmap_xml(T name, int count) override {
        each([&](LISTENER& l) { l.begin_context_uidmap_xml(name, count); });
    }
    void end_context() override {
        each([&](LISTENER& l) { l.end_context(); });
    }
    void add_bcm_attribute(T attribute, const LIST<T>& values, int bcm2bits_index) override {
        each([&](LISTENER& l) { l.add_bcm_attribute(attribute, values, bcm2bits_index); });
    }
    void add_bcm_attribute(T attribute, int width, int bcm2bits_index) override {
        each([&](LISTENER& l) { l.add_bcm_attribute(attribute, width, bcm2bits_index); });
    }
    void add_bcm_bit(T bit, int bcm2bits_index) override {
        each([&](LISTENER& l) { l.add_bcm_bit(bit, bcm2bits_index); });
    }
    void add_rba_ram_bit(section_t section, T block, T logical_bit, T physical_bit, int first, int second,
                         bool inverted) override {
        each([&](LISTENER& l) {
            l.add_rba_ram_bit(section, block, logical_bit, physical_bit, first, second, inverted);
        });
    }
    void add_rba_cff_bit(section_t section, T block, T logical_bit, T physical_bit, int position, int segment,
                         bool inverted) override {
        each([&](LISTENER& l) {
            l.add_rba_cff_bit(section, block, logical_bit, physical_bit, position, segment, inverted);
        });
    }
    void add_rba_borrowed_bit(T block, T logical_bit, T physical_bit) override {
        each([&](LISTENER& l) { l.add_rba_borrowed_bit(block, logical_bit, physical_bit); });
    }
    void add_rba_block_cram(T type, T instance, int first, int second, int spare_row) override {
        each([&](LISTENER& l) { l.add_rba_block_cram(type, instance, first, second, spare_row); });
    }
    void add_rba_block_eram(T type, T instance, int first, int second, int third, int fourth, int spare_row) override {
        each([&](LISTENER& l) { l.add_rba_block_eram(type, instance, first, second, third, fourth, spare_row); });
    }
    void add_rba_block_cff(T type, T instance, const LIST<int>& indexes) override {
        each([&](LISTENER& l) { l.add_rba_block_cff(type, instance, indexes); });
    }
    void add_rba_block_mcu(T type, T instance, const LIST<int>& indexes, const LIST<int>& ram_indexes) override {
        each([&](LISTENER& l) { l.add_rba_block_mcu(type, instance, indexes, ram_indexes); });
    }
    void add_rba_block_option(T type, T instance) override {
        each([&](LISTENER& l) { l.add_rba_block_option(type, instance); });
    }
    void add_rba_block_chains(section_t section, section_t second_section, T type, T instance, const LIST<int>& first,
                              const LIST<int>& second) override {
        each([&](LISTENER& l) { l.add_rba_block_chains(section, second_section, type, instance, first, second); });
    }
    void add_rba_block_chains_beadbus(section_t section, section_t second_section, T type, T instance,
                                      const LIST<int>& list0, const LIST<int>& list1, const LIST<int>& list2,
                                      const LIST<int>& list3, const LIST<int>& list4, const LIST<int>& list5) override {
        each([&](LISTENER& l) {
            l.add_rba_block_chains_beadbus(section, second_section, type, instance, list0, list1, list2, list3, list4,
                                           list5);
        });
    }
    void add_rba_block_grids(section_t section, T type, T instance, int first, int second, int spare_row) override {
        each([&](LISTENER& l) { l.add_rba_block_grids(section, type, instance, first, second, spare_row); });
    }
    void add_rba_cff_borrowed(T name1, T name2, T name3, T name4, int number1, int number2, T name5, T name6) override {
        each([&](LISTENER& l) { l.add_rba_cff_borrowed(name1, name2, name3, name4, number1, number2, name5, name6); });
    }
    void add_rba_cram_rpi(T block, T physical_bit, int first, int second) override {
        each([&](LISTENER& l) { l.add_rba_cram_rpi(block, physical_bit, first, second); });
    }
    void add_sector_instance_name(T instance, SECTOR_TYPE type, int x0, int x1, T second_name) override {
        each([&](LISTENER& l) { l.add_sector_instance_name(instance, type, x0, x1, second_name); });
    }
    void add_uidmap(T uid, section_t section, int block_index, T block_type, SECTOR_TYPE type, int x0, int x1,
                    T sector_id_name) override {
        each([&](LISTENER& l) { l.add_uidmap(uid, section, block_index, block_type, type, x0, x1, sector_id_name); });
    }

  private:
    template <typename CALL>
    void each(const CALL& call) {
        if (m_first != nullptr) call(*m_first);
        if (m_second != nullptr) call(*m_second);
    }

    LISTENER* m_first;
    LISTENER* m_second;
};

// Forwards every event to three targets in order: the first, then an inner
// fan-out of the second and the third.
template <typename T>
class ASMMDB_PARSE_LISTENER3 : public ASMMDB_PARSE_LISTENER2<T> {
  public:
    using LISTENER = ASMMDB_IPARSE_LISTENER<T>;

    ASMMDB_PARSE_LISTENER3(LISTENER* first, LISTENER* second, LISTENER* third)
        : ASMMDB_PARSE_LISTENER2<T>(first, &m_rest), m_rest(second, third) {}
    ~ASMMDB_PARSE_LISTENER3() override = default;

  private:
    ASMMDB_PARSE_LISTENER2<T> m_rest;
};

// Text events in, symbol events out: every name is interned in the table.
class ASMMDB_PARSE_CSTR_TO_SYM final : public ASMMDB_IPARSE_LISTENER<const char*> {
  public:
    using NAME = const char*;
    using SYM_LISTENER = ASMMDB_IPARSE_LISTENER<ASMMDB_SYMBOL>;
    template <typename E>
    using LIST = std::vector<E>;

    // Without a target the events are converted, then dropped.
    explicit ASMMDB_PARSE_CSTR_TO_SYM(ASMMDB_ISYMBOLS& symbols, SYM_LISTENER* target = nullptr);
    ~ASMMDB_PARSE_CSTR_TO_SYM() override;

    void a2b_begin(NAME block) override;
    void a2b_add_attribute(NAME attribute, const LIST<NAME>& bits) override;
    void a2b_add_value_custom(NAME attribute, NAME value, const LIST<IASMMDB::BIT_VALUE>& bits) override;
    void a2b_add_value_direct(NAME attribute, int width, const LIST<std::uint32_t>& bit_indexes) override;
    void a2b_end() override;
    void begin_parse() override;
    void end_parse() override;
    void add_device_mapping(NAME device, NAME family, NAME icd_device, NAME icd_version, int count) override;
    void add_sof_description_device(SECTOR_TYPE type, int nx0, int nx1) override;
    void add_sof_description_sector(NAME sector_type_name, SECTOR_TYPE type, int x0, int x1, NAME id_name) override;
    void add_sof_description_section(NAME icd_device, NAME section_name, section_t section, int first, int second,
                                     const LIST<int>& subsections) override;
    void add_device_bound(NAME icd_device, SECTOR_TYPE type, int x0, int x1, section_t section, int first,
                          int second) override;
    void begin_context_bcm_attribute(NAME block) override;
    void begin_context_bcm_bit(NAME block) override;
    void begin_context_rba_bit(section_t section, NAME block, int data_width, int add_width) override;
    void begin_context_rba_bit(section_t section, NAME block, const LIST<std::pair<int, int>>& segments) override;
    void begin_context_rba_borrowed_bit(NAME block) override;
    void begin_context_rba_block(NAME icd_device) override;
    void begin_context_rba_borrowed(NAME icd_device) override;
    void begin_context_rba_interblock(NAME block, int data_width, int add_width) override;
    void begin_context_sof_description(const LIST<NAME>& sector_type_names) override;
    void begin_context_sector_xml(NAME sector_type_name) override;
    void begin_context_device_xml(NAME icd_device, int count) override;
    void begin_context_uidmap_xml(NAME name, int count) override;
    void end_context() override;
    void add_bcm_attribute(NAME attribute, const LIST<NAME>& values, int bcm2bits_index) override;
    void add_bcm_attribute(NAME attribute, int width, int bcm2bits_index) override;
    void add_bcm_bit(NAME bit, int bcm2bits_index) override;
    void add_rba_ram_bit(section_t section, NAME block, NAME logical_bit, NAME physical_bit, int first, int second,
                         bool inverted) override;
    void add_rba_cff_bit(section_t section, NAME block, NAME logical_bit, NAME physical_bit, int position, int segment,
                         bool inverted) override;
    void add_rba_borrowed_bit(NAME block, NAME logical_bit, NAME physical_bit) override;
    void add_rba_block_cram(NAME type, NAME instance, int first, int second, int spare_row) override;
    void add_rba_block_eram(NAME type, NAME instance, int first, int second, int third, int fourth,
                            int spare_row) override;
    void add_rba_block_cff(NAME type, NAME instance, const LIST<int>& indexes) override;
    void add_rba_block_mcu(NAME type, NAME instance, const LIST<int>& indexes, const LIST<int>& ram_indexes) override;
    void add_rba_block_option(NAME type, NAME instance) override;
    void add_rba_block_chains(section_t section, section_t second_section, NAME type, NAME instance,
                              const LIST<int>& first, const LIST<int>& second) override;
    void add_rba_block_chains_beadbus(section_t section, section_t second_section, NAME type, NAME instance,
                                      const LIST<int>& list0, const LIST<int>& list1, const LIST<int>& list2,
                                      const LIST<int>& list3, const LIST<int>& list4, const LIST<int>& list5) override;
    void add_rba_block_grids(section_t section, NAME type, NAME instance, int first, int second,
                             int spare_row) override;
    void add_rba_cff_borrowed(NAME name1, NAME name2, NAME name3, NAME name4, int number1, int number2, NAME name5,
                              NAME name6) override;
    void add_rba_cram_rpi(NAME block, NAME physical_bit, int first, int second) override;
    void add_sector_instance_name(NAME instance, SECTOR_TYPE type, int x0, int x1, NAME second_name) override;
    void add_uidmap(NAME uid, section_t section, int block_index, NAME block_type, SECTOR_TYPE type, int x0, int x1,
                    NAME sector_id_name) override;

    // Appends the symbol of every name interned from here on to `kept` (null stops).
    void keep_symbols(std::vector<std::uint32_t>* kept) {
        settle();
        m_kept = kept;
    }
    // The symbols a run is expected to name, in order (not owned; null stops).
    void expect_symbols(const std::vector<std::uint32_t>* expected);
    // For an adapter made without a target over the plain table: names are
    // interned in batches, so the table can request the memory of many names
    // together. The symbols reach the table, and `kept`, by flush() at the
    // latest; until then an event converts names to the null symbol.
    void intern_in_batches();
    // Interns the names still waiting for their batch.
    void flush();
    // For an adapter over the plain table outside a recording's runs: the
    // bit events (add_rba_ram_bit, add_rba_cff_bit) wait in a short queue
    // while the table's memory for their names is requested, and reach the
    // target in order before any other event, and at the latest with the
    // next event of any kind. A reader's run ends with an event (end_context
    // or end_parse), so no bit is left waiting once a run is over.
    void defer_bits() { m_defer_bits = true; }

  private:
    // A bit event waiting in the queue; its names are kept in m_deferred_text.
    struct DEFERRED_BIT {
        bool m_cff;  // add_rba_cff_bit, else add_rba_ram_bit
        section_t m_section;
        int m_first;
        int m_second;
        bool m_inverted;
        std::uint32_t m_ends[3];  // the ends of the block's, the logical and the physical name
    };
    static constexpr std::size_t k_DEFERRED_BITS = 16;
    // Queues a bit event, or forwards it at once when the queue is not in use.
    bool defer_bit(bool cff, section_t section, NAME block, NAME logical_bit, NAME physical_bit, int first, int second,
                   bool inverted);
    // Requests the table's place of `name` as intern would look it up.
    void prefetch_name(std::string_view name) const;
    // Sends the waiting bit events on, in order.
    void run_deferred();
    void settle() {
        if (!m_deferred.empty()) run_deferred();
    }
    // The target, once the waiting bit events have reached it.
    SYM_LISTENER& target() {
        settle();
        return *m_target;
    }
    ASMMDB_SYMBOL sym(NAME name);
    // Interns `name` as insert does. Over the plain table a name whose part
    // before its last "/" is that of the name before it (the bits of one
    // block) interns only its last segment under the parent kept from then.
    ASMMDB_SYMBOL intern(std::string_view name);
    // Queues a name for the next batch.
    void defer(std::string_view name);
    // Whether `name` is exactly the path of entry `index` of the table.
    bool names(std::uint32_t index, std::string_view name) const;
    // The null symbol for exactly "N/A", else the name's symbol.
    ASMMDB_SYMBOL sym_or_null(NAME name);
    LIST<ASMMDB_SYMBOL> syms(const LIST<NAME>& names);

    ASMMDB_ISYMBOLS& m_symbols;
    ASMMDB_SYMBOLS* m_table;  // m_symbols when it is the plain table, else null
    // The part before the last "/" of the last such name interned, and its
    // symbol (entries are only appended, so it stays the symbol of that text).
    bool m_has_parent = false;
    std::string m_parent_text;
    ASMMDB_SYMBOL m_parent;
    std::vector<std::uint32_t>* m_kept = nullptr;
    const std::vector<std::uint32_t>* m_expected = nullptr;
    std::size_t m_next_expected = 0;
    // Entries only ever join the table, so a text's symbol stays valid.
    struct CACHED {
        NAME m_name = nullptr;
        std::string m_text;
        ASMMDB_SYMBOL m_symbol;
    };
    // Enough slots that names repeating among many once-only ones (a few
    // hundred bit names among the physical names of millions of bits) still
    // find their slot mostly unchanged when they come again: each once-only
    // name takes one slot, so a name's slot survives about as many events
    // as there are slots.
    static constexpr std::size_t k_CACHE_SLOTS = 4096;
    std::vector<CACHED> m_cache;
    // The names waiting for their batch: their texts one after another.
    bool m_batched = false;
    std::string m_pending_text;
    std::vector<std::uint32_t> m_pending_ends;
    std::vector<std::string_view> m_pending_views;
    std::vector<std::uint32_t> m_pending_symbols;  // a batch's symbols when none are kept
    static constexpr std::size_t k_BATCH = 4096;
    bool m_defer_bits = false;
    std::vector<DEFERRED_BIT> m_deferred;
    std::string m_deferred_text;
    ASMMDB_PARSE_LISTENER2<ASMMDB_SYMBOL> m_drop;
    SYM_LISTENER* m_target;
};

}  // namespace ASMMDB_LISTENERS
