// The emulator name translator (see dspf_kdl_translator.h).
//
// Internal errors carry fixed line numbers, so that a report reads the same
// whatever this file's layout.
#include "ddb/dspf/dspf_kdl_translator.h"

#include <atomic>
#include <iostream>
#include <sstream>

#include "ddb/dspf/dspf_check.h"
#include "platform/cfg/cfg.h"
#include "platform/dbcm/dbcm_device_factory.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/thr/thr.h"

// The unit name reported with the checks and failures below; the number passed beside it is a
// fixed literal, so moving code must not renumber it.
#define DSPF_KDL_UNIT "ddb/dspf/dspf_kdl_translator"

namespace {

// It is defined ahead of the mutex below, so within this unit it is constructed before that mutex
// and destroyed after it.
MEM_INITIALIZER s_mem_initializer("DSPF");

constexpr const char* NOT_CONFIGURED = "DSPF_KDL_TRANSLATOR has not been configured to a valid specific port.";
constexpr const char* NOT_USED = "NOT USED IN EMULATION MODE";
constexpr const char* TRACE = "DSPF_KDL_TRANSLATOR: ";

// The process-wide load of the device's configuration-model data: at most
// once per process, by the first translator in an emulation mode.
std::atomic<bool> s_dbcm_device_data_loaded{false};

// Ties the mutex to a static object: it is created during static initialisation, before a
// translator built in main can need it, and destroyed at process exit.
struct DEVICE_DATA_MUTEX {
    THR_MUTEX* m_mutex = thr_mutex_create();
    ~DEVICE_DATA_MUTEX() { thr_mutex_destroy(m_mutex); }
};
DEVICE_DATA_MUTEX s_dbcm_device_data_mutex;

// Holds a thread-layer mutex for its scope, also when the scope ends by an exception.
class MUTEX_GUARD {
  public:
    explicit MUTEX_GUARD(THR_MUTEX* mutex) : m_mutex(mutex) { thr_mutex_lock(m_mutex); }
    ~MUTEX_GUARD() { thr_mutex_unlock(m_mutex); }
    // Copying is deleted because two guards over one mutex would unlock it twice for a single
    // lock.
    MUTEX_GUARD(const MUTEX_GUARD&) = delete;
    MUTEX_GUARD& operator=(const MUTEX_GUARD&) = delete;

  private:
    THR_MUTEX* m_mutex;
};

// A select index as the pair stores it: its low 16 bits, signed.
short low_16_bits(std::int64_t value) {
    // The 64-bit parameter takes both the emulator's unsigned indices and the hierarchy's signed
    // ones without loss before the cut. For example 5 stays 5, 70000 becomes 4464 (70000 - 65536),
    // 65535 becomes -1, and 40000 becomes -25536.
    return static_cast<short>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(value) & 0xFFFFu));
}

// Being noreturn, it lets molecule_port go on to take the front element without a branch for the
// failed case.
[[noreturn]] void fail(const char* text, int line) {
    MSG_INTERNAL_ERROR::report(text, DSPF_MODULE_TAG, DSPF_KDL_UNIT, line);
}

}  // namespace

