// The delay corner's queries and the corner manager's corner getters; the
// unit's three setting objects, made at load in this order.
#include "ddb/dspf/dspf_delay_corner.h"

#include <algorithm>
#include <cstdint>

#include "ddb/dspf/dspf_check.h"
#include "ddb/dspf/dspf_delay_corner_manager.h"
#include "ddb/dspf/dspf_delay_info.h"
#include "ddb/dspf/dspf_route_info_manager.h"
#include "ddb/tbld/tbld_constants_interface.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dstr.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/thr/thr.h"
#include "platform/zoltra/zoltra_fmt.h"

// Serves the routing-delay queries of a corner and builds the corners themselves. The name-based
// get_corner fills one MODE per mapped data mode from a shared table cache, copies in its factors
// and then has index_scale_factors set up the index that the header's inline query reads. Modes
// left out of that index go through get_routing_delay_looked_up, which applies the same factors by
// map lookup. The index holds pointers into m_modes, so it has to be rebuilt after the modes or
// their factors change. The other corner getters only work out a name and pass it on.
#define DSPF_SOURCE_UNIT "ddb/dspf/dspf_delay_corner"

namespace {
MEM_INITIALIZER s_mem_initializer("DSPF");
}  // namespace

// Read at each query, so switching it on takes effect at once, without indexing the corner again.
CFG_INI_BOOL dspf_delays_return_unscaled_delays("dspf_delays_return_unscaled_delays", false);
CFG_INI_BOOL dspf_delays_verbose_debug("dspf_delays_verbose_debug", false);
CFG_INI_BOOL dspf_delays_use_simple_redtax("dspf_delays_use_simple_redtax", false);

// The pointer refers to the map node itself. Adding other modes leaves it valid; erasing this mode
// or destroying the corner does not.
const DSPF_DELAY_CORNER::MODE* DSPF_DELAY_CORNER::get_mode(DSPF_DATA_MODE mode) const {
    const auto it = m_modes.find(mode);
    return it == m_modes.end() ? nullptr : &it->second;
}

DSPF_DELAY DSPF_DELAY_CORNER::get_unscaled_routing_delay_by_dygr_index(unsigned gid, int fanout_index,
                                                                       bool assert_on_missing,
                                                                       DSPF_DATA_MODE mode) const {
    const MODE* data = get_mode(mode);
    // An entry without a table stops here just as an absent mode does, since the lines below
    // dereference both pointers.
    if (data == nullptr || data->m_table == nullptr)
        DSPF_FAIL(ZOLTRA::fmt_sprintf("No routing-delay table for data mode %s", get_data_mode_string(mode).c_str()));
    if (dspf_delays_verbose_debug.get())
        msg_vdebug_impl(MSG_D_LEVEL_2, "Unscaled routing delay of gid %u fanout %d", gid, fanout_index);
    return data->m_table->get_routing_delay_by_dygr_index(gid, fanout_index, assert_on_missing);
}

