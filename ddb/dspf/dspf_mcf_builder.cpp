// The switch-model circuit builder.
#include "ddb/dspf/dspf_mcf_builder.h"

#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#include "ddb/dspf/dspf_check.h"
#include "platform/cfg/cfg_ini.h"
#include "platform/dev/dev_element_desc.h"
#include "platform/dev/dev_routing_switch.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/dygr/dygr_route_timing.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/zoltra/zoltra_fmt.h"

// Fills a destination wire table with one circuit per routing element, copied from a source table
// when the source has one and otherwise built from route timing data and switch models. The
// constructor loads the die data and the map from switch kind to model index that add_mcf_circuits
// later reads. That method walks the route elements, stores the SRAM set of the element, makes a
// main circuit and sometimes a second one, and fills the gid map last. The MCF_BUILD state keeps
// its deduplication maps across elements, so equal templates, circuits and SRAM lists share one
// stored entry. A provenance mark on each inserted circuit tells copied circuits from built ones.
#define DSPF_SOURCE_UNIT "ddb/dspf/dspf_mcf_builder"

namespace {

CFG_INI_BOOL s_debug_mcf_builder("dspf_debug_mcf_builder", false);
// Off by default; when set, add_mcf_circuits ends with an RC compression pass over the
// destination.
CFG_INI_BOOL s_mcf_enable_compression("dspf_mcf_enable_compression", false);

DEV_ROUTING_SWITCH_ENUM sw(int value) { return static_cast<DEV_ROUTING_SWITCH_ENUM>(value); }

// Marks destination circuit `icircuit` as made from switch-model data or
// copied from the source; a circuit marked both ways is refused.
void set_is_mcf(DSPF_COMPRESSED_CIRCUITS& compressed_circuits, std::vector<bool>& is_not_mcf,
                DSPF_CIRCUIT_ID icircuit_id, bool is_mcf) {
    std::size_t const icircuit = icircuit_id.value();
    if (is_mcf) {
        // The flags grow on demand, so the vector can be shorter than the circuit table: marking
        // circuit 5 in a vector of 3 resizes it to 6 with zeros between. An id past the end counts
        // as unmarked, here and in the check of the other branch.
        if (compressed_circuits.m_is_from_mcf.size() < icircuit + 1)
            compressed_circuits.m_is_from_mcf.resize(icircuit + 1, 0);
        compressed_circuits.m_is_from_mcf[icircuit] = 1;
        // Deduplication can hand back the id of an earlier circuit, so marking the same id again
        // the same way is normal. What fails is a copied circuit and a built one ending up under a
        // single id, since the flag could then describe just one of them.
        DSPF_CHECK(icircuit >= is_not_mcf.size() || !is_not_mcf[icircuit],
                   "icircuit >= is_not_mcf.size() || !is_not_mcf[icircuit]");
    } else {
        if (is_not_mcf.size() < icircuit + 1) is_not_mcf.resize(icircuit + 1, false);
        is_not_mcf[icircuit] = true;
        DSPF_CHECK(
            icircuit >= compressed_circuits.m_is_from_mcf.size() || !compressed_circuits.m_is_from_mcf[icircuit],
            "icircuit >= compressed_circuits.m_is_from_mcf.size() || !compressed_circuits.m_is_from_mcf[icircuit]");
    }
}

void trace(char const* format, auto const&... args) {
    // The flag gates the output, not the work: callers' arguments, such as model name strings, are
    // evaluated before the call even when tracing is off.
    if (s_debug_mcf_builder.get()) msg_vdebug_impl(MSG_D_LEVEL_2, format, args...);
}

}  // namespace

