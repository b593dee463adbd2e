// The routing-wire family information and the die-wide wire classification.
#include "ddb/fdi/fdi_family_info.h"

#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>

#include "ddb/dspf/dspf_delay_corner_manager.h"
#include "ddb/fdi/fdi_check.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dev_element_desc.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dstr.h"
#include "platform/dev/dsym.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/zoltra/zoltra_fmt.h"

// Answers questions about routing wires (length, load position, driver, route type, direction) for
// the current device, and sorts the routing elements of the current die into numbered wire
// classes. One shared object holds the family and the flags read from the settings; it is created
// or refreshed under a mutex, while route data is looked up afresh for each query. The classifier
// builds a key per element from those answers, counts the keys in parallel, numbers them in sorted
// order, then maps each element to its class. That last step needs the numbering finished, and it
// also rewrites the process-wide table of driver names.
#define FDI_SOURCE_UNIT "ddb/fdi/fdi_family_info"

namespace {
MEM_INITIALIZER s_mem_initializer("FDI_DATA");

constexpr unsigned ELEMENT_MASK = DYGR_DIE_INFO_BODY::DYGR_ROUTE_INFO_ELEMENT_MASK;

std::mutex& instance_mutex() {
    static std::mutex s_mutex;
    return s_mutex;
}
// Returns a reference so that get_instance can fill the empty pointer in place; use it only with
// instance_mutex held. A function-local static is built on first use, so it works even when called
// during static initialization.
std::shared_ptr<FDI_FAMILY_INFO>& instance() {
    static std::shared_ptr<FDI_FAMILY_INFO> s_instance;
    return s_instance;
}
}  // namespace

// ---------------------------------------------------------------- the process-wide object
std::shared_ptr<FDI_FAMILY_INFO> FDI_FAMILY_INFO::get_instance(bool reload, bool load_dspf) {
    // The lock covers the test, the creation and the refresh, so two first callers cannot each
    // build an object. A reload changes the existing object in place: holders of earlier pointers
    // see the new values too.
    std::lock_guard<std::mutex> lock(instance_mutex());
    std::shared_ptr<FDI_FAMILY_INFO>& info = instance();
    if (info == nullptr) {
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "FDI_FAMILY_INFO: Creating new FDI_FAMILY_INFO object (reload: %d load_dspf: %d)", reload,
                        load_dspf);
        info = std::make_shared<FDI_FAMILY_INFO>();
    } else if (reload) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "FDI_FAMILY_INFO: Refreshing FDI_FAMILY_INFO object (reload: %d load_dspf: %d)",
                        reload, load_dspf);
        info->refresh();
    } else {
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "FDI_FAMILY_INFO: Reusing existing FDI_FAMILY_INFO object (reload: %d load_dspf: %d)", reload,
                        load_dspf);
    }
    return info;
}

// Filling the object here means that a first get_instance call gives a complete object whatever
// its reload argument says.
FDI_FAMILY_INFO::FDI_FAMILY_INFO() { refresh(); }

