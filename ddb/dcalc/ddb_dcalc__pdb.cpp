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
#include <algorithm>
#include <cstdint>
#include <set>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_nets.h"
#include "ddb/dcalc/dcalc_bcm_type_traits.h"
#include "ddb/dcalc/dcalc_bounds.h"
#include "ddb/dcalc/dcalc_moded_data_index_map.h"
#include "ddb/dcalc/dcalc_pdb_forms.h"
#include "ddb/dcalc/dcalc_string_enum_map.h"
#include "ddb/dcalc/dcalc_per_corner_timing_arcs.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_arcs.h"
#include "ddb/dcalc/dcalc_timing_database.h"
#include "ddb/dcalc/dcalc_timing_delay_type.h"
#include "ddb/dcalc/dcalc_timing_edge_data.h"
#include "ddb/dcalc/dcalc_timing_ids.h"
#include "ddb/dcalc/dcalc_timing_modifier.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ktl/ktl_bool_vector_pdb.h"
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

// Moves the delay-calculation model between memory and an archive segment, in whichever direction
// the segment is open, so the sequence of calls in a form is also the stored layout. Large records
// pass their members down to smaller forms, and shared helpers carry the recurring shapes: bounded
// floats, two-by-two value sets, vectors of objects, ids and graphs. Nested forms share the
// segment's two element indexes, which a form saves and puts back around its own loops. Objects
// read through plain pointers have no owner at first, so the database, net, arc and module forms
// settle who owns each one and refuse an archive that breaks the rule through pdb_internal_error.
#define DCALC_PDB_UNIT "ddb/dcalc/ddb_dcalc__pdb"

// The timing database's capacitance record (four floats in the order of
// TDB_SLEW); its entry is this library's.
void operator<<(TDB_CAP& cap, PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>& segment);
// A value set as an object of its own (the delay set's entry).
void operator<<(DCALC_TIMING_DATA<float>& data, PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);

// The two instances of the nets' templates, entries of this library.
void operator<<(DCALC_ELMORE_MATRIX& matrix, PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
void operator<<(DCALC_PI_MODEL_DATA& data, PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);

namespace {
// Before the first entry.
MEM_INITIALIZER s_mem_initializer("DCALC");
}  // namespace

// Names of the template instances of the table (a macro argument cannot hold
// a comma).
using DCALC_PDB_TIMING_DATA = DCALC_TIMING_DATA<float>;
using DCALC_PDB_INT_PAIRS = DCALC_VECTOR_OF_PAIRS<int, int>;
using DCALC_PDB_EDGE_INDEX_MAP = DCALC_MODED_DATA_INDEX_MAP<DCALC_TIMING_EDGE_ID>;
using DCALC_PDB_PIN_INDEX_MAP = DCALC_MODED_DATA_INDEX_MAP<DCALC_TIMING_PIN_ID>;
using DCALC_PDB_EDGE_ELEM_PAIR = DCALC_PDB_EDGE_INDEX_MAP::ELEM_INDEX_PAIR;
using DCALC_PDB_PIN_ELEM_PAIR = DCALC_PDB_PIN_INDEX_MAP::ELEM_INDEX_PAIR;
using DCALC_PDB_EDGE_MODE_PAIR = DCALC_PDB_EDGE_INDEX_MAP::MODE_INDEX_PAIR;
using DCALC_PDB_PIN_MODE_PAIR = DCALC_PDB_PIN_INDEX_MAP::MODE_INDEX_PAIR;
using DCALC_PDB_SYM_PAIRS = DCALC_VECTOR_OF_PAIRS<KSYM, DCALC_ARC_ID_TYPES::ATTRIBUTE_ID>;
using DCALC_PDB_BASIC_ATTRIBUTE_INFO = DCALC_TIMING_ARCS::BASIC_ATTRIBUTE_INFO;
using DCALC_PDB_EDGE_KEY = DCALC_TIMING_EDGE_MANAGER::DCALC_EDGE_KEY;
using DCALC_PDB_EDGE_GRAPH = DCALC_TIMING_EDGE_MANAGER::EDGE_GRAPH;
using DCALC_PDB_FULL_GRAPH = DCALC_TIMING_MODULES::FULL_GRAPH;
using DCALC_PDB_LINK_PAIR = DCALC_PDB_FULL_GRAPH::LINKS;
using DCALC_PDB_LINK_MAP = DCALC_PDB_FULL_GRAPH::LINK_MAP;
using DCALC_PDB_STORED_EDGE_INFO = DCALC_PDB_EDGE_GRAPH::EDGE;
using DCALC_PDB_STORED_EDGE_HANDLE = DCALC_PDB_FULL_GRAPH::EDGE;
using KSPC_NLDM_TABLE_ENTRY = KSPC_NLDM_TABLE::TABLE_ENTRY;
// xfr_link_map and the visitor in xfr_graph take this one map type for both graphs, and one entry,
// s_LINK_MAP_thunk, describes it. If the two graph templates came to have separate map types, the
// shared code would no longer fit both.
static_assert(std::is_same_v<DCALC_PDB_LINK_MAP, DCALC_PDB_EDGE_GRAPH::LINK_MAP>, "both graphs share their link maps");

// The graph templates' own transfers store their parts without objects of
// their own; these forms bracket each part with its entry (and, taking the
// segment type exactly, are what the entries' serialisers call).
void operator<<(DCALC_PDB_EDGE_GRAPH& graph, PDB_SEGMENT& segment);
void operator<<(DCALC_PDB_FULL_GRAPH& graph, PDB_SEGMENT& segment);
void operator<<(DCALC_PDB_LINK_MAP& map, PDB_SEGMENT& segment);
void operator<<(DCALC_PDB_LINK_PAIR& pair, PDB_SEGMENT& segment);
void operator<<(DCALC_PDB_STORED_EDGE_INFO& edge, PDB_SEGMENT& segment);
void operator<<(DCALC_PDB_STORED_EDGE_HANDLE& edge, PDB_SEGMENT& segment);

// The class id of each template instance, set by its row before the instance's entry is built.
template <class C>
constexpr std::uint32_t dcalc_pdb_template_class_id = 0;

// The first argument is the place of the parent entry, as DCALC_PDB_CLASS below shows. An entry
// that passes its own address names no other class as its parent. The class id comes from the
// variable template above, whose unspecialised value is 0, so the row's specialisation has to be
// seen before this definition is instantiated.
template <typename K, typename V>
const PDB_CLASS_THUNK<DCALC_VECTOR_OF_PAIRS<K, V>> DCALC_VECTOR_OF_PAIRS<K, V>::s_thunk(
    &DCALC_VECTOR_OF_PAIRS<K, V>::s_thunk, dcalc_pdb_template_class_id<DCALC_VECTOR_OF_PAIRS<K, V>>, false, false,
    typeid(DCALC_VECTOR_OF_PAIRS<K, V>), sizeof(DCALC_VECTOR_OF_PAIRS<K, V>), "DCALC", DCALC_PDB_UNIT, __LINE__);

template <typename T>
const PDB_CLASS_THUNK<DCALC_MODED_DATA_INDEX_MAP<T>> DCALC_MODED_DATA_INDEX_MAP<T>::s_thunk(
    &DCALC_MODED_DATA_INDEX_MAP<T>::s_thunk, dcalc_pdb_template_class_id<DCALC_MODED_DATA_INDEX_MAP<T>>, false, false,
    typeid(DCALC_MODED_DATA_INDEX_MAP<T>), sizeof(DCALC_MODED_DATA_INDEX_MAP<T>), "DCALC", DCALC_PDB_UNIT, __LINE__);
// The pair is a member class of the map template, so the edge map and the pin map each have a pair
// type of their own. Each of these needs its own row and class id, although the definition is
// written once.
template <typename T>
const PDB_CLASS_THUNK<typename DCALC_MODED_DATA_INDEX_MAP<T>::MODE_INDEX_PAIR>
    DCALC_MODED_DATA_INDEX_MAP<T>::MODE_INDEX_PAIR::s_thunk(
        &DCALC_MODED_DATA_INDEX_MAP<T>::MODE_INDEX_PAIR::s_thunk,
        dcalc_pdb_template_class_id<typename DCALC_MODED_DATA_INDEX_MAP<T>::MODE_INDEX_PAIR>, false, false,
        typeid(typename DCALC_MODED_DATA_INDEX_MAP<T>::MODE_INDEX_PAIR),
        sizeof(typename DCALC_MODED_DATA_INDEX_MAP<T>::MODE_INDEX_PAIR), "DCALC", DCALC_PDB_UNIT, __LINE__);
template <typename T>
const PDB_CLASS_THUNK<typename DCALC_MODED_DATA_INDEX_MAP<T>::ELEM_INDEX_PAIR>
    DCALC_MODED_DATA_INDEX_MAP<T>::ELEM_INDEX_PAIR::s_thunk(
        &DCALC_MODED_DATA_INDEX_MAP<T>::ELEM_INDEX_PAIR::s_thunk,
        dcalc_pdb_template_class_id<typename DCALC_MODED_DATA_INDEX_MAP<T>::ELEM_INDEX_PAIR>, false, false,
        typeid(typename DCALC_MODED_DATA_INDEX_MAP<T>::ELEM_INDEX_PAIR),
        sizeof(typename DCALC_MODED_DATA_INDEX_MAP<T>::ELEM_INDEX_PAIR), "DCALC", DCALC_PDB_UNIT, __LINE__);

// Defines the s_thunk member that the class itself declares. Only the address of PARENT's entry is
// taken, so it does not matter whether the parent has been constructed yet. A class without a base
// in the table can name itself as PARENT. __LINE__ expands to the line of the table row, not of
// this macro.
#define DCALC_PDB_CLASS(ENTRY, CLASS, PARENT, CLASS_ID, VIRTUAL)                                                \
    const ENTRY<CLASS> CLASS::s_thunk(&PARENT::s_thunk, CLASS_ID, false, VIRTUAL, typeid(CLASS), sizeof(CLASS), \
                                      "DCALC", DCALC_PDB_UNIT, __LINE__);
// NAME becomes part of a variable that the forms below use directly, such as s_TDB_CAP_thunk or
// s_LINK_MAP_thunk. Renaming a row therefore means changing the form that opens its object with
// it. Rows whose entry no form mentions are the reason for maybe_unused.
#define DCALC_PDB_PRIVATE_CLASS(NAME, CLASS, CLASS_ID)                     \
    [[maybe_unused]] static const PDB_CLASS_THUNK<CLASS> s_##NAME##_thunk( \
        &s_##NAME##_thunk, CLASS_ID, false, false, typeid(CLASS), sizeof(CLASS), "DCALC", DCALC_PDB_UNIT, __LINE__);
// CLASS is pasted into two variable names and must be a single identifier, which is why a nested
// type needs an alias such as KSPC_NLDM_TABLE_ENTRY. The bool exists for its initialiser: it hands
// the entry to kspc_pdb_set_entry while the library loads. It stands after the entry because
// variables of one unit are initialised in the order of their definitions.
#define DCALC_PDB_KSPC_CLASS(CLASS, CLASS_ID)                                                                        \
    static const PDB_CLASS_THUNK<CLASS> s_##CLASS##_thunk(&s_##CLASS##_thunk, CLASS_ID, false, false, typeid(CLASS), \
                                                          sizeof(CLASS), "DCALC", DCALC_PDB_UNIT, __LINE__);         \
    [[maybe_unused]] static const bool s_##CLASS##_named = (kspc_pdb_set_entry<CLASS>(s_##CLASS##_thunk), true);
