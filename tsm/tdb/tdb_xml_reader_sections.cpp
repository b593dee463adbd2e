// The timing netlist's XML reader: the sections that carry delays ("delays"
// with its corners, edge delays, spreads and micro parameters, and the
// legacy "register_constraints"); see tdb_xml_reader.h.
#include "platform/gen/gen_number.h"
#include "platform/cfg/cfg.h"
#include "platform/mem/mem_initializer.h"
#include "tsm/tdb/tdb_check.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "tsm/tdb/tdb_netlist.h"
#include "tsm/tdb/tdb_re_hop_delays.h"
#include "tsm/tdb/tdb_xml_reader.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>

#define TDB_SOURCE_UNIT "tsm/tdb/tdb_xml_parser"

namespace {

MEM_INITIALIZER s_mem_initializer("TDB");

// Corner delay records a document may make, per id it may name (see id_limit).
constexpr long long s_corner_records_per_id = 8;

// The setting "tdb_global_hold_reduction", read once.
int hold_reduction() {
    // The function-local static is filled on the first call, so a later change of the setting is
    // not seen. Without the setting the reduction is 0.
    static const int s_hold_reduction = cfg_get_int_value("tdb_global_hold_reduction", 0);
    return s_hold_reduction;
}

// The "%d" value of a text; 0 when it holds no number a 32-bit integer holds.
int text_value(const std::string& text) {
    // Parsing into a long long keeps values beyond 32 bits apart from valid ones: "3000000000"
    // parses, lies above INT32_MAX and gives 0, where a plain cast would wrap to a negative delay.
    // Text without a number gives 0 as well, so a caller cannot tell it from a written 0.
    const GEN_NUMBER<long long> n = gen_parse_number<long long>(text, gen_number_rules_strtol());
    const long long v = n.m_value;
    if (n.m_used == 0 || n.m_status == GEN_NUMBER_STATUS::OUT_OF_RANGE || v < INT32_MIN || v > INT32_MAX) return 0;
    return static_cast<int>(v);
}

// TDB_UNSET_DELAY is a marker and not an amount. Code that adds to a delay asks this first,
// because arithmetic on the marker would turn it into an ordinary-looking number.
bool is_set(int delay) { return delay != TDB_UNSET_DELAY; }

// "Add": the value when the stored delay is unset, otherwise the sum.
int add_to(int stored, int value) { return is_set(stored) ? stored + value : value; }

// Folds a legacy micro parameter ("tco", "tsu", "th") into the node's edges.
enum LEGACY_KIND { LEGACY_TCO, LEGACY_TSU, LEGACY_TH };

// Collects the edges the parameter applies to, then rewrites their four delays in the current
// internal corner. "tco" goes onto the edges leaving the node, "tsu" and "th" onto those entering
// it. An unset value erases the delays it applies to instead of being added.
void set_legacy_microparam_delay(TDB_NETLIST* netlist, TDB_NODE* node, int value, LEGACY_KIND kind) {
    TDB_CORNER* corner = netlist->get_current_internal_corner();
    const int h = hold_reduction();
    std::vector<TDB_EDGE*> edges;
    if (kind == LEGACY_TCO) {
        for (TDB_EDGE_ITER it(netlist, node->m_fanout_edges.m_first_edge, TDB_EDGE_FANIN_ANY, false); !it.at_end();
             ++it)
            edges.push_back(*it);
    } else if (!node->is_reg_or_latch()) {
        for (TDB_EDGE_ITER it(netlist, node->m_fanin_edges.m_first_edge, TDB_EDGE_FANIN_ANY, true); !it.at_end(); ++it)
            edges.push_back(*it);
    } else {
        // A register or latch takes "tsu" and "th" on its synchronous fanin alone; its clock and
        // asynchronous edges keep their delays.
        for (TDB_EDGE_ITER it(netlist, node->m_fanin_edges.m_first_edge, TDB_EDGE_FANIN_SYNCH, true); !it.at_end();
             ++it)
            edges.push_back(*it);
    }
    const bool value_set = is_set(value);
    for (TDB_EDGE* edge : edges) {
        int max_rise, min_rise, max_fall, min_fall;
        edge->get_4_delays(max_rise, min_rise, max_fall, min_fall, corner);
        // Rise and fall are treated alike, so the exchange for edges that are
        // not positive unate changes nothing and is left out.
        if (kind == LEGACY_TCO) {
            // With a value of 30, a stored 100 becomes 130 and an unset delay becomes 30, for
            // maximum and minimum alike.
            for (int* d : {&max_rise, &min_rise, &max_fall, &min_fall})
                *d = value_set ? add_to(*d, value) : TDB_UNSET_DELAY;
        } else if (kind == LEGACY_TSU) {
            // The value goes onto the maximum delays, while the minimum ones take just the hold
            // reduction: with value 30 and h 5, a maximum of 100 becomes 130 and a minimum of 20
            // becomes 25. A minimum that is unset stays unset.
            for (int* d : {&max_rise, &max_fall}) *d = value_set ? add_to(*d, value) : TDB_UNSET_DELAY;
            for (int* d : {&min_rise, &min_fall})
                if (is_set(*d)) *d += h;
        } else {
            // The value is taken off the minimum delay: a minimum of 100 with value 40 and h 5
            // becomes 5 - 40 + 100 = 65. An unset minimum counts as 0 and becomes -35. The maximum
            // delays go back as they were read.
            for (int* d : {&min_rise, &min_fall}) {
                if (!value_set)
                    *d = TDB_UNSET_DELAY;
                else
                    *d = is_set(*d) ? h - value + *d : h - value;
            }
        }
        edge->set_4_delays(max_rise, min_rise, max_fall, min_fall, corner);
    }
}

// Makes the minimum delay of one transition pair equal to its maximum: 120 and 80 become 120 and
// 120. The false argument asks for a store rather than an addition, which would double the maximum
// here.
void copy_max_to_minmax(TDB_EDGE& edge, TDB_DELAY_EDGE pair, TDB_CORNER* corner) {
    const int delay = edge.get_delay(TDB_MAX, pair, corner);
    edge.set_or_add_delay(delay, TDB_MAX, pair, false, corner);
    edge.set_or_add_delay(delay, TDB_MIN, pair, false, corner);
}

// The exact characters of a name (non-ASCII as '?').
std::string exact_name(const XMLCh* name) {
    std::string text;
    for (; name != nullptr && *name != 0; ++name) text.push_back(*name < 0x80 ? static_cast<char>(*name) : '?');
    return text;
}

}  // namespace

