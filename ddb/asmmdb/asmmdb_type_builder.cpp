// The type builder: parse events to block types, devices, plans and blocks.
#include "ddb/asmmdb/asmmdb_type_builder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "ddb/asmmdb/asmmdb_check.h"
#include "platform/mem/mem_initializer.h"
#include "platform/zoltra/zoltra_fmt.h"

// Turns a stream of parse events into the type factory's model: block types with their attributes
// and bits, devices with their sector plans, and the physical blocks of each sector type. A begin
// event opens one context and points m_block_type, or m_device, m_plan and m_sector_type, at what
// it fills; the add events check that context and write through those pointers, and end_context
// closes the result and clears all of them but m_plan. The plan outlives its context because later
// events, such as those for sector XML and unique-id maps, work on it. A device has to be mapped
// by add_device_mapping before other events can name it. Protocol numbers pass through two tables
// first, and a value without a counterpart stops the parse.
#define ASMMDB_SOURCE_UNIT "ddb/asmmdb/asmmdb_type_builder"

using namespace ASMMDB_LISTENERS;

namespace {

MEM_INITIALIZER s_mem_initializer("ASMMDB");

using MODEL = ASMMDB_ITYPE_SECTOR_ID;

// Marks a table slot without a counterpart. The two map functions turn it into false or a count of
// 0, so it does not get cast to a model value.
constexpr int k_REJECTED = -1;

// The model's sector type per protocol value (the two numberings differ
// from 2 on, which no reader emits).
constexpr int k_SECTOR_TYPES[] = {
    MODEL::CORE,  MODEL::HSSI, k_REJECTED, MODEL::IO,  MODEL::AIB, MODEL::UIB, MODEL::HBM,
    MODEL::ESRAM, MODEL::GPIO, MODEL::PIO, MODEL::SDM, MODEL::DIB, MODEL::ICA, MODEL::HNOC,
};

// The name space of each section per event family; k_OPTIONS stands for
// Shadow Option, then Option.
constexpr int k_OPTIONS = 100;
// Indexed by section, then by family, so the columns must keep the order of the SECTION_FAMILY
// values and a new section needs its row at its own number. Section 3, for example, gives CFF for
// segmented bits but is rejected for two-dimensional ones. OPTION gives two name spaces for layout
// events and device bounds, yet just Option for segmented bits.
constexpr int k_SECTIONS[][5] = {
    // layout events, device bound, two-dimensional bits, segmented bits, grids
    {IASMMDB::CRAM, IASMMDB::CRAM, IASMMDB::CRAM, k_REJECTED, IASMMDB::CRAM},        // 0 CRAM
    {IASMMDB::ERAM, IASMMDB::ERAM, IASMMDB::ERAM, k_REJECTED, IASMMDB::ERAM},        // 1 ERAM
    {k_REJECTED, k_REJECTED, k_REJECTED, k_REJECTED, k_REJECTED},                    // 2
    {IASMMDB::CFF, IASMMDB::CFF, k_REJECTED, IASMMDB::CFF, k_REJECTED},              // 3 CFF
    {IASMMDB::MCU, IASMMDB::MCU, k_REJECTED, IASMMDB::MCU, k_REJECTED},              // 4 ERAMCFF
    {k_OPTIONS, k_OPTIONS, k_REJECTED, IASMMDB::OPTION, k_REJECTED},                 // 5 OPTION
    {k_REJECTED, k_REJECTED, k_REJECTED, k_REJECTED, k_REJECTED},                    // 6 BORROWED
    {IASMMDB::BEADBUS, IASMMDB::BEADBUS, k_REJECTED, IASMMDB::BEADBUS, k_REJECTED},  // 7 BEADBUS
    {IASMMDB::HIPI, k_REJECTED, IASMMDB::HIPI, k_REJECTED, k_REJECTED},              // 8 HIPI
    {IASMMDB::PLMM, k_REJECTED, IASMMDB::PLMM, k_REJECTED, IASMMDB::PLMM},           // 9 PLMM
    {IASMMDB::IOCSR, IASMMDB::IOCSR, k_REJECTED, IASMMDB::IOCSR, k_REJECTED},        // 10 IOCSR
    {k_REJECTED, k_REJECTED, k_REJECTED, k_REJECTED, k_REJECTED},                    // 11
    {k_REJECTED, k_REJECTED, k_REJECTED, k_REJECTED, k_REJECTED},                    // 12
    {IASMMDB::MMR, IASMMDB::MMR, IASMMDB::MMR, k_REJECTED, IASMMDB::MMR},            // 13 MMR
    {IASMMDB::PLMM2, k_REJECTED, IASMMDB::PLMM2, k_REJECTED, IASMMDB::PLMM2},        // 14 PLMM2
    {IASMMDB::BEADBUS2, k_REJECTED, k_REJECTED, IASMMDB::BEADBUS2, k_REJECTED},      // 15
    {IASMMDB::BEADBUS3, k_REJECTED, k_REJECTED, IASMMDB::BEADBUS3, k_REJECTED},      // 16
};

// The format must hold exactly one %d, which receives the rejected value.
[[noreturn]] void fail_value(const char* format, std::uint32_t value) {
    ASMMDB_FAIL(ZOLTRA::fmt_sprintf(format, int(value)));
}

}  // namespace

ASMMDB_TYPE_BUILDER::~ASMMDB_TYPE_BUILDER() = default;

// ---------------------------------------------------------------- the tables