// The specialisation that sets the id must come before the explicit instantiation, which reads it
// to build the entry. In the other order the entry would already have used the general value 0,
// and the language does not allow specialising afterwards. CLASS has to be one of the comma-free
// aliases above.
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

// A value set is the same C++ type whatever it measures, so the scalar record given as template
// argument decides which entry opens the object. Records other than transition time and
// capacitance take the delay entry. The choice is made at compile time.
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

// Passes over values inside the bound and reports the first one outside it. A count of 0 checks
// nothing. The scalar form and the TDB_CAP form call it before writing and after reading, so the
// same limit holds in both directions.
void dcalc_pdb_check_bounds(const float* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const float value = values[i];
        // The two sentinels are accepted by exact equality whether or not they lie inside the
        // bound. A value merely close to a sentinel gets no such pass and has to satisfy the
        // bound.
        if (dcalc_within_bounds(value) || value == DCALC_TIMING_DATA_INVALID_VALUE || value == DTM_ILLEGAL_FLOAT_DELAY)
            continue;
        // A value just past the bound is shown with the digits that tell it
        // from the bound.
        char shown[32];
        std::snprintf(shown, sizeof shown, "%g", static_cast<double>(value));
        // "%g" keeps six significant digits. With a bound of 1e+06, for example, the value
        // 1000000.5 would print as 1e+06 and look equal to it, while nine digits print 1000000.5.
        // Nine digits are enough to tell any two floats apart. From 1.5 times the bound upward,
        // the short form already differs visibly.
        if (std::fabs(value) < 1.5 * DCALC_MAX_MAGNITUDE)
            std::snprintf(shown, sizeof shown, "%.9g", static_cast<double>(value));
        pdb_internal_error("a value of the model is %s, beyond %g (%s)", shown, DCALC_MAX_MAGNITUDE, DCALC_BOUNDS_TEXT);
    }
}

// Stores one float as a complete object of class RECORD. RECORD supplies the entry and the member
// name, while the caller supplies the address of the float. A bare float inside a value set and
// the field of a stand-alone record thus take the same path and get the same stored form.
template <class RECORD>
void dcalc_pdb_xfr_scalar(PDB_BASE_SEGMENT& segment, float& value) {
    segment.begin_object(RECORD::s_thunk, &value);
    segment.set_member(RECORD::MEMBER, __LINE__);
    // When writing, the value is checked before it goes to the segment. When reading, the check
    // has to wait until after the transfer, because until then the variable still holds its old
    // content.
    if (segment.is_writing()) dcalc_pdb_check_bounds(&value, 1);
    segment.xfr_float(&value);
    if (segment.is_reading()) dcalc_pdb_check_bounds(&value, 1);
    segment.end_object();
}

// Stores the four values of a set as a two-by-two array, each as a scalar object of class RECORD.
// The flat position is row * 2 + column, so row 1, column 0 is data[2] and the stored order is
// data[0], data[1], data[2], data[3].
template <class RECORD>
void dcalc_pdb_xfr_timing_data(PDB_BASE_SEGMENT& segment, DCALC_TIMING_DATA<float>& data) {
    segment.begin_object(timing_data_entry<RECORD>(), &data);
    segment.set_member("m_data", __LINE__);
    // A set is often itself an element of a vector or map whose position is held in these same
    // indexes. They are saved before the loops overwrite them and put back afterwards, so that the
    // enclosing collection finds its own position again.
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

// The template bodies are in this unit, so these lines emit the instances that other units can
// link against. A new scalar record, or a value set in another unit, needs its own line. Sets
// exist for delay, transition time and capacitance, but not for resistance.
template void dcalc_pdb_xfr_scalar<DCALC_PDB_DELAY_NS>(PDB_BASE_SEGMENT&, float&);
template void dcalc_pdb_xfr_scalar<DCALC_PDB_TRANSITION_TIME_NS>(PDB_BASE_SEGMENT&, float&);
template void dcalc_pdb_xfr_scalar<DCALC_PDB_CAPACITANCE_PF>(PDB_BASE_SEGMENT&, float&);
template void dcalc_pdb_xfr_scalar<DCALC_PDB_RESISTANCE_KOHM>(PDB_BASE_SEGMENT&, float&);
template void dcalc_pdb_xfr_timing_data<DCALC_PDB_DELAY_NS>(PDB_BASE_SEGMENT&, DCALC_TIMING_DATA<float>&);
template void dcalc_pdb_xfr_timing_data<DCALC_PDB_TRANSITION_TIME_NS>(PDB_BASE_SEGMENT&, DCALC_TIMING_DATA<float>&);
template void dcalc_pdb_xfr_timing_data<DCALC_PDB_CAPACITANCE_PF>(PDB_BASE_SEGMENT&, DCALC_TIMING_DATA<float>&);

// The four record classes are thin shells around the scalar form. Each passes its single float
// together with its own type, which selects the entry and the member name.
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

// The type alone cannot tell which quantity a set holds, and this operator settles on delay.
// Capacitance sets must therefore call dcalc_pdb_xfr_timing_data with their own record. Streaming
// them with << would store them under the delay entry.
void operator<<(DCALC_TIMING_DATA<float>& data, PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    dcalc_pdb_xfr_timing_data<DCALC_PDB_DELAY_NS>(segment, data);
}

// The four floats go directly under their member names, without a scalar object around each. Their
// layout thus differs from that of a DCALC_TIMING_DATA set of capacitances, and the two forms
// cannot be exchanged.
void operator<<(TDB_CAP& cap, PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>& segment) {
    const float written[] = {cap.max_rise, cap.max_fall, cap.min_rise, cap.min_fall};
    if (segment.is_writing()) dcalc_pdb_check_bounds(written, 4);
    segment.begin_object(s_TDB_CAP_thunk, &cap);
    segment.set_member("max_rise", __LINE__);
    segment.xfr_float(&cap.max_rise);
    segment.set_member("max_fall", __LINE__);
    segment.xfr_float(&cap.max_fall);
    segment.set_member("min_rise", __LINE__);
    segment.xfr_float(&cap.min_rise);
    segment.set_member("min_fall", __LINE__);
    segment.xfr_float(&cap.min_fall);
    // A second copy is needed because the first was taken before the transfer. When reading, only
    // this one holds the values that came from the archive.
    const float read[] = {cap.max_rise, cap.max_fall, cap.min_rise, cap.min_fall};
    if (segment.is_reading()) dcalc_pdb_check_bounds(read, 4);
    segment.end_object();
}

// ---------------------------------------------------------------- timing database

std::uint32_t DCALC_TIMING_BLOCK_CORNER_KEY::hash(const DCALC_TIMING_BLOCK_CORNER_KEY& key) {
    // Each field is mixed with the hash so far, so the order of the folds matters: exchanging the
    // speed grade and the voltage generally gives another hash. From h = 0 a first field of 1
    // gives 0x9E3779BA, since both shifted terms are still 0. The same seven fields are stored by
    // the form below, so a field added to the key belongs in both places.
    std::uint32_t h = 0;
    const auto fold = [&h](std::uint32_t f) { h ^= f + 0x9E3779B9u + (h << 6) + (h >> 2); };
    fold(key.m_device);
    fold(key.m_speedgrade);
    fold(key.m_voltage);
    // The cast wraps a negative temperature modulo 2^32, for example -40 to 4294967256. The result
    // is well defined and equal temperatures still fold alike.
    fold(static_cast<std::uint32_t>(key.m_temperature));
    fold(static_cast<std::uint32_t>(key.m_ip_type.get_id()));
    fold(key.m_version);
    fold(key.m_grade_revision);
    return h;
}

void DCALC_TIMING_BLOCK_CORNER_KEY::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_device);
    PDB_XFR_MEMBER(segment, m_speedgrade);
    PDB_XFR_MEMBER(segment, m_voltage);
    PDB_XFR_MEMBER(segment, m_temperature);
    PDB_XFR_MEMBER(segment.segment(), m_ip_type);
    PDB_XFR_MEMBER(segment, m_version);
    PDB_XFR_MEMBER(segment, m_grade_revision);
    segment.end_object();
}

