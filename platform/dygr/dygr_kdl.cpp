// The device model of the emulator and the KDL translator (see dygr_kdl.h).
#include "platform/dygr/dygr_kdl.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <mutex>
#include <ostream>
#include <shared_mutex>

#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dsym.h"
#include "platform/dev/dstr.h"
#include "platform/dev/udm_db.h"
#include "platform/dygr/dygr_route_info.h"

namespace {

// An element's index is turned into an emulator id or a KDL id by adding one of these bases.
// Indices have 32 bits, so the two ranges never meet: element 5 is 4294967301 in the first and
// 8589934597 in the second, and an id of one kind fails the range test of the other.
constexpr std::uint64_t EM_GID_BASE = std::uint64_t{1} << 32;
constexpr std::uint64_t KDL_GID_BASE = std::uint64_t{1} << 33;
constexpr const char* TILE_MODULE = "tile";

// Slots from 2 up come in pairs, one pair per fan-in: the even slot is the multiplexer's input and
// the odd slot after it is the same input in its tile-level form. Fan-in 3 has slots 8 and 9.
bool is_input_slot(std::uint32_t slot) { return slot >= 2 && slot % 2 == 0; }
bool is_mapped_input_slot(std::uint32_t slot) { return slot >= 3 && slot % 2 == 1; }
// Gives the same position for both slots of a pair, because the division rounds down: (8 - 2) / 2
// and (9 - 2) / 2 are both 3. The slot must be at least 2, since the subtraction is unsigned and
// would wrap.
std::uint32_t input_position(std::uint32_t slot) { return (slot - 2) / 2; }
std::uint32_t input_slot(std::uint32_t position) { return 2 + 2 * position; }

// The folder of a path ("" when it has none) and the path with its last "/"
// made "_" (the tile-level form).
std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}
// Turns "top/x3y4/k_7/o" into "top/x3y4/k_7_o", which makes the port one of the tile's instead of
// the element's. A path without "/" comes back unchanged.
std::string tile_form(const std::string& path) {
    std::string out = path;
    const std::size_t slash = out.rfind('/');
    if (slash != std::string::npos) out[slash] = '_';
    return out;
}
// An empty folder gives the bare name, so no path starts with a separator. slot_path edits a path
// in place and has to reach the same text.
std::string sibling(const std::string& folder, const std::string& name, char separator) {
    return folder.empty() ? name : folder + separator + name;
}

// The generated row's kind text and port path of an element (`re` its route
// element, null when the die has none).
std::string generated_kind(const DYGR_ROUTE_INFO& route_info, DEV_GLOBAL_ID gid, const DYGR_ROUTE_ELEMENT* re) {
    // The kind as the element's name begins (its text before ':'), taken
    // from the element itself rather than from its formatted name.
    if (re != nullptr) {
        const char* text = dsym_enum_to_symbol(re->get_element_enum()).cname();
        return text != nullptr ? text : "<unknown>";
    }
    // With no ':' in the name, find gives npos and substr keeps the whole name.
    const std::string name = route_info.get_element_name(gid);
    return name.substr(0, name.find(':'));
}

// 24 characters hold any 64-bit value, which needs at most 19 digits and a sign. to_chars writes
// no terminator, so the end it returns is what bounds the append.
void append_number(std::string* text, long long value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof(digits), value).ptr;
    text->append(digits, end);
}

void generated_path(const DYGR_ROUTE_ELEMENT* re, std::string_view kind, std::string* path) {
    // Usual kinds: the text is made in a local buffer and copied once.
    constexpr std::size_t KIND_LIMIT = 64;
    // Kinds longer than the limit take the string-building branch below. Both branches must spell
    // a path alike, because find_port looks paths up by their exact text.
    if (kind.size() <= KIND_LIMIT) {
        constexpr std::size_t DIGITS = 24;
        // Room for "top/x", three numbers, the kind and the five single characters written between
        // and after them, so the writes through p need no check of their own.
        char text[5 + 3 * DIGITS + KIND_LIMIT + 8];
        char* p = text;
        const auto number = [&](long long value) {
            char digits[DIGITS];
            const std::size_t n = static_cast<std::size_t>(std::to_chars(digits, digits + DIGITS, value).ptr - digits);
            std::memcpy(p, digits, std::min(n, DIGITS));
            p += std::min(n, DIGITS);
        };
        std::memcpy(p, "top/x", 5);
        p += 5;
        number(re != nullptr ? re->get_x() : 0);
        *p++ = 'y';
        number(re != nullptr ? re->get_y() : 0);
        *p++ = '/';
        // Lowers the ASCII letters by hand, so the result does not depend on the process's locale.
        for (const char c : kind) *p++ = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        *p++ = '_';
        number(re != nullptr ? re->get_index() : 0);
        *p++ = '/';
        *p++ = 'o';
        path->assign(text, static_cast<std::size_t>(p - text));
        return;
    }
    path->clear();
    path->reserve(24 + kind.size());
    *path += "top/x";
    append_number(path, re != nullptr ? re->get_x() : 0);
    *path += 'y';
    append_number(path, re != nullptr ? re->get_y() : 0);
    *path += '/';
    for (const char c : kind) *path += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    *path += '_';
    append_number(path, re != nullptr ? re->get_index() : 0);
    *path += "/o";
}

// One process-wide registry of the models, emulators and translators of the
// devices, each handed out while someone holds it.
struct DEVICE_ENTRY {
    // The routing graph the three weak pointers below were made for. entry_of compares it with the
    // device's current graph to notice that the die has changed.
    const DYGR_ROUTE_INFO* m_route_info = nullptr;
    // Weak, so the registry keeps nothing alive: when the last holder lets go, the object is
    // destroyed and the next request makes a new one.
    std::weak_ptr<DYGR_KDL::MODEL> m_model;
    std::weak_ptr<DYGR_KDL::EMULATOR> m_emulator;
    std::weak_ptr<DYGR_KDL_TRANSLATOR> m_translator;
};
struct REGISTRY {
    // Guards m_entries and also the making of models, emulators and translators, so two threads
    // asking at once for one device get the same object.
    std::mutex m_mutex;
    std::unordered_map<const DEV_DEVICE*, DEVICE_ENTRY> m_entries;
};
REGISTRY& registry() {
    static REGISTRY* s_registry = new REGISTRY();  // never destroyed: shares may go at exit
    return *s_registry;
}

// The device's entry, made afresh when its die changed; the model made when
// none is alive. Null model when the device has no routing graph. Called
// under the registry's lock.
DEVICE_ENTRY* entry_of(const DEV_DEVICE* device, std::shared_ptr<DYGR_KDL::MODEL>* model) {
    const DYGR_ROUTE_INFO* route_info = dygr_get_route_info(device);
    if (route_info == nullptr) return nullptr;
    // A device seen for the first time gets an entry with a null m_route_info, which differs from
    // route_info, so the next line fills it in the same way as it replaces an outdated one.
    DEVICE_ENTRY& entry = registry().m_entries[device];
    // Replacing the entry drops weak pointers and nothing else. Whoever still holds the former
    // model or emulator keeps using it, while new requests get objects for the new die.
    if (entry.m_route_info != route_info) entry = DEVICE_ENTRY{route_info, {}, {}, {}};
    *model = entry.m_model.lock();
    // The entry holds no share of its own, so the caller's *model is what keeps a new model alive
    // until an emulator or translator has been built from it.
    if (*model == nullptr) {
        *model = std::make_shared<DYGR_KDL::MODEL>(route_info);
        entry.m_model = *model;
    }
    // The pointer leads into the map and is to be used while the registry's lock is still held,
    // since another thread may otherwise replace the entry's contents.
    return &entry;
}

}  // namespace

namespace NS_SYMBOL {
SYM SYM::use(std::string_view name) {
    // The namespace is looked up on the first call and kept; the language makes this
    // initialisation happen once even when several threads arrive together.
    static const KSYM s_namespace = KSYM::use_namespace("KDL");
    return SYM(KSYM::use(s_namespace, name));
}
}  // namespace NS_SYMBOL

