/*
 * Builds, opens and queries the mapped circuit database, whose root object lives inside the file
 * itself. When building, create_database makes the file and root, the insert_unique methods store
 * each distinct template, circuit and internal name once, and the file's deleter unmaps the file
 * and adjusts its size. When reading, open_database checks the header before mapping and the
 * contents after it, and lookups go from a gid to a circuit id to a circuit. DSPF_DB_CACHE shares
 * one mapping per path string, counts its users under a mutex and drops the mapping when the count
 * returns to zero.
 */
#include "ddb/dspf/dspf_wire_info.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/interprocess/file_mapping.hpp>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <exception>
#include <stdexcept>

#include "ddb/dspf/dspf_check.h"
#include "ktl/ktl_regexp.h"
#include "platform/cfg/cfg_ini.h"
#include "platform/fio/fio_open.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/thr/thr.h"
#include "platform/zoltra/zoltra_fmt.h"

#define DSPF_SOURCE_UNIT "ddb/dspf/dspf_wire_info"

namespace bip = boost::interprocess;

struct DSPF_WIRE_INFO_LAYOUT {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // The root is used in place in the mapped file, so its size and member offsets are part of the
    // file format. A member added, moved or resized stops the build here instead of misreading
    // existing databases.
    static_assert(sizeof(DSPF_WIRE_INFO) == 536 && alignof(DSPF_WIRE_INFO) == 8);
    static_assert(offsetof(DSPF_WIRE_INFO, m_unique_dspf_circuits) == 0);
    static_assert(offsetof(DSPF_WIRE_INFO, m_gidmap) == 32);
    static_assert(offsetof(DSPF_WIRE_INFO, m_internal_gid_to_dspf_circuit_index_vector) == 216);
    static_assert(offsetof(DSPF_WIRE_INFO, m_dspf_circuit_templates) == 248);
    static_assert(offsetof(DSPF_WIRE_INFO, m_rc_data_vector) == 280);
    static_assert(offsetof(DSPF_WIRE_INFO, m_resistor_temperature_coefficients) == 312);
    static_assert(offsetof(DSPF_WIRE_INFO, m_internal_buffer_gid_hash) == 344);
    static_assert(offsetof(DSPF_WIRE_INFO, m_reverse_internal_buffer_gid_hash) == 408);
    static_assert(offsetof(DSPF_WIRE_INFO, m_unique_sram_indices) == 472);
    static_assert(offsetof(DSPF_WIRE_INFO, m_base_sram_index) == 504);
#pragma GCC diagnostic pop
};

// The settings of the database (the wrapper's four are in its own unit).
CFG_INI_BOOL s_dspf_show_open_close("dspf_show_open_close", false);
CFG_INI_DOUBLE s_dspf_rc_compression_tolerance_ps("dspf_rc_compression_tolerance_ps", 0.5);
CFG_INI_DOUBLE s_dspf_rc_sub_compression_tolerance_ps("dspf_rc_sub_compression_tolerance_ps", 5.0);
CFG_INI_DOUBLE s_dspf_rc_ratio_tolerance("dspf_rc_ratio_tolerance", 0.1);
CFG_INI_BOOL s_dspf_rc_compression_enable_loading("dspf_rc_compression_enable_loading", false);
CFG_INI_DOUBLE s_dspf_rc_compression_default_load_cap_pf("dspf_rc_compression_default_load_cap_pf", 0.005);
CFG_INI_BOOL s_dspf_rc_compression_parallel("dspf_rc_compression_parallel", false);
CFG_INI_INT s_dspf_rc_compression_order("dspf_rc_compression_order", 1);
CFG_INI_BOOL s_dspf_rc_compression_slow_clustering("dspf_rc_compression_slow_clustering", false);
CFG_INI_BOOL s_dspf_debug_mcf_builder("dspf_debug_mcf_builder", false);
CFG_INI_BOOL s_dspf_mcf_enable_compression("dspf_mcf_enable_compression", false);
CFG_INI_BOOL s_dspf_net_use_lumped_rc("dspf_net_use_lumped_rc", false);
CFG_INI_BOOL s_dspf_ignore_sram_indices_differences("dspf_ignore_sram_indices_differences", false);