void DCALC_TIMING_BLOCK_CORNER_VALUE::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    // The corner value refers to the collection without owning it. The database's map
    // m_modifier_collections owns it, and MODIFIER_OWNERSHIP_CHECK compares the two when the read
    // is finalised.
    PDB_XFR_MEMBER(segment, m_modifiers);
    PDB_XFR_MEMBER(segment.segment(), m_target_model);
    segment.end_object();
}

void DCALC_TIMING_EDGE_MATCHER::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_name);
    PDB_XFR_MEMBER(segment, m_src_pin_regex);
    PDB_XFR_MEMBER(segment, m_dst_pin_regex);
    segment.end_object();
}

// The eight lists hold plain pointers to modifiers, and one modifier may appear in several of
// them. release_strays below walks the same eight lists, so a list added here has to be added
// there too, or its strays would go unnoticed.
void DCALC_TIMING_MODIFIER_COLLECTION::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_all_modifiers);
    PDB_XFR_MEMBER(segment, m_edge_modifiers);
    PDB_XFR_MEMBER(segment, m_setup_hold_offset_modifiers);
    PDB_XFR_MEMBER(segment, m_tco_offset_modifiers);
    PDB_XFR_MEMBER(segment, m_tco_scale_modifiers);
    PDB_XFR_MEMBER(segment, m_wire_scale_modifiers);
    PDB_XFR_MEMBER(segment, m_cell_scale_modifiers);
    PDB_XFR_MEMBER(segment, m_transition_time_modifiers);
    segment.end_object();
}

namespace {

// Deletes each of the objects once: a database or a debug record read from an
// archive may refer to one object from two places.
template <class T>
void delete_each_once(std::vector<T*> objects) {
    // Sorting by address brings equal pointers together, so that unique can drop the repeats: A,
    // B, A becomes A, A, B and then A, B. All repeats are gone before the first delete. The vector
    // is taken by value, which leaves the caller's list untouched, and a null entry does no harm
    // because deleting null does nothing.
    std::sort(objects.begin(), objects.end());
    objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
    for (T* object : objects) delete object;
}

// Gathers the mapped pointers and deletes each once, so two names for one object are allowed. The
// map itself keeps its entries, which then point to deleted objects. This suits a destructor,
// where the map is not used again.
template <class MAP>
void delete_each_named_once(MAP& map) {
    std::vector<typename MAP::mapped_type> objects;
    objects.reserve(map.size());
    for (auto& entry : map) objects.push_back(entry.second);
    delete_each_once(std::move(objects));
}

}  // namespace

// The corners are not visited, because they only refer to collections that are released here
// through m_modifier_collections. The same holds for the modifiers that the collections refer to.
DCALC_TIMING_DATABASE::~DCALC_TIMING_DATABASE() {
    delete_each_named_once(m_matchers);
    delete_each_named_once(m_modifiers);
    delete_each_named_once(m_modifier_collections);
}

namespace {

// Returns the mapped pointers in address order, the form that holds() needs for its binary search.
// An object named twice appears twice, which does not change the answer of a search.
template <class MAP>
std::vector<typename MAP::mapped_type> sorted_values(const MAP& map) {
    std::vector<typename MAP::mapped_type> values;
    values.reserve(map.size());
    for (const auto& entry : map) values.push_back(entry.second);
    std::sort(values.begin(), values.end());
    return values;
}

template <class T>
bool holds(const std::vector<T*>& sorted, const T* object) {
    return std::binary_search(sorted.begin(), sorted.end(), object);
}

// A database owns the modifiers and collections its maps name; its corners
// and collections only refer to them. An archive whose corner refers to a
// collection, or whose collection refers to a modifier, that no map names
// would leave that object owned by no one. Collections are read after the
// database's own record, so the check waits for the segment's last object:
// kept with the segment while a database is read, it refuses such strays at
// finalise and releases them (and the references to them) on every way out.
class MODIFIER_OWNERSHIP_CHECK final : public PDB_USER_CLASS_INFO_BASE {
  public:
    // Keeps a reference to the database, which must therefore live at least as long as this check.
    // The lookups run over the database's maps as they stand when release_strays is called, not as
    // they were at construction.
    explicit MODIFIER_OWNERSHIP_CHECK(DCALC_TIMING_DATABASE& db) : db(db) {}
    // Covers a read that ends before finalise. The strays are still released, but the answer is
    // dropped, since a destructor is no place to raise an error. After finalise, armed is false
    // and nothing is done twice.
    ~MODIFIER_OWNERSHIP_CHECK() override {
        if (armed) (void)release_strays();
    }
    // The strays are released and the references to them removed before the error is raised, so
    // the refused database can be torn down like any other. The message is a string literal and
    // does not depend on the deleted objects.
    void finalise() override {
        if (const char* stray = release_strays()) pdb_internal_error("%s", stray);
    }

  private:
    DCALC_TIMING_DATABASE& db;
    bool armed = true;

    // Releases the strays; answers what kind was found, or null when none.
    const char* release_strays() {
        // Cleared before any work, so that an error raised during or after the release does not
        // make the destructor go over the same pointers again.
        armed = false;
        const auto collections = sorted_values(db.m_modifier_collections);
        const auto modifiers = sorted_values(db.m_modifiers);
        std::vector<DCALC_TIMING_MODIFIER_COLLECTION*> stray_collections;
        for (auto& corner : db.m_corners) {
            DCALC_TIMING_MODIFIER_COLLECTION*& used = corner.second.m_modifiers;
            // A corner without a collection is accepted. Otherwise the pointer is remembered and
            // cleared in the corner through the reference. Two corners with the same stray both
            // lose their reference, and the pair of equal pointers is reduced to one below.
            if (used == nullptr || holds(collections, used)) continue;
            stray_collections.push_back(used);
            used = nullptr;
        }
        std::sort(stray_collections.begin(), stray_collections.end());
        stray_collections.erase(std::unique(stray_collections.begin(), stray_collections.end()),
                                stray_collections.end());
        std::vector<DCALC_TIMING_MODIFIER*> stray_modifiers;
        auto drop_strays = [&](std::vector<DCALC_TIMING_MODIFIER*>& list) {
            auto kept = std::remove_if(list.begin(), list.end(), [&](DCALC_TIMING_MODIFIER* m) {
                // Null entries stay in the list. A modifier missing from the database's map is
                // recorded and removed, while the order of the others is kept. It may be recorded
                // several times, since it can stand in several lists, and delete_each_once takes
                // care of the repeats.
                if (m == nullptr || holds(modifiers, m)) return false;
                stray_modifiers.push_back(m);
                return true;
            });
            list.erase(kept, list.end());
        };
        auto drop_strays_of = [&](DCALC_TIMING_MODIFIER_COLLECTION* c) {
            if (c == nullptr) return;
            for (auto* list : {&c->m_all_modifiers, &c->m_edge_modifiers, &c->m_setup_hold_offset_modifiers,
                               &c->m_tco_offset_modifiers, &c->m_tco_scale_modifiers, &c->m_wire_scale_modifiers,
                               &c->m_cell_scale_modifiers, &c->m_transition_time_modifiers}) {
                drop_strays(*list);
            }
        };
        // The collections that stay must lose their references to stray modifiers before these are
        // deleted. The stray collections are walked as well, and before their own deletion,
        // because they may be the only place that still refers to a stray modifier.
        for (DCALC_TIMING_MODIFIER_COLLECTION* c : collections) drop_strays_of(c);
        for (DCALC_TIMING_MODIFIER_COLLECTION* c : stray_collections) drop_strays_of(c);
        // Decided before the next statement moves stray_modifiers away and leaves nothing to test.
        // When both kinds are present, the stray collection is the one reported.
        const char* found =
            !stray_collections.empty() ? "a corner refers to a modifier collection the database does not hold"
            : !stray_modifiers.empty() ? "a modifier collection refers to a modifier the database does not hold"
                                       : nullptr;
        delete_each_once(std::move(stray_modifiers));
        // This list was already sorted and stripped of repeats above, so a plain loop deletes each
        // collection once.
        for (DCALC_TIMING_MODIFIER_COLLECTION* c : stray_collections) delete c;
        return found;
    }
};

}  // namespace