// Rereads the device and the settings. The order matters: m_family must be set before
// is_28nm_family is asked below, and the fake-flow flag is first reset from its setting so that a
// value forced on for an earlier device does not linger. With no current device the family is
// DEV_FAMILY_INVALID and the basic info is null.
void FDI_FAMILY_INFO::refresh() {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    m_basic_info = device != nullptr ? device->get_basic_info() : nullptr;
    m_family =
        m_basic_info != nullptr ? m_basic_info->get_family_view().get_internal_family_enum() : DEV_FAMILY_INVALID;
    m_use_dspf_data_only = cfg_is_on("fdi_use_dspf_data_only", false);
    // On by default, but a 28nm family turns it off whatever the setting says.
    m_labline_fragging = cfg_is_on("fdi_labline_fragging_support", true) && !is_28nm_family();
    if (m_labline_fragging)
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "FDI_FAMILY_INFO: fdi_labline_fragging_support detected - enabling labline fragging");
    m_force_general_load_pos_detection = cfg_is_on("fdi_force_general_load_pos_detection", true);
    m_fake_routing_data_flow = cfg_is_on("fdi_fake_routing_data_flow", false);
    // The routing delay estimator is not part of this library yet: it counts
    // as not enabled, so only the part's TBLP data decides.
    if (m_use_dspf_data_only && device != nullptr && !m_fake_routing_data_flow) {
        // Reached only in DSPF-only mode with a device present and the fake flow not already
        // requested. A missing manager counts the same as one without a TBLP corner.
        const DSPF_DELAY_CORNER_MANAGER* manager = DSPF_DELAY_CORNER_MANAGER::get_dspf_delay_corner_manager();
        if (manager == nullptr || !manager->check_tblp_corner()) {
            msg_vdebug_impl(MSG_D_LEVEL_2,
                            "There is no DSPF TBLP data for this part - enabling FDI's fake_routing_data_flow");
            m_fake_routing_data_flow = true;
        }
    }
}

// Looked up on each call rather than cached, so it follows the current device even between
// refreshes, unlike m_basic_info and m_family. Callers must test the result for null.
const DYGR_ROUTE_INFO* FDI_FAMILY_INFO::route_info() const {
    return dygr_get_route_info(DMGR_UTILITY::get_current_device());
}

// ---------------------------------------------------------------- family predicates
bool FDI_FAMILY_INFO::is_28nm_family() const { return m_family == 8 || m_family == 19 || m_family == 61; }
bool FDI_FAMILY_INFO::is_20nm_family() const { return m_family == 15 || m_family == 50; }
bool FDI_FAMILY_INFO::is_10nm_family() const { return m_family == 28; }

float FDI_FAMILY_INFO::get_fdi_resolution(DEV_FAMILY_ENUM) { return 1e-12f; }

// Being static, this cannot use m_family and repeats the numbers of is_28nm_family; change both
// together. The family is tested first, so family 8 at speed 47 gives DAT_SLOW_MODEL, while family
// 15 at speed 47 gives DAT_FAST_MODEL.
dat_timing_models FDI_FAMILY_INFO::get_fitter_timing_model(DEV_FAMILY_ENUM family, DEV_SPEED_ENUM speed) {
    FDI_CHECK(speed != DEV_SPEED_INVALID, "speed_grade != DEV_SPEED_INVALID");
    if (family == 8 || family == 19 || family == 61) return DAT_SLOW_MODEL;
    return speed == 47 || speed == 48 ? DAT_FAST_MODEL : DAT_SLOW_MODEL;
}

// The family decides which arguments count. Families 50 and 15 look only at the driver's model id:
// 58 is accepted, 59 is not. Families 48 and 28 look only at the two kinds, which must be equal:
// 278 to 278 is accepted, 278 to 300 is not. For other families the call ends in FDI_FAIL, so a
// new family needs its own branch.
bool FDI_FAMILY_INFO::is_fdim_connection(DEV_ELEMENT_ENUM src, DEV_ELEMENT_ENUM dst,
                                         const FDI_DRIVER_TYPE_WRAPPER& driver) const {
    FDI_CHECK(m_basic_info != nullptr, "m_basic_info != NULL");
    if (m_family == 50 || m_family == 15) {
        const int id = driver.m_model_id;
        return (id >= 47 && id <= 58) || (id >= 218 && id <= 235) || id == 403 || id == 407 || id == 409;
    }
    if (m_family == 48 || m_family == 28) return src == dst && (src == 278 || src == 300);
    FDI_FAIL("FDI_FAMILY_INFO:is_fdim_connection Needs to updated for this family");
}