namespace {

bool ends_with_mdb(std::string const& path) {
    // The length test comes first because size() - 4 would wrap around for a shorter path.
    return path.size() >= 4 && path.compare(path.size() - 4, 4, ".mdb") == 0;
}

// The bytes the mapping library puts before its segment manager: the
// initialisation word, rounded to the memory algorithm's alignment.
constexpr std::size_t SEGMENT_OFFSET = (sizeof(std::uint32_t) + shm_memory_algorithm_t::Alignment - 1) /
                                       shm_memory_algorithm_t::Alignment * shm_memory_algorithm_t::Alignment;
// The library's mark of a segment whose construction completed.
constexpr std::uint32_t SEGMENT_INITIALISED = 2;

[[noreturn]] void refuse_load(std::string const& file_name, std::string const& why) {
    dspf_refuse_database(file_name, why);
}

// What the mapping library needs of a file before it maps one: a regular
// file, long enough for its header, whose first word says its segment was
// built (its open-only mapping waits for ever on a first word of 0 or 1).
void check_before_mapping(std::string const& file_name) {
    std::string reason;
    int const fd = fio_open_regular(file_name.c_str(), &reason);
    if (fd < 0) refuse_load(file_name, reason);
    struct stat st {};
    std::uint32_t mark = 0;
    bool const stat_ok = ::fstat(fd, &st) == 0;
    bool const long_enough =
        stat_ok && static_cast<std::uint64_t>(st.st_size) >= SEGMENT_OFFSET + sizeof(shm_segment_manager_t);
    // The read is tried only on a file that is long enough. The descriptor is closed before the
    // refusals below, because refuse_load does not return and would leave it open.
    bool const read_ok = long_enough && ::pread(fd, &mark, sizeof mark, 0) == static_cast<ssize_t>(sizeof mark);
    ::close(fd);
    // The order of the tests picks the right message: a failed fstat also leaves long_enough and
    // read_ok false.
    if (!stat_ok) refuse_load(file_name, "cannot read its size");
    if (!long_enough) refuse_load(file_name, "shorter than a database header");
    if (!read_ok) refuse_load(file_name, "cannot read its header");
    if (mark != SEGMENT_INITIALISED) refuse_load(file_name, "not a finished database");
}

std::uint64_t file_size_of(std::string const& file_name) {
    struct stat st {};
    // A size of 0 for a failed stat makes open_database refuse the file, since no segment fits in
    // it.
    if (::stat(file_name.c_str(), &st) != 0) return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace

// ---------------------------------------------------------------- the root

DSPF_WIRE_INFO::DSPF_WIRE_INFO(shm_allocator_t<char> const& allocator)
    : m_unique_dspf_circuits(allocator),
      m_gidmap(allocator),
      m_internal_gid_to_dspf_circuit_index_vector(allocator),
      m_dspf_circuit_templates(allocator),
      m_rc_data_vector(allocator),
      m_resistor_temperature_coefficients(allocator),
      m_internal_buffer_gid_hash(allocator),
      m_reverse_internal_buffer_gid_hash(allocator),
      m_unique_sram_indices(allocator),
      m_base_sram_index(allocator) {}

DSPF_WIRE_INFO::~DSPF_WIRE_INFO() {
    shm_segment_manager_t* segment = get_allocator().get_segment_manager();
    // The list holds pointers to objects that insert_unique_circuit_template constructed
    // separately in the segment, so destroying the list alone would not free them.
    for (auto const& t : m_dspf_circuit_templates) segment->destroy_ptr(t.get());
}

shm_allocator_t<char> DSPF_WIRE_INFO::get_allocator() const {
    // Borrowed from the circuit vector; the constructor gave every member the same allocator, so
    // they share one segment.
    return shm_allocator_t<char>(m_unique_dspf_circuits.get_stored_allocator().get_segment_manager());
}

DSPF_CIRCUIT_ID DSPF_WIRE_INFO::get_dspf_circuit_index(unsigned gid) const {
    // The reverse hash decides which table answers: a gid listed there is an internal buffer, any
    // other goes to the gid map. As the hash is asked first, an internal gid hides an equal gid in
    // the map. The emptiness test spares databases without internal buffers the lookup.
    if (!m_reverse_internal_buffer_gid_hash.empty() &&
        m_reverse_internal_buffer_gid_hash.find(gid) != m_reverse_internal_buffer_gid_hash.end()) {
        if (gid < m_internal_gid_to_dspf_circuit_index_vector.size())
            return m_internal_gid_to_dspf_circuit_index_vector[gid];
        // An internal gid past the vector gets a default id and does not fall back to the gid map,
        // which answers for other gids.
        return DSPF_CIRCUIT_ID();
    }
    return m_gidmap.get_circuit_id(gid);
}

DSPF_CIRCUIT const* DSPF_WIRE_INFO::get_dspf_circuit_by_gid(unsigned gid) const {
    DSPF_CIRCUIT_ID const id = get_dspf_circuit_index(gid);
    // Null tells the caller that the gid has no circuit, whereas an id past the list means
    // inconsistent data and is refused. The pointer returned leads into the circuit vector, so an
    // insertion that reallocates the vector invalidates it.
    if (!id.valid()) return nullptr;
    if (id.value() >= m_unique_dspf_circuits.size()) [[unlikely]]
        dspf_refuse_record(&m_unique_dspf_circuits, "a circuit id is past the circuit list", DSPF_SOURCE_UNIT);
    return m_unique_dspf_circuits.data() + id.value();
}

std::uint32_t DSPF_WIRE_INFO::get_sram_index(std::uint32_t gid, std::int32_t ibit) const {
    // Without a table each gid and bit gives 0, and ibit is not checked.
    if (m_base_sram_index.empty()) return 0;
    // The top bit is dropped, so 0x80000003 and 3 read the same entry. The last entry serves only
    // as the end of the one before it, hence the check on idx + 1.
    std::uint64_t const idx = gid & 0x7FFFFFFFu;
    DSPF_CHECK(idx + 1 < m_base_sram_index.size(), "idx >= 0 && (idx+1) < m_base_sram_index.size()");
    std::int64_t const first = m_base_sram_index[idx];
    // Entries are running start offsets, and ibit counts from 1. With entries 0, 4, 10, gid 1 owns
    // 6 indices: ibit 1 gives 4, ibit 6 gives 9 and ibit 7 fails the check. A gid with no bits has
    // two equal entries and rejects every ibit.
    std::int64_t const max_sram_index_for_gid = std::int64_t{m_base_sram_index[idx + 1]} - first;
    DSPF_CHECK(ibit >= 1 && ibit <= max_sram_index_for_gid, "ibit >= 1 && ibit <= max_sram_index_for_gid");
    return static_cast<std::uint32_t>(first + ibit - 1);
}

DSPF_SRAM_INDICES DSPF_WIRE_INFO::get_fanout_sram_indices(unsigned sram_indices_index, int load) const {
    DSPF_SRAM_INDICES const none(-1, -1);
    // A missing list, a negative load and a load past the end of its list are ordinary cases
    // answered with (-1, -1); only a list index past the lists is refused.
    if (sram_indices_index == DSPF_CIRCUIT_ID::INVALID_VALUE || load < 0) return none;
    if (sram_indices_index >= m_unique_sram_indices.size())
        dspf_refuse_record(this, "a circuit's SRAM list index is past the SRAM lists", DSPF_SOURCE_UNIT);
    SHM_MMAP_VECTOR<DSPF_SRAM_INDICES> const& list = m_unique_sram_indices[sram_indices_index];
    if (static_cast<unsigned>(load) >= list.size()) return none;
    return list[static_cast<unsigned>(load)];
}

void DSPF_WIRE_INFO::set_base_sram_index_vector(std::vector<int> const& table) {
    // A table that is empty or all zeros is not stored, and one set earlier stays in place. Stored
    // zeros would give each gid zero bits and make get_sram_index fail its range check, while an
    // empty table makes it return 0.
    if (std::all_of(table.begin(), table.end(), [](int v) { return v == 0; })) return;
    m_base_sram_index = table;
}

std::vector<KSPC_RESISTOR> DSPF_WIRE_INFO::get_resistors(DSPF_RC_DATA const& rc_data, int temperature) const {
    std::vector<KSPC_RESISTOR> result;
    get_resistors(rc_data, temperature, result);
    return result;
}

void DSPF_WIRE_INFO::get_resistors(DSPF_RC_DATA const& rc_data, int temperature,
                                   std::vector<KSPC_RESISTOR>& result) const {
    // Cleared before the early return, so a network without resistors does not leave the results
    // of an earlier call. Reusing one vector across calls also saves allocations.
    result.clear();
    unsigned const n = rc_data.m_number_of_resistors;
    if (n == 0) return;
    result.reserve(n);
    // Stored resistances hold at a temperature of 25, where dt is 0 and the factor is 1.
    float const dt = static_cast<float>(temperature - 25);
    DSPF_RESISTOR const* resistors = rc_data.resistors();
    // The coefficient table is read through one pointer and bound; an index
    // past it goes through the table's own checked access (its error).
    DSPF_RESISTOR_TEMPERATURE_COEFFICIENTS const* coefficients = m_resistor_temperature_coefficients.data();
    std::size_t const coefficient_count = m_resistor_temperature_coefficients.size();
    for (unsigned k = 0; k < n; ++k) {
        DSPF_RESISTOR const& r = resistors[k];
        if (r.m_temp_coef_index >= coefficient_count) [[unlikely]]
            dspf_refuse_record(this, "a resistor's coefficient index is past the coefficients", DSPF_SOURCE_UNIT);
        DSPF_RESISTOR_TEMPERATURE_COEFFICIENTS const& tc = coefficients[r.m_temp_coef_index];
        // The factor is 1 + dt * tc1 + dt² * tc2. With dt = 100, tc1 = 0.003 and tc2 = 0.000001 it
        // is 0.3 + 1 + 0.01 = 1.31, so a stored 10 becomes 13.1. Regrouping the float terms could
        // change the last bits of the result.
        float const factor = (dt * tc.m_tc1 + 1.0f) + dt * dt * tc.m_tc2;
        result.push_back(KSPC_RESISTOR{r.m_node_1, r.m_node_2, factor * r.m_res_value});
    }
}

// The setting is in picofarads and the result in farads: the default 0.005 gives 5e-15.
double DSPF_WIRE_INFO::get_default_load_cap() const { return s_dspf_rc_compression_default_load_cap_pf * 1e-12; }

unsigned DSPF_WIRE_INFO::insert_unique_internal_gid(std::string const& name, DSPF_CIRCUIT_ID circuit) {
    auto const found = m_internal_buffer_gid_hash.find(name);
    // A known name keeps its first gid, and the circuit passed with it this time is ignored.
    if (found != m_internal_buffer_gid_hash.end()) return found->second;
    // The new gid is the vector's size before the append, so it is also the index of its circuit:
    // with 3 entries present, the next name gets gid 3.
    unsigned const gid = static_cast<unsigned>(m_internal_gid_to_dspf_circuit_index_vector.size());
    m_internal_gid_to_dspf_circuit_index_vector.push_back(circuit);
    shm_string_t stored(name.data(), name.size(), get_allocator());
    // Both hashes must be filled together: this one finds the gid of a repeated name, and the
    // reverse one is how get_dspf_circuit_index recognises an internal gid.
    m_internal_buffer_gid_hash.emplace(stored, gid);
    m_reverse_internal_buffer_gid_hash.emplace(gid, stored);
    return gid;
}

DSPF_CIRCUIT_TEMPLATE const* DSPF_WIRE_INFO::insert_unique_circuit_template(
    TEMPLATE_MAP& map, DSPF_CIRCUIT_TEMPLATE::TEMPORARY const& key) {
    // Uniqueness reaches only as far as the caller's map: a template that is in the database but
    // not in this map is stored again.
    auto const found = map.find(key);
    if (found != map.end()) return found->second;
    shm_segment_manager_t* segment = get_allocator().get_segment_manager();
    DSPF_CIRCUIT_TEMPLATE const* stored =
        segment->construct<DSPF_CIRCUIT_TEMPLATE>(bip::anonymous_instance)(get_allocator(), key);
    try {
        m_dspf_circuit_templates.push_back(stored);
    } catch (...) {
        // An unlisted template would never be freed, nor found again.
        segment->destroy_ptr(stored);
        throw;
    }
    // Entered only after the template is listed, so the map cannot hold a pointer that the handler
    // above destroyed. If this insertion throws, the listed template is still freed by the
    // destructor.
    map.emplace(key, stored);
    return stored;
}

DSPF_CIRCUIT_ID DSPF_WIRE_INFO::insert_unique_circuit(CIRCUIT_MAP& map, DSPF_CIRCUIT::TEMPORARY const& key,
                                                      DSPF_WIRE_INFO& target) {
    return insert_unique_circuit(map, key, target.m_unique_dspf_circuits);
}

DSPF_CIRCUIT_ID DSPF_WIRE_INFO::insert_unique_circuit(CIRCUIT_MAP& map, DSPF_CIRCUIT::TEMPORARY const& key,
                                                      SHM_MMAP_VECTOR<DSPF_CIRCUIT>& target) {
    auto const found = map.find(key);
    // The id is returned without a look at the target, so a map must stay paired with the one
    // vector it was filled for.
    if (found != map.end()) return found->second;
    // An id is a position in the target, so circuits must not be removed or reordered once ids are
    // handed out.
    DSPF_CIRCUIT_ID const id(static_cast<unsigned>(target.size()));
    // One value is reserved to mean no circuit; the check keeps a full vector from handing it out
    // as a real id.
    DSPF_CHECK(id.valid(), "target.m_unique_dspf_circuits.size() < DSPF_CIRCUIT_ID::INVALID_VALUE");
    target.emplace_back(shm_allocator_t<char>(target.get_allocator()), key);
    // Recorded after the append, so a failed append leaves no id that points past the vector.
    map.emplace(key, id);
    return id;
}

// ---------------------------------------------------------------- the file

DSPF_WIRE_INFO::CREATED_FILE DSPF_WIRE_INFO::create_database(std::string const& path, DSPF_WIRE_INFO*& root,
                                                             std::vector<std::uint32_t> const& gids,
                                                             std::uint64_t size) {
    // The suffix is added without a test, so the path must come without ".mdb", unlike in
    // open_database. The root handed back lies inside the mapping and lives only as long as the
    // returned file.
    std::string const file_name = path + ".mdb";
    msg_vdebug_impl(MSG_D_LEVEL_2, "create database: %s size=%ld", file_name.c_str(), static_cast<long>(size));
    CREATED_FILE file(nullptr, CLOSER{file_name});
    try {
        ::unlink(file_name.c_str());
        // create_only fails if the file exists, hence the unlink before it. A process that still
        // maps the old file keeps its contents, as unlink removes only the name.
        file.reset(new shm_mapped_file_t(bip::create_only, file_name.c_str(), size, nullptr, shm_file_permissions()));
        // The names given to the two objects are stored in the segment and are how they can be
        // found again, so they belong to the file format.
        file->construct<std::uint32_t>("SCHEMA")(DSPF_MDB_SCHEMA);
        root = file->construct<DSPF_WIRE_INFO>("WIREINFO")(file->get_allocator<char>());
    } catch (std::exception const&) {
        // With an empty name the deleter only unmaps, and a half-built file is not shrunk or
        // grown.
        file.get_deleter().m_file_name.clear();
        DSPF_FAIL((file_name + ": cannot create database with size=" + std::to_string(size)).c_str());
    }
    DSPF_CHECK(root != nullptr, "data");
    if (!gids.empty()) {
        // Only the first and last gid are used, as the bounds of the gid map, so an unsorted list
        // would give a wrong range. Gids 5, 8, 12 set the map up for 5 to 12.
        DSPF_CHECK(std::is_sorted(gids.begin(), gids.end()), "std::is_sorted(gids.begin(), gids.end())");
        root->m_gidmap.initialize(gids.front(), gids.back());
    }
    return file;
}

void DSPF_WIRE_INFO::CLOSER::operator()(shm_mapped_file_t* file) const {
    msg_vdebug_impl(MSG_D_LEVEL_2, "closing database: %s file", m_file_name.c_str());
    // The mapping must go first, because the steps below map the file anew and change its length.
    delete file;
    if (m_file_name.empty()) return;
    msg_vdebug_impl(MSG_D_LEVEL_2, "resizing database: %s", m_file_name.c_str());
    // Shrink to fit: the free space at the end of the segment goes back
    // and the file is cut to the segment's end. A file that cannot be mapped
    // keeps its size; the slack is still added.
    try {
        shm_mapped_file_t::shrink_to_fit(m_file_name.c_str());
    } catch (std::exception const&) {
    }
    // Grow by the slack: the file is extended and the segment's end becomes
    // a free block. A failure leaves the file as it is.
    try {
        // Growing after the shrink makes the room at the end depend on the slack and not on the
        // size the file was created with.
        shm_mapped_file_t::grow(m_file_name.c_str(), DSPF_MDB_SLACK_BYTES);
    } catch (std::exception const&) {
    }
}

std::unique_ptr<shm_mapped_file_t> DSPF_WIRE_INFO::open_database(std::string const& path, DSPF_WIRE_INFO*& root,
                                                                 DSPF_COMPRESSED_CIRCUITS** compressed) {
    std::string const file_name = ends_with_mdb(path) ? path : path + ".mdb";
    std::unique_ptr<shm_mapped_file_t> file;
    check_before_mapping(file_name);
    try {
        // Writes to a copy-on-write mapping go to private pages, so the file on disk stays
        // unchanged.
        file = std::make_unique<shm_mapped_file_t>(bip::open_copy_on_write, file_name.c_str());
    } catch (std::exception const& e) {
        refuse_load(file_name, e.what());
    }
    // The file may have been cut after it was built: every byte of the
    // segment its header records must be in the mapping.
    std::uint64_t const segment_size = file->get_segment_manager()->get_size();
    std::uint64_t const mapped = file->get_size();
    // The order of the tests matters: mapped - segment_size is computed only once segment_size is
    // known not to exceed mapped, so the unsigned subtraction cannot wrap. The last test compares
    // with the size of the file itself, not just that of the mapping.
    if (segment_size < sizeof(shm_segment_manager_t) || segment_size > mapped ||
        SEGMENT_OFFSET > mapped - segment_size || SEGMENT_OFFSET + segment_size > file_size_of(file_name))
        refuse_load(file_name, "file shorter than its segment");
    DSPF_MAPPED_OBJECTS const objects = dspf_check_mapped_database(*file, file_name);
    root = objects.m_root;
    if (compressed != nullptr) *compressed = objects.m_compressed;
    return file;
}

namespace {

// The position of the "_" that starts the corner of a database path's file
// name; npos for a file name without one.
std::size_t corner_underscore(std::string const& path) {
    std::size_t const slash = path.rfind('/');
    std::size_t const underscore = path.rfind('_');
    // An underscore before the last slash belongs to a directory: "/a_b/c" gives npos, while
    // "/a_b/c_ss" gives the position of the second underscore.
    if (underscore == std::string::npos || (slash != std::string::npos && underscore < slash)) return std::string::npos;
    return underscore;
}

}  // namespace

std::string DSPF_WIRE_INFO::common_path_from_corner_path(std::string const& path) {
    std::size_t const underscore_pos = corner_underscore(path);
    if (underscore_pos == std::string::npos)
        refuse_load(path, "its file name has no \"_<corner>\" to find the common database by");
    // All from the last underscore on is replaced, the extension included, which is why it is put
    // back: "d/x_slow.mdb" becomes "d/x_common.mdb". A path that already ends in "_common" maps to
    // itself.
    std::string result = path.substr(0, underscore_pos) + "_common";
    if (ends_with_mdb(path)) result += ".mdb";
    if (s_dspf_show_open_close) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Corner path: %s", path.c_str());
        msg_vdebug_impl(MSG_D_LEVEL_2, "Common path: %s", result.c_str());
    }
    return result;
}

std::string DSPF_WIRE_INFO::common_path_from_trd_path(std::string const& path) {
    // Compiled once, on the first call. The pattern needs a slash before "ddb_", so a bare file
    // name does not match.
    static KTL_REGEXP const pattern("(.*)/ddb_([^/]+)_timing_routing_delays_[^/]+$",
                                    KTL_REGEXP_OPTIONS{.m_ecmascript = true});
    std::string_view match[3];
    if (!pattern.full_match(path, match))
        DSPF_FAIL(ZOLTRA::fmt_sprintf("%s: cannot generate common dspf pathname", path).c_str());
    // "/d/ddb_chip_timing_routing_delays_slow" yields "/d" and "chip", hence
    // "/d/ddb_chip_dspf_routing_models_common". No extension is added, since open_database does
    // that.
    std::string result = std::string(match[1]) + "/ddb_" + std::string(match[2]) + "_dspf_routing_models_common";
    if (s_dspf_show_open_close) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "TRD    path: %s", path.c_str());
        msg_vdebug_impl(MSG_D_LEVEL_2, "Common path: %s", result.c_str());
    }
    return result;
}

