// Sector ids, device information with its bound growth, and the sector plan.
#include "ddb/asmmdb/asmmdb_type_device.h"

#include <algorithm>
#include <iterator>

#include "ddb/asmmdb/asmmdb_check.h"
#include "ddb/asmmdb/asmmdb_type_factory.h"
#include "platform/mem/mem_initializer.h"

#define ASMMDB_SOURCE_UNIT "ddb/asmmdb/asmmdb_type_device"

namespace {

MEM_INITIALIZER s_mem_initializer("ASMMDB");

// Counts, grid sides and grids read from a device description are refused
// beyond this, before anything is sized from them.
constexpr std::int64_t k_MAX_COUNT = 65536;
// The most room a capacity hint reserves.
constexpr std::int32_t k_MAX_HINT = 65536;

void check_count(std::int64_t count) { ASMMDB_CHECK(count >= 0 && count < k_MAX_COUNT, "count >= 0 && count < 65536"); }

// 1 for the chain spaces, 2 for the array spaces.
int nspace_dimension(IASMMDB::NSPACE_TYPE nspace) {
    switch (nspace) {
        case IASMMDB::OPTION:
        case IASMMDB::SHADOW_OPTION:
        case IASMMDB::CFF:
        case IASMMDB::MCU:
        case IASMMDB::BEADBUS:
        case IASMMDB::IOCSR:
            return 1;
        case IASMMDB::CRAM:
        case IASMMDB::ERAM:
        case IASMMDB::HIPI:
        case IASMMDB::PLMM:
        case IASMMDB::MMR:
        case IASMMDB::PLMM2:
            return 2;
        default:
            ASMMDB_FAIL_IN("h/asmmdb_sys", "Should not reach here");
    }
}

// Widens one direction of a bound to `width`: an unset direction starts at 0
// with that width (and gives the bound its dimension); a set one is first
// moved to start at 0, keeping its end.
void grow_width(ASMMDB_TYPE_DBOUND& bound, int dimension, std::uint32_t& start, std::uint32_t& extent,
                std::uint32_t width) {
    if (extent == 0) {
        if (bound.m_size == 0) bound.m_size = dimension;
        ASMMDB_CHECK_IN("ddb/asmmdb/asmmdb_type_factory", width != 0, "nw != 0");
        start = 0;
        extent = width;
        return;
    }
    ASMMDB_CHECK_IN("ddb/asmmdb/asmmdb_type_factory", bound.m_size == dimension, "size == m_size");
    if (start != 0) {
        extent += start;
        start = 0;
    }
    extent = std::max(extent, width);
}

void grow_dbound(ASMMDB_TYPE_DBOUNDS& bounds, IASMMDB::NSPACE_TYPE nspace, std::uint32_t width, std::uint32_t add_width,
                 const std::vector<int>* subsections) {
    int const dimension = nspace_dimension(nspace);
    ASMMDB_TYPE_DBOUND& bound = bounds.get_settable_dbound(nspace);
    grow_width(bound, dimension, bound.m_start, bound.m_width, width);
    if (dimension == 2) grow_width(bound, dimension, bound.m_add_start, bound.m_add_width, add_width);
    if (dimension == 1 && subsections != nullptr) bound.m_subsections = *subsections;
    bounds.m_nspaces.insert(nspace);
}

}  // namespace

// ---------------------------------------------------------------- sector ids

const char* ASMMDB_TYPE_SECTOR_ID::get_sector_type_name() const {
    static const char* const s_names[] = {"core", "hssi", "io",  "aib", "uib", "esram", "hbm",
                                          "gpio", "pio",  "sdm", "dib", "ica", "hnoc"};
    std::uint32_t const value = m_type;
    return value < std::size(s_names) ? s_names[value] : "unknown";
}

bool ASMMDB_TYPE_SECTOR_ID::operator==(const ASMMDB_ITYPE_SECTOR_ID& other) const {
    return m_type == other.get_type() && m_x0 == other.get_x0() && m_x1 == other.get_x1() &&
           m_dunmist_type == other.get_dunmist_type();
}

