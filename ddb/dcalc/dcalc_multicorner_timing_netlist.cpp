// The multicorner timing netlist: forwarding to the corner netlists with id
// translation by name, and the merge of their annotated arcs.
#include "ddb/dcalc/dcalc_multicorner_timing_netlist.h"

#include <cstdio>
#include <string>
#include <utility>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "ddb/dcalc/dcalc_check.h"

// Makes several single-corner netlists answer as one. Calls that name a corner fetch its netlist
// through corner_netlist, translate pin and instance ids by name, and pass corner 0 on, because
// each owned netlist holds one corner. Settings without a corner loop over all the netlists, and
// queries without one ask the first. annotate_timing works in the other direction: it brings each
// corner's arcs back to this netlist's ids and folds them into the list that corner 0 defines.
// Corners that disagree in names, arcs, transitions or results end in DCALC_FAIL.
#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_multicorner_timing_netlist"

namespace {

// The result depends on the order of the calls, so an arc and its reverse normally hash
// differently. A zero value still changes the hash: h = 0 and v = 0 give 0x9E3779B9. The
// arithmetic is unsigned and wraps by design of the type.
void hash_combine(std::uint32_t& h, std::uint32_t v) { h ^= v + 0x9E3779B9u + (h << 6) + (h >> 2); }

// The marker is compared exactly, so it has to be stored untouched; a marker that has been scaled
// or added to would count as a real delay.
bool is_set(float delay) { return delay != DTM_ILLEGAL_FLOAT_DELAY; }

// The smaller (minimum slots) or larger (maximum slots) of two delays, an
// unset one counting as absent; `into` wins a tie.
void merge_delay(float& into, float other, bool minimum) {
    // With `into` 1.5 and `other` 1.2, a minimum slot becomes 1.2 and a maximum slot stays 1.5. An
    // unset `into` takes `other` whatever its size, so the marker value itself never takes part in
    // the size comparison.
    if (!is_set(other)) return;
    if (!is_set(into) || (minimum ? other < into : other > into)) into = other;
}

const char* type_text(DCALC_TIMING_TYPE_ENUM type) { return get_timing_type_string(type); }

}  // namespace

// Mixes exactly the three fields that equal() compares, so equal arcs have equal hashes. A field
// added to one of the two functions must be considered for the other; delays and transitions are
// left out because arcs that differ only there have to meet in the merge.
std::uint32_t DCALC_TIMING_ARC_OPS::hash(const DCALC_TIMING_ARC& arc) noexcept {
    std::uint32_t h = 0;
    hash_combine(h, static_cast<std::uint32_t>(arc.src_pin.get_int_data()));
    hash_combine(h, static_cast<std::uint32_t>(arc.dst_pin.get_int_data()));
    // The timing type is narrowed to its low eight bits and sign-extended, so a low byte of 0xFF
    // enters the hash as 0xFFFFFFFF. Types that differ only above those bits would collide, and
    // equal() would still tell them apart.
    hash_combine(h, static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(arc.timing_type))));
    return h;
}

// ---------------------------------------------------------------- construction

DCALC_MULTICORNER_TIMING_NETLIST::DCALC_MULTICORNER_TIMING_NETLIST(const DCALC_TIMING_NETLIST_IMPL& source)
    : DCALC_TIMING_NETLIST(source.m_timing_modules, source.m_version) {
    const int count = source.ncorners();
    // Creates null entries that the loop fills in order. Entry i has to be filled before the pin
    // check below, whose message asks it for its uid.
    m_corner_netlists.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const DCALC_TIMING_NETLIST_IMPL::CORNER_INFO& corner = source.m_corners[static_cast<std::size_t>(i)];
        m_corner_netlists[static_cast<std::size_t>(i)] =
            std::make_unique<DCALC_TIMING_NETLIST_IMPL>(corner.m_per_corner_modules, corner.m_corner);
        // What keeps the source's models alive keeps them for every corner.
        m_corner_netlists[static_cast<std::size_t>(i)]->keep_alive(source.kept_alive());
        // Corner 0 is the reference of the check, so there is nothing to compare it with.
        if (i == 0) continue;
        // Pin ids are translated by name, so the counts may differ; a corner
        // without pins beside one with pins cannot be the same block.
        const int first = source.m_corners[0].m_per_corner_modules->get_timing_modules()->get_num_pin_instances();
        const int own = corner.m_per_corner_modules->get_timing_modules()->get_num_pin_instances();
        // Only presence is compared: 120 pins beside 118 pass, as do 0 beside 0, while 120 beside
        // 0 fail. The messages count corners from 1, so index 2 of 3 is reported as 3/3.
        if ((first > 0) != (own > 0)) {
            DCALC_FAIL(
                ZOLTRA::fmt_sprintf("Multicorner check failed - mismatched pin instance count for BCM %s, corner %d/%d",
                                    m_corner_netlists[static_cast<std::size_t>(i)]->get_uid(), i + 1, count));
        }
    }
}