void DSPF_DELAY_CORNER::index_scale_factors() {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    m_route_info = device != nullptr ? dygr_get_route_info(device) : nullptr;
    // Cleared first, so that a mode skipped by one of the continues below is left null and its
    // queries take the looked-up path instead of stale slots.
    m_indexed_modes.fill(nullptr);
    for (auto& [mode, data] : m_modes) {
        data.m_gid_slot.clear();
        data.m_kind_factors.clear();
        if (data.m_table == nullptr || static_cast<unsigned>(mode) >= m_indexed_modes.size()) continue;
        // A mode without element factors skips this block and is still indexed. Its slot vector
        // stays empty, so the inline query applies the mode factor alone.
        if (!data.m_scale_factors_by_dev_elem.empty()) {
            // A factor slot per gid of the table's range that names an
            // element (the die's gids are dense from the first): the query
            // then needs no element lookup. Without a routing graph, or with
            // more factors than a slot holds, the mode keeps the looked-up path.
            if (m_route_info == nullptr || data.m_scale_factors_by_dev_elem.size() > 0xFFu) continue;
            KTL_HASH_LITE<DEV_ELEMENT_ENUM, std::uint8_t> slot_of_kind;
            for (const auto& [kind, factor] : data.m_scale_factors_by_dev_elem) {
                data.m_kind_factors.push_back(factor);
                // The size after the push is the position plus one: the first factor gets slot 1
                // and is read back as m_kind_factors[0]. Zero stays free to mean no factor, which
                // is why a byte can serve 255 factors and not 256.
                slot_of_kind[kind] = static_cast<std::uint8_t>(data.m_kind_factors.size());
            }
            const auto [first, end] = data.m_table->gid_range();
            const unsigned die_first = dygr_make_gid_from_router_id(0);
            // Summed in 64 bits so that a first gid plus the element count cannot wrap around.
            const std::uint64_t die_end = std::uint64_t{die_first} + m_route_info->get_num_elements();
            const std::uint64_t last = std::min<std::uint64_t>(end, die_end);
            // The slots cover the overlap of table and die. With a table range of 100 to 500 and
            // die gids from 200 up to 400, last is 400, the first gid is 200 and 200 slots are
            // made.
            data.m_first_gid = std::max(first, die_first);
            // Without an overlap the vector stays empty; the test also keeps the unsigned
            // subtraction from wrapping to a huge size.
            if (last > data.m_first_gid) data.m_gid_slot.assign(static_cast<std::size_t>(last - data.m_first_gid), 0);
            for (std::size_t i = 0; i < data.m_gid_slot.size(); ++i) {
                const auto it = slot_of_kind.find(
                    m_route_info->get_dev_element_from_gid(data.m_first_gid + static_cast<unsigned>(i)));
                if (it != slot_of_kind.end()) data.m_gid_slot[i] = it->second;
            }
        }
        // Entered last, once the slots are complete. The address stays good when the corner is
        // moved, because map nodes keep their place.
        m_indexed_modes[mode] = &data;
    }
}

// Takes the queries the inline path hands over: a mode that is not indexed, or either debug
// setting switched on. The unscaled call comes first because it also stops on a mode the corner
// lacks, which makes the later dereference of get_mode valid.
DSPF_DELAY DSPF_DELAY_CORNER::get_routing_delay_looked_up(unsigned gid, int fanout_index, bool assert_on_missing,
                                                          DSPF_DATA_MODE mode) const {
    DSPF_DELAY delay = get_unscaled_routing_delay_by_dygr_index(gid, fanout_index, assert_on_missing, mode);
    if (dspf_delays_return_unscaled_delays.get()) return delay;
    const float max_rise = delay.get_max_rise();
    // Sentinels are recognised by exact value, so they must not be multiplied: -3e38 scaled by 1.1
    // would no longer compare equal to the sentinel.
    if (max_rise == -3e38f || max_rise == -2.9e38f) return delay;
    const MODE& data = *get_mode(mode);
    scale(delay, data.m_scale_factor);
    if (data.m_scale_factors_by_dev_elem.empty()) return delay;
    // Asks for the current device's graph instead of using m_route_info, so a corner that was not
    // indexed can be queried too.
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    const DYGR_ROUTE_INFO* route_info = device != nullptr ? dygr_get_route_info(device) : nullptr;
    if (route_info != nullptr) {
        const auto it = data.m_scale_factors_by_dev_elem.find(route_info->get_dev_element_from_gid(gid));
        // Applied on top of the mode factor: a delay of 100 with a mode factor of 1.1 and an
        // element factor of 0.5 ends near 55. A kind without an entry keeps the mode factor only.
        if (it != data.m_scale_factors_by_dev_elem.end()) scale(delay, it->second);
    }
    return delay;
}

bool DSPF_DELAY_CORNER::is_data_mode_supported(DSPF_DATA_MODE mode) const {
    const MODE* data = mode == DSPF_DATA_MODE_MAX ? nullptr : get_mode(mode);
    return data != nullptr && data->m_table != nullptr;
}

