// The port-name translator: its tables, the model-name cache, the readers of
// translation and block-uid files, the wire-model writer and the archive.
#include "ddb/dspf/dspf_port_name_translator.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unordered_set>
#include <string_view>
#include <system_error>
#include <tuple>

#include "ddb/dspf/dspf_check.h"
#include "ddb/dspf/dspf_read_error.h"
#include "ktl/ktl_zstream.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dstr.h"
#include "platform/dev/dsym.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/fio/fio_open.h"
#include "platform/fio/fio_text_file.h"
#include "platform/fio/osi_file.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_read_error.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_stl.h"

#define DSPF_SOURCE_UNIT "ddb/dspf/dspf_port_name_translator"

namespace {

MEM_INITIALIZER s_mem_initializer("DSPF");

using SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>;
using MAPPING = DSPF_PORT_NAME_TRANSLATOR::MAPPING;

bool detailed_debug_setting() { return cfg_is_on("dspf_detailed_debug_mode", false); }

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The tokens of `text` split at any of `delimiters`.
std::vector<std::string> split(std::string text, const char* delimiters) {
    // tokenize writes NUL bytes into its buffer, so it works on this function's own copy, and the
    // tokens are copied out before that copy goes.
    std::vector<char*> tokens;
    DSPF_PORT_NAME_TRANSLATOR::tokenize(text.data(), delimiters, tokens);
    return std::vector<std::string>(tokens.begin(), tokens.end());
}

// The text up to the first '*'.
std::string before_star(const std::string& field) { return field.substr(0, field.find('*')); }

// A file opened for reading: a regular file only (a folder, a FIFO or a
// device does not open), plain or gzip, read to its end or refused with the
// read error naming the file and the line. Lines are read whole up to the
// file layer's line limit; a longer one (a file of no lines, a compressed
// bomb) is refused.
class INPUT_FILE {
  public:
    explicit INPUT_FILE(const char* path) : m_path(path != nullptr ? path : "") {
        std::string why;
        const int fd = fio_open_regular(m_path.c_str(), &why);
        if (fd < 0) dspf_open_failed(m_path, why);
        if (!m_in.open(fd)) dspf_open_failed(m_path, "it cannot be read");
    }
    bool getline(std::string& line) {
        // m_line counts delivered lines, so a line that fails to arrive is reported as m_line + 1.
        // The length and damage tests come before the plain false, which therefore means a normal
        // end of file.
        if (m_in.getline(line, FIO_TEXT_FILE::k_default_max_line_bytes)) {
            ++m_line;
            return true;
        }
        if (m_in.line_too_long()) {
            fail(m_line + 1, "line longer than " + std::to_string(FIO_TEXT_FILE::k_default_max_line_bytes) + " bytes");
        }
        if (m_in.failed()) fail(m_line + 1, "read failed: its data is damaged or cut short");
        return false;
    }
    // Refuses the line last read.
    [[noreturn]] void fail(const std::string& text) const { fail(m_line, text); }

  private:
    [[noreturn]] void fail(std::size_t line, const std::string& text) const { dspf_line_failed(m_path, line, text); }

    std::string m_path;
    std::size_t m_line = 0;
    KTL_ZIFSTREAM m_in;
};

// A gzip file opened for writing at compression level `level`; one that is
// not closed (its writer failed) is removed, so that no partial file is left.
class OUTPUT_FILE {
  public:
    explicit OUTPUT_FILE(const std::string& path, int level = 6) : m_path(path) {
        if (!m_out.open(path, true, level)) DSPF_FAIL("Failed to open file: " + m_path);
    }
    ~OUTPUT_FILE() {
        // Reached unclosed when an exception unwinds the writer. The error_code forms keep the
        // removal from throwing during that unwinding, and the regular-file test keeps a device or
        // folder of that name from being removed.
        if (m_closed) return;
        m_out.close();
        std::error_code ec;
        if (std::filesystem::is_regular_file(m_path, ec)) std::filesystem::remove(m_path, ec);
    }
    OUTPUT_FILE(const OUTPUT_FILE&) = delete;
    OUTPUT_FILE& operator=(const OUTPUT_FILE&) = delete;
    OUTPUT_FILE& operator<<(std::string_view text) {
        m_out << text;
        return *this;
    }
    void close() {
        m_closed = true;
        if (!m_out.close()) DSPF_FAIL("Failed to write file: " + m_path);
    }

  private:
    std::string m_path;
    KTL_ZOFSTREAM m_out;
    bool m_closed = false;
};

// A bus bound: the decimal digits from `pos` up to the first non-digit.
// False for a negative bound or one past 32 bits.
bool read_bound(const std::string& text, std::size_t pos, std::uint32_t& bound) {
    std::uint64_t value = 0;
    if (pos < text.size() && text[pos] == '-') return false;
    for (; pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) != 0; ++pos) {
        // value fits 32 bits before each step, so the 64-bit product cannot wrap. For 4294967296
        // the last step gives a value past 0xFFFFFFFF and the bound is refused. Text without a
        // digit at pos yields 0.
        value = value * 10 + static_cast<unsigned>(text[pos] - '0');
        if (value > 0xFFFFFFFFu) return false;
    }
    bound = static_cast<std::uint32_t>(value);
    return true;
}

// One mapping entry: (32-bit first, 16-bit second) in a group.
void xfr_mapping(SEGMENT& segment, MAPPING& mapping) {
    segment.begin_group();
    segment.set_member("obj_ref.first", __LINE__);
    segment.xfr_int32(&mapping.first);
    segment.set_member("obj_ref.second", __LINE__);
    segment.xfr_int16(&mapping.second);
    segment.end_group();
}

constexpr std::size_t MAPPING_BYTES = 6;

void xfr_mapping_list(SEGMENT& segment, DSPF_PORT_NAME_TRANSLATOR::MAPPING_LIST& list) {
    const std::uint32_t size = pdb_stl_detail::begin_collection(segment, list.size(), MAPPING_BYTES);
    // The segment keeps two index levels. The outer one is saved, the current index moves out one
    // level, and the loop uses the inner one; after the loop both are put back, so a list nested
    // in a hash entry leaves the caller's indices as they were.
    const int outer = segment.m_element_index2;
    segment.m_element_index2 = segment.m_element_index;
    // When reading, size is the stored count and the list must have that many entries before the
    // loop fills them; when writing, it is the list's own.
    if (segment.is_reading()) list.resize(size);
    for (std::uint32_t i = 0; i < size; ++i) {
        segment.m_element_index = static_cast<int>(i);
        segment.set_member("val", __LINE__);
        xfr_mapping(segment, list[i]);
    }
    segment.m_element_index = segment.m_element_index2;
    segment.m_element_index2 = outer;
    segment.end_group();
}

}  // namespace

DSPF_PORT_NAME_TRANSLATOR::DSPF_PORT_NAME_TRANSLATOR() : m_detailed_debug(detailed_debug_setting()) {}

