// The stored forms of a finished body: the project-database form in the
// device folder (write_to_device_folder), and the binary form of the
// serialization library (write_to_file, load_timing_model_from_file).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// clang-format off
#include <boost/archive/binary_iarchive_impl.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/archive/archive_exception.hpp>
#include <boost/archive/impl/basic_binary_iarchive.ipp>
#include <boost/archive/impl/basic_binary_iprimitive.ipp>
#include <boost/archive/impl/archive_serializer_map.ipp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/split_free.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/utility.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/serialization/version.hpp>
#include <boost/serialization/tracking.hpp>
#include <boost/serialization/assume_abstract.hpp>
#include <boost/serialization/void_cast.hpp>
// clang-format on
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <streambuf>
#include <string>

#include "ddb/fdi/fdi_binary_archive.h"
#include "ddb/fdi/fdi_timing_model_body.h"
#include "platform/cfg/cfg.h"
#include "platform/cfg/cfg_ini.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dstr.h"
#include "platform/dev/dsym.h"
#include "platform/fio/fio_open.h"
#include "platform/gen/gen_string.h"
#include "platform/ksym/ksym.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_read_error.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/msg/velmora_error.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/ver/ver.h"
#include "platform/zoltra/zoltra_fmt.h"

#define FDI_SOURCE_UNIT "ddb/fdi/fdi_serialization"

namespace {
MEM_INITIALIZER s_mem_initializer("FDI_DATA");
CFG_INI_BOOL s_allow_hidden_speedgrades("sta_allow_hidden_speedgrades", false);

bool ends_with_ddb(const std::string& name) { return name.size() > 4 && name.compare(name.size() - 4, 4, ".ddb") == 0; }
}  // namespace

void FDI_TIMING_MODEL_BODY::write_to_device_folder(DEV_DEVICE_ENUM device, dat_timing_models kind,
                                                   DEV_TIMING_MODEL_ENUM corner, const std::string& file_name) const {
    // The archive goes into the device folder, where the loader looks for it.
    const auto [prefix, suffix] = get_fdi_file_details(device, kind, corner, true, "_fdi");
    if (cfg_is_on("fdi_print_echo_files", false)) dump_data_to_debug_file(suffix);
    std::string name = prefix;
    if (!file_name.empty()) {
        name = file_name;
        if (ends_with_ddb(name)) {
            std::printf(
                "*** Warning a filename with .ddb extension was provided - pdb will automatically add this suffix "
                "**\n");
            std::fflush(stdout);
            name.resize(name.size() - 4);
        }
        msg_vdebug_impl(MSG_D_LEVEL_2, "Filename override provided: %s (original fn %s extension %s)", name.c_str(),
                        prefix.c_str(), suffix.c_str());
    }
    PDB_ARCHIVE archive;
    archive.open("");
    archive.open(name.c_str());
    const int level = cfg_get_int_value("ddb_compression_level", 7);
    msg_vdebug_impl(MSG_D_LEVEL_2, "Compression Level: %d", level);
    try {
        pdb_write_ptr(archive, file_name.empty() ? suffix.c_str() : "", ".ddb",
                      &pdb_xfr_ptr_func<PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>, FDI_TIMING_MODEL_BODY>,
                      static_cast<const void*>(this), 32768, level, CLW_COMPRESSION_LZMA);
    } catch (const VELMORA_EXCEPTION& e) {
        msg_post<VELMORA_ERRC>(e.get_error(), false, nullptr);
        archive.close();
        throw;
    }
    archive.close();
}

// ---------------------------------------------------------------- the binary form
// The bytes of a whole file, read through an in-memory stream buffer so
// that the archive always knows how many bytes are left.
struct FDI_FILE_BYTES {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
};

class FDI_MEMORY_STREAMBUF : public std::streambuf {
  public:
    explicit FDI_MEMORY_STREAMBUF(FDI_FILE_BYTES& bytes) {
        setg(bytes.data.get(), bytes.data.get(), bytes.data.get() + bytes.size);
    }
    // The next `n` bytes where they lie, consumed; at most in_avail().
    const char* take(std::size_t n) {
        char* at = gptr();
        setg(eback(), at + n, egptr());
        return at;
    }
};

// The binary input archive of the model files: boost's binary archive, with
// every stored count and string length checked against the bytes left.
class FDI_BINARY_IARCHIVE
    : public boost::archive::binary_iarchive_impl<FDI_BINARY_IARCHIVE, char, std::char_traits<char>> {
    using BASE = boost::archive::binary_iarchive_impl<FDI_BINARY_IARCHIVE, char, std::char_traits<char>>;
    friend class boost::archive::detail::interface_iarchive<FDI_BINARY_IARCHIVE>;
    friend class boost::archive::basic_binary_iarchive<FDI_BINARY_IARCHIVE>;
    friend class boost::archive::basic_binary_iprimitive<FDI_BINARY_IARCHIVE, char, std::char_traits<char>>;
    friend class boost::archive::load_access;

  public:
    explicit FDI_BINARY_IARCHIVE(FDI_MEMORY_STREAMBUF& sb, unsigned flags = 0) : BASE(sb, flags), m_bytes(sb) {
        init(flags);
    }

    // Bytes not yet read.
    std::size_t remaining() { return static_cast<std::size_t>(this->m_sb.in_avail()); }
    // A count of items of at least one byte each must fit in what is left.
    void require(std::uint64_t count) {
        if (count > remaining())
            boost::serialization::throw_exception(
                boost::archive::archive_exception(boost::archive::archive_exception::input_stream_error));
    }
    // The next `n` bytes in place in the file's bytes, which outlive the
    // archive, instead of a copy; a short stream is the archive exception.
    const unsigned char* take(std::uint64_t n) {
        require(n);
        return reinterpret_cast<const unsigned char*>(m_bytes.take(static_cast<std::size_t>(n)));
    }

    using BASE::load;
    // A stored truth value is one byte, 0 or 1; any other byte is damage,
    // not a value to read into a bool.
    void load(bool& t) {
        unsigned char byte = 0;
        this->load_binary(&byte, 1);
        if (byte > 1)
            boost::serialization::throw_exception(
                boost::archive::archive_exception(boost::archive::archive_exception::input_stream_error));
        t = byte != 0;
    }
    void load(std::string& s) {
        std::size_t length = 0;
        this->load(length);
        require(length);
        s.resize(length);
        if (length != 0) this->load_binary(s.data(), length);
    }

  protected:
    FDI_MEMORY_STREAMBUF& m_bytes;
    static constexpr int k_MAX_CLASS_ID = 64;
    template <class T>
    void load_override(T& t) {
        BASE::load_override(t);
    }
    // A model file stores a handful of class records, numbered from 0 in the
    // order they first appear: a number past them is damage (the base archive
    // would index its class table with it).
    void load_override(boost::archive::class_id_type& t) {
        BASE::load_override(t);
        const int id = static_cast<int>(t);
        if (id < -1 || id > k_MAX_CLASS_ID)
            boost::serialization::throw_exception(
                boost::archive::archive_exception(boost::archive::archive_exception::input_stream_error));
    }
    void load_override(boost::serialization::collection_size_type& t) {
        BASE::load_override(t);
        require(static_cast<std::uint64_t>(t));
    }
};

