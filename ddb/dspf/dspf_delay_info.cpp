// The routing-delay tables: building, the common part and its cache,
// lookup, saving and loading, and the corner-free view.
#include "ddb/dspf/dspf_delay_info.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iostream>

#include "ddb/dspf/dspf_check.h"
#include "ddb/dspf/dspf_gidmap.h"
#include "ddb/dspf/dspf_net.h"
#include "ddb/dspf/dspf_read_error.h"
#include "ddb/dspf/dspf_route_info_manager.h"
#include "ddb/dspf/dspf_wire_info.h"
#include "ktl/ktl_bool_vector_pdb.h"
#include "ktl/ktl_sparse_vector_pdb.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dstr.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/fio/fio_path.h"
#include "platform/gen/ktl_sizing.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/msg/velmora_error.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_stl.h"
#include "platform/pdb/pdb_thunk.h"
#include "platform/thr/thr.h"
#include "platform/zoltra/zoltra_fmt.h"

#define DSPF_SOURCE_UNIT "ddb/dspf/dspf_delay_info"

namespace {

// Objects at namespace scope in one source file are initialised in declaration order, so this one
// is set up before the mutex and the cache table below.
MEM_INITIALIZER s_mem_initializer("DSPF");

using SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>;
// Marks the absence of an index: get_repnet_index returns it for a gid outside the table, and
// m_temporary_gid_to_circuit holds it for a gid that add_wire has not reached.
constexpr unsigned ALL_ONES = 0xFFFFFFFFu;
constexpr unsigned INVALID_PHYSID = DSPF_PHYSICAL_ID::INVALID_VALUE;

// Folds one value into a running hash; the result depends on the order of the values. The added
// constant makes a zero count too: combine(0, 0) is 0x9E3779B9, so an index vector holding a
// single 0 hashes differently from an empty one, whose hash is 0.
std::uint32_t combine(std::uint32_t seed, std::uint32_t v) {
    return seed ^ (v + 0x9E3779B9u + (seed << 6) + (seed >> 2));
}
// Shift-and-xor string hash. An empty string gives 0, "a" gives 97, and "ab" gives 97 ^ (3104 + 24
// + 98) = 3323.
std::uint32_t string_hash(const std::string& text) {
    std::uint32_t h = 0;
    for (const char ch : text) {
        // The detour through signed char sign-extends bytes above 127 (0xE9 becomes 0xFFFFFFE9)
        // whether plain char is signed or not, so a name hashes alike on both kinds of platform.
        const auto c = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(ch)));
        h ^= (h << 5) + (h >> 2) + c;
    }
    return h;
}

// The cache of loaded common parts (path -> weak reference) and its mutex,
// both made at load.
struct MUTEX_OWNER {
    THR_MUTEX* const m_mutex = thr_mutex_create();
    ~MUTEX_OWNER() { thr_mutex_destroy(m_mutex); }
};
// Declared ahead of the cache table, so at exit the table is destroyed first and the mutex after
// it.
MUTEX_OWNER s_mutex_owner;
THR_MUTEX* const s_load_trd_common_db_mutex = s_mutex_owner.m_mutex;
// Weak references let a common part be freed once its last table drops it. The entry then stays
// behind expired, and the next load of that path reads the archive again. Access is under
// s_load_trd_common_db_mutex.
KTL_HASH_LITE<std::string, std::weak_ptr<DSPF_DELAY_INFO_COMMON>> s_trd_open_common_db_table;

// Scope guard for the cache mutex: the destructor releases it on early returns and when an
// exception leaves the scope. Copying is deleted because a copy would unlock the mutex a second
// time.
struct COMMON_CACHE_LOCK {
    COMMON_CACHE_LOCK() { thr_mutex_lock(s_load_trd_common_db_mutex); }
    ~COMMON_CACHE_LOCK() { thr_mutex_unlock(s_load_trd_common_db_mutex); }
    COMMON_CACHE_LOCK(const COMMON_CACHE_LOCK&) = delete;
    COMMON_CACHE_LOCK& operator=(const COMMON_CACHE_LOCK&) = delete;
};

// Writes `root` as the archive `path` (".ddb", empty object name), without
// compression unless "disable_lzma_compression" is off.
template <class T>
void write_archive(const T* root, const char* path) {
    PDB_ARCHIVE archive;
    archive.open(path);
    // Read from the configuration at each write, with true as the default, so LZMA has to be asked
    // for by turning the setting off.
    const bool plain = cfg_is_on("disable_lzma_compression", true);
    pdb_write_ptr(archive, "", ".ddb", &pdb_xfr_ptr_func<SEGMENT, T>, &root, 0, plain ? 9 : 7,
                  plain ? CLW_COMPRESSION_NONE : CLW_COMPRESSION_LZMA);
    archive.close();
}