// Defined here and not in the header, because destroying the unique_ptr entries needs the complete
// DCALC_TIMING_NETLIST_IMPL, which the header only forward-declares.
DCALC_MULTICORNER_TIMING_NETLIST::~DCALC_MULTICORNER_TIMING_NETLIST() = default;

// Single point of access for calls that name a corner. It is const yet returns a mutable netlist,
// since constness does not pass through unique_ptr; the const queries here bind the result to a
// const reference or use it directly.
DCALC_TIMING_NETLIST_IMPL& DCALC_MULTICORNER_TIMING_NETLIST::corner_netlist(int icorner) const {
    // The range tests come before the indexing, as a negative number cast to size_t would become a
    // huge index. With no corners at all, even corner 0 fails here, so queries that rely on the
    // first netlist do not reach an empty vector.
    if (icorner < 0 || icorner >= ncorners() || !m_corner_netlists[static_cast<std::size_t>(icorner)]) {
        DCALC_FAIL(ZOLTRA::fmt_sprintf("Invalid corner number (%d) passed in! Num corners: %d", icorner, ncorners()));
    }
    return *m_corner_netlists[static_cast<std::size_t>(icorner)];
}

// ---------------------------------------------------------------- id translation

DCALC_PORT_ID DCALC_MULTICORNER_TIMING_NETLIST::change_id_to_corner(const DCALC_PORT_ID& port,
                                                                    const DCALC_TIMING_NETLIST& corner) const {
    // An invalid id has no name to look up and passes through unchanged, leaving its meaning to
    // the corner netlist.
    if (!port.is_valid()) return port;
    // Corner 0 shares this netlist's ids, so the address comparison saves the trip through the
    // name. front() needs at least one corner netlist.
    if (&corner == m_corner_netlists.front().get()) return port;
    // The name is read with this netlist's ids and looked up with the corner's; the same pin may
    // have a different number in each. Passing the number on directly could address another pin.
    const std::string name = get_dcalc_port_name(port);
    const DCALC_PORT_ID id = corner.get_dcalc_port_id(name);
    if (!id.is_valid()) {
        DCALC_FAIL(ZOLTRA::fmt_sprintf("Multicorner check failed - could not translate to port id %s in BCM %s",
                                       name.c_str(), corner.get_uid()));
    }
    return id;
}

// Same steps as for ports. Callers that apply to the whole netlist may pass an invalid instance,
// which reaches every corner netlist as it is.
DCALC_INSTANCE_ID DCALC_MULTICORNER_TIMING_NETLIST::change_instance_to_corner(
    const DCALC_INSTANCE_ID& instance, const DCALC_TIMING_NETLIST& corner) const {
    if (!instance.is_valid()) return instance;
    if (&corner == m_corner_netlists.front().get()) return instance;
    // The pointer is used again in the failure message, so the text must stay valid across the
    // lookup in the corner netlist.
    const char* name = get_dcalc_instance_name(instance);
    const DCALC_INSTANCE_ID id = corner.get_dcalc_instance_id(name);
    if (!id.is_valid()) {
        DCALC_FAIL(ZOLTRA::fmt_sprintf("Multicorner check failed - could not translate to instance id %s in BCM %s",
                                       name, corner.get_uid()));
    }
    return id;
}

// Reverse of change_id_to_corner: the name comes from the corner netlist and the lookup happens
// here. The merge needs this because its table is keyed by this netlist's ids.
DCALC_PORT_ID DCALC_MULTICORNER_TIMING_NETLIST::change_id_from_corner(const DCALC_PORT_ID& port,
                                                                      const DCALC_TIMING_NETLIST& corner) const {
    if (!port.is_valid()) return port;
    if (&corner == m_corner_netlists.front().get()) return port;
    const std::string name = corner.get_dcalc_port_name(port);
    const DCALC_PORT_ID id = get_dcalc_port_id(name);
    if (!id.is_valid()) {
        DCALC_FAIL(ZOLTRA::fmt_sprintf("Multicorner check failed - could not translate from port id %s in BCM %s",
                                       name.c_str(), corner.get_uid()));
    }
    return id;
}