// SCALING_FACTOR_ROUTE_MAX is the answer for a kind that is not listed, so a caller must check for
// it before using the result as a table index.
DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_TYPE FDI_FAMILY_INFO::find_scaling_factor_route_type(
    DEV_ELEMENT_ENUM kind) const {
    switch (static_cast<int>(kind)) {
        case 43:
        case 45:
        case 271:
        case 272:
        case 273:
        case 274:
        case 276:
        case 278:
        case 292:
        case 293:
        case 294:
        case 298:
        case 299:
        case 300:
        case 330:
        case 1112:
        case 1637:
        case 1638:
            return DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_TYPE_0;
        case 310:
        case 341:
            return DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_TYPE_1;
        default:
            return DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_MAX;
    }
}

// The bidirectional test comes first, and is_wire_type_bidirectional is false for every kind here,
// so the answer is DEV_DIRECTION_NONE. The axis rules below take effect only if that predicate
// changes.
DEV_DIRECTION_ENUM FDI_FAMILY_INFO::get_default_direction(DEV_ELEMENT_ENUM kind, bool positive) const {
    if (!is_wire_type_bidirectional(kind)) return DEV_DIRECTION_NONE;
    if (is_core_horizontal_wire(kind)) return positive ? DEV_DIRECTION_EAST : DEV_DIRECTION_WEST;
    if (is_core_vertical_wire(kind)) return positive ? DEV_DIRECTION_NORTH : DEV_DIRECTION_SOUTH;
    return DEV_DIRECTION_NONE;
}

// Gives -1 in several cases: an invalid kind, one at or past the generic element, no basic info or
// descriptor, no such datum, or a stored value of 999. The range test comes before the descriptor
// lookup, so such kinds never reach it.
int FDI_FAMILY_INFO::get_preferred_length_override(DEV_ELEMENT_ENUM kind) const {
    if (kind == DEV_ELEMENT_INVALID || kind >= dsym_get_generic_dev_element_enum()) return -1;
    const DEV_ELEMENT_DESC* desc = m_basic_info != nullptr ? m_basic_info->get_element_by_enum(kind) : nullptr;
    if (desc == nullptr || !desc->has_int_data(DEV_ELEMENT_DESC_INT_PREFERRED_LENGTH)) return -1;
    const int length = desc->get_int_data(DEV_ELEMENT_DESC_INT_PREFERRED_LENGTH);
    return length == 999 ? -1 : length;
}

// ---------------------------------------------------------------- wires of the die
bool FDI_FAMILY_INFO::kind_has_category(DEV_ELEMENT_ENUM kind, int category) const {
    // The datum is tested for presence before it is read, so a kind without a descriptor or
    // without a category belongs to no category.
    const DEV_ELEMENT_DESC* desc = dev_get_element_desc(kind);
    return desc != nullptr && desc->has_int_data(DEV_ELEMENT_DESC_INT_CATEGORY) &&
           desc->get_int_data(DEV_ELEMENT_DESC_INT_CATEGORY) == category;
}

bool FDI_FAMILY_INFO::is_core_horizontal_wire(DEV_ELEMENT_ENUM kind) const {
    return kind_has_category(kind, DEV_ELEMENT_CATEGORY_H_WIRE);
}
bool FDI_FAMILY_INFO::is_core_vertical_wire(DEV_ELEMENT_ENUM kind) const {
    return kind_has_category(kind, DEV_ELEMENT_CATEGORY_V_WIRE);
}
// Without route information the answer is false, the same as for a wire of another category.
bool FDI_FAMILY_INFO::is_core_horizontal_wire(unsigned gid) const {
    const DYGR_ROUTE_INFO* ri = route_info();
    return ri != nullptr && is_core_horizontal_wire(ri->get_dev_element_from_gid(gid));
}
bool FDI_FAMILY_INFO::is_core_vertical_wire(unsigned gid) const {
    const DYGR_ROUTE_INFO* ri = route_info();
    return ri != nullptr && is_core_vertical_wire(ri->get_dev_element_from_gid(gid));
}
bool FDI_FAMILY_INFO::is_wire_type_bidirectional(DEV_ELEMENT_ENUM) const { return false; }
bool FDI_FAMILY_INFO::is_gap_crossing_wire(unsigned, const std::vector<int>&) const { return false; }