// clang-format off
namespace boost { namespace archive {
template class basic_binary_iprimitive<FDI_BINARY_IARCHIVE, char, std::char_traits<char>>;
template class basic_binary_iarchive<FDI_BINARY_IARCHIVE>;
template class binary_iarchive_impl<FDI_BINARY_IARCHIVE, char, std::char_traits<char>>;
template class detail::archive_serializer_map<FDI_BINARY_IARCHIVE>;
}}  // namespace boost::archive
// clang-format on
BOOST_SERIALIZATION_REGISTER_ARCHIVE(FDI_BINARY_IARCHIVE)
// Vectors and arrays of numbers as raw bytes, as the binary output archive writes them.
BOOST_SERIALIZATION_USE_ARRAY_OPTIMIZATION(FDI_BINARY_IARCHIVE)

BOOST_SERIALIZATION_ASSUME_ABSTRACT(FDI_TIMING_MODEL)
BOOST_CLASS_VERSION(FDI_TIMING_MODEL_BODY, 3)
BOOST_CLASS_VERSION(FDI_TIMING_MODEL, 0)
BOOST_CLASS_VERSION(FDI_WIRE_CLASSIFICATION, 2)
BOOST_CLASS_TRACKING(FDI_WIRE_CLASSIFICATION, boost::serialization::track_never)
BOOST_CLASS_VERSION(FDI_WIRE_FRAGGING_CLASSIFICATION, 1)

namespace {

// A bit vector: its bit count, then its words, raw.
template <class A>
void save_bits(A& ar, const KTL_BOOL_VECTOR& v) {
    const std::uint32_t n = v.size();
    ar.save_binary(&n, sizeof n);
    const std::uint32_t words = (n + 31u) / 32u;
    if (words != 0) ar.save_binary(v.words(), words * sizeof(std::uint32_t));
}
void load_bits(FDI_BINARY_IARCHIVE& ar, KTL_BOOL_VECTOR& v) {
    std::uint32_t n = 0;
    ar.load_binary(&n, sizeof n);
    // In 64 bits: a count near 2^32 has as many words as it says, which the
    // bytes left must hold before the vector is sized.
    const std::uint64_t words = (std::uint64_t(n) + 31u) / 32u;
    ar.require(words * sizeof(std::uint32_t));
    v = KTL_BOOL_VECTOR(n, false);
    for (std::uint64_t w = 0; w < words; ++w)
        ar.load_binary(&v.get_store(static_cast<std::uint32_t>(w)), sizeof(std::uint32_t));
}

std::string element_name(DEV_ELEMENT_ENUM kind) {
    return kind == DEV_ELEMENT_INVALID ? std::string() : std::string(dstr_get_debug_string(kind));
}

// An element kind from its stored name: 0 for none; an unknown name, or one
// that converts to 0, gives the generic kind.
DEV_ELEMENT_ENUM element_from_name(std::string name) {
    if (name.empty()) return DEV_ELEMENT_INVALID;
    gen_toupper(name);
    const KSYM ns = KSYM_SCOPED_SYMBOL<DEV_LOCATION_ELEMENT_NAMESPACE>::get_namespace_symbol();
    const KSYM sym = KSYM::get(ns, name);
    if (sym.is_null()) return dsym_get_generic_dev_element_enum();
    const boost::optional<DEV_ELEMENT_ENUM> kind =
        dsym_symbol_to_enum(KSYM_SCOPED_SYMBOL<DEV_LOCATION_ELEMENT_NAMESPACE>(sym));
    return kind && *kind != DEV_ELEMENT_INVALID ? *kind : dsym_get_generic_dev_element_enum();
}

KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> bcm_from_name(const std::string& name) {
    if (name.empty() || name == "NULL") return KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>();
    return KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>(name);
}

using ELEMENT_KIND_PAIR = std::pair<DEV_ELEMENT_ENUM, DEV_ELEMENT_ENUM>;

}  // namespace

namespace boost::serialization {

template <class A>
void serialize(A& ar, FDI_DELAY& d, unsigned) {
    ar&* reinterpret_cast<float(*)[8]>(d.m_delay_values.data());
}
template <class A>
void serialize(A& ar, FDI_CELL_DELAY& d, unsigned) {
    ar&* reinterpret_cast<float(*)[FDI_CELL_DELAY::NUM_VALUES]>(d.m_delay_values.data());
    std::int32_t u = d.m_unateness;
    ar& u;
    d.m_unateness = static_cast<std::uint8_t>(u);
}
template <class A>
void serialize(A& ar, POSITION_FRAGGING_RATIOS& r, unsigned) {
    ar& r.rise;
    ar& r.fall;
}
template <class A>
void serialize(A& ar, FDI_DRIVER_TYPE_WRAPPER& d, unsigned) {
    ar& d.m_model_id;
    ar& d.m_is_kspc_id;
}
template <class A>
void serialize(A& ar, FDI_SWITCH_ID& s, unsigned) {
    ar& s.m_src_id;
    ar& s.m_dst_id;
    ar& s.m_driver;
}
template <class A>
void serialize(A& ar, SERIALIZABLE_RE_COORD& c, unsigned) {
    ar& c.x;
    ar& c.y;
    ar& c.z;
    ar& c.index;
    c.type = DEV_ELEMENT_INVALID;
}
template <class A>
void serialize(A&, FDI_TIMING_MODEL&, unsigned) {}

template <class A>
void save(A& ar, const FDI_WIRE_CLASSIFICATION& w, unsigned) {
    ar << w.id << w.num_nodes << w.wire_type << w.length << w.rc << w.drivers << w.index << w.x_loc << w.y_loc
       << w.special_column_wire << w.is_preferred_length << w.gaps_between_tap_points << w.wire_fragging_classes_list
       << w.delay_adjustment_factor << w.directions;
    save_bits(ar, w.special_settings);
    for (const auto* s : {&w.bcm_block_type, &w.bcm_setting_name, &w.bcm_setting_value}) {
        const std::string name = s->get_symbol().is_null() ? std::string() : std::string(s->get_symbol().cname());
        ar << name;
    }
    FDI_CHECK(w.top_level_place_blk_type < dsym_get_generic_dev_element_enum(),
              ZOLTRA::fmt_sprintf("Invalid element %d", static_cast<int>(w.top_level_place_blk_type)));
    const std::string top = element_name(w.top_level_place_blk_type);
    ar << top;
}
template <class A>
void load(A& ar, FDI_WIRE_CLASSIFICATION& w, unsigned version) {
    ar >> w.id >> w.num_nodes >> w.wire_type >> w.length >> w.rc >> w.drivers >> w.index >> w.x_loc >> w.y_loc >>
        w.special_column_wire >> w.is_preferred_length >> w.gaps_between_tap_points >> w.wire_fragging_classes_list >>
        w.delay_adjustment_factor >> w.directions;
    if (version == 0) {
        std::int32_t dropped = 0;
        ar >> dropped;
        return;
    }
    load_bits(ar, w.special_settings);
    if (version < 2) return;
    for (auto* s : {&w.bcm_block_type, &w.bcm_setting_name, &w.bcm_setting_value}) {
        std::string name;
        ar >> name;
        *s = bcm_from_name(name);
    }
    std::string top;
    ar >> top;
    w.top_level_place_blk_type = element_from_name(top);
}

template <class A>
void save(A& ar, const FDI_WIRE_FRAGGING_CLASSIFICATION& w, unsigned) {
    ar << w.id << w.num_nodes << w.wire_type << w.length << w.gaps_between_tap_points << w.base_wcid;
    save_bits(ar, w.special_settings);
}
template <class A>
void load(A& ar, FDI_WIRE_FRAGGING_CLASSIFICATION& w, unsigned version) {
    ar >> w.id >> w.num_nodes >> w.wire_type >> w.length >> w.gaps_between_tap_points >> w.base_wcid;
    if (version >= 1) load_bits(ar, w.special_settings);
}

}  // namespace boost::serialization