ASMMDB_ITYPE_SECTOR_ID* create_sector_id(ASMMDB_ITYPE_SECTOR_ID::SECTOR_TYPE type, std::int32_t x0, std::int32_t x1) {
    return new ASMMDB_TYPE_SECTOR_ID(type, x0, x1);
}

// ---------------------------------------------------------------- sectors

ASMMDB_TYPE_SECTOR::ASMMDB_TYPE_SECTOR() : m_badd_major(asmmdb_get_type_factory_registry()->is_badd_major()) {}

std::uint32_t ASMMDB_TYPE_SECTOR::linear_offset(std::int64_t data, std::int64_t add, std::uint32_t data_width,
                                                std::uint32_t add_width) const {
    // A position negative as an int would wrap onto another bit's place.
    ASMMDB_CHECK(data >= 0 && data < std::int64_t(data_width), "((int)data) < data_width");
    ASMMDB_CHECK(add >= 0 && add < std::int64_t(add_width), "((int)add) < add_width");
    std::uint32_t const d = std::uint32_t(data), a = std::uint32_t(add);
    return m_badd_major ? d + a * data_width : d * add_width + a;
}

ASMMDB_TYPE_DPOS ASMMDB_TYPE_SECTOR::get_dpos_2D(IASMMDB::NSPACE_TYPE nspace, std::uint32_t data,
                                                 std::uint32_t add) const {
    const ASMMDB_ITYPE_DBOUND& bound = m_sof_bounds.get_dbound(nspace);
    ASMMDB_CHECK_IN("ddb/asmmdb/asmmdb_type_factory", bound.get_size() == 2, "get_size() == 2");
    return ASMMDB_TYPE_DPOS::make(
        nspace, linear_offset(std::int32_t(data), std::int32_t(add), bound.get_data_width(), bound.get_add_width()));
}

ASMMDB_TYPE_DPOS ASMMDB_TYPE_SECTOR::get_dpos_2D_offset(IASMMDB::NSPACE_TYPE nspace, bool data_fast,
                                                        std::uint32_t offset) const {
    if (data_fast == m_badd_major) return ASMMDB_TYPE_DPOS::make(nspace, offset);
    const ASMMDB_ITYPE_DBOUND& bound = m_sof_bounds.get_dbound(nspace);
    std::uint32_t const dw = bound.get_data_width(), aw = bound.get_add_width();
    ASMMDB_CHECK(dw != 0 && aw != 0, "data_width != 0 && add_width != 0");
    std::uint32_t const data = data_fast ? offset % dw : offset / aw;
    std::uint32_t const add = data_fast ? offset / dw : offset % aw;
    return ASMMDB_TYPE_DPOS::make(nspace, linear_offset(std::int32_t(data), std::int32_t(add), dw, aw));
}

void ASMMDB_TYPE_SECTOR::convert_offset_to_2d(IASMMDB::NSPACE_TYPE nspace, std::uint32_t offset, std::uint32_t& data,
                                              std::uint32_t& add) const {
    const ASMMDB_ITYPE_DBOUND& bound = m_sof_bounds.get_dbound(nspace);
    std::uint32_t const dw = bound.get_data_width(), aw = bound.get_add_width();
    ASMMDB_CHECK(dw != 0 && aw != 0, "data_width != 0 && add_width != 0");
    data = m_badd_major ? offset % dw : offset / aw;
    add = m_badd_major ? offset / dw : offset % aw;
}

bool ASMMDB_TYPE_SECTOR::is_dpos_within_bound_2d(ASMMDB_TYPE_BBOUND_2D bound, ASMMDB_TYPE_DPOS pos) const {
    if (pos.get_offset() == 0xFFFFFFFFu) return false;
    std::uint32_t data = 0, add = 0;
    convert_offset_to_2d(pos.get_nspace(), pos.get_offset(), data, add);
    return bound.get_data_start() <= data && data < bound.get_data_start() + bound.get_data_width() &&
           bound.get_add_start() <= add && add < bound.get_add_start() + bound.get_add_width();
}