std::string lower(std::string text) {
    // std::tolower is undefined for negative values other than EOF, hence the step through
    // unsigned char for bytes above 127.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A stored name of a file beside an archive: a file name, never a path.
bool is_plain_file_name(const std::string& name) {
    // Names read from archives are joined to a directory or to a file name prefix; a slash or a
    // ".." would lead out of the archive's own directory.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Gives null when no device is current, so callers that need the route info must check the result.
const DYGR_ROUTE_INFO* current_route_info() {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    return device != nullptr ? dygr_get_route_info(device) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- keys

std::uint32_t REP_NET::hash() const {
    // The two string lists are folded into separate hashes before being joined, so moving a string
    // from m_first to m_second changes the result. The order within a list counts as well.
    std::uint32_t a = 0;
    for (const std::string& s : m_first) a = combine(a, string_hash(s));
    std::uint32_t b = 0;
    for (const std::string& s : m_second) b = combine(b, string_hash(s));
    return combine(combine(combine(0, string_hash(m_name)), a), b);
}

// Takes a span so that add_wire can search with indices still on its stack and get the same hash
// as the stored std::vector with equal contents.
std::uint32_t DSPF_DELAY_INDEX_VECTOR_OPS::hash(std::span<const unsigned> v) {
    std::uint32_t h = 0;
    for (const unsigned e : v) h = combine(h, e);
    return h;
}

// ---------------------------------------------------------------- common part

DSPF_DELAY_INFO_COMMON::DSPF_DELAY_INFO_COMMON() = default;
DSPF_DELAY_INFO_COMMON::~DSPF_DELAY_INFO_COMMON() = default;

void DSPF_DELAY_INFO_COMMON::copy_data_from_route_info_manager(const DSPF_ROUTE_INFO_MANAGER* manager) {
    DSPF_CHECK(manager != nullptr, "route_info_manager");
    // is_fanout_of_expected_dspf_gid_valid and DSPF_DELAY_INFO::is_loaded both depend on this
    // flag, which says that the mode and the arc data have been filled in.
    m_mode_valid = true;
    m_mode = manager->get_mode();
    m_invalid_arcs = manager->get_invalid_arcs();
    m_dev_elems_included = manager->get_dev_elems_included();
    // Drops trailing zero bits: 1,0,1,0,0 is cut to length 3, and a vector of zeros to length 0.
    // No information is lost, because is_dev_elem_included reads a position past the end as not
    // included.
    std::uint32_t length = m_dev_elems_included.size();
    while (length > 0 && !m_dev_elems_included.test(length - 1)) --length;
    m_dev_elems_included.resize(length);
}

// Can be called once per object, since a set that is already present is refused. The arcs are
// copied one by one, so the caller keeps its own set.
void DSPF_DELAY_INFO_COMMON::set_partial_slew_arcs(const DSPF_GID_PAIR_SET& arcs) {
    DSPF_CHECK(!m_partial_slew_arcs, "!m_partial_slew_arcs");
    auto set = std::make_unique<DSPF_GID_PAIR_SET>();
    for (const std::pair<unsigned, unsigned>& arc : arcs) set->insert(arc);
    m_partial_slew_arcs = std::move(set);
}

// Translates a gid through the circuit database's map and folds the cases without a real physical
// id into INVALID_PHYSID. It needs m_dspf_gidmap, which load_dspf_common_wire_info sets; a common
// part with its own linker table does not get it there.
unsigned DSPF_DELAY_INFO_COMMON::get_physical_id_from_gid_map(unsigned gid) const {
    DSPF_CHECK(m_dspf_gidmap != nullptr, "No GID lookup table is available");
    const unsigned raw = m_dspf_gidmap->get_raw_physical_id(gid);
    if (raw == INVALID_PHYSID || raw == DSPF_EMPTY_BUT_EXPECTED) return INVALID_PHYSID;
    const unsigned threshold = m_dspf_gidmap->get_autofill_threshold().value();
    // Ids from the autofill threshold upwards count as having no physical id. With a threshold of
    // 500, raw id 499 is returned and 500 gives INVALID_PHYSID. A threshold equal to
    // INVALID_PHYSID means there is no limit.
    return threshold == INVALID_PHYSID || raw < threshold ? raw : INVALID_PHYSID;
}

// Walks the stored gid range and keeps the gids that the map in use knows, in ascending order. The
// circuit database's map is preferred over the part's own linker table; with neither, the list is
// empty.
std::vector<unsigned> DSPF_DELAY_INFO_COMMON::get_vector_of_expected_dspf_gids() const {
    std::vector<unsigned> gids;
    if (!has_gid_range()) return gids;
    // The half-open range (m_min_gid, m_max_gid + 1) in 32-bit arithmetic.
    const unsigned end = m_max_gid + 1u;
    // A range of 5 to 7 gives end = 8 and visits 5, 6 and 7. If m_max_gid is 0xFFFFFFFF, end wraps
    // to 0, and this check stops a nonzero m_min_gid from starting a loop that counts through the
    // wrap.
    DSPF_CHECK(end >= m_min_gid, "first <= last");
    if (m_dspf_gidmap == nullptr) {
        if (m_trd_gidmap.is_empty()) return gids;
        // The linker table can answer this question only if it was built with the data on expected
        // gids, so a table without it is refused instead of giving a wrong list.
        DSPF_CHECK(m_trd_gidmap.m_has_expected_gid_data, "m_has_expected_gid_data");
    }
    for (unsigned gid = m_min_gid; gid != end; ++gid) {
        const unsigned p =
            m_dspf_gidmap != nullptr ? m_dspf_gidmap->get_raw_physical_id(gid) : m_trd_gidmap.lookup(gid);
        // Looser than get_physical_id_from_gid_map: with the circuit database's map, a gid marked
        // DSPF_EMPTY_BUT_EXPECTED or lying past the autofill threshold is still listed, because it
        // is expected even though it has no usable physical id.
        if (p != INVALID_PHYSID) gids.push_back(gid);
    }
    return gids;
}

// m_invalid_arcs lists exceptions, so a gid without an entry has no invalid fanouts and the answer
// is true. The search is linear in the invalid destinations of that one gid.
bool DSPF_DELAY_INFO_COMMON::is_fanout_of_expected_dspf_gid_valid(unsigned gid, unsigned fanout_gid) const {
    DSPF_CHECK(m_mode_valid, "m_mode_valid");
    const auto it = m_invalid_arcs.find(gid);
    if (it == m_invalid_arcs.end()) return true;
    const std::vector<unsigned>& destinations = it->second;
    return std::find(destinations.begin(), destinations.end(), fanout_gid) == destinations.end();
}

// Compares member by member and fails at the first difference, naming the member.
void DSPF_DELAY_INFO_COMMON::assert_equal(const DSPF_DELAY_INFO_COMMON& other) const {
    const auto check = [](bool same, const char* member) {
        if (!same) DSPF_FAIL(std::string("common data mismatch: ") + member);
    };
    check(m_mode == other.m_mode, "m_mode");
    check(m_mode_valid == other.m_mode_valid, "m_mode_valid");
    check(m_min_gid == other.m_min_gid, "m_min_gid");
    check(m_max_gid == other.m_max_gid, "m_max_gid");
    // Equal sizes plus finding each key of one side in the other proves the same key set, whatever
    // the hash order. The destination lists must also agree in order.
    bool arcs = m_invalid_arcs.size() == other.m_invalid_arcs.size();
    for (auto it = m_invalid_arcs.begin(); arcs && it != m_invalid_arcs.end(); ++it) {
        const auto found = other.m_invalid_arcs.find(it->first);
        arcs = found != other.m_invalid_arcs.end() && found->second == it->second;
    }
    check(arcs, "m_invalid_arcs");
    bool bits = m_dev_elems_included.size() == other.m_dev_elems_included.size();
    for (std::uint32_t i = 0; bits && i < m_dev_elems_included.size(); ++i) {
        bits = m_dev_elems_included.test(i) == other.m_dev_elems_included.test(i);
    }
    check(bits, "m_dev_elems_included");
    const DSPF_LINKER_TABLE& a = m_trd_gidmap;
    const DSPF_LINKER_TABLE& b = other.m_trd_gidmap;
    bool table = a.m_min_gid == b.m_min_gid && a.m_max_gid == b.m_max_gid && a.m_max_physid == b.m_max_physid &&
                 a.m_sparse_table.size() == b.m_sparse_table.size() &&
                 a.m_lookup_by_node.m_values == b.m_lookup_by_node.m_values &&
                 a.m_lookup_by_node.m_entries == b.m_lookup_by_node.m_entries;
    for (std::uint32_t i = 0; table && i < a.m_sparse_table.size(); ++i) {
        table = a.m_sparse_table.get(i) == b.m_sparse_table.get(i);
    }
    check(table, "m_trd_gidmap");
    // This and the next check compare pointers, not contents: two parts match here if they share
    // one wrapper and one gid map, or if both have none.
    check(m_dspf_wrapper == other.m_dspf_wrapper, "m_dspf_wrapper");
    check(m_dspf_gidmap == other.m_dspf_gidmap, "m_dspf_gidmap");
    check(m_linker_signature == other.m_linker_signature, "m_linker_signature");
    // Both sides must agree on whether a set exists before its contents are compared; a missing
    // set is not equal to an empty one.
    bool slews = (m_partial_slew_arcs == nullptr) == (other.m_partial_slew_arcs == nullptr);
    if (slews && m_partial_slew_arcs != nullptr) {
        slews = m_partial_slew_arcs->size() == other.m_partial_slew_arcs->size();
        for (auto it = m_partial_slew_arcs->begin(); slews && it != m_partial_slew_arcs->end(); ++it) {
            slews = other.m_partial_slew_arcs->exists(*it);
        }
    }
    check(slews, "m_partial_slew_arcs");
}

// Returns the live common part for this path, or reads it and registers it, so tables of several
// corners that name the same path share one object. The key is the path text as given: two
// spellings of one file are two entries.
std::shared_ptr<DSPF_DELAY_INFO_COMMON> DSPF_DELAY_INFO_COMMON::load(const char* path) {
    DSPF_CHECK(path != nullptr, "PDB filename not specified");
    // Held across the whole read, so two threads that ask for the same path cannot both load it;
    // the second waits and finds the first one's object.
    const COMMON_CACHE_LOCK lock;
    // Indexing creates an empty entry for a new path, whose lock() gives null just like an expired
    // one.
    std::weak_ptr<DSPF_DELAY_INFO_COMMON>& entry = s_trd_open_common_db_table[std::string(path)];
    if (std::shared_ptr<DSPF_DELAY_INFO_COMMON> live = entry.lock()) return live;
    std::shared_ptr<DSPF_DELAY_INFO_COMMON> common(dspf_read_archive<DSPF_DELAY_INFO_COMMON>(path).release());
    // A lookup through a node form that does not fit the device names this
    // archive.
    common->m_trd_gidmap.m_file_name = path;
    // A part that covers gids but has no linker table of its own cannot translate them yet, so the
    // map is fetched here, before the part is shared through the cache.
    if (common->has_gid_range() && common->m_trd_gidmap.is_empty()) common->load_dspf_common_wire_info(path);
    // Registered only after the wire info is in place: if loading throws before this, the entry
    // stays empty and a later call tries again.
    entry = common;
    DSPF_CHECK(common != nullptr, "common");
    return common;
}

void DSPF_DELAY_INFO_COMMON::load_dspf_common_wire_info(const char* path) {
    // Runs at most once per object, since replacing the wrapper would leave m_dspf_gidmap pointing
    // into the old one.
    DSPF_CHECK(!m_dspf_wrapper, "!m_dspf_wrapper");
    DSPF_CHECK(m_dspf_gidmap == nullptr, "!m_dspf_gidmap");
    const std::string db_path = DSPF_WIRE_INFO::common_path_from_trd_path(path);
    auto wrapper = std::make_shared<DSPF_WRAPPER>(db_path.c_str());
    const DSPF_WIRE_INFO* wires = wrapper->get_circuit_wire_info();
    // The common part stored without its linker table takes the circuit
    // database's gid map: a database that cannot be read, or one of another
    // build (another linker signature), refuses the common part.
    if (wires == nullptr) dspf_archive_failed(path, "cannot read the circuit database " + db_path);
    if (wires->m_gidmap.get_linker_signature() != m_linker_signature)
        dspf_archive_failed(path, "its linker signature differs from the circuit database " + db_path + "'s");
    // m_dspf_gidmap is a bare pointer into the wire info obtained from the wrapper, so the wrapper
    // is kept beside it for as long as the pointer is used.
    m_dspf_wrapper = std::move(wrapper);
    m_dspf_gidmap = &wires->m_gidmap;
}

// One function serves both reading and writing, so the order of the transfers is the archive
// layout: a member added or moved here changes what existing archives must contain. The wrapper
// and the gid map pointer are not stored; load restores them.
void DSPF_DELAY_INFO_COMMON::operator<<(SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_mode", __LINE__);
    segment.xfr_enum32(&m_mode);
    // A stored number outside the enum's range is refused on reading, before other code can act on
    // it.
    if (segment.is_reading() && m_mode > DSPF_DATA_MODE_MAX) pdb_internal_error("%s", "m_mode <= DSPF_DATA_MODE_MAX");
    PDB_XFR_MEMBER(segment, m_mode_valid);
    PDB_XFR_MEMBER(segment, m_min_gid);
    PDB_XFR_MEMBER(segment, m_max_gid);
    segment.set_member("m_invalid_arcs", __LINE__);
    m_invalid_arcs << segment;
    segment.set_member("m_dev_elems_included", __LINE__);
    ktl_bool_vector_xfr(segment, m_dev_elems_included);
    segment.set_member("m_trd_gidmap", __LINE__);
    m_trd_gidmap << segment;
    PDB_XFR_MEMBER(segment, m_linker_signature);
    segment.set_member("m_partial_slew_arcs", __LINE__);
    dspf_xfr_owned_pair_set(segment, m_partial_slew_arcs);
    PDB_XFR_MEMBER(segment, m_random_corner_name);
    segment.end_object();
}

// ---------------------------------------------------------------- table: building

DSPF_DELAY_INFO::DSPF_DELAY_INFO()
    : m_missing_delay(DSPF_MISSING_DELAY, DSPF_MISSING_DELAY, DSPF_MISSING_DELAY, DSPF_MISSING_DELAY),
      m_common(std::make_shared<DSPF_DELAY_INFO_COMMON>()),
      m_unique_dspf_delay_vectors(1) {
    // A gid without a wire reads as ALL_ONES, which keeps it apart from circuit 0, the empty delay
    // vector given to a wire without delays.
    m_temporary_gid_to_circuit.m_defaultvalue = ALL_ONES;
    // The empty net takes index 0, so real nets start at 1 and a 0 in m_rep_net_unique_index means
    // that the gid has no net yet.
    m_unique_rep_nets.insert_impl(REP_NET{}, 0u);
}

DSPF_DELAY_INFO::~DSPF_DELAY_INFO() = default;

// Guards the building methods: finalize copies the delays out of their hash set, so a record added
// later would be missing from the list that is saved.
void DSPF_DELAY_INFO::check_not_final() const {
    DSPF_CHECK(!m_final, "Cannot modify a finalized DSPF_DELAY_INFO object.");
}

// Returns the gid's position in m_rep_net_unique_index, not the net index stored there, and grows
// the vector with zeros to cover it. m_min_gid must be set first, because positions count from it:
// with a minimum of 100, gid 103 gives 3.
unsigned DSPF_DELAY_INFO::get_gid_index_for_rep_net_unique_index(unsigned gid) {
    check_not_final();
    const unsigned base = m_common->m_min_gid;
    DSPF_CHECK(base != DEV_ILLEGAL_GLOBAL_ID, "base_gid != DEV_ILLEGAL_GLOBAL_ID");
    DSPF_CHECK(gid >= base, "src_gid >= base_gid");
    const unsigned offset = gid - base;
    // Widened before adding 1, so that the largest 32-bit offset does not wrap to a size of 0.
    if (m_rep_net_unique_index.size() < std::size_t(offset) + 1) m_rep_net_unique_index.resize(std::size_t(offset) + 1);
    return offset;
}

// Has three outcomes: ALL_ONES for a gid outside the range or past the filled part of the vector,
// 0 for a gid there that has no net, and otherwise the net's index from 1 upwards.
unsigned DSPF_DELAY_INFO::get_repnet_index(unsigned gid) const {
    if (gid < m_common->m_min_gid || gid > m_common->m_max_gid) return ALL_ONES;
    const unsigned offset = gid - m_common->m_min_gid;
    if (offset >= m_rep_net_unique_index.size()) return ALL_ONES;
    return m_rep_net_unique_index[offset];
}

void DSPF_DELAY_INFO::reserve_for_gids() {
    // The builder sized the per-gid index for every gid it will add, so the
    // net tables are sized for that many nets at once: they never grow while
    // they are filled, and no net's strings are hashed again by a growth.
    const std::uint32_t gids = std::min<std::uint32_t>(m_temporary_gid_to_circuit.size(), MAX_RESERVED_GIDS);
    if (gids <= m_unique_rep_nets.grow_limit()) return;
    // Five buckets for four nets, rounded up: 1000 gids ask for (5000 + 3) / 4 = 1250 buckets. The
    // product is formed in 64 bits so that it cannot overflow.
    const std::uint64_t buckets = (static_cast<std::uint64_t>(gids) * 5u + 3u) / 4u;
    const unsigned count = ktl_hash_lite_get_next_prime(static_cast<unsigned>(buckets));
    m_unique_rep_nets.resize_hash(count);
    m_rep_net_index_to_gids.resize_hash(count);
    m_rep_net_unique_index.reserve(gids);
}

// Registers the net of one gid and gives equal nets one shared index. add_wire later takes that
// index and stores its result for the gids collected under it, so a net's delays need to be
// entered once, however many gids have it.
void DSPF_DELAY_INFO::add_rep_net(unsigned gid, REP_NET&& net) {
    check_not_final();
    const unsigned offset = get_gid_index_for_rep_net_unique_index(gid);
    if (m_rep_net_unique_index[offset] != 0) DSPF_FAIL(ZOLTRA::fmt_sprintf("Cannot add GID %u twice.", gid));
    // A size of 1 means that the table holds just the empty net from the constructor, so the
    // tables are reserved on the first net.
    if (m_unique_rep_nets.size() == 1) reserve_for_gids();
    // One search of the table: a new net enters it as a copy (the argument
    // stays as it was either way), an equal net keeps its index.
    const auto [it, is_new] = m_unique_rep_nets.insert_impl(net, m_unique_rep_nets.size());
    // The index offered was the table's size before the insertion: the first real net gets 1, the
    // next distinct one 2.
    const unsigned index = it->second;
    m_rep_net_unique_index[offset] = index;
    // A new net's index has no gid list yet: one search makes it.
    if (is_new)
        m_rep_net_index_to_gids.insert_impl(static_cast<int>(index), std::vector<unsigned>{gid});
    else
        m_rep_net_index_to_gids[static_cast<int>(index)].push_back(gid);
}

// Gives gid the net already recorded for equiv_gid, without hashing any strings. equiv_gid must
// therefore have been added before.
void DSPF_DELAY_INFO::add_equiv_net(unsigned gid, unsigned equiv_gid) {
    check_not_final();
    const unsigned base = m_common->m_min_gid;
    DSPF_CHECK(base != DEV_ILLEGAL_GLOBAL_ID, "base_gid != DEV_ILLEGAL_GLOBAL_ID");
    DSPF_CHECK(base <= equiv_gid, "base_gid <= equiv_gid");
    // at() throws if equiv_gid lies past the filled part of the vector; the check above keeps the
    // subtraction from wrapping.
    const unsigned index = m_rep_net_unique_index.at(equiv_gid - base);
    if (index == 0) {
        DSPF_FAIL(ZOLTRA::fmt_sprintf("Equivalent GID %u does not have an entry for GID %u twice.", equiv_gid, gid));
    }
    const unsigned offset = get_gid_index_for_rep_net_unique_index(gid);
    if (m_rep_net_unique_index[offset] != 0) DSPF_FAIL(ZOLTRA::fmt_sprintf("Cannot add GID %u twice.", gid));
    m_rep_net_unique_index[offset] = index;
    m_rep_net_index_to_gids[static_cast<int>(index)].push_back(gid);
}

namespace {
// Grows a table of distinct records, which every edge or wire searches, to
// four times its buckets before it is a quarter full: its chains stay short,
// so a search compares few records.
template <class MAP>
void keep_quarter_full(MAP& map) {
    const std::uint32_t buckets = map.bucket_count();
    // With 100 buckets, the 25th record still fits (25 > 25 is false), while the 26th first grows
    // the table to a prime near 400. The limit of 2^28 keeps buckets * 4 within 32 bits.
    if (map.size() + 1 > buckets / 4 && buckets < (1u << 28))
        map.resize_hash(ktl_hash_lite_get_next_prime(buckets * 4));
}

// The index of `delay` in `set`, entering it with the next index when new.
// Most records of a table repeat one already there: they are found without
// a copy, and only a new one is hashed again as it is entered.
unsigned unique_delay_index(KTL_HASH_LITE<DSPF_DELAY, unsigned, DSPF_DELAY_OPS>& set, const DSPF_DELAY& delay) {
    const auto found = set.find(delay);
    if (found != set.end()) return found->second;
    // Growing comes after the search, since a resize may move the records, and before the
    // insertion, so the new record goes straight into its final bucket.
    keep_quarter_full(set);
    // The size before insertion is the index, so the indices run from 0 without gaps. finalize
    // relies on this.
    return set.insert_impl(delay, set.size()).first->second;
}
}  // namespace

int DSPF_DELAY_INFO::add_delay_and_get_index(const DSPF_DELAY& delay) {
    check_not_final();
    return static_cast<int>(unique_delay_index(m_unique_dspf_delays_set, delay));
}

// Turns a wire's delays, one per fanout, into two levels of shared indices: delay to delay index,
// then the list of those to a vector index. In an empty table, delays A, B, A become 0, 1, 0,
// stored as vector 1 because slot 0 holds the empty vector.
void DSPF_DELAY_INFO::add_wire(int rep_net_index, const std::vector<DSPF_DELAY>& delays) {
    check_not_final();
    // The delay vector is built on the stack (on the heap past a few dozen
    // fanouts) and searched as it is: most wires repeat a vector already
    // stored, and only a new one is copied into the tables.
    constexpr std::size_t ON_STACK = 64;
    unsigned on_stack[ON_STACK];
    std::vector<unsigned> on_heap;
    unsigned* indices = on_stack;
    if (delays.size() > ON_STACK) {
        on_heap.resize(delays.size());
        indices = on_heap.data();
    }
    const DSPF_DELAY missing(DSPF_MISSING_DELAY);
    bool all_missing = true;
    for (std::size_t k = 0; k < delays.size(); ++k) {
        const DSPF_DELAY& delay = delays[k];
        // add_delay_and_get_index without its check, made once above.
        const auto index = static_cast<int>(unique_delay_index(m_unique_dspf_delays_set, delay));
        DSPF_CHECK(index >= 0, "unique_delay_index >= 0");
        indices[k] = static_cast<unsigned>(index);
        // Missing delays are still entered in the set, because a wire with some real delays needs
        // an index at each fanout position.
        all_missing = all_missing && delay == missing;
    }
    // Vector 0 stands for no delays at all: a wire with an empty list and one with three missing
    // delays both end here, and no vector is stored for them.
    unsigned chosen = 0;
    if (!delays.empty() && !all_missing) {
        const std::span<const unsigned> vector(indices, delays.size());
        auto& vectors = m_delay_vector_to_unique_delay_vector_index_hash;
        // Searches by the span itself, so a repeated vector costs no allocation.
        const auto found = vectors.find_as(vector);
        if (found != vectors.cend()) {
            chosen = static_cast<unsigned>(found->second);
        } else {
            // The new vector's position in the list, read before it is appended. The hash table
            // and m_unique_dspf_delay_vectors are extended together so that this number fits both.
            const auto next = static_cast<int>(m_unique_dspf_delay_vectors.size());
            keep_quarter_full(vectors);
            const auto inserted = vectors.insert_impl(std::vector<unsigned>(vector.begin(), vector.end()), next);
            m_unique_dspf_delay_vectors.push_back(inserted.first->first);
            chosen = static_cast<unsigned>(next);
        }
    }
    const auto it = m_rep_net_index_to_gids.find(rep_net_index);
    DSPF_CHECK(it != m_rep_net_index_to_gids.end(), "it != m_rep_net_index_to_gids.end()");
    const std::vector<unsigned>& gids = it->second;
    DSPF_CHECK(gids.size() >= 1, "gids.size() >= 1");
    // Reaches the gids registered under this net up to now, so add_rep_net and add_equiv_net for
    // the net must come before its wire. A second call for the same net overwrites the first
    // result.
    for (const unsigned gid : gids) m_temporary_gid_to_circuit.set(gid - m_common->m_min_gid, chosen);
}

// Ends the building phase: the delays move from hash order into a list ordered by their index,
// which is the form the archive stores and the delay vectors refer to.
void DSPF_DELAY_INFO::finalize() {
    check_not_final();
    m_unique_dspf_delays.resize(m_unique_dspf_delays_set.size());
    for (auto it = m_unique_dspf_delays_set.begin(); it != m_unique_dspf_delays_set.end(); ++it) {
        DSPF_CHECK(it->second < m_unique_dspf_delays_set.size(), "iter.second < m_unique_dspf_delays_set.size()");
        // The indices are distinct and run from 0 to size - 1, so each slot of the resized list is
        // filled exactly once.
        m_unique_dspf_delays[it->second] = it->first;
    }
    m_final = true;
}

// Appends rather than replaces: after "A" and "B" the member reads "A,B". An empty string appended
// to a non-empty value still adds its comma.
void DSPF_DELAY_INFO::set_release(std::string release) {
    if (!m_release.empty()) m_release += ',';
    m_release += release;
}

// Requires a current device, unlike load_dspf_delays, which leaves the route info unset when there
// is none.
void DSPF_DELAY_INFO::set_m_dygr_route_info() {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    DSPF_CHECK(device != nullptr, "device");
    m_dygr_route_info = dygr_get_route_info(device);
    DSPF_CHECK(m_dygr_route_info != nullptr, "m_dygr_route_info");
}

void DSPF_DELAY_INFO::print_delay_info_stats() const {
    std::printf("DSPF_DELAY_INFO size stats\n");
    std::printf("\t size of m_physid_to_circuit_index: %lu\n", m_physid_to_circuit_index.size());
    std::printf("\t size of m_unique_dspf_delay_vectors: %lu\n", m_unique_dspf_delay_vectors.size());
    std::printf("\t size of m_unique_dspf_delays: %lu\n", m_unique_dspf_delays.size());
    std::printf("\t size of m_rep_net_unique_index (transient): %lu\n", m_rep_net_unique_index.size());
    std::printf("\t size of m_temporary_gid_to_circuit (transient): %u\n", m_temporary_gid_to_circuit.size());
    std::printf("\t size of m_rep_net_index_to_gids (transient): %u\n", m_rep_net_index_to_gids.size());
    std::printf("\t size of m_unique_rep_nets(transient): %u\n", m_unique_rep_nets.size());
    std::printf("\t size of m_unique_dspf_delays_set(transient): %u\n", m_unique_dspf_delays_set.size());
    std::printf("\t size of m_delay_vector_to_unique_delay_vector_index_hash (transient): %u\n",
                m_delay_vector_to_unique_delay_vector_index_hash.size());
    std::printf("\nDSPF_DELAY_INFO memory stats\n");
    // The memory figures use capacity, not size, and so include reserved but unused space. The
    // tables marked transient above are counted by size but are not part of the memory total.
    const unsigned long strings =
        m_device.capacity() + m_corner.capacity() + m_release.capacity() + m_common_db_filename.capacity();
    const unsigned long physids = m_physid_to_circuit_index.capacity() * sizeof(std::int32_t);
    unsigned long vectors = m_unique_dspf_delay_vectors.capacity() * sizeof(std::vector<unsigned>);
    for (const std::vector<unsigned>& v : m_unique_dspf_delay_vectors) vectors += v.capacity() * sizeof(unsigned);
    const unsigned long delays = m_unique_dspf_delays.capacity() * sizeof(DSPF_DELAY);
    std::printf("\t memory of %s: %lu\n", "class DSPF_DELAY_INFO", static_cast<unsigned long>(sizeof(*this)));
    std::printf("\t memory of %s: %lu\n", "various strings", strings);
    std::printf("\t memory of %s: %lu\n", "m_physid_to_circuit_index", physids);
    std::printf("\t memory of %s: %lu\n", "m_unique_dspf_delay_vectors", vectors);
    std::printf("\t memory of %s: %lu\n", "m_unique_dspf_delays", delays);
    std::printf("DSPF_DELAY_INFO total memory: %zu\n",
                static_cast<std::size_t>(sizeof(*this) + strings + physids + vectors + delays));
}

void DSPF_DELAY_INFO::print_delay_info_common_stats() const {
    const DSPF_DELAY_INFO_COMMON& c = *m_common;
    const DSPF_LINKER_TABLE& t = c.m_trd_gidmap;
    std::printf("DSPF_DELAY_INFO_COMMON size stats\n");
    std::printf("\t size of m_invalid_arcs: %u\n", c.m_invalid_arcs.size());
    std::printf("\t size of m_dev_elems_included: %u\n", c.m_dev_elems_included.size());
    std::printf("\t size of m_trd_gidmap: %lu\n",
                t.is_empty() ? 0ul : static_cast<unsigned long>(t.m_max_gid + 1ul - t.m_min_gid));
    std::printf("\nDSPF_DELAY_INFO_COMMON memory stats\n");
    // An estimate of 8 bytes a bucket and 40 an entry, to which the loop adds the destination
    // lists: 100 buckets with 10 entries start at 8 * (100 + 50) = 1200 bytes.
    unsigned long arcs = 8ul * (c.m_invalid_arcs.bucket_count() + 5ul * c.m_invalid_arcs.size());
    for (auto it = c.m_invalid_arcs.begin(); it != c.m_invalid_arcs.end(); ++it) {
        arcs += it->second.capacity() * sizeof(unsigned);
    }
    // Bits are counted in whole 32-bit words: 33 bits take two words, 8 bytes.
    const unsigned long bits = 4ul * ((c.m_dev_elems_included.size() + 31) / 32);
    const unsigned long table = t.m_sparse_table.m_pages.capacity() * sizeof(void*) +
                                t.m_lookup_by_node.m_values.capacity() * 4 +
                                t.m_lookup_by_node.m_entries.capacity() * 8 + 1024ul * t.m_sparse_table.page_count();
    const unsigned long signature = c.m_linker_signature.capacity();
    std::printf("\t memory of %s: %lu\n", "class DSPF_DELAY_INFO_COMMON", static_cast<unsigned long>(sizeof(c)));
    std::printf("\t memory of %s: %lu\n", "m_invalid_arcs", arcs);
    std::printf("\t memory of %s: %lu\n", "m_dev_elems_included", bits);
    std::printf("\t memory of %s: %lu\n", "m_trd_gidmap", table);
    std::printf("\t memory of %s: %lu\n", "m_linker_signature", signature);
    std::printf("DSPF_DELAY_INFO_COMMON total memory: %zu\n",
                static_cast<std::size_t>(sizeof(c) + arcs + bits + table + signature));
}

// ---------------------------------------------------------------- table: lookup

void DSPF_DELAY_INFO::fail_not_finalized() {
    DSPF_FAIL("DSPF_DELAY_INFO database is not finalized and cannot be used.");
}

// The caller chooses whether a missing delay is an error. If not, it gets a reference to the
// table's own m_missing_delay, which stays valid as long as the table does.
const DSPF_DELAY& DSPF_DELAY_INFO::no_delays(unsigned gid, bool assert_on_missing) const {
    if (assert_on_missing) DSPF_FAIL(ZOLTRA::fmt_sprintf("No delays found for RE GID %u.", gid));
    return m_missing_delay;
}

const DSPF_DELAY& DSPF_DELAY_INFO::no_delay_at(unsigned gid, int fanout_index, bool assert_on_missing) const {
    if (assert_on_missing) {
        DSPF_FAIL(ZOLTRA::fmt_sprintf("No delays found for fanout index %d on RE GID %u.", fanout_index, gid));
    }
    return m_missing_delay;
}

// Returns a half-open range: gids 10 to 19 give {10, 20}. A table without gids gives {0, 0}, so a
// loop over the result simply does nothing.
std::pair<unsigned, unsigned> DSPF_DELAY_INFO::gid_range() const {
    const DSPF_DELAY_INFO_COMMON& common = *m_common;
    if (!common.has_gid_range()) return {0u, 0u};
    const unsigned last = common.m_max_gid + 1u;
    DSPF_CHECK(last >= common.m_min_gid, "first <= last");
    return {common.m_min_gid, last};
}

// Both halves are needed: the table itself must be finalized and its common part filled in.
bool DSPF_DELAY_INFO::is_loaded() const { return m_final && m_common->m_mode_valid; }

bool DSPF_DELAY_INFO::is_dev_elem_included(DEV_ELEMENT_ENUM kind) const {
    // The low 16 bits of the enum value are the position in the bit vector; the upper bits are
    // ignored.
    const std::uint32_t k = static_cast<std::uint32_t>(kind) & 0xFFFFu;
    const KTL_BOOL_VECTOR& bits = m_common->m_dev_elems_included;
    return k < bits.size() && bits.test(k);
}

// ---------------------------------------------------------------- table: archives

void DSPF_DELAY_INFO::save_dspf_delays(const DSPF_DELAY_INFO* table, const char* path) {
    DSPF_CHECK(path != nullptr, "PDB filename not specified");
    // An unfinalized table still has its delays in the hash set, which is not written, so saving
    // it would lose them.
    DSPF_CHECK(table != nullptr && table->m_final, "Can only write finalized delay_info objects to disk.");
    write_archive(table, path);
}

void DSPF_DELAY_INFO::save_trd_common_db(std::string path, bool clear_gid_lookup) {
    std::cout << "writing common data to " << FIO_PATH(path).filename() << std::endl;
    // Clears the lookup in the live common part, not in a copy, so other tables sharing that
    // object see the change too.
    if (clear_gid_lookup) m_common->m_trd_gidmap.clear_gid_lookup();
    const DSPF_DELAY_INFO_COMMON* common = m_common.get();
    write_archive(common, path.c_str());
}

// Verifies the whole chain of stored indices, from circuit to delay vector and from vector to
// delay, once at load time. It also insists on the empty vector 0, which stands for a wire without
// delays.
void DSPF_DELAY_INFO::check_loaded_indices(const char* path) const {
    const auto refuse = [path](const char* why) { dspf_archive_failed(path, why); };
    // m_final comes from the archive, so an archive written from an unfinished table is refused
    // here.
    if (!m_final) refuse("the stored table is not finalized");
    if (m_unique_dspf_delay_vectors.empty() || !m_unique_dspf_delay_vectors[0].empty())
        refuse("the stored table has no empty delay vector 0");
    const std::size_t vectors = m_unique_dspf_delay_vectors.size();
    for (const std::int32_t c : m_physid_to_circuit_index) {
        if (c < 0 || static_cast<std::size_t>(c) >= vectors) refuse("a circuit index is past the delay vectors");
    }
    const std::size_t delays = m_unique_dspf_delays.size();
    for (const std::vector<unsigned>& vector : m_unique_dspf_delay_vectors) {
        for (const unsigned d : vector) {
            if (d >= delays) refuse("a delay index is past the delays");
        }
    }
}

// Reads the table, validates its indices, attaches the route info if there is a current device,
// and then brings in the common part. A damaged table is thus refused before its common archive is
// opened.
std::shared_ptr<DSPF_DELAY_INFO> DSPF_DELAY_INFO::load_dspf_delays(const char* path) {
    DSPF_CHECK(path != nullptr, "PDB filename not specified");
    std::unique_ptr<DSPF_DELAY_INFO> read = dspf_read_archive<DSPF_DELAY_INFO>(path);
    read->check_loaded_indices(path);
    std::shared_ptr<DSPF_DELAY_INFO> result(read.release());
    if (DMGR_UTILITY::get_current_device() != nullptr) {
        result->m_dygr_route_info = current_route_info();
        DSPF_CHECK(result->m_dygr_route_info != nullptr, "result->m_dygr_route_info != nullptr");
    }
    result->load_trd_common_db(path);
    return result;
}

void DSPF_DELAY_INFO::load_trd_common_db(const char* path) {
    if (!is_plain_file_name(m_common_db_filename))
        dspf_archive_failed(path, "the stored common part's name \"" + m_common_db_filename + "\" is no file name");
    // The stored name is resolved against the directory of the table's own archive, so the two
    // files can be moved together. A table /d/t with the stored name c loads /d/c.
    const std::string common_path = FIO_PATH(FIO_PATH(path).full_directory(), m_common_db_filename).fullpath();
    std::shared_ptr<DSPF_DELAY_INFO_COMMON> common = DSPF_DELAY_INFO_COMMON::load(common_path.c_str());
    DSPF_CHECK(common != nullptr, "m_common");
    // Replaces the empty common part made by the constructor with the one shared through the
    // cache.
    m_common = std::move(common);
}

// Stores the finished table and leaves out the net and hash tables used while building. Since
// m_final is restored as stored, a loaded table refuses further changes.
void DSPF_DELAY_INFO::operator<<(SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_final);
    PDB_XFR_MEMBER(segment, m_device);
    PDB_XFR_MEMBER(segment, m_corner);
    PDB_XFR_MEMBER(segment, m_release);
    PDB_XFR_MEMBER(segment, m_common_db_filename);
    PDB_XFR_MEMBER(segment, m_has_xtalk_data);
    PDB_XFR_MEMBER(segment, m_physid_to_circuit_index);
    PDB_XFR_MEMBER(segment, m_unique_dspf_delay_vectors);
    PDB_XFR_MEMBER(segment, m_unique_dspf_delays);
    segment.end_object();
}

// ---------------------------------------------------------------- corner-free view

DSPF_DELAY_INFO_NOCORNER::DSPF_DELAY_INFO_NOCORNER(DSPF_DATA_MODE mode) {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    DSPF_CHECK(device != nullptr, "dev_device != nullptr");
    const DEV_DEVICE_ENUM own =
        device->get_basic_info() != nullptr ? device->get_basic_info()->get_device_enum() : DEV_DEVICE_ENUM{};
    // The files are looked up under the base device; a device that has none falls back to its own
    // enum.
    DEV_DEVICE_ENUM used = DEV_PART_MANAGER().get_base_device_of(own);
    if (used == DEV_DEVICE_ENUM{}) used = own;
    DSPF_CHECK(used != DEV_DEVICE_ENUM{}, "Could not find device enum");
    const std::string common_path = get_trd_path(used, lower(get_data_mode_string(mode)) + "_common");
    msg_vdebug_impl(MSG_D_LEVEL_2, "DSPF_DELAY_INFO_NOCORNER - common:        %s", common_path.c_str());
    // The common part is loaded first because it names the corner whose table is opened next. If
    // that table refers to the same path, the cache hands it this very object, since m_common
    // keeps it alive.
    m_common = DSPF_DELAY_INFO_COMMON::load(common_path.c_str());
    if (!is_plain_file_name(m_common->m_random_corner_name)) {
        dspf_archive_failed(common_path,
                            "the stored corner name \"" + m_common->m_random_corner_name + "\" is no file name");
    }
    const std::string corner_path = get_trd_path(used, m_common->m_random_corner_name);
    msg_vdebug_impl(MSG_D_LEVEL_2, "DSPF_DELAY_INFO_NOCORNER - random corner: %s", corner_path.c_str());
    m_delay_info = DSPF_DELAY_INFO::load_dspf_delays(corner_path.c_str());
    // May be null here; get_fanout_index checks it before use.
    m_route_info = current_route_info();
}

// Builds the path of a delay archive. The name is the tail of the file name: the data mode
// followed by "_common" for the common part, or a corner name for a table.
std::string DSPF_DELAY_INFO_NOCORNER::get_trd_path(DEV_DEVICE_ENUM device, const std::string& name) {
    std::string directory;
    DEV_FAMILY_MANAGER::get_ddb_fullpath_of(device, directory);
    return directory + "/ddb_" + lower(dstr_get_debug_string(device)) + "_timing_routing_delays_physrep_delays_" + name;
}

int DSPF_DELAY_INFO_NOCORNER::get_fanout_index(unsigned gid, unsigned fanout_gid) const {
    DSPF_CHECK(m_route_info != nullptr, "route_element");
    const DYGR_ROUTE_ELEMENT* element = m_route_info->get_route_element(gid);
    DSPF_CHECK(element != nullptr, "route_element");
    const int position = element->find_fanout_edge(fanout_gid);
    // Position 0 is a valid fanout, so only negative results mean that no such arc exists. That is
    // an error here, and callers need not test for a negative index.
    if (position < 0) DSPF_FAIL(ZOLTRA::fmt_sprintf("invalid arc %u => %u", gid, fanout_gid));
    return position;
}
