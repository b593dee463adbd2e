// The record text of a timing netlist: what a client told the netlist
// (registered pins and their directions, slews, unregistered clock pins and
// clock/data pairs, the traversal switches, instance attribute settings and
// debug records) with the block-model type and the corner keys, written to a
// file and read back into a netlist of the same model and corners.
//
// Records (one line each, fields after the keyword; the store writes the
// keywords in byte order):
//     NETLIST_TYPE,<ip type>
//     CORNER,<device>,<speed grade>,<voltage>,<temperature>,<ip type>,<version>,<grade revision>
//     PORTS,<pin>[,IN|OUT|BURIED]{,<max rise>,<min rise>,<max fall>,<min fall>}   slews per corner, ns
//     OUTPUT_CAPS,<pin>{,<max rise>,<min rise>,<max fall>,<min fall>}            farads, per corner with a load
//     OUTPUT_PI_MODELS,NET_<net id>{,<rise c1>,<rise c2>,<rise r>,<fall c1>,<fall c2>,<fall r>}
//     SKIP_SOURCE_NET_DELAY / DISABLE_TRAVERSAL_THROUGH_INPUT_PINS               present when on
//     UNREG,<clock pin>   UNREG_CLOCK_DATA,<clock pin>,<data pin>
//     ATTRIBUTE_VALUES,<instance>/<attribute>,<setting>
//     ATTRIBUTE_BITVECS,<instance>/<attribute>,<value as %016llX>
//     DEBUG_INFO{,<field>}
// Loads and PI models are written for the reader of the file only; loading
// does not restore them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_msgs.h"
#include "ddb/dcalc/dcalc_netlist_parser.h"
#include "ddb/dcalc/dcalc_timing_database_text.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_internal_error.h"
#include "tsm/tdb/tdb_re_hop_delays.h"

namespace {

constexpr const char* UNIT = "ddb/dcalc/dcalc_bcm_timing_netlist";

MEM_INITIALIZER s_mem_initializer("DCALC");

[[noreturn]] void text_error(const std::string& text, int line) {
    MSG_INTERNAL_ERROR::report(text, "DCALC", UNIT, line);
}

std::string float_text(float value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%e", static_cast<double>(value));
    return text;
}

std::string bitvec_text(std::uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%016llX", static_cast<unsigned long long>(value));
    return text;
}

float float_of(const std::string& text) { return static_cast<float>(std::strtod(text.c_str(), nullptr)); }

// The direction token of a registration; empty for input and output (the
// reader's default).
const char* direction_token(const DCALC_PORT_DIRECTION& direction) {
    if (direction.is_input() && direction.is_output()) return "";
    if (direction.is_input()) return "IN";
    if (direction.is_output()) return "OUT";
    return "BURIED";
}

// (instance name, attribute name) of a configuration field: split at its
// last "/"; a field without one names both.
std::pair<std::string, std::string> split_attribute_field(const std::string& field) {
    const std::string::size_type slash = field.rfind('/');
    if (slash == std::string::npos) return {field, field};
    return {field.substr(0, slash), field.substr(slash + 1)};
}

// Every record of the netlist, in the order the file is built.
void add_netlist_records(const DCALC_TIMING_NETLIST_IMPL& netlist, DCALC_NETLIST_PARSER& records) {
    netlist.save_netlist_type(records);
    for (const DCALC_TIMING_NETLIST_IMPL::CORNER_INFO& corner : netlist.m_corners) {
        if (corner.m_corner == nullptr) continue;
        DCALC_NETLIST_PARSER::RECORD fields;
        dcalc_corner_key_get_strings(corner.m_corner->first, fields);
        records.push_line("CORNER", std::move(fields));
    }
    netlist.save_netlist_ports(records);
    netlist.save_netlist_config(records);
    netlist.save_netlist_debug_info(records);
}

}  // namespace