DSPF_PORT_NAME_TRANSLATOR::DSPF_PORT_NAME_TRANSLATOR(const char* device_name) : DSPF_PORT_NAME_TRANSLATOR() {
    // The steps depend on each other: the part decides the device, the device must be current
    // before its die data loads, and the graph is fetched only after that load. Translators built
    // by the other constructor skip all this and fetch the graph in route_info.
    get_part_enum(device_name);
    DSPF_CHECK(dstr_is_valid_dev_part_enum(m_part), "Invalid part name");
    DMGR_UTILITY::create_device(m_part, {}, "PART_INFO");
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    DSPF_CHECK(device != nullptr, "device != nullptr");
    // Part 2 of the die data is its routing graph.
    device->get_die_info()->load(2, "");
    m_route_info = dygr_get_route_info(device);
    m_kspc_engine.load_corner_map();
}

DSPF_PORT_NAME_TRANSLATOR::~DSPF_PORT_NAME_TRANSLATOR() = default;

void DSPF_PORT_NAME_TRANSLATOR::get_part_enum(const char* device_name) {
    const std::string name = device_name != nullptr ? device_name : "";
    const DEV_DEVICE_ENUM device = dstr_get_dev_device_enum_by_string(name);
    // An unknown name, or a device without parts, ends the process with status 1 rather than
    // raising an internal error, so code after this call can rely on m_part being set.
    if (!dstr_is_valid_dev_device_enum(device)) {
        std::printf("Invalid device name\n");
        std::fflush(stdout);
        std::exit(1);
    }
    m_part = DEV_PART_INVALID;
    const DEV_PART_MANAGER parts;
    const std::vector<DEV_PART_ENUM> family_parts = parts.filter_part_list(
        dstr_get_debug_string(dev_get_family_of_device(device)), "ANY", "ANY", "ANY", false, true);
    for (const DEV_PART_ENUM part : family_parts) {
        if (parts.get_device_of(part) == device) {
            m_part = part;
            return;
        }
    }
    std::printf("Couldn't find any parts on the target device, device_name=%s, speed_str=%s", name.c_str(), "ANY");
    std::fflush(stdout);
    std::exit(1);
}

void DSPF_PORT_NAME_TRANSLATOR::initialize_model_name_to_kspc_model_id_cache() {
    // A filled cache is left alone, so repeated calls cost nothing. With no models it stays empty,
    // and model_id_of keeps asking the engine.
    if (!m_model_name_to_kspc_model_id_cache.empty()) return;
    const std::int16_t count = KSPC_ENGINE::get_num_switch_models();
    // The cache entries point at the characters of these strings, so the vector gets its full size
    // before the first c_str() is taken. Growing it later or changing a name would leave the cache
    // with dangling pointers.
    m_model_names.assign(static_cast<std::size_t>(count < 0 ? 0 : count), std::string());
    std::vector<std::pair<const char*, std::int16_t>> pairs;
    pairs.reserve(m_model_names.size());
    for (std::int16_t i = 0; i < count; ++i) {
        m_kspc_engine.get_switch_model_name(i, m_model_names[static_cast<std::size_t>(i)]);
        pairs.emplace_back(m_model_names[static_cast<std::size_t>(i)].c_str(), i);
    }
    m_model_name_to_kspc_model_id_cache.reserve(pairs.size());
    m_model_name_to_kspc_model_id_cache.insert_range(pairs.begin(), pairs.end());
}

// ---------------------------------------------------------------- names

void DSPF_PORT_NAME_TRANSLATOR::tokenize(char* buffer, const char* delimiters, std::vector<char*>& tokens) {
    // The scanning position is the call's own: nothing is kept between calls.
    char* pos = buffer;
    // Empty fields vanish and the buffer is overwritten: "a,,b" split at a comma yields "a" and
    // "b", each ended by a NUL in the buffer. The tokens point into it, are valid only as long as
    // it is, and are appended to what the list already holds.
    for (;;) {
        pos += std::strspn(pos, delimiters);
        if (*pos == '\0') return;
        tokens.push_back(pos);
        pos += std::strcspn(pos, delimiters);
        if (*pos == '\0') return;
        *pos++ = '\0';
    }
}

void DSPF_PORT_NAME_TRANSLATOR::tokenize(char* buffer, const char* delimiters, std::vector<char*>& tokens,
                                         std::int16_t& count) {
    const std::size_t before = tokens.size();
    tokenize(buffer, delimiters, tokens);
    count = static_cast<std::int16_t>(count + static_cast<std::int16_t>(tokens.size() - before));
}

const char* DSPF_PORT_NAME_TRANSLATOR::return_last_occurence_of(const char* text, const char* pattern) {
    const std::size_t length = std::strlen(pattern);
    const char* last = nullptr;
    // Each search resumes past the previous match, so overlapping ones are missed: "aa" in "aaa"
    // is found at 0 and not at 1. An empty pattern matches without advancing, so the loop stops
    // after one hit. No match gives null.
    for (const char* hit = std::strstr(text, pattern); hit != nullptr;
         hit = length == 0 ? nullptr : std::strstr(hit + length, pattern)) {
        last = hit;
    }
    return last;
}

void DSPF_PORT_NAME_TRANSLATOR::parse_kspc_driver_type_list(const char* list, std::vector<std::string>& out) {
    // Turns "a,b" into "a_dspf" and "b_dspf". The order matters to the file reader, which takes
    // the first name for a load and the last for a driver.
    out.clear();
    for (const std::string& name : split(list, ",")) out.push_back(name + "_dspf");
}

const DYGR_ROUTE_INFO& DSPF_PORT_NAME_TRANSLATOR::route_info() const {
    if (m_route_info == nullptr) {
        // A translator read from its archive binds to the current device's
        // routing graph at first need, without creating a device.
        const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
        // The device in force at the first query is bound and not looked up again here, so it must
        // be the one whose names the tables hold.
        if (device != nullptr) m_route_info = dygr_get_route_info(device);
        DSPF_CHECK(m_route_info != nullptr, "m_route_info");
    }
    return *m_route_info;
}

std::uint32_t DSPF_PORT_NAME_TRANSLATOR::get_gid_from_MCFS_name(const char* name) const { return gid_of(name); }

namespace {

// Whether `text` is an MCFS name: it holds ':' and none of '-', "rsp" and
// "sh_sclk" (one pass over the text).
bool is_mcfs_name(std::string_view text) {
    // A forbidden part ends the scan wherever it stands, before or after the colon, so a name with
    // a colon is accepted only at its end. Near the end of the text compare sees fewer characters
    // and does not match.
    bool colon = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        switch (text[i]) {
            case ':':
                colon = true;
                break;
            case '-':
                return false;
            case 'r':
                if (text.compare(i, 3, "rsp") == 0) return false;
                break;
            case 's':
                if (text.compare(i, 7, "sh_sclk") == 0) return false;
                break;
            default:
                break;
        }
    }
    return colon;
}

}  // namespace