// ---------------------------------------------------------------- the cache

namespace {

// Unlocks on scope exit, also when get_db rethrows a failed open. Copying is disabled because a
// second copy would unlock the mutex again.
struct CACHE_LOCK {
    explicit CACHE_LOCK(THR_MUTEX* mutex) : m_mutex(mutex) { thr_mutex_lock(m_mutex); }
    ~CACHE_LOCK() { thr_mutex_unlock(m_mutex); }
    CACHE_LOCK(CACHE_LOCK const&) = delete;
    CACHE_LOCK& operator=(CACHE_LOCK const&) = delete;
    THR_MUTEX* m_mutex;
};

}  // namespace

DSPF_DB_CACHE::DSPF_DB_CACHE() : m_mutex(thr_mutex_create()) {}

// Opens the file for the first user of a path and shares the root with later ones; each successful
// call needs its own close_db. The path is the key exactly as spelled, so "x" and "x.mdb" get
// separate entries and mappings.
DSPF_WIRE_INFO* DSPF_DB_CACHE::get_db(char const* path) {
    CACHE_LOCK lock(m_mutex);
    std::string const key(path);
    DBINFO& info = m_db_info_by_path[key];
    if (info.m_open_count == 0) {
        DSPF_WIRE_INFO* root = nullptr;
        try {
            info.m_file = DSPF_WIRE_INFO::open_database(key, root, &info.m_compressed);
        } catch (...) {
            // A refused file leaves no empty entry behind.
            m_db_info_by_path.erase(key);
            throw;
        }
        info.m_db = root;
        DSPF_CHECK(info.m_db != nullptr, "info.m_db");
        try {
            info.m_templates = std::make_unique<DSPF_MAPPED_TEMPLATES>(
                info.m_file->get_address(), info.m_file->get_size(), root, ends_with_mdb(key) ? key : key + ".mdb");
        } catch (...) {
            // Erasing the entry also drops the file it just opened, so the next call for this path
            // starts afresh.
            m_db_info_by_path.erase(key);
            throw;
        }
        // Written only once the file and its templates are in place, so neither failure above
        // leaves a root here. close_db needs it to get from the root back to the path.
        m_path_by_db[info.m_db] = key;
    }
    DSPF_CHECK(info.m_db != nullptr, "info.m_db");
    ++info.m_open_count;
    if (s_dspf_show_open_close)
        msg_vdebug_impl(MSG_D_LEVEL_2, "Opening DSPF database %s open_count=%d", key.c_str(), info.m_open_count);
    return info.m_db;
}