// ---------------------------------------------------------------- delays

XML_CONTENT_HANDLER* TDB_XML_DELAYS_HANDLER::create(XML_CONTENT_HANDLER* parent) {
    auto* handler = new TDB_XML_DELAYS_HANDLER;
    handler->adopt_parent(parent);
    return handler;
}

// Writes the recorded unateness back into the hop manager's nodes; start_corner calls this after
// it has inserted a corner. The first map leads from a document's hop id to the netlist's hop, and
// the second is keyed by the netlist's hop, so the document id must not be used to index it.
void TDB_XML_DELAYS_HANDLER::restore_re_hop_unateness_for_re_hop_mgr(TDB_RE_HOP_MANAGER* re_hops) {
    if (re_hops == nullptr) return;
    for (const auto& [document_id, entry] : s_re_hop_map) {
        const int hop = entry.first;
        // A hop recorded while reading may no longer be live, and its node must not be written
        // then.
        if (!re_hops->is_live_hop(hop)) continue;
        re_hops->m_re_hops.get_node(hop).m_unateness = static_cast<std::uint8_t>(s_re_hop_unateness_map[hop]);
    }
}

// Converts the text gathered for the element that is ending and empties the buffer, so the same
// characters cannot count towards the next value.
int TDB_XML_DELAYS_HANDLER::take_value() {
    const int value = text_value(m_text);
    m_text.clear();
    return value;
}