std::uint32_t DSPF_PORT_NAME_TRANSLATOR::gid_of(std::string_view text) const {
    // The names held are MCFS names the routing graph has answered.
    const auto it = m_element_gids.find(text);
    // A hit skips both the name test and the graph. This const method fills the table, so one
    // translator serves one thread at a time.
    if (it != m_element_gids.end()) return it->second;
    if (!is_mcfs_name(text)) {
        if (detailed_debug_setting()) {
            const std::string name(text);
            msg_vdebug_impl(MSG_D_LEVEL_2, "%s is not a valid MCFS name. Returning an invalid GID", name.c_str());
        }
        return INVALID_GID;
    }
    std::string name(text);
    const std::uint32_t gid = route_info().get_gid_by_name(name);
    m_element_gids.emplace(std::move(name), gid);
    return gid;
}

std::string_view DSPF_PORT_NAME_TRANSLATOR::element_name(std::uint32_t gid) const {
    // The literal text comes back for an invalid gid, so it can appear in renamed files. Other
    // names are fetched once and viewed in the cache.
    if (gid == INVALID_GID) return "INVALID_GID";
    auto it = m_element_names.find(gid);
    if (it == m_element_names.end()) it = m_element_names.emplace(gid, route_info().get_element_name(gid)).first;
    return it->second;
}

void DSPF_PORT_NAME_TRANSLATOR::get_MCFS_name_from_gid(std::uint32_t gid, std::string& out) const {
    out = element_name(gid);
}

std::string_view DSPF_PORT_NAME_TRANSLATOR::model_name(std::int16_t id) const {
    // The view is of one shared buffer that the next call overwrites, so it must be used or copied
    // before another model name is asked for.
    m_kspc_engine.get_switch_model_name(id, m_model);
    return m_model;
}

void DSPF_PORT_NAME_TRANSLATOR::get_KSPC_model_name_from_id(std::int16_t id, std::string& out) const {
    m_kspc_engine.get_switch_model_name(id, out);
}

void DSPF_PORT_NAME_TRANSLATOR::get_vector_of_load_gids(std::uint32_t gid, std::vector<std::uint32_t>& out) const {
    out.clear();
    const DYGR_ROUTE_INFO& ri = route_info();
    // The regular fanouts, then those of purely redundant edges: a wire's
    // parasitic data loads both.
    for (auto it = ri.begin_fanout_gids(gid); it != ri.end_fanout_gids(gid); ++it) out.push_back(*it);
    const DYGR_ROUTE_ELEMENT* element = ri.get_route_element(gid);
    if (element == nullptr) return;
    // Indices below get_fanout_size are the regular fanouts already listed. With 4 regular of 6 in
    // all, this loop adds those at 4 and 5.
    const unsigned all = element->get_fanout_size_incl_purely_redundant_edges();
    for (unsigned i = element->get_fanout_size(); i < all; ++i) {
        out.push_back(element->get_fanout_incl_purely_redundant_edges(i));
    }
}

std::int16_t DSPF_PORT_NAME_TRANSLATOR::get_kspc_model_id(const char* name) const { return model_id_of(name); }

std::int16_t DSPF_PORT_NAME_TRANSLATOR::model_id_of(std::string_view name) const {
    const auto& cache = m_model_name_to_kspc_model_id_cache;
    // An unfilled cache sends the question to the engine. In a filled one the search is binary, so
    // its entries must be in name order; an absent name gives -1.
    if (!cache.empty()) {
        // The cache's order is strcmp's, which is the byte order of the views.
        const auto it = std::lower_bound(cache.begin(), cache.end(), name, [](const auto& entry, std::string_view key) {
            return std::string_view(entry.first) < key;
        });
        return it != cache.end() && std::string_view(it->first) == name ? it->second : std::int16_t{-1};
    }
    return m_kspc_engine.get_switch_model_id(name);
}

std::int16_t DSPF_PORT_NAME_TRANSLATOR::first_model_id(const std::vector<std::string>& models) const {
    // For the model list "a,b" load mappings take the id of a_dspf here, and driver mappings take
    // that of b_dspf in last_model_id. A single name serves both, and an empty list gives -1.
    return models.empty() ? std::int16_t{-1} : get_kspc_model_id(models.front().c_str());
}

std::int16_t DSPF_PORT_NAME_TRANSLATOR::last_model_id(const std::vector<std::string>& models) const {
    return models.empty() ? std::int16_t{-1} : get_kspc_model_id(models.back().c_str());
}

void DSPF_PORT_NAME_TRANSLATOR::add_mapping(LIST_HASH& map, const std::string& key, MAPPING mapping) {
    MAPPING_LIST& list = map[key];
    // The scan keeps first-seen order and drops exact repeats, so a line read twice adds nothing.
    // The same gid with another model is a separate entry.
    for (const MAPPING& held : list) {
        if (held == mapping) return;
    }
    list.push_back(mapping);
}

// ---------------------------------------------------------------- files