bool ASMMDB_TYPE_SECTOR::is_dpos_within_bound_1d(ASMMDB_TYPE_BBOUND_1D bound, ASMMDB_TYPE_DPOS pos) const {
    IASMMDB::NSPACE_TYPE const nspace = pos.get_nspace();
    std::int64_t const offset = pos.get_offset();
    const ASMMDB_ITYPE_DBOUND& dbound = m_bounds.get_dbound(nspace);
    if (nspace == IASMMDB::BEADBUS || nspace == IASMMDB::IOCSR) {
        // A chained space: inside when some global segment ends at or after the offset.
        std::int64_t sum = 0;
        for (int i = 0; i < dbound.get_nsubsections(); ++i) {
            sum += dbound.get_subsection(i);
            if (sum >= offset) return true;
        }
        return false;
    }
    for (int i = 0; i < bound.get_nsegments(); ++i) {
        int const end = bound.get_segment_ends(unsigned(i));
        int const start = bound.get_segment_starts(unsigned(i));
        if (end == -1) return false;
        if (start <= offset && offset <= end) return true;
    }
    return false;
}

void ASMMDB_TYPE_SECTOR::close() {
    ASMMDB_CHECK(m_device != nullptr, "m_device != NULL");
    const ASMMDB_ITYPE_DBOUNDS& device_bounds =
        m_device->get_info()->get_dbounds(m_device->get_plan()->get_index(m_module));
    for (IASMMDB::NSPACE_TYPE nspace : device_bounds.get_nspaces()) {
        const ASMMDB_ITYPE_DBOUND& from = device_bounds.get_dbound(nspace);
        ASMMDB_TYPE_DBOUND& to = m_bounds.get_settable_dbound(nspace);
        to = ASMMDB_TYPE_DBOUND();
        switch (from.get_size()) {
            case 0:
                break;
            case 1:
                to.m_size = 1;
                to.m_start = from.get_start();
                to.m_width = from.get_width();
                to.m_subsections = from.get_subsections();
                break;
            case 2:
                to.m_size = 2;
                to.m_start = from.get_data_start();
                to.m_width = from.get_data_width();
                to.m_add_start = from.get_add_start();
                to.m_add_width = from.get_add_width();
                break;
            default:
                ASMMDB_FAIL_IN("ddb/asmmdb/asmmdb_type_factory", "Illegal size");
        }
        m_bounds.m_nspaces.insert(nspace);
    }
    m_sof_bounds = m_bounds;
}

// ---------------------------------------------------------------- device information

ASMMDB_TYPE_DEVICE_INFO::ASMMDB_TYPE_DEVICE_INFO(ASMMDB_SYMBOL name, ASMMDB_SYMBOL family, ASMMDB_SYMBOL icd_device,
                                                 ASMMDB_SYMBOL icd_version, std::int32_t count)
    : m_name(name), m_family(family), m_icd_device(icd_device), m_icd_version(icd_version) {
    check_count(count);
    m_dbounds.resize(std::size_t(count));
}

const ASMMDB_ITYPE_DBOUNDS& ASMMDB_TYPE_DEVICE_INFO::get_dbounds(std::int32_t index) const {
    return m_dbounds.at(std::size_t(index));
}

void ASMMDB_TYPE_DEVICE_INFO::add_dbound(ASMMDB_ITYPE_SECTOR_ID::SECTOR_TYPE, std::int32_t, std::int32_t,
                                         IASMMDB::NSPACE_TYPE nspace, std::uint32_t width, std::uint32_t add_width) {
    grow_dbound(m_dbounds.at(0), nspace, width, add_width, nullptr);
}

void ASMMDB_TYPE_DEVICE_INFO::add_dbound(std::int32_t index, IASMMDB::NSPACE_TYPE nspace, std::uint32_t width,
                                         std::uint32_t add_width, const std::vector<int>& subsections) {
    grow_dbound(m_dbounds.at(std::size_t(index)), nspace, width, add_width, &subsections);
}

