// Scalings of a timing netlist: the dynamic scalings clients add per corner,
// the molecule scalings per block type and corner, the EOL, OCV and PSIJ
// factors of a corner's database modifiers, and the two lookups through
// which propagation applies modifiers (edge delays and start transitions).
//
// Clients give four values ordered maximum rise, minimum rise, maximum
// fall, minimum fall; modifiers hold them in value-set order (minimum rise,
// minimum fall, maximum rise, maximum fall). Scale values are plain
// factors; offsets come in seconds and are stored in ns.
#include <tcl.h>

#include <memory>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_timing_modifier.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "platform/mem/mem_initializer.h"
#include "ddb/dcalc/dcalc_check.h"
#include "platform/zoltra/zoltra_fmt.h"

// Turns client factors and offsets into modifier objects and applies modifiers to the delays of
// one corner. The helpers in the unnamed namespace build one modifier each; the add methods hand
// it to a collection, either the corner's entry in m_modifiers or one in m_molecule_modifiers that
// the instances of a module share. Propagation later asks for edge or transition modifiers, and
// both lookups go through pin_matches_modifier, which keeps its answers in m_modifier_match_cache.
// Edge delays take the collection from get_modifiers first and the corner's m_modifiers entry
// after it.
#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_bcm_timing_netlist"

namespace {

MEM_INITIALIZER s_mem_initializer("DCALC");

// Applies to offsets only: 5e-11 s is stored as 0.05 ns, while scale factors go through value_set
// with a factor of 1.
constexpr float NS_PER_SECOND = 1e9f;

// The four client values in value-set order, each multiplied by `factor`.
DCALC_TIMING_DATA<DCALC_DELAY_NS> value_set(float max_rise, float min_rise, float max_fall, float min_fall,
                                            float factor) {
    DCALC_TIMING_DATA<DCALC_DELAY_NS> data;
    // The arguments alternate maximum and minimum, but both minima are stored first, so callers
    // must keep to the client order. For example 1.2, 0.9, 1.1, 0.8 with factor 1 is stored as
    // 0.9, 0.8, 1.2, 1.1.
    data[0] = min_rise * factor;
    data[1] = min_fall * factor;
    data[2] = max_rise * factor;
    data[3] = max_fall * factor;
    return data;
}

// The scale kind of a client scale-factor type: PSIJ 3, EOL 1, OCV 2, plain 0.
std::int32_t scale_type_of(PTI_DELAY_SCALE_FACTOR_TYPE type) {
    switch (type) {
        case PTI_PSIJ:
            return 3;
        case PTI_EOL:
            return 1;
        case PTI_ODV:
            return 2;
        // A type without a case of its own is not refused; it counts as a plain scale.
        default:
            return 0;
    }
}

// Serves the modifier classes whose constructor takes just a name; DCALC_TIMING_SCALE_MODIFIER
// also needs a scale kind and is built in make_scaling. The caller must take over the returned raw
// pointer, and the callers here pass it straight on to add_modifier.
template <class MODIFIER>
DCALC_TIMING_MODIFIER* make_modifier(const std::string& name, const DCALC_TIMING_DATA<DCALC_DELAY_NS>& values) {
    // The unique_ptr frees the modifier if the assignment below throws, which is why release comes
    // last.
    auto modifier = std::make_unique<MODIFIER>(name);
    modifier->m_data = values;
    return modifier.release();
}

// Picks one of two modifier classes for a client call. With `offset` set, `type` has no effect,
// because the offset modifier is built without a scale kind.
DCALC_TIMING_MODIFIER* make_scaling(const std::string& name, PTI_DELAY_SCALE_FACTOR_TYPE type, float max_rise,
                                    float min_rise, float max_fall, float min_fall, bool offset) {
    if (offset) {
        return make_modifier<DCALC_TIMING_OFFSET_MODIFIER>(
            name, value_set(max_rise, min_rise, max_fall, min_fall, NS_PER_SECOND));
    }
    auto modifier = std::make_unique<DCALC_TIMING_SCALE_MODIFIER>(name, scale_type_of(type));
    modifier->m_data = value_set(max_rise, min_rise, max_fall, min_fall, 1.0f);
    return modifier.release();
}

// Makes the same choice as make_scaling, but neither TCO class takes a scale kind, so there is no
// type argument. With `offset` set, 1e-10 becomes 0.1 ns; without it, 1.05 stays 1.05.
DCALC_TIMING_MODIFIER* make_tco_scaling(const std::string& name, float max_rise, float min_rise, float max_fall,
                                        float min_fall, bool offset) {
    if (offset) {
        return make_modifier<DCALC_TIMING_TCO_OFFSET_MODIFIER>(
            name, value_set(max_rise, min_rise, max_fall, min_fall, NS_PER_SECOND));
    }
    return make_modifier<DCALC_TIMING_TCO_SCALE_MODIFIER>(name,
                                                          value_set(max_rise, min_rise, max_fall, min_fall, 1.0f));
}

// Setup offsets take the minima, negated; the maxima are 0.
DCALC_TIMING_MODIFIER* make_tsu_offset(const std::string& name, float min_rise, float min_fall) {
    // The negated minima land in slots 0 and 1, the zeros in slots 2 and 3: min_rise 2e-11 s and
    // min_fall 3e-11 s are stored as -0.02, -0.03, 0, 0 ns. The sign is turned here, so callers
    // pass the client's values unchanged.
    return make_modifier<DCALC_TIMING_SETUP_HOLD_OFFSET_MODIFIER>(
        name, value_set(0.0f, -min_rise, 0.0f, -min_fall, NS_PER_SECOND));
}

// Hold offsets take the maxima; the minima are 0.
DCALC_TIMING_MODIFIER* make_th_offset(const std::string& name, float max_rise, float max_fall) {
    // The mirror of the setup case, without a change of sign: max_rise 2e-11 s and max_fall 3e-11
    // s are stored as 0, 0, 0.02, 0.03 ns.
    return make_modifier<DCALC_TIMING_SETUP_HOLD_OFFSET_MODIFIER>(
        name, value_set(max_rise, 0.0f, max_fall, 0.0f, NS_PER_SECOND));
}

}  // namespace