// The coordinate list of a class in the collection form of the library
// (count, item version, the elements), the first element through the
// archive, which writes the type's information on its first occurrence, and
// the others, which carry none, as their raw 16-bit fields in one block:
// the same bytes, without a call per element.
template <class A>
void save(A& ar, const std::vector<SERIALIZABLE_RE_COORD>& v, unsigned) {
    const boost::serialization::collection_size_type count(v.size());
    ar << count;
    const boost::serialization::item_version_type item_version(
        boost::serialization::version<SERIALIZABLE_RE_COORD>::value);
    ar << item_version;
    if (v.empty()) return;
    ar << v.front();
    std::vector<std::uint16_t> raw;
    raw.reserve((v.size() - 1) * 4);
    for (std::size_t i = 1; i < v.size(); ++i) {
        raw.push_back(v[i].x);
        raw.push_back(v[i].y);
        raw.push_back(v[i].z);
        raw.push_back(v[i].index);
    }
    if (!raw.empty()) ar.save_binary(raw.data(), raw.size() * sizeof(std::uint16_t));
}

// What the reader makes of the same stored form: the first element, and the
// others' (x, y, z, index) quadruples where they lie in the file's bytes,
// which the routing graph resolves to gids a block at a time
// (DYGR_ROUTE_INFO::get_gids). It is a class of the archive as the vector
// is, with the same class information, so it reads the bytes written for a
// std::vector<SERIALIZABLE_RE_COORD>; it is used while the file's bytes live.
struct FDI_STORED_RE_COORDS {
    std::size_t count = 0;
    unsigned char first[8] = {};          // the first element's quadruple
    const unsigned char* rest = nullptr;  // count - 1 quadruples of 8 bytes
};

namespace boost::serialization {
template <class A>
void serialize(A& ar, FDI_STORED_RE_COORDS& v, unsigned) {
    static_assert(A::is_loading::value, "the stored coordinates are only read");
    collection_size_type count;
    ar >> count;
    item_version_type item_version(0);
    ar >> item_version;
    v = FDI_STORED_RE_COORDS();
    if (count == 0) return;
    SERIALIZABLE_RE_COORD first;
    ar >> first;
    const std::uint16_t xyzi[4] = {first.x, first.y, first.z, first.index};
    std::memcpy(v.first, xyzi, sizeof v.first);
    const std::uint64_t rest = static_cast<std::uint64_t>(count) - 1;
    v.rest = ar.take(rest * 4 * sizeof(std::uint16_t));
    v.count = static_cast<std::size_t>(count);
}
}  // namespace boost::serialization

BOOST_SERIALIZATION_SPLIT_FREE(FDI_WIRE_CLASSIFICATION)
BOOST_SERIALIZATION_SPLIT_FREE(FDI_WIRE_FRAGGING_CLASSIFICATION)