ASMMDB_TYPE_DEVICE_INFO* db_asmm_create_type_device_info(ASMMDB_SYMBOL name, ASMMDB_SYMBOL family,
                                                         ASMMDB_SYMBOL icd_device, ASMMDB_SYMBOL icd_version,
                                                         std::int32_t count) {
    return new ASMMDB_TYPE_DEVICE_INFO(name, family, icd_device, icd_version, count);
}

// ---------------------------------------------------------------- device

ASMMDB_TYPE_DEVICE::ASMMDB_TYPE_DEVICE() = default;

ASMMDB_TYPE_DEVICE::ASMMDB_TYPE_DEVICE(ASMMDB_ITYPE_FACTORY* factory, ASMMDB_ITYPE_DEVICE_INFO_SETTABLE* info)
    : m_info(info), m_type_factory(factory) {}

ASMMDB_TYPE_DEVICE::~ASMMDB_TYPE_DEVICE() = default;

ASMMDB_SYMBOL ASMMDB_TYPE_DEVICE::get_name() const { return m_info->get_name(); }

void ASMMDB_TYPE_DEVICE::set_settable_plan(ASMMDB_TYPE_SECTOR_PLAN* plan) {
    m_plan.reset(plan);
    if (plan == nullptr) return;
    ASMMDB_TYPE_SECTORS& sectors = plan->get_settable_sector_types();
    for (int i = 0; i < sectors.get_nindex(); ++i) sectors.get_settable(i).set_device(this);
}

ASMMDB_ITYPE_DEVICE_SETTABLE* db_asmm_create_type_device(ASMMDB_ITYPE_FACTORY* factory,
                                                         ASMMDB_ITYPE_DEVICE_INFO_SETTABLE* info) {
    return new ASMMDB_TYPE_DEVICE(factory, info);
}

// ---------------------------------------------------------------- sector plan

const ASMMDB_TYPE_SECTOR_ID ASMMDB_TYPE_SECTOR_PLAN::k_core_0_0(ASMMDB_ITYPE_SECTOR_ID::CORE, 0, 0);

ASMMDB_TYPE_SECTOR_PLAN::ASMMDB_TYPE_SECTOR_PLAN(const std::vector<ASMMDB_SYMBOL>& modules)
    : m_modules(modules),
      m_grid_sizes(ASMMDB_ITYPE_SECTOR_ID::MAX_TYPE, {0, 0}),
      m_sectors(modules.size()),
      m_position_index(ASMMDB_ITYPE_SECTOR_ID::MAX_TYPE),
      m_dunmist_types(ASMMDB_ITYPE_SECTOR_ID::MAX_TYPE),
      m_instance_names(ASMMDB_ITYPE_SECTOR_ID::MAX_TYPE) {
    m_module_map.reserve(modules.size());
    m_module_sector_ids.reserve(modules.size());
    // A repeated module keeps its last position.
    for (std::size_t i = 0; i < modules.size(); ++i) {
        m_module_map[modules[i].get_index()] = std::int32_t(i);
        m_sectors.set_module(int(i), modules[i]);
    }
}

std::pair<std::int32_t, std::int32_t> ASMMDB_TYPE_SECTOR_PLAN::get_bounds(SECTOR_TYPE type) const {
    return m_grid_sizes.at(type);
}

std::int32_t ASMMDB_TYPE_SECTOR_PLAN::get_index(ASMMDB_SYMBOL module) const {
    auto const it = m_module_map.find(module.get_index());
    return it == m_module_map.end() ? -1 : it->second;
}

const ASMMDB_TYPE_SECTOR_PLAN::SYMBOL_MAP& ASMMDB_TYPE_SECTOR_PLAN::position_index(SECTOR_TYPE type, std::int32_t x0,
                                                                                   std::int32_t x1) const {
    return m_position_index.at(type).at(std::size_t(x0)).at(std::size_t(x1));
}

std::int32_t ASMMDB_TYPE_SECTOR_PLAN::get_index(SECTOR_TYPE type, std::int32_t x0, std::int32_t x1,
                                                ASMMDB_SYMBOL dunmist_type) const {
    const SYMBOL_MAP& index = position_index(type, x0, x1);
    auto const it = index.find(dunmist_type.get_index());
    if (it != index.end()) return it->second;
    if (index.size() == 1 && dunmist_type.is_null()) return index.begin()->second;
    return -1;
}

