// The fake timing model's fixed delays.
#include "ddb/fdi/fdi_fake_timing_model.h"

#include "platform/cfg/cfg.h"
#include "platform/dev/dsym.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_vdebug_impl.h"

#define FDI_SOURCE_UNIT "ddb/fdi/fdi_fake_timing_model"

namespace {
MEM_INITIALIZER s_mem_initializer("FDI_DATA");

// The delay of a wire type in seconds; 0 for a type without one.
float wire_type_delay(int type) {
    switch (type) {
        case 271:
            return 1.0e-10f;
        case 273:
            return 1.5e-10f;
        case 276:
            return 2.0e-10f;
        case 278:
            return 3.0e-10f;
        case 279:
            return 8.0e-11f;
        case 282:
            return 5.0e-11f;
        case 283:
            return 6.0e-11f;
        case 284:
            return 7.0e-11f;
        case 292:
            return 1.2e-10f;
        case 293:
            return 1.5e-10f;
        case 294:
            return 1.7e-10f;
        case 300:
            return 2.7e-10f;
        // Zero doubles as the mark for a type without a delay; init_fake_delay_for_wire_type
        // leaves such slots null.
        default:
            return 0.0f;
    }
}
}  // namespace

// The flat 123 ps delay, used per path element by get_delay and in place of the wire type table
// when that is switched off.
FDI_DELAY FDI_FAKE_TIMING_MODEL::s_fake_delay(1.23e-10f);

FDI_FAKE_TIMING_MODEL::FDI_FAKE_TIMING_MODEL() : m_fake_die_info(false, false, false, false) {
    m_use_fake_wiretype_delays = cfg_is_on("fdi_use_fake_wiretype_delays", true);
    // The table is built only when the flag is on, and the lookups that use it test the same flag
    // first.
    if (m_use_fake_wiretype_delays) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "fdi_use_fake_wiretype_delays is enabled - hold on to your hat!");
        msg_vdebug_impl(MSG_D_LEVEL_2, "Replaced 123 ps with wire type specific delays to match PTI");
        init_fake_delay_for_wire_type();
    }
    m_adjust_fake_re_delays_by_pos = cfg_is_on("fdi_adjust_fake_re_delays_by_pos", false);
    if (m_adjust_fake_re_delays_by_pos)
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "fdi_adjust_fake_re_delays_by_pos is enabled. Will adjust fake delays by logical position!");
}

FDI_FAKE_TIMING_MODEL::~FDI_FAKE_TIMING_MODEL() = default;

void FDI_FAKE_TIMING_MODEL::init_fake_delay_for_wire_type() {
    const auto count = static_cast<std::uint16_t>(dsym_get_max_dev_element_enum());
    // Clearing first matters if this runs again: resize alone would keep old entries, and the loop
    // writes only the types with a non-zero delay.
    m_fake_delay_for_wire_type.clear();
    m_fake_delay_for_wire_type.resize(count);
    for (int type = 0; type < static_cast<int>(count); ++type) {
        const float d = wire_type_delay(type);
        if (d != 0.0f) m_fake_delay_for_wire_type[static_cast<std::size_t>(type)] = std::make_unique<FDI_DELAY>(d);
    }
}

// A null slot, a value past the table and a negative value, which the cast makes huge, all give
// the zero delay instead of an error.
const FDI_DELAY& FDI_FAKE_TIMING_MODEL::get_fake_delay_for_wire_type(DEV_ELEMENT_ENUM wire_type) const {
    const auto i = static_cast<std::size_t>(wire_type);
    if (i < m_fake_delay_for_wire_type.size() && m_fake_delay_for_wire_type[i] != nullptr)
        return *m_fake_delay_for_wire_type[i];
    return s_zero_delay;
}

bool FDI_FAKE_TIMING_MODEL::write_to_file(const std::string&) const {
    FDI_FAIL("write_to_file not defined for FDI_FAKE_TIMNING_MODEL");
}

// Counts path elements and ignores their kinds and the wire type setting: four elements give 492
// ps, an empty path gives zero.
FDI_DELAY FDI_FAKE_TIMING_MODEL::get_delay(const FDI_PATH& path) const {
    return s_fake_delay * static_cast<float>(path.size());
}

FDI_DELAY FDI_FAKE_TIMING_MODEL::get_typical_special_columns_delay(SPECIAL_COLUMN_WIRES,
                                                                   SPECIAL_COLUMN_WIRES_DELAY_OPTIONS, bool) const {
    return s_zero_delay;
}

FDI_DELAY FDI_FAKE_TIMING_MODEL::get_typical_special_column_buffer_intrinsic_delay(
    SPECIAL_COLUMN_WIRES, SPECIAL_COLUMN_WIRES_DELAY_OPTIONS) const {
    return s_zero_delay;
}

