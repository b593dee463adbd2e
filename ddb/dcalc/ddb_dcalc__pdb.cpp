// Registration of the delay-calculation library's persistence entries and
// the stored forms of the classes they describe.
//
// Each persisted class's static entry s_thunk is built from the table
// ddb_dcalc__pdb.def while the library is loaded, in the table's order,
// after the library's memory-service initializer, and removed again among
// the static destructors at exit. Records of other libraries that the models
// embed get private entries of this library (internal linkage), so that this
// library reads them whichever other libraries are loaded.
//
// The entries of class-template instances are template statics: their
// definitions below are instantiated for the table's rows, and the
// initialisation guard of each instance makes the process register it once.
//
// Every form below opens its object with its class's entry, transfers the
// members in order (each named on the segment first) and closes the object;
// the same steps run in both directions.
#include <cstdint>
#include <typeinfo>

#include "ddb/dcalc/dcalc_bcm_timing_nets.h"
#include "ddb/dcalc/dcalc_pdb_forms.h"
#include "ddb/dcalc/dcalc_timing_database.h"
#include "ddb/dcalc/dcalc_timing_delay_type.h"
#include "ddb/dcalc/dcalc_timing_modifier.h"
#include "ddb/dcalc/dcalc_vector_of_pairs.h"
#include "kgl/kgl_null_data.h"
#include "platform/kspc/kspc_values_pdb.h"
#include "platform/mem/mem_initializer.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_stl.h"
#include "platform/pdb/pdb_thunk.h"
#include "tsm/tdb/tapi_timing_edge_delays.h"
#include "tsm/tdb/tdb_detailed_timing_graph.h"
#include "tsm/tdb/tdb_re_hop_delays.h"

#define DCALC_PDB_UNIT "ddb/dcalc/ddb_dcalc__pdb"

// The timing database's capacitance record (four floats in the order of
// TDB_SLEW); its entry is this library's.
void operator<<(TDB_CAP& cap, PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>& segment);
// A value set as an object of its own (the delay set's entry).
void operator<<(DCALC_TIMING_DATA<float>& data, PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);

namespace {
// Before the first entry.
MEM_INITIALIZER s_mem_initializer("DCALC");
}  // namespace

// Names of the template instances of the table (a macro argument cannot hold
// a comma).
using DCALC_PDB_TIMING_DATA = DCALC_TIMING_DATA<float>;
using DCALC_PDB_INT_PAIRS = DCALC_VECTOR_OF_PAIRS<int, int>;

// The class id of each template instance, set by its row before the instance's entry is built.
template <class C>
constexpr std::uint32_t dcalc_pdb_template_class_id = 0;

template <typename K, typename V>
const PDB_CLASS_THUNK<DCALC_VECTOR_OF_PAIRS<K, V>> DCALC_VECTOR_OF_PAIRS<K, V>::s_thunk(
    &DCALC_VECTOR_OF_PAIRS<K, V>::s_thunk, dcalc_pdb_template_class_id<DCALC_VECTOR_OF_PAIRS<K, V>>, false, false,
    typeid(DCALC_VECTOR_OF_PAIRS<K, V>), sizeof(DCALC_VECTOR_OF_PAIRS<K, V>), "DCALC", DCALC_PDB_UNIT, __LINE__);

#define DCALC_PDB_CLASS(ENTRY, CLASS, PARENT, CLASS_ID, VIRTUAL)                                                \
    const ENTRY<CLASS> CLASS::s_thunk(&PARENT::s_thunk, CLASS_ID, false, VIRTUAL, typeid(CLASS), sizeof(CLASS), \
                                      "DCALC", DCALC_PDB_UNIT, __LINE__);
#define DCALC_PDB_PRIVATE_CLASS(NAME, CLASS, CLASS_ID)                     \
    [[maybe_unused]] static const PDB_CLASS_THUNK<CLASS> s_##NAME##_thunk( \
        &s_##NAME##_thunk, CLASS_ID, false, false, typeid(CLASS), sizeof(CLASS), "DCALC", DCALC_PDB_UNIT, __LINE__);
#define DCALC_PDB_KSPC_CLASS(CLASS, CLASS_ID)                                                                        \
    static const PDB_CLASS_THUNK<CLASS> s_##CLASS##_thunk(&s_##CLASS##_thunk, CLASS_ID, false, false, typeid(CLASS), \
                                                          sizeof(CLASS), "DCALC", DCALC_PDB_UNIT, __LINE__);         \
    [[maybe_unused]] static const bool s_##CLASS##_named = (kspc_pdb_set_entry<CLASS>(s_##CLASS##_thunk), true);
#define DCALC_PDB_TEMPLATE_CLASS(CLASS, CLASS_ID)                          \
    template <>                                                            \
    constexpr std::uint32_t dcalc_pdb_template_class_id<CLASS> = CLASS_ID; \
    template const PDB_CLASS_THUNK<CLASS> CLASS::s_thunk;
#include "ddb/dcalc/ddb_dcalc__pdb.def"
#undef DCALC_PDB_TEMPLATE_CLASS
#undef DCALC_PDB_KSPC_CLASS
#undef DCALC_PDB_PRIVATE_CLASS
#undef DCALC_PDB_CLASS