// ================================================================ dynamic scalings
void DCALC_TIMING_NETLIST_IMPL::check_corner_index(int icorner) const {
    // With three corners, 2 passes and 3 fails. The test for negative numbers matters because
    // callers cast the index to std::size_t afterwards, which would turn -1 into a huge subscript.
    if (icorner < 0 || icorner >= ncorners()) {
        DCALC_FAIL(ZOLTRA::fmt_sprintf("Invalid corner number (%d) passed in! Num corners: %d", icorner, ncorners()));
    }
}

void DCALC_TIMING_NETLIST_IMPL::add_dynamic_scaling(const std::string& name, PTI_DELAY_SCALE_FACTOR_TYPE type,
                                                    float max_rise, float min_rise, float max_fall, float min_fall,
                                                    bool offset, int icorner) {
    // Entry i of m_modifiers belongs to entry i of m_corners, so the two must have equal length
    // before a corner number can serve as an index into m_modifiers.
    if (m_modifiers.size() != m_corners.size()) {
        DCALC_FAIL(ZOLTRA::fmt_sprintf("Number of dynamic scalings (%lu) does not match number of corners (%lu)!",
                                       static_cast<unsigned long>(m_modifiers.size()),
                                       static_cast<unsigned long>(m_corners.size())));
    }
    check_corner_index(icorner);
    m_modifiers[static_cast<std::size_t>(icorner)].add_modifier(
        make_scaling(name, type, max_rise, min_rise, max_fall, min_fall, offset));
}

// Cell scalings have no offset form, so the values are stored as given. They share the corner's
// collection with the other dynamic scalings and are told apart by their modifier class.
void DCALC_TIMING_NETLIST_IMPL::add_dynamic_cell_scaling(const std::string& name, float max_rise, float min_rise,
                                                         float max_fall, float min_fall, int icorner) {
    check_corner_index(icorner);
    m_modifiers[static_cast<std::size_t>(icorner)].add_modifier(
        make_modifier<DCALC_TIMING_CELL_SCALE_MODIFIER>(name, value_set(max_rise, min_rise, max_fall, min_fall, 1.0f)));
}