// Turns the attributes of a "corner" element into a timing model and inserts that model's corner.
// Checks come before the insertion, so a corner that is refused leaves the corner manager
// unchanged.
void TDB_XML_DELAYS_HANDLER::start_corner(const xercesc::Attributes& attrs) {
    TDB_NETLIST* nl = netlist();
    // From here on end_element overwrites delays instead of adding to them, since a corner brings
    // complete values of its own.
    m_multicorner = true;
    // The order of the values is that of the names below: speed grade, core speed, type, voltage,
    // temperature. The model's constructor call relies on these positions.
    int values[5];
    const char16_t* names[5] = {u"speed_grade", u"mktg_core_speed", u"type", u"voltage", u"temperature"};
    for (int i = 0; i < 5; ++i) {
        const std::string text = text_attribute(attrs, names[i]);
        const GEN_NUMBER<int> n = gen_parse_number<int>(text, gen_number_rules_sto());
        if (!n.ok()) {
            fail("corner attribute \"" + exact_name(names[i]) + "\" is not a number: \"" + text + "\"");
        }
        values[i] = n.m_value;
    }
    const TDB_TIMING_MODEL model(nl->m_dev_family_enum, static_cast<DEV_SPEED_ENUM>(values[0]),
                                 static_cast<DEV_SPEED_ENUM>(values[1]), static_cast<dat_timing_models>(values[2]),
                                 values[3], values[4]);
    // A model without family, speed grade or type names no corner.
    if (!model.is_initialized())
        fail("corner \"" + text_attribute(attrs, u"name") + "\" names no timing model (family " +
             std::to_string(static_cast<int>(nl->m_dev_family_enum)) + ", speed grade " + std::to_string(values[0]) +
             ", type " + std::to_string(values[2]) + ")");
    // Every corner holds a delay record per edge id and per hop: their
    // product is bounded as the ids are.
    TDB_CORNER_MANAGER* corners = nl->get_corner_mgr();
    // A model that is already present brings no new records, so a repeated corner skips the size
    // check.
    if (!corners->has_corner(model)) {
        // The sum is taken as long long so that neither it nor the product below overflows an int.
        const long long per_corner = static_cast<long long>(nl->m_edges.size()) +
                                     nl->m_edges_non_unate_free_list.size() +
                                     nl->m_re_hop_mgr->get_forest().num_node_ids();
        long long count = 1;  // this one and the document's earlier ones, not the default corner
        for (const auto& [corner_model, corner] : corners->get_corners()) count += corner_model.is_initialized();
        // With an id limit of 1000 the bound is 8000 records: two corners of 3000 records pass
        // with 6000, and a third fails with 9000.
        if (count * per_corner > s_corner_records_per_id * static_cast<long long>(id_limit()))
            fail("corner \"" + text_attribute(attrs, u"name") + "\": " + std::to_string(count) + " corners of " +
                 std::to_string(per_corner) + " delay records each are more than a document of " +
                 std::to_string(document_bytes()) + " bytes can hold");
    }
    // A non-empty attribute marks the default, whatever its text says. With several marked corners
    // the last one wins. The model is just remembered here and applied when "delays" ends.
    if (!text_attribute(attrs, u"default").empty()) m_default_model = model;
    corners->insert_corner(model, *nl);
    restore_re_hop_unateness_for_re_hop_mgr(nl->m_re_hop_mgr);
}