bool DSPF_PORT_NAME_TRANSLATOR::read_port_name_translation_file(const char* path) {
    if (m_detailed_debug) msg_vdebug_impl(MSG_D_LEVEL_2, "ICD to Velmora name port mapping");
    // A refused file leaves the tables as they were before it.
    auto kept = std::make_tuple(m_mux_input_output_hash, m_velmora_net_name_driver_type_hash,
                                m_buffer_input_output_hash, m_buffer_output_driver_type_hash,
                                m_internal_buffer_node_counter, m_wm_driver_hash, m_wm_loads_hash);
    try {
        INPUT_FILE in(path);
        std::string line;
        std::vector<std::string> models;
        while (in.getline(line)) {
            const std::vector<std::string> f = split(line, " \t");
            if (f.empty()) continue;
            // Blank lines pass; any other needs five fields. Field 0 selects the shape. Buffer
            // lines hold type, input port, output port and models in fields 1 to 4; the others
            // hold a net, an element name and models in fields 1 to 3.
            if (f.size() != 5) {
                msg_vdebug_impl(MSG_D_LEVEL_2, "%s: is wrong format", line.c_str());
                in.fail("Mapping file not properly formatted");
            }
            if (contains(f[0], "h32v27")) {
                // Element names are upper-cased before the lookup. A text that is not an MCFS name
                // gives INVALID_GID, and the entry is still added with its model.
                const std::uint32_t gid = get_gid_from_MCFS_name(upper(f[2]).c_str());
                parse_kspc_driver_type_list(f[3].c_str(), models);
                const std::size_t open = f[0].find('[');
                const std::size_t colon = open == std::string::npos ? std::string::npos : f[0].find(':', open);
                if (colon != std::string::npos) {
                    std::uint32_t high = 0;
                    std::uint32_t low = 0;
                    // The width is tested only when high exceeds low, because the unsigned
                    // difference would wrap otherwise. The limit keeps one line from flooding the
                    // table with entries.
                    if (!read_bound(f[0], open + 1, high) || !read_bound(f[0], colon + 1, low) ||
                        (high > low && high - low >= MAX_BUS_WIDTH)) {
                        msg_vdebug_impl(MSG_D_LEVEL_2, "%s: is wrong format", line.c_str());
                        in.fail("Mapping file not properly formatted");
                    }
                    const std::string base = f[0].substr(0, open);
                    if (high > low) {
                        const MAPPING mapping(gid, first_model_id(models));
                        // A name ending in [3:0] adds entries for [0], [1], [2] and [3], all with
                        // the same mapping. The 64-bit index lets the loop end when high is
                        // 0xFFFFFFFF, where a 32-bit one would wrap to 0.
                        for (std::uint64_t i = low; i <= high; ++i) {
                            add_mapping(m_mux_input_output_hash, base + "[" + std::to_string(i) + "]", mapping);
                        }
                    }
                } else if (open != std::string::npos) {
                    add_mapping(m_mux_input_output_hash, f[0], MAPPING(gid, first_model_id(models)));
                } else {
                    // Without a bracket the line describes the driver side: field 1 is the key,
                    // and the last model applies instead of the first.
                    add_mapping(m_velmora_net_name_driver_type_hash, f[1], MAPPING(gid, last_model_id(models)));
                }
            } else if (contains(f[0], "buffer")) {
                // Both tables are keyed by block type and port, such as type:in and type:out, so
                // all instances of a type share an entry. The first line for a key wins.
                const std::string input = f[1] + ":" + f[2];
                const std::string output = f[1] + ":" + f[3];
                if (m_buffer_input_output_hash.find(input) == m_buffer_input_output_hash.end()) {
                    m_buffer_input_output_hash[input] = output;
                }
                if (m_buffer_output_driver_type_hash.find(output) == m_buffer_output_driver_type_hash.end()) {
                    // The comma expression fills models before last_model_id reads it. The counter
                    // stands in the gid's place and moves on only for a new output, so each output
                    // has its own number; the buffer lookups use just the model.
                    m_buffer_output_driver_type_hash[output] =
                        MAPPING(m_internal_buffer_node_counter,
                                last_model_id((parse_kspc_driver_type_list(f[4].c_str(), models), models)));
                    ++m_internal_buffer_node_counter;
                }
            } else {
                // A star and what follows are cut: "n1*4" becomes "n1". A dash means that side is
                // absent, so one line can add a load, a driver, both or neither.
                const std::string load = before_star(f[0]);
                const std::string driver = before_star(f[1]);
                const std::uint32_t gid = get_gid_from_MCFS_name(upper(f[2]).c_str());
                parse_kspc_driver_type_list(f[3].c_str(), models);
                if (load != "-") add_mapping(m_mux_input_output_hash, load, MAPPING(gid, first_model_id(models)));
                if (driver != "-") {
                    add_mapping(m_velmora_net_name_driver_type_hash, driver, MAPPING(gid, last_model_id(models)));
                }
            }
            // These two tests stand apart from the shapes above, so a line can add a wire-model
            // entry besides its ordinary one. models is parsed again because the buffer shape
            // fills it from another field.
            if (contains(f[1], "h32v27mx")) {
                parse_kspc_driver_type_list(f[3].c_str(), models);
                if (models.size() != 1) in.fail("wm_kspc_driver_type_vec.size() == 1");
                const std::uint32_t gid = get_gid_from_MCFS_name(upper(f[2]).c_str());
                if (gid != INVALID_GID) {
                    const MAPPING mapping(gid, get_kspc_model_id(models.front().c_str()));
                    const auto it = m_wm_driver_hash.find(f[1]);
                    if (it != m_wm_driver_hash.end()) {
                        // A port has one driver: a repeat with the same gid and model is accepted,
                        // a different one refuses the file. Lines whose element has no gid add no
                        // driver.
                        if (!(it->second == mapping)) {
                            in.fail(
                                "(m_wm_driver_hash[wm_port_name].first == re_gid) && "
                                "(m_wm_driver_hash[wm_port_name].second == "
                                "get_kspc_model_id(wm_kspc_driver_type.c_str()))");
                        }
                    } else {
                        m_wm_driver_hash[f[1]] = mapping;
                    }
                }
            }
            if (contains(f[0], "h32v27mx")) {
                parse_kspc_driver_type_list(f[3].c_str(), models);
                if (models.size() != 1) in.fail("wm_kspc_driver_type_vec.size() == 1");
                // Loads are kept as they come, repeats and INVALID_GID included; create_wm_mapping
                // writes a pin line for each one whose port has a driver.
                m_wm_loads_hash[f[0]].emplace_back(get_gid_from_MCFS_name(upper(f[2]).c_str()),
                                                   get_kspc_model_id(models.front().c_str()));
            }
        }
    } catch (const MSG_READ_ERROR_EXCEPTION&) {
        // The order here must match the tuple built before the loop, and a table that the loop
        // comes to change has to be added to both, or a refused file would leave half its lines in
        // it.
        std::tie(m_mux_input_output_hash, m_velmora_net_name_driver_type_hash, m_buffer_input_output_hash,
                 m_buffer_output_driver_type_hash, m_internal_buffer_node_counter, m_wm_driver_hash, m_wm_loads_hash) =
            std::move(kept);
        throw;
    }
    // Set only once a whole file is accepted. From then on the lookups use the tables instead of
    // parsing names that already carry their mapping; further files add to the tables.
    m_translation_file_loaded = true;
    return true;
}

bool DSPF_PORT_NAME_TRANSLATOR::read_block_uid_to_block_type_file(const char* path) {
    if (m_detailed_debug) msg_vdebug_impl(MSG_D_LEVEL_2, "Block UID to block type mapping file");
    STRING_HASH kept = m_block_uid_to_block_type_hash;
    try {
        INPUT_FILE in(path);
        std::string line;
        while (in.getline(line)) {
            const std::vector<std::string> f = split(line, " \t");
            if (f.empty()) continue;
            if (f.size() != 2) {
                msg_vdebug_impl(MSG_D_LEVEL_2, "%s: is wrong format", line.c_str());
                in.fail("Block UID to block type file not properly formatted");
            }
            msg_vdebug_impl(MSG_D_LEVEL_2, "Mapping %s -> %s", f[0].c_str(), f[1].c_str());
            m_block_uid_to_block_type_hash[f[0]] = f[1];
        }
    } catch (const MSG_READ_ERROR_EXCEPTION&) {
        m_block_uid_to_block_type_hash = std::move(kept);
        throw;
    }
    m_block_uid_file_loaded = true;
    return true;
}