namespace DYGR_KDL {

// Deals shard numbers out in turn: a thread takes the next number at its first call and keeps it
// for life, so an unlock by the locking thread finds the shard it locked. Past SHARDS threads the
// numbers wrap and are shared. The number belongs to the thread and is the same for all mutexes of
// this type.
std::size_t SPREAD_SHARED_MUTEX::thread_shard() {
    static std::atomic<std::size_t> s_next{0};
    thread_local const std::size_t t_shard = s_next.fetch_add(1, std::memory_order_relaxed) % SHARDS;
    return t_shard;
}

// The size of the fan-in array is read from m_num_elements, so the class must declare that member
// before m_fanin_counts; members are initialised in declaration order, whatever the order written
// here.
MODEL::MODEL(const DYGR_ROUTE_INFO* route_info)
    : m_route_info(route_info),
      m_num_elements(static_cast<std::uint32_t>(route_info->get_num_elements())),
      m_fanin_counts(new std::atomic<std::uint64_t>[m_num_elements]) {
    // Every count starts as UNCOUNTED, which tells fanins_of to walk the graph. Relaxed stores are
    // enough while no other thread can see the model.
    for (std::uint32_t e = 0; e < m_num_elements; ++e) m_fanin_counts[e].store(UNCOUNTED, std::memory_order_relaxed);
}

// An element's index is its router id, so this is a plain conversion without a range check.
// element_of_gid is the checked way back.
DEV_GLOBAL_ID MODEL::gid_of(std::uint32_t element) {
    return dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(element));
}

// On failure *element is left as it was. A true result promises an index below m_num_elements,
// which is what the arrays indexed by element rely on.
bool MODEL::element_of_gid(DEV_GLOBAL_ID gid, std::uint32_t* element) const {
    if (!dygr_is_router_id(gid)) return false;
    const auto id = static_cast<std::uint32_t>(dygr_get_router_id_from_gid(gid));
    if (id >= m_num_elements) return false;
    *element = id;
    return true;
}

bool MODEL::element_of_em_gid(EM_GID em, std::uint32_t* element) const {
    // The lower bound is tested first because the subtraction is unsigned and would wrap for a
    // smaller id. The range has to hold before get_flags, which reads the per-element fan-in
    // cache.
    if (em < EM_GID_BASE || em - EM_GID_BASE >= m_num_elements) return false;
    *element = static_cast<std::uint32_t>(em - EM_GID_BASE);
    // An element whose row takes it out of the model is refused here although *element has already
    // been written, so callers must go by the result and not by the value.
    return get_flags(*element).m_in_model;
}

bool MODEL::element_of_kdl_gid(UTIL::GID64 kgid, std::uint32_t* element) const {
    // The same two steps as for emulator ids, with the other base: 8589934599 is element 7,
    // provided the die has more than 7 elements.
    if (kgid < KDL_GID_BASE || kgid - KDL_GID_BASE >= m_num_elements) return false;
    *element = static_cast<std::uint32_t>(kgid - KDL_GID_BASE);
    return get_flags(*element).m_in_model;
}

EM_GID MODEL::em_gid_of(std::uint32_t element) const { return EM_GID_BASE + element; }
UTIL::GID64 MODEL::kdl_gid_of(std::uint32_t element) const { return KDL_GID_BASE + element; }

// Returns two facts in one word: the number of fan-ins in the high 32 bits and the gid of the
// first in the low 32. Two fan-ins of which the first has gid 9 give 2 * 4294967296 + 9 =
// 8589934601. Being one word, count and gid can never be read out of step.
std::uint64_t MODEL::fanins_of(std::uint32_t element) const {
    // Counted once per element; racing first callers store the same value.
    std::atomic<std::uint64_t>& cached = m_fanin_counts[element];
    // Relaxed order is enough, since the word carries the whole answer and nothing else in memory
    // is published through it.
    std::uint64_t packed = cached.load(std::memory_order_relaxed);
    if (packed != UNCOUNTED) return packed;
    const DEV_GLOBAL_ID gid = gid_of(element);
    std::uint64_t count = 0;
    // Stays in the low half when there are no fan-ins, so the count has to be looked at before the
    // gid.
    DEV_GLOBAL_ID first = DEV_ILLEGAL_GLOBAL_ID;
    for (auto it = m_route_info->begin_fanin_gids(gid); it != m_route_info->end_fanin_gids(gid); ++it) {
        if (count++ == 0) first = *it;
    }
    packed = count << 32 | first;
    cached.store(packed, std::memory_order_relaxed);
    return packed;
}

std::uint32_t MODEL::fanin_count(std::uint32_t element) const {
    return static_cast<std::uint32_t>(fanins_of(element) >> 32);
}

// Finds which input of the fanout's multiplexer the driver feeds, counted in the graph's fan-in
// order from 0. False means that there is no such edge. This position decides the input's slot,
// its select indices and its setting text.
bool MODEL::fanin_position(std::uint32_t driver, std::uint32_t fanout, std::uint32_t* position) const {
    const DEV_GLOBAL_ID from = gid_of(driver);
    const DEV_GLOBAL_ID to = gid_of(fanout);
    // A multiplexer of one input (most routing registers sit on one) has
    // its driver first.
    if (fanout < m_num_elements) {
        // The cache is indexed by element, so it may be read for an index inside the die and no
        // other.
        const std::uint64_t fanins = fanins_of(fanout);
        if (fanins >> 32 == 1) {
            // The cast keeps the low half of the packed word, which is the gid of the one fan-in,
            // so the graph need not be walked.
            if (static_cast<DEV_GLOBAL_ID>(fanins) != from) return false;
            *position = 0;
            return true;
        }
    }
    std::uint32_t p = 0;
    for (auto it = m_route_info->begin_fanin_gids(to); it != m_route_info->end_fanin_gids(to); ++it, ++p) {
        if (*it == from) {
            *position = p;
            return true;
        }
    }
    return false;
}

// Builds the row of an element for which none was set. It takes no lock, which lets
// build_path_index call it while holding m_mutex. get_flags and element_path repeat parts of this
// result without the other strings and must stay in step with it.
ELEMENT_ROW MODEL::generated_row(std::uint32_t element) const {
    const DEV_GLOBAL_ID gid = gid_of(element);
    const DYGR_ROUTE_ELEMENT* re = m_route_info->get_route_element(gid);
    const std::string kind = generated_kind(*m_route_info, gid, re);
    const std::uint32_t fanins = fanin_count(element);
    ELEMENT_ROW row;
    row.m_mux = fanins > 0;
    row.m_mapping = row.m_mux ? PORT_MAPPING::BACK : PORT_MAPPING::NONE;
    generated_path(re, kind, &row.m_port_path);
    // An element with 12 fan-ins of kind K gets "K_MUX(12)", one without fan-ins "K_DRIVER".
    // Elements of the same kind and width thus share a module name, and with it one module_index.
    row.m_module_name = row.m_mux ? kind + "_MUX(" + std::to_string(fanins) + ")" : kind + "_DRIVER";
    row.m_port_name = "o";
    // Direction 0 is an input and 1 an output, as is_input and is_output read it.
    row.m_direction = m_route_info->get_role(gid) == DYGR_ROLE_LCELL_INPUT ? 0 : 1;
    return row;
}

// Returns the row by value, so the caller holds no lock and no reference into m_rows. A gid
// outside the die gives a row that is neither in the model nor has a port.
ELEMENT_ROW MODEL::get_element(DEV_GLOBAL_ID gid) const {
    std::uint32_t element = 0;
    if (!element_of_gid(gid, &element)) {
        ELEMENT_ROW none;
        none.m_in_model = false;
        none.m_has_port = false;
        return none;
    }
    // The flag spares the lock as long as no row was ever set. It is stored with release after the
    // row is in the map, and nothing here sets it back to false.
    if (m_has_rows.load(std::memory_order_acquire)) {
        std::shared_lock<SPREAD_SHARED_MUTEX> lock(m_mutex);
        if (auto it = m_rows.find(element); it != m_rows.end()) return it->second;
    }
    return generated_row(element);
}

// Answers the four flags of get_element without making any text. The element must be below
// m_num_elements, because without a row the fan-in cache is read.
ELEMENT_FLAGS MODEL::get_flags(std::uint32_t element) const {
    if (m_has_rows.load(std::memory_order_acquire)) {
        std::shared_lock<SPREAD_SHARED_MUTEX> lock(m_mutex);
        if (auto it = m_rows.find(element); it != m_rows.end()) {
            const ELEMENT_ROW& row = it->second;
            return ELEMENT_FLAGS{row.m_in_model, row.m_has_port, row.m_mux, row.m_mapping};
        }
    }
    // The defaults of a generated row: in the model, with a port, and a multiplexer mapped back to
    // its output exactly when there are fan-ins.
    const bool mux = fanin_count(element) > 0;
    return ELEMENT_FLAGS{true, true, mux, mux ? PORT_MAPPING::BACK : PORT_MAPPING::NONE};
}

// Puts a row in place of the generated one; a second call for the same gid replaces the first, and
// a gid outside the die is ignored.
void MODEL::set_element(DEV_GLOBAL_ID gid, const ELEMENT_ROW& row) {
    std::uint32_t element = 0;
    if (!element_of_gid(gid, &element)) return;
    std::lock_guard<SPREAD_SHARED_MUTEX> lock(m_mutex);
    m_rows[element] = row;
    m_has_rows.store(true, std::memory_order_release);
    // A row may change the element's paths, so the index is marked stale. It is not rebuilt until
    // find_port next needs it, which keeps a series of settings cheap.
    m_path_index_built = false;
}