namespace {

// ---------------------------------------------------------------- gid maps and coordinates
void convert_gid_map_to_agnostic_re_coord(const FDI_TIMING_MODEL_BODY& body, const std::vector<int>& gid_map,
                                          std::vector<std::vector<SERIALIZABLE_RE_COORD>>& coords, int num_classes) {
    FDI_CHECK(body.m_route_info != nullptr, "m_route_info");
    coords.clear();
    if (gid_map.empty()) return;
    coords.resize(static_cast<std::size_t>(num_classes));
    int converted = 0;
    for (std::size_t i = 0; i < gid_map.size(); ++i) {
        const int w = gid_map[i];
        if (w == FDI_INVALID_WIRE_CLASS_ID) continue;
        FDI_CHECK(w >= 0 && w < num_classes, "wcid < num_wire_classes");
        FDI_CHECK((i & DYGR_DIE_INFO_BODY::DYGR_ROUTE_INFO_ELEMENT_MASK) == 0,
                  "(i & DYGR_DIE_INFO_BODY::DYGR_ROUTE_INFO_ELEMENT_MASK) == 0");
        const DYGR_ROUTE_ELEMENT* re = body.m_route_info->get_route_element(
            static_cast<unsigned>(i) | DYGR_DIE_INFO_BODY::DYGR_ROUTE_INFO_ELEMENT_MASK);
        FDI_CHECK(re != nullptr, "re");
        SERIALIZABLE_RE_COORD c;
        c.type = re->get_element_enum();
        c.x = static_cast<std::uint16_t>(re->get_x());
        c.y = static_cast<std::uint16_t>(re->get_y());
        c.z = static_cast<std::uint16_t>(re->get_z());
        c.index = static_cast<std::uint16_t>(re->get_index());
        coords[static_cast<std::size_t>(w)].push_back(c);
        ++converted;
    }
    msg_vdebug_impl(MSG_D_LEVEL_2, "[convert_gid_map_to_agnostic_re_coord] Converted %d nodes for writing to disk",
                    converted);
}

// The gid map of a file's coordinate lists, filled on all threads: true when
// every element names an element of the die and no element is named twice
// (the map then holds as many entries as the lists hold elements).
// Otherwise false, with the map in any state: the caller then fills it
// element by element, which reports the first fault in file order (a fault
// the threads meet in another order would name another element).
template <class CLASS>
bool fill_gid_map_in_parallel(const FDI_TIMING_MODEL_BODY& body, const std::vector<CLASS>& classes,
                              const std::vector<FDI_STORED_RE_COORDS>& coords, std::vector<int>& gid_map) {
    constexpr std::size_t k_BLOCK = 4096;
    struct BLOCK {
        std::size_t c;
        const unsigned char* xyzi;
        std::size_t n;
    };
    std::vector<BLOCK> blocks;
    for (std::size_t c = 0; c < classes.size(); ++c) {
        if (coords[c].count == 0) continue;
        blocks.push_back({c, coords[c].first, 1});
        for (std::size_t first = 0; first + 1 < coords[c].count; first += k_BLOCK)
            blocks.push_back({c, coords[c].rest + 8 * first, std::min(k_BLOCK, coords[c].count - 1 - first)});
    }
    const std::size_t count = gid_map.size();
    int* const map = gid_map.data();
    const DYGR_ROUTE_INFO& route_info = *body.m_route_info;
    std::atomic<bool> sound{true};
    // Isolated: loads run under the loader's lock, and a thread waiting here
    // must not take up an outer task that asks the loader for a model.
    tbb::this_task_arena::isolate([&] {
        tbb::parallel_for(
            tbb::blocked_range<std::size_t>(0, blocks.size()), [&](const tbb::blocked_range<std::size_t>& r) {
                DEV_GLOBAL_ID gids[k_BLOCK];
                for (std::size_t b = r.begin(); b != r.end() && sound.load(std::memory_order_relaxed); ++b) {
                    const BLOCK& block = blocks[b];
                    route_info.get_gids(classes[block.c].wire_type, block.xyzi, block.n, gids);
                    const int c = static_cast<int>(block.c);
                    for (std::size_t j = 0; j < block.n; ++j) {
                        const unsigned index = gids[j] & ~DYGR_DIE_INFO_BODY::DYGR_ROUTE_INFO_ELEMENT_MASK;
                        if (gids[j] == DEV_ILLEGAL_GLOBAL_ID || index >= count) {
                            sound.store(false, std::memory_order_relaxed);
                            break;
                        }
                        // Plain stores: an element named twice shows in the count below.
                        std::atomic_ref<int>(map[index]).store(c, std::memory_order_relaxed);
                    }
                }
            });
    });
    if (!sound.load()) return false;
    // Every element named once fills as many entries as there are elements.
    std::size_t elements = 0;
    for (const FDI_STORED_RE_COORDS& of_class : coords) elements += of_class.count;
    std::size_t filled = 0;
    for (std::size_t i = 0; i < count; ++i) filled += map[i] != FDI_INVALID_WIRE_CLASS_ID ? 1 : 0;
    return filled == elements;
}

template <class CLASS>
bool convert_agnostic_re_coords_to_gid_map(const FDI_TIMING_MODEL_BODY& body, const std::vector<CLASS>& classes,
                                           const std::vector<FDI_STORED_RE_COORDS>& coords, std::vector<int>& gid_map) {
    static const bool s_no_ie = cfg_is_on("fdi_do_not_ie_with_bad_data", true);
    FDI_CHECK(body.m_route_info != nullptr, "m_route_info");
    if (coords.empty()) {
        gid_map.clear();
        return true;
    }
    // What the file says is checked like the routing elements it names: with
    // fdi_do_not_ie_with_bad_data (default) a refusal of the file, else an
    // internal error.
    const auto bad_data = [](const char* check) {
        if (s_no_ie) throw std::runtime_error(check);
        FDI_FAIL(check);
    };
    if (coords.size() != classes.size()) bad_data("wcid_map.size() == wire_class_info.size()");
    msg_vdebug_impl(MSG_D_LEVEL_2, "Counting routing elements...");
    std::size_t count = 0;
    for (DEV_ELEMENT_ENUM kind : dsym_get_dev_element_enums())
        count += static_cast<std::size_t>(std::max(0, body.m_route_info->get_num_elements_of_kind(kind)));
    msg_vdebug_impl(MSG_D_LEVEL_2, "Applying data to a device with %d routing elements", static_cast<int>(count));
    FDI_CHECK(count != 0, "count != 0");
    gid_map.assign(count, FDI_INVALID_WIRE_CLASS_ID);
    int converted = 0;
    // The gids of a class come from the routing graph a block at a time.
    constexpr std::size_t k_BLOCK = 4096;
    DEV_GLOBAL_ID gids[k_BLOCK];
    int* const map = gid_map.data();
    const auto apply = [&](std::size_t c, const unsigned char* xyzi, std::size_t n) {
        const DEV_ELEMENT_ENUM k = classes[c].wire_type;
        for (std::size_t first = 0; first < n; first += k_BLOCK) {
            const std::size_t m = std::min(k_BLOCK, n - first);
            body.m_route_info->get_gids(k, xyzi + 8 * first, m, gids);
            // The map entries of a class lie all over the die: their reads start ahead.
            constexpr std::size_t k_AHEAD = 16;
            for (std::size_t j = 0; j < std::min(k_AHEAD, m); ++j) {
                const unsigned ahead = gids[j] & ~DYGR_DIE_INFO_BODY::DYGR_ROUTE_INFO_ELEMENT_MASK;
                if (ahead < count) __builtin_prefetch(map + ahead, 1);
            }
            for (std::size_t j = 0; j < m; ++j) {
                if (j + k_AHEAD < m) {
                    const unsigned ahead = gids[j + k_AHEAD] & ~DYGR_DIE_INFO_BODY::DYGR_ROUTE_INFO_ELEMENT_MASK;
                    if (ahead < count) __builtin_prefetch(map + ahead, 1);
                }
                const unsigned gid = gids[j];
                if (gid == 0xFFFFFFFFu) {
                    std::uint16_t rc[4];
                    std::memcpy(rc, xyzi + 8 * (first + j), sizeof rc);
                    const std::string text = ZOLTRA::fmt_sprintf(
                        "Unable to import routing element %s:X%dY%dZ%dI%d WCID %d - this datafile is not compatible "
                        "with the current device or build! It may be necessary to rebuild the cached datafile from "
                        "scratch.",
                        k == DEV_ELEMENT_INVALID || k >= dsym_get_generic_dev_element_enum() ? "Invalid"
                                                                                             : dstr_get_debug_string(k),
                        rc[0], rc[1], rc[2], rc[3], static_cast<int>(c));
                    msg_vdebug_impl(MSG_D_LEVEL_2, "%s", text.c_str());
                    if (s_no_ie) throw std::runtime_error("Unable to reload GID's");
                    FDI_FAIL(text);
                }
                const unsigned index = gid & ~DYGR_DIE_INFO_BODY::DYGR_ROUTE_INFO_ELEMENT_MASK;
                FDI_CHECK(index < count, ZOLTRA::fmt_sprintf("Index %u vs %u", index, static_cast<unsigned>(count)));
                if (map[index] != FDI_INVALID_WIRE_CLASS_ID) bad_data("gid_map[index] == FDI_INVALID_WIRE_CLASS_ID");
                map[index] = static_cast<int>(c);
                ++converted;
            }
        }
    };
    if (fill_gid_map_in_parallel(body, classes, coords, gid_map)) {
        for (const FDI_STORED_RE_COORDS& of_class : coords) converted += static_cast<int>(of_class.count);
    } else {
        // A file the parallel fill refused: the element-by-element fill, in
        // file order, finds the same first fault and reports it.
        std::fill(gid_map.begin(), gid_map.end(), FDI_INVALID_WIRE_CLASS_ID);
        for (std::size_t c = 0; c < classes.size(); ++c) {
            if (coords[c].count == 0) continue;
            apply(c, coords[c].first, 1);
            apply(c, coords[c].rest, coords[c].count - 1);
        }
    }
    msg_vdebug_impl(MSG_D_LEVEL_2, "[convert_agnostic_re_coords_to_gid_map] Converted %d nodes from disk", converted);
    return true;
}

// ---------------------------------------------------------------- the hashes
template <class A, class MAP, class KEY_OF>
void save_hash(A& ar, const MAP& map, KEY_OF key_of) {
    const auto n = static_cast<std::uint32_t>(map.size());
    ar.save_binary(&n, sizeof n);
    for (const auto& entry : map) {
        const auto pair = std::make_pair(key_of(entry.first), entry.second);
        ar << pair;
    }
}
template <class KEY, class MAP, class TO_KEY>
void load_hash(FDI_BINARY_IARCHIVE& ar, MAP& map, TO_KEY to_key) {
    std::uint32_t n = 0;
    ar.load_binary(&n, sizeof n);
    ar.require(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        std::pair<KEY, FDI_DELAY> pair;
        ar >> pair;
        map.insert_impl(to_key(pair.first), pair.second);
    }
}

ELEMENT_KIND_PAIR kinds_of(const FDI_ELEMENT_PAIR& p) { return {p.first, p.second}; }
FDI_ELEMENT_PAIR pair_of(const ELEMENT_KIND_PAIR& p) { return FDI_ELEMENT_PAIR{p.first, p.second}; }

std::vector<CDB_UNATENESS_ENUM> unateness_of(const std::vector<std::uint8_t>& v) {
    std::vector<CDB_UNATENESS_ENUM> out;
    out.reserve(v.size());
    for (std::uint8_t u : v) out.push_back(static_cast<CDB_UNATENESS_ENUM>(u));
    return out;
}

void debug(const char* what, const char* member) { msg_vdebug_impl(MSG_D_LEVEL_2, "%s%s", what, member); }

}  // namespace