void ASMMDB_TYPE_SECTOR_PLAN::set_bounds(SECTOR_TYPE type, std::int32_t nx0, std::int32_t nx1) {
    std::size_t const kind = type;
    // The sizes come from the device description: refuse a damaged one
    // before making its grids.
    check_count(nx0);
    check_count(nx1);
    check_count(std::int64_t(nx0) * std::int64_t(nx1));
    m_grid_sizes.at(kind) = {nx0, nx1};
    m_position_index[kind].assign(std::size_t(nx0), std::vector<SYMBOL_MAP>(std::size_t(nx1)));
    m_dunmist_types[kind].assign(std::size_t(nx0), std::vector<std::vector<ASMMDB_SYMBOL>>(std::size_t(nx1)));
    m_instance_names[kind].assign(std::size_t(nx0), std::vector<NAME_MAP>(std::size_t(nx1)));
    m_sector_set.insert(type);
}

void ASMMDB_TYPE_SECTOR_PLAN::set_sector_id_module_map(SECTOR_TYPE type, std::int32_t x0, std::int32_t x1,
                                                       ASMMDB_SYMBOL module, ASMMDB_SYMBOL dunmist_type) {
    auto id = std::make_unique<ASMMDB_TYPE_SECTOR_ID>(type, x0, x1, dunmist_type);
    auto const module_it = m_module_map.find(module.get_index());
    if (module_it != m_module_map.end()) {
        std::vector<ASMMDB_SYMBOL>& dunmist_types = m_dunmist_types.at(type).at(std::size_t(x0)).at(std::size_t(x1));
        SYMBOL_MAP& index = m_position_index.at(type).at(std::size_t(x0)).at(std::size_t(x1));
        dunmist_types.push_back(dunmist_type);
        index.emplace(dunmist_type.get_index(), module_it->second);  // the first registration wins
    }
    m_module_sector_ids[module.get_index()].push_back(std::move(id));
}

void ASMMDB_TYPE_SECTOR_PLAN::set_sector_instances(SECTOR_TYPE type, std::int32_t x0, std::int32_t x1,
                                                   ASMMDB_SYMBOL instance_name, ASMMDB_SYMBOL dunmist_type) {
    NAME_MAP& names = m_instance_names.at(type).at(std::size_t(x0)).at(std::size_t(x1));
    names.emplace(dunmist_type.get_index(), instance_name);  // the first wins
    m_instance_map.insert_or_assign(instance_name.get_index(), ASMMDB_TYPE_SECTOR_ID(type, x0, x1, dunmist_type));
}

void ASMMDB_TYPE_SECTOR_PLAN::set_uidmap(ASMMDB_SYMBOL uid, IASMMDB::NSPACE_TYPE nspace, std::int32_t block_index,
                                         ASMMDB_SYMBOL block_name, SECTOR_TYPE type, std::int32_t x0, std::int32_t x1,
                                         ASMMDB_SYMBOL dunmist_type) {
    m_uid_map[uid.get_index()].emplace_back(ASMMDB_TYPE_SECTOR_ID(type, x0, x1, dunmist_type), nspace, block_name,
                                            block_index);
}

void ASMMDB_TYPE_SECTOR_PLAN::set_block_ninstances(std::int32_t count) {
    m_uid_map.reserve(std::size_t(std::clamp(count, 0, k_MAX_HINT)));
}

void ASMMDB_TYPE_SECTOR_PLAN::set_ninstances(std::int32_t count) {
    m_instance_map.reserve(std::size_t(std::clamp(count, 0, k_MAX_HINT)));
}

const ASMMDB_SECTOR_BLOCK_ID* ASMMDB_TYPE_SECTOR_PLAN::choose_block(ASMMDB_SYMBOL uid, SECTOR_TYPE type,
                                                                    bool& known) const {
    auto const it = m_uid_map.find(uid.get_index());
    known = it != m_uid_map.end();
    if (!known || it->second.empty()) return nullptr;
    for (const ASMMDB_SECTOR_BLOCK_ID& block : it->second) {
        const ASMMDB_TYPE_SECTOR_ID& id = block.m_sector_id;
        if (id.get_type() == type && id.get_x0() != 0 && id.get_x1() != 0) return &block;
    }
    return &it->second.front();
}