// Gives the select indices of an edge, or an empty list when the graph has no such edge, even if
// indices were set for that pair.
std::vector<std::uint32_t> MODEL::get_select_indices(DEV_GLOBAL_ID driver, DEV_GLOBAL_ID fanout) const {
    std::uint32_t from = 0, to = 0, position = 0;
    if (!element_of_gid(driver, &from) || !element_of_gid(fanout, &to) || !fanin_position(from, to, &position)) {
        return {};
    }
    if (m_has_select_indices.load(std::memory_order_acquire)) {
        std::shared_lock<SPREAD_SHARED_MUTEX> lock(m_mutex);
        if (auto it = m_select_indices.find({driver, fanout}); it != m_select_indices.end()) return it->second;
    }
    // The inputs are numbered in groups of four, both numbers counted from 1: position 6 gives {2,
    // 3}, as 6 / 4 + 1 = 2 and 6 % 4 + 1 = 3.
    return {position / 4 + 1, position % 4 + 1};
}

// Does not look whether the edge exists and answers true for an unknown pair, so EDGE_API::move
// asks it after fanin_position has found the edge.
bool MODEL::has_select_indices(std::uint32_t driver, std::uint32_t fanout) const {
    // Generated indices are never empty; only a test's setting can be.
    if (!m_has_select_indices.load(std::memory_order_acquire)) return true;
    std::shared_lock<SPREAD_SHARED_MUTEX> lock(m_mutex);
    auto it = m_select_indices.find({gid_of(driver), gid_of(fanout)});
    return it == m_select_indices.end() || !it->second.empty();
}

void MODEL::set_select_indices(DEV_GLOBAL_ID driver, DEV_GLOBAL_ID fanout, std::vector<std::uint32_t> indices) {
    std::lock_guard<SPREAD_SHARED_MUTEX> lock(m_mutex);
    m_select_indices[{driver, fanout}] = std::move(indices);
    m_has_select_indices.store(true, std::memory_order_release);
}

// ---------------------------------------------------------------- multiplexer configurations