// Needs a current device with die information and route timing data; a missing one of these is an
// internal error. The die data is loaded before the route and timing pointers are taken from it.
DSPF_MCF_BUILDER::DSPF_MCF_BUILDER() {
    DEV_DEVICE const* device = DMGR_UTILITY::get_current_device();
    DSPF_CHECK(device != nullptr, "device != nullptr");
    m_dygr_die_info = device->get_die_info()->get_dygr_die_info();
    DSPF_CHECK(m_dygr_die_info != nullptr, "m_dygr_die_info != nullptr");
    m_dygr_die_info->load_data(4, "");
    m_dygr_die_info->load_data(2, "");
    m_dygr_die_info->load_data(8, "");
    m_dygr_route_info = m_dygr_die_info->get_route_info();
    m_dygr_route_timing_info = m_dygr_die_info->get_route_timing_info();
    DSPF_CHECK(m_dygr_route_timing_info != nullptr, "m_dygr_route_timing_info != nullptr");
    load_corner_map();
    DEV_BASIC_INFO const* info = device->get_basic_info();
    // Without basic info the enum falls back to its default value, which line by line below also
    // stands for "no base device".
    DEV_DEVICE_ENUM const device_enum = info != nullptr ? info->get_device_enum() : DEV_DEVICE_ENUM{};
    DEV_DEVICE_ENUM const base = DEV_PART_MANAGER().get_base_device_of(device_enum);
    DEV_ROUTING_SWITCH_INFO switch_info;
    // The switch data of the base device is preferred; a device with no base uses its own enum.
    switch_info.load_data(base != DEV_DEVICE_ENUM{} ? base : device_enum, info);
    std::vector<int> ids(DEV_ROUTING_SWITCH_NUM_KINDS);
    // The kinds are passed as the identity list 0, 1, 2 and so on, so that a position in the list
    // equals the enum value.
    for (int i = 0; i < DEV_ROUTING_SWITCH_NUM_KINDS; ++i) ids[static_cast<std::size_t>(i)] = i;
    m_kspc_model_map.build_mapping(*this, DEV_ROUTING_SWITCH_NUM_KINDS, DEV_ROUTING_SWITCH_NUM_STRINGS, ids,
                                   switch_info.get_all_string_lists());
}

// Resolves a driver type to a switch kind. Types other than 0 and 2 already are the answer; those
// two depend on the element type at the gid, so type 2 on element type 280 gives 23. A result of 0
// means no kind is known, and callers must test for it before looking up a model.
DEV_ROUTING_SWITCH_ENUM DSPF_MCF_BUILDER::get_routing_switch_enum(DEV_ROUTING_SWITCH_ENUM driver_type,
                                                                  unsigned gid) const {
    if (driver_type != 0 && driver_type != 2) return driver_type;
    DEV_ELEMENT_DESC const* desc = m_dygr_die_info->get_element_desc(gid);
    DSPF_CHECK(desc != nullptr, "fanout_elem_desc");
    switch (static_cast<int>(desc->get_element_enum())) {
        case 280:
            return sw(23);
        case 282:
            return sw(87);
        case 284:
            return sw(96);
        case 916:
            return sw(124);
        case 1530:
            return sw(87);
        default:
            // Zero is not an error here: add_mcf_circuits skips a gid with such a driver unless
            // the source has a circuit for it, and gives a load of this kind the model -1.
            return sw(0);
    }
}