void DCALC_TIMING_NETLIST_IMPL::add_dynamic_wire_scaling(const std::string& name, float max_rise, float min_rise,
                                                         float max_fall, float min_fall, int icorner) {
    // The check has to come before the subscript below, which relies on the index being in range.
    check_corner_index(icorner);
    m_modifiers[static_cast<std::size_t>(icorner)].add_modifier(
        make_modifier<DCALC_TIMING_WIRE_SCALE_MODIFIER>(name, value_set(max_rise, min_rise, max_fall, min_fall, 1.0f)));
}

// Both maxima are accepted and ignored, which keeps the argument order in line with the other add
// methods. Despite the method's name the values are offsets in seconds, not factors.
void DCALC_TIMING_NETLIST_IMPL::add_dynamic_tsu_scaling(const std::string& name, float, float min_rise, float,
                                                        float min_fall, int icorner) {
    check_corner_index(icorner);
    m_modifiers[static_cast<std::size_t>(icorner)].add_modifier(make_tsu_offset(name, min_rise, min_fall));
}

// The minima are unnamed because a hold offset does not use them; a value passed there has no
// effect.
void DCALC_TIMING_NETLIST_IMPL::add_dynamic_th_scaling(const std::string& name, float max_rise, float, float max_fall,
                                                       float, int icorner) {
    check_corner_index(icorner);
    m_modifiers[static_cast<std::size_t>(icorner)].add_modifier(make_th_offset(name, max_rise, max_fall));
}

// Unlike the setup and hold forms, this one uses all four values and lets the client choose
// between factor and offset.
void DCALC_TIMING_NETLIST_IMPL::add_dynamic_tco_scaling(const std::string& name, float max_rise, float min_rise,
                                                        float max_fall, float min_fall, bool offset, int icorner) {
    check_corner_index(icorner);
    m_modifiers[static_cast<std::size_t>(icorner)].add_modifier(
        make_tco_scaling(name, max_rise, min_rise, max_fall, min_fall, offset));
}

// ================================================================ molecule scalings
DCALC_TIMING_MODIFIER_COLLECTION* DCALC_TIMING_NETLIST_IMPL::get_molecule_modifiers(DCALC_INSTANCE_ID instance,
                                                                                    int icorner) {
    // Checked before the map is touched, so a bad corner number leaves no empty entry behind for
    // the module.
    check_corner_index(icorner);
    // The key is the id of the module, not of the instance, so a scaling added through one
    // instance holds for the other instances of that module as well.
    std::vector<DCALC_TIMING_MODIFIER_COLLECTION>& collections = m_molecule_modifiers[get_module(instance)->get_id()];
    // Corners appended since the last molecule scaling get their collections now.
    if (collections.size() < m_corners.size()) collections.resize(m_corners.size());
    // The pointer leads into the vector, and a later resize may move its elements. Use it at once,
    // as the callers here do, rather than keep it.
    return &collections[static_cast<std::size_t>(icorner)];
}

// The corner number is checked inside get_molecule_modifiers, so the molecule add methods make no
// check of their own.
void DCALC_TIMING_NETLIST_IMPL::add_timing_molecule_scaling(DCALC_INSTANCE_ID instance,
                                                            PTI_DELAY_SCALE_FACTOR_TYPE type, const std::string& name,
                                                            float max_rise, float min_rise, float max_fall,
                                                            float min_fall, bool offset, int icorner) {
    get_molecule_modifiers(instance, icorner)
        ->add_modifier(make_scaling(name, type, max_rise, min_rise, max_fall, min_fall, offset));
}

void DCALC_TIMING_NETLIST_IMPL::add_timing_molecule_tco_scaling(DCALC_INSTANCE_ID instance, const std::string& name,
                                                                float max_rise, float min_rise, float max_fall,
                                                                float min_fall, bool offset, int icorner) {
    get_molecule_modifiers(instance, icorner)
        ->add_modifier(make_tco_scaling(name, max_rise, min_rise, max_fall, min_fall, offset));
}