// ---------------------------------------------------------------- forwarding

void DCALC_MULTICORNER_TIMING_NETLIST::set_uid(const char* uid) {
    // All corners get the same uid, which is why the failure messages add the corner number to
    // tell them apart.
    for (auto& netlist : m_corner_netlists) netlist->set_uid(uid);
}

const char* DCALC_MULTICORNER_TIMING_NETLIST::get_uid() const { return corner_netlist(0).get_uid(); }

// A refusal does not end the loop. If corner 1 of three refuses, corner 2 still gets the setting
// and the result is false; corners that accepted it are not rolled back. A missing instance name
// fails during translation, when earlier corners have already been set.
bool DCALC_MULTICORNER_TIMING_NETLIST::set_bcm_attribute(KSYM attribute, KSYM setting,
                                                         const DCALC_INSTANCE_ID& instance) {
    bool result = true;
    for (auto& netlist : m_corner_netlists) {
        if (!netlist->set_bcm_attribute(attribute, setting, change_instance_to_corner(instance, *netlist))) {
            result = false;
        }
    }
    return result;
}

// Numeric form, with the same rule: every corner is tried, and one refusal makes the result false.
bool DCALC_MULTICORNER_TIMING_NETLIST::set_bcm_attribute(KSYM attribute, std::uint64_t value,
                                                         const DCALC_INSTANCE_ID& instance) {
    bool result = true;
    for (auto& netlist : m_corner_netlists) {
        if (!netlist->set_bcm_attribute(attribute, value, change_instance_to_corner(instance, *netlist))) {
            result = false;
        }
    }
    return result;
}

void DCALC_MULTICORNER_TIMING_NETLIST::set_lazy_configuration_callback(
    const std::shared_ptr<LAZY_CONFIG_CALLBACK>& callback) {
    // Every corner netlist is handed the same callback object, so any state it holds is common to
    // the corners.
    for (auto& netlist : m_corner_netlists) netlist->set_lazy_configuration_callback(callback);
}

bool DCALC_MULTICORNER_TIMING_NETLIST::is_configured(const DCALC_INSTANCE_ID& instance) const {
    // The id needs no translation, being corner 0's own.
    return corner_netlist(0).is_configured(instance);
}

// The pattern of the per-corner calls: icorner picks the netlist, the id is translated for it, and
// the last argument is 0. For icorner 2 the call reaches m_corner_netlists[2] as its corner 0;
// passing 2 on would name a corner that a one-corner netlist does not have.
bool DCALC_MULTICORNER_TIMING_NETLIST::set_input_slew(const DCALC_PORT_ID& port, const TDB_SLEW& slew, int icorner) {
    DCALC_TIMING_NETLIST_IMPL& netlist = corner_netlist(icorner);
    return netlist.set_input_slew(change_id_to_corner(port, netlist), slew, 0);
}

// Both the return value and `out` come straight from the corner netlist, so after a false result
// `out` is whatever that netlist left there.
bool DCALC_MULTICORNER_TIMING_NETLIST::get_output_slew(const DCALC_PORT_ID& port, TDB_SLEW& out, int icorner) const {
    const DCALC_TIMING_NETLIST_IMPL& netlist = corner_netlist(icorner);
    return netlist.get_output_slew(change_id_to_corner(port, netlist), out, 0);
}

bool DCALC_MULTICORNER_TIMING_NETLIST::set_slew(const DCALC_PORT_ID& port, const TDB_SLEW& slew, int icorner) {
    DCALC_TIMING_NETLIST_IMPL& netlist = corner_netlist(icorner);
    return netlist.set_slew(change_id_to_corner(port, netlist), slew, 0);
}

bool DCALC_MULTICORNER_TIMING_NETLIST::get_slew(const DCALC_PORT_ID& port, TDB_SLEW& out, int icorner) const {
    const DCALC_TIMING_NETLIST_IMPL& netlist = corner_netlist(icorner);
    return netlist.get_slew(change_id_to_corner(port, netlist), out, 0);
}