DSPF_KDL_TRANSLATOR::DSPF_KDL_TRANSLATOR() {
    m_verbose = cfg_is_on("dspf_verbose_kdl_translation", false);
    const DEV_DEVICE* dev_device = DMGR_UTILITY::get_current_device();
    DSPF_CHECK_AT(DSPF_KDL_UNIT, 88, dev_device != nullptr, "dev_device");
    const DYGR_DIE_INFO* die = dev_device->get_die_info()->get_dygr_die_info();
    // A missing die gives a null route info, so the one check below covers both a device without
    // die information and a die without a routing graph.
    m_dygr_route_info = die != nullptr ? die->get_route_info() : nullptr;
    DSPF_CHECK_AT(DSPF_KDL_UNIT, 90, m_dygr_route_info != nullptr, "m_dygr_route_info");

    // The emulator is obtained in both modes, because its own mode is what decides between the
    // back ends.
    m_emulator = DYGR_KDL::EMULATOR::obtain(dev_device, true);
    DSPF_CHECK_AT(DSPF_KDL_UNIT, 92, m_emulator != nullptr, "m_emulator");
    const int mode = m_emulator->get_mode();
    m_use_emulator = mode != 0 || cfg_is_on("dspf_use_kdl_emulator", false);

    // The early return leaves the hierarchy, modules, path, cursors and edge finder null. Each
    // method that works with both back ends must therefore test m_use_emulator before it touches
    // them, and likewise must not use the node and edge interfaces in hierarchy mode.
    if (m_use_emulator) {
        m_node_api = m_emulator->get_node_api();
        // Made for no particular edge; the configuring methods retarget this same object with
        // update_edge instead of making a new one.
        m_edge_api = m_emulator->get_edge_api(DEV_ILLEGAL_GLOBAL_ID, DEV_ILLEGAL_GLOBAL_ID);
        // With mode 0 the emulator was chosen by the setting alone, and the load is skipped.
        if (mode != 0) load_device_data_once(dev_device);
        return;
    }
    m_kdl_translator = DYGR_KDL_TRANSLATOR::obtain_translator(dev_device);
    DSPF_CHECK_AT(DSPF_KDL_UNIT, 120, m_kdl_translator != nullptr, "m_kdl_translator");
    m_hierarchy = &m_kdl_translator->get_hierarchy();
    m_modules = &m_hierarchy->get_modules();
    m_path = m_modules->new_path();
    // The specific port has a cursor of its own because its position is remembered between
    // questions. get_sram_indices moves the two edge cursors, which need to be placed at the same
    // time, and so never disturbs it.
    m_port_cursor = m_hierarchy->new_port_cursor();
    m_edge_input_cursor = m_hierarchy->new_port_cursor();
    m_edge_peer_cursor = m_hierarchy->new_port_cursor();
    m_edge_finder = m_hierarchy->new_edge_finder();
    m_molecules = &m_hierarchy->get_timing_molecules(1);
    m_instance_info = &m_hierarchy->get_instance_info();
}

// Double-checked: the first test keeps later translators off the mutex, and the second catches a
// load that finished while this thread waited for it. The acquire loads pair with the release
// store at the end, so a thread that sees true also sees the effects of the load.
void DSPF_KDL_TRANSLATOR::load_device_data_once(const DEV_DEVICE* device) const {
    if (s_dbcm_device_data_loaded.load(std::memory_order_acquire)) return;
    MUTEX_GUARD guard(s_dbcm_device_data_mutex.m_mutex);
    if (s_dbcm_device_data_loaded.load(std::memory_order_acquire)) return;
    // A device without basic information names no device.
    const DEV_DEVICE_ENUM device_enum =
        device->get_basic_info() != nullptr ? device->get_basic_info()->get_device_enum() : DEV_DEVICE_INVALID;
    // Called for its effect; the emulator it makes is not needed.
    delete DBCM_DEVICE_FACTORY::create_udm_emulator(device->get_udm_db(), device_enum, true);
    // Stored last, so that no thread skips the load while it is still running. If the load throws,
    // the flag stays false, the guard unlocks, and the next translator tries again.
    s_dbcm_device_data_loaded.store(true, std::memory_order_release);
}

// ---------------------------------------------------------------- trace

void DSPF_KDL_TRANSLATOR::trace(const std::string& line) const {
    // The test is made here and not at the callers, so their text, element names included, is
    // composed even when nothing is printed. In emulation mode the setting has no effect.
    if (!m_verbose || m_use_emulator) return;
    std::cout << TRACE << line << std::endl;
}

std::string DSPF_KDL_TRANSLATOR::element_name(DEV_GLOBAL_ID gid) const {
    return m_dygr_route_info->get_element_name(gid);
}

std::string DSPF_KDL_TRANSLATOR::kdl_gid_text(UTIL::GID64 kgid) const {
    std::ostringstream os;
    m_hierarchy->print_gid(os, kgid);
    return os.str();
}

// ---------------------------------------------------------------- configuring