void DCALC_TIMING_NETLIST_IMPL::add_timing_molecule_tsu_scaling(DCALC_INSTANCE_ID instance, const std::string& name,
                                                                float, float min_rise, float, float min_fall,
                                                                int icorner) {
    get_molecule_modifiers(instance, icorner)->add_modifier(make_tsu_offset(name, min_rise, min_fall));
}

void DCALC_TIMING_NETLIST_IMPL::add_timing_molecule_th_scaling(DCALC_INSTANCE_ID instance, const std::string& name,
                                                               float max_rise, float, float max_fall, float,
                                                               int icorner) {
    get_molecule_modifiers(instance, icorner)->add_modifier(make_th_offset(name, max_rise, max_fall));
}

// ================================================================ scale factors of a corner
void DCALC_TIMING_NETLIST_IMPL::get_block_scale_factors(PTI_BLOCK_SCALE_FACTORS& out, int icorner) const {
    check_corner_index(icorner);
    const DCALC_TIMING_MODIFIER_COLLECTION* collection = get_modifiers(icorner);
    // Without a collection `out` stays as it came in, m_is_set included, so the caller must
    // initialise it.
    if (collection == nullptr) return;
    // Pairs each modifier with the field of `out` it fills; the reference member lets the loop
    // write straight into `out`.
    const struct {
        const DCALC_TIMING_MODIFIER* modifier;
        PTI_BLOCK_SCALE_FACTORS::FACTORS& factors;
    } kinds[] = {{collection->get_eol_modifier(), out.m_eol_factors},
                 {collection->get_ocv_modifier(), out.m_ocv_factors},
                 {collection->get_psij_modifier(), out.m_psij_factors}};
    for (const auto& kind : kinds) {
        // A kind without a modifier keeps the factors the caller had. One kind that is present
        // sets m_is_set, so the flag does not tell which of the three were filled, and it is not
        // cleared here.
        if (kind.modifier == nullptr) continue;
        kind.factors = kind.modifier->get_scale_factor();
        out.m_is_set = true;
    }
}

// ================================================================ applying modifiers
template <bool SOURCE>
bool DCALC_TIMING_NETLIST_IMPL::pin_matches_modifier(const DCALC_PORT_ID& pin,
                                                     const DCALC_TIMING_MODIFIER* modifier) const {
    const std::vector<std::string>& patterns = SOURCE ? modifier->m_src_pin_regexes : modifier->m_dst_pin_regexes;
    // No patterns means no restriction. Returning ahead of the cache keeps such modifiers from
    // filling it.
    if (patterns.empty()) return true;
    // SOURCE is part of the key because a pin can match a modifier's source patterns and not its
    // destination patterns. The modifier enters by address, so a cached answer holds only while
    // that modifier lives on with the same patterns.
    const MATCH_KEY key(pin.get_int_data(), modifier, SOURCE);
    if (const auto it = m_modifier_match_cache.find(key); it != m_modifier_match_cache.end()) return it->second;
    // Patterns name pins below the block: the IP type's prefix is not part of them.
    const std::string port_name = get_dcalc_port_name(pin);
    const std::string& ip_type = m_timing_modules->get_sw_atom_type();
    // The name must be the prefix followed by a slash. With the prefix "blk", the port "blk/u1/Q"
    // leaves "u1/Q" to match, while a name equal to the prefix fails this strict comparison.
    DCALC_CHECK(port_name.size() > ip_type.size(), "port_name.size() > ip_type.size()");
    DCALC_CHECK(port_name.compare(0, ip_type.size(), ip_type) == 0,
                "port_name.compare(0, ip_type.size(), ip_type) == 0");
    DCALC_CHECK(port_name[ip_type.size()] == '/', "port_name[ip_type.size()] == '/'");
    const std::string rest = port_name.substr(ip_type.size() + 1);
    bool matched = false;
    for (const std::string& pattern : patterns) {
        if (Tcl_StringCaseMatch(rest.c_str(), pattern.c_str(), TCL_MATCH_NOCASE) != 0) {
            matched = true;
            break;
        }
    }
    // Misses are stored too, so a pin that fails the patterns does not have its name built and
    // compared again.
    m_modifier_match_cache.insert_impl(key, matched);
    return matched;
}

