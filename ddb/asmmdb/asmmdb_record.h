// Recording and replay of parse-event streams.
//
// A recording stores a run of the readers as the symbol-table block (every
// name the run interns) followed by one record per event: a code byte and
// the event's arguments through a transport (asmmdb_transport.h). A replay
// reads the block into a fresh symbol table, so the stored symbol numbers
// hold unchanged, and calls a listener once per record.
//
//     std::unique_ptr<ASMMDB_ISERIALIZE_FACTORY> factory(asmmdb_create_serialize_factory());
//     std::unique_ptr<ASMMDB_ISERIALIZE> writer(factory->create_writer(*control, *symbols, nullptr));
//     factory->write_file(writer.get(), "chip.bin");          // runs the control twice
//     std::unique_ptr<ASMMDB_ISERIALIZE> reader(factory->create_reader(builder, *fresh_symbols));
//     factory->read_file(reader.get(), "chip.bin");           // begin_parse ... end_parse into the builder
//
// Recording runs the control twice: once to intern every name, then, after
// the table is written, to write the events (each seen by the debug
// printer, the writer, then the serializer's listener). The records end with
// end_parse's code 2 and the end code 0.
//
// Stored streams are outside bytes: every count is checked against the data
// left before anything is sized from it, a cut or unreadable stream is the
// internal error "Truncated or unreadable recorded stream: <file>", a symbol
// that the stored table does not hold is refused the same way, and an
// unknown code is "Unknown Tag <code>". A file that cannot be created or
// written is refused, never reported as a recording.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ddb/asmmdb/asmmdb_listeners.h"
#include "ddb/asmmdb/asmmdb_parse.h"
#include "ddb/asmmdb/asmmdb_symbols.h"
#include "ddb/asmmdb/asmmdb_transport.h"

// One recording or one replay.
class ASMMDB_ISERIALIZE {
  public:
    virtual ~ASMMDB_ISERIALIZE() = default;
    virtual void write(ASMMDB_ITRANSPORT& transport) = 0;
    virtual void read(ASMMDB_ITRANSPORT& transport) = 0;
};

class ASMMDB_WRITE_SERIALIZE final : public ASMMDB_ISERIALIZE {
  public:
    ASMMDB_WRITE_SERIALIZE(std::ostream* debug, ASMMDB_IPARSE_CONTROL& control,
                           ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<ASMMDB_SYMBOL>* listener, ASMMDB_ISYMBOLS& symbols)
        : m_debug(debug), m_control(control), m_listener(listener), m_symbols(symbols) {}
    void write(ASMMDB_ITRANSPORT& transport) override;
    void read(ASMMDB_ITRANSPORT& transport) override;

  private:
    std::ostream* m_debug;
    ASMMDB_IPARSE_CONTROL& m_control;
    ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<ASMMDB_SYMBOL>* m_listener;
    ASMMDB_ISYMBOLS& m_symbols;
};

class ASMMDB_READ_SERIALIZE final : public ASMMDB_ISERIALIZE {
  public:
    ASMMDB_READ_SERIALIZE(std::ostream* debug, ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<ASMMDB_SYMBOL>& listener,
                          ASMMDB_ISYMBOLS& symbols)
        : m_debug(debug), m_listener(listener), m_symbols(symbols) {}
    void write(ASMMDB_ITRANSPORT& transport) override;
    void read(ASMMDB_ITRANSPORT& transport) override;

  private:
    std::ostream* m_debug;
    ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<ASMMDB_SYMBOL>& m_listener;
    ASMMDB_ISYMBOLS& m_symbols;
};

// The listener that writes one record per event.
class ASMMDB_PARSE_WRITER final : public ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<ASMMDB_SYMBOL> {
  public:
    using NAME = ASMMDB_SYMBOL;
    using SECTOR_TYPE = ASMMDB_LISTENERS::SECTOR_TYPE;
    using section_t = ASMMDB_LISTENERS::section_t;
    template <typename E>
    using LIST = std::vector<E>;