// Takes no lock of its own, as get_db does the locking. The result is closed with close_db like
// any other root.
DSPF_WIRE_INFO* DSPF_DB_CACHE::get_common_db(char const* path) {
    return get_db(DSPF_WIRE_INFO::common_path_from_corner_path(path).c_str());
}

void DSPF_DB_CACHE::close_db(DSPF_WIRE_INFO* db) {
    CACHE_LOCK lock(m_mutex);
    // A copy and not a reference, because erasing the entry of db below destroys the stored string
    // while path is still needed as a key.
    std::string const path = m_path_by_db.at(db);
    DBINFO& info = m_db_info_by_path.at(path);
    DSPF_CHECK(info.m_open_count > 0, "info.m_open_count > 0");
    --info.m_open_count;
    if (s_dspf_show_open_close)
        msg_vdebug_impl(MSG_D_LEVEL_2, "Closing DSPF database %s open_count=%d", path.c_str(), info.m_open_count);
    if (info.m_open_count == 0) {
        // After the last close the entry goes and the mapping with it, so pointers into the
        // database, the root included, must no longer be used.
        m_path_by_db.erase(db);
        m_db_info_by_path.erase(path);
    }
}

// Expects the caller to hold the mutex, as both callers do; the pointer is good only under it,
// since a close may erase the entry. An open common database is preferred over the entry of the
// path itself.
DSPF_DB_CACHE::DBINFO* DSPF_DB_CACHE::compressed_entry(char const* path) {
    // A path without a corner has no common database to prefer.
    auto found = m_db_info_by_path.end();
    if (corner_underscore(path) != std::string::npos)
        found = m_db_info_by_path.find(DSPF_WIRE_INFO::common_path_from_corner_path(path));
    if (found == m_db_info_by_path.end() || found->second.m_open_count == 0) found = m_db_info_by_path.find(path);
    if (found == m_db_info_by_path.end() || found->second.m_open_count < 0 || found->second.m_file == nullptr)
        return nullptr;
    return &found->second;
}