void DSPF_PORT_NAME_TRANSLATOR::create_wm_mapping(const std::string& net_path,
                                                  const std::string& pin_to_pin_path) const {
    msg_vdebug_impl(MSG_D_LEVEL_2, "Creating fake DSPF nets for WMs...");
    std::string master;
    {
        OUTPUT_FILE out(net_path);
        std::string model;
        std::string element;
        const auto pin = [&](const char* kind, const std::string& port, const MAPPING& mapping) {
            m_kspc_engine.get_switch_model_name(mapping.second, model);
            get_MCFS_name_from_gid(mapping.first, element);
            out << "*|I (" << kind << "," << port << "," << element << "," << model << " fake fake B 0 0.0 0.0)\n";
        };
        std::uint32_t n = 0;
        // The first driver in table order becomes wm_net_0, the master, and each later net names
        // it as its MASTERNET. Loads are found by the driver's port name and printed under it.
        for (auto it = m_wm_driver_hash.begin(); it != m_wm_driver_hash.end(); ++it, ++n) {
            if (n == 0) {
                master = it->first;
                out << "*|NET wm_net_0 0.0PF\n";
            } else {
                out << "*|NET wm_net_" << std::to_string(n) << " 0.0PF\n*** MASTERNET: wm_net_0\n";
            }
            pin("driver", it->first, it->second);
            const auto loads = m_wm_loads_hash.find(it->first);
            if (loads != m_wm_loads_hash.end()) {
                for (const MAPPING& load : loads->second) pin("load", it->first, load);
            }
            out << "\n";
        }
        out.close();
    }
    DSPF_CHECK(!master.empty(), "master_net_pin_name != \"\"");
    OUTPUT_FILE out(pin_to_pin_path);
    out << master << " " << master << " 1e-18\n";
    out.close();
    msg_vdebug_impl(MSG_D_LEVEL_2, "Done creating fake DSPF nets for WMs.");
}

// ---------------------------------------------------------------- archive

void DSPF_PORT_NAME_TRANSLATOR::operator<<(SEGMENT& segment) {
    // The same sequence writes and reads, so its order and the member names are the stored format:
    // moving, adding or dropping a member here breaks the reading of existing archives.
    segment.begin_object(s_thunk, this);
    const auto lists = [&segment](const char* name, LIST_HASH& hash) {
        segment.set_member(name, __LINE__);
        hash.xfr_entries(
            segment, [&segment](MAPPING_LIST& list) { xfr_mapping_list(segment, list); }, 4);
    };
    const auto entries = [&segment](const char* name, ENTRY_HASH& hash) {
        segment.set_member(name, __LINE__);
        hash.xfr_entries(
            segment, [&segment](MAPPING& mapping) { xfr_mapping(segment, mapping); }, MAPPING_BYTES);
    };
    const auto strings = [&segment](const char* name, STRING_HASH& hash) {
        segment.set_member(name, __LINE__);
        hash << segment;
    };
    lists("m_mux_input_output_hash", m_mux_input_output_hash);
    lists("m_velmora_net_name_driver_type_hash", m_velmora_net_name_driver_type_hash);
    strings("m_buffer_input_output_hash", m_buffer_input_output_hash);
    entries("m_buffer_output_driver_type_hash", m_buffer_output_driver_type_hash);
    PDB_XFR_MEMBER(segment, m_internal_buffer_node_counter);
    strings("m_block_uid_to_block_type_hash", m_block_uid_to_block_type_hash);
    entries("m_wm_driver_hash", m_wm_driver_hash);
    lists("m_wm_loads_hash", m_wm_loads_hash);
    segment.end_object();
}

bool DSPF_PORT_NAME_TRANSLATOR::save_port_name_translation_file(const char* path) const {
    DSPF_CHECK(path != nullptr, "PDB filename not specified");
    PDB_ARCHIVE archive;
    archive.open(path);
    const bool plain = cfg_is_on("disable_lzma_compression", true);
    const DSPF_PORT_NAME_TRANSLATOR* root = this;
    // Compression is off by default; LZMA applies only when disable_lzma_compression is turned
    // off. The root is passed as the address of a pointer, since the transfer function works on
    // pointers.
    pdb_write_ptr(archive, "", ".ddb", &pdb_xfr_ptr_func<SEGMENT, DSPF_PORT_NAME_TRANSLATOR>, &root, 0, plain ? 9 : 7,
                  plain ? CLW_COMPRESSION_NONE : CLW_COMPRESSION_LZMA);
    if (detailed_debug_setting()) msg_vdebug_impl(MSG_D_LEVEL_2, "DSPF ddb successully written");
    archive.close();
    return true;
}

DSPF_PORT_NAME_TRANSLATOR* load_port_name_translation_data(const char* path) {
    DSPF_CHECK(path != nullptr, "PDB filename not specified");
    DSPF_PORT_NAME_TRANSLATOR* result = nullptr;
    PDB_ARCHIVE archive;
    archive.open(path);
    pdb_read_ptr(archive, "", ".ddb", &pdb_xfr_ptr_func<SEGMENT, DSPF_PORT_NAME_TRANSLATOR>, result, nullptr, __FILE__,
                 __LINE__, DSPF_MODULE_TAG);
    archive.close();
    DSPF_CHECK(result != nullptr, "result != nullptr");
    // The debug setting is not stored, so it is taken from the running process. The routing graph
    // is not stored either and is bound in route_info at first need; no device is created here.
    result->m_detailed_debug = detailed_debug_setting();
    return result;
}

// ---------------------------------------------------------------- lookups

namespace {

// The kind of a rewritten name: its first comma field, exactly.
bool has_kind(std::string_view name, std::string_view kind) { return name.substr(0, name.find(',')) == kind; }

// The text a tokenizer sees of a string: up to its first NUL byte.
std::string_view c_text(const std::string& text) { return std::string_view(text.c_str()); }

// Calls `pair` (element field, model field) for the field pairs of a
// rewritten name: fields 2 and 3, 4 and 5, ...; fields are the non-empty runs
// between commas, and a last field without its partner is left out.
template <typename PAIR>
void for_each_field_pair(std::string_view name, PAIR&& pair) {
    std::size_t field = 0;
    std::string_view element;
    const char* const end = name.data() + name.size();
    for (const char* pos = name.data(); pos != end;) {
        if (*pos == ',') {
            ++pos;
            continue;
        }
        const char* const start = pos;
        while (pos != end && *pos != ',') ++pos;
        const std::string_view text(start, static_cast<std::size_t>(pos - start));
        // For "load,p,E1,M1,E2,M2" fields 0 and 1 are the kind and port, E1 waits until M1 arrives
        // as field 3, and pair is called with (E1, M1) and then (E2, M2). An even field only sets
        // element, so a trailing E3 has no effect.
        if (field >= 2 && field % 2 == 0) {
            element = text;
        } else if (field >= 3) {
            pair(element, text);
        }
        ++field;
    }
}

// The part of `text` before its last "_r" (matches taken left to right
// without overlap); false when it holds none.
bool before_last_r(std::string_view text, std::string_view& before) {
    std::size_t last = std::string_view::npos;
    // For "u7_r1_r2" the hits are at 2 and 5, and before becomes "u7_r1".
    for (std::size_t hit = text.find("_r"); hit != std::string_view::npos; hit = text.find("_r", hit + 2)) last = hit;
    if (last == std::string_view::npos) return false;
    before = text.substr(0, last);
    return true;
}

}  // namespace

bool DSPF_PORT_NAME_TRANSLATOR::pre_processed_load_port_mapping_exists(const std::string& name) {
    return has_kind(name, "load");
}
bool DSPF_PORT_NAME_TRANSLATOR::pre_processed_driver_port_mapping_exists(const std::string& name) {
    return has_kind(name, "driver");
}
bool DSPF_PORT_NAME_TRANSLATOR::pre_processed_load_port_mapping_for_buffers_exists(const std::string& name) {
    return has_kind(name, "internal_load");
}
bool DSPF_PORT_NAME_TRANSLATOR::pre_processed_driver_port_mapping_for_buffers_exists(const std::string& name) {
    return has_kind(name, "internal_driver");
}