KSYM MODEL::tile_block(int x, int y) const {
    const int columns = m_route_info->get_x_extent();
    // The first caller names all tiles and later ones read the finished table without a lock.
    // Other threads arriving meanwhile wait in call_once until the table is complete.
    std::call_once(m_tile_blocks_once, [this, columns] {
        const int rows = m_route_info->get_y_extent();
        m_tile_blocks.resize(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
        for (int ty = 0; ty < rows; ++ty) {
            for (int tx = 0; tx < columns; ++tx) {
                // The table is laid out row by row: with 10 columns, the tile at x 3, y 2 is entry
                // 2 * 10 + 3 = 23 and is named "X3Y2". The lookup below must use the same formula.
                m_tile_blocks[static_cast<std::size_t>(ty) * static_cast<std::size_t>(columns) +
                              static_cast<std::size_t>(tx)] =
                    KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>("X" + std::to_string(tx) + "Y" + std::to_string(ty));
            }
        }
    });
    const std::size_t tile =
        static_cast<std::size_t>(y) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(x);
    // An index past the table gives an empty symbol instead of a read outside it.
    return tile < m_tile_blocks.size() ? m_tile_blocks[tile] : KSYM();
}

// Finds a setting without taking m_mutex. This works because an entry is complete before it is
// linked in and is neither changed nor removed afterwards, so the returned pointer stays good
// while the model lives.
const MODEL::MUX_CONFIGS* MODEL::set_configs(std::uint32_t driver, std::uint32_t fanout) const {
    // Seeing the flag set also guarantees that the array of list heads is visible, since
    // set_mux_config allocates it before storing the flag.
    if (!m_has_mux_configs.load(std::memory_order_acquire) || fanout >= m_num_elements) return nullptr;
    for (const SET_MUX_CONFIGS* set = m_mux_configs[fanout].load(std::memory_order_acquire); set != nullptr;
         set = set->m_next) {
        if (set->m_driver == driver) return &set->m_configs;
    }
    return nullptr;
}

void MODEL::set_mux_config(DEV_GLOBAL_ID driver, DEV_GLOBAL_ID fanout, const CONFIG_DATA& config,
                           std::vector<CONFIG_DATA> sub_configs) {
    std::uint32_t from = 0, to = 0;
    if (!element_of_gid(driver, &from) || !element_of_gid(fanout, &to)) return;
    std::lock_guard<SPREAD_SHARED_MUTEX> lock(m_mutex);
    // The heads are allocated at the first setting, so a model without settings pays nothing for
    // them. The trailing parentheses start them all as null, meaning an empty list.
    if (m_mux_configs == nullptr) m_mux_configs.reset(new std::atomic<const SET_MUX_CONFIGS*>[m_num_elements]());
    std::atomic<const SET_MUX_CONFIGS*>& head = m_mux_configs[to];
    // A later setting of the same edge comes first and hides the earlier.
    m_mux_config_entries.push_back(
        SET_MUX_CONFIGS{from, MUX_CONFIGS{config, std::move(sub_configs)}, head.load(std::memory_order_relaxed)});
    // The release store comes after the entry is fully built, so a reader that follows the head
    // sees a finished entry and a valid m_next.
    head.store(&m_mux_config_entries.back(), std::memory_order_release);
    m_has_mux_configs.store(true, std::memory_order_release);
}

// A setting made through set_mux_config wins over the generated text. Otherwise wires and clock
// multiplexers get a configuration; other roles, and elements the die lacks, leave it cleared. The
// position is trusted to be the driver's, as found by fanin_position.
void MODEL::get_mux_config(std::uint32_t driver, std::uint32_t fanout, std::uint32_t position,
                           CONFIG_DATA* config) const {
    config->clear();
    if (const MUX_CONFIGS* set = set_configs(driver, fanout)) {
        *config = set->m_config;
        return;
    }
    const DEV_GLOBAL_ID gid = gid_of(fanout);
    const DYGR_ELEMENT_ROLE role = m_route_info->get_role(gid);
    if (role != DYGR_ROLE_WIRE && role != DYGR_ROLE_CLOCK_MUX) return;
    const DYGR_ROUTE_ELEMENT* re = m_route_info->get_route_element(gid);
    if (re == nullptr) return;
    config->m_top_block = tile_block(re->get_x(), re->get_y());
    const std::string index = std::to_string(re->get_index());
    // Index 3 and position 2 give the path "ck$3" and the setting "clkin2".
    if (role == DYGR_ROLE_CLOCK_MUX) {
        config->m_rtl_path = "ck$" + index;
        config->m_setting = "clkin" + std::to_string(position);
        return;
    }
    std::string kind = dstr_get_debug_string(m_route_info->get_dev_element_from_gid(gid));
    std::transform(kind.begin(), kind.end(), kind.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    config->m_rtl_path = "sb$" + kind + "/wire[" + index + "].mux";
    // Wires whose index leaves 2 when divided by 8 are set in two stages, so their own setting
    // stays empty and the sub-configurations carry it. Wire 9 at position 5 gets "mux[5]"; wire 10
    // gets a path and no setting.
    if (re->get_index() % 8 != 2) config->m_setting = "mux[" + std::to_string(position) + "]";
}

std::uint32_t MODEL::num_sub_mux_configs(std::uint32_t driver, std::uint32_t fanout) const {
    // A set configuration decides the count alone. If it was set with no sub-configurations the
    // answer is 0, also for a wire that would have two generated ones.
    if (const MUX_CONFIGS* set = set_configs(driver, fanout)) {
        return static_cast<std::uint32_t>(set->m_sub_configs.size());
    }
    const DEV_GLOBAL_ID gid = gid_of(fanout);
    if (m_route_info->get_role(gid) != DYGR_ROLE_WIRE) return 0;
    const DYGR_ROUTE_ELEMENT* re = m_route_info->get_route_element(gid);
    // The test has to match the one in get_mux_config: a wire has either a setting of its own or
    // two sub-configurations, not both.
    return re != nullptr && re->get_index() % 8 == 2 ? 2 : 0;
}

void MODEL::get_sub_mux_config(std::uint32_t driver, std::uint32_t fanout, std::uint32_t position, std::uint32_t index,
                               CONFIG_DATA* config) const {
    config->clear();
    if (const MUX_CONFIGS* set = set_configs(driver, fanout)) {
        if (index < set->m_sub_configs.size()) *config = set->m_sub_configs[index];
        return;
    }
    // Besides bounding the index, this ensures that the route element below is not null, since the
    // generated count is 0 for a missing one.
    if (index >= num_sub_mux_configs(driver, fanout)) return;
    const DYGR_ROUTE_ELEMENT* re = m_route_info->get_route_element(gid_of(fanout));
    config->m_top_block = tile_block(re->get_x(), re->get_y());
    config->m_rtl_path = index == 0 ? "st[0]" : "st[1]";
    // Splits the position over two stages, the first choosing the pair and the second the input
    // within it. Position 5 gives "mux[2]" on st[0] and "mux[1]" on st[1], and 2 * 2 + 1 is 5
    // again.
    config->m_setting = "mux[" + std::to_string(index == 0 ? position / 2 : position % 2) + "]";
}

void MODEL::set_molecule(std::uint64_t port_id, TIMING_MOLECULE molecule) {
    std::lock_guard<SPREAD_SHARED_MUTEX> lock(m_mutex);
    m_molecules[port_id] = std::move(molecule);
}
void MODEL::set_subnode_offsets(std::uint32_t instance, std::uint32_t index, std::vector<std::uint64_t> offsets) {
    std::lock_guard<SPREAD_SHARED_MUTEX> lock(m_mutex);
    m_subnode_offsets[{instance, index}] = std::move(offsets);
}
void MODEL::set_instance_info(std::uint32_t instance, int number, bool flag) {
    std::lock_guard<SPREAD_SHARED_MUTEX> lock(m_mutex);
    m_instance_info[instance] = {number, flag};
}
// Returns a copy made under the lock. An empty optional means that nothing was set for the port,
// which differs from a molecule that was set without content.
std::optional<TIMING_MOLECULE> MODEL::get_molecule(std::uint64_t port_id) const {
    std::shared_lock<SPREAD_SHARED_MUTEX> lock(m_mutex);
    auto it = m_molecules.find(port_id);
    return it == m_molecules.end() ? std::nullopt : std::optional<TIMING_MOLECULE>(it->second);
}
std::optional<std::vector<std::uint64_t>> MODEL::get_subnode_offsets(std::uint32_t instance,
                                                                     std::uint32_t index) const {
    std::shared_lock<SPREAD_SHARED_MUTEX> lock(m_mutex);
    auto it = m_subnode_offsets.find({instance, index});
    return it == m_subnode_offsets.end() ? std::nullopt : std::optional<std::vector<std::uint64_t>>(it->second);
}
// An instance nothing was set for answers 0, just like one that was set to 0.
int MODEL::get_instance_number(std::uint32_t instance) const {
    std::shared_lock<SPREAD_SHARED_MUTEX> lock(m_mutex);
    auto it = m_instance_info.find(instance);
    return it == m_instance_info.end() ? 0 : it->second.first;
}
bool MODEL::get_instance_flag(std::uint32_t instance) const {
    std::shared_lock<SPREAD_SHARED_MUTEX> lock(m_mutex);
    auto it = m_instance_info.find(instance);
    return it != m_instance_info.end() && it->second.second;
}

// The gate for every port reference: the other methods build a path, a name or a mapped slot after
// asking it. The bounds come first because the fan-in cache is indexed by the element.
bool MODEL::port_exists(PORT_REF port) const {
    if (port.m_element >= m_num_elements || port.m_slot >= SLOT_LIMIT) return false;
    if (!m_has_rows.load(std::memory_order_acquire)) {
        // Generated rows only: every element has its output, a multiplexer
        // (an element with fan-ins) its mapped output and an input per fan-in;
        // the fan-ins are counted once here.
        if (port.m_slot == SLOT_OUTPUT) return true;
        const std::uint32_t fanins = fanin_count(port.m_element);
        if (fanins == 0) return false;
        if (port.m_slot == SLOT_MAPPED_OUTPUT) return true;
        return input_position(port.m_slot) < fanins;
    }
    const ELEMENT_FLAGS flags = get_flags(port.m_element);
    // This asks for a port and not for membership in the model. An element may be out of the model
    // and still have ports; get_emulator_gid makes that distinction itself.
    if (!flags.m_has_port) return false;
    if (port.m_slot == SLOT_OUTPUT) return true;
    if (!flags.m_mux) return false;
    if (port.m_slot == SLOT_MAPPED_OUTPUT) return flags.m_mapping != PORT_MAPPING::NONE;
    // The number of inputs comes from the graph even when a row is set, so a row that declares a
    // multiplexer on an element without fan-ins gives it outputs but no inputs. The tile-level
    // inputs do not depend on m_mapping.
    return input_position(port.m_slot) < fanin_count(port.m_element);
}

bool MODEL::get_port_info(PORT_REF port, PORT_INFO* info) const {
    if (!port_exists(port)) return false;
    const ELEMENT_ROW row = get_element(gid_of(port.m_element));
    if (port.m_slot == SLOT_OUTPUT) {
        *info = PORT_INFO{row.m_port_path, row.m_module_name, row.m_port_name, row.m_direction};
        return true;
    }
    if (port.m_slot == SLOT_MAPPED_OUTPUT) {
        // A tile-level port belongs to the module "tile" and is named by the last part of its
        // path: "top/x3y4/k_7_o" has the port name "k_7_o". Without a "/" rfind gives npos, npos +
        // 1 is 0, and the whole path is the name.
        const std::string path = tile_form(row.m_port_path);
        *info = PORT_INFO{path, TILE_MODULE, path.substr(path.rfind('/') + 1), row.m_direction};
        return true;
    }
    const std::string folder = folder_of(row.m_port_path);
    const std::string input = "i" + std::to_string(input_position(port.m_slot));
    if (is_input_slot(port.m_slot)) {
        *info = PORT_INFO{sibling(folder, input, '/'), row.m_module_name, input, 0};
    } else {
        // For input 2 of the element at "top/x3y4/k_7/o" this gives "top/x3y4/k_7_i2" with the
        // name "k_7_i2", where the plain input is "top/x3y4/k_7/i2" with the name "i2".
        const std::string path = sibling(folder, input, '_');
        *info = PORT_INFO{path, TILE_MODULE, path.substr(path.rfind('/') + 1), 0};
    }
    return true;
}

// Yields the same text as the m_path of get_port_info, but skips the module and port names. It
// writes the element's output path first and then edits that in place for the slot. A port that
// does not exist leaves *path unchanged.
bool MODEL::get_port_path(PORT_REF port, std::string* path) const {
    if (!port_exists(port)) return false;
    element_path(port.m_element, path);
    slot_path(port.m_slot, path);
    return true;
}

// The result tells about the first port alone; for the second the caller has to ask port_exists.
// The two strings must be different objects, since both are filled side by side.
bool MODEL::get_port_paths(PORT_REF first, PORT_REF second, std::string* first_path, std::string* second_path) const {
    if (first.m_element != second.m_element) {
        const bool found = get_port_path(first, first_path);
        get_port_path(second, second_path);
        return found;
    }
    const bool first_found = port_exists(first), second_found = port_exists(second);
    if (!first_found && !second_found) return false;
    std::string* base = first_found ? first_path : second_path;
    element_path(first.m_element, base);
    // The copy has to come before slot_path, which changes the string in place; afterwards the
    // common element path would be gone.
    if (first_found && second_found) *second_path = *first_path;
    if (first_found) slot_path(first.m_slot, first_path);
    if (second_found) slot_path(second.m_slot, second_path);
    return first_found;
}

bool MODEL::element_key_words(std::uint32_t element, ELEMENT_KEY_WORDS* words) const {
    const DYGR_ROUTE_ELEMENT* re = m_route_info->get_route_element(gid_of(element));
    if (re == nullptr) return false;
    // The casts to unsigned come before the widening, so that a negative number cannot spread its
    // sign bits over the other half of the word.
    words->m_tile =
        std::uint64_t{static_cast<std::uint32_t>(re->get_x())} << 32 | static_cast<std::uint32_t>(re->get_y());
    // The kind is cut to 16 bits and ends at bit 47, which leaves the top byte of the word free
    // for the form tag of slot_path_keys.
    words->m_element = std::uint64_t{static_cast<std::uint16_t>(re->get_element_enum())} << 32 |
                       static_cast<std::uint32_t>(re->get_index());
    return true;
}

void MODEL::slot_path_keys(const ELEMENT_KEY_WORDS& words, std::uint32_t slot, PORT_PATH_KEYS* keys) {
    // The form tag of a key's first word keeps keys of different forms apart.
    constexpr std::uint64_t TILE_FOLDER = std::uint64_t{1} << 56, ELEMENT_FOLDER = std::uint64_t{2} << 56;
    constexpr std::uint64_t TILE_NAME = std::uint64_t{3} << 56, ELEMENT_NAME = std::uint64_t{4} << 56;
    const bool tile_form = slot == SLOT_MAPPED_OUTPUT || is_mapped_input_slot(slot);
    if (tile_form) {
        // "top/x<x>y<y>" and "<kind>_<index>_o" or "<kind>_<index>_i<p>".
        keys->m_folder = PORT_PATH_KEY{TILE_FOLDER, words.m_tile};
        keys->m_name = PORT_PATH_KEY{TILE_NAME | words.m_element, slot};
    } else {
        // "top/x<x>y<y>/<kind>_<index>" and "o" or "i<p>".
        keys->m_folder = PORT_PATH_KEY{ELEMENT_FOLDER | words.m_element, words.m_tile};
        // The name in this form is just "o" or "i<p>", so the key leaves the element out: input 3
        // of any element has the second word 8, as the texts are equal too.
        keys->m_name = PORT_PATH_KEY{ELEMENT_NAME, slot};
    }
}

bool MODEL::get_port_path_keys(PORT_REF port, PORT_PATH_KEYS* keys) const {
    // Generated paths only: "top/x<x>y<y>/<kind>_<index>/o" and its slots'
    // forms (slot_path), whose texts follow from these numbers alone.
    if (m_has_rows.load(std::memory_order_acquire) || !port_exists(port)) return false;
    ELEMENT_KEY_WORDS words;
    if (!element_key_words(port.m_element, &words)) return false;
    slot_path_keys(words, port.m_slot, keys);
    return true;
}

bool MODEL::get_port_path_keys(PORT_REF first, PORT_REF second, PORT_PATH_KEYS* first_keys,
                               PORT_PATH_KEYS* second_keys) const {
    if (m_has_rows.load(std::memory_order_acquire) || !port_exists(first) || !port_exists(second)) return false;
    ELEMENT_KEY_WORDS words;
    if (!element_key_words(first.m_element, &words)) return false;
    slot_path_keys(words, first.m_slot, first_keys);
    // The ports of one element share its numbers.
    if (second.m_element != first.m_element && !element_key_words(second.m_element, &words)) return false;
    slot_path_keys(words, second.m_slot, second_keys);
    return true;
}

void MODEL::element_path(std::uint32_t element, std::string* path) const {
    // The element's own path: a test's row, else generated without the
    // row's other names.
    if (m_has_rows.load(std::memory_order_acquire)) {
        std::shared_lock<SPREAD_SHARED_MUTEX> lock(m_mutex);
        if (auto it = m_rows.find(element); it != m_rows.end()) {
            *path = it->second.m_port_path;
            return;
        }
    }
    const DEV_GLOBAL_ID gid = gid_of(element);
    const DYGR_ROUTE_ELEMENT* re = m_route_info->get_route_element(gid);
    if (re == nullptr) {
        generated_path(re, generated_kind(*m_route_info, gid, re), path);
        // With no route element the kind comes from the element's name, and generated_path writes
        // 0 for x, y and the index.
        return;
    }
    // The kind's text, as the thread last asked it (a kind's symbol never
    // changes).
    thread_local DEV_ELEMENT_ENUM t_kind{};
    thread_local std::string_view t_text;
    const DEV_ELEMENT_ENUM kind = re->get_element_enum();
    // The null data pointer marks a cache that was never filled. Comparing the kind alone would
    // not do, since the starting value of t_kind may itself be a real kind.
    if (t_text.data() == nullptr || kind != t_kind) {
        const char* text = dsym_enum_to_symbol(kind).cname();
        t_text = text != nullptr ? std::string_view(text) : std::string_view("<unknown>");
        t_kind = kind;
    }
    generated_path(re, t_text, path);
}

// Turns an element's output path into that of another of its slots. From "top/x3y4/k_7/o", slot 8
// gives "top/x3y4/k_7/i3" and slot 9 "top/x3y4/k_7_i3". The texts must agree with those of
// get_port_info and build_path_index.
void MODEL::slot_path(std::uint32_t slot, std::string* path) {
    if (slot == SLOT_OUTPUT) return;
    const std::size_t slash = path->rfind('/');
    if (slot == SLOT_MAPPED_OUTPUT) {
        if (slash != std::string::npos) (*path)[slash] = '_';
        return;
    }
    // An input: "i<p>" after the folder and '/' or '_'; alone when the
    // folder is empty.
    if (slash == std::string::npos || slash == 0) {
        path->clear();
    } else {
        path->resize(slash);
        *path += is_input_slot(slot) ? '/' : '_';
    }
    *path += 'i';
    append_number(path, input_position(slot));
}

// Enters all ports of the die by path, which takes time and memory in proportion to its elements
// and their fan-ins.
void MODEL::build_path_index() const {
    // Called under m_mutex; rows are read without it.
    m_path_index.clear();
    for (std::uint32_t element = 0; element < m_num_elements; ++element) {
        // Reads m_rows directly instead of through get_element, which would take m_mutex again
        // while this thread already holds it and never return.
        auto row_it = m_rows.find(element);
        const ELEMENT_ROW row = row_it != m_rows.end() ? row_it->second : generated_row(element);
        if (!row.m_has_port) continue;
        // emplace keeps what is already there. If two ports have the same path, the one of the
        // lower element wins, and within an element the output comes before the mapped output and
        // the inputs.
        m_path_index.emplace(row.m_port_path, PORT_REF{element, SLOT_OUTPUT});
        if (!row.m_mux) continue;
        if (row.m_mapping != PORT_MAPPING::NONE) {
            m_path_index.emplace(tile_form(row.m_port_path), PORT_REF{element, SLOT_MAPPED_OUTPUT});
        }
        const std::string folder = folder_of(row.m_port_path);
        // The bound keeps every slot entered below SLOT_LIMIT: for an even limit L the last
        // position is L / 2 - 3, whose tile-level slot is 2 + 2 * (L / 2 - 3) + 1 = L - 3.
        const std::uint32_t fanins = std::min(fanin_count(element), SLOT_LIMIT / 2 - 2);
        for (std::uint32_t p = 0; p < fanins; ++p) {
            const std::string input = "i" + std::to_string(p);
            m_path_index.emplace(sibling(folder, input, '/'), PORT_REF{element, input_slot(p)});
            m_path_index.emplace(sibling(folder, input, '_'), PORT_REF{element, input_slot(p) + 1});
        }
    }
    m_path_index_built = true;
}

bool MODEL::find_port(const std::string& path, PORT_REF* port) const {
    // Takes the lock exclusively even for a plain lookup, because the index may have to be built
    // first. The first lookup after a set_element pays for a whole rebuild.
    std::lock_guard<SPREAD_SHARED_MUTEX> lock(m_mutex);
    if (!m_path_index_built) build_path_index();
    auto it = m_path_index.find(path);
    if (it == m_path_index.end()) return false;
    *port = it->second;
    return true;
}

int MODEL::module_index(const std::string& module_name) const {
    std::lock_guard<SPREAD_SHARED_MUTEX> lock(m_mutex);
    // The current size is the candidate number and is stored when the name is new, so modules are
    // numbered 0, 1, 2 in the order they are first asked for. Nothing is removed, and an index
    // stays valid for the model's life.
    auto [it, added] = m_module_indices.emplace(module_name, static_cast<int>(m_modules.size()));
    if (added) m_modules.push_back(NS_SYMBOL::SYM::use(module_name));
    return it->second;
}

NS_SYMBOL::SYM MODEL::module_at(int index) const {
    std::lock_guard<SPREAD_SHARED_MUTEX> lock(m_mutex);
    // The sign is tested before the cast. An unknown index, such as the -1 of a failed parse,
    // gives an empty symbol.
    if (index < 0 || static_cast<std::size_t>(index) >= m_modules.size()) return NS_SYMBOL::SYM();
    return m_modules[static_cast<std::size_t>(index)];
}

std::shared_ptr<MODEL> obtain_model(const DEV_DEVICE* device) {
    std::lock_guard<std::mutex> lock(registry().m_mutex);
    std::shared_ptr<MODEL> model;
    // The returned entry is not needed: when the device has no routing graph, model simply stays
    // null.
    entry_of(device, &model);
    return model;
}

// ---------------------------------------------------------------- node interface

namespace {
EM_HIER_NODE handle_of(PORT_REF port) { return EM_HIER_NODE{port.m_element, port.m_slot}; }
bool port_of(EM_HIER_NODE node, PORT_REF* port) {
    // The first word has to fit 32 bits before it is narrowed, or a larger one would pass for some
    // other element. Whether the port exists is not looked at here; callers ask the model.
    if (!node.valid() || node.m_word1 > 0xFFFFFFFFu || node.m_word2 >= SLOT_LIMIT) return false;
    *port = PORT_REF{static_cast<std::uint32_t>(node.m_word1), static_cast<std::uint32_t>(node.m_word2)};
    return true;
}
}  // namespace

bool NODE_API::info(EM_HIER_NODE node, PORT_INFO* info) const {
    PORT_REF port;
    return port_of(node, &port) && m_model->get_port_info(port, info);
}

EM_HIER_NODE NODE_API::find_port_by_path(const std::string& path) const {
    PORT_REF port;
    return m_model->find_port(path, &port) ? handle_of(port) : EM_HIER_NODE{};
}

// Together with get_non_mux_hier_node this sorts the elements: one that is in the model and has a
// port gets a node from exactly one of the two, and in both cases it is the plain output.
EM_HIER_NODE NODE_API::get_specific_mux_output(EM_GID em) const {
    std::uint32_t element = 0;
    if (!m_model->element_of_em_gid(em, &element)) return {};
    const ELEMENT_FLAGS row = m_model->get_flags(element);
    return row.m_has_port && row.m_mux ? handle_of({element, SLOT_OUTPUT}) : EM_HIER_NODE{};
}

EM_HIER_NODE NODE_API::get_non_mux_hier_node(EM_GID em) const {
    std::uint32_t element = 0;
    if (!m_model->element_of_em_gid(em, &element)) return {};
    const ELEMENT_FLAGS row = m_model->get_flags(element);
    return row.m_has_port && !row.m_mux ? handle_of({element, SLOT_OUTPUT}) : EM_HIER_NODE{};
}

// Copies the two views, so the result outlasts the next call on this object, which the views do
// not.
std::pair<std::string, std::string> NODE_API::get_inst_port_pair(EM_HIER_NODE node) const {
    std::string_view instance, port;
    get_inst_port_views(node, &instance, &port);
    return {std::string(instance), std::string(port)};
}

namespace {
// A port path's instance and port views (get_inst_port_views' split).
void split_port_path(std::string_view path, std::string_view* instance, std::string_view* port) {
    // "top/x3y4/k_7/o" splits into the instance "top/x3y4/k_7" and the port "o"; the tile-level
    // "top/x3y4/k_7_o" into "top/x3y4" and "k_7_o".
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        *instance = {};
        *port = path;
    } else {
        *instance = path.substr(0, slash);
        *port = path.substr(slash + 1);
    }
}
}  // namespace

bool NODE_API::get_inst_port_views(EM_HIER_NODE node, std::string_view* instance, std::string_view* port) const {
    *instance = {};
    *port = {};
    PORT_REF ref;
    // The path is built in the object's own m_path and the views point into it. They hold until
    // the next call that writes it, and two threads must not share one NODE_API for this.
    if (!port_of(node, &ref) || !m_model->get_port_path(ref, &m_path)) return false;
    split_port_path(m_path, instance, port);
    return true;
}

void NODE_API::get_inst_port_views(EM_HIER_NODE first, EM_HIER_NODE second, INST_PORT_VIEWS* first_views,
                                   INST_PORT_VIEWS* second_views) const {
    *first_views = {};
    *second_views = {};
    PORT_REF a, b;
    const bool has_a = port_of(first, &a), has_b = port_of(second, &b);
    if (has_a && has_b) {
        m_model->get_port_paths(a, b, &m_path, &m_second_path);
        // get_port_paths reports on the first port alone, so both are asked for here. A missing
        // port may leave an older path in its buffer, and m_found keeps that text from being
        // handed out.
        first_views->m_found = m_model->port_exists(a);
        second_views->m_found = m_model->port_exists(b);
    } else if (has_a) {
        first_views->m_found = m_model->get_port_path(a, &m_path);
    } else if (has_b) {
        second_views->m_found = m_model->get_port_path(b, &m_second_path);
    }
    // The views are taken after both paths are finished, because writing to a string can move its
    // characters.
    if (first_views->m_found) split_port_path(m_path, &first_views->m_instance, &first_views->m_port);
    if (second_views->m_found) split_port_path(m_second_path, &second_views->m_instance, &second_views->m_port);
}

// False does not prove that the port is missing: it is also the answer when the model has set rows
// and gives no keys. get_inst_port_views still works then.
bool NODE_API::get_inst_port_keys(EM_HIER_NODE node, PORT_PATH_KEYS* keys) const {
    PORT_REF ref;
    return port_of(node, &ref) && m_model->get_port_path_keys(ref, keys);
}

bool NODE_API::get_inst_port_keys(EM_HIER_NODE first, EM_HIER_NODE second, PORT_PATH_KEYS* first_keys,
                                  PORT_PATH_KEYS* second_keys) const {
    PORT_REF a, b;
    return port_of(first, &a) && port_of(second, &b) && m_model->get_port_path_keys(a, b, first_keys, second_keys);
}

EM_HIER_NODE NODE_API::get_mapped_port(PORT_MAP_TYPE type, EM_HIER_NODE node) const {
    PORT_REF port;
    if (type != PORT_MAP_TYPE_TILE || !port_of(node, &port) || !m_model->port_exists(port)) return {};
    // Ports that are already in tile-level form have no further mapping and give an empty node.
    if (port.m_slot != SLOT_OUTPUT && !is_input_slot(port.m_slot)) return {};
    // Relies on the slot order: the mapped output follows the output directly, and each input is
    // followed by its tile-level form, so input 3 goes from slot 8 to slot 9.
    const PORT_REF mapped{port.m_element, port.m_slot + 1};
    return m_model->port_exists(mapped) ? handle_of(mapped) : EM_HIER_NODE{};
}

EM_HIER_NODE NODE_API::get_unmapped_port(EM_HIER_NODE node) const {
    PORT_REF port;
    if (!port_of(node, &port) || !m_model->port_exists(port)) return {};
    if (port.m_slot == SLOT_MAPPED_OUTPUT) {
        const ELEMENT_FLAGS row = m_model->get_flags(port.m_element);
        // A mapped output leads back to the element's output when its mapping is BACK, and
        // otherwise on to the multiplexer's first input.
        return handle_of({port.m_element, row.m_mapping == PORT_MAPPING::BACK ? SLOT_OUTPUT : input_slot(0)});
    }
    if (is_mapped_input_slot(port.m_slot)) return handle_of({port.m_element, port.m_slot - 1});
    // A port that is not in tile-level form is its own unmapped port.
    return node;
}

EM_GID NODE_API::get_emulator_gid(EM_HIER_NODE node) const {
    PORT_REF port;
    if (!port_of(node, &port) || !m_model->port_exists(port)) return EM_GID_NONE;
    // The port can exist while its element is out of the model, and then it has no emulator id.
    return m_model->get_flags(port.m_element).m_in_model ? m_model->em_gid_of(port.m_element) : EM_GID_NONE;
}

bool NODE_API::is_input(EM_HIER_NODE node) const {
    PORT_INFO i;
    // A node without a port is neither an input nor an output, so the negation of is_input does
    // not mean is_output.
    return info(node, &i) && i.m_direction == 0;
}
bool NODE_API::is_output(EM_HIER_NODE node) const {
    PORT_INFO i;
    return info(node, &i) && i.m_direction == 1;
}
std::string NODE_API::get_port_path(EM_HIER_NODE node) const {
    PORT_REF port;
    std::string path;
    if (!port_of(node, &port) || !m_model->get_port_path(port, &path)) return std::string();
    return path;
}
std::string NODE_API::get_module_name(EM_HIER_NODE node) const {
    PORT_INFO i;
    return info(node, &i) ? i.m_module_name : std::string();
}
std::string NODE_API::get_module_port_name(EM_HIER_NODE node) const {
    PORT_INFO i;
    return info(node, &i) ? i.m_port_name : std::string();
}

// ---------------------------------------------------------------- edge interface

void EDGE_API::move(EM_GID driver, EM_GID fanout, bool bcm_test) {
    // Cleared first, so that any of the early returns below leaves the edge invalid instead of
    // keeping the former one. The getters then give empty nodes, no ids and cleared
    // configurations.
    m_valid = false;
    std::uint32_t from = 0, to = 0, position = 0;
    if (!m_model->element_of_em_gid(driver, &from) || !m_model->element_of_em_gid(fanout, &to)) return;
    // The two edges found last are remembered with their positions, which saves the fan-in walk
    // when a caller goes back and forth between them. Membership in the model is still checked
    // each time above.
    const auto same = [from, to](const FOUND& f) { return f.m_valid && f.m_driver == from && f.m_fanout == to; };
    if (same(m_found[0])) {
        position = m_found[0].m_position;
    } else if (same(m_found[1])) {
        position = m_found[1].m_position;
    } else {
        if (!m_model->fanin_position(from, to, &position)) return;
        m_found[m_found_next] = FOUND{true, from, to, position};
        // Flips between 0 and 1, so a newly found edge replaces the older of the two entries.
        m_found_next ^= 1u;
    }
    // Both the input's slot and the tile-level slot after it must lie below SLOT_LIMIT; a larger
    // slot would run into the next element's numbers in a hierarchy port id.
    if (input_slot(position) + 1 >= SLOT_LIMIT) return;
    // An edge whose select indices were set to an empty list is refused with the test and accepted
    // without it. This is the one difference between the two update methods.
    if (bcm_test && !m_model->has_select_indices(from, to)) return;
    m_valid = true;
    m_driver = from;
    m_fanout = to;
    m_position = position;
}

void EDGE_API::update_edge(EM_GID driver, EM_GID fanout) { move(driver, fanout, true); }
void EDGE_API::update_edge_without_kdl_bcm_test(EM_GID driver, EM_GID fanout) { move(driver, fanout, false); }

EM_HIER_NODE EDGE_API::get_mux_input() const {
    // The input belongs to the fanout's multiplexer, not to the driver: position 3 is slot 8 of
    // the fanout.
    return m_valid ? handle_of({m_fanout, input_slot(m_position)}) : EM_HIER_NODE{};
}

EM_HIER_NODE EDGE_API::get_mux_output() const { return m_valid ? handle_of({m_fanout, SLOT_OUTPUT}) : EM_HIER_NODE{}; }
EM_GID EDGE_API::get_src() const { return m_valid ? m_model->em_gid_of(m_driver) : EM_GID_NONE; }
EM_GID EDGE_API::get_dest() const { return m_valid ? m_model->em_gid_of(m_fanout) : EM_GID_NONE; }

void EDGE_API::get_mux_config(CONFIG_DATA& config) const {
    if (!m_valid) {
        config.clear();
        return;
    }
    m_model->get_mux_config(m_driver, m_fanout, m_position, &config);
}
std::uint32_t EDGE_API::num_sub_mux_configs() const {
    return m_valid ? m_model->num_sub_mux_configs(m_driver, m_fanout) : 0;
}
void EDGE_API::get_sub_mux_config(std::uint32_t index, CONFIG_DATA& config) const {
    if (!m_valid) {
        config.clear();
        return;
    }
    m_model->get_sub_mux_config(m_driver, m_fanout, m_position, index, &config);
}

std::vector<std::uint32_t> EDGE_API::get_select_indices() const {
    return m_valid ? m_model->get_select_indices(MODEL::gid_of(m_driver), MODEL::gid_of(m_fanout))
                   : std::vector<std::uint32_t>{};
}

// ---------------------------------------------------------------- emulator

std::shared_ptr<EMULATOR> EMULATOR::obtain(const DEV_DEVICE* device, bool /*with_device_model*/) {
    std::lock_guard<std::mutex> lock(registry().m_mutex);
    std::shared_ptr<MODEL> model;
    DEVICE_ENTRY* entry = entry_of(device, &model);
    if (entry == nullptr) return nullptr;
    // As long as someone holds the device's emulator, all callers share it; afterwards the weak
    // pointer is empty and a new one is made.
    std::shared_ptr<EMULATOR> emulator = entry->m_emulator.lock();
    if (emulator == nullptr) {
        emulator = std::make_shared<EMULATOR>(model, device->get_udm_db() != nullptr ? 1 : 0);
        entry->m_emulator = emulator;
    }
    return emulator;
}

std::unique_ptr<NODE_API> EMULATOR::get_node_api() const { return std::make_unique<NODE_API>(m_model); }

std::unique_ptr<EDGE_API> EMULATOR::get_edge_api(DEV_GLOBAL_ID driver, DEV_GLOBAL_ID fanout) const {
    auto edge = std::make_unique<EDGE_API>(m_model);
    // The object is returned even when the die has no such edge, and it is then an invalid one.
    // Callers get no null pointer and see the failure in the getters' empty results.
    edge->update_edge(get_emulator_gid(driver, true), get_emulator_gid(fanout, true));
    return edge;
}

EM_GID EMULATOR::get_emulator_gid(DEV_GLOBAL_ID gid, bool in_model_only) const {
    std::uint32_t element = 0;
    if (!m_model->element_of_gid(gid, &element)) return EM_GID_NONE;
    // With in_model_only false, an element out of the model still gets its id, but get_dygr_gid
    // will not turn that id back.
    if (in_model_only && !m_model->get_flags(element).m_in_model) return EM_GID_NONE;
    return m_model->em_gid_of(element);
}

DEV_GLOBAL_ID EMULATOR::get_dygr_gid(EM_GID em) const {
    std::uint32_t element = 0;
    return m_model->element_of_em_gid(em, &element) ? MODEL::gid_of(element) : DEV_ILLEGAL_GLOBAL_ID;
}

}  // namespace DYGR_KDL