void DCALC_TIMING_DATABASE::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    // Attached before the first member is transferred, so that a read that stops in any of them is
    // already covered. Writing makes no new objects and needs no check.
    if (segment.is_reading()) segment.attach_user_class_info(this, new MODIFIER_OWNERSHIP_CHECK(*this));
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_family);
    PDB_XFR_MEMBER(segment, m_matchers);
    PDB_XFR_MEMBER(segment, m_modifiers);
    PDB_XFR_MEMBER(segment, m_modifier_collections);
    PDB_XFR_MEMBER(segment, m_corners);
    PDB_XFR_MEMBER(segment.segment(), m_all_netlist_types);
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
    // The array goes out as raw bytes of its fixed size, with no count. Changing its length or
    // element type would change the stored layout of every edge.
    segment.xfr_bytes(m_nodes, sizeof(m_nodes));
    segment.set_member("m_resistance", __LINE__);
    dcalc_pdb_xfr_scalar<DCALC_PDB_RESISTANCE_KOHM>(segment, m_resistance);
    segment.end_object();
}

template <typename K, typename V>
void DCALC_VECTOR_OF_PAIRS<K, V>::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    // The name given to the segment is m_vec, although the field is called m_pairs.
    segment.set_member("m_vec", __LINE__);
    m_pairs << segment.segment();
    segment.end_object();
}
// These two instances match the aliases DCALC_PDB_INT_PAIRS and DCALC_PDB_SYM_PAIRS. A further
// pair type needs an instantiation here as well as a row in the table.
template void DCALC_VECTOR_OF_PAIRS<int, int>::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
template void DCALC_VECTOR_OF_PAIRS<KSYM, DCALC_ARC_ID_TYPES::ATTRIBUTE_ID>::operator<<(
    PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);

void DCALC_TIMING_NET_DETAILS::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_nodes);
    PDB_XFR_MEMBER(segment, m_edges);
    PDB_XFR_MEMBER(segment, m_pins);
    PDB_XFR_MEMBER(segment, m_supports_high_accuracy_net_annotation);
    PDB_XFR_MEMBER(segment, m_is_moded_net);
    segment.end_object();
}

DCALC_DEBUG_DDB::~DCALC_DEBUG_DDB() { delete_each_once(m_nets_debug); }

void DCALC_DEBUG_DDB::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_nets_debug);
    segment.end_object();
}

// ---------------------------------------------------------------- per-corner arc data

namespace {

// A vector of objects: the count, then each element by `xfr` under "val";
// reading resizes to the stored count, new elements copies of `fresh` (or
// default-constructed when it is null).
template <class E, class XFR>
void xfr_objects(PDB_BASE_SEGMENT& segment, std::vector<E>& vector, const E* fresh, XFR&& xfr) {
    const std::uint32_t size = pdb_stl_detail::begin_collection(segment.segment(), vector.size(), 1);
    if (segment.is_reading()) {
        // An element type that cannot be copied must not reach resize(size, *fresh), which would
        // not compile for it. For such a type `fresh` is ignored and new elements are
        // default-constructed.
        if constexpr (std::is_copy_constructible_v<E>) {
            if (fresh != nullptr) {
                // resize keeps elements that are already there, so `fresh` fills only the added
                // ones. Reading 5 elements into a vector of 3 leaves 0 to 2 as they were and makes
                // 3 and 4 copies of `fresh`; after that, xfr reads into all five.
                vector.resize(size, *fresh);
            } else {
                vector.resize(size);
            }
        } else {
            vector.resize(size);
        }
    }
    // The position of the enclosing element moves to the second index, while the first counts this
    // vector's elements. While pair 3 in the list of element 7 is transferred, m_element_index is
    // 3 and m_element_index2 is 7. At the end the first index is set to -1, and an enclosing loop
    // sets its own again on its next turn.
    const int outer = segment.m_element_index2;
    segment.m_element_index2 = segment.m_element_index;
    segment.set_member("Val", __LINE__);
    for (std::uint32_t i = 0; i < size; ++i) {
        segment.m_element_index = static_cast<int>(i);
        segment.set_member("val", __LINE__);
        xfr(vector[i]);
    }
    segment.m_element_index = -1;
    segment.m_element_index2 = outer;
    segment.end_group();
}

// The pin-capacitance map: the light hash map form with capacitance sets as values.
void xfr_capacitance_map(PDB_BASE_SEGMENT& segment, KTL_HASH_LITE<int, DCALC_TIMING_DATA<float>>& map) {
    // xfr_entries runs the map's entries and leaves only the value to the callback. The callback
    // is needed to choose the capacitance record, since streaming a set with << would take it for
    // a delay.
    map.xfr_entries(segment.segment(), [&segment](DCALC_TIMING_DATA<float>& data) {
        dcalc_pdb_xfr_timing_data<DCALC_PDB_CAPACITANCE_PF>(segment, data);
    });
}

// Lets the forms treat plain integers and id classes alike: an integer is its own value, and an id
// class is asked through get_int_data.
template <class T>
int id_value(const T& id) {
    if constexpr (std::is_integral_v<T>) {
        return id;
    } else {
        return id.get_int_data();
    }
}

}  // namespace

void DCALC_USE_FOR_COMP_MIN_MAX::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, comp);
    PDB_XFR_MEMBER(segment, use_for_min);
    PDB_XFR_MEMBER(segment, use_for_max);
    segment.end_object();
}

void DCALC_TIMING_DELAY_DATA::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_delays);
    segment.end_object();
}

void DCALC_TIMING_EDGE_DATA::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_waveforms", __LINE__);
    // Edge data is itself an element of a wrapper's m_data_vec, so the index it was reached by is
    // saved around the loop over the two waveforms and put back for the caller.
    const int index = segment.m_element_index;
    for (int i = 0; i < 2; ++i) {
        segment.m_element_index = i;
        m_waveforms[i] << segment;
    }
    segment.m_element_index = index;
    segment.end_object();
}

void DCALC_TIMING_EDGE_DATA_WRAPPER::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_index_vec);
    PDB_XFR_MEMBER(segment, m_data_vec);
    segment.end_object();
}

template <typename T>
void DCALC_MODED_DATA_INDEX_MAP<T>::MODE_INDEX_PAIR::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, mode_id);
    PDB_XFR_MEMBER(segment, index);
    segment.end_object();
}

template <typename T>
void DCALC_MODED_DATA_INDEX_MAP<T>::ELEM_INDEX_PAIR::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("elem_id", __LINE__);
    // The id travels through a local int, which is turned back into the id type only when reading.
    // The stored form thus stays a 32-bit integer whether T is an integer or an id class.
    int id = id_value(elem_id);
    segment.xfr_int32(&id);
    if (segment.is_reading()) elem_id = T(id);
    PDB_XFR_MEMBER(segment, index);
    segment.end_object();
}

