// The parse-event protocol of the device-description readers.
//
// Every reader hands what it reads to one listener interface,
// ASMMDB_IPARSE_LISTENER, over text names (char const*, valid for the call
// only) or over interned names (ASMMDB_SYMBOL). The readers emit to the text
// flavour; the builder of the device model, the recorder and the printers
// take the symbol flavour, fed through the name-to-symbol adapter
// (asmmdb_parse_adapters.h).
//
// A run is bracketed by begin_parse and end_parse. Contexts do not nest: a
// begin-context event (or a2b_begin) makes its kind current and replaces an
// open one without closing it; end_context closes it (a2b_end closes the
// attribute-to-bit context itself). Every list argument lives for the call
// only; a listener that keeps anything copies it.
//
//     void read(ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<const char*>& listener) {
//         listener.begin_context_bcm_bit("lab");
//         listener.add_bcm_bit("lab/b0", 0);
//         listener.end_context();
//     }
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <utility>
#include <vector>

#include "ddb/asmmdb/asmmdb_fwd.h"
#include "ddb/asmmdb/asmmdb_util.h"

namespace ASMMDB_LISTENERS {

// A configuration space as the readers name it. The values without a name
// are never emitted (2, 11, 12) or are one-dimensional register spaces (15,
// which is also the readers' value for a kind they do not know, and 16).
enum section_t : std::uint32_t {
    CRAM = 0,
    ERAM = 1,
    SECTION_UNUSED_2 = 2,
    CFF = 3,
    ERAMCFF = 4,
    OPTION = 5,
    BORROWED = 6,
    BEADBUS = 7,
    HIPI = 8,
    PLMM = 9,
    IOCSR = 10,
    SECTION_UNUSED_11 = 11,
    SECTION_UNUSED_12 = 12,
    MMR = 13,
    PLMM2 = 14,
    SECTION_REGISTER_15 = 15,
    SECTION_REGISTER_16 = 16,
};

// The kind of a device sector as the readers number it; it differs from the
// model's ASMMDB_ITYPE_SECTOR_ID::SECTOR_TYPE from value 2 on. 2 is never
// emitted, 14 is the floorplan reader's value for a kind it does not know.
enum SECTOR_TYPE : std::uint32_t {
    CORE = 0,
    HSSI = 1,
    SECTOR_UNUSED_2 = 2,
    IO = 3,
    AIB = 4,
    UIB = 5,
    HBM = 6,
    ESRAM = 7,
    GPIO = 8,
    PIO = 9,
    SDM = 10,
    DIB = 11,
    ICA = 12,
    HNOC = 13,
    SECTOR_UNKNOWN = 14,
};

// The context kinds, one bit each, so that a consumer can collect the kinds
// it has seen in a mask.
enum CONTEXT_TYPE : std::uint32_t {
    ASMMDB_BCM_ATTRIBUTE_CONTEXT = 1,
    ASMMDB_BCM_BIT_CONTEXT = 2,
    ASMMDB_RBA_BIT_CONTEXT = 4,
    ASMMDB_RBA_BLOCK_CONTEXT = 8,
    ASMMDB_RBA_BORROWED_CONTEXT = 16,
    ASMMDB_RBA_INTERBLOCK_CONTEXT = 32,
    ASMMDB_A2B_CONTEXT = 64,
    ASMMDB_SECTOR_XML_CONTEXT = 128,
    ASMMDB_DEVICE_XML_CONTEXT = 256,
    ASMMDB_SOF_DESCRIPTION_CONTEXT = 512,
    ASMMDB_UIDMAP_XML_CONTEXT = 1024,
};

// The attribute-to-bit events of a block type (from the bcm2bits databases).
template <typename T>
class ASMMDB_IA2B_LISTENER {
  public:
    // Opens the attribute-to-bit table of the block type.
    virtual void a2b_begin(T block) = 0;
    // The bits the attribute drives, in the attribute's bit order.
    virtual void a2b_add_attribute(T attribute, const std::vector<T>& bits) = 0;
    // One value's pattern: one bit value per bit of the attribute.
    virtual void a2b_add_value_custom(T attribute, T value, const std::vector<IASMMDB::BIT_VALUE>& bits) = 0;
    // A value written directly: its width and, per value bit, the block bit carrying it.
    virtual void a2b_add_value_direct(T attribute, int width, const std::vector<std::uint32_t>& bit_indexes) = 0;
    // Closes the table; no end_context follows.
    virtual void a2b_end() = 0;
    virtual ~ASMMDB_IA2B_LISTENER() = default;
};

template <typename T>
class ASMMDB_IPARSE_LISTENER : public ASMMDB_IA2B_LISTENER<T> {
  public:
    // ---- the run
    virtual void begin_parse() = 0;
    virtual void end_parse() = 0;