bool ASMMDB_TYPE_BUILDER::map_sector_type(SECTOR_TYPE type, MODEL_SECTOR_TYPE& model) {
    // The range test comes first and guards the table read. On false, the caller's model is left
    // as it was.
    if (type >= std::size(k_SECTOR_TYPES) || k_SECTOR_TYPES[type] == k_REJECTED) return false;
    model = MODEL_SECTOR_TYPE(k_SECTOR_TYPES[type]);
    return true;
}

// A count of 0 means the pair is rejected, and that includes a section or family outside the
// table. For the two option spaces the order matters: add_uidmap takes the last one, which has to
// be Option.
ASMMDB_TYPE_BUILDER::NSPACES ASMMDB_TYPE_BUILDER::map_section(SECTION_FAMILY family, section_t section) {
    NSPACES result;
    if (section >= std::size(k_SECTIONS) || family < LAYOUT_EVENTS || family > GRIDS) return result;
    int const nspace = k_SECTIONS[section][family];
    if (nspace == k_OPTIONS) {
        result.m_count = 2;
        result.m_nspaces[0] = IASMMDB::SHADOW_OPTION;
        result.m_nspaces[1] = IASMMDB::OPTION;
    } else if (nspace != k_REJECTED) {
        result.m_count = 1;
        result.m_nspaces[0] = IASMMDB::NSPACE_TYPE(nspace);
    }
    return result;
}

// The starting value only gives the variable something to hold; a failed lookup does not return.
ASMMDB_TYPE_BUILDER::MODEL_SECTOR_TYPE ASMMDB_TYPE_BUILDER::sector_type(SECTOR_TYPE type) const {
    MODEL_SECTOR_TYPE model = MODEL::CORE;
    if (!map_sector_type(type, model)) fail_value("Unknown sector type %d", type);
    return model;
}

// What it returns holds at least one name space, so callers read the first or the last without
// testing the count.
ASMMDB_TYPE_BUILDER::NSPACES ASMMDB_TYPE_BUILDER::nspaces(SECTION_FAMILY family, section_t section,
                                                          const char* message) const {
    NSPACES const result = map_section(family, section);
    if (result.m_count == 0) fail_value(message, section);
    return result;
}

// ---------------------------------------------------------------- shared steps

ASMMDB_TYPE_SECTOR_PLAN& ASMMDB_TYPE_BUILDER::plan() {
    ASMMDB_CHECK(m_plan != nullptr, "m_plan != NULL");
    return *m_plan;
}

// Clears the device and sector type, so a block event can't land in the sector of an earlier
// context. The plan is left as it is.
void ASMMDB_TYPE_BUILDER::open_block_context(std::uint32_t context, NAME block) {
    m_context_type = context;
    m_block_type = static_cast<ASMMDB_TYPE_BLOCK*>(m_type_factory.add_block(block));
    ASMMDB_CHECK(m_block_type != nullptr, "m_block_type != NULL");
    m_device = nullptr;
    m_sector_type = nullptr;
}

// Makes the device, its present plan and the plan's first sector type current. Blocks of an RBA
// block or borrowed context therefore go to sector type 0. If the plan has no sector types the
// pointer is null, and the first block event stops in pblocks_in.
void ASMMDB_TYPE_BUILDER::open_device_context(std::uint32_t context, NAME icd_device) {
    m_context_type = context;
    m_block_type = nullptr;
    m_device = find_or_create_device(icd_device);
    m_plan = m_device->get_settable_plan();
    ASMMDB_CHECK(m_plan != nullptr, "m_plan != NULL");
    ASMMDB_TYPE_SECTORS& sectors = m_plan->get_settable_sector_types();
    m_sector_type = sectors.get_nindex() > 0 ? &sectors.get_settable(0) : nullptr;
}

// Finds the device by the name in its information, not by the ICD name, so two ICD names mapped to
// one device name share one device. The ICD name must be mapped already, and the factory must not
// be initialized yet: once end_parse has set that flag, a call from here on is refused.
ASMMDB_ITYPE_DEVICE_SETTABLE* ASMMDB_TYPE_BUILDER::find_or_create_device(NAME icd_device) {
    ASMMDB_TYPE_FACTORY& factory = m_type_factory;
    ASMMDB_CALLER_CHECK(!factory.m_initialized, "!m_initialized");
    auto const it = factory.m_icd_device_name_to_device_info.find(icd_device);
    ASMMDB_CHECK(it != factory.m_icd_device_name_to_device_info.end(), "it != m_icd_device_name_to_device_info.end()");
    ASMMDB_ITYPE_DEVICE_INFO_SETTABLE* const info = it->second;
    ASMMDB_CHECK(info != nullptr, "info != NULL");
    // An existing device of the information's name is taken as it is: a
    // second ICD name of a device does not check the family again.
    for (const std::unique_ptr<ASMMDB_ITYPE_DEVICE>& device : factory.m_devices.m_devices)
        if (device->get_name() == info->get_name()) return static_cast<ASMMDB_TYPE_DEVICE*>(device.get());
    std::unique_ptr<ASMMDB_ITYPE_DEVICE_SETTABLE> created(db_asmm_create_type_device(&factory, info));
    // The raw pointer is taken before the move, which leaves the unique_ptr empty. The factory's
    // list owns the device from then on.
    ASMMDB_ITYPE_DEVICE_SETTABLE* const device = created.get();
    factory.m_devices.m_devices.emplace_back(std::move(created));
    // The first device created sets the factory's family, and each one created later must belong
    // to the same family.
    if (factory.m_family.is_null()) factory.m_family = info->get_family();
    ASMMDB_CHECK(factory.m_family == info->get_family(), "m_family == info->get_family()");
    return device;
}