bool DSPF_KDL_TRANSLATOR::set_port(const std::string& rtl_port_path) {
    if (m_use_emulator) {
        // This return must precede the resets to leave the old configuration in place, and it also
        // guards the read of the first character below.
        if (rtl_port_path.empty()) return false;
        m_em_gid = DYGR_KDL::EM_GID_NONE;
        m_gid = DEV_ILLEGAL_GLOBAL_ID;
        // Drops the edge of an earlier set_fanout_edge; otherwise get_sram_indices would go on
        // answering for it.
        m_edge_api->update_edge(DYGR_KDL::EM_GID_NONE, DYGR_KDL::EM_GID_NONE);
        // "/top/a" and "top/a" find the same port, while "//top" is looked up as "/top". A failed
        // lookup leaves m_em_port invalid, so later questions about the port raise the internal
        // error.
        m_em_port = m_node_api->find_port_by_path(rtl_port_path[0] == '/' ? rtl_port_path.substr(1) : rtl_port_path);
        return m_em_port.valid();
    }
    m_edge_input_port = m_edge_peer_port = UTIL::IHIERARCHY::PORT_NONE;
    // Each configuring method clears this flag before it changes the port. Without that,
    // place_port_cursor would return early and the questions would be answered for the previous
    // port.
    m_port_cursor_placed = false;
    const bool valid = m_path->parse(rtl_port_path, 0) != -1;
    m_specific_port_valid = valid;
    m_specific_port = valid ? m_modules->get_port(*m_path) : UTIL::IHIERARCHY::PORT_NONE;
    trace("Setting RTL port: " + rtl_port_path);
    if (!valid) trace("Port is not valid.");
    trace("KDL::SPECIFIC_PORT: " + std::to_string(m_specific_port));
    return valid;
}

// Translates the molecule's entries into ports, using its number and base, and insists on exactly
// one. The caller supplies the text and line, so a report tells whether set_gid (outputs) or
// set_fanout_edge (inputs) met the odd molecule.
DSPF_KDL_TRANSLATOR::PORT_ID DSPF_KDL_TRANSLATOR::molecule_port(const DYGR_KDL::TIMING_MOLECULE& molecule,
                                                                const char* text, int line) const {
    if (molecule.m_ports.empty()) fail(text, line);
    std::vector<PORT_ID> ports;
    ports.reserve(molecule.m_ports.size());
    for (std::uint32_t entry : molecule.m_ports) {
        ports.push_back(m_modules->get_molecule_port(molecule.m_number, molecule.m_base, entry));
    }
    if (ports.size() != 1) fail(text, line);
    return ports.front();
}

bool DSPF_KDL_TRANSLATOR::set_gid(DEV_GLOBAL_ID re_gid, bool prefer) {
    DSPF_CHECK_AT(DSPF_KDL_UNIT, 198, re_gid != DEV_ILLEGAL_GLOBAL_ID, "re_gid != DEV_ILLEGAL_GLOBAL_ID");
    if (m_use_emulator) {
        m_em_gid = m_emulator->get_emulator_gid(re_gid, true);
        // Remembering the caller's gid lets get_gid return it without converting back from the
        // port.
        m_gid = re_gid;
        m_edge_api->update_edge(DYGR_KDL::EM_GID_NONE, DYGR_KDL::EM_GID_NONE);
        m_em_port = DYGR_KDL::EM_HIER_NODE();
        if (m_em_gid == DYGR_KDL::EM_GID_NONE) return false;

        const DYGR_KDL::EM_HIER_NODE mux_output = m_node_api->get_specific_mux_output(m_em_gid);
        // The mapped port of the multiplexer output counts only when it maps back to it.
        const auto mapped_port = [&]() {
            if (!mux_output.valid()) return DYGR_KDL::EM_HIER_NODE();
            // A mapping can lead to a port whose reverse mapping is another node. Such a port
            // would make get_gid, which goes through the unmapped port, name the wrong element
            // after a path or edge lookup, so it is treated as no port here.
            const DYGR_KDL::EM_HIER_NODE mapped = m_node_api->get_mapped_port(DYGR_KDL::PORT_MAP_TYPE_TILE, mux_output);
            return mapped.valid() && m_node_api->get_unmapped_port(mapped) == mux_output ? mapped
                                                                                         : DYGR_KDL::EM_HIER_NODE();
        };
        // The two branches try the same three candidates in different orders. With prefer: mapped
        // output, non-multiplexer node, plain output. Without it: non-multiplexer node, mapped
        // output, plain output. If none is valid the result is false.
        if (prefer) {
            m_em_port = mapped_port();
            if (!m_em_port.valid()) {
                const DYGR_KDL::EM_HIER_NODE node = m_node_api->get_non_mux_hier_node(m_em_gid);
                m_em_port = node.valid() ? node : mux_output;
            }
        } else {
            m_em_port = m_node_api->get_non_mux_hier_node(m_em_gid);
            if (!m_em_port.valid() && mux_output.valid()) {
                const DYGR_KDL::EM_HIER_NODE mapped = mapped_port();
                m_em_port = mapped.valid() ? mapped : mux_output;
            }
        }
        return m_em_port.valid();
    }

    m_port_cursor_placed = false;
    m_edge_input_port = m_edge_peer_port = UTIL::IHIERARCHY::PORT_NONE;
    trace("RE name = " + element_name(re_gid));
    trace("DEV_GLOBAL_ID: " + std::to_string(re_gid));
    const UTIL::GID64 kgid = m_kdl_translator->convert_dev_global_id_to_kdl_gid(re_gid);
    m_specific_port_valid = false;
    m_specific_port = UTIL::IHIERARCHY::PORT_NONE;
    bool found = false;
    if (kgid != UTIL::GID64_NONE) {
        const PORT_ID port = m_hierarchy->get_port(kgid);
        const std::optional<DYGR_KDL::TIMING_MOLECULE> molecule = m_molecules->get_molecule(port);
        // When the port belongs to a timing molecule, the molecule's single output port takes its
        // place.
        m_specific_port = molecule ? molecule_port(*molecule, "timing_molecule_outputs.size() == 1", 278) : port;
        // Suppose the lookup above gave port 7 and the index lookup would give 9. With prefer the
        // result is 7 and the index is not consulted; without it the result is 9. If the index
        // lookup finds nothing, 7 is kept. With prefer and no first port, the index is still
        // tried.
        if (prefer && m_specific_port != UTIL::IHIERARCHY::PORT_NONE) {
            found = true;
        } else if (const PORT_ID indexed = m_hierarchy->get_port_by_index(kgid);
                   indexed != UTIL::IHIERARCHY::PORT_NONE) {
            m_specific_port = indexed;
            found = true;
        } else {
            found = m_specific_port != UTIL::IHIERARCHY::PORT_NONE;
        }
    }
    m_specific_port_valid = found;
    trace("KDL::GID = " + kdl_gid_text(kgid));
    trace("KDL::SPECIFIC_PORT = " + std::to_string(m_specific_port));
    return m_specific_port_valid;
}