// ---------------------------------------------------------------- hierarchy

namespace UTIL {

namespace {
bool port_of(IHIERARCHY::PORT_ID id, DYGR_KDL::PORT_REF* port) {
    // A port id is the element times SLOT_LIMIT plus the slot, so 5 * SLOT_LIMIT + 2 is input 0 of
    // element 5. A quotient above 32 bits is refused before the cast could cut it down to another
    // element.
    if (id == IHIERARCHY::PORT_NONE || id / DYGR_KDL::SLOT_LIMIT > 0xFFFFFFFFu) return false;
    *port = DYGR_KDL::PORT_REF{static_cast<std::uint32_t>(id / DYGR_KDL::SLOT_LIMIT),
                               static_cast<std::uint32_t>(id % DYGR_KDL::SLOT_LIMIT)};
    return true;
}
}  // namespace

int IHIERARCHY::IPATH::parse(const std::string& text, int /*flags*/) {
    DYGR_KDL::PORT_REF port;
    DYGR_KDL::PORT_INFO info;
    // The text must be exactly a path of the index. On failure the path object is emptied, so it
    // does not keep the port of an earlier parse.
    if (!m_model->find_port(text, &port) || !m_model->get_port_info(port, &info)) {
        m_text.clear();
        m_port = PORT_NONE;
        return -1;
    }
    m_text = text;
    m_port = IHIERARCHY::port_id(port);
    return m_model->module_index(info.m_module_name);
}

NS_SYMBOL::SYM IHIERARCHY::IMODULES::get_module(int index) const { return m_model->module_at(index); }

std::unique_ptr<IHIERARCHY::IPATH> IHIERARCHY::IMODULES::new_path() const {
    return std::unique_ptr<IPATH>(new IPATH(m_model));
}

int IHIERARCHY::IMODULES::get_path(IPATH& path, PORT_ID port) const {
    DYGR_KDL::PORT_REF ref;
    DYGR_KDL::PORT_INFO info;
    // Fails like parse, by emptying the path, but reports MODULE_INDEX_INVALID.
    if (!port_of(port, &ref) || !m_model->get_port_info(ref, &info)) {
        path.m_text.clear();
        path.m_port = PORT_NONE;
        return MODULE_INDEX_INVALID;
    }
    path.m_text = info.m_path;
    path.m_port = port;
    return m_model->module_index(info.m_module_name);
}

void IHIERARCHY::IMODULES::get_instance(PORT_ID port, std::uint32_t* instance, std::uint32_t* index) const {
    DYGR_KDL::PORT_REF ref;
    // This takes the id apart and does not ask whether the port exists. An id that cannot be taken
    // apart gives all ones in both numbers.
    if (!port_of(port, &ref)) {
        *instance = ~std::uint32_t{0};
        *index = ~std::uint32_t{0};
        return;
    }
    *instance = ref.m_element;
    *index = ref.m_slot;
}

std::uint64_t IHIERARCHY::IMODULES::get_base_node(std::uint32_t instance, std::uint32_t index, PORT_ID /*port*/) const {
    return IHIERARCHY::port_id({instance, index});
}

IHIERARCHY::PORT_ID IHIERARCHY::IMODULES::get_molecule_port(std::uint32_t /*number*/, std::uint64_t base,
                                                            std::uint32_t entry) const {
    // The slot is the low part of a port id, so adding an entry steps through the slots of the
    // same element: from input 0 at slot 2, entry 2 leads to slot 4, which is input 1. Slot and
    // entry together must stay below SLOT_LIMIT.
    return base + entry;
}

bool IHIERARCHY::EDGE_FINDER::find(GID64 driver, GID64 fanout, int /*flags*/) {
    // Both results are reset first, so a failed search leaves nothing of the previous edge.
    m_input = m_peer = PORT_NONE;
    std::uint32_t from = 0, to = 0, position = 0;
    if (!m_model->element_of_kdl_gid(driver, &from) || !m_model->element_of_kdl_gid(fanout, &to) ||
        !m_model->fanin_position(from, to, &position) || input_slot(position) >= DYGR_KDL::SLOT_LIMIT) {
        return false;
    }
    m_input = IHIERARCHY::port_id({to, input_slot(position)});
    // The edge counts as found even when the driver has no port; m_peer is then PORT_NONE and has
    // to be checked apart from the result.
    if (m_model->port_exists({from, DYGR_KDL::SLOT_OUTPUT})) {
        m_peer = IHIERARCHY::port_id({from, DYGR_KDL::SLOT_OUTPUT});
    }
    return true;
}

std::unique_ptr<IHIERARCHY::PORT_CURSOR> IHIERARCHY::new_port_cursor() const {
    return std::unique_ptr<PORT_CURSOR>(new PORT_CURSOR());
}

void IHIERARCHY::place_cursor(PORT_CURSOR& cursor, PORT_ID port) const {
    DYGR_KDL::PORT_REF ref;
    DYGR_KDL::PORT_INFO info;
    // The cursor is emptied before the port is looked at, so an unknown port leaves an empty
    // cursor and not the former place.
    cursor = PORT_CURSOR();
    if (!port_of(port, &ref) || !m_model->get_port_info(ref, &info)) return;
    cursor.m_port = port;
    cursor.m_name = NS_SYMBOL::SYM::use(info.m_port_name);
    cursor.m_module = NS_SYMBOL::SYM::use(info.m_module_name);
    cursor.m_direction = info.m_direction;
}

// Prefers the tile-level output: a generated element with fan-ins gives its mapped output, one
// without gives its plain output. get_port_by_index gives the plain output in both cases.
IHIERARCHY::PORT_ID IHIERARCHY::get_port(GID64 kgid) const {
    std::uint32_t element = 0;
    if (!m_model->element_of_kdl_gid(kgid, &element)) return PORT_NONE;
    const DYGR_KDL::ELEMENT_FLAGS row = m_model->get_flags(element);
    if (row.m_mapping == DYGR_KDL::PORT_MAPPING::BACK &&
        m_model->port_exists({element, DYGR_KDL::SLOT_MAPPED_OUTPUT})) {
        return port_id({element, DYGR_KDL::SLOT_MAPPED_OUTPUT});
    }
    return get_port_by_index(kgid);
}

IHIERARCHY::PORT_ID IHIERARCHY::get_port_by_index(GID64 kgid) const {
    std::uint32_t element = 0;
    if (!m_model->element_of_kdl_gid(kgid, &element) || !m_model->port_exists({element, DYGR_KDL::SLOT_OUTPUT})) {
        return PORT_NONE;
    }
    return port_id({element, DYGR_KDL::SLOT_OUTPUT});
}

GID64 IHIERARCHY::get_gid(PORT_ID port, std::uint32_t instance, std::uint32_t index) const {
    DYGR_KDL::PORT_REF ref;
    // The instance and index must be the ones get_instance takes from this very port; any
    // disagreement gives no id.
    if (!port_of(port, &ref) || ref.m_element != instance || ref.m_slot != index) return GID64_NONE;
    return get_gid_of_node(port);
}

GID64 IHIERARCHY::get_gid_of_node(std::uint64_t node) const {
    DYGR_KDL::PORT_REF ref;
    if (!port_of(node, &ref) || !m_model->port_exists(ref)) return GID64_NONE;
    const GID64 kgid = m_model->kdl_gid_of(ref.m_element);
    std::uint32_t element = 0;
    // The id was just made from a valid element, so this conversion serves for its other test,
    // that the element is in the model.
    return m_model->element_of_kdl_gid(kgid, &element) ? kgid : GID64_NONE;
}

void IHIERARCHY::print_gid(std::ostream& os, GID64 kgid) const {
    std::uint32_t element = 0;
    // Tests the id's range and not the die's size, so an id past the last element is still printed
    // by number: 8589934604 prints as KGID(12).
    if (kgid >= KDL_GID_BASE && kgid - KDL_GID_BASE <= 0xFFFFFFFFu) {
        element = static_cast<std::uint32_t>(kgid - KDL_GID_BASE);
        os << "KGID(" << element << ")";
    } else {
        os << "KGID(NONE)";
    }
}

bool IHIERARCHY::mux_input(const PORT_CURSOR& input, std::uint32_t* fanout, std::uint32_t* position) const {
    DYGR_KDL::PORT_REF ref;
    // Tile-level inputs are refused: a cursor has to stand on the multiplexer's own input.
    if (!port_of(input.m_port, &ref) || !is_input_slot(ref.m_slot)) return false;
    *fanout = ref.m_element;
    *position = input_position(ref.m_slot);
    return true;
}

bool IHIERARCHY::select_pair(std::uint32_t fanout, std::uint32_t position, int* index1, int* index2) const {
    const DEV_GLOBAL_ID to = DYGR_KDL::MODEL::gid_of(fanout);
    const DYGR_ROUTE_INFO& ri = m_model->get_route_info();
    auto it = ri.begin_fanin_gids(to);
    // Walks to the fan-in at this position, since the select indices are asked for by driver and
    // not by position. The end is tested at each step and once more after the loop, for a position
    // past the last fan-in.
    for (std::uint32_t p = 0; p < position && it != ri.end_fanin_gids(to); ++p) ++it;
    if (it == ri.end_fanin_gids(to)) return false;
    const std::vector<std::uint32_t> indices = m_model->get_select_indices(*it, to);
    // Generated indices are a pair, but a list that was set may have any length, and two results
    // can be filled from a pair alone.
    if (indices.size() != 2) return false;
    *index1 = static_cast<int>(indices[0]);
    *index2 = static_cast<int>(indices[1]);
    return true;
}

bool IHIERARCHY::get_sram_indices(const PORT_CURSOR& input, const PORT_CURSOR& peer, int* index1, int* index2) const {
    std::uint32_t fanout = 0, position = 0, driver_position = 0;
    DYGR_KDL::PORT_REF peer_ref;
    // The peer must be the plain output of the driver that feeds this input. Comparing its
    // position with the input's own turns down a driver of the same multiplexer that sits on
    // another input.
    if (!mux_input(input, &fanout, &position) || !port_of(peer.m_port, &peer_ref) ||
        peer_ref.m_slot != DYGR_KDL::SLOT_OUTPUT ||
        !m_model->fanin_position(peer_ref.m_element, fanout, &driver_position) || driver_position != position) {
        return false;
    }
    return select_pair(fanout, position, index1, index2);
}

bool IHIERARCHY::get_sram_indices(const PORT_CURSOR& input, int* index1, int* index2) const {
    std::uint32_t fanout = 0, position = 0;
    return mux_input(input, &fanout, &position) && select_pair(fanout, position, index1, index2);
}

std::unique_ptr<IHIERARCHY::EDGE_FINDER> IHIERARCHY::new_edge_finder() const {
    return std::unique_ptr<EDGE_FINDER>(new EDGE_FINDER(m_model));
}

std::ostream& operator<<(std::ostream& os, const IHIERARCHY::IPATH& path) { return os << path.get_text(); }

}  // namespace UTIL