// Appends the switch stages that stand in series behind one driver, from the input side to the
// stage that drives the fanouts. Nothing is cleared, so the caller passes empty vectors. An empty
// main list means the drivers come straight from the timing node; an empty second list means there
// is no second circuit for the gid.
void DSPF_MCF_BUILDER::get_switch_type_vector_for_gid(unsigned gid, std::vector<DEV_ROUTING_SWITCH_ENUM>& switch_types,
                                                      std::vector<DEV_ROUTING_SWITCH_ENUM>& rpi_switch_types) const {
    DEV_ELEMENT_DESC const* desc = m_dygr_die_info->get_element_desc(gid);
    DSPF_CHECK(desc != nullptr, "elem_desc");
    auto append = [](std::vector<DEV_ROUTING_SWITCH_ENUM>& out, std::initializer_list<int> kinds) {
        for (int const k : kinds) out.push_back(sw(k));
    };
    switch (static_cast<int>(desc->get_element_enum())) {
        case 270:
        case 1812:
            append(switch_types, {438, 439, 440});
            break;
        case 281:
            append(switch_types, {107, 246, 247, 248, 249});
            // The second list is the main one without its second stage (246 here, 242 for element
            // type 911), so its chain is one circuit shorter.
            append(rpi_switch_types, {107, 247, 248, 249});
            break;
        case 311: {
            if (dygr_is_router_id(gid) && gid != DEV_ILLEGAL_GLOBAL_ID) {
                // The element is fetched only for a gid that passed the router id test. Indices
                // divisible by 3 get the two stages: index 6 does, index 7 does not, and a null
                // element leaves the list empty.
                DYGR_ROUTE_ELEMENT const* element = m_dygr_route_info->get_route_element(gid);
                if (element != nullptr && element->get_index() % 3 == 0) append(switch_types, {190, 191});
            }
            break;
        }
        case 341:
            append(switch_types, {306, 309});
            break;
        case 659:
            append(switch_types, {187, 188, 189});
            break;
        case 911:
            append(switch_types, {241, 242, 243, 244, 245});
            append(rpi_switch_types, {241, 243, 244, 245});
            break;
        default:
            break;
    }
}

namespace {

// The working state of one add_mcf_circuits call.
struct MCF_BUILD {
    // The first three members are references to the arguments of the call, so the state must not
    // outlive it.
    DSPF_WIRE_INFO& dst;
    DSPF_WIRE_INFO const& src;
    DSPF_COMPRESSED_CIRCUITS& compressed;
    // These maps span all gids of the call; a fresh map per gid would lose the sharing between
    // elements.
    DSPF_WIRE_INFO::TEMPLATE_MAP templates;
    DSPF_WIRE_INFO::CIRCUIT_MAP circuits;
    std::map<std::vector<DSPF_SRAM_INDICES>, unsigned> sram_sets;
    // Kept for the consistency check in set_is_mcf and dropped with the call; the opposite flags
    // live in the compressed circuits.
    std::vector<bool> is_not_mcf;
    unsigned sram_index = 0;  // the current gid's SRAM-set index

    DSPF_CIRCUIT const& source_circuit(DSPF_CIRCUIT_ID id) const {
        DSPF_CHECK(id.value() < src.m_unique_dspf_circuits.size(), "icircuit < src.m_unique_dspf_circuits.size()");
        return src.m_unique_dspf_circuits[id.value()];
    }