template <typename T>
void DCALC_MODED_DATA_INDEX_MAP<T>::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_elem_to_mode_list", __LINE__);
    const MODE_INDEX_PAIR fresh_mode{-1, -1};
    // The outer vector is indexed by element and each inner vector holds that element's mode
    // pairs, so xfr_objects is nested. The typed null means there is no `fresh` value; a bare
    // nullptr would not do, as the template could not deduce the pointer type from it. Inner pairs
    // start as (-1, -1) until they are read.
    xfr_objects(segment, m_elem_to_mode_list, static_cast<const std::vector<MODE_INDEX_PAIR>*>(nullptr),
                [&](std::vector<MODE_INDEX_PAIR>& modes) {
                    xfr_objects(segment, modes, &fresh_mode, [&](MODE_INDEX_PAIR& pair) { pair << segment; });
                });
    PDB_XFR_MEMBER(segment, m_mode_offset);
    segment.set_member("m_mode_to_index_mapping", __LINE__);
    const ELEM_INDEX_PAIR fresh_elem{T(-1), -1};
    xfr_objects(segment, m_mode_to_index_mapping, &fresh_elem, [&](ELEM_INDEX_PAIR& pair) { pair << segment; });
    PDB_XFR_MEMBER(segment, m_index_size);
    segment.end_object();
}

template void DCALC_MODED_DATA_INDEX_MAP<DCALC_TIMING_EDGE_ID>::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>&);
template void DCALC_MODED_DATA_INDEX_MAP<DCALC_TIMING_PIN_ID>::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>&);

void DCALC_PER_CORNER_TIMING_ARCS::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_edge_data);
    PDB_XFR_MEMBER(segment, m_moded_cap_map);
    segment.set_member("m_moded_cap_data", __LINE__);
    // Written out with a callback so that the sets are stored as capacitances. The pin
    // capacitances below take the same care through xfr_capacitance_map.
    xfr_objects(
        segment, m_moded_cap_data, static_cast<const DCALC_TIMING_DATA<float>*>(nullptr),
        [&](DCALC_TIMING_DATA<float>& data) { dcalc_pdb_xfr_timing_data<DCALC_PDB_CAPACITANCE_PF>(segment, data); });
    PDB_XFR_MEMBER(segment, m_pin_ccs_map);
    PDB_XFR_MEMBER(segment, m_pin_ccs_data);
    segment.set_member("m_pin_capacitances", __LINE__);
    xfr_capacitance_map(segment, m_pin_capacitances);
    segment.end_object();
}

// ---------------------------------------------------------------- traits, string tables, conditions

void DCALC_BCM_TYPE_TRAITS::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_traits", __LINE__);
    ktl_bool_vector_xfr(segment, m_traits);
    segment.end_object();
}

// Both hashes are stored next to the vectors, and reading rebuilds neither. All four members must
// therefore agree when they are written, unlike in the string database below, whose index is
// rebuilt.
void DCALC_STRING_ENUM_MAP::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_strings);
    PDB_XFR_MEMBER(segment, m_enums);
    PDB_XFR_MEMBER(segment, m_enum_to_string_hash);
    PDB_XFR_MEMBER(segment, m_string_to_enum_hash);
    segment.end_object();
}

void DCALC_TIMING_STRING_DATABASE::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_string_id_hash);
    if (segment.is_reading()) {
        // The index of ids to texts points into the table's own entries. A
        // stored id that is negative or not below the entry count cannot be
        // indexed: the archive does not hold a table this class makes.
        m_id_to_string.assign(m_string_id_hash.size(), nullptr);
        for (const auto& entry : m_string_id_hash) {
            const int id = entry.second;
            // With as many slots as entries, ids that are in range and all different fill every
            // slot, so no null remains in the index. Of three entries, the ids 0, 2, 2 fail
            // because slot 2 is already taken, and 0, 1, 3 fail because 3 is not below 3.
            if (id < 0 || id >= static_cast<int>(m_id_to_string.size()) || m_id_to_string[id] != nullptr) {
                pdb_internal_error("%s", "a string id outside the table or given twice");
            }
            // The index holds addresses of the table's own keys, which mean nothing in an archive,
            // and this is why it is rebuilt instead of stored. It is valid only while those
            // entries stay where they are in memory.
            m_id_to_string[id] = &entry.first;
        }
    }
    segment.end_object();
}

void DCALC_CONJ_EXPRESSION::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_values);
    PDB_XFR_MEMBER(segment, m_mask);
    segment.end_object();
}

void DCALC_DISJ_EXPRESSION::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_expressions);
    PDB_XFR_MEMBER(segment, m_debug_str);
    segment.end_object();
}

void DCALC_CONDITION_SET::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment.segment(), m_basic_set);
    PDB_XFR_MEMBER(segment.segment(), m_bitvec_set);
    segment.end_object();
}

// ---------------------------------------------------------------- interconnect nets

void PI_MODEL::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("C1", __LINE__);
    dcalc_pdb_xfr_scalar<DCALC_PDB_CAPACITANCE_PF>(segment, C1);
    segment.set_member("C2", __LINE__);
    dcalc_pdb_xfr_scalar<DCALC_PDB_CAPACITANCE_PF>(segment, C2);
    segment.set_member("R", __LINE__);
    dcalc_pdb_xfr_scalar<DCALC_PDB_RESISTANCE_KOHM>(segment, R);
    segment.end_object();
}

// Stores four pi models as a two-by-two array in the order of a timing data set, row * 2 + column.
// Each element is a full PI_MODEL object with its own three scalar objects. The indexes are saved
// first because this array is an element of the vector m_pi_model_params.
void operator<<(DCALC_PI_MODEL_DATA& data, PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_PI_MODEL_DATA_thunk, &data);
    segment.set_member("m_data", __LINE__);
    const int outer = segment.m_element_index2;
    const int index = segment.m_element_index;
    for (int r = 0; r < 2; ++r) {
        segment.m_element_index2 = r;
        for (int c = 0; c < 2; ++c) {
            segment.m_element_index = c;
            data[r * 2 + c] << segment;
        }
        segment.m_element_index = -1;
    }
    segment.m_element_index2 = outer;
    segment.m_element_index = index;
    segment.end_object();
}

void operator<<(DCALC_ELMORE_MATRIX& matrix, PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_ELMORE_MATRIX_thunk, &matrix);
    segment.set_member("m_num_dst_nodes", __LINE__);
    segment.xfr_int32(&matrix.m_num_dst_nodes);
    segment.set_member("m_dst_offset", __LINE__);
    segment.xfr_int32(&matrix.m_dst_offset);
    segment.set_member("m_edge_weights", __LINE__);
    // The weights are stored as delay sets, whereas the total pin capacitance in the template
    // below uses the capacitance record. The record named in the call is the only thing that tells
    // the two apart.
    xfr_objects(segment, matrix.m_edge_weights, static_cast<const DCALC_TIMING_DATA<float>*>(nullptr),
                [&](DCALC_TIMING_DATA<float>& data) { dcalc_pdb_xfr_timing_data<DCALC_PDB_DELAY_NS>(segment, data); });
    segment.end_object();
}

void DCALC_TIMING_NET_TEMPLATE::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_total_pin_cap", __LINE__);
    dcalc_pdb_xfr_timing_data<DCALC_PDB_CAPACITANCE_PF>(segment, m_total_pin_cap);
    segment.set_member("m_pi_model_params", __LINE__);
    xfr_objects(segment, m_pi_model_params, static_cast<const DCALC_PI_MODEL_DATA*>(nullptr),
                [&](DCALC_PI_MODEL_DATA& data) { data << segment; });
    PDB_XFR_MEMBER(segment, m_elmore_values);
    segment.end_object();
}

void DCALC_TIMING_NET::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_endpoint_pins", __LINE__);
    const std::uint32_t size = pdb_stl_detail::begin_collection(segment.segment(), m_endpoint_pins.size(), 4);
    if (segment.is_reading()) m_endpoint_pins.resize(size);
    segment.m_element_index = 0;
    segment.set_member("Val", __LINE__);
    // The pins are stored as one block of 4-byte integers, so 5 pins take 20 bytes, and not as
    // single objects. When reading, the vector has to be resized first, since data() must point to
    // room for the whole block.
    segment.xfr_bytes(m_endpoint_pins.data(), std::size_t(size) * sizeof(std::int32_t));
    segment.m_element_index = -1;
    segment.end_group();
    // The net only refers to its template. The net manager owns it and, after a read, checks that
    // the template is in its list.
    PDB_XFR_MEMBER(segment, m_template);
    segment.set_member("m_net_details", __LINE__);
    std::uint8_t present = m_net_details != nullptr ? 1 : 0;
    // The byte was set from the details the net holds now. When reading it starts from 0, so that
    // only the stored byte decides whether details follow.
    if (segment.is_reading()) present = 0;
    segment.xfr_int8(&present);
    if (segment.is_writing()) {
        if (present != 0) *m_net_details << segment;
    } else {
        // The read details replace (and release) those the net held.
        std::unique_ptr<DCALC_TIMING_NET_DETAILS> details;
        if (present != 0) {
            details = std::make_unique<DCALC_TIMING_NET_DETAILS>();
            *details << segment;
        }
        // Assigned only after the read has succeeded. If the read stops inside the details, the
        // local pointer releases the partial object and the net keeps what it had. A stored 0
        // leaves `details` null, so the assignment removes the old details.
        m_net_details = std::move(details);
    }
    segment.end_object();
}