// Resolves the fanout index to a gid, then leaves the choice to the overload taking that gid. A
// missing element or a negative index gives a default-constructed wrapper.
FDI_DRIVER_TYPE_WRAPPER FDI_FAMILY_INFO::get_load_driver_type(unsigned gid, int fanout_index, const void*, bool) const {
    const DYGR_ROUTE_INFO* ri = route_info();
    const DYGR_ROUTE_ELEMENT* re = ri != nullptr ? ri->get_route_element(gid) : nullptr;
    if (re == nullptr || fanout_index < 0) return FDI_DRIVER_TYPE_WRAPPER();
    return get_load_driver_type(gid, fanout_index,
                                re->get_fanout_incl_purely_redundant_edges(static_cast<unsigned>(fanout_index)));
}

// Only the destination matters: the model id is the kind of the element driven, so a switch into
// an element of kind 278 has model 278. The source gid and the fanout index play no part. The kind
// must fit in 16 bits.
FDI_DRIVER_TYPE_WRAPPER FDI_FAMILY_INFO::get_load_driver_type(unsigned, int, unsigned to_gid) const {
    const DYGR_ROUTE_INFO* ri = route_info();
    if (ri == nullptr || to_gid == DEV_ILLEGAL_GLOBAL_ID) return FDI_DRIVER_TYPE_WRAPPER();
    return FDI_DRIVER_TYPE_WRAPPER(static_cast<std::int16_t>(ri->get_dev_element_from_gid(to_gid)), false);
}

FDI_DRIVER_TYPE_WRAPPER FDI_FAMILY_INFO::get_load_driver_type_dspf(unsigned gid, int fanout_index,
                                                                   const DSPF_NET&) const {
    return get_load_driver_type(gid, fanout_index, nullptr, false);
}

DSPF_NET FDI_FAMILY_INFO::get_dspf_net(unsigned) const { return DSPF_NET(); }
bool FDI_FAMILY_INFO::is_dspf_modeled_node(unsigned) const { return false; }

// In DSPF-only mode each length is 0, which also reaches the classification through key_of: wires
// of one kind then differ only by direction. Elements that are not wires have length 0 in either
// mode.
int FDI_FAMILY_INFO::get_length(unsigned gid, const void*) const {
    if (m_use_dspf_data_only) return 0;
    const DYGR_ROUTE_INFO* ri = route_info();
    if (ri == nullptr || ri->get_role(gid) != DYGR_ROLE_WIRE) return 0;
    return ri->get_element_length(gid);
}

// Adds the x and y distances between the positions of the two elements and caps the sum at the
// wire's length. For a wire of length 4 at (10, 4), a fanout at (13, 4) gives 3, and one at (16,
// 4) gives 6, capped to 4. The length comes straight from the route information, so DSPF-only mode
// does not turn it into 0.
int FDI_FAMILY_INFO::load_of(const DYGR_ROUTE_INFO& ri, unsigned gid, unsigned to) const {
    if (ri.get_role(gid) != DYGR_ROLE_WIRE) return -1;
    const DYGR_ROUTE_ELEMENT* re = ri.get_route_element(gid);
    const DYGR_ROUTE_ELEMENT* to_re = to == DEV_ILLEGAL_GLOBAL_ID ? nullptr : ri.get_route_element(to);
    if (re == nullptr || to_re == nullptr) return -1;
    const int distance = std::abs(to_re->get_x() - re->get_x()) + std::abs(to_re->get_y() - re->get_y());
    return std::min(distance, ri.get_element_length(gid));
}

// Keeps the -1 of load_of, so a caller can tell "no position" from position 0; all_loads below
// does not keep that difference.
int FDI_FAMILY_INFO::get_load(unsigned gid, int fanout_index, const void*) const {
    const DYGR_ROUTE_INFO* ri = route_info();
    const DYGR_ROUTE_ELEMENT* re = ri != nullptr ? ri->get_route_element(gid) : nullptr;
    if (re == nullptr || fanout_index < 0) return -1;
    return load_of(*ri, gid, re->get_fanout_incl_purely_redundant_edges(static_cast<unsigned>(fanout_index)));
}