// Loads one corner only; a caller who wants the same load everywhere calls once per corner.
void DCALC_MULTICORNER_TIMING_NETLIST::set_output_cap(const DCALC_PORT_ID& port, const TDB_CAP& cap, int icorner) {
    DCALC_TIMING_NETLIST_IMPL& netlist = corner_netlist(icorner);
    netlist.set_output_cap(change_id_to_corner(port, netlist), cap, 0);
}

void DCALC_MULTICORNER_TIMING_NETLIST::get_input_cap(const DCALC_PORT_ID& port, TDB_CAP& out, int icorner) const {
    const DCALC_TIMING_NETLIST_IMPL& netlist = corner_netlist(icorner);
    netlist.get_input_cap(change_id_to_corner(port, netlist), out, 0);
}

void DCALC_MULTICORNER_TIMING_NETLIST::get_output_waveform(const DCALC_PORT_ID& port, DCALC_WAVEFORM& out,
                                                           int icorner) const {
    const DCALC_TIMING_NETLIST_IMPL& netlist = corner_netlist(icorner);
    netlist.get_output_waveform(change_id_to_corner(port, netlist), out, 0);
}

// The mode switches take no corner, so one call brings all corner netlists to the same mode. The
// merge compares the corners' arcs and transitions and fails where they differ.
void DCALC_MULTICORNER_TIMING_NETLIST::set_capacitance_mode(bool on) {
    for (auto& netlist : m_corner_netlists) netlist->set_capacitance_mode(on);
}

void DCALC_MULTICORNER_TIMING_NETLIST::set_skip_source_net_delay(bool on) {
    for (auto& netlist : m_corner_netlists) netlist->set_skip_source_net_delay(on);
}

void DCALC_MULTICORNER_TIMING_NETLIST::set_disable_traversal_through_input_pins(bool on) {
    for (auto& netlist : m_corner_netlists) netlist->set_disable_traversal_through_input_pins(on);
}

void DCALC_MULTICORNER_TIMING_NETLIST::get_block_scale_factors(PTI_BLOCK_SCALE_FACTORS& out, int icorner) const {
    corner_netlist(icorner).get_block_scale_factors(out, 0);
}

// `name` is text and needs no id translation. The factors run max_rise, min_rise, max_fall,
// min_fall through all the scaling calls; as all four are floats, a swapped pair would compile
// without complaint.
void DCALC_MULTICORNER_TIMING_NETLIST::add_dynamic_scaling(const std::string& name, PTI_DELAY_SCALE_FACTOR_TYPE type,
                                                           float max_rise, float min_rise, float max_fall,
                                                           float min_fall, bool offset, int icorner) {
    corner_netlist(icorner).add_dynamic_scaling(name, type, max_rise, min_rise, max_fall, min_fall, offset, 0);
}

// The cell, wire, tsu and th forms have no offset flag, while the general and tco forms pass one
// on before the corner.
void DCALC_MULTICORNER_TIMING_NETLIST::add_dynamic_cell_scaling(const std::string& name, float max_rise, float min_rise,
                                                                float max_fall, float min_fall, int icorner) {
    corner_netlist(icorner).add_dynamic_cell_scaling(name, max_rise, min_rise, max_fall, min_fall, 0);
}

void DCALC_MULTICORNER_TIMING_NETLIST::add_dynamic_wire_scaling(const std::string& name, float max_rise, float min_rise,
                                                                float max_fall, float min_fall, int icorner) {
    corner_netlist(icorner).add_dynamic_wire_scaling(name, max_rise, min_rise, max_fall, min_fall, 0);
}

void DCALC_MULTICORNER_TIMING_NETLIST::add_dynamic_tsu_scaling(const std::string& name, float max_rise, float min_rise,
                                                               float max_fall, float min_fall, int icorner) {
    corner_netlist(icorner).add_dynamic_tsu_scaling(name, max_rise, min_rise, max_fall, min_fall, 0);
}

void DCALC_MULTICORNER_TIMING_NETLIST::add_dynamic_th_scaling(const std::string& name, float max_rise, float min_rise,
                                                              float max_fall, float min_fall, int icorner) {
    corner_netlist(icorner).add_dynamic_th_scaling(name, max_rise, min_rise, max_fall, min_fall, 0);
}

void DCALC_MULTICORNER_TIMING_NETLIST::add_dynamic_tco_scaling(const std::string& name, float max_rise, float min_rise,
                                                               float max_fall, float min_fall, bool offset,
                                                               int icorner) {
    corner_netlist(icorner).add_dynamic_tco_scaling(name, max_rise, min_rise, max_fall, min_fall, offset, 0);
}