// ================================================================ saving
bool DCALC_TIMING_NETLIST_IMPL::save_netlist(const char* file_name) const {
    DCALC_NETLIST_PARSER records;
    add_netlist_records(*this, records);
    return records.dump_to_file(file_name == nullptr ? "" : file_name);
}

void DCALC_TIMING_NETLIST_IMPL::save_netlist_type(DCALC_NETLIST_PARSER& records) const {
    records.push_line("NETLIST_TYPE", {get_ip_type().cname()});
}

void DCALC_TIMING_NETLIST_IMPL::save_netlist_ports(DCALC_NETLIST_PARSER& records) const {
    for (const auto& [pin, direction] : m_registered_pins) {
        DCALC_NETLIST_PARSER::RECORD fields{get_dcalc_port_name(pin)};
        if (const char* token = direction_token(direction); *token != '\0') fields.emplace_back(token);
        // Slews per corner as max rise, min rise, max fall, min fall: the
        // first corner without one ends the record.
        for (const CORNER_INFO& corner : m_corners) {
            const auto it = corner.m_slews.find(pin);
            if (it == corner.m_slews.end()) break;
            const TRANSITION_DATA& slew = it->second;
            for (const auto& [mm, rf] : {std::pair(DCALC_MAX, DCALC_RISE), std::pair(DCALC_MIN, DCALC_RISE),
                                         std::pair(DCALC_MAX, DCALC_FALL), std::pair(DCALC_MIN, DCALC_FALL)}) {
                fields.push_back(float_text(slew.get(mm, rf)));
            }
        }
        records.push_line("PORTS", std::move(fields));
    }

    if (!m_corners.empty()) {
        for (const auto& entry : m_corners.front().m_output_caps) {
            const DCALC_PORT_ID pin(entry.first);
            DCALC_NETLIST_PARSER::RECORD fields;
            for (int c = 0; c < ncorners(); ++c) {
                TDB_CAP cap;
                if (!get_output_cap(pin, cap, c)) continue;
                if (fields.empty()) fields.push_back(get_dcalc_port_name(pin));
                for (const float value : {cap.max_rise, cap.min_rise, cap.max_fall, cap.min_fall}) {
                    fields.push_back(float_text(value));
                }
            }
            records.push_line("OUTPUT_CAPS", std::move(fields));
        }
        // PI models are held per net of the driving pin: the record names the net.
        for (const auto& entry : m_corners.front().m_output_pi_models) {
            const int net = entry.first;
            DCALC_NETLIST_PARSER::RECORD fields;
            for (const CORNER_INFO& corner : m_corners) {
                const auto it = corner.m_output_pi_models.find(net);
                if (it == corner.m_output_pi_models.end()) break;
                if (fields.empty()) fields.push_back("NET_" + std::to_string(net));
                const KSPC_PI_MODEL_PAIR& pi = it->second;
                for (const float value : {pi.rise.c1, pi.rise.c2, pi.rise.r, pi.fall.c1, pi.fall.c2, pi.fall.r}) {
                    fields.push_back(float_text(value));
                }
            }
            records.push_line("OUTPUT_PI_MODELS", std::move(fields));
        }
    }

    if (m_skip_source_net_delay) records.push_line("SKIP_SOURCE_NET_DELAY", {});
    if (m_disable_traversal_through_input_pins) records.push_line("DISABLE_TRAVERSAL_THROUGH_INPUT_PINS", {});
    for (const DCALC_PORT_ID& pin : m_clock_pins) records.push_line("UNREG", {get_dcalc_port_name(pin)});
    for (const std::pair<int, int>& pair : m_clock_data_pairs) {
        records.push_line("UNREG_CLOCK_DATA", {get_dcalc_port_name(DCALC_PORT_ID(pair.first)),
                                               get_dcalc_port_name(DCALC_PORT_ID(pair.second))});
    }
}