// The false covers a missing record only. A corner without a RED_TAX table still ends in the
// internal error, so is_data_mode_supported should be asked first where that is possible.
DSPF_DELAY DSPF_DELAY_CORNER::get_redtax_by_dygr_index(unsigned gid, int fanout_index, bool*) const {
    return get_routing_delay_by_dygr_index(gid, fanout_index, false, DSPF_DATA_MODE_RED_TAX);
}

DSPF_DATA_MODE DSPF_DELAY_CORNER::get_data_mode_by_dygr_index(unsigned gid, int fanout_index) const {
    const DYGR_ROUTE_INFO* route_info = dygr_get_route_info(DMGR_UTILITY::get_current_device());
    DSPF_CHECK(route_info != nullptr && route_info->get_route_element(gid) != nullptr, "re != NULL");
    // m_modes is ordered by mode.
    for (const auto& [mode, data] : m_modes) {
        // A negative index matches no mode and must be dropped before the cast below, which would
        // turn it into a huge value.
        if (data.m_table == nullptr || fanout_index < 0) continue;
        const unsigned c = data.m_table->get_circuit_index(gid);
        if (c == 0xFFFFFFFFu || c >= data.m_table->m_unique_dspf_delay_vectors.size()) continue;
        // A gid with three stored entries accepts fanout indexes 0 to 2; with index 3 the search
        // moves on to the next mode.
        if (static_cast<std::size_t>(fanout_index) < data.m_table->m_unique_dspf_delay_vectors[c].size()) return mode;
    }
    return DSPF_DATA_MODE_MAX;
}

// ---------------------------------------------------------------- the manager's corner getters

std::unique_ptr<DSPF_DELAY_CORNER> DSPF_DELAY_CORNER_MANAGER::get_corner(const std::string& corner,
                                                                         const std::string& second_name) {
    // Held until the function returns, since the table cache is read and filled below. The local
    // struct releases it on each way out, including an exception thrown while a table loads.
    thr_mutex_lock(dspf_trd_corner_manager_mutex);
    struct UNLOCK {
        ~UNLOCK() { thr_mutex_unlock(dspf_trd_corner_manager_mutex); }
    } unlock;
    // With a second name (the CCT override), that corner's mapping serves
    // when the manager holds it.
    const std::string& name =
        !second_name.empty() && m_velmora_corner_to_ice_corners.contains(second_name) ? second_name : corner;
    // A second name without a mapping is passed over silently in favour of the corner name. Only a
    // missing mapping for the name finally chosen stops the call.
    const auto modes = m_velmora_corner_to_ice_corners.find(name);
    if (modes == m_velmora_corner_to_ice_corners.end())
        DSPF_FAIL(ZOLTRA::fmt_sprintf("No corner mapping for velmora corner %s", name.c_str()));

    auto result = std::make_unique<DSPF_DELAY_CORNER>();
    for (const auto& mode_entry : modes->second) {
        const std::string& mode_name = mode_entry.first;
        const std::string& vuz = mode_entry.second;
        const DSPF_DATA_MODE mode = get_data_mode_enum_from_string(mode_name);
        DSPF_DELAY_CORNER::MODE& data = result->m_modes[mode];
        LOADED_TABLE& cached = m_loaded_corners[vuz];
        // The weak pointer is the second chance: it finds a table that some corner still holds
        // even when the cache's own strong pointer is empty, which saves loading it twice.
        data.m_table = cached.first != nullptr ? cached.first : cached.second.lock();
        if (data.m_table == nullptr) {
            // A stored name is a file name beside the other tables, never a path.
            if (vuz.empty() || vuz == "." || vuz == ".." || vuz.find('/') != std::string::npos)
                DSPF_FAIL(ZOLTRA::fmt_sprintf("Invalid VUZ corner %s", vuz.c_str()));
            const std::string path = DSPF_DELAY_INFO_NOCORNER::get_trd_path(m_device_enum, vuz);
            msg_vdebug_impl(MSG_D_LEVEL_2, "Loading routing delays of %s from %s", vuz.c_str(), path.c_str());
            data.m_table = DSPF_DELAY_INFO::load_dspf_delays(path.c_str());
            cached.second = data.m_table;
        }
        // The strong pointer keeps the table loaded after this corner is gone. Modes or corners
        // that name the same table share one object.
        cached.first = data.m_table;
        // Looks up the chosen corner name and then the mode name. When either is absent, the
        // factor keeps its default-constructed value.
        const auto find_in = [&](const auto& table, auto& out) {
            const auto it = table.find(name);
            if (it == table.end()) return;
            const auto m = it->second.find(mode_name);
            if (m != it->second.end()) out = m->second;
        };
        find_in(m_velmora_corner_to_scale_factors, data.m_scale_factor);
        find_in(m_velmora_corner_to_scale_factors_by_dev_elem, data.m_scale_factors_by_dev_elem);
        find_in(m_velmora_corner_to_sigma_factors, data.m_sigma_factor);
    }
    // Has to come after the loop, because it reads the tables and factors filled there and stores
    // pointers to the finished modes.
    result->index_scale_factors();
    return result;
}