namespace {
// The body the archive is reading on this thread. A read that fails part-way
// leaves the body it made neither freed nor handed out: the reader frees it.
thread_local FDI_TIMING_MODEL_BODY* t_body_in_construction = nullptr;
}  // namespace

namespace boost::serialization {

// The archive's construction of a body read through a pointer, noted so a
// failed read can free it.
template <class A>
void load_construct_data(A&, FDI_TIMING_MODEL_BODY* body, const unsigned int) {
    ::new (body) FDI_TIMING_MODEL_BODY();
    t_body_in_construction = body;
}

template <class A>
void save(A& ar, const FDI_TIMING_MODEL_BODY& b, unsigned) {
    const char* s = "Serializing ";
    msg_vdebug_impl(MSG_D_LEVEL_2, "Start serializing FDI_TIMING_MODEL_BODY");
    msg_vdebug_impl(MSG_D_LEVEL_2, "Serializing base");
    ar << boost::serialization::base_object<FDI_TIMING_MODEL>(b);
    debug(s, "m_device_user_family");
    const std::string family = b.m_device_user_family == DEV_FAMILY_INVALID
                                   ? std::string(dstr_get_debug_string(DEV_FAMILY_INVALID))
                                   : std::string(dstr_get_debug_string(b.m_device_user_family));
    ar << family;
    debug(s, "m_fdi_debug_file_name");
    ar << b.m_fdi_debug_file_name;
    debug(s, "m_is_ddb_fully_sampled");
    ar << b.m_is_ddb_fully_sampled;
    debug(s, "m_is_fake_model");
    ar << b.m_is_fake_model;
    debug(s, "m_wire_class_info");
    ar << b.m_wire_class_info;
    debug(s, "m_gid_index_to_wc_map");
    std::vector<std::vector<SERIALIZABLE_RE_COORD>> coords;
    convert_gid_map_to_agnostic_re_coord(b, b.m_gid_index_to_wc_map, coords,
                                         static_cast<int>(b.m_wire_class_info.size()));
    ar << coords;
    debug(s, "m_linear_delay_for_wire_class");
    ar << b.m_linear_delay_for_wire_class;
    debug(s, "m_fanout_delay");
    save_hash(ar, b.m_fanout_delay, kinds_of);
    debug(s, "m_unateness_info_for_wc");
    ar << unateness_of(b.m_unateness_info_for_wc);
    debug(s, "m_switch_delay");
    save_hash(ar, b.m_switch_delay, [](const FDI_SWITCH_ID& id) { return id; });
    debug(s, "m_positional_fragging_delays_by_wc");
    ar << b.m_positional_fragging_delays_by_wc;
    debug(s, "m_linear_delay_for_element");
    ar << b.m_linear_delay_for_element;
    debug(s, "m_positional_fragging_delays");
    ar << b.m_positional_fragging_delays;
    debug(s, "m_average_fanout_delay");
    ar << b.m_average_fanout_delay;
    debug(s, "m_re_based_switch_delay");
    save_hash(ar, b.m_re_based_switch_delay, kinds_of);
    debug(s, "m_non_default_driver_delay");
    ar << b.m_non_default_driver_delay;
    debug(s, "m_scaling_factor_delays");
    const auto& scaling = *reinterpret_cast<const std::vector<FDI_DELAY>(*)[2]>(b.m_scaling_factor_delays.data());
    ar << scaling;
    debug(s, "m_wire_fragging_class_info");
    ar << b.m_wire_fragging_class_info;
    debug(s, "m_gid_index_to_wf_wc_id_map");
    convert_gid_map_to_agnostic_re_coord(b, b.m_gid_index_to_wf_wc_id_map, coords,
                                         static_cast<int>(b.m_wire_fragging_class_info.size()));
    ar << coords;
    debug(s, "m_positional_fragging_delays_by_wf_wc");
    ar << b.m_positional_fragging_delays_by_wf_wc;
    debug(s, "m_cell_delay");
    ar << b.m_cell_delay;
    debug(s, "m_fdi_ddb_key");
    ar << b.m_fdi_ddb_key;
    debug(s, "m_lookahead_local_map");
    ar << b.m_lookahead_local_map;
    debug(s, "m_lookahead_local_data");
    ar << b.m_lookahead_local_data;
    msg_vdebug_impl(MSG_D_LEVEL_2, "Done");
}

template <class A>
void load(A& ar, FDI_TIMING_MODEL_BODY& b, unsigned version) {
    struct CHANGED {
        FDI_TIMING_MODEL_BODY& body;
        ~CHANGED() { body.tables_changed(); }
    } changed{b};
    const char* s = "Deserializing ";
    msg_vdebug_impl(MSG_D_LEVEL_2, "Start deserializing FDI_TIMING_MODEL_BODY");
    msg_vdebug_impl(MSG_D_LEVEL_2, "Deserializing base");
    ar >> boost::serialization::base_object<FDI_TIMING_MODEL>(b);
    debug(s, "m_device_user_family");
    if (version == 0) {
        std::int32_t family = 0;
        ar >> family;
        b.m_device_user_family = static_cast<DEV_FAMILY_ENUM>(family);
    } else {
        std::string family;
        ar >> family;
        b.m_device_user_family = dstr_get_dev_family_enum_by_string(family);
    }
    debug(s, "m_fdi_debug_file_name");
    ar >> b.m_fdi_debug_file_name;
    debug(s, "m_is_ddb_fully_sampled");
    ar >> b.m_is_ddb_fully_sampled;
    debug(s, "m_is_fake_model");
    ar >> b.m_is_fake_model;
    std::vector<FDI_STORED_RE_COORDS> coords;
    if (version < 3) {
        debug(s, "m_gid_index_to_wc_map");
        ar >> b.m_gid_index_to_wc_map;
    }
    debug(s, "m_wire_class_info");
    ar >> b.m_wire_class_info;
    if (version >= 3) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Deserializing wcid_map");
        ar >> coords;
        convert_agnostic_re_coords_to_gid_map(b, b.m_wire_class_info, coords, b.m_gid_index_to_wc_map);
    }
    debug(s, "m_linear_delay_for_wire_class");
    ar >> b.m_linear_delay_for_wire_class;
    debug(s, "m_fanout_delay");
    load_hash<ELEMENT_KIND_PAIR>(ar, b.m_fanout_delay, pair_of);
    debug(s, "m_unateness_info_for_wc");
    std::vector<CDB_UNATENESS_ENUM> unateness;
    ar >> unateness;
    b.m_unateness_info_for_wc.assign(unateness.begin(), unateness.end());
    debug(s, "m_switch_delay");
    load_hash<FDI_SWITCH_ID>(ar, b.m_switch_delay, [](const FDI_SWITCH_ID& id) { return id; });
    debug(s, "m_positional_fragging_delays_by_wc");
    ar >> b.m_positional_fragging_delays_by_wc;
    debug(s, "m_linear_delay_for_element");
    ar >> b.m_linear_delay_for_element;
    debug(s, "m_positional_fragging_delays");
    ar >> b.m_positional_fragging_delays;
    debug(s, "m_average_fanout_delay");
    ar >> b.m_average_fanout_delay;
    debug(s, "m_re_based_switch_delay");
    load_hash<ELEMENT_KIND_PAIR>(ar, b.m_re_based_switch_delay, pair_of);
    debug(s, "m_non_default_driver_delay");
    ar >> b.m_non_default_driver_delay;
    debug(s, "m_scaling_factor_delays");
    auto& scaling = *reinterpret_cast<std::vector<FDI_DELAY>(*)[2]>(b.m_scaling_factor_delays.data());
    ar >> scaling;
    debug(s, "m_wire_fragging_class_info");
    ar >> b.m_wire_fragging_class_info;
    debug(s, "m_gid_index_to_wf_wc_id_map");
    if (version < 3) {
        ar >> b.m_gid_index_to_wf_wc_id_map;
    } else {
        ar >> coords;
        convert_agnostic_re_coords_to_gid_map(b, b.m_wire_fragging_class_info, coords, b.m_gid_index_to_wf_wc_id_map);
    }
    debug(s, "m_positional_fragging_delays_by_wf_wc");
    ar >> b.m_positional_fragging_delays_by_wf_wc;
    debug(s, "m_cell_delay");
    ar >> b.m_cell_delay;
    debug(s, "m_fdi_ddb_key");
    ar >> b.m_fdi_ddb_key;
    b.m_fdi_ddb_key[sizeof b.m_fdi_ddb_key - 1] = '\0';
    if (version >= 2) {
        debug(s, "m_lookahead_local_map");
        ar >> b.m_lookahead_local_map;
        debug(s, "m_lookahead_local_data");
        ar >> b.m_lookahead_local_data;
        if (version == 2) {
            debug(s, "m_lookahead_delta_data");
            std::vector<float> dropped;
            ar >> dropped;
        }
    }
    msg_vdebug_impl(MSG_D_LEVEL_2, "Done");
}

}  // namespace boost::serialization