namespace {

// While a net manager is read, the templates its nets and its list refer to
// belong to no one until the list is taken over: a read that fails before
// releases those the manager does not own yet (and clears the nets' links
// to them).
struct NET_TEMPLATE_GUARD {
    DCALC_TIMING_NET_MANAGER& manager;
    // Refers to the local list of the transfer below, so the guard sees whatever has been read
    // into it by the time it runs.
    const std::vector<DCALC_TIMING_NET_TEMPLATE*>& list;
    bool armed;

    ~NET_TEMPLATE_GUARD() {
        if (!armed) return;
        // Gathers each template the read may have made, from the list as well as from the nets,
        // because the nets are read first and can refer to templates before the list arrives.
        // Those the manager owns by then are left out below, including the ones it took over
        // before the read was refused.
        std::vector<DCALC_TIMING_NET_TEMPLATE*> made = list;
        for (const DCALC_TIMING_NET& net : manager.m_nets) made.push_back(net.m_template);
        std::vector<DCALC_TIMING_NET_TEMPLATE*> owned;
        for (const auto& t : manager.m_net_templates) owned.push_back(t.get());
        std::sort(made.begin(), made.end());
        made.erase(std::unique(made.begin(), made.end()), made.end());
        std::sort(owned.begin(), owned.end());
        for (DCALC_TIMING_NET_TEMPLATE* t : made) {
            if (t == nullptr || std::binary_search(owned.begin(), owned.end(), t)) continue;
            // Several nets may share one template, so all links to it are cleared before it is
            // deleted. Templates owned by the manager keep their links.
            for (DCALC_TIMING_NET& net : manager.m_nets) {
                if (net.m_template == t) net.m_template = nullptr;
            }
            delete t;
        }
    }
};

}  // namespace

void DCALC_TIMING_NET_MANAGER::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    // References held by the manager, which owns the templates.
    std::vector<DCALC_TIMING_NET_TEMPLATE*> templates;
    for (const auto& t : m_net_templates) templates.push_back(t.get());
    // Declared after `templates`, so it is destroyed before the list it refers to. It is armed
    // only when reading. A read that stops at once deletes nothing, because the list then still
    // holds just the templates the manager owns.
    NET_TEMPLATE_GUARD guard{*this, templates, segment.is_reading()};
    segment.begin_object(s_thunk, this);
    segment.set_member("m_nets", __LINE__);
    xfr_objects(segment, m_nets, static_cast<const DCALC_TIMING_NET*>(nullptr),
                [&](DCALC_TIMING_NET& net) { net << segment; });
    segment.set_member("m_net_templates", __LINE__);
    templates << segment;
    if (segment.is_reading()) {
        // Each template is owned once: a list naming one twice is no list
        // this class writes.
        std::vector<DCALC_TIMING_NET_TEMPLATE*> sorted = templates;
        std::sort(sorted.begin(), sorted.end());
        for (std::size_t i = 1; i < sorted.size(); ++i) {
            // Equal pointers are neighbours after sorting, so comparing each with the one before
            // finds a repeat. Null may occur more than once, since nothing is deleted through it.
            // The check comes before any change of ownership, as two owners of one template would
            // delete it twice.
            if (sorted[i] != nullptr && sorted[i] == sorted[i - 1]) {
                pdb_internal_error("%s", "a net template listed twice");
            }
        }
        // The templates held before and not listed again are released.
        for (auto& t : m_net_templates) {
            // A template that was held before and is listed again must leave its old owner without
            // being deleted, because the loop below takes it over anew. With A and B held and B
            // and C read, B is released here, clear() deletes A, and the manager then owns B and
            // C.
            if (!std::binary_search(sorted.begin(), sorted.end(), t.get())) continue;
            (void)t.release();
        }
        m_net_templates.clear();
        for (DCALC_TIMING_NET_TEMPLATE* t : templates) m_net_templates.emplace_back(t);
        // A net refers to a template of the list: one outside it would be
        // owned by no one (the guard releases it with the refused read).
        for (const DCALC_TIMING_NET& net : m_nets) {
            if (net.m_template != nullptr && !std::binary_search(sorted.begin(), sorted.end(), net.m_template)) {
                pdb_internal_error("%s", "a net refers to a template the net manager does not list");
            }
        }
        // Disarmed only after the last check. If a net is refused just above, the guard deletes
        // the unlisted template and clears the links to it, while the listed ones stay with the
        // manager.
        guard.armed = false;
    }
    segment.end_object();
}

// ---------------------------------------------------------------- block model

// An ordered set of ints: the count, then each member under "key1" in
// ascending order. Reading empties the set first; a member stored twice
// leaves the set smaller than its count, which ends the read.
template <PDB_SEGMENT_VIEW SEG>
void operator<<(std::set<int>& set, SEG& segment) {
    const std::uint32_t size = pdb_stl_detail::begin_collection(segment, set.size(), 4);
    const int outer = segment.m_element_index2;
    segment.m_element_index2 = segment.m_element_index;
    segment.m_element_index = 0;
    segment.set_member("Val", __LINE__);
    if (segment.is_writing()) {
        int index = 0;
        for (int member : set) {
            // `member` is a copy of the set's element, which gives xfr_int32 a plain int to point
            // to, since the elements of a set are const.
            segment.m_element_index = index++;
            segment.set_member("key1", __LINE__);
            segment.xfr_int32(&member);
        }
    } else {
        set.clear();
        for (std::uint32_t i = 0; i < size; ++i) {
            segment.m_element_index = static_cast<int>(i);
            int member = 0;
            segment.set_member("key1", __LINE__);
            segment.xfr_int32(&member);
            // The hint at the end makes insertion cheap, because members are stored in ascending
            // order. A member out of order still lands in its proper place. The values 4, 7, 7
            // with a count of 3 leave two members, and the comparison below refuses them.
            set.insert(set.end(), member);
        }
        if (size != set.size()) pdb_internal_error("%s", "size == (UINT)_set.size()");
    }
    segment.m_element_index = -1;
    segment.m_element_index2 = outer;
    segment.end_group();
}