// Hands the new plan to the current device, which becomes its owner; m_plan only refers to it. The
// device is checked before ownership is given up, so on a refusal the plan is still deleted by its
// unique_ptr.
void ASMMDB_TYPE_BUILDER::replace_plan(std::unique_ptr<ASMMDB_TYPE_SECTOR_PLAN> plan) {
    ASMMDB_CHECK(m_device != nullptr, "m_device != NULL");
    m_plan = plan.get();
    // The device deletes its earlier plan: a sector type of it must not stay current.
    m_sector_type = nullptr;
    m_device->set_settable_plan(plan.release());
}

// The gate for block-type events: a block type must be open, and in the context that allows the
// event. The message is the text of the failed condition, so each caller passes its own.
ASMMDB_TYPE_BLOCK& ASMMDB_TYPE_BUILDER::block_in(std::uint32_t context, const char* message) {
    ASMMDB_CHECK(m_block_type != nullptr, "m_block_type != NULL");
    ASMMDB_CHECK(m_context_type == context, message);
    return *m_block_type;
}

// Sector XML is accepted beside the caller's own context because both deliver the same block
// events. Only the sector type they fill differs: the first of the plan for an RBA context, the
// named one for sector XML.
ASMMDB_TYPE_PBLOCKS& ASMMDB_TYPE_BUILDER::pblocks_in(std::uint32_t context, const char* message) {
    ASMMDB_CHECK(m_sector_type != nullptr, "m_sector_type != NULL");
    ASMMDB_CHECK(m_context_type == context || m_context_type == ASMMDB_SECTOR_XML_CONTEXT, message);
    return m_sector_type->get_settable_pblocks();
}

// Writes through m_block_type without a test, so callers run block_in first. The RBA bit events of
// all kinds end here.
void ASMMDB_TYPE_BUILDER::add_abit(ASMMDB_TYPE_BPOS bpos, bool inverted, NAME attribute, IASMMDB::NSPACE_TYPE nspace,
                                   NAME name, bool borrowed) {
    m_block_type->m_abits.m_collection.emplace(name, bpos, inverted, attribute, nspace, name, borrowed);
    mark();
}

// ---------------------------------------------------------------- attribute-to-bit tables

void ASMMDB_TYPE_BUILDER::a2b_begin(NAME block) {
    const ASMMDB_EVENT_SCOPE scope;
    open_block_context(ASMMDB_A2B_CONTEXT, block);
    m_block_type->m_a2bs.init(&m_type_factory, *m_block_type);
}

void ASMMDB_TYPE_BUILDER::a2b_add_attribute(NAME attribute, const LIST<NAME>& bits) {
    const ASMMDB_EVENT_SCOPE scope;
    block_in(ASMMDB_A2B_CONTEXT, "m_context_type == ASMMDB_A2B_CONTEXT").m_a2bs.add_attribute(attribute, bits);
}

void ASMMDB_TYPE_BUILDER::a2b_add_value_custom(NAME attribute, NAME value, const LIST<IASMMDB::BIT_VALUE>& bits) {
    const ASMMDB_EVENT_SCOPE scope;
    block_in(ASMMDB_A2B_CONTEXT, "m_context_type == ASMMDB_A2B_CONTEXT")
        .m_a2bs.add_value_custom(attribute, value, bits);
}

void ASMMDB_TYPE_BUILDER::a2b_add_value_direct(NAME attribute, int width, const LIST<std::uint32_t>& bit_indexes) {
    const ASMMDB_EVENT_SCOPE scope;
    block_in(ASMMDB_A2B_CONTEXT, "m_context_type == ASMMDB_A2B_CONTEXT")
        .m_a2bs.add_value_direct(attribute, width, bit_indexes);
}

// The block is kept in a local reference because end_context clears m_block_type. The aliases are
// set up last, when the attribute-to-bit tables have been closed.
void ASMMDB_TYPE_BUILDER::a2b_end() {
    const ASMMDB_EVENT_SCOPE scope;
    ASMMDB_TYPE_BLOCK& block = block_in(ASMMDB_A2B_CONTEXT, "m_context_type == ASMMDB_A2B_CONTEXT");
    static_cast<ASMMDB_IPARSE_LISTENER<ASMMDB_SYMBOL>*>(this)->end_context();
    block.m_aliases.init(&m_type_factory, &block);
}

// ---------------------------------------------------------------- the run

void ASMMDB_TYPE_BUILDER::end_parse() {
    const ASMMDB_EVENT_SCOPE scope;
    if ((m_context_seen & k_REQUIRED_BLOCK_TYPES) == k_REQUIRED_BLOCK_TYPES &&
        (m_context_seen & k_PHYSICAL_BLOCKS) != 0)
        m_type_factory.m_initialized = true;
    db_asmm_util_set_symbols(m_type_factory.get_symbols());
}

// ---------------------------------------------------------------- devices and plans

