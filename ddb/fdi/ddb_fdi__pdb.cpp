// Registration of the family-information library's persistence entries and
// the project-database form of the timing-model body and its value types.
//
// Each persisted class's entry is built from the table ddb_fdi__pdb.def
// while the library is loaded, in the table's order, after the library's
// memory-service initializer, and removed again among the static
// destructors at exit. Records of other libraries that a stored body may
// reach get private entries of this library (internal linkage).
//
// Every form below opens its object with its class's entry, transfers the
// members in order (each named on the segment first) and closes the object;
// the same steps run in both directions. Collections go through
// platform/pdb/pdb_stl.h, which checks each count against the bytes left
// before anything is sized; a hash that repeats a key ends the read.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <typeinfo>

#include "ddb/fdi/fdi_timing_model_body.h"
#include "kgl/kgl_null_data.h"
#include "ktl/ktl_bool_vector_pdb.h"
#include "platform/cfg/cfg_ini.h"
#include "platform/dygr/dygr_place_records.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/dygr/dygr_timing_records.h"
#include "platform/ksym/ksym_path.h"
#include "platform/kspc/kspc_values_pdb.h"
#include "platform/mem/mem_initializer.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_stl.h"
#include "platform/pdb/pdb_thunk.h"
#include "tsm/tdb/tapi_timing_edge_delays.h"
#include "tsm/tdb/tdb_re_hop_delays.h"

#define FDI_PDB_UNIT "ddb/fdi/ddb_fdi__pdb"

namespace {
// Before the first entry.
MEM_INITIALIZER s_mem_initializer("FDI_DATA");
// The timing builder's setting object; this unit does not read it.
CFG_INI_BOOL s_allow_hidden_speedgrades("sta_allow_hidden_speedgrades", false);
}  // namespace

#define FDI_PDB_CLASS(ENTRY, CLASS, PARENT, CLASS_ID, VIRTUAL_BASE)                                                  \
    const ENTRY<CLASS> CLASS::s_thunk(&PARENT::s_thunk, CLASS_ID, false, VIRTUAL_BASE, typeid(CLASS), sizeof(CLASS), \
                                      "FDI_DATA", FDI_PDB_UNIT, __LINE__);
#define FDI_PDB_PRIVATE_CLASS(NAME, ENTRY, CLASS, CLASS_ID, VIRTUAL_BASE)                                         \
    [[maybe_unused]] static const ENTRY<CLASS> s_##NAME##_thunk(&s_##NAME##_thunk, CLASS_ID, false, VIRTUAL_BASE, \
                                                                typeid(CLASS), sizeof(CLASS), "FDI_DATA",         \
                                                                FDI_PDB_UNIT, __LINE__);
#define FDI_PDB_DYGR_CLASS(CLASS, CLASS_ID)                                                                          \
    static const PDB_CLASS_THUNK<CLASS> s_##CLASS##_thunk(&s_##CLASS##_thunk, CLASS_ID, false, false, typeid(CLASS), \
                                                          sizeof(CLASS), "FDI_DATA", FDI_PDB_UNIT, __LINE__);        \
    [[maybe_unused]] static const bool s_##CLASS##_named = (dygr_pdb_set_entry<CLASS>(s_##CLASS##_thunk), true);
#define FDI_PDB_KSPC_CLASS(CLASS, CLASS_ID)                                                                          \
    static const PDB_CLASS_THUNK<CLASS> s_##CLASS##_thunk(&s_##CLASS##_thunk, CLASS_ID, false, false, typeid(CLASS), \
                                                          sizeof(CLASS), "FDI_DATA", FDI_PDB_UNIT, __LINE__);        \
    [[maybe_unused]] static const bool s_##CLASS##_named = (kspc_pdb_set_entry<CLASS>(s_##CLASS##_thunk), true);
#include "ddb/fdi/ddb_fdi__pdb.def"
#undef FDI_PDB_KSPC_CLASS
#undef FDI_PDB_DYGR_CLASS
#undef FDI_PDB_PRIVATE_CLASS
#undef FDI_PDB_CLASS

namespace {
using DDB_SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>;

// A BCM-data symbol under "KSYM"; a stored symbol of another namespace is
// no body this library wrote.
void xfr_bcm_symbol(DDB_SEGMENT& segment, KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>& symbol) {
    KSYM sym = symbol.get_symbol();
    segment.set_member("KSYM", __LINE__);
    sym << segment.segment();
    if (segment.is_reading()) {
        const KSYM ns = KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>::get_namespace_symbol();
        if (!sym.is_null() && sym.get_namespace() != ns)
            pdb_internal_error("Symbol %s does not belong to namespace %s", sym.get_full_name().c_str(),
                               ns.get_full_name().c_str());
        symbol = KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>(sym);
    }
}

void xfr_element_kind(DDB_SEGMENT& segment, const char* name, int line, DEV_ELEMENT_ENUM& kind) {
    segment.set_member(name, line);
    segment.xfr_enum16(&kind);
}
}  // namespace