bool DSPF_KDL_TRANSLATOR::set_fanout_edge(DEV_GLOBAL_ID re_gid, DEV_GLOBAL_ID fanout_gid, bool prefer) {
    DSPF_CHECK_AT(DSPF_KDL_UNIT, 328, re_gid != DEV_ILLEGAL_GLOBAL_ID, "re_gid != DEV_ILLEGAL_GLOBAL_ID");
    DSPF_CHECK_AT(DSPF_KDL_UNIT, 329, fanout_gid != DEV_ILLEGAL_GLOBAL_ID, "fanout_gid != DEV_ILLEGAL_GLOBAL_ID");
    if (m_use_emulator) {
        // Both ids are cleared since the port will come from the edge, so get_gid has to derive
        // the element from that port.
        m_em_gid = DYGR_KDL::EM_GID_NONE;
        m_gid = DEV_ILLEGAL_GLOBAL_ID;
        const DYGR_KDL::EM_GID driver = m_emulator->get_emulator_gid(re_gid, true);
        const DYGR_KDL::EM_GID fanout = m_emulator->get_emulator_gid(fanout_gid, true);
        m_edge_api->update_edge_without_kdl_bcm_test(driver, fanout);
        // The fallback also resets the edge interface, so get_sram_indices then gives the none
        // pair.
        if (!m_edge_api->valid()) return set_gid(fanout_gid, true);
        const DYGR_KDL::EM_HIER_NODE input = m_edge_api->get_mux_input();
        const DYGR_KDL::EM_HIER_NODE mapped = m_node_api->get_mapped_port(DYGR_KDL::PORT_MAP_TYPE_TILE, input);
        // The same round-trip rule as in set_gid: the mapped port is used only if it maps back to
        // this input, else the input itself.
        m_em_port = mapped.valid() && m_node_api->get_unmapped_port(mapped) == input ? mapped : input;
        return m_em_port.valid();
    }

    m_port_cursor_placed = false;
    m_edge_input_port = m_edge_peer_port = UTIL::IHIERARCHY::PORT_NONE;
    trace("RE name = " + element_name(re_gid) + ", Fanout name = " + element_name(fanout_gid));
    trace("DEV_GLOBAL_ID: " + std::to_string(re_gid) + ", Fanout DEV_GLOBAL_ID: " + std::to_string(fanout_gid));
    m_specific_port = UTIL::IHIERARCHY::PORT_NONE;
    m_specific_port_valid = false;
    const UTIL::GID64 driver = m_kdl_translator->convert_dev_global_id_to_kdl_gid(re_gid);
    const UTIL::GID64 fanout = m_kdl_translator->convert_dev_global_id_to_kdl_gid(fanout_gid);
    // Both ends must have a KDL gid. If either lacks one, the result is false and the fallback to
    // the fanout is not tried.
    if (driver != UTIL::GID64_NONE && fanout != UTIL::GID64_NONE) {
        trace("KDL::GID: " + kdl_gid_text(driver) + ", Fanout KDL::GID: " + kdl_gid_text(fanout));
        if (!m_edge_finder->find(driver, fanout, 0)) {
            trace("Edge is not valid. Trying fanout GID.");
            // The fanout's configuration clears the edge ports again.
            m_specific_port_valid = set_gid(fanout_gid, true);
        } else {
            // The raw input port is kept apart from the specific port: a molecule may replace the
            // latter below, while get_sram_indices still needs the real input and its peer.
            m_edge_input_port = m_edge_finder->get_input_port();
            m_edge_peer_port = m_edge_finder->get_peer_port();
            std::optional<DYGR_KDL::TIMING_MOLECULE> molecule;
            if (prefer) molecule = m_molecules->get_molecule(m_edge_input_port);
            m_specific_port =
                molecule ? molecule_port(*molecule, "timing_molecule_inputs.size() == 1", 417) : m_edge_input_port;
            m_specific_port_valid = m_specific_port != UTIL::IHIERARCHY::PORT_NONE;
        }
    }
    trace("KDL::SPECIFIC_PORT = " + std::to_string(m_specific_port));
    return m_specific_port_valid;
}