const DSPF_PORT_NAME_TRANSLATOR::MAPPING_LIST* DSPF_PORT_NAME_TRANSLATOR::table_list(const LIST_HASH& table,
                                                                                     std::string_view name) {
    // The pointer stays good only while the table is unchanged; null means no entry for the name.
    const auto it = table.find_as(name);
    return it != table.end() ? &it->second : nullptr;
}

bool DSPF_PORT_NAME_TRANSLATOR::load_exists(std::string_view name) const {
    // Two sources answer these questions. Without a translation file the name itself must carry
    // the mapping, as append_node_text writes it, and its kind word decides; with one, the table
    // does.
    if (!m_translation_file_loaded) return has_kind(name, "load");
    return table_list(m_mux_input_output_hash, name) != nullptr;
}

bool DSPF_PORT_NAME_TRANSLATOR::driver_exists(std::string_view name) const {
    if (!m_translation_file_loaded) return has_kind(name, "driver");
    return table_list(m_velmora_net_name_driver_type_hash, name) != nullptr;
}

bool DSPF_PORT_NAME_TRANSLATOR::load_port_mapping_exists(const std::string& name) const { return load_exists(name); }

bool DSPF_PORT_NAME_TRANSLATOR::driver_port_mapping_exists(const std::string& name) const {
    return driver_exists(name);
}

void DSPF_PORT_NAME_TRANSLATOR::return_load_port_mapping(const std::string& name, MAPPING_LIST& out) const {
    out.clear();
    if (!m_translation_file_loaded) return return_pre_processed_load_driver_port_mapping(name, out);
    if (const MAPPING_LIST* list = table_list(m_mux_input_output_hash, name)) out = *list;
}

void DSPF_PORT_NAME_TRANSLATOR::return_driver_port_mapping(const std::string& name, MAPPING_LIST& out) const {
    out.clear();
    if (!m_translation_file_loaded) return return_pre_processed_load_driver_port_mapping(name, out);
    if (const MAPPING_LIST* list = table_list(m_velmora_net_name_driver_type_hash, name)) out = *list;
}

void DSPF_PORT_NAME_TRANSLATOR::return_pre_processed_load_driver_port_mapping(const std::string& name,
                                                                              MAPPING_LIST& out) const {
    out.clear();
    for_each_field_pair(c_text(name), [&](std::string_view element, std::string_view model) {
        out.emplace_back(gid_of(element), model_id_of(model));
    });
}

void DSPF_PORT_NAME_TRANSLATOR::return_pre_processed_load_driver_port_mapping_for_buffers(const std::string& name,
                                                                                          BUFFER_RESULT& out) const {
    for_each_field_pair(c_text(name), [&](std::string_view element, std::string_view model) {
        // Each pair overwrites the last, so the final one stays, and a name without pairs leaves
        // out as it was. The element is kept as text, with no gid lookup.
        out.first.assign(element);
        out.second = model_id_of(model);
    });
}

bool DSPF_PORT_NAME_TRANSLATOR::buffer_key(std::string_view name, std::string& key) const {
    const std::size_t colon = name.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view uid = name.substr(0, colon);
    const std::string_view port = name.substr(colon + 1);
    std::string_view type;
    if (m_block_uid_file_loaded) {
        const auto it = m_block_uid_to_block_type_hash.find_as(uid);
        if (it != m_block_uid_to_block_type_hash.end()) type = it->second;
    }
    // A type found in the uid table has a non-null data pointer even when it is empty, so a null
    // one means not found. Then the uid minus its last _r part serves: "u7_r2:in" gives the key
    // "u7:in". A uid with neither a table entry nor an _r has no key.
    if (type.data() == nullptr && !before_last_r(uid, type)) return false;
    key.assign(type).append(1, ':').append(port);
    return true;
}

bool DSPF_PORT_NAME_TRANSLATOR::load_for_buffers_exists(std::string_view name) const {
    if (!m_translation_file_loaded) return has_kind(name, "internal_load");
    return buffer_key(name, m_key) &&
           m_buffer_input_output_hash.find_as(std::string_view(m_key)) != m_buffer_input_output_hash.end();
}

bool DSPF_PORT_NAME_TRANSLATOR::driver_for_buffers_exists(std::string_view name) const {
    if (!m_translation_file_loaded) return has_kind(name, "internal_driver");
    return buffer_key(name, m_key) &&
           m_buffer_output_driver_type_hash.find_as(std::string_view(m_key)) != m_buffer_output_driver_type_hash.end();
}

bool DSPF_PORT_NAME_TRANSLATOR::load_port_mapping_for_buffers_exists(const std::string& name) const {
    return load_for_buffers_exists(name);
}

bool DSPF_PORT_NAME_TRANSLATOR::driver_port_mapping_for_buffers_exists(const std::string& name) const {
    return driver_for_buffers_exists(name);
}

void DSPF_PORT_NAME_TRANSLATOR::return_load_port_mapping_for_buffers(const std::string& name,
                                                                     BUFFER_RESULT& out) const {
    // A name without a mapping leaves out unchanged in both modes, so callers that need to notice
    // this must preset it, as remap does with m_buffer.
    if (!m_translation_file_loaded) return return_pre_processed_load_driver_port_mapping_for_buffers(name, out);
    return_load_port_mapping_for_buffers_helpers(name, out);
}

void DSPF_PORT_NAME_TRANSLATOR::return_driver_port_mapping_for_buffers(const std::string& name,
                                                                       BUFFER_RESULT& out) const {
    if (!m_translation_file_loaded) return return_pre_processed_load_driver_port_mapping_for_buffers(name, out);
    return_driver_port_mapping_for_buffers_helpers(name, out);
}

void DSPF_PORT_NAME_TRANSLATOR::buffer_load(std::string_view name, BUFFER_RESULT& out) const {
    if (!buffer_key(name, m_key)) return;
    const auto input = m_buffer_input_output_hash.find_as(std::string_view(m_key));
    if (input == m_buffer_input_output_hash.end()) return;
    // A load at a buffer input is reported at the output of the same instance. With "in" leading
    // to "out", "u7_r2:in" has the key "u7:in", finds "u7:out", and gives "u7_r2:out" with the
    // model of "u7:out". An output without a driver entry gives model -1.
    const std::string& output = input->second;
    const auto driver = m_buffer_output_driver_type_hash.find(output);
    const std::size_t colon = output.find(':');
    out.first.assign(name.substr(0, name.find(':'))).append(1, ':');
    out.first.append(colon == std::string::npos ? std::string_view(output)
                                                : std::string_view(output).substr(colon + 1));
    out.second = driver != m_buffer_output_driver_type_hash.end() ? driver->second.second : std::int16_t{-1};
}