    // ---- devices and sector plans
    // One device and its information; `count` bound sets, one per sector type of the plan.
    virtual void add_device_mapping(T device, T family, T icd_device, T icd_version, int count) = 0;
    virtual void add_sof_description_device(SECTOR_TYPE type, int nx0, int nx1) = 0;
    // "N/A" as `id_name` stands for no name.
    virtual void add_sof_description_sector(T sector_type_name, SECTOR_TYPE type, int x0, int x1, T id_name) = 0;
    virtual void add_sof_description_section(T icd_device, T section_name, section_t section, int first, int second,
                                             const std::vector<int>& subsections) = 0;
    // A one-dimensional space passes 0 as `second`.
    virtual void add_device_bound(T icd_device, SECTOR_TYPE type, int x0, int x1, section_t section, int first,
                                  int second) = 0;

    // ---- contexts
    virtual void begin_context_bcm_attribute(T block) = 0;
    virtual void begin_context_bcm_bit(T block) = 0;
    // A two-dimensional space with the block's extent in it.
    virtual void begin_context_rba_bit(section_t section, T block, int data_width, int add_width) = 0;
    // A one-dimensional space: (segment number, width) pairs, possibly none.
    virtual void begin_context_rba_bit(section_t section, T block,
                                       const std::vector<std::pair<int, int>>& segments) = 0;
    virtual void begin_context_rba_borrowed_bit(T block) = 0;
    virtual void begin_context_rba_block(T icd_device) = 0;
    virtual void begin_context_rba_borrowed(T icd_device) = 0;
    virtual void begin_context_rba_interblock(T block, int data_width, int add_width) = 0;
    // The sector-type names (ascending, distinct) of the device's plan.
    virtual void begin_context_sof_description(const std::vector<T>& sector_type_names) = 0;
    virtual void begin_context_sector_xml(T sector_type_name) = 0;
    virtual void begin_context_device_xml(T icd_device, int count) = 0;
    virtual void begin_context_uidmap_xml(T name, int count) = 0;
    virtual void end_context() = 0;

    // ---- block types
    // An enumerated attribute; index -1 when it has no bcm2bits index.
    virtual void add_bcm_attribute(T attribute, const std::vector<T>& values, int bcm2bits_index) = 0;
    // A bit-field attribute of `width` bits.
    virtual void add_bcm_attribute(T attribute, int width, int bcm2bits_index) = 0;
    virtual void add_bcm_bit(T bit, int bcm2bits_index) = 0;
    virtual void add_rba_ram_bit(section_t section, T block, T logical_bit, T physical_bit, int first, int second,
                                 bool inverted) = 0;
    // BORROWED passes -1 for both numbers.
    virtual void add_rba_cff_bit(section_t section, T block, T logical_bit, T physical_bit, int position, int segment,
                                 bool inverted) = 0;
    virtual void add_rba_borrowed_bit(T block, T logical_bit, T physical_bit) = 0;

    // ---- physical blocks
    virtual void add_rba_block_cram(T type, T instance, int first, int second, int spare_row) = 0;
    virtual void add_rba_block_eram(T type, T instance, int first, int second, int third, int fourth,
                                    int spare_row) = 0;
    virtual void add_rba_block_cff(T type, T instance, const std::vector<int>& indexes) = 0;
    virtual void add_rba_block_mcu(T type, T instance, const std::vector<int>& indexes,
                                   const std::vector<int>& ram_indexes) = 0;
    virtual void add_rba_block_option(T type, T instance) = 0;
    virtual void add_rba_block_chains(section_t section, section_t second_section, T type, T instance,
                                      const std::vector<int>& first, const std::vector<int>& second) = 0;
    virtual void add_rba_block_chains_beadbus(section_t section, section_t second_section, T type, T instance,
                                              const std::vector<int>& list0, const std::vector<int>& list1,
                                              const std::vector<int>& list2, const std::vector<int>& list3,
                                              const std::vector<int>& list4, const std::vector<int>& list5) = 0;
    virtual void add_rba_block_grids(section_t section, T type, T instance, int first, int second, int spare_row) = 0;
    virtual void add_rba_cff_borrowed(T name1, T name2, T name3, T name4, int number1, int number2, T name5,
                                      T name6) = 0;
    virtual void add_rba_cram_rpi(T block, T physical_bit, int first, int second) = 0;
    // "N/A" as `second_name` stands for no name.
    virtual void add_sector_instance_name(T instance, SECTOR_TYPE type, int x0, int x1, T second_name) = 0;
    // "N/A" as `sector_id_name` stands for no name.
    virtual void add_uidmap(T uid, section_t section, int block_index, T block_type, SECTOR_TYPE type, int x0, int x1,
                            T sector_id_name) = 0;
};

}  // namespace ASMMDB_LISTENERS

// A reader of one input. `stream` is read from its current position (null
// for a reader that takes its input elsewhere); `error`, when not null,
// receives the reason of a failure. A reader emits only events, never
// begin_parse or end_parse.
class ASMMDB_IPARSE {
  public:
    virtual ~ASMMDB_IPARSE() = default;
    virtual bool parse(ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<const char*>* listener, std::istream* stream,
                       std::string* error) = 0;
};