FDI_DELAY FDI_FAKE_TIMING_MODEL::get_typical_delay(const FDI_WIRE_DESCRIPTION& wire,
                                                   const FDI_WIRE_DESCRIPTION&) const {
    const FDI_DELAY base = m_use_fake_wiretype_delays ? get_fake_delay_for_wire_type(wire.wire_type) : s_fake_delay;
    // Scales the delay by how far along the wire the tap lies: tap 4 on a wire of length 16 turns
    // 200 ps into 50 ps. A zero or negative length or tap keeps the full delay, which also avoids
    // dividing by zero.
    if (m_adjust_fake_re_delays_by_pos && wire.length > 0 && wire.tap_position > 0)
        return base * (static_cast<float>(wire.tap_position) / static_cast<float>(wire.length));
    return base;
}

FDI_DELAY FDI_FAKE_TIMING_MODEL::compute_gid_to_gid_delta(unsigned, unsigned, unsigned, unsigned, bool) const {
    return s_zero_delay;
}

FDI_DELAY FDI_FAKE_TIMING_MODEL::get_gid_to_gid_delta(unsigned, unsigned, int) const { return s_zero_delay; }

// The subtype plays no part, and a single value fills all the slots, so the result has no spread
// between min and max or between rise and fall.
FDI_CELL_DELAY FDI_FAKE_TIMING_MODEL::get_cell_delay(FDI_CELL_DELAY_TYPE type, FDI_CELL_DELAY_SUBTYPE) const {
    const int t = static_cast<int>(type);
    // Stays in force for types that no case or range below picks out, such as 6 to 49 or 62.
    float value = 1.23e-10f;
    switch (t) {
        case 0:
            value = 2.32e-10f;
            break;
        case 1:
            value = 2.31e-10f;
            break;
        case 2:
            value = 1.33e-10f;
            break;
        case 3:
            value = 1.03e-10f;
            break;
        case 4:
            value = 7.4e-11f;
            break;
        case 5:
            value = 5.8e-11f;
            break;
        case 234:
            // Relies on FDI_FAIL not returning, as no break keeps control from running on into the
            // default case.
            FDI_FAIL("Invalid type");
        default:
            // Types 55 to 57 sit between the two ranges tested here and get 236 ps instead of 370
            // ps.
            if ((t >= 50 && t <= 54) || (t >= 58 && t <= 61))
                value = 3.7e-10f;
            else if (t >= 55 && t <= 57)
                value = 2.36e-10f;
            break;
    }
    FDI_CELL_DELAY d;
    d.m_delay_values.fill(value);
    d.m_unateness = 2;
    return d;
}

FDI_DELAY FDI_FAKE_TIMING_MODEL::get_wire_class_delay(int wcid) const {
    // Leaves before the id checks, so with wire type delays off even an invalid id gets 123 ps.
    // With them on, the id selects a classification in m_fake_die_info, whose wire type then
    // selects the delay.
    if (!m_use_fake_wiretype_delays) return s_fake_delay;
    FDI_CHECK_IN("ddb/fdi/fdi_fake_die_info", wcid != FDI_INVALID_WIRE_CLASS_ID, "id != FDI_INVALID_WIRE_CLASS_ID");
    FDI_CHECK_IN("ddb/fdi/fdi_fake_die_info",
                 wcid >= 0 && static_cast<std::size_t>(wcid) < m_fake_die_info.m_wire_classifications.size(),
                 "m_wire_classifications.size() > id");
    return get_fake_delay_for_wire_type(
        m_fake_die_info.m_wire_classifications[static_cast<std::size_t>(wcid)].wire_type);
}

int FDI_FAKE_TIMING_MODEL::get_wire_class_for_gid(unsigned gid) const { return m_fake_die_info.get_wireclass_id(gid); }

int FDI_FAKE_TIMING_MODEL::get_max_wire_class_id() const {
    // This is the number of classes, one above the highest id that get_wire_class_delay accepts,
    // so loops over ids must stop before it.
    return static_cast<int>(m_fake_die_info.m_wire_classifications.size());
}

FDI_DELAY FDI_FAKE_TIMING_MODEL::get_re_to_re_switch_delay(DEV_ELEMENT_ENUM, DEV_ELEMENT_ENUM) const {
    return s_zero_delay;
}

// Makes the same choice as get_typical_delay but without the tap scaling. The reference may point
// into the wire type table, so it must not outlive this model.
const FDI_DELAY& FDI_FAKE_TIMING_MODEL::get_element_delay(DEV_ELEMENT_ENUM kind) const {
    return m_use_fake_wiretype_delays ? get_fake_delay_for_wire_type(kind) : s_fake_delay;
}

// This model has no lookahead data, so callers must be ready for null from here and from
// get_lookahead_local_data.
std::vector<int>* FDI_FAKE_TIMING_MODEL::get_lookahead_local_map() { return nullptr; }

std::vector<float>* FDI_FAKE_TIMING_MODEL::get_lookahead_local_data() { return nullptr; }