// Here the target is an instance id, so it is translated before the call, while `name` goes
// through unchanged. The molecule calls below follow the same pattern.
void DCALC_MULTICORNER_TIMING_NETLIST::add_timing_molecule_scaling(DCALC_INSTANCE_ID instance,
                                                                   PTI_DELAY_SCALE_FACTOR_TYPE type,
                                                                   const std::string& name, float max_rise,
                                                                   float min_rise, float max_fall, float min_fall,
                                                                   bool offset, int icorner) {
    DCALC_TIMING_NETLIST_IMPL& netlist = corner_netlist(icorner);
    netlist.add_timing_molecule_scaling(change_instance_to_corner(instance, netlist), type, name, max_rise, min_rise,
                                        max_fall, min_fall, offset, 0);
}

void DCALC_MULTICORNER_TIMING_NETLIST::add_timing_molecule_tco_scaling(DCALC_INSTANCE_ID instance,
                                                                       const std::string& name, float max_rise,
                                                                       float min_rise, float max_fall, float min_fall,
                                                                       bool offset, int icorner) {
    DCALC_TIMING_NETLIST_IMPL& netlist = corner_netlist(icorner);
    netlist.add_timing_molecule_tco_scaling(change_instance_to_corner(instance, netlist), name, max_rise, min_rise,
                                            max_fall, min_fall, offset, 0);
}

void DCALC_MULTICORNER_TIMING_NETLIST::add_timing_molecule_tsu_scaling(DCALC_INSTANCE_ID instance,
                                                                       const std::string& name, float max_rise,
                                                                       float min_rise, float max_fall, float min_fall,
                                                                       int icorner) {
    DCALC_TIMING_NETLIST_IMPL& netlist = corner_netlist(icorner);
    netlist.add_timing_molecule_tsu_scaling(change_instance_to_corner(instance, netlist), name, max_rise, min_rise,
                                            max_fall, min_fall, 0);
}

void DCALC_MULTICORNER_TIMING_NETLIST::add_timing_molecule_th_scaling(DCALC_INSTANCE_ID instance,
                                                                      const std::string& name, float max_rise,
                                                                      float min_rise, float max_fall, float min_fall,
                                                                      int icorner) {
    DCALC_TIMING_NETLIST_IMPL& netlist = corner_netlist(icorner);
    netlist.add_timing_molecule_th_scaling(change_instance_to_corner(instance, netlist), name, max_rise, min_rise,
                                           max_fall, min_fall, 0);
}

// Answers for the named corner alone: a scaling added with icorner 1 went to that netlist and is
// not looked for in the others.
bool DCALC_MULTICORNER_TIMING_NETLIST::has_molecule_scalings_for_instance(DCALC_INSTANCE_ID instance,
                                                                          int icorner) const {
    const DCALC_TIMING_NETLIST_IMPL& netlist = corner_netlist(icorner);
    return netlist.has_molecule_scalings_for_instance(change_instance_to_corner(instance, netlist), 0);
}

// The reference is not const, so the corner netlist receives the caller's own id object and may
// change it. is_power_port asks the same netlist.
void DCALC_MULTICORNER_TIMING_NETLIST::add_power_port(DCALC_PORT_ID& port) { corner_netlist(0).add_power_port(port); }

bool DCALC_MULTICORNER_TIMING_NETLIST::is_power_port(const DCALC_PORT_ID& port) const {
    return corner_netlist(0).is_power_port(port);
}

void DCALC_MULTICORNER_TIMING_NETLIST::set_output_pi_model(const DCALC_PORT_ID& port,
                                                           const KSPC_PI_MODEL_PAIR& pi_models, int icorner) {
    DCALC_TIMING_NETLIST_IMPL& netlist = corner_netlist(icorner);
    netlist.set_output_pi_model(change_id_to_corner(port, netlist), pi_models, 0);
}

// Each corner is called even after a refusal: answers true, false, true give false, with corner 2
// still having been asked.
bool DCALC_MULTICORNER_TIMING_NETLIST::register_pin(const DCALC_PORT_ID& port, DCALC_PORT_DIRECTION direction) {
    bool result = true;
    for (auto& netlist : m_corner_netlists) {
        if (!netlist->register_pin(change_id_to_corner(port, *netlist), direction)) result = false;
    }
    return result;
}