namespace {
// Entry i belongs to fanout i, so the list can be passed to get_load_position_phys_based and
// indexed there. A fanout without a position is stored as 0 rather than left out, which would
// shift the later entries. An unknown element leaves the list empty, with old contents removed.
void all_loads(const FDI_FAMILY_INFO& family, const DYGR_ROUTE_INFO* ri, unsigned gid, std::vector<short>& positions) {
    positions.clear();
    const DYGR_ROUTE_ELEMENT* re = ri != nullptr ? ri->get_route_element(gid) : nullptr;
    if (re == nullptr) return;
    const unsigned n = re->get_fanout_size();
    positions.reserve(n);
    for (unsigned i = 0; i < n; ++i)
        positions.push_back(static_cast<short>(std::max(0, family.get_load(gid, static_cast<int>(i), nullptr))));
}
}  // namespace

// This and the next two methods give the same list for the same gid; none of them checks that the
// wire is of the kind in its name.
void FDI_FAMILY_INFO::fdi_identify_all_logical_load_positions_for_core_horizontal_wire(
    unsigned gid, std::vector<short>& positions) const {
    all_loads(*this, route_info(), gid, positions);
}
void FDI_FAMILY_INFO::fdi_identify_all_logical_load_positions_for_core_vertical_wire(
    unsigned gid, std::vector<short>& positions) const {
    all_loads(*this, route_info(), gid, positions);
}
void FDI_FAMILY_INFO::fdi_identify_all_logical_load_positions_for_non_core_wire(unsigned gid,
                                                                                std::vector<short>& positions,
                                                                                bool) const {
    all_loads(*this, route_info(), gid, positions);
}

// Gives the position either from a list the caller computed earlier or directly from the two gids.
// Both gids must be legal and the source must exist, even when the list supplies the answer.
std::int16_t FDI_FAMILY_INFO::get_load_position_phys_based(unsigned from_gid, unsigned to_gid, int fanout_index, bool,
                                                           int, const std::vector<short>* fanout_logical_positions,
                                                           bool) const {
    FDI_CHECK(from_gid != DEV_ILLEGAL_GLOBAL_ID, "from_gid != DEV_ILLEGAL_GLOBAL_ID");
    FDI_CHECK(to_gid != DEV_ILLEGAL_GLOBAL_ID, "to_gid != DEV_ILLEGAL_GLOBAL_ID");
    const DYGR_ROUTE_INFO* ri = route_info();
    const DYGR_ROUTE_ELEMENT* src_re = ri != nullptr ? ri->get_route_element(from_gid) : nullptr;
    FDI_CHECK(src_re != nullptr, "src_re != NULL");
    // With a list, the index alone selects the answer and to_gid is not compared with it, so the
    // index must lie between 0 and the list's size less one.
    if (fanout_logical_positions != nullptr) {
        FDI_CHECK(fanout_index >= 0, "fanout_idx >= 0");
        FDI_CHECK(fanout_index < static_cast<int>(fanout_logical_positions->size()),
                  "fanout_idx < static_cast<int>(fanout_logical_positions->size())");
        return (*fanout_logical_positions)[fanout_index];
    }
    // Every rule of the synthetic die (core vertical and horizontal wires,
    // LAB lines, other wires) gives a fanout the same position in the list of
    // all fanouts: the fanout's own load position, so only that one is computed.
    // The destination is the fanout asked for: its own position, found
    // from its gid; a negative index is first found from the gid.
    if (fanout_index < 0) fanout_index = src_re->find_fanout_edge(to_gid);
    // Here -1 means that to_gid is not a fanout of from_gid. The search runs only for a negative
    // index; with any other index the caller vouches for the edge.
    if (fanout_index < 0) return -1;
    // Clamped to 0 just as all_loads does, so the answer is the same with or without a list. The
    // check on src_re above also ensures that ri is not null here.
    return static_cast<std::int16_t>(std::max(0, load_of(*ri, from_gid, to_gid)));
}