    explicit ASMMDB_PARSE_WRITER(ASMMDB_ITRANSPORT& transport)
        : m_transport(transport), m_binary(dynamic_cast<ASMMDB_BINARY_TRANSPORT*>(&transport)) {}
    ~ASMMDB_PARSE_WRITER() override = default;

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

  private:
    template <typename... ARGS>
    void record(std::uint8_t code, const ARGS&... args);
    // The plain file form's transport is written without a virtual call.
    void put_byte(std::uint8_t value) {
        if (m_binary != nullptr)
            m_binary->write_byte(value);
        else
            m_transport.write_byte(value);
    }
    void put_uint32(std::uint32_t value) {
        if (m_binary != nullptr)
            m_binary->write_uint32(value);
        else
            m_transport.write_uint32(value);
    }
    void put(NAME symbol) {
        if (m_binary != nullptr)
            m_binary->write_sym(symbol);
        else
            m_transport.write_sym(symbol);
    }
    void put(int value) { put_uint32(static_cast<std::uint32_t>(value)); }
    void put(std::uint32_t value) { put_uint32(value); }
    void put(bool value) { put_byte(value ? 1 : 0); }
    void put(SECTOR_TYPE value) { put_byte(static_cast<std::uint8_t>(value)); }
    void put(section_t value) { put_byte(static_cast<std::uint8_t>(value)); }
    void put(IASMMDB::BIT_VALUE value) { put_byte(static_cast<std::uint8_t>(value)); }
    void put(const std::pair<int, int>& pair) {
        put(pair.first);
        put(pair.second);
    }
    template <typename E>
    void put(const LIST<E>& list) {
        put_uint32(static_cast<std::uint32_t>(list.size()));
        for (const E& element : list) put(element);
    }

    ASMMDB_ITRANSPORT& m_transport;
    ASMMDB_BINARY_TRANSPORT* m_binary;  // m_transport when it is the plain file form's
};

// The replay loop: one handler per event code.
class ASMMDB_PARSE_READER {
  public:
    using HANDLER = void (ASMMDB_PARSE_READER::*)();
    struct RECORD {
        std::uint8_t m_code;
        HANDLER m_handler;
    };
    static const RECORD s_records[43];

    // `symbol_count` bounds the symbols a record may name (the stored table's entry count).
    ASMMDB_PARSE_READER(ASMMDB_ITRANSPORT& transport, ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<ASMMDB_SYMBOL>& listener,
                        std::size_t symbol_count)
        : m_transport(transport),
          m_binary(dynamic_cast<ASMMDB_BINARY_TRANSPORT*>(&transport)),
          m_listener(listener),
          m_symbol_count(symbol_count) {}
    virtual ~ASMMDB_PARSE_READER() = default;
    // Reads records up to the end code 0.
    virtual void do_read();

  private:
    // One value of each record type.
    ASMMDB_SYMBOL s();
    int i();
    std::uint8_t b();
    // A flag byte, replayed as 0 or 1.
    int f();
    ASMMDB_LISTENERS::SECTOR_TYPE st() { return static_cast<ASMMDB_LISTENERS::SECTOR_TYPE>(b()); }
    ASMMDB_LISTENERS::section_t sec() { return static_cast<ASMMDB_LISTENERS::section_t>(b()); }
    // A list: its count, checked against the data left, then the elements.
    template <typename E, typename READ>
    std::vector<E> list(std::uint32_t least_bytes, const READ& read);
    std::vector<int> ints();
    std::vector<ASMMDB_SYMBOL> syms();