// The template's body is in this .cpp, so callers in other translation units can link only to the
// instantiations named here.
template bool DCALC_TIMING_NETLIST_IMPL::pin_matches_modifier<true>(const DCALC_PORT_ID&,
                                                                    const DCALC_TIMING_MODIFIER*) const;
template bool DCALC_TIMING_NETLIST_IMPL::pin_matches_modifier<false>(const DCALC_PORT_ID&,
                                                                     const DCALC_TIMING_MODIFIER*) const;

const DCALC_TIMING_MODIFIER* DCALC_TIMING_NETLIST_IMPL::get_transition_time_modifier(const DCALC_PORT_ID& pin,
                                                                                     int icorner) const {
    // Only the collection from get_modifiers is searched; m_modifiers is not read here, unlike for
    // edge delays.
    const DCALC_TIMING_MODIFIER_COLLECTION* collection = get_modifiers(icorner);
    if (collection == nullptr) return nullptr;
    for (const DCALC_TIMING_MODIFIER* modifier : collection->m_transition_time_modifiers) {
        // The first match wins, so the order of the list decides between overlapping patterns.
        if (pin_matches_modifier<true>(pin, modifier)) return modifier;
    }
    return nullptr;
}

// Folds the three key fields one after another into a running value; the unsigned sums wrap, which
// is well defined. Different keys can share a hash, so equality has to compare the full fields.
std::uint32_t DCALC_TIMING_NETLIST_IMPL::MATCH_KEY_OPS::hash(const MATCH_KEY& key) noexcept {
    std::uint32_t h = 0;
    h ^= static_cast<std::uint32_t>(std::get<0>(key)) + 0x9E3779B9u + (h << 6) + (h >> 2);
    // The shift drops the low address bits, which are zero for objects aligned to eight bytes; the
    // cast then keeps 32 bits of the rest.
    const auto address = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(std::get<1>(key)) >> 3);
    h ^= address + 0x9E3779B9u + (h << 6) + (h >> 2);
    h ^= static_cast<std::uint32_t>(std::get<2>(key)) + 0x9E3779B9u + (h << 6) + (h >> 2);
    return h;
}

void DCALC_TIMING_NETLIST_IMPL::apply_edge_delay_modifiers(DCALC_TIMING_POINT& pt, const DCALC_PORT_ID& src,
                                                           const DCALC_PORT_ID& dst, int icorner) const {
    // This collection may be absent, but m_modifiers must have an entry at icorner, since the
    // index is used below without a range check.
    if (const DCALC_TIMING_MODIFIER_COLLECTION* database = get_modifiers(icorner)) {
        apply_edge_delay_modifiers(pt, *database, src, dst, icorner);
    }
    apply_edge_delay_modifiers(pt, m_modifiers[static_cast<std::size_t>(icorner)], src, dst, icorner);
}

void DCALC_TIMING_NETLIST_IMPL::apply_edge_delay_modifiers(DCALC_TIMING_POINT& pt,
                                                           const DCALC_TIMING_MODIFIER_COLLECTION& collection,
                                                           const DCALC_PORT_ID& src, const DCALC_PORT_ID& dst,
                                                           int icorner) const {
    for (const DCALC_TIMING_MODIFIER* modifier : collection.m_edge_modifiers) {
        // Both ends must match, and a source that fails saves the destination lookup. Several
        // modifiers can apply to one edge; they act on the same `pt` in the order of the
        // collection.
        if (!pin_matches_modifier<true>(src, modifier)) continue;
        if (!pin_matches_modifier<false>(dst, modifier)) continue;
        pt.modify_delays(modifier, icorner);
    }
}