void ASMMDB_TYPE_BUILDER::add_device_mapping(NAME device, NAME family, NAME icd_device, NAME icd_version, int count) {
    const ASMMDB_EVENT_SCOPE scope;
    std::unique_ptr<ASMMDB_ITYPE_DEVICE_INFO_SETTABLE> info(
        db_asmm_create_type_device_info(device, family, icd_device, icd_version, count));
    ASMMDB_CHECK(info != nullptr, "info != NULL");
    auto& map = m_type_factory.m_icd_device_name_to_device_info;
    ASMMDB_CHECK(map.find(icd_device) == map.end(),
                 "m_type_factory.m_icd_device_name_to_device_info.find(icd_device) == "
                 "m_type_factory.m_icd_device_name_to_device_info.end()");
    // From here the factory deletes the information unless a device takes it.
    map[icd_device] = info.release();
    m_block_type = nullptr;
    m_device = find_or_create_device(icd_device);
    m_plan = nullptr;
    m_sector_type = nullptr;
}

// Records the bound in the information of icd_device and gives the current device a fresh plan of
// one sector. Both protocol numbers are translated before anything is stored, so an unknown one
// leaves the information unchanged. An option section stores the same pair of numbers twice, for
// Shadow Option and for Option.
void ASMMDB_TYPE_BUILDER::add_device_bound(NAME icd_device, SECTOR_TYPE type, int x0, int x1, section_t section,
                                           int first, int second) {
    const ASMMDB_EVENT_SCOPE scope;
    auto& map = m_type_factory.m_icd_device_name_to_device_info;
    auto const it = map.find(icd_device);
    ASMMDB_CHECK(it != map.end(),
                 "m_type_factory.m_icd_device_name_to_device_info.find(icd_device) != "
                 "m_type_factory.m_icd_device_name_to_device_info.end()");
    ASMMDB_CHECK(it->second != nullptr, "info != NULL");
    ASMMDB_CHECK(m_device != nullptr, "m_device != NULL");
    MODEL_SECTOR_TYPE const model = sector_type(type);
    NSPACES const spaces = nspaces(DEVICE_BOUND, section, "Unknown section_type %d");
    for (int i = 0; i < spaces.m_count; ++i)
        it->second->add_dbound(model, x0, x1, spaces.m_nspaces[i], std::uint32_t(first), std::uint32_t(second));

    // A device described by its bounds alone has one sector, named by the ICD name.
    std::unique_ptr<ASMMDB_TYPE_SECTOR_PLAN> one(db_asmm_create_type_sector_plan({icd_device}));
    // The plan is sized to one CORE position before position (0, 0) gets its module and instance
    // names.
    one->set_bounds(MODEL::CORE, 1, 1);
    one->set_sector_id_module_map(MODEL::CORE, 0, 0, icd_device, ASMMDB_SYMBOL());
    one->set_sector_instances(MODEL::CORE, 0, 0, icd_device, ASMMDB_SYMBOL());
    replace_plan(std::move(one));
}

// Gives the size of one sector type's grid in the current plan, which
// begin_context_sof_description or another plan-setting event must have supplied.
void ASMMDB_TYPE_BUILDER::add_sof_description_device(SECTOR_TYPE type, int nx0, int nx1) {
    const ASMMDB_EVENT_SCOPE scope;
    ASMMDB_TYPE_SECTOR_PLAN& current = plan();
    current.set_bounds(sector_type(type), nx0, nx1);
}

void ASMMDB_TYPE_BUILDER::add_sof_description_sector(NAME sector_type_name, SECTOR_TYPE type, int x0, int x1,
                                                     NAME id_name) {
    const ASMMDB_EVENT_SCOPE scope;
    ASMMDB_TYPE_SECTOR_PLAN& current = plan();
    current.set_sector_id_module_map(sector_type(type), x0, x1, sector_type_name, id_name);
}

// Differs from add_sof_description_sector in the map it fills: this one names the instance at (x0,
// x1), the other the module there.
void ASMMDB_TYPE_BUILDER::add_sector_instance_name(NAME instance, SECTOR_TYPE type, int x0, int x1, NAME second_name) {
    const ASMMDB_EVENT_SCOPE scope;
    ASMMDB_TYPE_SECTOR_PLAN& current = plan();
    current.set_sector_instances(sector_type(type), x0, x1, instance, second_name);
}

// The section name is turned into its index in the current plan, so the plan must already list the
// sector types. An option section gives the same range and sub-sections to both of its name
// spaces.
void ASMMDB_TYPE_BUILDER::add_sof_description_section(NAME icd_device, NAME section_name, section_t section, int first,
                                                      int second, const LIST<int>& subsections) {
    const ASMMDB_EVENT_SCOPE scope;
    ASMMDB_ITYPE_DEVICE_INFO_SETTABLE* const info = m_type_factory.m_icd_device_name_to_device_info[icd_device];
    ASMMDB_CHECK(info != nullptr, "info != NULL");
    std::int32_t const index = plan().get_index(section_name);
    NSPACES const spaces = nspaces(LAYOUT_EVENTS, section, "Unknown section_type %d");
    for (int i = 0; i < spaces.m_count; ++i)
        info->add_dbound(index, spaces.m_nspaces[i], std::uint32_t(first), std::uint32_t(second), subsections);
}