void DSPF_PORT_NAME_TRANSLATOR::buffer_driver(std::string_view name, BUFFER_RESULT& out) const {
    if (!buffer_key(name, m_key)) return;
    const auto driver = m_buffer_output_driver_type_hash.find_as(std::string_view(m_key));
    if (driver == m_buffer_output_driver_type_hash.end()) return;
    out.first.assign(name);
    out.second = driver->second.second;
}

void DSPF_PORT_NAME_TRANSLATOR::return_load_port_mapping_for_buffers_helpers(const std::string& name,
                                                                             BUFFER_RESULT& out) const {
    buffer_load(name, out);
}

void DSPF_PORT_NAME_TRANSLATOR::return_driver_port_mapping_for_buffers_helpers(const std::string& name,
                                                                               BUFFER_RESULT& out) const {
    buffer_driver(name, out);
}

bool DSPF_PORT_NAME_TRANSLATOR::is_redundant_driver_port(const std::string& name) {
    return contains(name, "v27reddrvo");
}

void DSPF_PORT_NAME_TRANSLATOR::return_redundant_driver_port_mapping(const std::string& name, MAPPING& out) const {
    DSPF_CHECK(m_translation_file_loaded, "Translation file is not loaded");
    // A redundant driver port gets INVALID_GID and one fixed model. Any other name leaves out
    // untouched.
    if (is_redundant_driver_port(name)) out = MAPPING(INVALID_GID, get_kspc_model_id("sw_v27_mux_drv_15_6_load_dspf"));
}

bool DSPF_PORT_NAME_TRANSLATOR::is_exception_icd_port(const std::string& name) {
    const auto any = [&name](std::initializer_list<std::string_view> parts) {
        for (std::string_view part : parts) {
            if (contains(name, part)) return true;
        }
        return false;
    };
    // Three tests joined by or: a part that suffices alone, rt_labl together with one of two _c
    // marks, or one of two block marks together with an lrtrack mark. "rt_labl" by itself is no
    // exception.
    return any({"rsp", "sh_sclk", "extraleim", "bf_right_io_aux", "bf_left_io_aux"}) ||
           (contains(name, "rt_labl") && any({"_c121:", "_c142:"})) ||
           (any({"rt_dspr", "rt_m20kl_dspl"}) && any({"_c26:lrtrack", "_c64:lrtrack", "_c100:lrtrack", "_c116:lrtrack",
                                                      "_c128:lrtrack", "_c156:lrtrack", "_c200:lrtrack"}));
}

void DSPF_PORT_NAME_TRANSLATOR::return_port_icd_name_only(const std::string& name, std::string& out) {
    const std::vector<std::string> f = split(name, ",");
    out = f.size() == 1 ? f[0] : f.size() > 1 ? f[1] : std::string();
}

// ---------------------------------------------------------------- renaming

template <typename PAIR>
bool DSPF_PORT_NAME_TRANSLATOR::remap(std::string_view n, bool& driver, bool& internal, PAIR&& pair) const {
    // Tries the sources in a fixed order, and the first that knows the name decides: load by three
    // forms of the name, driver by the full name and then cut at '[', internal buffer, driver cut
    // at '<', redundant driver. So a name known as both load and driver counts as a load. For
    // "a[3]<1>" n1 is "a" and n2 is "a[3]". pair gets each mapping as two views to be used during
    // the call; without a match false comes back with both flags untouched.
    const std::string_view n1 = n.substr(0, n.find('['));
    const std::string_view n2 = n.substr(0, n.find('<'));
    const auto set = [&](bool is_driver, bool is_internal) {
        driver = is_driver;
        internal = is_internal;
    };
    // The entries of a load or driver mapping as (element name, model name).
    const auto convert = [&](const LIST_HASH& table, std::string_view name) {
        if (m_translation_file_loaded) {
            if (const MAPPING_LIST* list = table_list(table, name)) {
                for (const MAPPING& m : *list) pair(element_name(m.first), model_name(m.second));
            }
        } else {
            // The names in a rewritten text pass through gid and model id and back, so they come
            // out spelt as the tables would give them; an element that is no MCFS name becomes
            // INVALID_GID.
            for_each_field_pair(name, [&](std::string_view element, std::string_view model) {
                pair(element_name(gid_of(element)), model_name(model_id_of(model)));
            });
        }
    };
    // N, then the parts before '[' and before '<' where they differ from N.
    const std::string_view loads[] = {n, n1, n2};
    for (std::size_t i = 0; i < 3; ++i) {
        if ((i == 0 || loads[i].size() != n.size()) && load_exists(loads[i])) {
            set(false, false);
            convert(m_mux_input_output_hash, loads[i]);
            return true;
        }
    }
    const bool driver_n = driver_exists(n);
    if (driver_n || (n1 != n && driver_exists(n1))) {
        set(true, false);
        convert(m_velmora_net_name_driver_type_hash, driver_n ? n : n1);
        return true;
    }
    const bool buffer_load_n = load_for_buffers_exists(n);
    if (buffer_load_n || driver_for_buffers_exists(n)) {
        set(!buffer_load_n, true);
        // The lookups leave the result alone when they find nothing, so the answer for an earlier
        // name is wiped first.
        m_buffer.first.clear();
        m_buffer.second = 0;
        if (!m_translation_file_loaded) {
            for_each_field_pair(n, [&](std::string_view element, std::string_view model) {
                m_buffer.first.assign(element);
                m_buffer.second = model_id_of(model);
            });
        } else if (buffer_load_n) {
            buffer_load(n, m_buffer);
        } else {
            buffer_driver(n, m_buffer);
        }
        pair(m_buffer.first, model_name(m_buffer.second));
        return true;
    }
    // The form cut at '<' comes only after the buffers, so a buffer port with '<' in its name is
    // not taken for a driver by its prefix.
    if (n2 != n && driver_exists(n2)) {
        set(true, false);
        convert(m_velmora_net_name_driver_type_hash, n2);
        return true;
    }
    if (contains(n, "v27reddrvo")) {
        set(false, false);
        // Only a translator with its tables loaded gets past this check; the port is then reported
        // as a load with the text INVALID_GID as its element.
        DSPF_CHECK(m_translation_file_loaded, "Translation file is not loaded");
        pair(element_name(INVALID_GID), model_name(get_kspc_model_id("sw_v27_mux_drv_15_6_load_dspf")));
        return true;
    }
    return false;
}

std::vector<std::pair<std::string, std::string>> DSPF_PORT_NAME_TRANSLATOR::remap_icd_names_to_velmora_names(
    const char* name, bool& driver, bool& internal) const {
    std::vector<std::pair<std::string, std::string>> pairs;
    remap(name, driver, internal,
          [&pairs](std::string_view element, std::string_view model) { pairs.emplace_back(element, model); });
    return pairs;
}

void DSPF_PORT_NAME_TRANSLATOR::append_node_text(std::string_view name, std::string& out) const {
    // The pairs are written after the name; the kind word goes in front of
    // the name once the mapping is known to be non-empty.
    const std::size_t start = out.size();
    out += name;
    bool driver = false;
    bool internal = false;
    bool any = false;
    remap(name, driver, internal, [&](std::string_view element, std::string_view model) {
        any = true;
        out.append(1, ',').append(element).append(1, ',').append(model);
    });
    // The insertion goes to start, so text from earlier nodes stays in front. A load p mapped to E
    // and M becomes "load,p,E,M "; an unmapped p is just "p ". A name that matched without
    // yielding a pair counts as unmapped.
    if (any)
        out.insert(start,
                   driver ? (internal ? "internal_driver," : "driver,") : (internal ? "internal_load," : "load,"));
    out += ' ';
}