    // The copy of the source circuit behind `parent`'s internal buffer and of
    // the buffers nested in it; the destination's internal gid of the copy
    // (the buffer's gid unchanged when the source has no circuit for it).
    // The chain is walked on an explicit list, and a chain longer than the
    // source has circuits (only a damaged source can cycle) is refused.
    unsigned copy_internal_buffer(DSPF_CIRCUIT const& first_parent) {
        struct FRAME {
            // The source's internal gid, kept because the copy's name is derived from the source
            // name of that buffer.
            unsigned gid;
            DSPF_CIRCUIT::TEMPORARY circuit;
        };
        std::vector<FRAME> chain;
        DSPF_CIRCUIT const* parent = &first_parent;
        for (;;) {
            // The walk follows a single load per level, the one at position 0 of the list of
            // unmatched loads; a circuit with two internal loads cannot be represented and is
            // refused.
            DSPF_CHECK(parent->get_num_internal_loads() == 1, "parent_circuit.get_num_internal_loads() == 1");
            unsigned const gid = parent->get_non_dygr_matched_load_gid(0);
            DSPF_CIRCUIT_ID const id = src.get_dspf_circuit_index(gid);
            if (!id.valid()) {
                if (chain.empty()) return gid;
                break;  // the innermost copy keeps the gid unchanged
            }
            // With 3 source circuits a chain without repeats has at most 3 frames; the test passes
            // for sizes 0 to 3 and fails at 4, which requires a repeated circuit.
            if (chain.size() > src.m_unique_dspf_circuits.size()) {
                DSPF_FAIL(ZOLTRA::fmt_sprintf("internal buffer chain of gid %u does not end", gid).c_str());
            }
            DSPF_CIRCUIT const& circuit = source_circuit(id);
            DSPF_CIRCUIT_TEMPLATE::TEMPORARY temp_template;
            circuit.get_template().get_temp(temp_template);
            FRAME frame{gid, {}};
            circuit.get_temp(frame.circuit);
            // The template holds no gids, so it can be inserted on the way in. The circuit itself
            // waits for the second loop, because its load gid is not known until the buffer inside
            // it has been copied.
            frame.circuit.m_template = dst.insert_unique_circuit_template(templates, temp_template);
            frame.circuit.m_sram_indices_index = sram_index;
            bool const nested = temp_template.m_num_internal_loads != 0;
            if (nested) {
                DSPF_CHECK(frame.circuit.m_non_dygr_matched_load_gids.size() >= 1,
                           "temp_circuit.m_non_dygr_matched_load_gids.size() >= 1");
            }
            chain.push_back(std::move(frame));
            if (!nested) break;
            parent = &circuit;
        }
        // Innermost first: each outer copy names the copy of the buffer inside it.
        unsigned inner = DEV_ILLEGAL_GLOBAL_ID;
        // For an outer buffer A holding B, B is inserted first and yields a gid, that gid replaces
        // load 0 of A, and the gid of A is returned. The first pass skips the replacement because
        // there is no inner copy yet.
        for (auto frame = chain.rbegin(); frame != chain.rend(); ++frame) {
            if (frame != chain.rbegin()) frame->circuit.m_non_dygr_matched_load_gids[0] = inner;
            DSPF_CIRCUIT_ID const c = DSPF_WIRE_INFO::insert_unique_circuit(circuits, frame->circuit, dst);
            set_is_mcf(compressed, is_not_mcf, c, false);
            std::string name;
            src.get_internal_buffer_string_representation(frame->gid, name);
            // The SRAM-set index is part of the name because the copies differ by it: one source
            // buffer used under sets 0 and 3 gets the suffixes ":0" and ":3" instead of one shared
            // name.
            inner = dst.insert_unique_internal_gid(ZOLTRA::fmt_sprintf("%s:%d", name, sram_index), c);
        }
        return inner;
    }
};

}  // namespace