bool DCALC_MULTICORNER_TIMING_NETLIST::unregister_clock_pin(const DCALC_PORT_ID& port) {
    bool result = true;
    for (auto& netlist : m_corner_netlists) {
        if (!netlist->unregister_clock_pin(change_id_to_corner(port, *netlist))) result = false;
    }
    return result;
}

bool DCALC_MULTICORNER_TIMING_NETLIST::unregister_clock_data(const DCALC_PORT_ID& clock, const DCALC_PORT_ID& data) {
    bool result = true;
    for (auto& netlist : m_corner_netlists) {
        // Both ids are translated before the call, so a missing name stops the work before this
        // corner is touched; the corners ahead of it have already been handled.
        const DCALC_PORT_ID corner_clock = change_id_to_corner(clock, *netlist);
        const DCALC_PORT_ID corner_data = change_id_to_corner(data, *netlist);
        if (!netlist->unregister_clock_data(corner_clock, corner_data)) result = false;
    }
    return result;
}

// One symbol is returned, so corner 0 speaks for all. After a set_bcm_attribute that returned
// false, the corners may differ from this answer.
KSYM DCALC_MULTICORNER_TIMING_NETLIST::get_bcm_attribute(KSYM attribute, const DCALC_INSTANCE_ID& instance) const {
    return corner_netlist(0).get_bcm_attribute(attribute, instance);
}

void DCALC_MULTICORNER_TIMING_NETLIST::reset_all_edge_data() {
    for (auto& netlist : m_corner_netlists) netlist->reset_all_edge_data();
}

void DCALC_MULTICORNER_TIMING_NETLIST::add_debug_info(const std::vector<const char*>& info) {
    for (auto& netlist : m_corner_netlists) netlist->add_debug_info(info);
}

// The dumps describe corner 0 alone; values set only for another corner do not appear in them.
void DCALC_MULTICORNER_TIMING_NETLIST::dump_description(const char* file_name) const {
    corner_netlist(0).dump_description(file_name);
}

bool DCALC_MULTICORNER_TIMING_NETLIST::dump_netlist(const char* file_name) const {
    return corner_netlist(0).dump_netlist(file_name);
}

void DCALC_MULTICORNER_TIMING_NETLIST::dump_netlist_to_debug() const { corner_netlist(0).dump_netlist_to_debug(); }

DCALC_TIMING_DB_VERSION_ENUM DCALC_MULTICORNER_TIMING_NETLIST::get_version() const {
    // Read from the corner netlist, not from the version given to the base class at construction.
    return corner_netlist(0).m_version;
}

// ---------------------------------------------------------------- the merge

