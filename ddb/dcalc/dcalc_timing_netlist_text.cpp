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
//
// Loading checks every record it uses before it changes anything: a pin the
// model lacks, a PORTS record without fields, a value that is not a whole
// number (or is not finite), a slew whose minimum exceeds its maximum and a
// bit vector that is not hexadecimal are the read failure of the file, and
// the netlist is left as it was.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_msgs.h"
#include "ddb/dcalc/dcalc_netlist_parser.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "platform/gen/gen_number.h"
#include "platform/fio/fio_text_file.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg.h"
#include "tsm/tdb/tdb_re_hop_delays.h"

namespace {

MEM_INITIALIZER s_mem_initializer("DCALC");

// The source named in read errors of records that come from no file.
constexpr const char* RECORDS = "netlist records";

// The read error of a refused record names the file and the record's own
// line (0 for a record that code added).
[[noreturn]] void record_error(const char* source, int line, const std::string& text) {
    dcalc_read_failed(source != nullptr ? source : RECORDS, line, text);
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

// A value field: all of it one finite number within single precision.
float float_of(const char* source, int line, const std::string& text) {
    const GEN_NUMBER<double> number = gen_parse_number<double>(text, gen_number_rules_strtod());
    const double value = number.m_value;
    if (text.empty() || number.m_used != text.size() || number.m_status == GEN_NUMBER_STATUS::OUT_OF_RANGE ||
        !std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
        record_error(source, line, "the value \"" + text + "\" is not a number");
    return static_cast<float>(value);
}

// A bit-vector field: all of it a hexadecimal number of 64 bits at most.
std::uint64_t bitvec_of(const char* source, int line, const std::string& text) {
    GEN_NUMBER_RULES hex = gen_number_rules_strtol(16);
    hex.m_unsigned_negation = true;
    const GEN_NUMBER<unsigned long long> number = gen_parse_number<unsigned long long>(text, hex);
    const unsigned long long value = number.m_value;
    if (text.empty() || text[0] == '-' || text[0] == '+' || number.m_used != text.size() ||
        number.m_status == GEN_NUMBER_STATUS::OUT_OF_RANGE)
        record_error(source, line, "the bit vector \"" + text + "\" is not a hexadecimal number of 64 bits");
    return value;
}

// What the PORTS, UNREG and UNREG_CLOCK_DATA records ask for, checked.
struct PORT_RECORD {
    DCALC_PORT_ID m_pin;
    DCALC_PORT_DIRECTION m_direction;
    std::vector<std::pair<int, TDB_SLEW>> m_slews;  // corner, slew
};
struct PORT_RECORDS {
    std::vector<PORT_RECORD> m_ports;
    std::vector<DCALC_PORT_ID> m_clock_pins;
    std::vector<std::pair<DCALC_PORT_ID, DCALC_PORT_ID>> m_clock_data_pairs;
    bool m_skip_source_net_delay = false;
    bool m_disable_traversal_through_input_pins = false;
};

// What the ATTRIBUTE_VALUES and ATTRIBUTE_BITVECS records ask for, checked.
struct CONFIG_RECORD {
    std::string m_instance_name, m_attribute_name, m_value_text;
    DCALC_INSTANCE_ID m_instance;
    KSYM m_setting;            // ATTRIBUTE_VALUES
    std::uint64_t m_bits = 0;  // ATTRIBUTE_BITVECS
};
struct CONFIG_RECORDS {
    std::vector<CONFIG_RECORD> m_values;
    std::vector<CONFIG_RECORD> m_bitvecs;
};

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
        corner.m_corner->first.save_corner_data(records);
    }
    netlist.save_netlist_ports(records);
    netlist.save_netlist_config(records);
    netlist.save_netlist_debug_info(records);
}

}  // namespace