BOOST_SERIALIZATION_SPLIT_FREE(FDI_TIMING_MODEL_BODY)

namespace {
// The relation of the body to its base, registered when the library loads.
const bool s_registered = (boost::serialization::void_cast_register<FDI_TIMING_MODEL_BODY, FDI_TIMING_MODEL>(), true);
}  // namespace

bool fdi_gid_maps_cover_the_die(const FDI_TIMING_MODEL_BODY& body) {
    if (!body.is_ddb_fully_sampled() || body.m_route_info == nullptr) return true;
    const std::size_t n = body.m_route_info->get_num_elements();
    const auto short_map = [n](const std::vector<int>& m) { return !m.empty() && m.size() < n; };
    return !short_map(body.m_gid_index_to_wc_map) && !short_map(body.m_gid_index_to_wf_wc_id_map);
}

// ---------------------------------------------------------------- writing
bool FDI_TIMING_MODEL_BODY::write_to_file(const std::string& path) const {
    std::string name = path;
    if (name.empty()) {
        const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
        FDI_CHECK(device != nullptr && device->get_basic_info() != nullptr, "device");
        const DEV_BASIC_INFO* info = device->get_basic_info();
        const DEV_SPEED_ENUM speed = DMGR_UTILITY::get_speed_enum_for_model(DAT_SLOW_MODEL);
        FDI_CHECK(speed != DEV_SPEED_INVALID, "speed_grade != DEV_SPEED_INVALID");
        const dat_timing_models kind =
            FDI_FAMILY_INFO::get_fitter_timing_model(info->get_family_view().get_internal_family_enum(), speed);
        const DEV_TIMING_MODEL_ENUM corner = DMGR_UTILITY::get_loaded_timing_model_enum(kind);
        const auto [prefix, suffix] = get_fdi_file_details(info->get_device_enum(), kind, corner, false, "_fdi");
        name = prefix + suffix + ".data";
    }
    msg_vdebug_impl(MSG_D_LEVEL_2, "Writing FDI_TIMING_MODEL_BODY to a file: %s", name.c_str());
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    boost::archive::binary_oarchive ar(out);
    const std::uint32_t format = FDI_BINARY_FORMAT_VERSION;
    ar.save_binary(&format, sizeof format);
    const std::string build = ver_get_full_version(true);
    ar << build;
    for (std::size_t i = 1; i < m_wire_class_info.size(); ++i)
        FDI_CHECK(m_wire_class_info[i - 1].wire_type <= m_wire_class_info[i].wire_type,
                  "Sorting criteria for 'm_wire_class_info' is not satisfied");
    const int n = m_wire_class_info.empty() ? 1 : static_cast<int>(m_wire_class_info.back().wire_type);
    std::vector<std::string> names(static_cast<std::size_t>(n) + 1);
    for (int i = 1; i <= n; ++i)
        names[static_cast<std::size_t>(i)] = dstr_get_debug_string(static_cast<DEV_ELEMENT_ENUM>(i));
    ar << names;
    ar << m_fdi_ddb_key;
    ar.register_type<FDI_TIMING_MODEL_BODY>();
    const FDI_TIMING_MODEL_BODY* self = this;
    ar << self;
    return true;
}