std::string util_path_to_string(const UTIL::IHIERARCHY::IPATH& path) { return path.get_text(); }

// ---------------------------------------------------------------- KDL translator

std::shared_ptr<DYGR_KDL_TRANSLATOR> DYGR_KDL_TRANSLATOR::obtain_translator(const DEV_DEVICE* device) {
    std::lock_guard<std::mutex> lock(registry().m_mutex);
    std::shared_ptr<DYGR_KDL::MODEL> model;
    DEVICE_ENTRY* entry = entry_of(device, &model);
    if (entry == nullptr) return nullptr;
    // Works as in EMULATOR::obtain, with the same entry and therefore the same model, so rows set
    // through one are seen through the other.
    std::shared_ptr<DYGR_KDL_TRANSLATOR> translator = entry->m_translator.lock();
    if (translator == nullptr) {
        translator = std::make_shared<DYGR_KDL_TRANSLATOR>(model);
        entry->m_translator = translator;
    }
    return translator;
}

UTIL::GID64 DYGR_KDL_TRANSLATOR::convert_dev_global_id_to_kdl_gid(DEV_GLOBAL_ID gid) const {
    std::uint32_t element = 0;
    // Elements out of the model get no KDL id, and element_of_kdl_gid refuses them on the way
    // back, so the two conversions agree on which elements exist.
    if (!m_model->element_of_gid(gid, &element) || !m_model->get_flags(element).m_in_model) return UTIL::GID64_NONE;
    return m_model->kdl_gid_of(element);
}

DEV_GLOBAL_ID DYGR_KDL_TRANSLATOR::convert_kdl_gid_to_dev_global_id(UTIL::GID64 kgid) const {
    std::uint32_t element = 0;
    return m_model->element_of_kdl_gid(kgid, &element) ? DYGR_KDL::MODEL::gid_of(element) : DEV_ILLEGAL_GLOBAL_ID;
}