namespace {

// An id member stored as its signed 32-bit value.
template <class ID>
void xfr_id(PDB_BASE_SEGMENT& segment, const char* name, int line, ID& id) {
    // The line comes from the caller, so the position recorded is that of the member in its own
    // form and not one in this helper.
    segment.set_member(name, line);
    int value = id_value(id);
    segment.xfr_int32(&value);
    if (segment.is_reading()) id = ID(value);
}

// A bool member stored as one byte in place (any non-zero byte reads as true).
void xfr_byte_flag(PDB_BASE_SEGMENT& segment, bool& flag) {
    // The transfer goes through a local byte, because reading any value other than 0 or 1 straight
    // into a bool would be undefined. A stored 5 becomes true, and writing produces only 0 or 1.
    std::uint8_t byte = flag ? 1 : 0;
    segment.xfr_int8(&byte);
    if (segment.is_reading()) flag = byte != 0;
}

// A link map: its object, then its entries under "m_container", each an
// object of its own; entries made by reading start as (-1, -1).
void xfr_link_map(PDB_BASE_SEGMENT& segment, DCALC_PDB_LINK_MAP& map) {
    segment.begin_object(s_LINK_MAP_thunk, &map);
    segment.set_member("m_container", __LINE__);
    const std::uint32_t size = pdb_stl_detail::begin_collection(segment.segment(), map.size(), 1);
    if (segment.is_reading()) {
        // Clearing first makes every entry new when reading, so none of the old links survive.
        // xfr_objects, in contrast, lets present elements stay until they are overwritten.
        map.clear();
        map.resize(size);
    }
    const int outer = segment.m_element_index2;
    segment.m_element_index2 = segment.m_element_index;
    segment.set_member("Val", __LINE__);
    for (std::uint32_t i = 0; i < size; ++i) {
        segment.m_element_index = static_cast<int>(i);
        segment.set_member("val", __LINE__);
        map[static_cast<int>(i)] << segment.segment();
    }
    segment.m_element_index = -1;
    segment.m_element_index2 = outer;
    segment.end_group();
    segment.end_object();
}

// A stored edge: its object with source, target and payload.
template <class EDGE>
void xfr_stored_edge(PDB_BASE_SEGMENT& segment, const PDB_THUNK_INFO& entry, EDGE& edge) {
    segment.begin_object(entry, &edge);
    segment.set_member("m_source", __LINE__);
    segment.xfr_int32(&edge.m_source);
    segment.set_member("m_target", __LINE__);
    segment.xfr_int32(&edge.m_target);
    segment.set_member("m_data", __LINE__);
    // The payload's own type picks its form. One helper thus serves the edges of both graphs,
    // while `entry` keeps their stored classes apart.
    edge.m_data << segment.segment();
    segment.end_object();
}

// A graph: its object, the node payloads (null payloads as one raw block of
// a byte each), the edges, the four link maps and the two free-list heads.
// A graph of null payloads holds none, so it stores an empty block; earlier
// archives store a byte per node, which reading takes and drops.
template <class GRAPH>
void xfr_graph(PDB_BASE_SEGMENT& segment, const PDB_THUNK_INFO& entry, const PDB_THUNK_INFO& edge_entry, GRAPH& graph) {
    using NODE = typename GRAPH::NODE_DATA;
    // Declared outside the visitor because the count is found inside it but needed after the
    // object has been closed.
    [[maybe_unused]] std::size_t stored_null_payloads = 0;
    segment.begin_object(entry, &graph);
    graph.visit_stored_members([&](std::vector<NODE>& nodes, std::vector<typename GRAPH::EDGE>& edges,
                                   DCALC_PDB_LINK_MAP& first_fanout, DCALC_PDB_LINK_MAP& next_fanout,
                                   DCALC_PDB_LINK_MAP& last_fanout, DCALC_PDB_LINK_MAP& prev_fanout,
                                   int& first_free_node, int& first_free_edge) {
        segment.set_member("m_nodes", __LINE__);
        if constexpr (std::is_same_v<NODE, KGL::NULL_DATA>) {
            static_assert(sizeof(NODE) == 1, "a null payload is one byte");
            const std::uint32_t size = pdb_stl_detail::begin_collection(segment.segment(), nodes.size(), 1);
            // Makes room for the stored bytes before they are read as one block. An archive with a
            // byte per node thus passes through the vector, and take_stored_null_payloads then
            // receives the count at the end.
            if (segment.is_reading()) nodes.assign(size, NODE{});
            const int index = segment.m_element_index;
            segment.m_element_index = 0;
            segment.set_member("Val", __LINE__);
            segment.xfr_bytes(nodes.data(), size);
            segment.m_element_index = index;
            segment.end_group();
            stored_null_payloads = size;
        } else {
            const NODE fresh{};
            xfr_objects(segment, nodes, &fresh, [&](NODE& node) { node << segment.segment(); });
        }
        segment.set_member("m_edges", __LINE__);
        xfr_objects(segment, edges, static_cast<const typename GRAPH::EDGE*>(nullptr),
                    [&](typename GRAPH::EDGE& edge) { xfr_stored_edge(segment, edge_entry, edge); });
        // The order is first, next, last, previous fanout. All four maps have the same type, so
        // exchanging two of them, here or in the visitor's parameters, would still compile but
        // would read links into the wrong map.
        segment.set_member("m_first_fanout", __LINE__);
        xfr_link_map(segment, first_fanout);
        segment.set_member("m_next_fanout", __LINE__);
        xfr_link_map(segment, next_fanout);
        segment.set_member("m_last_fanout", __LINE__);
        xfr_link_map(segment, last_fanout);
        segment.set_member("m_prev_fanout", __LINE__);
        xfr_link_map(segment, prev_fanout);
        segment.set_member("m_first_node_id_on_free_list", __LINE__);
        segment.xfr_int32(&first_free_node);
        segment.set_member("m_first_edge_id_on_free_list", __LINE__);
        segment.xfr_int32(&first_free_edge);
    });
    segment.end_object();
    if constexpr (std::is_same_v<NODE, KGL::NULL_DATA>) {
        if (segment.is_reading()) graph.take_stored_null_payloads(stored_null_payloads);
    }
}

// An arc set owns the delay values it refers to (its teardown deletes each
// once), so a value belongs to one arc set. A stream may refer to one value
// from two: each value read goes to the first arc set that refers to it,
// the later references are cleared (so that every value is deleted once),
// and the answer says whether there were any.
bool clear_values_of_other_arc_sets(DCALC_PER_CORNER_TIMING_ARCS& arcs,
                                    std::set<const DCALC_TIMING_DELAY_TYPE*>& owned) {
    // Values found in this arc set are gathered apart and joined to `owned` only at the end. A
    // value referred to twice within the same arc set is therefore no conflict; only one that an
    // earlier arc set already owns is cleared.
    std::vector<const DCALC_TIMING_DELAY_TYPE*> own;
    bool shared = false;
    // The two wrappers are the places walked for delay values: each data element, its two
    // waveforms and every entry of their lists. Another member that refers to delay values would
    // have to be added to this list.
    for (DCALC_TIMING_EDGE_DATA_WRAPPER* wrapper : {&arcs.m_edge_data, &arcs.m_pin_ccs_data}) {
        for (DCALC_TIMING_EDGE_DATA& data : wrapper->m_data_vec) {
            for (DCALC_TIMING_DELAY_DATA& list : data.m_waveforms) {
                for (DCALC_TIMING_DELAY_DATA::ENTRY& entry : list.m_delays) {
                    if (entry.second == nullptr) continue;
                    if (owned.count(entry.second) != 0) {
                        entry.second = nullptr;
                        shared = true;
                    } else {
                        own.push_back(entry.second);
                    }
                }
            }
        }
    }
    owned.insert(own.begin(), own.end());
    return shared;
}

// The per-corner arc sets by module id: each value is read in place into
// the entry made for its key (an arc set owns its delay values, so it is
// never copied from a temporary). A key stored twice is refused before its
// value is read (a second read into the entry would drop the values of the
// first), and so is a delay value that two arc sets refer to.
void xfr_arcs_map(PDB_BASE_SEGMENT& segment, KTL_HASH_LITE<int, DCALC_PER_CORNER_TIMING_ARCS>& map) {
    // Lives for the whole map and is shared by all calls of the callback, which is how a value in
    // one arc set is recognised again in a later one.
    std::set<const DCALC_TIMING_DELAY_TYPE*> owned;
    map.xfr_entries(segment.segment(), [&segment, &owned](DCALC_PER_CORNER_TIMING_ARCS& arcs) {
        if (segment.is_writing()) {
            arcs << segment.segment();
            return;
        }
        try {
            arcs << segment.segment();
        } catch (...) {
            // A read that stops inside the arc set leaves what it read to the teardown.
            clear_values_of_other_arc_sets(arcs, owned);
            // The original error goes on after the clearing. Without the clearing, an arc set read
            // only in part could still share values with an earlier one, and the teardown would
            // delete them twice.
            throw;
        }
        // The later references are already cleared when the error is raised, so refusing the
        // archive leaves arc sets that can be torn down as usual.
        if (clear_values_of_other_arc_sets(arcs, owned)) pdb_internal_error("%s", "a delay value of two arc sets");
    });
}

}  // namespace

void operator<<(DCALC_PDB_LINK_PAIR& pair, PDB_SEGMENT& segment) {
    segment.begin_object(s_LINK_PAIR_thunk, &pair);
    segment.set_member("m_fanout", __LINE__);
    segment.xfr_int32(&pair.m_fanout);
    segment.set_member("m_fanin", __LINE__);
    segment.xfr_int32(&pair.m_fanin);
    segment.end_object();
}
void operator<<(DCALC_PDB_LINK_MAP& map, PDB_SEGMENT& segment) { xfr_link_map(segment, map); }
void operator<<(DCALC_PDB_STORED_EDGE_INFO& edge, PDB_SEGMENT& segment) {
    xfr_stored_edge(segment, s_STORED_EDGE_INFO_thunk, edge);
}
void operator<<(DCALC_PDB_STORED_EDGE_HANDLE& edge, PDB_SEGMENT& segment) {
    xfr_stored_edge(segment, s_STORED_EDGE_HANDLE_thunk, edge);
}
// The two graphs share xfr_graph and differ in the entries passed: one for the graph and one for
// its edges. Their link maps use the same entry.
void operator<<(DCALC_PDB_EDGE_GRAPH& graph, PDB_SEGMENT& segment) {
    xfr_graph(segment, s_EDGE_GRAPH_thunk, s_STORED_EDGE_INFO_thunk, graph);
}
void operator<<(DCALC_PDB_FULL_GRAPH& graph, PDB_SEGMENT& segment) {
    xfr_graph(segment, s_FULL_GRAPH_thunk, s_STORED_EDGE_HANDLE_thunk, graph);
}

void DCALC_TIMING_EDGE_PIN_ID::operator<<(PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    xfr_id(segment, "m_parent_inst", __LINE__, m_parent_inst);
    xfr_id(segment, "m_pin", __LINE__, m_pin);
    segment.end_object();
}

void DCALC_TIMING_EDGE_RELATIVE_HANDLE::operator<<(PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    // The name on the segment is m_instance_id, while the field is m_instance.
    xfr_id(segment, "m_instance_id", __LINE__, m_instance);
    xfr_id(segment, "m_edge_id", __LINE__, m_edge_id);
    segment.end_object();
}