// ---------------------------------------------------------------- reading
bool FDI_TIMING_MODEL::check_fdi_ddb_key(const char* key) const { return fdi_check_ddb_key(key); }

bool fdi_check_ddb_key(const char* key) {
    const char* own = FDI_TIMING_MODEL_BODY::get_build_key();
    if (std::memcmp(own, key, 41) == 0) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "FDI_DDB_KEY Matched: %s vs %s", own, key);
        return true;
    }
    if (cfg_is_on("fdi_ddb_bypass_key_check", true)) return true;
    const std::string file_key(key, strnlen(key, 41));
    FDI_FAIL_IN("ddb/fdi/fdi_timing_model",
                ZOLTRA::fmt_sprintf("FDI DDB file key does not match the key from this build. There is a chance the "
                                    "database is incompatible with this build - halting for safety.\nCode key: "
                                    "%s\nDDB  key: %s",
                                    own, file_key.c_str()));
}

namespace {
// The read error of a binary model file: "Cannot read <path>: <why>".
std::string binary_file_error(const std::string& path, const std::string& why) {
    return "Cannot read " + path + ": " + why;
}

// What an archive exception of a model file says was wrong.
std::string archive_reason(const boost::archive::archive_exception& e) {
    switch (e.code) {
        case boost::archive::archive_exception::input_stream_error:
            return "it ends early or holds a value it cannot hold (input stream error)";
        case boost::archive::archive_exception::unsupported_version:
            return "its archive is of a version this build does not read (unsupported version)";
        default:
            return e.what();
    }
}

// The serialization library's own header at the start of a model file,
// checked on its first bytes before the whole file is read: a file that is
// no model file (a 2 GiB file of zeros) is refused at once.
void check_archive_header(const char* head, std::size_t size) {
    FDI_FILE_BYTES bytes;
    bytes.data.reset(new char[size]);
    std::memcpy(bytes.data.get(), head, size);
    bytes.size = size;
    FDI_MEMORY_STREAMBUF buffer(bytes);
    const FDI_BINARY_IARCHIVE check(buffer);
}

// The bytes of a regular file; a missing file, a folder, a FIFO or a device
// is refused with the read error naming it, and nothing waits on it.
FDI_FILE_BYTES read_model_file(const char* name) {
    std::string why;
    const int fd = fio_open_regular(name, &why);
    if (fd < 0) msg_read_failed(binary_file_error(name, "cannot open it: " + why));
    {
        char head[256];
        ssize_t got = 0;
        do {
            got = ::pread(fd, head, sizeof head, 0);
        } while (got < 0 && errno == EINTR);
        try {
            check_archive_header(head, got > 0 ? static_cast<std::size_t>(got) : 0);
        } catch (const boost::archive::archive_exception& e) {
            ::close(fd);
            msg_read_failed(binary_file_error(name, std::string("it is no model file (") + e.what() + ")"));
        }
    }
    // A regular file: read at its size into one buffer, which is not cleared
    // first (every byte kept is read); a file that grows meanwhile is read
    // to its end, the buffer growing only when more bytes come.
    struct stat st {};
    FDI_FILE_BYTES bytes;
    std::size_t capacity = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
    bytes.data.reset(new char[capacity]);
    for (;;) {
        if (bytes.size == capacity) {
            char probe[1u << 12];
            ssize_t got = 0;
            do {
                got = ::read(fd, probe, sizeof probe);
            } while (got < 0 && errno == EINTR);
            if (got <= 0) break;
            const std::size_t grown = capacity + std::max<std::size_t>(capacity / 2, 1u << 16);
            std::unique_ptr<char[]> larger(new char[grown]);
            std::memcpy(larger.get(), bytes.data.get(), bytes.size);
            std::memcpy(larger.get() + bytes.size, probe, static_cast<std::size_t>(got));
            bytes.data = std::move(larger);
            bytes.size += static_cast<std::size_t>(got);
            capacity = grown;
            continue;
        }
        const ssize_t got = ::read(fd, bytes.data.get() + bytes.size, capacity - bytes.size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        bytes.size += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return bytes;
}

FDI_TIMING_MODEL* load_pdb_form(const std::string& name) {
    const std::string base = name.substr(0, name.size() - 4);
    msg_vdebug_impl(MSG_D_LEVEL_2, "Assuming PDB due to .ddb extension! Loading %s.ddb", base.c_str());
    PDB_ARCHIVE archive;
    archive.open(base.c_str());
    FDI_TIMING_MODEL_BODY* read = nullptr;
    try {
        pdb_read_ptr(archive, "", ".ddb",
                     &pdb_xfr_ptr_func<PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>, FDI_TIMING_MODEL_BODY>, read, nullptr,
                     FDI_SOURCE_UNIT, __LINE__, "FDI_DATA");
    } catch (const VELMORA_EXCEPTION& e) {
        if (!e.get_error().is_a<PDB_ERRC>()) throw;
        msg_vdebug_impl(MSG_D_LEVEL_2, "ERROR: Failed to load %s.ddb", base.c_str());
        archive.close();
        return nullptr;
    }
    std::unique_ptr<FDI_TIMING_MODEL_BODY> body(read);
    if (body == nullptr) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "ERROR: Failed to load %s.ddb", base.c_str());
        return nullptr;
    }
    if (!body->loaded_tables_problem().empty()) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "ERROR: Failed to load %s.ddb: %s", base.c_str(),
                        body->loaded_tables_problem().c_str());
        return nullptr;
    }
    body->init_device_ptrs(true);
    body->post_pdb_read_operations();
    if (!fdi_gid_maps_cover_the_die(*body)) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "ERROR: Failed to load %s.ddb", base.c_str());
        return nullptr;
    }
    FDI_TIMING_MODEL* model = FDI_TIMING_MODEL::wrap_in_delay_estimator_interface(
        body.release(), DEV_FAMILY_INVALID, DEV_SPEED_INVALID, DAT_INVALID_MODEL, DEV_TIMING_MODEL_INVALID, false);
    archive.close();
    return model;
}
}  // namespace