// ================================================================ saving
bool DCALC_TIMING_NETLIST_IMPL::save_netlist(const char* file_name, std::string* failure) const {
    DCALC_NETLIST_PARSER records;
    add_netlist_records(*this, records);
    return records.dump_to_file(file_name == nullptr ? "" : file_name, failure);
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
namespace {

PORT_RECORDS check_port_records(const DCALC_TIMING_NETLIST_IMPL& netlist, const DCALC_NETLIST_PARSER& records,
                                const char* source) {
    PORT_RECORDS checked;
    const std::span<const DCALC_NETLIST_PARSER::RECORD> port_records = records.get_data("PORTS");
    for (std::size_t r = 0; r < port_records.size(); ++r) {
        const DCALC_NETLIST_PARSER::RECORD& fields = port_records[r];
        const int line = records.get_lines("PORTS")[r];
        if (fields.empty()) record_error(source, line, "INVALID PORT DEFINITION IN NETLIST");
        PORT_RECORD port;
        port.m_pin = netlist.get_dcalc_port_id(fields[0]);
        port.m_direction = DCALC_INOUT;
        std::size_t start = 1;
        if (fields.size() >= 2) {
            if (fields[1] == "IN") {
                port.m_direction = DCALC_INPUT;
            } else if (fields[1] == "OUT") {
                port.m_direction = DCALC_OUTPUT;
            } else if (fields[1] == "BURIED") {
                port.m_direction = DCALC_PORT_DIRECTION{};
            }
            if (!(port.m_direction == DCALC_INOUT)) start = 2;
        }
        if (!port.m_pin.is_valid())
            record_error(source, line,
                         "Could not register pin " + fields[0] + ". It is possible that the pin no longer exists");
        for (std::size_t at = start; at < fields.size(); ++at) float_of(source, line, fields[at]);
        if (fields.size() > start + 3 && !netlist.m_corners.empty()) {
            for (int c = 0; c < netlist.ncorners(); ++c) {
                // A corner beyond the saved values takes the first corner's.
                std::size_t at = start + 4 * static_cast<std::size_t>(c);
                if (fields.size() <= at + 3) at = start;
                TDB_SLEW slew;
                slew.max_rise = float_of(source, line, fields[at]);
                slew.min_rise = float_of(source, line, fields[at + 1]);
                slew.max_fall = float_of(source, line, fields[at + 2]);
                slew.min_fall = float_of(source, line, fields[at + 3]);
                bool complete = true;
                for (const float value : {slew.max_rise, slew.min_rise, slew.max_fall, slew.min_fall}) {
                    if (value == DCALC_TIMING_DATA_INVALID_VALUE) complete = false;
                }
                if (!complete) continue;
                if (slew.min_rise > slew.max_rise || slew.min_fall > slew.max_fall)
                    record_error(
                        source, line,
                        "SUPPLIED SLEW RATES FOR PORT: " + fields[0] + " DO NOT SATISFY MAX AND MIN CONDITIONS");
                port.m_slews.emplace_back(c, slew);
            }
        }
        checked.m_ports.push_back(std::move(port));
    }
    const std::span<const DCALC_NETLIST_PARSER::RECORD> unreg_records = records.get_data("UNREG");
    for (std::size_t r = 0; r < unreg_records.size(); ++r) {
        const DCALC_NETLIST_PARSER::RECORD& fields = unreg_records[r];
        const int line = records.get_lines("UNREG")[r];
        if (fields.empty()) continue;
        const DCALC_PORT_ID pin = netlist.get_dcalc_port_id(fields[0]);
        if (!pin.is_valid())
            record_error(source, line,
                         "Could not unregister pin " + fields[0] + ". It is possible that the pin no longer exists");
        checked.m_clock_pins.push_back(pin);
    }
    const std::span<const DCALC_NETLIST_PARSER::RECORD> pair_records = records.get_data("UNREG_CLOCK_DATA");
    for (std::size_t r = 0; r < pair_records.size(); ++r) {
        const DCALC_NETLIST_PARSER::RECORD& fields = pair_records[r];
        const int line = records.get_lines("UNREG_CLOCK_DATA")[r];
        if (fields.size() < 2) continue;
        const DCALC_PORT_ID clock = netlist.get_dcalc_port_id(fields[0]);
        const DCALC_PORT_ID data = netlist.get_dcalc_port_id(fields[1]);
        if (!clock.is_valid() || !data.is_valid())
            record_error(source, line, "Could not unregister clock/data " + fields[0] + " " + fields[1]);
        checked.m_clock_data_pairs.emplace_back(clock, data);
    }
    checked.m_skip_source_net_delay = !records.get_data("SKIP_SOURCE_NET_DELAY").empty();
    checked.m_disable_traversal_through_input_pins = !records.get_data("DISABLE_TRAVERSAL_THROUGH_INPUT_PINS").empty();
    return checked;
}

CONFIG_RECORDS check_config_records(const DCALC_TIMING_NETLIST_IMPL& netlist, const DCALC_NETLIST_PARSER& records,
                                    const char* source) {
    CONFIG_RECORDS checked;
    const auto record = [&](const DCALC_NETLIST_PARSER::RECORD& fields) {
        CONFIG_RECORD r;
        std::tie(r.m_instance_name, r.m_attribute_name) = split_attribute_field(fields[0]);
        r.m_value_text = fields[1];
        r.m_instance = netlist.get_dcalc_instance_id(r.m_instance_name.c_str());
        return r;
    };
    for (const DCALC_NETLIST_PARSER::RECORD& fields : records.get_data("ATTRIBUTE_VALUES")) {
        if (fields.size() != 2) continue;
        checked.m_values.push_back(record(fields));
    }
    const std::span<const DCALC_NETLIST_PARSER::RECORD> bitvec_records = records.get_data("ATTRIBUTE_BITVECS");
    for (std::size_t i = 0; i < bitvec_records.size(); ++i) {
        const DCALC_NETLIST_PARSER::RECORD& fields = bitvec_records[i];
        if (fields.size() != 2) continue;
        CONFIG_RECORD r = record(fields);
        r.m_bits = bitvec_of(source, records.get_lines("ATTRIBUTE_BITVECS")[i], fields[1]);
        checked.m_bitvecs.push_back(std::move(r));
    }
    return checked;
}

void use_port_records(DCALC_TIMING_NETLIST_IMPL& netlist, const PORT_RECORDS& checked) {
    for (const PORT_RECORD& port : checked.m_ports) {
        netlist.register_pin(port.m_pin, port.m_direction);
        for (const auto& [corner, slew] : port.m_slews) netlist.set_slew(port.m_pin, slew, corner);
    }
    for (const DCALC_PORT_ID& pin : checked.m_clock_pins) netlist.unregister_clock_pin(pin);
    for (const auto& [clock, data] : checked.m_clock_data_pairs) netlist.unregister_clock_data(clock, data);
    if (checked.m_skip_source_net_delay) netlist.set_skip_source_net_delay(true);
    if (checked.m_disable_traversal_through_input_pins) netlist.set_disable_traversal_through_input_pins(true);
}

void use_config_records(DCALC_TIMING_NETLIST_IMPL& netlist, const CONFIG_RECORDS& checked) {
    const auto warn = [](const CONFIG_RECORD& r) {
        std::printf(
            "[WARNING] Could not set attribute: %s to %s on instance %s. It is possible that the attribute no "
            "longer exists.\n",
            r.m_attribute_name.c_str(), r.m_value_text.c_str(), r.m_instance_name.c_str());
    };
    for (const CONFIG_RECORD& r : checked.m_values) {
        const KSYM attribute = KSYM::use(bcm_namespace(), r.m_attribute_name);
        const KSYM setting = KSYM::use(bcm_namespace(), r.m_value_text);
        if (!netlist.set_bcm_attribute(attribute, setting, r.m_instance)) warn(r);
    }
    for (const CONFIG_RECORD& r : checked.m_bitvecs) {
        const KSYM attribute = KSYM::use(bcm_namespace(), r.m_attribute_name);
        if (!netlist.set_bcm_attribute(attribute, r.m_bits, r.m_instance)) warn(r);
    }
    netlist.verify_configuration();
}

}  // namespace

bool DCALC_TIMING_NETLIST_IMPL::read_netlist_file(const std::string& file, DCALC_NETLIST_PARSER& records) {
    {
        const FIO_TEXT_FILE in{FIO_PATH(file)};
        if (!in.is_open()) {
            if (in.state() != FIO_TEXT_FILE::STATE::MISSING) dcalc_read_failed(file, 0, in.reason());
            msg_post(dcalc_read_failed_message(file, 0, "can't open file: " + file), nullptr);
            return false;
        }
    }
    // The store reads the file itself, so each record keeps its own line.
    return records.parse_file(file);
}

bool DCALC_TIMING_NETLIST_IMPL::load_netlist(const char* file_name) {
    const std::string name = file_name == nullptr ? "" : file_name;
    DCALC_NETLIST_PARSER records;
    if (!read_netlist_file(name, records)) return false;
    const PORT_RECORDS ports = check_port_records(*this, records, name.c_str());
    const CONFIG_RECORDS config = check_config_records(*this, records, name.c_str());
    use_port_records(*this, ports);
    use_config_records(*this, config);
    load_netlist_debug_info(records);
    return true;
}

void DCALC_TIMING_NETLIST_IMPL::load_netlist_ports(const DCALC_NETLIST_PARSER& records, const char* source) {
    use_port_records(*this, check_port_records(*this, records, source));
}

void DCALC_TIMING_NETLIST_IMPL::load_netlist_config(const DCALC_NETLIST_PARSER& records, const char* source) {
    use_config_records(*this, check_config_records(*this, records, source));
}

void DCALC_TIMING_NETLIST_IMPL::load_netlist_debug_info(const DCALC_NETLIST_PARSER& records) {
    for (const DCALC_NETLIST_PARSER::RECORD& fields : records.get_data("DEBUG_INFO")) {
        m_debug_info.push_line("DEBUG_INFO", fields);
    }
}