// ---------------------------------------------------------------- questions

void DSPF_KDL_TRANSLATOR::place_port_cursor() {
    // The cursor is placed at the first question after a configuration and reused by the following
    // ones. Callers check m_specific_port_valid first.
    if (m_port_cursor_placed) return;
    m_hierarchy->place_cursor(*m_port_cursor, m_specific_port);
    m_port_cursor_placed = true;
}

bool DSPF_KDL_TRANSLATOR::is_input_port() {
    if (m_use_emulator) {
        DSPF_CHECK_AT(DSPF_KDL_UNIT, 466, m_em_port.valid(), NOT_CONFIGURED);
        return m_node_api->is_input(m_em_port);
    }
    DSPF_CHECK_AT(DSPF_KDL_UNIT, 470, m_specific_port_valid, NOT_CONFIGURED);
    place_port_cursor();
    // Input is direction 0 and output is direction 1. For another value both questions answer
    // false, so one is not the negation of the other.
    return m_port_cursor->get_direction() == 0;
}

bool DSPF_KDL_TRANSLATOR::is_output_port() {
    if (m_use_emulator) {
        DSPF_CHECK_AT(DSPF_KDL_UNIT, 488, m_em_port.valid(), NOT_CONFIGURED);
        return m_node_api->is_output(m_em_port);
    }
    DSPF_CHECK_AT(DSPF_KDL_UNIT, 492, m_specific_port_valid, NOT_CONFIGURED);
    place_port_cursor();
    return m_port_cursor->get_direction() == 1;
}

std::uint32_t DSPF_KDL_TRANSLATOR::module_id_of(NS_SYMBOL::SYM module) {
    const std::uint32_t symbol = module.get_id();
    if (auto it = m_module_ids.find(symbol); it != m_module_ids.end()) return it->second;
    // The next id is the current number of names, so the map and the name vector must grow
    // together, one entry each per new symbol.
    const auto id = static_cast<std::uint32_t>(m_module_names.size());
    m_module_ids.insert_impl(symbol, id);
    const std::string name = module.get_name();
    // The first module asked for, say "ram(8)", gets id 0 and the name "ram"; a different symbol
    // "ram(16)" gets id 1 and the same name. Without a "(" the whole text is kept. Each string is
    // held by pointer, so references handed out by get_module_name stay valid when the vector
    // grows.
    m_module_names.push_back(std::make_unique<std::string>(name.substr(0, name.find('('))));
    return id;
}

