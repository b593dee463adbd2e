// Data modes, element-kind predicates, the route-info unit's module state,
// and the route-info manager's preparation, loading and queries.
#include "ddb/dspf/dspf_route_info_manager.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "ddb/dspf/dspf_check.h"
#include "ddb/dspf/dspf_read_error.h"
#include "ktl/ktl_regexp.h"
#include "platform/cfg/cfg.h"
#include "platform/cfg/cfg_ini.h"
#include "platform/clk/clk_block_db.h"
#include "platform/dev/dev_element_desc.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dstr.h"
#include "platform/dev/dsym.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/ksym/ksym.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/msg/velmora_error.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/thr/thr.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "tsm/tdb/tdb_fsa_sys.h"

// Loads a saved route-info manager for the current device and a data mode, and answers questions
// about routing elements by gid. load_dspf_route_info_manager picks the path, reads the archive
// and calls load_helpers, which binds the manager to the device's die, routing graph and
// switch-model engine. Names, locations and directions come from that bound graph, so asking for
// them before the binding is an internal error. Expected gids, invalid arcs and parameter sets are
// answered from the stored record alone. Mode names, settings and port patterns are module-wide
// state set up at program start.
#define DSPF_SOURCE_UNIT "ddb/dspf/dspf_route_info_manager"

// ---------------------------------------------------------------- module state