// ---------------------------------------------------------------- value types
void FDI_DELAY::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_delay_values", __LINE__);
    segment.xfr_bytes(m_delay_values.data(), sizeof m_delay_values);
    segment.end_object();
}

void FDI_CELL_DELAY::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_delay_values", __LINE__);
    segment.xfr_bytes(m_delay_values.data(), sizeof m_delay_values);
    segment.set_member("m_unateness", __LINE__);
    segment.xfr_int8(&m_unateness);
    segment.end_object();
}

void POSITION_FRAGGING_RATIOS::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("rise", __LINE__);
    segment.xfr_float(&rise);
    segment.set_member("fall", __LINE__);
    segment.xfr_float(&fall);
    segment.end_object();
}

void FDI_DRIVER_TYPE_WRAPPER::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_model_id", __LINE__);
    segment.xfr_int16(&m_model_id);
    segment.set_member("m_is_kspc_id", __LINE__);
    segment.xfr_bool(&m_is_kspc_id);
    segment.end_object();
}

void FDI_SWITCH_ID::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_src_id", __LINE__);
    segment.xfr_int32(&m_src_id);
    segment.set_member("m_dst_id", __LINE__);
    segment.xfr_int32(&m_dst_id);
    segment.set_member("m_driver", __LINE__);
    m_driver << segment;
    segment.end_object();
}

void FDI_ELEMENT_PAIR::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    DYGR_ELEM_PAIR pair{first, second};
    pair << segment;
    first = pair.first;
    second = pair.second;
}

void FDI_WIRE_CLASSIFICATION::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, id);
    PDB_XFR_MEMBER(segment, num_nodes);
    xfr_element_kind(segment, "wire_type", __LINE__, wire_type);
    PDB_XFR_MEMBER(segment, length);
    PDB_XFR_MEMBER(segment, rc);
    PDB_XFR_MEMBER(segment, drivers);
    PDB_XFR_MEMBER(segment, index);
    PDB_XFR_MEMBER(segment, x_loc);
    PDB_XFR_MEMBER(segment, y_loc);
    segment.set_member("special_column_wire", __LINE__);
    segment.xfr_int32(&special_column_wire);
    xfr_element_kind(segment, "top_level_place_blk_type", __LINE__, top_level_place_blk_type);
    PDB_XFR_MEMBER(segment, is_preferred_length);
    PDB_XFR_MEMBER(segment, gaps_between_tap_points);
    PDB_XFR_MEMBER(segment, wire_fragging_classes_list);
    PDB_XFR_MEMBER(segment, delay_adjustment_factor);
    PDB_XFR_MEMBER(segment, directions);
    segment.set_member("special_settings", __LINE__);
    ktl_bool_vector_xfr(segment, special_settings);
    xfr_bcm_symbol(segment, bcm_block_type);
    xfr_bcm_symbol(segment, bcm_setting_name);
    xfr_bcm_symbol(segment, bcm_setting_value);
    segment.end_object();
}

void FDI_WIRE_FRAGGING_CLASSIFICATION::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, id);
    PDB_XFR_MEMBER(segment, num_nodes);
    xfr_element_kind(segment, "wire_type", __LINE__, wire_type);
    PDB_XFR_MEMBER(segment, length);
    PDB_XFR_MEMBER(segment, gaps_between_tap_points);
    PDB_XFR_MEMBER(segment, base_wcid);
    segment.set_member("special_settings", __LINE__);
    ktl_bool_vector_xfr(segment, special_settings);
    segment.end_object();
}

// ---------------------------------------------------------------- the models
const PDB_VIRTUAL_THUNK_INFO* FDI_TIMING_MODEL::pdb_thunk_info() const { return &s_thunk; }

void FDI_TIMING_MODEL::serialize(PDB_SEGMENT& segment) { *this << segment; }

// The base part stores nothing of its own.
void FDI_TIMING_MODEL::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.end_object();
}

const PDB_VIRTUAL_THUNK_INFO* FDI_TIMING_MODEL_BODY::pdb_thunk_info() const { return &s_thunk; }

void FDI_TIMING_MODEL_BODY::serialize(PDB_SEGMENT& segment) { *this << segment; }