namespace {
FDI_TIMING_MODEL* load_binary_form(const std::string& name, FDI_FILE_BYTES& bytes, std::string* build);
}  // namespace

FDI_TIMING_MODEL* FDI_TIMING_MODEL::load_timing_model_from_file(const char* file_name, std::string* build) {
    const std::string name = file_name != nullptr ? file_name : "";
    msg_vdebug_impl(MSG_D_LEVEL_2, "Reading FDI data from a file: %s", name.c_str());
    if (ends_with_ddb(name)) return load_pdb_form(name);

    msg_vdebug_impl(MSG_D_LEVEL_2, "Reading boost serialized FDI file...");
    FDI_FILE_BYTES bytes = read_model_file(name.c_str());
    try {
        return load_binary_form(name, bytes, build);
    } catch (const boost::archive::archive_exception& e) {
        // A file cut or damaged before the body: its read error.
        msg_read_failed(binary_file_error(name, archive_reason(e)));
    }
}

namespace {
// Steps of the binary form after the file's bytes are read: the archive's
// header, the format version, the build text, the element-name table, the
// build key and the body.
FDI_TIMING_MODEL* load_binary_form(const std::string& name, FDI_FILE_BYTES& bytes, std::string* build) {
    FDI_MEMORY_STREAMBUF buffer(bytes);
    FDI_BINARY_IARCHIVE ar(buffer);
    std::uint32_t format = 0;
    ar.load_binary(&format, sizeof format);
    if (format > FDI_BINARY_FORMAT_VERSION) {
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "File has a newer FDI_TIMING_MODEL version than this code supports - aborting load. To force "
                        "load use the ini fdi_load_all_serialized_versions=on");
        if (!cfg_is_on("fdi_load_all_serialized_versions", false)) return nullptr;
    }
    if (format >= 2) {
        std::string text;
        ar >> text;
        msg_vdebug_impl(MSG_D_LEVEL_2, "File originated on build %s", text.c_str());
        if (build != nullptr) *build = text;
    }
    std::vector<std::string> names;
    ar >> names;
    for (std::size_t i = 1; i < names.size(); ++i) {
        const DEV_ELEMENT_ENUM now = element_from_name(names[i]);
        if (static_cast<std::size_t>(now) == i) continue;
        std::printf("******** ERROR LOADING BOOST SERIALIZED FDI Datafile ********\n");
        std::printf("ENUM %s at index %zu maps to %s in current build.\n", names[i].c_str(), i,
                    now == DEV_ELEMENT_INVALID || now >= dsym_get_generic_dev_element_enum()
                        ? "Invalid"
                        : dstr_get_debug_string(now));
        std::printf(
            "The best solution is to rebuild FDI database from scratch using the following arc resource: "
            "fdi/build_from_scratch\n");
        std::printf("Please see wiki: README.md#family-timing-model-files\n");
        std::printf("Returning no FDI timing model\n");
        std::printf("**************************************************************\n");
        std::fflush(stdout);
        return nullptr;
    }
    char key[41] = {};
    ar >> key;
    fdi_check_ddb_key(key);

    // A body that does not read answers no model; the read error naming the
    // file is posted.
    auto refuse = [&name](const char* why) {
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "FDI_TIMING_MODEL_BODY load failed with exception \"%s\" - not loading this body", why);
        MSG_E* message = new MSG_E();
        message->set_text(binary_file_error(name, std::string("its model body does not read: ") + why));
        msg_post(message, nullptr);
        return nullptr;
    };
    FDI_TIMING_MODEL_BODY* read = nullptr;
    // The archive allocates the body with operator new, hands its address
    // out at once and constructs it in place; a body it made before the read
    // failed is freed here, whatever the failure.
    auto free_unfinished = [&read] {
        read = nullptr;
        if (t_body_in_construction != nullptr) {
            t_body_in_construction->~FDI_TIMING_MODEL_BODY();
            ::operator delete(t_body_in_construction);
        }
        t_body_in_construction = nullptr;
    };
    t_body_in_construction = nullptr;
    try {
        ar.register_type<FDI_TIMING_MODEL_BODY>();
        ar >> read;
    } catch (const std::exception& e) {
        free_unfinished();
        return refuse(e.what());
    } catch (...) {
        free_unfinished();
        throw;
    }
    // A damaged file can make the pointer name an object read before it (the
    // archive's references to tracked objects) instead of a new body.
    if (read != nullptr && read != t_body_in_construction) {
        free_unfinished();
        return refuse("the stored body refers to another stored object");
    }
    t_body_in_construction = nullptr;
    std::unique_ptr<FDI_TIMING_MODEL_BODY> body(read);
    // The writer ends the file with the body: bytes after it are damage.
    if (ar.remaining() != 0) {
        const std::string after = std::to_string(ar.remaining()) + " bytes follow the model body";
        return refuse(after.c_str());
    }
    if (body == nullptr) return refuse("the stored body is a null pointer");
    const std::string problem = body->loaded_tables_problem();
    if (!problem.empty()) return refuse(problem.c_str());
    try {
        body->init_device_ptrs(true);
        body->post_pdb_read_operations();
    } catch (const std::exception& e) {
        return refuse(e.what());
    }
    if (!fdi_gid_maps_cover_the_die(*body)) return refuse("the gid map does not cover the device's routing elements");
    static const bool s_create_rde = cfg_is_on("fdi_create_rde_on_file_load", false);
    if (s_create_rde)
        return FDI_TIMING_MODEL::wrap_in_delay_estimator_interface(
            body.release(), DEV_FAMILY_INVALID, DEV_SPEED_INVALID, DAT_INVALID_MODEL, DEV_TIMING_MODEL_INVALID, false);
    return body.release();
}
}  // namespace