namespace {

// The fields of `line` split at blanks and tabs, into `fields` (emptied first).
void split_fields(std::string_view line, std::vector<std::string_view>& fields) {
    fields.clear();
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    const char* const end = line.data() + line.size();
    for (const char* pos = line.data(); pos != end;) {
        if (blank(*pos)) {
            ++pos;
            continue;
        }
        const char* const start = pos;
        while (pos != end && !blank(*pos)) ++pos;
        fields.emplace_back(start, static_cast<std::size_t>(pos - start));
    }
}

}  // namespace

void DSPF_PORT_NAME_TRANSLATOR::rename_file(const std::string& path) {
    INPUT_FILE in(path.c_str());
    // The output goes beside the input with .mod.gz added to its whole name. It stays only if
    // close is reached below; a refused line unwinds and the destructor removes it.
    OUTPUT_FILE out(path + ".mod.gz", RENAMED_FILE_GZIP_LEVEL);
    std::string line;
    std::string text;
    std::vector<std::string_view> fields;
    fields.reserve(100);
    while (in.getline(line)) {
        if (contains(line, ".SUBCKT")) continue;
        text.clear();
        // The fields are those the tokenizer finds: the line up to a NUL byte.
        split_fields(c_text(line), fields);
        const auto rest = [&](std::size_t from) {
            // The rest of a mapped line is joined with single blanks, so its original spacing is
            // lost; lines copied whole keep theirs.
            for (std::size_t i = from; i < fields.size(); ++i) text.append(fields[i]).append(1, ' ');
        };
        const char first = fields.empty() ? '\0' : fields[0][0];
        const std::size_t open = fields.size() >= 2 ? fields[1].find('(') : std::string_view::npos;
        if (fields.empty()) {
            // an empty line, or blanks only
        } else if (contains(fields[0], "*|I")) {
            if (open == std::string_view::npos) {
                text = line;  // no pin name to map
            } else {
                // "*|I (p x y" becomes "*|I (" followed by the node text of p and then x and y.
                // What stands in field 1 before the bracket is dropped.
                text.append(fields[0]).append(" (");
                append_node_text(fields[1].substr(open + 1), text);
                rest(2);
            }
        } else if ((first == 'R' || first == 'r' || first == 'C' || first == 'c') && fields.size() >= 3) {
            // Resistor and capacitor lines name two nodes in fields 1 and 2, and each is mapped on
            // its own: "R1 a b 5" with only a mapped gives "R1 load,a,E,M b 5 ".
            text.append(fields[0]).append(1, ' ');
            append_node_text(fields[1], text);
            append_node_text(fields[2], text);
            rest(3);
        } else {
            text = line;
        }
        text += '\n';
        out << text;
    }
    out.close();
}

void DSPF_PORT_NAME_TRANSLATOR::rename_circuit_ports_to_velmora_names(const char* translation_file,
                                                                      const char* block_uid_file,
                                                                      const char* file_list) {
    // Must come first: it fills the tables and sets the flag that sends the names of the listed
    // files to them. The block-uid file is optional, since buffer_key can fall back on the uid.
    read_port_name_translation_file(translation_file);
    if (block_uid_file != nullptr) read_block_uid_to_block_type_file(block_uid_file);
    INPUT_FILE list(file_list);
    std::string line;
    std::vector<char*> fields;
    fields.reserve(100);
    while (list.getline(line)) {
        fields.clear();
        tokenize(line.data(), ",", fields);
        // The first line without a field ends the list. A line is used when it is one field; one
        // with commas between several is passed over.
        if (fields.empty()) break;
        if (fields.size() == 1) rename_file(fields[0]);
    }
    // The wire-model files need a wire-model driver of the translation file.
    if (m_wm_driver_hash.empty()) dspf_line_failed(translation_file, 0, "master_net_pin_name != \"\"");
    create_wm_mapping("wm_mapping.txt.mod.gz", "wm_pin_to_pin_delays.txt.gz");
}

// ---------------------------------------------------------------- checks

void DSPF_PORT_NAME_TRANSLATOR::get_vector_of_expected_wires_gids(std::vector<std::uint32_t>& gids) const {
    // What an element of each kind needs to be expected: fan-in and fanout,
    // or fanout without fan-in.
    enum : std::uint8_t { NONE, FANIN_AND_FANOUT, FANOUT_ONLY };
    // One entry per kind value up to the largest, hence the plus one; kinds not set below stay
    // NONE and are skipped.
    std::vector<std::uint8_t> rule(static_cast<std::size_t>(dsym_get_max_dev_element_enum()) + 1, NONE);
    for (const unsigned kind : {272u, 274u, 279u, 294u, 311u, 341u, 659u, 1637u, 1638u, 1810u}) {
        rule[kind] = FANIN_AND_FANOUT;
    }
    for (const unsigned kind : {270u, 282u, 284u, 1531u}) rule[kind] = FANOUT_ONLY;
    const DYGR_ROUTE_INFO& ri = route_info();
    for (const DEV_ELEMENT_ENUM kind : dsym_get_dev_element_enums()) {
        const std::uint8_t need = rule[static_cast<std::size_t>(kind)];
        if (need == NONE) continue;
        for (const std::uint32_t gid : ri.gids(kind)) {
            const bool fanin = !(ri.begin_fanin_gids(gid) == ri.end_fanin_gids(gid));
            // Fanout as get_vector_of_load_gids lists it, purely redundant edges included.
            const DYGR_ROUTE_ELEMENT* element = ri.get_route_element(gid);
            const bool fanout = element != nullptr && element->get_fanout_size_incl_purely_redundant_edges() > 0;
            // A kind such as 272 is listed when it has both fan-in and fanout, one such as 270
            // only when it has fanout and no fan-in. Results are appended by kind, and what the
            // caller had in gids stays.
            if (fanout && (need == FANIN_AND_FANOUT ? fanin : !fanin)) gids.push_back(gid);
        }
    }
}

bool DSPF_PORT_NAME_TRANSLATOR::dspf_vs_mcf_connectivity_check(std::uint32_t gid,
                                                               const std::vector<std::uint32_t>& dspf_loads) const {
    std::vector<std::uint32_t> fanouts;
    get_vector_of_load_gids(gid, fanouts);
    const std::unordered_set<std::uint32_t> loads(dspf_loads.begin(), dspf_loads.end());
    // The test goes one way: each fanout of the graph must be among the loads, and extra loads do
    // not matter. Fanouts 5 and 9 pass against loads 5, 9 and 12 and fail against 5 alone; an
    // element without fanout passes.
    for (std::uint32_t fanout : fanouts) {
        if (loads.count(fanout) == 0) return false;
    }
    return true;
}
