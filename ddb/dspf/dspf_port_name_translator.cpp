// The port-name translator: its tables, the model-name cache, the readers of
// translation and block-uid files, the wire-model writer and the archive.
#include "ddb/dspf/dspf_port_name_translator.h"

#include <cctype>
#include <string_view>

#include "ddb/dspf/dspf_check.h"
#include "ktl/ktl_zstream.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/fio/osi_file.h"
#include "platform/mem/mem_initializer.h"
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

// The text up to the first '*'.
std::string before_star(const std::string& field) { return field.substr(0, field.find('*')); }

// A file opened for reading: a regular file only (a folder or a FIFO does not
// open), plain or gzip, read to its end or reported.
class INPUT_FILE {
  public:
    explicit INPUT_FILE(const char* path) : m_path(path != nullptr ? path : "") {
        const int fd = path != nullptr ? osi_open(path, 0, 0) : -1;
        if (fd < 0 || !m_in.open(fd)) DSPF_FAIL("Failed to open file: " + m_path);
    }
    bool getline(std::string& line) {
        if (m_in.getline(line)) return true;
        if (m_in.failed()) DSPF_FAIL("Failed to read file: " + m_path);
        return false;
    }

  private:
    std::string m_path;
    KTL_ZIFSTREAM m_in;
};

class OUTPUT_FILE {
  public:
    explicit OUTPUT_FILE(const std::string& path) : m_path(path) {
        if (!m_out.open(path, true)) DSPF_FAIL("Failed to open file: " + m_path);
    }
    OUTPUT_FILE& operator<<(std::string_view text) {
        m_out << text;
        return *this;
    }
    void close() {
        if (!m_out.close()) DSPF_FAIL("Failed to write file: " + m_path);
    }

  private:
    std::string m_path;
    KTL_ZOFSTREAM m_out;
};