// ---------------------------------------------------------------- the die-wide classification
namespace {
// What puts an element in a class: (kind, length, first driver's model id, direction).
using CLASS_KEY = std::tuple<int, int, int, int>;

// Both passes of determine_wire_classes call this and must get equal keys for the same element. As
// the driver is the kind itself, it never splits a class: kind, length and direction do. Elements
// that are not wires take direction 0.
CLASS_KEY key_of(const FDI_FAMILY_INFO& family, const DYGR_ROUTE_INFO& ri, DEV_GLOBAL_ID gid) {
    const DEV_ELEMENT_ENUM kind = ri.get_dev_element_from_gid(gid);
    // The first driver: the switch into the element, numbered by its kind.
    return CLASS_KEY(kind, family.get_length(gid, nullptr), static_cast<int>(kind),
                     ri.get_role(gid) == DYGR_ROLE_WIRE ? ri.get_element_direction(gid) : 0);
}
}  // namespace

FDI_FAKE_DIE_INFO::FDI_FAKE_DIE_INFO(bool option_a, bool option_b, bool option_c, bool skip_classification)
    : m_options{option_a, option_b, option_c} {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    m_die_info = dygr_get_die_info(device);
    FDI_CHECK(m_die_info != nullptr, "m_die_info");
    m_num_elements = m_die_info->get_route_info()->get_num_elements();
    // Leaves before any class is made: the class lists and gid maps stay empty, get_wireclass_id
    // answers FDI_INVALID_WIRE_CLASS_ID, and the shared driver names are not touched. The element
    // count is already set by then.
    if (skip_classification) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "[FDI_FAKE_DIE_INFO] Skipping some processing due to creation from fake model");
        return;
    }
    determine_wire_classes();
}

FDI_FAKE_DIE_INFO::~FDI_FAKE_DIE_INFO() = default;