void DCALC_TIMING_NETLIST_IMPL::save_netlist_config(DCALC_NETLIST_PARSER& records) const {
    const int count = m_timing_modules->get_num_instances();
    std::vector<std::pair<KSYM, KSYM>> values;
    std::vector<std::pair<KSYM, std::uint64_t>> bitvecs;
    for (int i = 0; i < count; ++i) {
        const DCALC_INSTANCE_ID instance(i);
        if (!is_configured(instance)) continue;
        const std::string prefix = std::string(get_instance_str(instance)) + "/";
        values.clear();
        get_basic_attribute_values(instance, values);
        for (const auto& [attribute, setting] : values) {
            records.push_line("ATTRIBUTE_VALUES", {prefix + attribute.cname(), setting.cname()});
        }
        bitvecs.clear();
        get_bitvec_attribute_values(instance, bitvecs);
        for (const auto& [attribute, value] : bitvecs) {
            records.push_line("ATTRIBUTE_BITVECS", {prefix + attribute.cname(), bitvec_text(value)});
        }
    }
}

void DCALC_TIMING_NETLIST_IMPL::save_netlist_debug_info(DCALC_NETLIST_PARSER& records) const {
    for (const DCALC_NETLIST_PARSER::RECORD& fields : m_debug_info.get_data("DEBUG_INFO")) {
        records.push_line("DEBUG_INFO", fields);
    }
}

void DCALC_TIMING_NETLIST_IMPL::add_debug_info(const std::vector<const char*>& info) {
    DCALC_NETLIST_PARSER::RECORD fields;
    fields.reserve(info.size());
    for (const char* field : info) fields.emplace_back(field == nullptr ? "" : field);
    m_debug_info.push_line("DEBUG_INFO", std::move(fields));
}

bool DCALC_TIMING_NETLIST_IMPL::dump_netlist(const char* file_name) const { return save_netlist(file_name); }

void DCALC_TIMING_NETLIST_IMPL::dump_netlist_to_debug() const {
    DCALC_NETLIST_PARSER records;
    add_netlist_records(*this, records);
    records.dump_to_debug();
}

// ================================================================ loading
bool DCALC_TIMING_NETLIST_IMPL::load_netlist(const char* file_name) {
    const std::string name = file_name == nullptr ? "" : file_name;
    std::ifstream in(name, std::ios::in | std::ios::binary);
    if (!in.is_open()) {
        msg_post(MSG_DCALC::E::READ_FAILED(name, 0, "can't open file: " + name), nullptr);
        return false;
    }
    DCALC_NETLIST_PARSER records;
    records.parse_stream(in);
    load_netlist_ports(records);
    load_netlist_config(records);
    load_netlist_debug_info(records);
    return true;
}