// A bus bound: the decimal digits from `pos` up to the first non-digit.
// False for a negative bound or one past 32 bits.
bool read_bound(const std::string& text, std::size_t pos, std::uint32_t& bound) {
    std::uint64_t value = 0;
    if (pos < text.size() && text[pos] == '-') return false;
    for (; pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) != 0; ++pos) {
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
    const int outer = segment.m_element_index2;
    segment.m_element_index2 = segment.m_element_index;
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

DSPF_PORT_NAME_TRANSLATOR::~DSPF_PORT_NAME_TRANSLATOR() = default;

void DSPF_PORT_NAME_TRANSLATOR::initialize_model_name_to_kspc_model_id_cache() {
    if (!m_model_name_to_kspc_model_id_cache.empty()) return;
    const std::int16_t count = KSPC_ENGINE::get_num_switch_models();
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

std::vector<std::string> DSPF_PORT_NAME_TRANSLATOR::tokenize(const std::string& line) {
    std::vector<std::string> tokens;
    std::size_t pos = 0;
    while (true) {
        pos = line.find_first_not_of(" \t", pos);
        if (pos == std::string::npos) break;
        const std::size_t end = line.find_first_of(" \t", pos);
        tokens.push_back(line.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        if (end == std::string::npos) break;
        pos = end;
    }
    return tokens;
}

std::vector<std::string> DSPF_PORT_NAME_TRANSLATOR::parse_kspc_driver_type_list(const std::string& list) {
    std::vector<std::string> names;
    std::size_t pos = 0;
    while (pos <= list.size()) {
        std::size_t end = list.find(',', pos);
        if (end == std::string::npos) end = list.size();
        if (end > pos) names.push_back(list.substr(pos, end - pos) + "_dspf");
        pos = end + 1;
    }
    return names;
}

const DYGR_ROUTE_INFO& DSPF_PORT_NAME_TRANSLATOR::route_info() const {
    if (m_route_info == nullptr) {
        // A translator read from its archive binds to the current device's
        // routing graph at first need, without creating a device.
        const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
        if (device != nullptr) m_route_info = dygr_get_route_info(device);
        DSPF_CHECK(m_route_info != nullptr, "m_route_info");
    }
    return *m_route_info;
}

std::uint32_t DSPF_PORT_NAME_TRANSLATOR::get_gid_from_MCFS_name(const std::string& name) const {
    return route_info().get_gid_by_name(name);
}

std::string DSPF_PORT_NAME_TRANSLATOR::get_MCFS_name_from_gid(std::uint32_t gid) const {
    return route_info().get_element_name(gid);
}

std::int16_t DSPF_PORT_NAME_TRANSLATOR::get_kspc_model_id(const char* name) const {
    if (!m_model_name_to_kspc_model_id_cache.empty()) {
        const auto it = m_model_name_to_kspc_model_id_cache.find(name);
        return it != m_model_name_to_kspc_model_id_cache.end() ? it->second : std::int16_t{-1};
    }
    return m_kspc_engine.get_switch_model_id(name);
}

std::int16_t DSPF_PORT_NAME_TRANSLATOR::first_model_id(const std::vector<std::string>& models) const {
    return models.empty() ? std::int16_t{-1} : get_kspc_model_id(models.front().c_str());
}

std::int16_t DSPF_PORT_NAME_TRANSLATOR::last_model_id(const std::vector<std::string>& models) const {
    return models.empty() ? std::int16_t{-1} : get_kspc_model_id(models.back().c_str());
}

void DSPF_PORT_NAME_TRANSLATOR::add_mapping(LIST_HASH& map, const std::string& key, MAPPING mapping) {
    MAPPING_LIST& list = map[key];
    for (const MAPPING& held : list) {
        if (held == mapping) return;
    }
    list.push_back(mapping);
}

// ---------------------------------------------------------------- files

bool DSPF_PORT_NAME_TRANSLATOR::read_port_name_translation_file(const char* path) {
    if (m_detailed_debug) msg_vdebug_impl(MSG_D_LEVEL_2, "ICD to Velmora name port mapping");
    INPUT_FILE in(path);
    std::string line;
    while (in.getline(line)) {
        const std::vector<std::string> f = tokenize(line);
        if (f.empty()) continue;
        if (f.size() != 5) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "%s: is wrong format", line.c_str());
            DSPF_FAIL("Mapping file not properly formatted");
        }
        if (contains(f[0], "h32v27")) {
            const std::uint32_t gid = get_gid_from_MCFS_name(upper(f[2]));
            const std::vector<std::string> models = parse_kspc_driver_type_list(f[3]);
            const std::size_t open = f[0].find('[');
            const std::size_t colon = open == std::string::npos ? std::string::npos : f[0].find(':', open);
            if (colon != std::string::npos) {
                std::uint32_t high = 0;
                std::uint32_t low = 0;
                if (!read_bound(f[0], open + 1, high) || !read_bound(f[0], colon + 1, low) ||
                    (high > low && high - low >= MAX_BUS_WIDTH)) {
                    msg_vdebug_impl(MSG_D_LEVEL_2, "%s: is wrong format", line.c_str());
                    DSPF_FAIL("Mapping file not properly formatted");
                }
                const std::string base = f[0].substr(0, open);
                if (high > low) {
                    const MAPPING mapping(gid, first_model_id(models));
                    for (std::uint64_t i = low; i <= high; ++i) {
                        add_mapping(m_mux_input_output_hash, base + "[" + std::to_string(i) + "]", mapping);
                    }
                }
            } else if (open != std::string::npos) {
                add_mapping(m_mux_input_output_hash, f[0], MAPPING(gid, first_model_id(models)));
            } else {
                add_mapping(m_velmora_net_name_driver_type_hash, f[1], MAPPING(gid, last_model_id(models)));
            }
        } else if (contains(f[0], "buffer")) {
            const std::string input = f[1] + ":" + f[2];
            const std::string output = f[1] + ":" + f[3];
            if (m_buffer_input_output_hash.find(input) == m_buffer_input_output_hash.end()) {
                m_buffer_input_output_hash[input] = output;
            }
            if (m_buffer_output_driver_type_hash.find(output) == m_buffer_output_driver_type_hash.end()) {
                m_buffer_output_driver_type_hash[output] =
                    MAPPING(m_internal_buffer_node_counter, last_model_id(parse_kspc_driver_type_list(f[4])));
                ++m_internal_buffer_node_counter;
            }
        } else {
            const std::string load = before_star(f[0]);
            const std::string driver = before_star(f[1]);
            const std::uint32_t gid = get_gid_from_MCFS_name(upper(f[2]));
            const std::vector<std::string> models = parse_kspc_driver_type_list(f[3]);
            if (load != "-") add_mapping(m_mux_input_output_hash, load, MAPPING(gid, first_model_id(models)));
            if (driver != "-") {
                add_mapping(m_velmora_net_name_driver_type_hash, driver, MAPPING(gid, last_model_id(models)));
            }
        }
        if (contains(f[1], "h32v27mx")) {
            const std::vector<std::string> models = parse_kspc_driver_type_list(f[3]);
            DSPF_CHECK(models.size() == 1, "wm_kspc_driver_type_vec.size() == 1");
            const std::uint32_t gid = get_gid_from_MCFS_name(upper(f[2]));
            if (gid != INVALID_GID) {
                const MAPPING mapping(gid, get_kspc_model_id(models.front().c_str()));
                const auto it = m_wm_driver_hash.find(f[1]);
                if (it != m_wm_driver_hash.end()) {
                    DSPF_CHECK(it->second == mapping,
                               "(m_wm_driver_hash[wm_port_name].first == re_gid) && "
                               "(m_wm_driver_hash[wm_port_name].second == "
                               "get_kspc_model_id(wm_kspc_driver_type.c_str()))");
                } else {
                    m_wm_driver_hash[f[1]] = mapping;
                }
            }
        }
        if (contains(f[0], "h32v27mx")) {
            const std::vector<std::string> models = parse_kspc_driver_type_list(f[3]);
            DSPF_CHECK(models.size() == 1, "wm_kspc_driver_type_vec.size() == 1");
            m_wm_loads_hash[f[0]].emplace_back(get_gid_from_MCFS_name(upper(f[2])),
                                               get_kspc_model_id(models.front().c_str()));
        }
    }
    m_translation_file_loaded = true;
    return true;
}

bool DSPF_PORT_NAME_TRANSLATOR::read_block_uid_to_block_type_file(const char* path) {
    if (m_detailed_debug) msg_vdebug_impl(MSG_D_LEVEL_2, "Block UID to block type mapping file");
    INPUT_FILE in(path);
    std::string line;
    while (in.getline(line)) {
        const std::vector<std::string> f = tokenize(line);
        if (f.empty()) continue;
        if (f.size() != 2) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "%s: is wrong format", line.c_str());
            DSPF_FAIL("Block UID to block type file not properly formatted");
        }
        msg_vdebug_impl(MSG_D_LEVEL_2, "Mapping %s -> %s", f[0].c_str(), f[1].c_str());
        m_block_uid_to_block_type_hash[f[0]] = f[1];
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
        const auto pin = [&](const char* kind, const std::string& port, const MAPPING& mapping) {
            m_kspc_engine.get_switch_model_name(mapping.second, model);
            out << "*|I (" << kind << "," << port << "," << get_MCFS_name_from_gid(mapping.first) << "," << model
                << " fake fake B 0 0.0 0.0)\n";
        };
        std::uint32_t n = 0;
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
    result->m_detailed_debug = detailed_debug_setting();
    return result;
}