std::uint32_t DSPF_KDL_TRANSLATOR::get_module_id() {
    DSPF_CHECK_AT(DSPF_KDL_UNIT, 511, !m_use_emulator, NOT_USED);
    DSPF_CHECK_AT(DSPF_KDL_UNIT, 514, m_specific_port_valid, NOT_CONFIGURED);
    place_port_cursor();
    return module_id_of(m_port_cursor->get_module());
}

std::uint32_t DSPF_KDL_TRANSLATOR::get_module_id_from_module_index(std::int32_t module_index) {
    DSPF_CHECK_AT(DSPF_KDL_UNIT, 561, !m_use_emulator, NOT_USED);
    // Needs no configured port, and shares its ids with get_module_id: the same module symbol
    // gives the same id by either way.
    return module_id_of(m_modules->get_module(module_index));
}

// In emulation mode the answer is found once and cached in m_gid until the next configuration. In
// hierarchy mode it is worked out anew at each call, from the port's instance and index.
DEV_GLOBAL_ID DSPF_KDL_TRANSLATOR::get_gid() {
    if (m_use_emulator) {
        DSPF_CHECK_AT(DSPF_KDL_UNIT, 605, m_em_port.valid(), NOT_CONFIGURED);
        if (m_gid != DEV_ILLEGAL_GLOBAL_ID) return m_gid;
        if (m_em_gid == DYGR_KDL::EM_GID_NONE) {
            // The port may be a mapped one, so it is turned back into its own node before its
            // emulator gid is asked for.
            const DYGR_KDL::EM_HIER_NODE node = m_node_api->get_unmapped_port(m_em_port);
            DSPF_CHECK_AT(DSPF_KDL_UNIT, 611, node.valid(), "node.valid()");
            m_em_gid = m_node_api->get_emulator_gid(node);
            if (m_em_gid == DYGR_KDL::EM_GID_NONE) return DEV_ILLEGAL_GLOBAL_ID;
        }
        m_gid = m_emulator->get_dygr_gid(m_em_gid);
        return m_gid;
    }
    DSPF_CHECK_AT(DSPF_KDL_UNIT, 622, m_specific_port_valid, NOT_CONFIGURED);
    std::uint32_t instance = 0;
    std::uint32_t index = 0;
    m_modules->get_instance(m_specific_port, &instance, &index);
    DEV_GLOBAL_ID result = DEV_ILLEGAL_GLOBAL_ID;
    bool looked_up = false;
    UTIL::GID64 kgid = UTIL::GID64_NONE;
    std::optional<std::vector<std::uint64_t>> offsets;
    // The offsets are assigned inside the condition, after the two cheaper tests. An instance that
    // passes those but has no subnode offsets goes on to the plain lookup in the else branch.
    if (m_instance_info->get_number(instance) < 0 && !m_instance_info->get_flag(instance) &&
        (offsets = m_molecules->get_subnode_offsets(instance, index))) {
        const std::uint64_t base = m_modules->get_base_node(instance, index, m_specific_port);
        std::vector<std::uint64_t> possible_subnodes;
        possible_subnodes.reserve(offsets->size());
        // With base 100 and offsets 4 and 6 the candidates are 104 and 106, and the first, 104,
        // decides the element.
        for (std::uint64_t offset : *offsets) possible_subnodes.push_back(base + offset);
        DSPF_CHECK_AT(DSPF_KDL_UNIT, 673, possible_subnodes.size() > 0, "possible_subnodes.size() > 0");
        // An all-ones first node stands for no node. The else branch is not tried then, and the
        // result stays DEV_ILLEGAL_GLOBAL_ID.
        if (possible_subnodes.front() != ~std::uint64_t{0}) {
            kgid = m_hierarchy->get_gid_of_node(possible_subnodes.front());
            looked_up = true;
        }
    } else if (m_specific_port != UTIL::IHIERARCHY::PORT_NONE) {
        kgid = m_hierarchy->get_gid(m_specific_port, instance, index);
        looked_up = true;
    }
    if (looked_up) {
        trace("KDL::GID = " + kdl_gid_text(kgid));
        if (kgid != UTIL::GID64_NONE) result = m_kdl_translator->convert_kdl_gid_to_dev_global_id(kgid);
    }
    trace("DEV_GLOBAL_ID = " + std::to_string(result));
    trace("RE name = " + element_name(result));
    return result;
}