// Works in three steps: count the elements per key, number the keys in order, then look up each
// element's key again to fill the gid map. Keys are computed twice instead of being stored per
// element.
void FDI_FAKE_DIE_INFO::determine_wire_classes() {
    const DYGR_ROUTE_INFO& ri = *m_die_info->get_route_info();
    // Fetched once, before the loops, so the workers do not contend for the instance mutex; the
    // local shared pointer keeps the object alive while they use it.
    const std::shared_ptr<FDI_FAMILY_INFO> family = FDI_FAMILY_INFO::get_instance(false, false);
    const std::size_t n = m_num_elements;

    // Count the elements of every key on the worker threads; the merged map
    // is ordered by key, so the classes do not depend on the threads.
    tbb::enumerable_thread_specific<std::map<CLASS_KEY, int>> counts;
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n), [&](const tbb::blocked_range<std::size_t>& r) {
        // Each thread has its own map, so the increments need no lock. One thread may handle
        // several ranges and adds to the same map each time.
        std::map<CLASS_KEY, int>& local = counts.local();
        for (std::size_t id = r.begin(); id != r.end(); ++id)
            ++local[key_of(*family, ri, dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id)))];
    });
    std::map<CLASS_KEY, int> merged;
    // The same key can turn up on several threads, so counts are summed: 30 on one and 12 on
    // another give a class of 42 nodes.
    for (const auto& local : counts) {
        for (const auto& [key, count] : local) merged[key] += count;
    }

    std::map<CLASS_KEY, int> wcid_of;
    int index_in_kind = 0;
    int previous_kind = -1;
    std::int16_t max_driver = -1;
    // Kind leads the key, so the classes of one kind come out next to each other, ordered by
    // length. Keys (43, 4), (43, 8) and (45, 2), driver and direction left out, get ids 0, 1, 2
    // and indexes 0, 1, 0.
    for (const auto& [key, count] : merged) {
        const auto [kind, length, driver, direction] = key;
        index_in_kind = kind == previous_kind ? index_in_kind + 1 : 0;
        previous_kind = kind;
        FDI_WIRE_CLASSIFICATION wc;
        // Taken before the push_back below, so a class's id is also its position in
        // m_wire_classifications. Skipping or reordering entries would break lookups by id.
        wc.id = static_cast<int>(m_wire_classifications.size());
        wc.num_nodes = count;
        wc.wire_type = static_cast<DEV_ELEMENT_ENUM>(kind);
        wc.length = length;
        wc.drivers.emplace_back(static_cast<std::int16_t>(driver), false);
        wc.index = index_in_kind;
        // A kind with no preferred length gives -1 here, which a length of 0 or more does not
        // match.
        wc.is_preferred_length = length == family->get_preferred_length_override(wc.wire_type);
        // Direction 0 stands for none, so the list stays empty for elements that are not wires.
        if (direction != 0) wc.directions.push_back(static_cast<DEV_DIRECTION_ENUM>(direction));
        wc.wire_fragging_classes_list.push_back(wc.id);
        m_max_length = std::max(m_max_length, length);
        max_driver = std::max<std::int16_t>(max_driver, static_cast<std::int16_t>(driver));

        FDI_WIRE_FRAGGING_CLASSIFICATION wf;
        wf.id = wc.id;
        wf.num_nodes = count;
        wf.wire_type = wc.wire_type;
        wf.length = length;
        wf.base_wcid = wc.id;
        wcid_of[key] = wc.id;
        m_wire_classifications.push_back(std::move(wc));
        m_wire_fragging_classifications.push_back(std::move(wf));
    }

    // Sized before the parallel loop, so each task writes only its own entries and nothing is
    // reallocated. The workers only read wcid_of, and at() finds each key because the first pass
    // counted the same elements.
    m_gid_index_to_wc_map.assign(n, FDI_INVALID_WIRE_CLASS_ID);
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n), [&](const tbb::blocked_range<std::size_t>& r) {
        for (std::size_t id = r.begin(); id != r.end(); ++id)
            m_gid_index_to_wc_map[id] =
                wcid_of.at(key_of(*family, ri, dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id))));
    });
    // A plain copy is enough because each fragging class was given the id of its wire class.
    m_gid_index_to_wf_wc_id_map = m_gid_index_to_wc_map;

    // The switch models are the routing switches, named by number.
    std::vector<std::string>& names = FDI_DRIVER_TYPE_WRAPPER::s_model_to_string_map;
    // The table is static, so the latest classified die replaces the names of the one before.
    // Entry i must name switch i, hence the unbroken run from 0: a highest driver of 45 gives 46
    // names, including numbers no class uses. A die without elements leaves it empty.
    names.clear();
    for (int i = 0; i <= max_driver; ++i)
        names.push_back(dstr_get_debug_string(static_cast<DEV_ROUTING_SWITCH_ENUM>(i)));
    // Passes on a new driver count only when it is at least the current one, so a die with fewer
    // drivers does not lower it. With a highest driver of 45, a count of 40 leads to 46, while 100
    // is left alone.
    if (max_driver + 1 >= FDI_DRIVER_TYPE_WRAPPER::get_num_drivers_ref())
        FDI_DRIVER_TYPE_WRAPPER::set_max_num_drivers(static_cast<std::int16_t>(max_driver + 1));
}

int FDI_FAKE_DIE_INFO::get_wireclass_id(unsigned gid) const {
    FDI_CHECK(m_die_info != nullptr, "m_die_info");
    if (m_wire_classifications.empty()) return FDI_INVALID_WIRE_CLASS_ID;
    // Clearing the element bits leaves the router id, which is how the map was filled. An id past
    // the end of the map gives the invalid class instead of an out-of-range read.
    const std::size_t index = gid & ~ELEMENT_MASK;
    return index < m_gid_index_to_wc_map.size() ? m_gid_index_to_wc_map[index] : FDI_INVALID_WIRE_CLASS_ID;
}