// The handler is a small state machine. State 0 is directly inside "delays" or a corner, 1 inside
// an edge's delay element, 2 inside "micro_parameters", and 3 inside a delay element whose edge
// does not exist. Starts select what is being described; numbers arrive as text and are stored by
// end_element.
void TDB_XML_DELAYS_HANDLER::start_element(const XMLCh* name, const xercesc::Attributes& attrs) {
    m_text.clear();
    // Nested starts are counted so that end_element can tell the end of an inner element from the
    // end of the skipped one.
    if (m_state == 3) {
        ++m_skip_depth;
        return;
    }
    if (m_state == 2) return;
    if (m_state == 1) {
        // A value element such as "rr" or "ff" has nothing to do at its start, as its number is
        // still to come as text.
        if (name[0] == 'r' || (name[0] != 0 && name[1] == 'f')) return;
        if (xml_equals_ignore_case(name, "max")) {
            m_maxmin = TDB_MAX;
        } else if (xml_equals_ignore_case(name, "min")) {
            m_maxmin = TDB_MIN;
        } else if (xml_equals_ignore_case(name, "pos")) {
            // The unateness is given by the element's name and has no value, so it is applied at
            // the start, before the delays nested in it are stored.
            m_edge->set_unateness(netlist(), CDB_POS_UNATE);
        } else if (xml_equals_ignore_case(name, "neg")) {
            m_edge->set_unateness(netlist(), CDB_NEG_UNATE);
        } else if (xml_equals_ignore_case(name, "unk")) {
            m_edge->set_unateness(netlist(), CDB_NON_UNATE);
        } else if (xml_equals_ignore_case(name, "spreads")) {
            // Until "spreads" ends, "rr", "rf", "fr" and "ff" fill m_spread instead of the edge's
            // delays.
            m_delay_mode = false;
        } else if (xml_equals_ignore_case(name, "psij")) {
            m_spread_type = TDB_MIN_MAX_SPREAD_PSIJ;
        } else if (xml_equals_ignore_case(name, "eol")) {
            m_spread_type = TDB_MIN_MAX_SPREAD_EOL;
        }
        return;
    }
    if (xml_equals_ignore_case(name, "rf_minmax_unate") || xml_equals_ignore_case(name, "rf_unate")) {
        const int id = int_attribute(attrs, u"net", -1);
        // A missing or negative id becomes a null edge without asking the netlist, and takes the
        // skipping path below.
        TDB_EDGE* edge = id >= 0 ? netlist()->get_edge(id) : nullptr;
        if (edge == nullptr) {
            // The delays of a loop-breaking bypass edge are written, the edge
            // is not: its delays have nowhere to go.
            msg_vdebug_impl(MSG_D_LEVEL_2, "Skipping the delays of net %d: no such edge", id);
            m_state = 3;
            m_skip_depth = 0;
            return;
        }
        m_edge = edge;
        m_state = 1;
        const std::string type = text_attribute(attrs, u"type");
        const std::u16string wide(type.begin(), type.end());
        // Just "ic" changes the edge; with another type the cell flag stays as it was.
        if (xml_equals_ignore_case(wide.c_str(), "ic")) m_edge->clear_flags(TDB_EDGE_CELL_FLAG);
    } else if (xml_equals_ignore_case(name, "micro_parameters")) {
        const int id = int_attribute(attrs, u"node", -1);
        m_reg_node = live_node(id);
        if (!(m_reg_node != 0 && m_reg_node->is_reg_or_latch()))
            fail("m_reg_node != 0 && m_reg_node->is_reg_or_latch(): micro_parameters node " + std::to_string(id) +
                 (m_reg_node == nullptr ? " names no node" : " is not a register or latch"));
        m_state = 2;
    } else if (xml_equals_ignore_case(name, "corner")) {
        start_corner(attrs);
    } else if (xml_equals_ignore_case(name, "re_hop_delay")) {
        TDB_NETLIST* nl = netlist();
        TDB_RE_HOP_DELAYS& delays = nl->get_re_hop_delays(nullptr);
        // The id is read as unsigned but kept in an int, so the message below casts it back to
        // print the number the document holds.
        const int id = unsigned_attribute(attrs, u"id", -1);
        // An id that names no hop of "re_hops" has no hop to take its delays.
        const auto entry = s_re_hop_map.find(id);
        if (entry == s_re_hop_map.end())
            fail("re_hop_delay " + std::to_string(static_cast<unsigned>(id)) + " names no re_hop");
        // The document's id and the netlist's hop may differ; delays and unateness are both filed
        // under the netlist's hop.
        const int hop = entry->second.first;
        tdb_xml_parse_re_hop_delay_attributes(this, attrs, &delays, hop, s_re_hop_unateness_map[hop]);
    }
}