DSPF_COMPRESSED_CIRCUITS* DSPF_DB_CACHE::get_compressed_db(char const* path) {
    CACHE_LOCK lock(m_mutex);
    DBINFO* info = compressed_entry(path);
    if (info == nullptr) return nullptr;
    // The open count is not raised, so the result stays usable only while some other user keeps
    // the database open.
    return info->m_compressed;
}

DSPF_COMPRESSED_CIRCUITS* DSPF_DB_CACHE::open_compressed_db(char const* path, DSPF_WIRE_INFO*& holder) {
    CACHE_LOCK lock(m_mutex);
    // Holder stays null on each path that returns null, so the caller then has nothing to close.
    holder = nullptr;
    DBINFO* info = compressed_entry(path);
    if (info == nullptr || info->m_open_count == 0) return nullptr;
    DSPF_COMPRESSED_CIRCUITS* found = info->m_compressed;
    if (found == nullptr) return nullptr;
    // This share keeps the database mapped until the caller passes holder to close_db. Holder may
    // be the root of the common database and not that of the given path.
    ++info->m_open_count;
    holder = info->m_db;
    return found;
}

int DSPF_DB_CACHE::get_open_count(std::string const& path) const {
    CACHE_LOCK lock(m_mutex);
    auto const found = m_db_info_by_path.find(path);
    // An unknown path counts as 0. The spelling must be the one given to get_db, as "x" does not
    // find "x.mdb".
    return found == m_db_info_by_path.end() ? 0 : found->second.m_open_count;
}