// A unique id maps to a single name space, unlike a bound. For OPTION the count is 2 and element
// 1, Option, is used; for CRAM the count is 1 and element 0 is used.
void ASMMDB_TYPE_BUILDER::add_uidmap(NAME uid, section_t section, int block_index, NAME block_type, SECTOR_TYPE type,
                                     int x0, int x1, NAME sector_id_name) {
    const ASMMDB_EVENT_SCOPE scope;
    ASMMDB_TYPE_SECTOR_PLAN& current = plan();
    NSPACES const spaces = nspaces(LAYOUT_EVENTS, section, "Unknown section_type %d");
    // Option alone for OPTION: the last of the family's spaces.
    current.set_uidmap(uid, spaces.m_nspaces[spaces.m_count - 1], block_index, block_type, sector_type(type), x0, x1,
                       sector_id_name);
}

// ---------------------------------------------------------------- contexts

void ASMMDB_TYPE_BUILDER::begin_context_bcm_attribute(NAME block) {
    const ASMMDB_EVENT_SCOPE scope;
    open_block_context(ASMMDB_BCM_ATTRIBUTE_CONTEXT, block);
}

void ASMMDB_TYPE_BUILDER::begin_context_bcm_bit(NAME block) {
    const ASMMDB_EVENT_SCOPE scope;
    open_block_context(ASMMDB_BCM_BIT_CONTEXT, block);
}

// Shares the context of the ordinary RBA bits, so the same end step closes them. No bounds are set
// here, since borrowed bits take up no room of their own.
void ASMMDB_TYPE_BUILDER::begin_context_rba_borrowed_bit(NAME block) {
    const ASMMDB_EVENT_SCOPE scope;
    open_block_context(ASMMDB_RBA_BIT_CONTEXT, block);
}

namespace {

// The most bits a context's header widths may reserve room for before its
// bits arrive: the widths come from a file, so a bogus header reserves at
// most this much (untouched) room, and the bits that really come grow it.
constexpr std::uint64_t k_MAX_RESERVED_BITS = std::uint64_t(1) << 22;

// Non-positive widths are dropped before the casts, which would turn them into huge unsigned
// numbers. The product is formed in 64 bits: 32 by 10 reserves 320, while 100000 by 100000 would
// overflow an int and is cut to 4194304.
std::size_t reserved_bits(int data_width, int add_width) {
    if (data_width <= 0 || add_width <= 0) return 0;
    return std::size_t(std::min(k_MAX_RESERVED_BITS, std::uint64_t(data_width) * std::uint64_t(add_width)));
}

}  // namespace

// The bound is set before any bit arrives. set_bounds_2d refuses a name space that already has a
// bound, so a block type can gain further two-dimensional spaces but not the same one twice.
void ASMMDB_TYPE_BUILDER::begin_context_rba_bit(section_t section, NAME block, int data_width, int add_width) {
    const ASMMDB_EVENT_SCOPE scope;
    open_block_context(ASMMDB_RBA_BIT_CONTEXT, block);
    NSPACES const spaces = nspaces(BITS_2D, section, "Unsupported section_type = %d");
    m_block_type->m_abits.m_bbounds.set_bounds_2d(spaces.m_nspaces[0], std::uint32_t(data_width),
                                                  std::uint32_t(add_width));
    // A 2-D space usually lists about one bit per position.
    m_block_type->m_abits.m_collection.reserve(reserved_bits(data_width, add_width));
}

void ASMMDB_TYPE_BUILDER::begin_context_rba_bit(section_t section, NAME block,
                                                const LIST<std::pair<int, int>>& segments) {
    const ASMMDB_EVENT_SCOPE scope;
    open_block_context(ASMMDB_RBA_BIT_CONTEXT, block);
    // set_bounds_1d refuses an empty list, so a context without segments leaves the bound
    // undefined. The section number is not looked up in that case.
    if (segments.empty()) return;
    NSPACES const spaces = nspaces(BITS_SEGMENTED, section, "Unsupported section_type = %d");
    m_block_type->m_abits.m_bbounds.set_bounds_1d(spaces.m_nspaces[0], segments);
}

// Interblock bits lie in CRAM, so the event carries no section and needs no table lookup.
void ASMMDB_TYPE_BUILDER::begin_context_rba_interblock(NAME block, int data_width, int add_width) {
    const ASMMDB_EVENT_SCOPE scope;
    open_block_context(ASMMDB_RBA_INTERBLOCK_CONTEXT, block);
    m_block_type->m_abits.m_bbounds.set_bounds_2d(IASMMDB::CRAM, std::uint32_t(data_width), std::uint32_t(add_width));
}

void ASMMDB_TYPE_BUILDER::begin_context_rba_block(NAME icd_device) {
    const ASMMDB_EVENT_SCOPE scope;
    open_device_context(ASMMDB_RBA_BLOCK_CONTEXT, icd_device);
}

void ASMMDB_TYPE_BUILDER::begin_context_rba_borrowed(NAME icd_device) {
    const ASMMDB_EVENT_SCOPE scope;
    open_device_context(ASMMDB_RBA_BORROWED_CONTEXT, icd_device);
}

// Starts a new plan for the device that is already current. An end_context or a block context in
// between would have cleared m_device, and the check would stop the event. The device's previous
// plan goes away with the replacement.
void ASMMDB_TYPE_BUILDER::begin_context_sof_description(const LIST<NAME>& sector_type_names) {
    const ASMMDB_EVENT_SCOPE scope;
    m_context_type = ASMMDB_SOF_DESCRIPTION_CONTEXT;
    ASMMDB_CHECK(m_device != nullptr, "m_device != NULL");
    replace_plan(std::unique_ptr<ASMMDB_TYPE_SECTOR_PLAN>(db_asmm_create_type_sector_plan(sector_type_names)));
}