// Stores the value of an element once its text is complete and steps back to state 0 when the
// enclosing element closes. Values go to the current internal corner, which is asked for anew at
// each end.
void TDB_XML_DELAYS_HANDLER::end_element(const XMLCh* name) {
    TDB_NETLIST* nl = netlist();
    TDB_CORNER* corner = nl->get_current_internal_corner();
    if (m_state == 3) {
        // For a skipped element holding "pos", "max" and "rr", the depth climbs to 3 and falls
        // back to 0 with their ends. The next end, met at depth 0, is that of the skipped element
        // itself and leaves the state.
        if (m_skip_depth > 0) {
            --m_skip_depth;
            return;
        }
        m_state = 0;
        m_text.clear();
        return;
    }
    if (m_state == 1) {
        // The length test keeps longer names that begin with r or f, such as "rf_unate", from
        // being taken for a value.
        const bool two = name[0] != 0 && name[1] != 0 && name[2] == 0;
        if (two && (name[0] == 'r' || name[0] == 'f')) {
            TDB_DELAY_EDGE pair;
            if (name[0] == 'r')
                pair = name[1] == 'r' ? TDB_RR : TDB_RF;
            else
                pair = name[1] == 'r' ? TDB_FR : TDB_FF;
            const int value = take_value();
            if (m_delay_mode) {
                // A document without corners adds to what the edge already holds, but an unset
                // value is stored as it is, since it cannot be summed. In a corner the value
                // replaces the stored one.
                const bool add = !m_multicorner && is_set(value);
                // Under default delay type 0 a single value serves as both maximum and minimum;
                // otherwise the enclosing "max" or "min" decides.
                if (s_default_delay_type == 0) {
                    m_edge->set_or_add_delay(value, TDB_MAX, pair, add, corner);
                    m_edge->set_or_add_delay(value, TDB_MIN, pair, add, corner);
                } else {
                    m_edge->set_or_add_delay(value, m_maxmin, pair, add, corner);
                }
            } else {
                switch (pair) {
                    case TDB_RR:
                        m_spread.m_rr_spread = value;
                        break;
                    case TDB_RF:
                        m_spread.m_rf_spread = value;
                        break;
                    case TDB_FR:
                        m_spread.m_fr_spread = value;
                        break;
                    default:
                        m_spread.m_ff_spread = value;
                        break;
                }
            }
            return;
        }
        if (!m_delay_mode) {
            if (xml_equals_ignore_case(name, "psij") || xml_equals_ignore_case(name, "eol") ||
                xml_equals_ignore_case(name, "redundancy")) {
                // The spread is handed over when its group closes, then reset so that a transition
                // absent from the next group does not inherit this group's number.
                m_edge->set_min_max_spread_for_type(m_spread_type, m_spread, corner);
                m_spread = TDB_EDGE_MIN_MAX_SPREAD();
            } else if (xml_equals_ignore_case(name, "spreads")) {
                m_delay_mode = true;
            }
            return;
        }
        if (xml_equals_ignore_case(name, "rf_minmax_unate") || xml_equals_ignore_case(name, "rf_unate")) {
            m_edge = nullptr;
            m_reg_node = nullptr;
            // "rf_unate" has no "max" or "min" inside, so its values depend on this being back at
            // TDB_MAX after an earlier element ended in "min".
            m_maxmin = TDB_MAX;
            m_state = 0;
        }
        return;
    }
    if (m_state == 2) {
        const std::string text = exact_name(name);
        // Parameters are recognised by a case-sensitive prefix, so "ts" covers "tsu" and "tm"
        // covers "tmin". The legacy three are folded into edges, while the others are stored on
        // the register itself.
        const auto starts = [&](const char* prefix) { return text.rfind(prefix, 0) == 0; };
        if (starts("tco")) {
            set_legacy_microparam_delay(nl, m_reg_node, take_value(), LEGACY_TCO);
        } else if (starts("tch")) {
            m_reg_node->set_micro_delay(TDB_TCH, take_value(), corner);
        } else if (starts("tcl")) {
            m_reg_node->set_micro_delay(TDB_TCL, take_value(), corner);
        } else if (starts("ts")) {
            set_legacy_microparam_delay(nl, m_reg_node, take_value(), LEGACY_TSU);
        } else if (starts("th")) {
            set_legacy_microparam_delay(nl, m_reg_node, take_value(), LEGACY_TH);
        } else if (starts("tm")) {
            m_reg_node->set_micro_delay(TDB_TMIN, take_value(), corner);
        } else if (xml_equals_ignore_case(name, "micro_parameters")) {
            m_edge = nullptr;
            m_maxmin = TDB_MAX;
            m_state = 0;
        }
        return;
    }
    if (xml_equals_ignore_case(name, "corner")) {
        m_multicorner = true;
        // Hop delays in the document are relative to the fanin hop, so they can be summed up along
        // the tree only after the corner's last hop has been read.
        tdb_xml_compute_partial_sums(this, nl);
    } else if (xml_equals_ignore_case(name, "delays")) {
        // The switch waits for the end of the section because delays are stored through the
        // current corner; switching earlier would send later ones to the default corner.
        if (m_default_model.is_initialized()) nl->get_corner_mgr()->change_corner(m_default_model);
        finish();
    }
}