void DCALC_TIMING_EDGE_INFO::operator<<(PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_unateness", __LINE__);
    segment.xfr_enum8(&m_unateness);
    PDB_XFR_MEMBER(segment, m_timing_type);
    PDB_XFR_MEMBER(segment, m_allow_half_unate);
    segment.end_object();
}

void DCALC_TIMING_EDGE_MANAGER::DCALC_EDGE_KEY::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_d", __LINE__);
    segment.xfr_bytes(m_d, sizeof(m_d));
    segment.end_object();
}

void DCALC_TIMING_PIN_INFO::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    xfr_id(segment, "m_id", __LINE__, m_id);
    PDB_XFR_MEMBER(segment, m_pin_type);
    segment.set_member("m_liberty_pin", __LINE__);
    // The flags are passed by value with a width of one bit, and the returned value is assigned
    // back in both directions. No pointer to a flag is needed, which matters for a bit-field
    // because its address cannot be taken.
    m_liberty_pin = segment.xfr_bitfield(m_liberty_pin, 1) != 0;
    segment.set_member("m_driver_pin", __LINE__);
    m_driver_pin = segment.xfr_bitfield(m_driver_pin, 1) != 0;
    segment.set_member("m_receiver_pin", __LINE__);
    m_receiver_pin = segment.xfr_bitfield(m_receiver_pin, 1) != 0;
    segment.end_object();
}

void DCALC_TIMING_BLOCK_INSTANCE::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_block);
    PDB_XFR_MEMBER(segment, m_dir_derate);
    xfr_id(segment, "m_id", __LINE__, m_id);
    // The links to parent, child and first pin are ids and not pointers, so they need no repair
    // after reading. They do depend on the instances and pins keeping their numbering.
    xfr_id(segment, "m_parent", __LINE__, m_parent);
    xfr_id(segment, "m_child", __LINE__, m_child);
    xfr_id(segment, "m_first_child", __LINE__, m_first_child);
    xfr_id(segment, "m_first_pin", __LINE__, m_first_pin);
    segment.end_object();
}

void DCALC_TIMING_PIN_HANDLE::operator<<(PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    xfr_id(segment, "m_pin_inst_id", __LINE__, m_pin_inst_id);
    xfr_id(segment, "m_pin_id", __LINE__, m_pin_id);
    xfr_id(segment, "m_block_inst_id", __LINE__, m_block_inst_id);
    xfr_id(segment, "m_net_id", __LINE__, m_net_id);
    xfr_id(segment, "m_physical_pin_id", __LINE__, m_physical_pin_id);
    segment.set_member("m_logical", __LINE__);
    // These two flags take a whole byte each, unlike the single bits of DCALC_TIMING_PIN_INFO. The
    // two forms are not interchangeable in an archive.
    xfr_byte_flag(segment, m_logical);
    segment.set_member("m_on_constraint_path", __LINE__);
    xfr_byte_flag(segment, m_on_constraint_path);
    segment.end_object();
}

void DCALC_TIMING_EDGE_MANAGER::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    // The lookups are stored beside the graph and not rebuilt from it when reading. The three
    // members must therefore describe the same edges and nodes when they are written.
    PDB_XFR_MEMBER(segment.segment(), m_edge_id_lookup);
    PDB_XFR_MEMBER(segment.segment(), m_node_id_lookup);
    PDB_XFR_MEMBER(segment.segment(), m_edge_graph);
    segment.end_object();
}

void DCALC_TIMING_ARCS::BASIC_ATTRIBUTE_INFO::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment.segment(), m_sym);
    PDB_XFR_MEMBER(segment.segment(), m_values);
    segment.end_object();
}

void DCALC_TIMING_ARCS::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment.segment(), m_basic_attributes);
    PDB_XFR_MEMBER(segment.segment(), m_bitvec_attributes);
    PDB_XFR_MEMBER(segment, m_basic_hash);
    PDB_XFR_MEMBER(segment, m_bitvec_hash);
    PDB_XFR_MEMBER(segment.segment(), m_expression_library);
    PDB_XFR_MEMBER(segment.segment(), m_condition_sets);
    PDB_XFR_MEMBER(segment.segment(), m_mode_hash);
    PDB_XFR_MEMBER(segment, m_edge_data_map);
    segment.set_member("m_edge_data_transition", __LINE__);
    const int index = segment.m_element_index;
    // The two bool vectors share one member name and are told apart by the element index, 0 and 1.
    // The index found on entry is put back afterwards.
    for (int t = 0; t < 2; ++t) {
        segment.m_element_index = t;
        ktl_bool_vector_xfr(segment, m_edge_data_transition[t]);
    }
    segment.m_element_index = index;
    segment.end_object();
}

void DCALC_TIMING_BLOCK_INFO::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_modules);
    PDB_XFR_MEMBER(segment.segment(), m_sub_instances);
    PDB_XFR_MEMBER(segment.segment(), m_attribute_to_sub_module_set);
    PDB_XFR_MEMBER(segment, m_edge_manager);
    xfr_id(segment, "m_id", __LINE__, m_id);
    PDB_XFR_MEMBER(segment, m_timing_arcs);
    PDB_XFR_MEMBER(segment.segment(), m_pins);
    PDB_XFR_MEMBER(segment.segment(), m_input_pins);
    PDB_XFR_MEMBER(segment.segment(), m_output_pins);
    PDB_XFR_MEMBER(segment, m_liberty_module);
    segment.end_object();
}

void DCALC_TIMING_MODULES::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_bcm_top_module);
    PDB_XFR_MEMBER(segment.segment(), m_bcm_timing_modules);
    if (segment.is_reading()) {
        // The model owns each module once: a map that names one module twice
        // is no map this class writes (the model's teardown still deletes
        // each module once).
        std::vector<DCALC_TIMING_BLOCK_INFO*> modules;
        // Null modules are left out, so several names may map to none. The top module is not
        // included, and a module that is both the top and in the map once is therefore accepted.
        // The check runs before the instances and the graph are read.
        for (const auto& entry : m_bcm_timing_modules) {
            if (entry.second != nullptr) modules.push_back(entry.second);
        }
        std::sort(modules.begin(), modules.end());
        if (std::adjacent_find(modules.begin(), modules.end()) != modules.end()) {
            pdb_internal_error("%s", "a module listed twice");
        }
    }
    segment.set_member("m_instances", __LINE__);
    xfr_objects(segment, m_instances, static_cast<const DCALC_TIMING_BLOCK_INSTANCE*>(nullptr),
                [&](DCALC_TIMING_BLOCK_INSTANCE& instance) { instance << segment; });
    PDB_XFR_MEMBER(segment.segment(), m_instances_of_block);
    PDB_XFR_MEMBER(segment, m_instance_name_db);
    segment.set_member("m_pin_instances", __LINE__);
    // The handle's form takes another segment type than the instance's form, and this is why
    // segment.segment() is passed on here and not in the call above.
    xfr_objects(segment, m_pin_instances, static_cast<const DCALC_TIMING_PIN_HANDLE*>(nullptr),
                [&](DCALC_TIMING_PIN_HANDLE& handle) { handle << segment.segment(); });
    PDB_XFR_MEMBER(segment.segment(), m_full_graph);
    PDB_XFR_MEMBER(segment, m_num_net_ids);
    PDB_XFR_MEMBER(segment.segment(), m_observable_ports);
    PDB_XFR_MEMBER(segment, m_default_capacitive_decoupling_factor);
    PDB_XFR_MEMBER(segment, m_sw_atom_type);
    PDB_XFR_MEMBER(segment, m_family);
    PDB_XFR_MEMBER(segment, m_release_tag);
    PDB_XFR_MEMBER(segment, m_built_model_key);
    PDB_XFR_MEMBER(segment.segment(), m_unused_liberty_cells);
    PDB_XFR_MEMBER(segment, m_bcm_traits);
    xfr_id(segment, "m_top_level_instance_id", __LINE__, m_top_level_instance_id);
    // Reading this member also rebuilds its index from ids to texts, so the index is ready when
    // the model's object is closed.
    PDB_XFR_MEMBER(segment, m_string_database);
    segment.end_object();
}

void DCALC_PER_CORNER_TIMING_MODULES::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_model_name);
    PDB_XFR_MEMBER(segment, m_common_model_name);
    PDB_XFR_MEMBER(segment, m_common_model_key);
    segment.set_member("m_per_corner_timing_arcs", __LINE__);
    // Uses the helper instead of the general map transfer, because arc sets own their delay values
    // and sharing between two corner entries has to be found while the map is read.
    xfr_arcs_map(segment, m_per_corner_timing_arcs);
    PDB_XFR_MEMBER(segment, m_net_manager);
    PDB_XFR_MEMBER(segment, m_vcc);
    segment.end_object();
}