// ---------------------------------------------------------------- unit scalars and value sets

namespace {

template <class RECORD>
const PDB_THUNK_INFO& timing_data_entry() {
    if constexpr (std::is_same_v<RECORD, DCALC_PDB_TRANSITION_TIME_NS>) {
        return s_TIMING_DATA_TRANSITION_thunk;
    } else if constexpr (std::is_same_v<RECORD, DCALC_PDB_CAPACITANCE_PF>) {
        return s_TIMING_DATA_CAPACITANCE_thunk;
    } else {
        return s_TIMING_DATA_DELAY_thunk;
    }
}

}  // namespace

template <class RECORD>
void dcalc_pdb_xfr_scalar(PDB_BASE_SEGMENT& segment, float& value) {
    segment.begin_object(RECORD::s_thunk, &value);
    segment.set_member(RECORD::MEMBER, __LINE__);
    segment.xfr_float(&value);
    segment.end_object();
}

template <class RECORD>
void dcalc_pdb_xfr_timing_data(PDB_BASE_SEGMENT& segment, DCALC_TIMING_DATA<float>& data) {
    segment.begin_object(timing_data_entry<RECORD>(), &data);
    segment.set_member("m_data", __LINE__);
    const int outer = segment.m_element_index2;
    const int index = segment.m_element_index;
    for (int r = 0; r < 2; ++r) {
        segment.m_element_index2 = r;
        for (int c = 0; c < 2; ++c) {
            segment.m_element_index = c;
            dcalc_pdb_xfr_scalar<RECORD>(segment, data[r * 2 + c]);
        }
        segment.m_element_index = -1;
    }
    segment.m_element_index2 = outer;
    segment.m_element_index = index;
    segment.end_object();
}

template void dcalc_pdb_xfr_scalar<DCALC_PDB_DELAY_NS>(PDB_BASE_SEGMENT&, float&);
template void dcalc_pdb_xfr_scalar<DCALC_PDB_TRANSITION_TIME_NS>(PDB_BASE_SEGMENT&, float&);
template void dcalc_pdb_xfr_scalar<DCALC_PDB_CAPACITANCE_PF>(PDB_BASE_SEGMENT&, float&);
template void dcalc_pdb_xfr_scalar<DCALC_PDB_RESISTANCE_KOHM>(PDB_BASE_SEGMENT&, float&);
template void dcalc_pdb_xfr_timing_data<DCALC_PDB_DELAY_NS>(PDB_BASE_SEGMENT&, DCALC_TIMING_DATA<float>&);
template void dcalc_pdb_xfr_timing_data<DCALC_PDB_TRANSITION_TIME_NS>(PDB_BASE_SEGMENT&, DCALC_TIMING_DATA<float>&);
template void dcalc_pdb_xfr_timing_data<DCALC_PDB_CAPACITANCE_PF>(PDB_BASE_SEGMENT&, DCALC_TIMING_DATA<float>&);

void DCALC_PDB_DELAY_NS::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    dcalc_pdb_xfr_scalar<DCALC_PDB_DELAY_NS>(segment, m_delay);
}
void DCALC_PDB_TRANSITION_TIME_NS::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    dcalc_pdb_xfr_scalar<DCALC_PDB_TRANSITION_TIME_NS>(segment, m_transition_time);
}
void DCALC_PDB_CAPACITANCE_PF::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    dcalc_pdb_xfr_scalar<DCALC_PDB_CAPACITANCE_PF>(segment, m_capacitance);
}
void DCALC_PDB_RESISTANCE_KOHM::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    dcalc_pdb_xfr_scalar<DCALC_PDB_RESISTANCE_KOHM>(segment, m_resistance);
}

void operator<<(DCALC_TIMING_DATA<float>& data, PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    dcalc_pdb_xfr_timing_data<DCALC_PDB_DELAY_NS>(segment, data);
}

void operator<<(TDB_CAP& cap, PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>& segment) {
    segment.begin_object(s_TDB_CAP_thunk, &cap);
    segment.set_member("max_rise", __LINE__);
    segment.xfr_float(&cap.max_rise);
    segment.set_member("max_fall", __LINE__);
    segment.xfr_float(&cap.max_fall);
    segment.set_member("min_rise", __LINE__);
    segment.xfr_float(&cap.min_rise);
    segment.set_member("min_fall", __LINE__);
    segment.xfr_float(&cap.min_fall);
    segment.end_object();
}

// ---------------------------------------------------------------- timing database

std::uint32_t DCALC_TIMING_BLOCK_CORNER_KEY::hash(const DCALC_TIMING_BLOCK_CORNER_KEY& key) {
    std::uint32_t h = 0;
    const auto fold = [&h](std::uint32_t f) { h ^= f + 0x9E3779B9u + (h << 6) + (h >> 2); };
    fold(key.m_device);
    fold(key.m_speedgrade);
    fold(key.m_voltage);
    fold(static_cast<std::uint32_t>(key.m_temperature));
    fold(static_cast<std::uint32_t>(key.m_ip_type.get_id()));
    fold(key.m_version);
    fold(key.m_grade_revision);
    return h;
}