// ---------------------------------------------------------------- register constraints

XML_CONTENT_HANDLER* TDB_XML_LIBERTY_HANDLER::create(XML_CONTENT_HANDLER* parent) {
    auto* handler = new TDB_XML_LIBERTY_HANDLER;
    handler->adopt_parent(parent);
    return handler;
}

namespace {

// The four-delay view's positions: maximum rise, minimum rise, maximum fall, minimum fall.
enum VIEW_SLOT { MAX_RISE = 0, MIN_RISE = 1, MAX_FALL = 2, MIN_FALL = 3 };

// Maps a constraint's name to the delay it changes: m_slot indexes the four-delay view, and m_tco
// selects both how the edge is found and whether the value is added directly.
struct CONSTRAINT_TYPE {
    const char* m_name;
    bool m_tco;
    VIEW_SLOT m_slot;
};

constexpr CONSTRAINT_TYPE s_constraint_types[] = {
    {"tsu_max_rise", false, MAX_RISE}, {"tsu_max_fall", false, MAX_FALL}, {"th_min_rise", false, MIN_RISE},
    {"th_min_fall", false, MIN_FALL},  {"tco_min_rise", true, MIN_RISE},  {"tco_min_fall", true, MIN_FALL},
    {"tco_max_rise", true, MAX_RISE},  {"tco_max_fall", true, MAX_FALL},
};

// Finds the edge from source into owner, or null. A register or latch is searched type by type,
// and the first match wins, so an asynchronous or clock edge is preferred to a synchronous one
// from the same source.
TDB_EDGE* find_fanin_edge(const TDB_NETLIST* netlist, const TDB_NODE* owner, const TDB_NODE* source) {
    if (!owner->is_reg_or_latch())
        return owner->m_fanin_edges.find_edge_with_source(netlist, source, TDB_EDGE_FANIN_ANY);
    for (TDB_EDGE_FANIN_TYPE type : {TDB_EDGE_FANIN_ASYNCH, TDB_EDGE_FANIN_CLOCK, TDB_EDGE_FANIN_SYNCH})
        if (TDB_EDGE* edge = owner->m_fanin_edges.find_edge_with_source(netlist, source, type)) return edge;
    return nullptr;
}

}  // namespace

// Finds the edge a constraint belongs to by going through the registers that clk_node drives. For
// "tco" it is the edge from such a register to node; for the others it is the edge from node into
// such a register. The result is an edge id, and a constraint without an edge fails.
void TDB_XML_LIBERTY_HANDLER::read_legacy_liberty_constraint(const xercesc::Attributes& attrs, int& edge_id, int& value,
                                                             bool is_tco) {
    TDB_NETLIST* nl = netlist();
    const int node_id = int_attribute(attrs, u"node", -1);
    const int clk_node_id = int_attribute(attrs, u"clk_node", -1);
    TDB_NODE* node = live_node(node_id);
    TDB_NODE* clk_node = live_node(clk_node_id);
    // The caller's value is the fallback, so a missing attribute leaves it unchanged.
    value = int_attribute(attrs, u"value", value);
    if (node == nullptr) fail("node != 0: register_constraint node " + std::to_string(node_id) + " names no node");
    if (clk_node == nullptr)
        fail("clk_node != 0: register_constraint clk_node " + std::to_string(clk_node_id) + " names no node");
    TDB_EDGE* edge = nl->get_edge(clk_node->m_fanout_edges.m_first_edge);
    if (edge == nullptr)
        fail("edge != 0: register_constraint clk_node " + std::to_string(clk_node_id) + " has no fanout");
    TDB_EDGE* found = nullptr;
    // The search ends at the first hit. If clk_node drives 11 and 12 and a "tco" node 20 is fed by
    // 12, then 11 yields null and 12 yields the edge from 12 to 20.
    for (TDB_EDGE_ITER it(nl, clk_node->m_fanout_edges.m_first_edge, TDB_EDGE_FANIN_ANY, false);
         !it.at_end() && found == nullptr; ++it) {
        TDB_NODE* dst_node = live_node((*it)->get_dst_id());
        if (is_tco) {
            if (dst_node != nullptr) found = find_fanin_edge(nl, node, dst_node);
        } else {
            TDB_CHECK_IN("h/tdb_node_sys", dst_node != NULL, "dst_node != NULL");
            found = find_fanin_edge(nl, dst_node, node);
        }
    }
    edge = found;
    if (edge == nullptr)
        fail("edge != 0: no edge of register_constraint node " + std::to_string(node_id) + " from clk_node " +
             std::to_string(clk_node_id));
    edge_id = edge->m_id;
}