std::string DSPF_KDL_TRANSLATOR::get_port() const {
    if (m_use_emulator) {
        DSPF_CHECK_AT(DSPF_KDL_UNIT, 735, m_em_port.valid(), NOT_CONFIGURED);
        return m_node_api->get_port_path(m_em_port);
    }
    DSPF_CHECK_AT(DSPF_KDL_UNIT, 740, m_specific_port_valid, NOT_CONFIGURED);
    // This const method overwrites the path object that set_port parses into. That is harmless to
    // the configuration, which keeps the port id and not the path.
    const int module_index = m_modules->get_path(*m_path, m_specific_port);
    DSPF_CHECK_AT(DSPF_KDL_UNIT, 744, module_index != UTIL::IHIERARCHY::IMODULES::MODULE_INDEX_INVALID,
                  "module_index != UTIL::IHIERARCHY::IMODULES::MODULE_INDEX_INVALID");
    const std::string path = util_path_to_string(*m_path);
    trace("RTL port name = " + path);
    return path;
}

std::string DSPF_KDL_TRANSLATOR::get_module_name() {
    if (m_use_emulator) {
        DSPF_CHECK_AT(DSPF_KDL_UNIT, 761, m_em_port.valid(), NOT_CONFIGURED);
        return m_node_api->get_module_name(m_em_port);
    }
    // Going through get_module_id hands out an id if the module is new, which also guarantees that
    // the name is stored before it is read.
    return *m_module_names.at(get_module_id());
}

const std::string& DSPF_KDL_TRANSLATOR::get_module_name(std::uint32_t module_id) const {
    DSPF_CHECK_AT(DSPF_KDL_UNIT, 772, !m_use_emulator, NOT_USED);
    return *m_module_names.at(module_id);
}

std::string DSPF_KDL_TRANSLATOR::get_module_port_name() {
    if (m_use_emulator) {
        DSPF_CHECK_AT(DSPF_KDL_UNIT, 783, m_em_port.valid(), NOT_CONFIGURED);
        return m_node_api->get_module_port_name(m_em_port);
    }
    DSPF_CHECK_AT(DSPF_KDL_UNIT, 787, m_specific_port_valid, NOT_CONFIGURED);
    place_port_cursor();
    return m_port_cursor->get_name().get_name();
}

DSPF_SRAM_INDICES DSPF_KDL_TRANSLATOR::get_sram_indices() {
    const DSPF_SRAM_INDICES none(-1, -1);
    if (m_use_emulator) {
        if (!m_edge_api->valid()) return none;
        const std::vector<std::uint32_t> indices = m_edge_api->get_select_indices();
        if (indices.empty()) return none;
        // An empty list means no indices; a list that is not empty must hold exactly two, as the
        // pair has no place for more.
        DSPF_CHECK_AT(DSPF_KDL_UNIT, 809, indices.size() == 2, "indices.size() == 2");
        return DSPF_SRAM_INDICES(low_16_bits(indices[0]), low_16_bits(indices[1]));
    }
    // This holds after set_port, after set_gid and after an edge that fell back to its fanout,
    // since each of them clears the edge ports.
    if (m_edge_input_port == UTIL::IHIERARCHY::PORT_NONE) return none;
    m_hierarchy->place_cursor(*m_edge_input_cursor, m_edge_input_port);
    int index1 = 0;
    int index2 = 0;
    if (m_edge_peer_port != UTIL::IHIERARCHY::PORT_NONE) {
        m_hierarchy->place_cursor(*m_edge_peer_cursor, m_edge_peer_port);
        if (m_hierarchy->get_sram_indices(*m_edge_input_cursor, *m_edge_peer_cursor, &index1, &index2)) {
            return DSPF_SRAM_INDICES(low_16_bits(index1), low_16_bits(index2));
        }
    }
    // Reached when the edge has no peer port, and also when the input and peer together gave no
    // indices; the input alone is then asked.
    if (m_hierarchy->get_sram_indices(*m_edge_input_cursor, &index1, &index2)) {
        return DSPF_SRAM_INDICES(low_16_bits(index1), low_16_bits(index2));
    }
    return none;
}