bool DCALC_MULTICORNER_TIMING_NETLIST::annotate_timing(std::vector<DCALC_TIMING_ARC>& out, bool detailed) {
    // Starting from an empty list makes every record created by the later resize fresh. The merge
    // depends on that, as it takes an empty `corners` to mean a record not yet filled.
    out.clear();
    const int count = ncorners();
    DCALC_TIMING_NETLIST_IMPL& first = corner_netlist(0);
    std::vector<DCALC_TIMING_ARC> scratch;
    // Corner 0 runs first because its arcs fix the contents and order of the output, and its
    // result is what the other corners must match.
    const bool result = first.annotate_timing(scratch, detailed);

    KTL_HASH_LITE<DCALC_TIMING_ARC, std::uint32_t, DCALC_TIMING_ARC_OPS> table;
    std::uint32_t next = 0;
    for (const DCALC_TIMING_ARC& arc : scratch) {
        // The index moves on only when the key was new. Arcs A, B, A, C give A = 0, B = 1, C = 2
        // and next = 3, so the second A shares record 0. No translation is needed yet, as these
        // ids are corner 0's.
        if (table.insert_impl(arc, next).second) ++next;
    }
    out.resize(next);

    // Names are looked up in this netlist, so only arcs whose pins are already translated may be
    // passed.
    const auto arc_text = [&](const DCALC_TIMING_ARC& arc) {
        return get_dcalc_port_name(arc.src_pin) + " " + get_dcalc_port_name(arc.dst_pin) + " " +
               type_text(arc.timing_type);
    };

    for (int c = 0; c < count; ++c) {
        DCALC_TIMING_NETLIST_IMPL& netlist = corner_netlist(c);
        // Corner 0's arcs are still in scratch from above and are not computed again. For later
        // corners the merge relies on the call leaving just that corner's arcs in scratch.
        if (c > 0) {
            const bool corner_result = netlist.annotate_timing(scratch, detailed);
            if (corner_result != result) {
                DCALC_FAIL(
                    ZOLTRA::fmt_sprintf("Multicorner check failed - annotate_timing for BCM %s, corner %d/%d had "
                                        "different rval %d",
                                        netlist.get_uid(), c + 1, count, corner_result ? 1 : 0));
            }
        }
        for (DCALC_TIMING_ARC& arc : scratch) {
            // Pins are rewritten in place before the lookup, because a corner's own ids could miss
            // the table or match a different arc.
            arc.src_pin = change_id_from_corner(arc.src_pin, netlist);
            arc.dst_pin = change_id_from_corner(arc.dst_pin, netlist);
            const auto it = table.find(arc);
            // Catches arcs that corner 0 lacks. The opposite case, an arc missing from this
            // corner, leaves its record untouched and is left to the transition check after the
            // loop.
            if (it == table.end()) {
                DCALC_FAIL(
                    ZOLTRA::fmt_sprintf("Multicorner check failed - extra arc found in BCM %s, corner %d/%d, arc %s",
                                        netlist.get_uid(), c + 1, count, arc_text(arc).c_str()));
            }
            // The table holds positions in `out`, which is not resized any more, so the reference
            // stays valid.
            DCALC_TIMING_ARC& merged = out[it->second];
            // Each table entry came from corner 0's arcs, so all records are filled in the first
            // round; an empty one in a later round means that this invariant is broken.
            if (merged.corners.empty()) {
                if (c != 0) DCALC_FAIL("icorner == 0");
                merged.corners = arc.corners;
                merged.src_pin = arc.src_pin;
                merged.dst_pin = arc.dst_pin;
                merged.timing_type = arc.timing_type;
                merged.transitions = arc.transitions;
                // Corner 0's record keeps position 0 and default records are added for the rest:
                // with three corners, one record becomes three. The merge needs those defaults to
                // hold unset delays. The resize also makes `corners` non-empty when the arc
                // brought no record, so the arc counts as filled.
                merged.corners.resize(static_cast<std::size_t>(count));
                continue;
            }
            if (arc.corners.empty()) continue;
            DCALC_TIMING_ARC::CORNER_INFO& into = merged.corners[static_cast<std::size_t>(c)];
            // A corner netlist has one corner, so its data is in the first record, while the
            // target is position c.
            const DCALC_TIMING_ARC::CORNER_INFO& from = arc.corners.front();
            for (std::size_t slot = 0; slot < TAPI_TIMING_EDGE_DELAYS::NUM_DELAYS; ++slot) {
                // Slots below MAX_RR keep the minimum and the others the maximum. Parallel arcs
                // with the same key widen the range: 0.8 to 1.1 and 0.6 to 1.3 become 0.6 to 1.3.
                merge_delay(into.delays[slot], from.delays[slot], slot < TAPI_TIMING_EDGE_DELAYS::MAX_RR);
            }
            into.detailed_graph.merge_paths(from.detailed_graph);
        }
        if (c == 0) continue;
        // Checked once all arcs of the corner are in, since parallel arcs may each supply only
        // some of the transitions.
        for (const DCALC_TIMING_ARC& arc : out) {
            const TAPI_TIMING_EDGE_DELAYS& base = arc.corners[0].delays;
            const TAPI_TIMING_EDGE_DELAYS& own = arc.corners[static_cast<std::size_t>(c)].delays;
            // Slots t and t + 4 are the minimum and maximum of one transition, and either being
            // set counts as present. Slot 1 set in corner 0 and slot 5 in this corner agree;
            // neither 1 nor 5 set here would fail. Values are not compared.
            for (std::size_t t = 0; t < 4; ++t) {
                const bool in_base = is_set(base[t]) || is_set(base[t + 4]);
                const bool in_own = is_set(own[t]) || is_set(own[t + 4]);
                if (in_base == in_own) continue;
                std::string base_text, own_text;
                base.dump(base_text);
                own.dump(own_text);
                DCALC_FAIL(ZOLTRA::fmt_sprintf(
                    "Multicorner check failed - different transitions found for BCM %s, corner "
                    "%d/%d, arc %s (%s %s)",
                    netlist.get_uid(), c + 1, count, arc_text(arc).c_str(), base_text.c_str(), own_text.c_str()));
            }
        }
    }
    // All corners returned this same value, so false means that each of them returned false.
    return result;
}