// Applies one "register_constraint" to its edge: it picks the table entry, finds the edge, loads
// its four delays, changes one slot and stores them again.
void TDB_XML_LIBERTY_HANDLER::start_element(const XMLCh* name, const xercesc::Attributes& attrs) {
    if (!xml_equals_ignore_case(name, "register_constraint")) return;
    TDB_NETLIST* nl = netlist();
    TDB_CORNER* corner = nl->get_current_internal_corner();
    const std::string type = text_attribute(attrs, u"type");
    const CONSTRAINT_TYPE* selected = nullptr;
    const std::u16string wide(type.begin(), type.end());
    for (const CONSTRAINT_TYPE& entry : s_constraint_types)
        if (xml_equals_ignore_case(wide.c_str(), entry.m_name)) selected = &entry;
    if (selected == nullptr) fail("Unrecognized micro-parameter type: " + type + ". Expected tco or tsu or th.");
    int edge_id = -1;
    int value = 0;
    read_legacy_liberty_constraint(attrs, edge_id, value, selected->m_tco);
    TDB_EDGE* edge = nl->get_edge(edge_id);
    TDB_CHECK(edge != 0, "edge != 0");
    // The first constraint on an interconnect edge turns it into a cell edge and levels its
    // minimum delays to the maximum. The flag then keeps a later constraint from levelling again,
    // which would wipe out a minimum changed in between.
    if (!edge->test_flags(TDB_EDGE_CELL_FLAG)) {
        edge->set_flags(TDB_EDGE_CELL_FLAG);
        for (TDB_DELAY_EDGE pair : {TDB_RR, TDB_RF, TDB_FR, TDB_FF}) copy_max_to_minmax(*edge, pair, corner);
    }
    int view[4];
    edge->get_4_delays(view[MAX_RISE], view[MIN_RISE], view[MAX_FALL], view[MIN_FALL], corner);
    // An unset delay, or an unset value, is replaced by the value; otherwise the two are added.
    const auto change = [&](int& delay) { delay = is_set(delay) && is_set(value) ? delay + value : value; };
    if (selected->m_tco) {
        change(view[selected->m_slot]);
    } else {
        const int h = hold_reduction();
        // On edges that are not positive unate the rise and fall slots trade places for the change
        // and are traded back before storing.
        const bool exchange = edge->get_unateness() != CDB_POS_UNATE;
        if (exchange) {
            std::swap(view[MAX_RISE], view[MAX_FALL]);
            std::swap(view[MIN_RISE], view[MIN_FALL]);
        }
        // Minimum delays are negated so that one addition serves both kinds of slot, then turned
        // back with the hold reduction. A minimum of 100 with value 40 and h 5 goes to -100, -60
        // and 65. An unset one becomes 40 and then -35.
        for (int slot : {MIN_RISE, MIN_FALL})
            if (is_set(view[slot])) view[slot] = -view[slot];
        change(view[selected->m_slot]);
        for (int slot : {MIN_RISE, MIN_FALL})
            if (is_set(view[slot])) view[slot] = h - view[slot];
        if (exchange) {
            std::swap(view[MAX_RISE], view[MAX_FALL]);
            std::swap(view[MIN_RISE], view[MIN_FALL]);
        }
    }
    edge->set_4_delays(view[MAX_RISE], view[MIN_RISE], view[MAX_FALL], view[MIN_FALL], corner);
}

void TDB_XML_LIBERTY_HANDLER::end_element(const XMLCh* name) {
    if (xml_equals_ignore_case(name, "register_constraints")) finish();
}