void ASMMDB_TYPE_BUILDER::begin_context_sector_xml(NAME sector_type_name) {
    const ASMMDB_EVENT_SCOPE scope;
    m_context_type = ASMMDB_SECTOR_XML_CONTEXT;
    ASMMDB_TYPE_SECTOR_PLAN& current = plan();
    std::int32_t const index = current.get_index(sector_type_name);
    // A name the plan does not list gives no sector type: its blocks and the
    // context's end stop with "m_sector_type != NULL".
    ASMMDB_TYPE_SECTORS& sectors = current.get_settable_sector_types();
    // Both limits are tested because the index comes from a lookup that may not find the name.
    // Blocks that follow go to this sector type until the context ends.
    m_sector_type = index >= 0 && index < sectors.get_nindex() ? &sectors.get_settable(index) : nullptr;
}

// Opens the device without choosing a sector type; a sector XML context does that later, through
// the plan left current here.
void ASMMDB_TYPE_BUILDER::begin_context_device_xml(NAME icd_device, int count) {
    const ASMMDB_EVENT_SCOPE scope;
    m_context_type = ASMMDB_DEVICE_XML_CONTEXT;
    m_block_type = nullptr;
    m_device = find_or_create_device(icd_device);
    m_sector_type = nullptr;
    m_plan = m_device->get_settable_plan();
    // Goes through plan() for its null check, as the pointer was fetched from the device just
    // above.
    plan().set_ninstances(count);
}

// Touches neither device nor sector type. It relies on the plan an earlier event made current, and
// the name it is given is ignored.
void ASMMDB_TYPE_BUILDER::begin_context_uidmap_xml(NAME, int count) {
    const ASMMDB_EVENT_SCOPE scope;
    m_context_type = ASMMDB_UIDMAP_XML_CONTEXT;
    plan().set_block_ninstances(count);
}

// Closes whatever the open context filled and then resets the state. The pointer checks come
// before each use, because a begin event may have left a null, as sector XML does for an unknown
// name.
void ASMMDB_TYPE_BUILDER::end_context() {
    const ASMMDB_EVENT_SCOPE scope;
    switch (m_context_type) {
        case ASMMDB_BCM_ATTRIBUTE_CONTEXT:
            ASMMDB_CHECK(m_block_type != nullptr, "m_block_type != NULL");
            m_block_type->m_attributes.m_collection.close();
            break;
        case ASMMDB_BCM_BIT_CONTEXT:
            ASMMDB_CHECK(m_block_type != nullptr, "m_block_type != NULL");
            m_block_type->m_bits.m_collection.close();
            break;
        case ASMMDB_RBA_BIT_CONTEXT:
        case ASMMDB_RBA_INTERBLOCK_CONTEXT:
            ASMMDB_CHECK(m_block_type != nullptr, "m_block_type != NULL");
            m_block_type->m_abits.m_collection.close();
            break;
        case ASMMDB_A2B_CONTEXT:
            ASMMDB_CHECK(m_block_type != nullptr, "m_block_type != NULL");
            m_block_type->m_a2bs.close();
            break;
        case ASMMDB_RBA_BLOCK_CONTEXT:
            // Physical blocks have to be complete before borrowed ones are read, so ending a block
            // context after a borrowed one was seen is refused.
            ASMMDB_CHECK((m_context_seen & ASMMDB_RBA_BORROWED_CONTEXT) == 0,
                         "(m_context_seen & ASMMDB_RBA_BORROWED_CONTEXT) == 0");
            ASMMDB_CHECK(m_sector_type != nullptr, "m_sector_type != NULL");
            m_sector_type->close();
            break;
        case ASMMDB_RBA_BORROWED_CONTEXT:
            ASMMDB_CHECK(m_sector_type != nullptr, "m_sector_type != NULL");
            break;
        case ASMMDB_SECTOR_XML_CONTEXT:
            ASMMDB_CHECK(m_sector_type != nullptr, "m_sector_type != NULL");
            m_sector_type->close();
            break;
        case ASMMDB_DEVICE_XML_CONTEXT:
        case ASMMDB_SOF_DESCRIPTION_CONTEXT:
        case ASMMDB_UIDMAP_XML_CONTEXT:
            ASMMDB_CHECK(m_plan != nullptr, "m_plan != NULL");
            break;
        default:
            // Reached when no context is open, for instance by a second end_context in a row,
            // since the first one resets the type to 0.
            ASMMDB_FAIL("Illegal Usage");
    }
    // m_plan is deliberately absent from this reset: sector XML, unique-id map and layout events
    // that follow still go to the same plan.
    m_context_type = 0;
    m_block_type = nullptr;
    m_device = nullptr;
    m_sector_type = nullptr;
}

// ---------------------------------------------------------------- block types

void ASMMDB_TYPE_BUILDER::add_bcm_attribute(NAME attribute, const LIST<NAME>& values, int bcm2bits_index) {
    const ASMMDB_EVENT_SCOPE scope;
    block_in(ASMMDB_BCM_ATTRIBUTE_CONTEXT, "m_context_type == ASMMDB_BCM_ATTRIBUTE_CONTEXT")
        .m_attributes.m_collection.add(ASMMDB_TYPE_ATTRIBUTE::make_enum(attribute, values, bcm2bits_index));
    mark();
}

