/*
 * Compares, stores and locates the mapping databases and the settings they hold. Equality descends
 * through the nested containers with one overloaded comparison that picks its method by container
 * type, down to symbols, paths and bits. The stream operators run one sequence for both writing
 * and reading, so the order of their steps is the archive's layout, and a value read back is given
 * its shape before its content is transferred. The file name functions build paths in the folder
 * of the device's base device; only the SQLite name can be redirected by a setting, and only that
 * redirected file is tested for existence.
 */
#include "db/u2b2_generic/u2b2_generic_database_impl.h"

#include <cstring>
#include <string>
#include <utility>

#include "db/u2b2_generic/u2b2_generic_check.h"
#include "db/u2b2_generic/u2b2_generic_sql_database.h"
#include "db/u2b2_generic/u2b2_generic_utils.h"
#include "ktl/ktl_bool_vector_pdb.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dev_path.h"
#include "platform/dev/dstr.h"
#include "platform/fio/fio_file_system.h"
#include "platform/fio/fio_path.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_stl.h"

#define U2B2_GENERIC_SOURCE_UNIT "db/u2b2_generic/u2b2_generic_database_impl"

namespace U2B2_GENERIC {
namespace {

// The family is taken from the resolved device, not from the argument, so that folder and family
// belong to the same device. The path is only built here; callers learn nothing about whether the
// file exists.
std::string device_level_path(DEV_DEVICE_ENUM device, const std::string& file_name) {
    const DEV_DEVICE_ENUM used = UTILS::get_base_device_or_self(device);
    FIO_PATH path;
    DEV_PATH::build_device_level_file_path(dev_get_family_of_device(used), used, file_name, path, false);
    return path.fullpath();
}

bool same_bits(const KTL_BOOL_VECTOR& a, const KTL_BOOL_VECTOR& b) {
    // Equal sizes are needed before the loop, which tests both vectors at every index of `a`.
    if (a.size() != b.size()) return false;
    for (std::uint32_t i = 0; i < a.size(); ++i) {
        if (a.test(i) != b.test(i)) return false;
    }
    return true;
}

// Values compare by alternative and content; an empty value equals only an
// empty one.
bool same_value(const FULL_BCM_SETTING::VALUE& a, const FULL_BCM_SETTING::VALUE& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a.has_value()) return true;
    // The alternatives must match before std::get reads `b` by the index of `a`; a mismatch there
    // would throw std::bad_variant_access.
    if (a->index() != b->index()) return false;
    if (a->index() == 0) return std::get<0>(*a) == std::get<0>(*b);
    return same_bits(std::get<1>(*a), std::get<1>(*b));
}

// Hash maps: the same size and every key of `b` in `a` with an equal value,
// whatever the iteration order. Ordered maps and vectors compare in order.
template <class T>
bool same(const T& a, const T& b);

// Keys are unique, so with equal sizes and every key of `b` found in `a`, `a` can have no key of
// its own left over.
template <class K, class V>
bool same_hash_map(const std::unordered_map<K, V>& a, const std::unordered_map<K, V>& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [key, value] : b) {
        const auto it = a.find(key);
        if (it == a.end() || !same(it->second, value)) return false;
    }
    return true;
}

template <class K, class V>
bool same_ordered_map(const std::map<K, V>& a, const std::map<K, V>& b) {
    if (a.size() != b.size()) return false;
    // Only `ia` is tested for the end; the size check above guarantees that `ib` gets there at the
    // same step.
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
        if (!(ia->first == ib->first) || !same(ia->second, ib->second)) return false;
    }
    return true;
}

template <class V>
bool same_vector(const std::vector<V>& a, const std::vector<V>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!same(a[i], b[i])) return false;
    }
    return true;
}

// These traits let same() choose a comparison at compile time. The choice repeats at each level:
// m_unused_attributes goes from hash map to ordered map to vector, and ends at the == of
// FULL_BCM_SETTING. A container type without a trait would fall through to its own ==.
template <class T>
struct IS_HASH_MAP : std::false_type {};
template <class K, class V>
struct IS_HASH_MAP<std::unordered_map<K, V>> : std::true_type {};
template <class T>
struct IS_ORDERED_MAP : std::false_type {};
template <class K, class V>
struct IS_ORDERED_MAP<std::map<K, V>> : std::true_type {};
template <class T>
struct IS_VECTOR : std::false_type {};
template <class V>
struct IS_VECTOR<std::vector<V>> : std::true_type {};