ASMMDB_SYMBOL ASMMDB_TYPE_SECTOR_PLAN::get_block_id(ASMMDB_SYMBOL uid, SECTOR_TYPE type, std::int32_t,
                                                    std::int32_t) const {
    bool known = false;
    const ASMMDB_SECTOR_BLOCK_ID* block = choose_block(uid, type, known);
    if (!known) return uid;
    return block != nullptr ? block->m_block_name : ASMMDB_SYMBOL();
}

const ASMMDB_TYPE_SECTOR_ID& ASMMDB_TYPE_SECTOR_PLAN::get_sector_id(ASMMDB_SYMBOL uid, SECTOR_TYPE type, std::int32_t,
                                                                    std::int32_t) const {
    bool known = false;
    const ASMMDB_SECTOR_BLOCK_ID* block = choose_block(uid, type, known);
    return block != nullptr ? block->m_sector_id : k_core_0_0;
}

std::vector<std::int32_t> ASMMDB_TYPE_SECTOR_PLAN::get_block_index(ASMMDB_SYMBOL uid) const {
    std::vector<std::int32_t> indexes;
    auto const it = m_uid_map.find(uid.get_index());
    if (it != m_uid_map.end())
        for (const ASMMDB_SECTOR_BLOCK_ID& block : it->second) indexes.push_back(block.m_block_index);
    return indexes;
}

ASMMDB_SYMBOL ASMMDB_TYPE_SECTOR_PLAN::get_uid(const ASMMDB_ITYPE_SECTOR_ID& sector_id, ASMMDB_SYMBOL block_name,
                                               std::int32_t block_index) const {
    for (const auto& [uid, blocks] : m_uid_map) {
        for (const ASMMDB_SECTOR_BLOCK_ID& block : blocks) {
            if (block.m_sector_id == sector_id && block.m_block_name == block_name &&
                block.m_block_index == block_index)
                return ASMMDB_SYMBOL(uid);
        }
    }
    return ASMMDB_SYMBOL();
}

const ASMMDB_TYPE_SECTOR_ID& ASMMDB_TYPE_SECTOR_PLAN::get_sector_id_from_instance(ASMMDB_SYMBOL instance_name) const {
    auto const it = m_instance_map.find(instance_name.get_index());
    return it == m_instance_map.end() ? k_core_0_0 : it->second;
}

ASMMDB_SYMBOL ASMMDB_TYPE_SECTOR_PLAN::get_sector_instance_name(SECTOR_TYPE type, std::int32_t x0, std::int32_t x1,
                                                                ASMMDB_SYMBOL dunmist_type) const {
    const NAME_MAP& names = m_instance_names.at(type).at(std::size_t(x0)).at(std::size_t(x1));
    auto const it = names.find(dunmist_type.get_index());
    return it == names.end() ? ASMMDB_SYMBOL() : it->second;
}

const ASMMDB_TYPE_SECTOR_PLAN::SECTOR_IDS* ASMMDB_TYPE_SECTOR_PLAN::get_sector_ids(ASMMDB_SYMBOL module) const {
    auto const it = m_module_sector_ids.find(module.get_index());
    return it == m_module_sector_ids.end() ? nullptr : &it->second;
}

const std::vector<ASMMDB_SYMBOL>& ASMMDB_TYPE_SECTOR_PLAN::get_dunmist_types(SECTOR_TYPE type, std::int32_t x0,
                                                                             std::int32_t x1) const {
    return m_dunmist_types.at(type).at(std::size_t(x0)).at(std::size_t(x1));
}

ASMMDB_TYPE_SECTOR_PLAN* db_asmm_create_type_sector_plan(const std::vector<ASMMDB_SYMBOL>& modules) {
    return new ASMMDB_TYPE_SECTOR_PLAN(modules);
}