void ASMMDB_TYPE_BUILDER::add_bcm_attribute(NAME attribute, int width, int bcm2bits_index) {
    const ASMMDB_EVENT_SCOPE scope;
    block_in(ASMMDB_BCM_ATTRIBUTE_CONTEXT, "m_context_type == ASMMDB_BCM_ATTRIBUTE_CONTEXT")
        .m_attributes.m_collection.add(ASMMDB_TYPE_ATTRIBUTE::make_bits(attribute, width, bcm2bits_index));
    mark();
}

// Needs the bit context, not the attribute one: end_context closes a different collection for
// each, so a bit accepted in the wrong one would go into a collection that isn't closed.
void ASMMDB_TYPE_BUILDER::add_bcm_bit(NAME bit, int bcm2bits_index) {
    const ASMMDB_EVENT_SCOPE scope;
    block_in(ASMMDB_BCM_BIT_CONTEXT, "m_context_type == ASMMDB_BCM_BIT_CONTEXT")
        .m_bits.m_collection.add(ASMMDB_TYPE_BIT(bit, bcm2bits_index));
    mark();
}

void ASMMDB_TYPE_BUILDER::add_rba_ram_bit(section_t section, NAME, NAME logical_bit, NAME physical_bit, int first,
                                          int second, bool inverted) {
    const ASMMDB_EVENT_SCOPE scope;
    // Called for its checks alone. add_abit uses m_block_type directly and depends on them.
    block_in(ASMMDB_RBA_BIT_CONTEXT, "m_context_type == ASMMDB_RBA_BIT_CONTEXT");
    NSPACES const spaces = nspaces(BITS_2D, section, "Unknown section type: %d");
    // The leading 2 marks a position with two coordinates, while segmented bits use 1, in line
    // with the sizes of the bounds.
    add_abit(ASMMDB_TYPE_BPOS{2, first, second}, inverted, logical_bit, spaces.m_nspaces[0], physical_bit, false);
}

// Borrowed bits are handled before the lookup, since the table rejects that section. They must
// come with segment -1, and their position stays at its default.
void ASMMDB_TYPE_BUILDER::add_rba_cff_bit(section_t section, NAME, NAME logical_bit, NAME physical_bit, int position,
                                          int segment, bool inverted) {
    const ASMMDB_EVENT_SCOPE scope;
    block_in(ASMMDB_RBA_BIT_CONTEXT, "m_context_type == ASMMDB_RBA_BIT_CONTEXT");
    ASMMDB_TYPE_BPOS bpos;
    IASMMDB::NSPACE_TYPE nspace = IASMMDB::CFF;
    if (section == BORROWED) {
        ASMMDB_CHECK(segment == -1, "csrsegment == -1");
    } else {
        nspace = nspaces(BITS_SEGMENTED, section, "Unknown section type: %d").m_nspaces[0];
        ASMMDB_CHECK(segment >= 0, "csrsegment >= 0");
        // The event gives position before segment, but the stored order is segment first: position
        // 7 in segment 2 becomes {1, 2, 7}.
        bpos = ASMMDB_TYPE_BPOS{1, segment, position};
    }
    add_abit(bpos, inverted, logical_bit, nspace, physical_bit, false);
}

void ASMMDB_TYPE_BUILDER::add_rba_borrowed_bit(NAME, NAME logical_bit, NAME physical_bit) {
    const ASMMDB_EVENT_SCOPE scope;
    block_in(ASMMDB_RBA_BIT_CONTEXT, "m_context_type == ASMMDB_RBA_BIT_CONTEXT");
    // A borrowed bit has no place of its own; its name space is not read.
    add_abit(ASMMDB_TYPE_BPOS{}, false, logical_bit, IASMMDB::CFF, physical_bit, true);
}

// These bits have a physical name and a place but no logical bit, so an empty symbol stands in for
// the attribute. The name space is CRAM, the one the interblock context gave a bound.
void ASMMDB_TYPE_BUILDER::add_rba_cram_rpi(NAME, NAME physical_bit, int first, int second) {
    const ASMMDB_EVENT_SCOPE scope;
    block_in(ASMMDB_RBA_INTERBLOCK_CONTEXT, "m_context_type == ASMMDB_RBA_INTERBLOCK_CONTEXT");
    add_abit(ASMMDB_TYPE_BPOS{2, first, second}, false, ASMMDB_SYMBOL(), IASMMDB::CRAM, physical_bit, false);
}

// ---------------------------------------------------------------- physical blocks

namespace {

// The text pblocks_in reports when its context test fails for a block event. It has to be kept in
// step with that test by hand.
constexpr const char* k_BLOCK_CONTEXTS =
    "m_context_type == ASMMDB_RBA_BLOCK_CONTEXT || m_context_type == ASMMDB_SECTOR_XML_CONTEXT";

}  // namespace

// The event names the type first and the instance second, while the collection takes the instance
// first. Both have the same C++ type, so the compiler would not notice a swap here or in the block
// events below.
void ASMMDB_TYPE_BUILDER::add_rba_block_cram(NAME type, NAME instance, int first, int second, int spare_row) {
    const ASMMDB_EVENT_SCOPE scope;
    pblocks_in(ASMMDB_RBA_BLOCK_CONTEXT, k_BLOCK_CONTEXTS).add_cram(instance, type, first, second, spare_row);
    mark();
}