template <class T>
bool same(const T& a, const T& b) {
    if constexpr (IS_HASH_MAP<T>::value) {
        return same_hash_map(a, b);
    } else if constexpr (IS_ORDERED_MAP<T>::value) {
        return same_ordered_map(a, b);
    } else if constexpr (IS_VECTOR<T>::value) {
        return same_vector(a, b);
    } else {
        return a == b;
    }
}

// A symbol read where a configuration-block symbol belongs: one of another
// namespace is the archive's fault and ends the read as a corrupt archive.
BCM_SYMBOL stored_bcm_symbol(KSYM symbol) {
    const KSYM bcm = BCM_SYMBOL::get_namespace_symbol();
    // A null symbol passes this test and is stored as it is, so an empty name survives the round
    // trip.
    if (!symbol.is_null() && (symbol.is_namespace() || symbol.get_namespace() != bcm)) {
        pdb_internal_error("Symbol %s does not belong to namespace %s", symbol.get_full_name().c_str(), bcm.cname());
    }
    return BCM_SYMBOL(symbol);
}

}  // namespace

// ---------------------------------------------------------------- items and settings

PATH_AND_NAME::PATH_AND_NAME(const KSYM_PATH& path, const std::string& text) : sub_path(path) {
    // For "sub/mode" the first "/" is at 3: "sub" joins the path, start becomes 4, and no further
    // "/" is found, so "mode" is the name. Empty pieces are kept: "a//b" adds a and an empty
    // symbol to the path, and "a/" leaves an empty name. Text without "/" is the name alone.
    std::string::size_type start = 0;
    for (std::string::size_type end = text.find('/'); end != std::string::npos; end = text.find('/', start)) {
        sub_path.m_elements.push_back(BCM_SYMBOL(std::string_view(text).substr(start, end - start)));
        start = end + 1;
    }
    name = BCM_SYMBOL(std::string_view(text).substr(start));
}

void PATH_AND_NAME::operator<<(PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("sub_path", __LINE__);
    sub_path << segment;
    segment.set_member("KSYM", __LINE__);
    // The name travels as a plain KSYM so that, on reading, its namespace can be checked before it
    // becomes a BCM_SYMBOL.
    KSYM symbol = name;
    symbol << segment;
    if (segment.is_reading()) name = stored_bcm_symbol(symbol);
    segment.end_object();
}

bool FULL_BCM_SETTING::operator==(const FULL_BCM_SETTING& other) const {
    return attribute == other.attribute && same_value(value, other.value);
}

void FULL_BCM_SETTING::operator<<(PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("attribute", __LINE__);
    attribute << segment;
    segment.set_member("value", __LINE__);
    // On writing this flag comes from the value; on reading it is overwritten by the stored one,
    // and from then on it decides whether an alternative follows.
    bool is_set = value.has_value();
    segment.xfr(is_set);
    if (segment.is_reading()) {
        if (is_set) {
            // The optional must hold something before index() and std::get use it below.
            // Alternative 0 is a placeholder until the stored index is known.
            value.emplace(std::in_place_index<0>, BCM_SYMBOL());
        } else {
            value.reset();
        }
    }
    if (is_set) {
        std::uint32_t index = static_cast<std::uint32_t>(value->index());
        segment.set_member("val", __LINE__);
        segment.xfr_enum32(&index);
        if (segment.is_reading()) {
            if (index == 1) {
                // Switches the variant to the bit vector before its content is read; std::get<1>
                // would throw on the placeholder symbol.
                value->emplace<1>();
            } else if (index != 0) {
                pdb_internal_error("variant index %u out of range", index);
            }
        }
        if (index == 0) {
            segment.set_member("KSYM", __LINE__);
            KSYM symbol = std::get<0>(*value);
            symbol << segment;
            if (segment.is_reading()) *value = stored_bcm_symbol(symbol);
        } else {
            segment.set_member("a", __LINE__);
            ktl_bool_vector_xfr(segment, std::get<1>(*value));
        }
    }
    segment.end_object();
}

// ---------------------------------------------------------------- the database forms

void DATABASE::serialize(PDB_SEGMENT& segment) { *this << segment; }

// operator<< is not virtual, so the static type of *this selects it. Each form therefore needs its
// own override of serialize; with the inherited one, only the empty base part would be
// transferred.
void DATABASE_IMPL_IOSS::serialize(PDB_SEGMENT& segment) { *this << segment; }