namespace {

MEM_INITIALIZER s_mem_initializer("DSPF");

// Serialises the loading of route-info archives, process-wide.
THR_MUTEX* const pdb_load_mutex = thr_mutex_create();

// Holds pdb_load_mutex for a scope, released on every way out.
class DSPF_LOAD_LOCK {
  public:
    DSPF_LOAD_LOCK() { thr_mutex_lock(pdb_load_mutex); }
    ~DSPF_LOAD_LOCK() { thr_mutex_unlock(pdb_load_mutex); }
    // Copying is barred because a second object would unlock the mutex again at its own end of
    // scope.
    DSPF_LOAD_LOCK(const DSPF_LOAD_LOCK&) = delete;
    DSPF_LOAD_LOCK& operator=(const DSPF_LOAD_LOCK&) = delete;
};

const bool s_disable_fail_on_missing_wires = cfg_is_on("dspf_disable_fail_on_missing_wires", false);

// The first two arguments are what a failed lookup yields, and is_data_mode_string relies on them
// to tell a real mode from an unknown one. The texts also end up, in lower case, in the default
// archive names, so changing one changes the path that load_dspf_route_info_manager looks for:
// "RED_TAX" gives the ending "_red_tax".
const TDB_FSA<DSPF_DATA_MODE> s_data_mode_fsa(DSPF_DATA_MODE_MAX, "INVALID",
                                              {{DSPF_DATA_MODE_XTALK, "XTALK"},
                                               {DSPF_DATA_MODE_CLOCKS, "CLOCKS"},
                                               {DSPF_DATA_MODE_DUNMIST, "DUNMIST"},
                                               {DSPF_DATA_MODE_REDUNDANCY, "REDUNDANCY"},
                                               {DSPF_DATA_MODE_CHAIN, "CHAIN"},
                                               {DSPF_DATA_MODE_CLKREDCT, "CLKREDCT"},
                                               {DSPF_DATA_MODE_UFICT, "UFICT"},
                                               {DSPF_DATA_MODE_RED_TAX, "RED_TAX"},
                                               {DSPF_DATA_MODE_REDUNDANCY_PRINT, "REDUNDANCY_PRINT"}});

// These two are asked through get() at each query, unlike s_disable_fail_on_missing_wires, whose
// value is fixed once at start-up.
CFG_INI_BOOL s_dspf_zero_delays_allowed_for_clocks("dspf_zero_delays_allowed_for_clocks", false);
CFG_INI_BOOL s_dspf_empty_expected_gids_for_testing("dspf_empty_expected_gids_for_testing", false);

// Keeps the order of the patterns, so entry i of the result is pattern i. The fixed length of
// three gives the source and destination tables the same size, which their pairing by index needs.
std::vector<KTL_REGEXP> compile_patterns(const std::array<const char*, 3>& patterns) {
    std::vector<KTL_REGEXP> compiled;
    compiled.reserve(patterns.size());
    for (const char* pattern : patterns) compiled.emplace_back(pattern, true);
    return compiled;
}

std::vector<KTL_REGEXP> s_src_dcm_regex =
    compile_patterns({"hssi_clkout_dolsgn_dcm_dolsgn_[0-3]", "rmux32to1[ab]_dolsgn_dcm_dolsgn_0:clkout",
                      ":m[0-9]+_[0-9]+_[0-9]+__hssi_dcm_"});
// The last two entries are equal on purpose of the pairing: sources 1 and 2 differ but share one
// destination pattern. Removing the repeat would leave source 2 without a partner.
std::vector<KTL_REGEXP> s_dst_dcm_regex = compile_patterns(
    {":s[0-9][0-9]__hssi_clkout", "hssi_clkout_dolsgn_dcm_dolsgn_[0-3]", "hssi_clkout_dolsgn_dcm_dolsgn_[0-3]"});

// The base device of `device`, or the device itself when it has none; 0
// again is the internal error.
DEV_DEVICE_ENUM base_device_of(const DEV_DEVICE& device) {
    // A device without basic info counts as DEV_DEVICE_INVALID here, so the check below fails only
    // when neither the device nor the part manager supplies a usable enum.
    const DEV_DEVICE_ENUM own =
        device.get_basic_info() != nullptr ? device.get_basic_info()->get_device_enum() : DEV_DEVICE_INVALID;
    DEV_DEVICE_ENUM base = DEV_PART_MANAGER().get_base_device_of(own);
    if (base == DEV_DEVICE_INVALID) base = own;
    DSPF_CHECK(base != DEV_DEVICE_INVALID, "Could not find device enum");
    return base;
}

// Loads part `part` of a die's information unless it is loaded.
void ensure_die_part(DEV_DIE_INFO& die, int part) {
    if (!die.is_loaded(part)) die.load(part, "");
}

std::string lower_case(std::string text) {
    // The text is a by-value copy, so the caller's string stays as it was. The lambda takes
    // unsigned char because std::tolower is undefined for negative values, which a plain char
    // above 127 can have.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

const std::string INVALID_GID_STRING = "INVALID_GID";

bool dspf_disable_fail_on_missing_wires() { return s_disable_fail_on_missing_wires; }
bool dspf_zero_delays_allowed_for_clocks() { return s_dspf_zero_delays_allowed_for_clocks.get(); }
bool dspf_empty_expected_gids_for_testing() { return s_dspf_empty_expected_gids_for_testing.get(); }
std::vector<KTL_REGEXP>& dspf_src_dcm_regex() { return s_src_dcm_regex; }
std::vector<KTL_REGEXP>& dspf_dst_dcm_regex() { return s_dst_dcm_regex; }

// ---------------------------------------------------------------- data modes

const std::string& get_data_mode_string(DSPF_DATA_MODE mode) { return s_data_mode_fsa.lookup_text(mode); }

bool is_data_mode_string(const std::string& name) {
    // The text for DSPF_DATA_MODE_MAX is "INVALID", so the text comparison alone would accept that
    // name; the test against DSPF_DATA_MODE_MAX is what turns it away. For "XTALK" followed by a
    // NUL and more characters, the lookup sees only "XTALK", and the comparison then fails on
    // length.
    const DSPF_DATA_MODE mode = s_data_mode_fsa.lookup_enum(name.c_str());
    // The table's text is compared whole: a name with an embedded NUL is no name.
    return mode != DSPF_DATA_MODE_MAX && s_data_mode_fsa.lookup_text(mode) == name;
}

DSPF_DATA_MODE get_data_mode_enum_from_string(const std::string& name) {
    // Testing first means the lookup below cannot hand DSPF_DATA_MODE_MAX to a caller as if it
    // were a mode.
    if (!is_data_mode_string(name)) DSPF_FAIL(ZOLTRA::fmt_sprintf("Invalid data mode string %s", name.c_str()));
    return s_data_mode_fsa.lookup_enum(name.c_str());
}

// ---------------------------------------------------------------- element-kind predicates

namespace {

template <std::size_t N>
bool is_one_of(DEV_ELEMENT_ENUM kind, const std::array<std::uint16_t, N>& kinds) {
    // A linear search, so the tables need no order. Both sides are compared as 16-bit values,
    // which is how the tables store the kinds.
    return std::find(kinds.begin(), kinds.end(), static_cast<std::uint16_t>(kind)) != kinds.end();
}

// The stated length of each kind table must equal the number of entries. A larger length compiles
// but fills the rest with 0, and kind 0 would then pass the predicate.
constexpr std::array<std::uint16_t, 14> s_ufi_kinds = {302,  303,  304,  305,  306,  307,  2895,
                                                       2896, 2898, 2899, 2905, 2906, 2907, 2908};
constexpr std::array<std::uint16_t, 2> s_dib_kinds = {301, 3145};
constexpr std::array<std::uint16_t, 6> s_dunmist_kinds = {2466, 2467, 2468, 2469, 2470, 2792};
constexpr std::array<std::uint16_t, 8> s_vioct_kinds = {321, 2883, 3003, 3005, 3006, 3010, 3295, 3299};
// Here too the length must match the list: a surplus slot would be a null pointer, passed on as a
// name by is_possible_vioct_arc.
constexpr std::array<const char*, 13> s_vioct_kind_names = {
    "IO96PLS_LT_WR_RE",    "IO96BR5FS_RT_WR_RE",  "BRICA_WRAPPER_RE",    "NOCFP8_HPS_FN_RE",     "NOCFP8_SDM_PLN_RE",
    "NOCFP8_UIB0_FN_RE",   "NOCFP8_UIB1_FN_RE",   "NOCFP8_UIB2_FN_RE",   "NOCFP8_IO96B0_PLN_RE", "NOCFP8_IO96B1_FN_RE",
    "NOCFP8_IO96B2_FN_RE", "NOCFP8_IO96B3_FN_RE", "NOCFP8_IO96B4_PLN_RE"};
constexpr std::array<std::uint16_t, 9> s_core_kinds = {271, 273, 276, 278, 292, 293, 294, 300, 2509};

// The symbol namespace of element kinds.
constexpr unsigned ELEMENT_KIND_NAMESPACE = 12;

}  // namespace

bool is_ufi_re(DEV_ELEMENT_ENUM kind) { return is_one_of(kind, s_ufi_kinds); }
bool is_dib_re(DEV_ELEMENT_ENUM kind) { return is_one_of(kind, s_dib_kinds); }
bool is_dunmist_re(DEV_ELEMENT_ENUM kind) { return is_one_of(kind, s_dunmist_kinds); }

// Not the opposite of is_dunmist_re: kind 2792 is in that table for any family, but here it is
// ruled out only for DEV_FAMILY_JADEON. Kind 2470 gives false for any family, and 2471 gives true.
bool is_tile_re_with_no_3vio(DEV_ELEMENT_ENUM kind, DEV_FAMILY_ENUM family) {
    if (kind >= 2466 && kind <= 2470) return false;
    return !(family == DEV_FAMILY_JADEON && kind >= 2792 && kind <= 2795);
}

boost::optional<DEV_ELEMENT_ENUM> dspf_element_kind_by_name(const char* name) {
    return dsym_symbol_to_enum<DEV_ELEMENT_ENUM>(KSYM::use(KSYM::from_id(ELEMENT_KIND_NAMESPACE), name));
}

bool is_possible_vioct_arc(DEV_ELEMENT_ENUM kind) {
    // Testing the numbers first spares up to thirteen symbol lookups for the kinds they cover.
    if (is_one_of(kind, s_vioct_kinds)) return true;
    for (const char* name : s_vioct_kind_names) {
        const boost::optional<DEV_ELEMENT_ENUM> named = dspf_element_kind_by_name(name);
        // A name the device database does not know yields no value and is passed over, so names
        // that exist only for some devices do no harm in the list.
        if (named && static_cast<std::uint16_t>(*named) == static_cast<std::uint16_t>(kind)) return true;
    }
    return false;
}

bool DSPF_ROUTE_INFO_MANAGER::is_core_re(DEV_ELEMENT_ENUM kind) const { return is_one_of(kind, s_core_kinds); }

// ---------------------------------------------------------------- paths

std::string get_dspf_route_info_manager_path(DSPF_DATA_MODE mode) {
    const DEV_DEVICE* dev_device = DMGR_UTILITY::get_current_device();
    DSPF_CHECK(dev_device != nullptr, "dev_device != nullptr");
    // The base device names both the folder and the file, so devices that share a base share one
    // archive for each mode.
    const DEV_DEVICE_ENUM device = base_device_of(*dev_device);
    std::string directory;
    DEV_FAMILY_MANAGER::get_ddb_fullpath_of(device, directory);
    return directory + "/ddb_" + lower_case(dstr_get_debug_string(device)) + "_dspf_route_info_manager_" +
           lower_case(get_data_mode_string(mode));
}

// ---------------------------------------------------------------- construction, preparation

DSPF_ROUTE_INFO_MANAGER::DSPF_ROUTE_INFO_MANAGER() = default;
DSPF_ROUTE_INFO_MANAGER::~DSPF_ROUTE_INFO_MANAGER() = default;

// Must run after m_mode is set, by the archive reader or the creator, because the clock branch
// depends on it: a freshly constructed manager still holds DSPF_DATA_MODE_MAX and would skip that
// branch. Calling it again rebinds the manager to whatever device is then current.
void DSPF_ROUTE_INFO_MANAGER::load_helpers(bool sparse) {
    m_dev_device = DMGR_UTILITY::get_current_device();
    DSPF_CHECK(m_dev_device != nullptr, "m_dev_device != nullptr");
    DEV_DIE_INFO& die = *m_dev_device->get_die_info();
    ensure_die_part(die, 2);
    // The stored device is the base device, whereas the family on the next line is read from the
    // current device itself.
    m_dev_device_enum = base_device_of(*m_dev_device);
    m_dev_family_enum = m_dev_device->get_basic_info()->get_family_enum();
    DSPF_CHECK(m_dev_family_enum != DEV_FAMILY_INVALID, "m_dev_family_enum != DEV_FAMILY_INVALID");
    m_dygr_die_info = die.get_dygr_die_info();
    // A device without a routing graph has nothing to ask: every routing query needs it.
    DSPF_CHECK(m_dygr_die_info != nullptr, "m_dygr_die_info != nullptr");
    m_dygr_route_info = m_dygr_die_info->get_route_info();
    // Kept for later, since the switch-model queries must refuse to run when the corner map was
    // left out.
    m_sparse_load = sparse;
    if (!sparse) m_kspc_engine.load_corner_map();
    if (m_mode == DSPF_DATA_MODE_CLOCKS) {
        // The order matters from here on: the die part is loaded, then the block database is
        // obtained, and only then are the column sets worked out, because they are read from that
        // database.
        ensure_die_part(die, 4);
        m_clk_db = CLK::obtain_block_db(m_dev_device, false);
        // The UFI crossings and tied-off SDM outputs the clock rules ask.
        determine_uib_esram_csb_connectivity();
        determine_br_sdm_tied_off_outputs();
    }
}

// ---------------------------------------------------------------- loading

std::unique_ptr<DSPF_ROUTE_INFO_MANAGER> DSPF_ROUTE_INFO_MANAGER::raw_load_dspf_route_info_manager(const char* path) {
    DSPF_CHECK(path != nullptr, "path != nullptr");
    return dspf_read_archive<DSPF_ROUTE_INFO_MANAGER>(path);
}

std::unique_ptr<DSPF_ROUTE_INFO_MANAGER> DSPF_ROUTE_INFO_MANAGER::load_dspf_route_info_manager(DSPF_DATA_MODE mode,
                                                                                               bool sparse,
                                                                                               const char* path) {
    // Held until return, so it covers path building, reading and load_helpers.
    // raw_load_dspf_route_info_manager takes no lock itself: a direct caller is not serialised,
    // and the call below does not lock the mutex twice.
    const DSPF_LOAD_LOCK lock;
    // The mode serves only to build the default path; with an explicit path it has no effect.
    const std::string file = path != nullptr ? std::string(path) : get_dspf_route_info_manager_path(mode);
    msg_vdebug_impl(MSG_D_LEVEL_2, "DSPF_ROUTE_INFO_MANAGER: Loading %s", file.c_str());
    std::unique_ptr<DSPF_ROUTE_INFO_MANAGER> route_info = raw_load_dspf_route_info_manager(file.c_str());
    route_info->load_helpers(sparse);
    return route_info;
}

void DSPF_ROUTE_INFO_MANAGER::raw_save_dspf_route_info_manager(const char* path) const {
    DSPF_CHECK(path != nullptr, "PDB filename not specified");
    // Both the level and the compression kind in the write call follow from this one flag, so they
    // have to be changed together.
    const bool plain = cfg_is_on("disable_lzma_compression", true);
    PDB_ARCHIVE archive;
    archive.open(path);
    // The writer takes the address of a pointer to the root object, so a named pointer variable is
    // needed; the address of "this" cannot be taken.
    const DSPF_ROUTE_INFO_MANAGER* root = this;
    pdb_write_ptr(archive, "", ".ddb",
                  &pdb_xfr_ptr_func<PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>, DSPF_ROUTE_INFO_MANAGER>, &root, 0,
                  plain ? 9 : 7, plain ? CLW_COMPRESSION_NONE : CLW_COMPRESSION_LZMA);
    archive.close();
}

// ---------------------------------------------------------------- queries

const DYGR_ROUTE_INFO& DSPF_ROUTE_INFO_MANAGER::route_info() const {
    // load_helpers stores this pointer without testing it, so a die that gives no route info is
    // noticed here, at the first query, and not during the load.
    DSPF_CHECK(m_dygr_route_info != nullptr, "m_dygr_route_info != nullptr");
    return *m_dygr_route_info;
}

const DYGR_DIE_INFO& DSPF_ROUTE_INFO_MANAGER::die_info() const {
    // load_helpers already checks this pointer, so a null here means that the manager was not
    // prepared.
    DSPF_CHECK(m_dygr_die_info != nullptr, "m_dygr_die_info != nullptr");
    return *m_dygr_die_info;
}

const DYGR_ROUTE_ELEMENT* DSPF_ROUTE_INFO_MANAGER::get_dygr_route_element(unsigned gid) const {
    // The result can be null for a gid that names no element, so callers have to test it, as
    // get_xyzi_from_gid does.
    return route_info().get_route_element(gid);
}

void DSPF_ROUTE_INFO_MANAGER::get_string_representation(unsigned gid, std::string& name) const {
    if (gid == DEV_ILLEGAL_GLOBAL_ID) {
        name = INVALID_GID_STRING;
        return;
    }
    name = route_info().get_element_name(gid);
}

std::string DSPF_ROUTE_INFO_MANAGER::get_wire_type_string_from_gid(unsigned gid) const {
    const DEV_ELEMENT_DESC* desc = die_info().get_element_desc(gid);
    // A gid that names no element has no description to read.
    DSPF_CHECK(desc != nullptr, "desc != nullptr");
    return desc->get_string_data(DEV_ELEMENT_DESC_STRING_WIRE_TYPE);
}

unsigned DSPF_ROUTE_INFO_MANAGER::get_global_id(const std::string& name) const {
    return route_info().get_gid_by_name(name);
}

unsigned DSPF_ROUTE_INFO_MANAGER::get_gid_from_xyzi(DEV_ELEMENT_ENUM kind, int x, int y, int z, int index) const {
    // The conversions are modular: a coordinate of -1 reaches the graph as 4294967295, not as a
    // negative number.
    return route_info().get_gid(kind, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                                static_cast<std::uint32_t>(z), static_cast<std::uint32_t>(index));
}

void DSPF_ROUTE_INFO_MANAGER::get_xyzi_from_gid(unsigned gid, DEV_ELEMENT_ENUM& kind, int& x, int& y, int& z,
                                                int& index) const {
    // Both checks come before the first assignment, so the output arguments are written together
    // or not at all.
    DSPF_CHECK(gid != DEV_ILLEGAL_GLOBAL_ID, "gid != DEV_ILLEGAL_GLOBAL_ID");
    const DYGR_ROUTE_ELEMENT* element = route_info().get_route_element(gid);
    // Any other gid that names no element has no location either.
    DSPF_CHECK(element != nullptr, "element != nullptr");
    kind = element->get_element_enum();
    x = element->get_x();
    y = element->get_y();
    z = element->get_z();
    index = element->get_index();
}

unsigned DSPF_ROUTE_INFO_MANAGER::get_dir_from_gid(unsigned gid) const {
    DSPF_CHECK(gid != DEV_ILLEGAL_GLOBAL_ID, "gid != DEV_ILLEGAL_GLOBAL_ID");
    int direction = 0;
    // The initial 0 is only a placeholder: an element without a direction attribute is reported as
    // a failure, never as direction 0.
    if (!die_info().get_attribute(gid, DYGR_ATTRIBUTE_DIRECTION, &direction)) {
        DSPF_FAIL(ZOLTRA::fmt_sprintf("Direction not retrieved for GID: %u", gid));
    }
    return static_cast<unsigned>(direction);
}

void DSPF_ROUTE_INFO_MANAGER::get_kspc_model_name(short index, std::string& name) const {
    // load_helpers(false) must have run before this, since that is where the corner map is loaded.
    // The flag is false from construction, so it tells a sparse manager apart but not an
    // unprepared one.
    DSPF_CHECK(!m_sparse_load, "!m_sparse_load");
    m_kspc_engine.get_switch_model_name(index, name);
}

short DSPF_ROUTE_INFO_MANAGER::get_kspc_model_id(const std::string& name) const {
    DSPF_CHECK(!m_sparse_load, "!m_sparse_load");
    return m_kspc_engine.get_switch_model_id(name);
}

const std::vector<unsigned>& DSPF_ROUTE_INFO_MANAGER::get_vector_of_expected_dspf_gids() const {
    if (s_dspf_empty_expected_gids_for_testing.get()) {
        // Static because the function returns a reference, which must stay valid after the call.
        static const std::vector<unsigned> s_empty;
        return s_empty;
    }
    return m_expected_dspf_gids;
}

// Only recorded arcs are invalid; a source with no entry has only valid fanouts, and nothing here
// tests whether the source is an expected gid. If the entry for 10 holds 20 and 30, then 10 to 20
// gives false, while 10 to 25 and 11 to 20 give true. Repeated destinations do not change the
// answer.
bool DSPF_ROUTE_INFO_MANAGER::is_fanout_of_expected_dspf_gid_valid(unsigned from, unsigned to) const {
    const auto it = m_invalid_arcs.find(from);
    if (it == m_invalid_arcs.end()) return true;
    return std::find(it->second.begin(), it->second.end(), to) == it->second.end();
}

bool DSPF_ROUTE_INFO_MANAGER::use_input_mux_name(unsigned gid) const {
    // Membership alone decides, and the set belongs to the stored parameters, so no bound device
    // is needed.
    return parameters.m_elem_use_input_mux_name.find(gid) != parameters.m_elem_use_input_mux_name.end();
}

bool DSPF_ROUTE_INFO_MANAGER::use_top_level_name(unsigned gid) const {
    return parameters.m_elem_use_top_level_name.find(gid) != parameters.m_elem_use_top_level_name.end();
}

bool DSPF_ROUTE_INFO_MANAGER::is_clock_re(DEV_ELEMENT_ENUM kind) {
    // The flags come from the rule tables kept with the manager, so the answer can differ between
    // managers, whereas is_core_re uses one fixed table.
    return dspf_kind_flag(parameters.m_clock_route_element_types, kind);
}

bool DSPF_ROUTE_INFO_MANAGER::is_clock_blc_re(DEV_ELEMENT_ENUM kind) {
    return dspf_kind_flag(parameters.m_clock_blc_route_element_types, kind);
}

// An estimate in bytes: the object itself, then the heap storage of the larger containers at
// assumed costs per entry and per bucket.
std::size_t DSPF_ROUTE_INFO_MANAGER::get_memory_usage() const {
    std::size_t bytes = sizeof(*this);
    // Capacity counts, not size, because reserved space is occupied too: room for 1000 gids adds
    // 4000 bytes.
    bytes += 4u * m_expected_dspf_gids.capacity();
    bytes += 4u * std::size_t(m_found_dspf_wires.capacity());
    // Three sources in eight buckets add 3 * 40 + 8 * 8 = 184 bytes. The lengths of the
    // destination lists do not enter the figure.
    bytes += 40u * std::size_t(m_invalid_arcs.size()) + 8u * std::size_t(m_invalid_arcs.bucket_count());
    for (const std::unordered_set<int>* set :
         {&m_p2c_top_ufi_x_re_indicies, &m_p2c_bot_ufi_x_re_indicies, &m_p2c_ufi_plane_usage,
          &m_c2p_top_ufi_x_re_indicies, &m_c2p_bot_ufi_x_re_indicies}) {
        // A set of 5 indices in 11 buckets adds 4 * 5 + 8 * 11 = 108 bytes.
        bytes += 4u * set->size() + 8u * set->bucket_count();
    }
    return bytes + parameters.get_memory_usage();
}

void DSPF_ROUTE_INFO_MANAGER::configure_found_dspf_wires_hash(const std::vector<unsigned>& gids) {
    // Each call replaces the earlier record. An empty list therefore just empties the set, which
    // is the state dump_route_info_db requires.
    m_found_dspf_wires.clear();
    for (const unsigned gid : gids) {
        // The test is a binary search, so m_expected_dspf_gids must already be sorted. Gids are
        // checked one at a time: with 5, 7, 9 and 7 not expected, 5 is already recorded when the
        // failure is raised. A gid listed twice is stored once.
        if (!is_expected_dspf_wire(gid)) DSPF_FAIL(ZOLTRA::fmt_sprintf("%u is not expected", gid));
        m_found_dspf_wires.insert(gid);
    }
}