// Passes four numbers and the spare row. The grid form of ERAM in add_rba_block_grids uses the
// overload with two numbers.
void ASMMDB_TYPE_BUILDER::add_rba_block_eram(NAME type, NAME instance, int first, int second, int third, int fourth,
                                             int spare_row) {
    const ASMMDB_EVENT_SCOPE scope;
    pblocks_in(ASMMDB_RBA_BLOCK_CONTEXT, k_BLOCK_CONTEXTS)
        .add_eram(instance, type, first, second, third, fourth, spare_row);
    mark();
}

void ASMMDB_TYPE_BUILDER::add_rba_block_cff(NAME type, NAME instance, const LIST<int>& indexes) {
    const ASMMDB_EVENT_SCOPE scope;
    pblocks_in(ASMMDB_RBA_BLOCK_CONTEXT, k_BLOCK_CONTEXTS).add_cff(instance, type, indexes);
    mark();
}

// Two separate lists go in, the chain indexes ahead of the RAM indexes; both are lists of int, so
// their order has to be kept.
void ASMMDB_TYPE_BUILDER::add_rba_block_mcu(NAME type, NAME instance, const LIST<int>& indexes,
                                            const LIST<int>& ram_indexes) {
    const ASMMDB_EVENT_SCOPE scope;
    pblocks_in(ASMMDB_RBA_BLOCK_CONTEXT, k_BLOCK_CONTEXTS).add_mcu(instance, type, indexes, ram_indexes);
    mark();
}

// An option block comes without any position, so only its names are stored.
void ASMMDB_TYPE_BUILDER::add_rba_block_option(NAME type, NAME instance) {
    const ASMMDB_EVENT_SCOPE scope;
    pblocks_in(ASMMDB_RBA_BLOCK_CONTEXT, k_BLOCK_CONTEXTS).add_option(instance, type);
    mark();
}

// IOCSR is the one section accepted here; the second section number is ignored. The test runs
// before the block is added, so another section adds nothing.
void ASMMDB_TYPE_BUILDER::add_rba_block_chains(section_t section, section_t, NAME type, NAME instance,
                                               const LIST<int>& first, const LIST<int>& second) {
    const ASMMDB_EVENT_SCOPE scope;
    ASMMDB_TYPE_PBLOCKS& pblocks = pblocks_in(ASMMDB_RBA_BLOCK_CONTEXT, k_BLOCK_CONTEXTS);
    ASMMDB_CHECK(section == IOCSR, "cur_section_type == ASMMDB_LISTENERS::IOCSR");
    pblocks.add_iocsr(instance, type, first, second);
    mark();
}

// Here the second section number decides and the first is ignored, the reverse of
// add_rba_block_chains. The six lists are passed on in the order they came.
void ASMMDB_TYPE_BUILDER::add_rba_block_chains_beadbus(section_t, section_t second_section, NAME type, NAME instance,
                                                       const LIST<int>& list0, const LIST<int>& list1,
                                                       const LIST<int>& list2, const LIST<int>& list3,
                                                       const LIST<int>& list4, const LIST<int>& list5) {
    const ASMMDB_EVENT_SCOPE scope;
    ASMMDB_TYPE_PBLOCKS& pblocks = pblocks_in(ASMMDB_RBA_BLOCK_CONTEXT, k_BLOCK_CONTEXTS);
    ASMMDB_CHECK(second_section == BEADBUS, "section_type == ASMMDB_LISTENERS::BEADBUS");
    pblocks.add_beadbus(instance, type, list0, list1, list2, list3, list4, list5);
    mark();
}

void ASMMDB_TYPE_BUILDER::add_rba_block_grids(section_t section, NAME type, NAME instance, int first, int second,
                                              int spare_row) {
    const ASMMDB_EVENT_SCOPE scope;
    ASMMDB_TYPE_PBLOCKS& pblocks = pblocks_in(ASMMDB_RBA_BLOCK_CONTEXT, k_BLOCK_CONTEXTS);
    // The lookup has already refused sections without a grid space, so the switch sees only the
    // five spaces of that table column. If a sixth is added to the column it needs its own case,
    // or its blocks would be filed as PLMM2.
    switch (nspaces(GRIDS, section, "Unknown section type: %d").m_nspaces[0]) {
        case IASMMDB::CRAM:
            pblocks.add_cram(instance, type, first, second, spare_row);
            break;
        case IASMMDB::ERAM:
            pblocks.add_eram(instance, type, first, second, spare_row);
            break;
        case IASMMDB::PLMM:
            pblocks.add_plmm(instance, type, first, second, spare_row);
            break;
        case IASMMDB::MMR:
            pblocks.add_mmr(instance, type, first, second, spare_row);
            break;
        default:  // PLMM2, the last space of the grids family
            pblocks.add_plmm2(instance, type, first, second, spare_row);
            break;
    }
    mark();
}

// The names are reordered on the way: the first two change places, as in the other block events,
// and so do the last two. The third name and the second number are dropped. Accepted in the
// borrowed context or in sector XML, not in the plain block context.
void ASMMDB_TYPE_BUILDER::add_rba_cff_borrowed(NAME name1, NAME name2, NAME, NAME name4, int number1, int, NAME name5,
                                               NAME name6) {
    const ASMMDB_EVENT_SCOPE scope;
    pblocks_in(ASMMDB_RBA_BORROWED_CONTEXT,
               "m_context_type == ASMMDB_RBA_BORROWED_CONTEXT || m_context_type == ASMMDB_SECTOR_XML_CONTEXT")
        .add_borrowed(name2, name1, name4, number1, name6, name5);
    mark();
}