    void r_begin_parse();
    void r_end_parse();
    void r_add_device_mapping();
    void r_add_sof_description_device();
    void r_add_sof_description_sector();
    void r_add_sof_description_section();
    void r_add_device_bound();
    void r_begin_context_bcm_attribute();
    void r_begin_context_bcm_bit();
    void r_begin_context_rba_bit_1();
    void r_begin_context_rba_bit_2();
    void r_begin_context_rba_block();
    void r_begin_context_rba_borrowed();
    void r_begin_context_rba_borrowed_bit();
    void r_begin_context_rba_interblock();
    void r_begin_context_sof_description();
    void r_begin_context_sector_xml();
    void r_begin_context_device_xml();
    void r_begin_context_uidmap_xml();
    void r_end_context();
    void r_add_bcm_attribute_enum();
    void r_add_bcm_attribute_bits();
    void r_add_bcm_bit();
    void r_add_rba_ram_bit();
    void r_add_rba_cff_bit();
    void r_add_rba_borrowed_bit();
    void r_add_rba_block_cram();
    void r_add_rba_block_eram();
    void r_add_rba_block_cff();
    void r_add_rba_block_mcu();
    void r_add_rba_block_option();
    void r_add_rba_cff_borrowed();
    void r_add_rba_cram_rpi();
    void r_add_sector_instance_name();
    void r_add_uidmap();
    void r_add_rba_block_chains();
    void r_add_rba_block_grids();
    void r_add_rba_block_chains_beadbus();
    void r_a2b_begin();
    void r_a2b_add_attribute();
    void r_a2b_add_value_custom();
    void r_a2b_add_value_direct();
    void r_a2b_end();

    ASMMDB_ITRANSPORT& m_transport;
    // m_transport when it is the plain file form's: its reads are called directly.
    ASMMDB_BINARY_TRANSPORT* m_binary;
    ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<ASMMDB_SYMBOL>& m_listener;
    std::size_t m_symbol_count;
};

// Runs recordings and replays over the plain file form; the project-database
// form is the derived factory's (asmmdb_serialize_pdb.h).
class ASMMDB_ISERIALIZE_FACTORY {
  public:
    virtual ~ASMMDB_ISERIALIZE_FACTORY() = default;
    virtual void write_pdb(ASMMDB_ISERIALIZE* serializer, const char* path) = 0;
    virtual void read_pdb(ASMMDB_ISERIALIZE* serializer, const char* path) = 0;
    virtual void write_file(ASMMDB_ISERIALIZE* serializer, const char* path) = 0;
    virtual void read_file(ASMMDB_ISERIALIZE* serializer, const char* path) = 0;
    virtual void set_debug_stream(std::ostream* debug) = 0;
    virtual ASMMDB_ISERIALIZE* create_reader(ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<ASMMDB_SYMBOL>& listener,
                                             ASMMDB_ISYMBOLS& symbols) = 0;
    virtual ASMMDB_ISERIALIZE* create_writer(ASMMDB_IPARSE_CONTROL& control, ASMMDB_ISYMBOLS& symbols,
                                             ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<ASMMDB_SYMBOL>* listener) = 0;
};

class ASMMDB_SERIALIZE_FACTORY : public ASMMDB_ISERIALIZE_FACTORY {
  public:
    ASMMDB_SERIALIZE_FACTORY() = default;
    ~ASMMDB_SERIALIZE_FACTORY() override = default;
    // "PDB is not supported in standalone tool".
    void write_pdb(ASMMDB_ISERIALIZE* serializer, const char* path) override;
    void read_pdb(ASMMDB_ISERIALIZE* serializer, const char* path) override;
    void write_file(ASMMDB_ISERIALIZE* serializer, const char* path) override;
    void read_file(ASMMDB_ISERIALIZE* serializer, const char* path) override;
    void set_debug_stream(std::ostream* debug) override { m_debug = debug; }
    ASMMDB_ISERIALIZE* create_reader(ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<ASMMDB_SYMBOL>& listener,
                                     ASMMDB_ISYMBOLS& symbols) override;
    ASMMDB_ISERIALIZE* create_writer(ASMMDB_IPARSE_CONTROL& control, ASMMDB_ISYMBOLS& symbols,
                                     ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<ASMMDB_SYMBOL>* listener) override;

  protected:
    std::ostream* m_debug = nullptr;
};

// A new plain-file serializer factory without a debug stream; the caller owns it.
ASMMDB_ISERIALIZE_FACTORY* asmmdb_create_serialize_factory();