// Works in three phases: copy the RC data, build circuits gid by gid, then write the gid map and
// base SRAM indices. A circuit found in the source takes precedence over one built from timing
// data, but a switch sequence still adds its stages in front of it.
void DSPF_MCF_BUILDER::add_mcf_circuits(DSPF_WIRE_INFO& destination, DSPF_WIRE_INFO const& source,
                                        DSPF_COMPRESSED_CIRCUITS& compressed_circuits) const {
    // The initializer is positional and must follow the member order of MCF_BUILD.
    MCF_BUILD b{destination, source, compressed_circuits, {}, {}, {}, {}, 0};
    shm_allocator_t<char> const alloc = destination.get_allocator();
    // Copied circuits keep their source m_rc_data_index, so entry i must land at index i. That
    // holds when the destination's vector is empty on entry and the order is kept.
    for (DSPF_RC_DATA const& rc : source.m_rc_data_vector) {
        DSPF_TRANSIENT_RC_DATA heap;
        rc.get_transient_data(heap);
        destination.m_rc_data_vector.emplace_back(alloc, heap);
    }
    destination.m_resistor_temperature_coefficients.clear();
    for (DSPF_RESISTOR_TEMPERATURE_COEFFICIENTS const& tc : source.m_resistor_temperature_coefficients) {
        destination.m_resistor_temperature_coefficients.push_back(tc);
    }
    DSPF_TRANSIENT_RC_DATA two_nodes;
    // One two-node RC entry, appended after the copies, serves all circuits built here. With 10
    // copied entries its index is 10. The connected loads and drivers of built circuits all sit on
    // node 1, while -1 marks a load with no node.
    two_nodes.set_number_of_nodes(2);
    destination.m_rc_data_vector.emplace_back(alloc, two_nodes);
    auto const shared_rc = static_cast<std::uint32_t>(destination.m_rc_data_vector.size() - 1);

    std::unordered_map<unsigned, DSPF_CIRCUIT_ID> gid_table;
    unsigned min_gid = DEV_ILLEGAL_GLOBAL_ID;
    unsigned max_gid = 0;
    auto const model_name = [this](short model) {
        std::string name;
        get_switch_model_name(model, name);
        return name;
    };

    auto const count = static_cast<std::int64_t>(m_dygr_route_info->get_num_elements());
    for (std::int64_t element_number = 0; element_number < count; ++element_number) {
        unsigned const gid = dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(element_number));
        DYGR_ROUTE_TIMING_NODE const timing_node = m_dygr_route_timing_info->get_timing_node(gid);
        // A gid is known when it has at least one driver and each driver resolves to a nonzero
        // kind; the loop stops at the first that does not.
        bool known = timing_node.get_num_drivers() >= 1;
        for (int i = 0; known && i < timing_node.get_num_drivers(); ++i) {
            known = get_routing_switch_enum(timing_node.get_driver_type(i), gid) != 0;
        }
        DSPF_CIRCUIT_ID const source_id = source.get_dspf_circuit_index(gid);
        bool const has_source = source_id.valid();
        // Skipped gids get no circuit and no gid map entry, and do not widen the gid range.
        if (!known && !has_source) continue;

        std::vector<DEV_ROUTING_SWITCH_ENUM> main_sequence;
        std::vector<DEV_ROUTING_SWITCH_ENUM> rpi_sequence;
        get_switch_type_vector_for_gid(gid, main_sequence, rpi_sequence);
        std::string const gid_name = m_dygr_route_info->get_element_name(gid);
        int const nloads = timing_node.get_num_loads();

        // One pair per load, in load order; the whole list is the lookup key, so two gids share a
        // set only if their pairs match position by position.
        std::vector<DSPF_SRAM_INDICES> sram_list;
        for (int i = 0; i < nloads; ++i) {
            int a = -1;
            int bb = 0;
            int c = 0;
            timing_node.get_load(i, a, bb, c);
            // Where the first index is 0 the second is forced to 0 too, so lists differing just in
            // that unused value still share one set.
            if (bb == 0) c = 0;
            // Checked before the casts to short, which would otherwise wrap a larger index
            // silently into another valid one.
            DSPF_CHECK(bb >= -32768 && bb <= 32767 && c >= -32768 && c <= 32767, "SRAM indices fit 16 bits");
            sram_list.emplace_back(static_cast<short>(bb), static_cast<short>(c));
        }
        auto const found = b.sram_sets.find(sram_list);
        if (found != b.sram_sets.end()) {
            b.sram_index = found->second;
        } else {
            // Taken before the push, so it is the position the new list will get: with 4 stored
            // lists the index is 4.
            b.sram_index = static_cast<unsigned>(destination.m_unique_sram_indices.size());
            SHM_MMAP_VECTOR<DSPF_SRAM_INDICES> stored(alloc);
            for (DSPF_SRAM_INDICES const& s : sram_list) stored.push_back(s);
            destination.m_unique_sram_indices.push_back(stored);
            b.sram_sets.emplace(std::move(sram_list), b.sram_index);
        }

        // Both variants share the gid, its loads and its SRAM set, and differ in the switch
        // sequence. The main circuit goes to the gid map, the second one to m_rpi_circuit_index.
        for (int variant = 0; variant < 2; ++variant) {
            std::vector<DEV_ROUTING_SWITCH_ENUM> const& sequence = variant == 0 ? main_sequence : rpi_sequence;
            if (variant == 1 && rpi_sequence.empty()) break;
            DSPF_CIRCUIT_TEMPLATE::TEMPORARY temp_template;
            DSPF_CIRCUIT::TEMPORARY temp_circuit;
            if (has_source) {
                DSPF_CIRCUIT const& circuit = b.source_circuit(source_id);
                circuit.get_template().get_temp(temp_template);
                circuit.get_temp(temp_circuit);
                // The source's own SRAM index refers to the source's table, so it is replaced by
                // the index into the destination's.
                temp_circuit.m_sram_indices_index = b.sram_index;
                if (temp_template.m_num_internal_loads != 0) {
                    unsigned const copy = b.copy_internal_buffer(circuit);
                    DSPF_CHECK(!temp_circuit.m_non_dygr_matched_load_gids.empty(),
                               "temp_circuit.m_non_dygr_matched_load_gids.size() >= 1");
                    // Load 0 still names a gid of the source's internal buffers; it must point at
                    // the destination copy instead.
                    temp_circuit.m_non_dygr_matched_load_gids[0] = copy;
                }
            } else {
                DYGR_ROUTE_ELEMENT const* element = m_dygr_route_info->get_route_element(gid);
                DSPF_CHECK(element != nullptr, "dygr_route_element != nullptr");
                // The loop below uses one index for the timing node's loads and for the element's
                // fanouts, so the two counts have to agree.
                DSPF_CHECK(static_cast<unsigned>(nloads) == element->get_fanout_size_incl_purely_redundant_edges(),
                           "nloads == dygr_route_element->get_fanout_size_incl_purely_redundant_edges()");
                for (int i = 0; i < nloads; ++i) {
                    unsigned const fanout = element->get_fanout_incl_purely_redundant_edges(static_cast<unsigned>(i));
                    DYGR_ROUTE_TIMING_NODE const fanout_node = m_dygr_route_timing_info->get_timing_node(fanout);
                    // The switch of a load belongs to the fanout's side: get_load_idriver tells
                    // which of the fanout's drivers this edge is, and that driver's type is
                    // resolved at the fanout's gid.
                    DEV_ROUTING_SWITCH_ENUM const kind =
                        get_routing_switch_enum(fanout_node.get_driver_type(timing_node.get_load_idriver(i)), fanout);
                    // An unresolved load is tolerated with model -1, unlike an unresolved driver,
                    // which is refused below.
                    short const model = kind == 0 ? short{-1} : m_kspc_model_map.get_kspc_idx_for_velmora_enum(kind, 0);
                    trace("%s fanout %s %d: %s", gid_name.c_str(), m_dygr_route_info->get_element_name(fanout).c_str(),
                          i, model_name(model).c_str());
                    // The list holds the loads first and the drivers after them. Later steps
                    // depend on this order, for instance when the last entry is taken as the
                    // driver.
                    temp_template.m_circuit_node_and_kspc_switch_model_ids.emplace_back(std::int16_t{1}, model);
                }
                temp_template.m_num_dygr_matched_loads = static_cast<std::uint16_t>(nloads);
                temp_template.m_total_num_physical_loads = static_cast<std::uint16_t>(nloads);
                // Adds a physical load that matches no fanout: with 4 loads the total becomes 5
                // while the matched count stays 4. Its gid is recorded as 0 and it has no model.
                if (m_dygr_route_timing_info->is_blc(gid)) {
                    temp_template.m_circuit_node_and_kspc_switch_model_ids.emplace_back(std::int16_t{1},
                                                                                        std::int16_t{-1});
                    ++temp_template.m_total_num_physical_loads;
                    temp_circuit.m_non_dygr_matched_load_gids.push_back(0);
                    trace("%s blc", gid_name.c_str());
                }
                // With a sequence, the driver entry is added further down from the last stage
                // instead; adding it here too would give the circuit an extra driver.
                if (sequence.empty()) {
                    for (int i = 0; i < timing_node.get_num_drivers(); ++i) {
                        DEV_ROUTING_SWITCH_ENUM const kind =
                            get_routing_switch_enum(timing_node.get_driver_type(i), gid);
                        // A gid without a source circuit gets here only if it is known, so this
                        // restates that condition; the model check after it is the one that can
                        // still fail.
                        DSPF_CHECK(kind != 0,
                                   ZOLTRA::fmt_sprintf("No mcf switch type found for %s %d", gid_name, i).c_str());
                        short const model = m_kspc_model_map.get_kspc_idx_for_velmora_enum(kind, 0);
                        DSPF_CHECK(model != -1,
                                   ZOLTRA::fmt_sprintf("No kspc model found for %s %d", gid_name, i).c_str());
                        trace("%s driver %d: %s", gid_name.c_str(), i, model_name(model).c_str());
                        temp_template.m_circuit_node_and_kspc_switch_model_ids.emplace_back(std::int16_t{1}, model);
                    }
                }
                temp_circuit.m_rc_data_index = shared_rc;
                temp_circuit.m_sram_indices_index = b.sram_index;
            }

            // Tells whether the circuit held in the temporaries is built (true) or copied (false).
            // A copied circuit starts as false and the flag turns true once a stage is put in
            // front of it.
            bool flag = !has_source;
            if (!sequence.empty()) {
                DSPF_CHECK(timing_node.get_num_drivers() == 1, "timing_node.get_num_drivers() == 1");
                std::size_t const n = sequence.size();
                short previous_model = -1;
                if (!has_source) {
                    previous_model = m_kspc_model_map.get_kspc_idx_for_velmora_enum(sequence[n - 1], 0);
                    temp_template.m_circuit_node_and_kspc_switch_model_ids.emplace_back(std::int16_t{1},
                                                                                        previous_model);
                } else {
                    DSPF_CHECK(!temp_template.m_circuit_node_and_kspc_switch_model_ids.empty(),
                               "circuit.get_num_drivers() >= 1");
                    // The driver is the last entry, so the copied circuit's own driver model
                    // becomes the load model of the stage placed before it.
                    previous_model = temp_template.m_circuit_node_and_kspc_switch_model_ids.back().second;
                }
                // Builds the chain from the fanouts back to the input. For {187, 188, 189}, the
                // circuit driven by 189 holds the real loads; k = 1 stores it and starts one
                // driven by 188, and k = 0 stores that and starts one driven by 187, which is
                // inserted after the loop. A sequence of one stage skips the loop.
                for (std::size_t k = n - 1; k-- > 0;) {
                    temp_circuit.m_template = destination.insert_unique_circuit_template(b.templates, temp_template);
                    DSPF_CIRCUIT_ID const c =
                        DSPF_WIRE_INFO::insert_unique_circuit(b.circuits, temp_circuit, destination);
                    set_is_mcf(compressed_circuits, b.is_not_mcf, c, flag);
                    short const stage_model = m_kspc_model_map.get_kspc_idx_for_velmora_enum(sequence[k], 0);
                    DSPF_CHECK(stage_model != -1, "kspc_model != -1");
                    std::string const stage_name = model_name(stage_model);
                    // The circuit must be inserted first, because its id is part of the name: the
                    // same stage model in front of the same circuit gives the same name, and a
                    // different circuit gives a different one.
                    unsigned const internal_gid = destination.insert_unique_internal_gid(
                        ZOLTRA::fmt_sprintf("switch_vec:%s:%d", stage_name, c.value()), c);
                    temp_template = DSPF_CIRCUIT_TEMPLATE::TEMPORARY();
                    temp_template.m_num_dygr_matched_loads = static_cast<std::uint16_t>(nloads);
                    temp_template.m_num_internal_loads = 1;
                    temp_template.m_total_num_physical_loads = static_cast<std::uint16_t>(nloads + 1);
                    // The matched loads stay in the list as placeholders so that their count still
                    // equals nloads, but with node -1 since the real connections are in the inner
                    // circuit. With 4 loads the list has 6 entries: 4 placeholders, the internal
                    // load and the driver.
                    temp_template.m_circuit_node_and_kspc_switch_model_ids.assign(static_cast<std::size_t>(nloads),
                                                                                  {std::int16_t{-1}, std::int16_t{-1}});
                    temp_template.m_circuit_node_and_kspc_switch_model_ids.emplace_back(std::int16_t{1},
                                                                                        previous_model);
                    temp_template.m_circuit_node_and_kspc_switch_model_ids.emplace_back(std::int16_t{1}, stage_model);
                    temp_circuit = DSPF_CIRCUIT::TEMPORARY();
                    // The single internal load names the circuit stored just above, which links
                    // the stages together.
                    temp_circuit.m_non_dygr_matched_load_gids.push_back(internal_gid);
                    temp_circuit.m_rc_data_index = shared_rc;
                    temp_circuit.m_sram_indices_index = b.sram_index;
                    trace("%s internal %d %s", gid_name.c_str(), static_cast<int>(k), stage_name.c_str());
                    previous_model = stage_model;
                    flag = true;
                }
            }

            temp_circuit.m_template = destination.insert_unique_circuit_template(b.templates, temp_template);
            DSPF_CIRCUIT_ID const c = DSPF_WIRE_INFO::insert_unique_circuit(b.circuits, temp_circuit, destination);
            set_is_mcf(compressed_circuits, b.is_not_mcf, c, flag);
            DSPF_CHECK(c.value() < destination.m_unique_dspf_circuits.size(),
                       "icircuit < m_unique_dspf_circuits.size()");
            // The checks read the stored circuit rather than the temporaries, so they also cover
            // an entry that deduplication returned. For a copied circuit the load count check
            // verifies that the source agrees with the timing data.
            DSPF_CIRCUIT const& stored = destination.m_unique_dspf_circuits[c.value()];
            DSPF_CHECK(stored.get_num_drivers() >= 1, "circuit.get_num_drivers() >= 1");
            for (unsigned i = 0; i < stored.get_num_drivers(); ++i) {
                DSPF_CHECK(stored.get_driver_circuit_node_and_switch_model(static_cast<int>(i)).first != -1,
                           "circuit.get_driver_circuit_node_and_switch_model(i).first != -1");
            }
            DSPF_CHECK(stored.get_num_dygr_matched_loads() == static_cast<unsigned int>(nloads),
                       "circuit.get_num_dygr_matched_loads() == static_cast<unsigned int>(nloads)");
            if (variant == 0) {
                gid_table[gid] = c;
                // The second test lets the first gid become the minimum whatever value the illegal
                // id has.
                if (gid < min_gid || min_gid == DEV_ILLEGAL_GLOBAL_ID) min_gid = gid;
                if (gid > max_gid) max_gid = gid;
            } else {
                compressed_circuits.m_rpi_circuit_index.insert_or_assign(gid, c);
            }
        }
    }

    // The map is sized by its bounds, which are known only after the walk; this is why the pairs
    // were collected in gid_table first.
    destination.m_gidmap.initialize(min_gid, max_gid);
    for (auto const& [gid, c] : gid_table) destination.m_gidmap.set_physical_id(gid, DSPF_PHYSICAL_ID(c.value()));
    std::vector<std::int32_t> base;
    m_dygr_route_timing_info->get_base_sram_index(base);
    destination.m_base_sram_index = base;
    // The first figure is the width of the range, not the number of circuits: gids 10 to 14 print
    // 5 even if some between have none.
    msg_vdebug_impl(MSG_D_LEVEL_2, "MCF %d gids, %d rpis", static_cast<int>(max_gid - min_gid + 1u),
                    static_cast<int>(compressed_circuits.m_rpi_circuit_index.size()));
    msg_vdebug_impl(MSG_D_LEVEL_2, "MCF %d -> %d DSPF_CIRCUITs", static_cast<int>(source.m_unique_dspf_circuits.size()),
                    static_cast<int>(destination.m_unique_dspf_circuits.size()));
    if (s_mcf_enable_compression.get()) {
        // Runs last, when the circuits and the gid map are in place, and receives the template map
        // of this call.
        destination.subcompress_rc_data({&destination}, compressed_circuits, b.templates);
    }
}