void FDI_TIMING_MODEL_BODY::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    // Reading replaces the tables (once it is done, however it ends);
    // writing leaves them as they are, and other threads may query meanwhile.
    struct READ_DONE {
        FDI_TIMING_MODEL_BODY& body;
        bool reading;
        ~READ_DONE() {
            if (reading) body.tables_changed();
        }
    } const read_done{*this, segment.is_reading()};
    segment.begin_object(s_thunk, this);
    segment.set_member("FDI_TIMING_MODEL", __LINE__);
    FDI_TIMING_MODEL::operator<<(segment);
    PDB_XFR_MEMBER(segment, m_wire_class_info);
    PDB_XFR_MEMBER(segment, m_linear_delay_for_wire_class);
    PDB_XFR_MEMBER(segment, m_unateness_info_for_wc);
    PDB_XFR_MEMBER(segment, m_switch_delay);
    PDB_XFR_MEMBER(segment, m_positional_fragging_delays_by_wc);
    PDB_XFR_MEMBER(segment, m_is_ddb_fully_sampled);
    PDB_XFR_MEMBER(segment, m_is_fake_model);
    PDB_XFR_MEMBER(segment, m_linear_delay_for_element);
    PDB_XFR_MEMBER(segment, m_positional_fragging_delays);
    PDB_XFR_MEMBER(segment, m_fanout_delay);
    PDB_XFR_MEMBER(segment, m_average_fanout_delay);
    PDB_XFR_MEMBER(segment, m_re_based_switch_delay);
    PDB_XFR_MEMBER(segment, m_non_default_driver_delay);
    segment.set_member("m_scaling_factor_delays", __LINE__);
    m_scaling_factor_delays[0] << segment;
    segment.set_member("m_scaling_factor_delays", __LINE__);
    m_scaling_factor_delays[1] << segment;
    PDB_XFR_MEMBER(segment, m_gid_index_to_wc_map);
    PDB_XFR_MEMBER(segment, m_wire_fragging_class_info);
    PDB_XFR_MEMBER(segment, m_gid_index_to_wf_wc_id_map);
    PDB_XFR_MEMBER(segment, m_positional_fragging_delays_by_wf_wc);
    PDB_XFR_MEMBER(segment, m_cell_delay);
    segment.set_member("m_fdi_ddb_key", __LINE__);
    segment.xfr_bytes(m_fdi_ddb_key, sizeof m_fdi_ddb_key);
    // A key is a C string wherever it is used.
    if (segment.is_reading()) m_fdi_ddb_key[sizeof m_fdi_ddb_key - 1] = '\0';
    std::uint32_t family = static_cast<std::uint32_t>(m_device_user_family);
    segment.set_member("m_device_user_family", __LINE__);
    segment.xfr_enum32(&family);
    if (segment.is_reading()) m_device_user_family = static_cast<DEV_FAMILY_ENUM>(family);
    segment.set_member("m_fdi_debug_file_name", __LINE__);
    m_fdi_debug_file_name << segment;
    segment.end_object();
}

// ---------------------------------------------------------------- the stored form's files
// LZMA at preset 3, the preset of the project-database models.
void fdi_write_pdb_timing_model_body(const std::string& base_path, const FDI_TIMING_MODEL_BODY& body) {
    PDB_ARCHIVE archive;
    archive.open(base_path.c_str());
    pdb_write_ptr(archive, "", ".ddb", &pdb_xfr_ptr_func<PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>, FDI_TIMING_MODEL_BODY>,
                  static_cast<const void*>(&body), 32768, 3, CLW_COMPRESSION_DEFAULT);
    archive.close();
}

std::unique_ptr<FDI_TIMING_MODEL_BODY> fdi_read_pdb_timing_model_body(const std::string& base_path) {
    PDB_ARCHIVE archive;
    archive.open(base_path.c_str());
    FDI_TIMING_MODEL_BODY* read = nullptr;
    pdb_read_ptr(archive, "", ".ddb", &pdb_xfr_ptr_func<PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>, FDI_TIMING_MODEL_BODY>,
                 read, nullptr, FDI_PDB_UNIT, __LINE__, "FDI_DATA");
    archive.close();
    std::unique_ptr<FDI_TIMING_MODEL_BODY> body(read);
    // An archive whose root is null holds no model.
    if (body == nullptr) pdb_internal_error("%s", "the archive holds no timing model");
    // Tables that disagree are the archive's damage, refused before the
    // after-load steps meet them.
    const std::string problem = body->loaded_tables_problem();
    if (!problem.empty()) pdb_throw(pdb_corrupt_archive_errc(), base_path + ".ddb", problem);
    body->init_device_ptrs(true);
    body->post_pdb_read_operations();
    return body;
}