void DCALC_TIMING_NETLIST_IMPL::load_netlist_ports(const DCALC_NETLIST_PARSER& records) {
    for (const DCALC_NETLIST_PARSER::RECORD& fields : records.get_data("PORTS")) {
        if (fields.empty()) text_error("INVALID PORT DEFINITION IN NETLIST", __LINE__);
        const DCALC_PORT_ID pin = get_dcalc_port_id(fields[0]);
        DCALC_PORT_DIRECTION direction = DCALC_INOUT;
        std::size_t start = 1;
        if (fields.size() >= 2) {
            if (fields[1] == "IN") {
                direction = DCALC_INPUT;
            } else if (fields[1] == "OUT") {
                direction = DCALC_OUTPUT;
            } else if (fields[1] == "BURIED") {
                direction = DCALC_PORT_DIRECTION{};
            }
            if (!(direction == DCALC_INOUT)) start = 2;
        }
        if (!register_pin(pin, direction)) {
            text_error("Could not register pin " + fields[0] + ". It is possible that the pin no longer exists",
                       __LINE__);
        }
        if (fields.size() <= start + 3 || m_corners.empty()) continue;
        for (int c = 0; c < ncorners(); ++c) {
            // A corner beyond the saved values takes the first corner's.
            std::size_t at = start + 4 * static_cast<std::size_t>(c);
            if (fields.size() <= at + 3) at = start;
            TDB_SLEW slew;
            slew.max_rise = float_of(fields[at]);
            slew.min_rise = float_of(fields[at + 1]);
            slew.max_fall = float_of(fields[at + 2]);
            slew.min_fall = float_of(fields[at + 3]);
            bool complete = true;
            for (const float value : {slew.max_rise, slew.min_rise, slew.max_fall, slew.min_fall}) {
                if (value == DCALC_TIMING_DATA_INVALID_VALUE) complete = false;
            }
            if (complete) set_slew(pin, slew, c);
        }
    }
    for (const DCALC_NETLIST_PARSER::RECORD& fields : records.get_data("UNREG")) {
        if (fields.empty()) continue;
        if (!unregister_clock_pin(get_dcalc_port_id(fields[0]))) {
            text_error("Could not unregister pin " + fields[0] + ". It is possible that the pin no longer exists",
                       __LINE__);
        }
    }
    for (const DCALC_NETLIST_PARSER::RECORD& fields : records.get_data("UNREG_CLOCK_DATA")) {
        if (fields.size() < 2) continue;
        if (!unregister_clock_data(get_dcalc_port_id(fields[0]), get_dcalc_port_id(fields[1]))) {
            text_error("Could not unregister clock/data " + fields[0] + " " + fields[1], __LINE__);
        }
    }
    if (!records.get_data("SKIP_SOURCE_NET_DELAY").empty()) set_skip_source_net_delay(true);
    if (!records.get_data("DISABLE_TRAVERSAL_THROUGH_INPUT_PINS").empty()) {
        set_disable_traversal_through_input_pins(true);
    }
}

void DCALC_TIMING_NETLIST_IMPL::load_netlist_config(const DCALC_NETLIST_PARSER& records) {
    const auto warn = [](const std::string& attribute, const std::string& value, const std::string& instance) {
        std::printf(
            "[WARNING] Could not set attribute: %s to %s on instance %s. It is possible that the attribute no "
            "longer exists.\n",
            attribute.c_str(), value.c_str(), instance.c_str());
    };
    for (const DCALC_NETLIST_PARSER::RECORD& fields : records.get_data("ATTRIBUTE_VALUES")) {
        if (fields.size() != 2) continue;
        const auto [instance_name, attribute_name] = split_attribute_field(fields[0]);
        const DCALC_INSTANCE_ID instance = get_dcalc_instance_id(instance_name.c_str());
        const KSYM attribute = KSYM::use(bcm_namespace(), attribute_name);
        const KSYM setting = KSYM::use(bcm_namespace(), fields[1]);
        if (!set_bcm_attribute(attribute, setting, instance)) warn(attribute_name, fields[1], instance_name);
    }
    for (const DCALC_NETLIST_PARSER::RECORD& fields : records.get_data("ATTRIBUTE_BITVECS")) {
        if (fields.size() != 2) continue;
        const auto [instance_name, attribute_name] = split_attribute_field(fields[0]);
        const DCALC_INSTANCE_ID instance = get_dcalc_instance_id(instance_name.c_str());
        const KSYM attribute = KSYM::use(bcm_namespace(), attribute_name);
        const std::uint64_t value = std::strtoull(fields[1].c_str(), nullptr, 16);
        if (!set_bcm_attribute(attribute, value, instance)) warn(attribute_name, fields[1], instance_name);
    }
    verify_configuration();
}

void DCALC_TIMING_NETLIST_IMPL::load_netlist_debug_info(const DCALC_NETLIST_PARSER& records) {
    for (const DCALC_NETLIST_PARSER::RECORD& fields : records.get_data("DEBUG_INFO")) {
        m_debug_info.push_line("DEBUG_INFO", fields);
    }
}