std::unique_ptr<DSPF_DELAY_CORNER> DSPF_DELAY_CORNER_MANAGER::get_corner(DEV_SPEED_ENUM speed, DEV_VOLTAGE_ENUM voltage,
                                                                         int temperature,
                                                                         DEV_GRADE_REVISION_ENUM grade_revision) {
    // With the CCT override, the device's timing constants name the corner
    // whose mapping serves these conditions (empty when they name none).
    std::string cct_metal;
    if (dspf_override_cct_corner()) {
        const std::shared_ptr<TBLD_CONSTANTS_INTERFACE> constants =
            TBLD_CONSTANTS_INTERFACE::obtain_instance(m_device_enum);
        if (constants != nullptr && constants->has_constants()) {
            constants->get_string_constant_if_exists(TBLD_CONSTANTS_INTERFACE::CCT_METAL,
                                                     TBLD_CORNER_KEY{speed, voltage, temperature, grade_revision},
                                                     cct_metal);
        }
    }
    // The condition-based name is passed along even when the constants gave a name, as the
    // fallback if that one has no mapping.
    return get_corner(get_velmora_corner_string_from_enums(speed, voltage, temperature, grade_revision), cct_metal);
}

// The bare device name is the key of this corner. Without a mapping for it the call stops, so
// callers test check_tblp_corner first.
std::unique_ptr<DSPF_DELAY_CORNER> DSPF_DELAY_CORNER_MANAGER::get_tblp_corner() {
    return get_corner(dstr_get_debug_string(m_device_enum), "");
}

std::unique_ptr<DSPF_DELAY_CORNER> DSPF_DELAY_CORNER_MANAGER::get_any_corner() {
    // The first mapped corner of the device in byte order: the default corner
    // (the bare device name) sorts before every full corner of the device.
    const std::string device = dstr_get_debug_string(m_device_enum);
    const std::string* chosen = nullptr;
    for (const auto& entry : m_velmora_corner_to_ice_corners) {
        const std::string& key = entry.first;
        // The blank after the device name keeps out devices whose names merely begin the same way:
        // for device "ab1", "ab1 x" matches and "ab10 x" does not. The size test keeps the index
        // inside the key.
        const bool of_device =
            key == device ||
            (key.size() > device.size() && key.compare(0, device.size(), device) == 0 && key[device.size()] == ' ');
        // Compares keys itself, so the choice does not depend on the map's iteration order.
        if (of_device && (chosen == nullptr || key < *chosen)) chosen = &key;
    }
    // Returns null where the other getters would stop, so callers have to test the result.
    if (chosen == nullptr) return nullptr;
    return get_corner(std::string(*chosen), "");
}