void DCALC_TIMING_BLOCK_CORNER_KEY::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_device", __LINE__);
    segment.xfr_int32(&m_device);
    segment.set_member("m_speedgrade", __LINE__);
    segment.xfr_int32(&m_speedgrade);
    segment.set_member("m_voltage", __LINE__);
    segment.xfr_int32(&m_voltage);
    segment.set_member("m_temperature", __LINE__);
    segment.xfr_int32(&m_temperature);
    segment.set_member("m_ip_type", __LINE__);
    m_ip_type << segment.segment();
    segment.set_member("m_version", __LINE__);
    segment.xfr_int8(&m_version);
    segment.set_member("m_grade_revision", __LINE__);
    segment.xfr_int32(&m_grade_revision);
    segment.end_object();
}

void DCALC_TIMING_BLOCK_CORNER_VALUE::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_modifiers", __LINE__);
    segment.xfr_ptr(m_modifiers, DCALC_TIMING_MODIFIER_COLLECTION::s_thunk);
    segment.set_member("m_target_model", __LINE__);
    m_target_model << segment.segment();
    segment.end_object();
}

void DCALC_TIMING_EDGE_MATCHER::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_name", __LINE__);
    m_name << segment;
    segment.set_member("m_src_pin_regex", __LINE__);
    m_src_pin_regex << segment;
    segment.set_member("m_dst_pin_regex", __LINE__);
    m_dst_pin_regex << segment;
    segment.end_object();
}

void DCALC_TIMING_MODIFIER_COLLECTION::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_all_modifiers", __LINE__);
    m_all_modifiers << segment;
    segment.set_member("m_edge_modifiers", __LINE__);
    m_edge_modifiers << segment;
    segment.set_member("m_setup_hold_offset_modifiers", __LINE__);
    m_setup_hold_offset_modifiers << segment;
    segment.set_member("m_tco_offset_modifiers", __LINE__);
    m_tco_offset_modifiers << segment;
    segment.set_member("m_tco_scale_modifiers", __LINE__);
    m_tco_scale_modifiers << segment;
    segment.set_member("m_wire_scale_modifiers", __LINE__);
    m_wire_scale_modifiers << segment;
    segment.set_member("m_cell_scale_modifiers", __LINE__);
    m_cell_scale_modifiers << segment;
    segment.set_member("m_transition_time_modifiers", __LINE__);
    m_transition_time_modifiers << segment;
    segment.end_object();
}

DCALC_TIMING_DATABASE::~DCALC_TIMING_DATABASE() {
    for (auto& entry : m_matchers) delete entry.second;
    for (auto& entry : m_modifiers) delete entry.second;
    for (auto& entry : m_modifier_collections) delete entry.second;
}

void DCALC_TIMING_DATABASE::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_family", __LINE__);
    segment.xfr_int32(&m_family);
    segment.set_member("m_matchers", __LINE__);
    m_matchers << segment;
    segment.set_member("m_modifiers", __LINE__);
    m_modifiers << segment;
    segment.set_member("m_modifier_collections", __LINE__);
    m_modifier_collections << segment;
    segment.set_member("m_corners", __LINE__);
    m_corners << segment;
    segment.set_member("m_all_netlist_types", __LINE__);
    m_all_netlist_types << segment.segment();
    segment.end_object();
}

// ---------------------------------------------------------------- nets and debug records

void DCALC_TIMING_NET_RC_NODE::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_capacitance", __LINE__);
    dcalc_pdb_xfr_scalar<DCALC_PDB_CAPACITANCE_PF>(segment, m_capacitance);
    segment.end_object();
}

void DCALC_TIMING_NET_RC_EDGE::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_nodes", __LINE__);
    segment.xfr_bytes(m_nodes, sizeof(m_nodes));
    segment.set_member("m_resistance", __LINE__);
    dcalc_pdb_xfr_scalar<DCALC_PDB_RESISTANCE_KOHM>(segment, m_resistance);
    segment.end_object();
}

template <typename K, typename V>
void DCALC_VECTOR_OF_PAIRS<K, V>::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_vec", __LINE__);
    m_pairs << segment;
    segment.end_object();
}
template void DCALC_VECTOR_OF_PAIRS<int, int>::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);

void DCALC_TIMING_NET_DETAILS::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_nodes", __LINE__);
    m_nodes << segment;
    segment.set_member("m_edges", __LINE__);
    m_edges << segment;
    segment.set_member("m_pins", __LINE__);
    m_pins << segment;
    segment.set_member("m_supports_high_accuracy_net_annotation", __LINE__);
    segment.xfr_bool(&m_supports_high_accuracy_net_annotation);
    segment.set_member("m_is_moded_net", __LINE__);
    segment.xfr_bool(&m_is_moded_net);
    segment.end_object();
}

DCALC_DEBUG_DDB::~DCALC_DEBUG_DDB() {
    for (DCALC_TIMING_NET_DETAILS* details : m_nets_debug) delete details;
}

void DCALC_DEBUG_DDB::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_nets_debug", __LINE__);
    m_nets_debug << segment;
    segment.end_object();
}