// A database of the other form gives a null pointer here and compares unequal.
bool DATABASE_IMPL_IOSS::operator==(const DATABASE& other) const {
    const DATABASE_IMPL_IOSS* o = other.dynamic_cast_to_DATABASE_IMPL_IOSS();
    if (o == nullptr) return false;
    return m_atom_basic_type == o->m_atom_basic_type && m_atom_type == o->m_atom_type && m_bcm_type == o->m_bcm_type &&
           same(m_attributes, o->m_attributes) && same(m_unused_attributes, o->m_unused_attributes) &&
           same(m_ports, o->m_ports) && same(m_blocks, o->m_blocks);
}

void DATABASE_IMPL_IOSS::operator<<(PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("DATABASE", __LINE__);
    DATABASE::operator<<(segment);
    // The members are transferred in this order in both directions, after the base part. A member
    // added to the class must be added here, and to operator== above, or it is lost in the archive
    // or ignored in comparisons.
    PDB_XFR_MEMBER(segment, m_atom_basic_type);
    PDB_XFR_MEMBER(segment, m_atom_type);
    PDB_XFR_MEMBER(segment, m_bcm_type);
    PDB_XFR_MEMBER(segment, m_attributes);
    PDB_XFR_MEMBER(segment, m_unused_attributes);
    PDB_XFR_MEMBER(segment, m_ports);
    PDB_XFR_MEMBER(segment, m_blocks);
    segment.end_object();
}

// Defined here and not in the header, where SQL_DATABASE is only declared: destroying the
// unique_ptr needs the complete type.
DATABASE_IMPL_CDFI::DATABASE_IMPL_CDFI() = default;
DATABASE_IMPL_CDFI::~DATABASE_IMPL_CDFI() = default;

void DATABASE_IMPL_CDFI::serialize(PDB_SEGMENT& segment) { *this << segment; }

bool DATABASE_IMPL_CDFI::operator==(const DATABASE& other) const {
    const DATABASE_IMPL_CDFI* o = other.dynamic_cast_to_DATABASE_IMPL_CDFI();
    return o != nullptr && m_name == o->m_name;
}

void DATABASE_IMPL_CDFI::operator<<(PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("DATABASE", __LINE__);
    DATABASE::operator<<(segment);
    segment.end_object();
}

// ---------------------------------------------------------------- file names

std::string DATABASE_IMPL_IOSS::get_json_filename(DEV_DEVICE_ENUM device, KSYM name) {
    return device_level_path(device, std::string(name.cname()) + "_atom2bcm_map.json");
}

std::string DATABASE_IMPL_IOSS::get_pdb_filename(DEV_DEVICE_ENUM device, KSYM name) {
    return device_level_path(device, std::string(name.cname()) + "_atom2bcm_map");
}

std::string DATABASE_IMPL_IOSS::get_pdb_filename(DEV_DEVICE_ENUM device) const {
    // The name uses the base device as the folder does, so devices sharing a base share one file.
    // m_atom_basic_type must be set before the call, since it is part of the name.
    const DEV_DEVICE_ENUM base = UTILS::get_base_device_or_self(device);
    return device_level_path(device,
                             std::string(dstr_get_debug_string(base)) + "_" + m_atom_basic_type.cname() + "_u2b2");
}

std::string DATABASE_IMPL_CDFI::get_sql_filename(DEV_DEVICE_ENUM device, KSYM name) {
    const std::string file_name = "u2b2_generic_" + std::string(name.cname()) + "_sql.db";
    const std::string device_path = device_level_path(device, file_name);
    const std::string custom = cfg_get_value("u2b2_generic_sql_json_db_custom_path");
    // An empty setting selects the device's own folder, and that path is returned untested. With
    // the setting "/maps" and a map named x, the result is "/maps/u2b2_generic_x_sql.db".
    if (custom.empty()) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Using U2B JSON SQL DB: %s", device_path.c_str());
        return device_path;
    }
    const std::string full_custom_path = custom + "/" + file_name;
    msg_vdebug_impl(MSG_D_LEVEL_2, "Using U2B JSON SQL DB: %s", full_custom_path.c_str());
    // The path is logged before this check, so the debug output shows which file was looked for
    // when the check fails.
    U2B2_GENERIC_CHECK(FIO_FILE_SYSTEM::exists(full_custom_path), "FIO_FILE_SYSTEM::exists(full_custom_path)");
    return full_custom_path;
}

}  // namespace U2B2_GENERIC
