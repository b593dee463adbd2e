// The timing netlist's XML reader: the entry point, the shared reader state
// and the sections up to the delays (see tdb_xml_reader.h).
#include "tsm/tdb/tdb_xml_reader.h"

#include "platform/gen/gen_number.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dstr.h"
#include "platform/gen/ktl_profiler.h"
#include "platform/mem/mem_initializer.h"
#include "tsm/tdb/tdb_check.h"
#include "platform/msg/velmora_error.h"
#include "platform/tcl/atcl.h"
#include "tsm/tdb/tdb_jitter_info.h"
#include "tsm/tdb/tdb_netlist.h"
#include "tsm/tdb/tdb_pll_clock_info.h"
#include "tsm/tdb/tdb_re_hop_delays.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// Reads a timing netlist from XML into a netlist the caller supplies. The entry point gives the
// parser a table of section names, and a new handler takes over each section, writes its elements
// into the netlist, and at the closing tag returns control to its parent and deletes itself.
// Handlers share the current netlist and the re_hop maps through static members, set up and
// cleared for each parse, so two parses must not overlap. Sections depend on earlier ones: a net
// needs its nodes and its re_hop to have been read. When reading fails, the netlist is put back
// from a copy.
#define TDB_SOURCE_UNIT "tsm/tdb/tdb_xml_parser"

namespace {

MEM_INITIALIZER s_mem_initializer("TDB");

// Ids every document may name, however small: stores for 65536 ids cost a
// few MB.
constexpr int s_min_id_limit = 1 << 16;
// The longest text of one element.
constexpr std::size_t s_max_text_bytes = std::size_t(1) << 20;

// The error a failed read posts: file, line and what went wrong.
const VELMORA_ERRC& tdb_xml_read_errc() {
    // Allocated once and never destroyed, so the code stays usable even while other static objects
    // are being torn down.
    static const auto* s_code =
        new VELMORA_ERRC(21201, "Can't read the timing netlist XML file %1!s! at line %2!s! -- %3!s!/ETDB_XML_READ");
    return *s_code;
}

// The numeric prefix of a text as "%d" / "%u" / "%f" read it; false when the
// text does not start with a number, or with one that no 32-bit integer holds
// (the conversion's overflow has no defined value).
bool scan_int(const char* text, int& value) {
    // Parsing in 64 bits lets the range test see values that 32 bits can't hold: "3000000000" is
    // refused, while "12abc" gives 12. On failure `value` is untouched, and the attribute readers
    // count on that for their defaults.
    const GEN_NUMBER<long long> n = gen_parse_number<long long>(text, gen_number_rules_strtol());
    const long long v = n.m_value;
    if (n.m_used == 0 || n.m_status == GEN_NUMBER_STATUS::OUT_OF_RANGE || v < INT32_MIN || v > INT32_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

// "4294967295" and "-1" alike give -1.
bool scan_unsigned(const char* text, int& value) {
    const GEN_NUMBER<long long> n = gen_parse_number<long long>(text, gen_number_rules_strtol());
    const long long v = n.m_value;
    if (n.m_used == 0 || n.m_status == GEN_NUMBER_STATUS::OUT_OF_RANGE || v < INT32_MIN ||
        v > static_cast<long long>(UINT32_MAX))
        return false;
    // Going through the unsigned type keeps the 32-bit pattern, so "2147483648" becomes
    // -2147483648.
    value = static_cast<int>(static_cast<std::uint32_t>(v));
    return true;
}

bool scan_float(const char* text, float& value) {
    const GEN_NUMBER<float> n = gen_parse_number<float>(text, gen_number_rules_strtod());
    if (n.m_used == 0) return false;
    value = n.m_value;
    return true;
}

}  // namespace

// ---------------------------------------------------------------- shared state

TDB_NETLIST* TDB_XML_CONTENT_HANDLER::s_netlist = nullptr;
// Maps a re_hop id of the document to the index of the hop created for it and the document id of
// its fan-in hop. Ids are read as unsigned but kept as int, so 4294967295 is stored as -1.
std::map<int, TDB_RE_HOP_ID_PAIR> TDB_XML_CONTENT_HANDLER::s_re_hop_map;
// Keyed by the created hop index, unlike s_re_hop_map, which is keyed by the document's id.
std::map<int, CDB_UNATENESS_ENUM> TDB_XML_CONTENT_HANDLER::s_re_hop_unateness_map;
// 0 stands for "rf_unate" and 1 for "rf_minmax_unate", as set by the global section.
std::int32_t TDB_XML_CONTENT_HANDLER::s_default_delay_type = 0;
std::int32_t TDB_XML_CONTENT_HANDLER::s_is_dat_wc_xtalk_disabled = 0;

void TDB_XML_CONTENT_HANDLER::clear_statics() {
    s_re_hop_map.clear();
    s_re_hop_unateness_map.clear();
}

// Turns an id from the document into a node, or null if it is negative or beyond the id space. The
// range is tested first, so get_node isn't called with an id outside it.
TDB_NODE* TDB_XML_CONTENT_HANDLER::live_node(int id) {
    if (s_netlist == nullptr || id < 0 || id >= s_netlist->get_node_id_space()) return nullptr;
    return s_netlist->get_node(id);
}

// Returns the node that already has this id, or else creates it; type, info and cell matter only
// when it is created. Takes ownership of `info` on entry, so it is freed both when an existing
// node is returned and when a check throws.
TDB_NODE* TDB_XML_CONTENT_HANDLER::find_or_create_node(TDB_NODE_OBJ_TYPE type, TDB_NODE_INFO* info, int cell_id,
                                                       bool use_id, int id) {
    std::unique_ptr<TDB_NODE_INFO> owned(info);
    if (TDB_NODE* node = live_node(id)) return node;
    // live_node returns null for a negative id too, so such an id gets this far and is reported
    // here instead of reaching the node store.
    if (use_id) {
        if (id < 0) fail("id >= 0: node id " + std::to_string(id) + " is negative");
        check_id_limit("node", id);
    }
    return netlist()->create_node(type, owned.release(), cell_id, use_id, id);
}

// Callers run this before building the object that takes the name, so an unusable name ends in a
// message that says which element it came from.
void TDB_XML_CONTENT_HANDLER::check_instance_name(const char* what, const std::string& name) {
    if (tdb_find_or_create_iname_or_null(netlist(), name.c_str()) == nullptr)
        fail("iname != 0: " + std::string(what) + " \"" + name + "\" is no instance name (a level of it is empty)");
}

// The limit grows with the document but has a floor: 10000 bytes still allow ids below 65536, and
// 5000000 bytes allow ids below 5000000. One large id in a small document therefore can't make the
// id-indexed stores huge.
int TDB_XML_CONTENT_HANDLER::id_limit() const {
    return static_cast<int>(std::clamp<std::size_t>(document_bytes(), s_min_id_limit, INT_MAX));
}

// Negative ids pass this test, so callers check the sign themselves.
void TDB_XML_CONTENT_HANDLER::check_id_limit(const char* what, int id) {
    if (id < id_limit()) return;
    fail(std::string(what) + " id " + std::to_string(id) + " is more than a document of " +
         std::to_string(document_bytes()) + " bytes can hold (ids below " + std::to_string(id_limit()) + ")");
}

void TDB_XML_CONTENT_HANDLER::append_text(std::string& text, const char* chars, std::size_t length) {
    // Written as a subtraction so that a huge length can't overflow a sum, with the minimum
    // keeping it from going below zero. With 1048570 bytes held, 6 more are accepted and 7 are
    // not.
    if (length > s_max_text_bytes - std::min(text.size(), s_max_text_bytes))
        fail("element text longer than " + std::to_string(s_max_text_bytes) + " bytes");
    text.append(chars, length);
}

// The pointer is set only while a parse is running, so handlers can't use it before or after one.
TDB_NETLIST* TDB_XML_CONTENT_HANDLER::netlist() {
    TDB_CHECK(s_netlist != 0, "s_netlist != 0");
    return s_netlist;
}

// The handler is gone after this call. Callers must not touch a member afterwards, and only
// handlers made with new may call it.
void TDB_XML_CONTENT_HANDLER::finish() {
    return_to_parent();
    delete this;
}

// `value` is the default: a missing attribute, or text that doesn't start with a number in range,
// returns it unchanged.
int TDB_XML_CONTENT_HANDLER::int_attribute(const xercesc::Attributes& attrs, const XMLCh* name, int value) {
    scan_int(get_attribute_value(attrs, name, m_buffer), value);
    return value;
}

int TDB_XML_CONTENT_HANDLER::unsigned_attribute(const xercesc::Attributes& attrs, const XMLCh* name, int value) {
    scan_unsigned(get_attribute_value(attrs, name, m_buffer), value);
    return value;
}

float TDB_XML_CONTENT_HANDLER::float_attribute(const xercesc::Attributes& attrs, const XMLCh* name, float value) {
    scan_float(get_attribute_value(attrs, name, m_buffer), value);
    return value;
}

// Returns a copy, because later lookups go through the same m_buffer.
std::string TDB_XML_CONTENT_HANDLER::text_attribute(const xercesc::Attributes& attrs, const XMLCh* name) {
    return get_attribute_value(attrs, name, m_buffer);
}

// Adds the direction flags to those the node already has and clears none. An empty or missing
// direction is an error.
void TDB_XML_CONTENT_HANDLER::apply_direction(TDB_NODE* node, const xercesc::Attributes& attrs) {
    const std::string direction = text_attribute(attrs, u"direction");
    // Only the document's text is lowered, so the literals passed in must be lower case. The
    // length is compared first, which keeps "input" from matching "in".
    const auto is = [&](std::string_view literal) {
        if (direction.size() != literal.size()) return false;
        for (std::size_t i = 0; i < literal.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(direction[i])) != literal[i]) return false;
        return true;
    };
    if (is("in")) {
        node->set_flags(TDB_INPUT_FLAG);
    } else if (is("out")) {
        node->set_flags(TDB_OUTPUT_FLAG);
    } else if (is("bidir")) {
        node->set_flags(TDB_INPUT_FLAG | TDB_OUTPUT_FLAG);
    } else {
        fail("Unexpected direction value: \"" + direction + "\"");
    }
}

// ---------------------------------------------------------------- global

XML_CONTENT_HANDLER* TDB_XML_GLOBAL_DATA_HANDLER::create(XML_CONTENT_HANDLER* parent) {
    // Handlers have to come from new, since finish() deletes them. The create functions below
    // follow the same pattern.
    auto* handler = new TDB_XML_GLOBAL_DATA_HANDLER;
    handler->adopt_parent(parent);
    return handler;
}

// Each child's text is its own: indentation before a child does not lead its value.
void TDB_XML_GLOBAL_DATA_HANDLER::start_element(const XMLCh*, const xercesc::Attributes&) { m_text.clear(); }

// Values are gathered as the child elements close and reach the netlist only when the global
// element itself closes, so their order within the section doesn't matter.
void TDB_XML_GLOBAL_DATA_HANDLER::end_element(const XMLCh* name) {
    if (xml_equals_ignore_case(name, "name")) {
        m_name = m_text;
    } else if (xml_equals_ignore_case(name, "device")) {
        m_device_name = m_text;
    } else if (xml_equals_ignore_case(name, "family")) {
        m_family_name = m_text;
    } else if (xml_equals_ignore_case(name, "is_dat_wc_xtalk_disabled")) {
        scan_int(m_text.c_str(), s_is_dat_wc_xtalk_disabled);
    } else if (xml_equals_ignore_case(name, "default_delay_type")) {
        // xml_equals_ignore_case takes wide text, so the bytes are widened one by one, which is
        // enough to compare with ASCII words. Any other word leaves the type as it was.
        std::u16string wide(m_text.begin(), m_text.end());
        if (xml_equals_ignore_case(wide.c_str(), "rf_unate")) s_default_delay_type = 0;
        if (xml_equals_ignore_case(wide.c_str(), "rf_minmax_unate")) s_default_delay_type = 1;
    } else if (xml_equals_ignore_case(name, "global")) {
        TDB_NETLIST* nl = netlist();
        nl->m_device_name = m_device_name;
        nl->set_dev_family_enum(dstr_get_dev_family_enum_by_string(m_family_name));
        nl->m_disable_wc_xtalk_in_dat = s_is_dat_wc_xtalk_disabled != 0;
        finish();
        // This return is needed: finish() has deleted the handler, and the clear at the end of the
        // method would touch a dead member.
        return;
    } else {
        return;
    }
    m_text.clear();
}

// ---------------------------------------------------------------- partitions

XML_CONTENT_HANDLER* TDB_XML_PARTITIONS_HANDLER::create(XML_CONTENT_HANDLER* parent) {
    auto* handler = new TDB_XML_PARTITIONS_HANDLER;
    handler->adopt_parent(parent);
    return handler;
}

// The contents of the section are ignored; the handler is there to consume them until the closing
// tag.
void TDB_XML_PARTITIONS_HANDLER::start_element(const XMLCh*, const xercesc::Attributes&) {}

void TDB_XML_PARTITIONS_HANDLER::end_element(const XMLCh* name) {
    if (xml_equals_ignore_case(name, "partitions")) finish();
}

// ---------------------------------------------------------------- cell

XML_CONTENT_HANDLER* TDB_XML_CELL_HANDLER::create(XML_CONTENT_HANDLER* parent) {
    auto* handler = new TDB_XML_CELL_HANDLER;
    handler->adopt_parent(parent);
    return handler;
}

// The cell tag comes here first and sets m_cell; its pins, ports and registers are then attached
// to that cell. Name, flags and id are read up front because the elements share them.
void TDB_XML_CELL_HANDLER::start_element(const XMLCh* name, const xercesc::Attributes& attrs) {
    const std::string text = text_attribute(attrs, u"name");
    int flags = 0;
    const bool has_flags = scan_unsigned(get_attribute_value(attrs, u"flags", m_buffer), flags);
    const int id = int_attribute(attrs, u"id", -1);
    TDB_NETLIST* nl = netlist();

    if (xml_equals_ignore_case(name, "cell")) {
        // A negative slot or a slot taken already would corrupt the cell table.
        if (id < -1) fail("cell id " + std::to_string(id) + " is negative");
        // -1 is what int_attribute returns for a missing or unreadable id, hence the separate
        // message.
        if (id == -1) fail("cell->get_cell_id() != -1: the cell has no id");
        check_id_limit("cell", id);
        if (nl->get_cell_from_cell_id(id) != nullptr) fail("cell id " + std::to_string(id) + " is used twice");
        check_instance_name("cell name", text);
        std::string cell_name = text;
        auto* cell = new TDB_NETLIST_CELL(nl, cell_name);
        cell->set_cell_id(id);
        // Until insert_cell succeeds the cell belongs to this method, so it is deleted if the
        // insertion throws. m_cell is set only after that and never points to a deleted cell.
        try {
            nl->insert_cell(cell);
        } catch (...) {
            delete cell;
            throw;
        }
        m_cell = cell;
        return;
    }
    // Without a cell there is nothing to attach a node to, so the element is passed over.
    if (m_cell == nullptr) return;
    const int cell_id = m_cell->get_cell_id();
    if (xml_equals_ignore_case(name, "ipin")) {
        TDB_NODE* node =
            find_or_create_node(TDB_NODE_OBJ_COMB, new TDB_ASCII_IPIN_INFO(text.c_str()), cell_id, true, id);
        if (has_flags && flags != 0) node->set_flags(static_cast<std::uint32_t>(flags));
        // Set after the document's flags, so an input pin carries this flag whether or not the
        // document listed it.
        node->set_flags(TDB_IPIN_FLAG);
        m_cell->append_input_node(node->m_id);
    } else if (xml_equals_ignore_case(name, "opin")) {
        const std::string net_name = text_attribute(attrs, u"net_name");
        // For an output pin the net name is what gets checked as an instance name, not the name of
        // the pin.
        check_instance_name("opin net_name", net_name);
        TDB_NODE* node = find_or_create_node(
            TDB_NODE_OBJ_COMB, new TDB_ASCII_OPIN_INFO(nl, text.c_str(), net_name.c_str()), cell_id, true, id);
        if (has_flags && flags != 0) node->set_flags(static_cast<std::uint32_t>(flags));
        m_cell->append_output_node(node->m_id);
    } else if (xml_equals_ignore_case(name, "buried")) {
        check_instance_name("buried name", text);
        TDB_NODE* node =
            find_or_create_node(TDB_NODE_OBJ_COMB, new TDB_ASCII_BURIED_INFO(nl, text.c_str()), cell_id, true, id);
        m_cell->add_node_to_cell(nl, node->m_id);
    } else if (xml_equals_ignore_case(name, "port")) {
        check_instance_name("port name", text);
        TDB_NODE* node =
            find_or_create_node(TDB_NODE_OBJ_PIN, new TDB_ASCII_BURIED_INFO(nl, text.c_str()), cell_id, true, id);
        apply_direction(node, attrs);
        m_cell->add_node_to_cell(nl, node->m_id);
    } else if (xml_equals_ignore_case(name, "reg") || xml_equals_ignore_case(name, "latch")) {
        check_instance_name("register name", text);
        TDB_NODE* node =
            find_or_create_node(TDB_NODE_OBJ_REG, new TDB_ASCII_BURIED_INFO(nl, text.c_str()), cell_id, true, id);
        if (xml_equals_ignore_case(name, "latch")) {
            // A latch is created as a register object, so the register flag has to go before the
            // latch flag is set. Code that tests for a register first, such as the fan-in trace,
            // would otherwise treat it as a register.
            node->clear_flags(TDB_REG_FLAG | 0x400000u);
            node->set_flags(TDB_LATCH_FLAG);
        }
        m_cell->add_node_to_cell(nl, node->m_id);
    }
}

void TDB_XML_CELL_HANDLER::end_element(const XMLCh* name) {
    if (xml_equals_ignore_case(name, "cell")) finish();
}

// ---------------------------------------------------------------- ports

XML_CONTENT_HANDLER* TDB_XML_PORTS_HANDLER::create(XML_CONTENT_HANDLER* parent) {
    auto* handler = new TDB_XML_PORTS_HANDLER;
    handler->adopt_parent(parent);
    return handler;
}

// Reads the ports that belong to no cell, hence the cell id of -1. They take their direction from
// the same attribute as ports inside a cell.
void TDB_XML_PORTS_HANDLER::start_element(const XMLCh* name, const xercesc::Attributes& attrs) {
    if (!xml_equals_ignore_case(name, "port")) return;
    const std::string text = text_attribute(attrs, u"name");
    const int id = int_attribute(attrs, u"id", -1);
    check_instance_name("port name", text);
    TDB_NODE* node =
        find_or_create_node(TDB_NODE_OBJ_PIN, new TDB_ASCII_BURIED_INFO(netlist(), text.c_str()), -1, true, id);
    apply_direction(node, attrs);
}

void TDB_XML_PORTS_HANDLER::end_element(const XMLCh* name) {
    if (xml_equals_ignore_case(name, "ports")) finish();
}

// ---------------------------------------------------------------- nets

XML_CONTENT_HANDLER* TDB_XML_NETS_HANDLER::create(XML_CONTENT_HANDLER* parent) {
    auto* handler = new TDB_XML_NETS_HANDLER;
    handler->adopt_parent(parent);
    return handler;
}

// Makes one edge between two existing nodes. Ends, id and re_hop are checked before the edge is
// created, so a faulty net fails without leaving a half-made edge.
void TDB_XML_NETS_HANDLER::start_element(const XMLCh* name, const xercesc::Attributes& attrs) {
    if (!xml_equals_ignore_case(name, "net")) return;
    const int id = int_attribute(attrs, u"id", -1);
    const int src_id = int_attribute(attrs, u"src", -1);
    const int dst_id = int_attribute(attrs, u"dst", -1);
    const std::string type_text = text_attribute(attrs, u"type");
    std::u16string type(type_text.begin(), type_text.end());
    // A missing or unknown type counts as synchronous.
    TDB_EDGE_FANIN_TYPE type_value = TDB_EDGE_FANIN_SYNCH;
    if (xml_equals_ignore_case(type.c_str(), "clock")) type_value = TDB_EDGE_FANIN_CLOCK;
    if (xml_equals_ignore_case(type.c_str(), "asynch")) type_value = TDB_EDGE_FANIN_ASYNCH;

    const std::string net = "net " + std::to_string(id);
    // Both ends must have been created by now, so the sections that make nodes have to come before
    // the nets.
    TDB_NODE* source = live_node(src_id);
    if (source == nullptr) fail("source != 0: " + net + " src " + std::to_string(src_id) + " names no node");
    TDB_NODE* dest = live_node(dst_id);
    if (dest == nullptr) fail("dest != 0: " + net + " dst " + std::to_string(dst_id) + " names no node");
    // -1 takes the next free id.
    if (id < -1) fail("id >= 0: " + net + " has a negative id");
    check_id_limit("net", id);
    if (netlist()->get_edge(id) != nullptr) fail(net + " is used twice");
    // The hop is checked before the edge is made.
    const std::string hop_text = text_attribute(attrs, u"re_hop_id");
    int re_hop_id = -1;
    // An empty text and "-1" both mean that the net has no re_hop.
    const bool has_hop = !hop_text.empty() && hop_text != "-1";
    if (has_hop) {
        scan_unsigned(hop_text.c_str(), re_hop_id);
        if (s_re_hop_map.count(re_hop_id) == 0)
            fail("s_re_hop_map.count(re_hop_id): " + net + " re_hop_id " + hop_text + " names no re_hop");
    }
    TDB_EDGE* edge = netlist()->create_edge_internal(source, dest, type_value, id);
    TDB_CHECK(edge, "edge");
    // The id was found in the map above, so the subscript adds no entry. What is passed on is the
    // created hop index, not the document's id.
    if (has_hop) netlist()->override_re_hop_for_ic_edge(edge, s_re_hop_map[re_hop_id].first);
    int flags = 0;
    // The mask drops bits 14, 15, 16, 19 and 20 of the document's value, so a document can't set
    // those flags on an edge; other bits pass through.
    if (scan_unsigned(get_attribute_value(attrs, u"flags", m_buffer), flags))
        edge->set_flags(static_cast<std::uint32_t>(flags) & 0xFFE63FFFu);
}

void TDB_XML_NETS_HANDLER::end_element(const XMLCh* name) {
    if (xml_equals_ignore_case(name, "nets")) finish();
}

// ---------------------------------------------------------------- re_hops

XML_CONTENT_HANDLER* TDB_XML_RE_HOPS_HANDLER::create(XML_CONTENT_HANDLER* parent) {
    auto* handler = new TDB_XML_RE_HOPS_HANDLER;
    handler->adopt_parent(parent);
    return handler;
}

void TDB_XML_RE_HOPS_HANDLER::start_element(const XMLCh* name, const xercesc::Attributes& attrs) {
    if (xml_equals_ignore_case(name, "multicorner")) {
        // From here on the hops' delay attributes are not read, and no partial sums are computed
        // at the end of the section. The element must therefore come before the re_hops it applies
        // to.
        m_multicorner = true;
        return;
    }
    if (!xml_equals_ignore_case(name, "re_hop")) return;
    TDB_NETLIST* nl = netlist();
    const int id = unsigned_attribute(attrs, u"id", -1);
    const int gid = unsigned_attribute(attrs, u"gid", 0);
    // An absent unateness means positive. Unlike the tag names, these words must match in case.
    const std::string str_value = text_attribute(attrs, u"unateness");
    CDB_UNATENESS_ENUM unateness = CDB_POS_UNATE;
    if (str_value == "neg") {
        unateness = CDB_NEG_UNATE;
    } else if (!(str_value == "pos" || str_value == "")) {
        fail("str_value == \"pos\" || str_value == \"\": re_hop unateness \"" + str_value + "\"");
    }
    const std::string fanin_text = text_attribute(attrs, u"fanin_id");
    int fanin_id = -1;
    if (!fanin_text.empty() && fanin_text != "-1") scan_unsigned(fanin_text.c_str(), fanin_id);
    // Created without a parent, because the fan-in hop may come later in the document; link_hops
    // sets the parents once the section is complete.
    const int hop = nl->m_re_hop_mgr->create_re_hop(static_cast<unsigned>(gid), unateness, TDB_ILLEGAL_ID);
    if (!m_multicorner)
        tdb_xml_parse_re_hop_delay_attributes(this, attrs, &nl->get_re_hop_delays(nullptr), hop, unateness);
    // If an id appears twice, it names the later hop from then on.
    s_re_hop_map[id] = TDB_RE_HOP_ID_PAIR(hop, fanin_id);
    s_re_hop_unateness_map[hop] = unateness;
}

// Turns the fan-in ids into parent links in two passes. The first looks for chains that run back
// into themselves, the second moves the hops, so a document with such a loop fails before any link
// has changed.
void TDB_XML_RE_HOPS_HANDLER::link_hops() {
    TDB_RE_HOP_MANAGER& re_hops = *netlist()->m_re_hop_mgr;
    const TDB_RE_HOP_MANAGER::FOREST& forest = re_hops.get_forest();
    // The created index of a hop's fanin hop; -1 for none, for a fanin id
    // that names no hop (looked up without adding an entry that later walks
    // would meet) and for a hop that is its own fanin.
    const auto fanin_of = [&](int hop, int fanin_id) {
        if (fanin_id == -1) return TDB_ILLEGAL_ID;
        const auto fanin = s_re_hop_map.find(fanin_id);
        if (fanin == s_re_hop_map.end() || fanin->second.first == hop) return TDB_ILLEGAL_ID;
        return fanin->second.first;
    };
    // Every hop has one fanin, so the links form a forest unless a chain of
    // fanins comes back to itself. Each chain is followed once: hops on the
    // chain being followed are "on path", those whose chain ended are "done".
    enum : std::uint8_t { UNSEEN, ON_PATH, DONE };
    // Indexed by created hop index, which is why the size comes from the forest and not from the
    // map.
    std::vector<std::uint8_t> colour(static_cast<std::size_t>(std::max(forest.num_node_ids(), 0)), UNSEEN);
    std::vector<const std::pair<const int, TDB_RE_HOP_ID_PAIR>*> path;
    for (const auto& start : s_re_hop_map) {
        // With fan-ins 1 to 2 and 2 to 3, the walk from 1 marks all three hops done, and the walks
        // from 2 and 3 stop at once; each hop is expanded only once in total. With 1 to 2 and 2 to
        // 1, the walk meets 1 again while it is on the path.
        for (const auto* at = &start; at != nullptr;) {
            const auto [hop, fanin_id] = at->second;
            std::uint8_t& state = colour[static_cast<std::size_t>(hop)];
            if (state == DONE) break;
            if (state == ON_PATH) {
                // The last hop on the path is the one whose fan-in closes the loop. In the loop of
                // 1 and 2 started from 1, the message names re_hop 2 and fanin_id 1. The casts
                // print ids as unsigned, as the document writes them.
                const int document_id = path.back()->first;
                fail("re_hop " + std::to_string(static_cast<unsigned>(document_id)) +
                     " is its own fanin through fanin_id " +
                     std::to_string(static_cast<unsigned>(path.back()->second.second)));
            }
            state = ON_PATH;
            path.push_back(at);
            // Pointers into the map stay valid during the walk, because nothing is inserted into
            // it or erased from it here.
            at = fanin_of(hop, fanin_id) == TDB_ILLEGAL_ID ? nullptr : &*s_re_hop_map.find(fanin_id);
        }
        for (const auto* on_path : path) colour[static_cast<std::size_t>(on_path->second.first)] = DONE;
        path.clear();
    }
    for (const auto& [document_id, entry] : s_re_hop_map) {
        const auto [hop, fanin_id] = entry;
        const int parent = fanin_of(hop, fanin_id);
        // A hop without a usable fan-in stays a root, and one that is already under the right
        // parent is not moved again.
        if (parent == TDB_ILLEGAL_ID || parent == forest.get_parent(hop)) continue;
        re_hops.m_re_hops.move_tree_under(parent, hop);
    }
}

// Checks that the delays the sums need are there before computing them, so a gap in the document
// gives a message naming the re_hop. Parents must already be linked, as only hops with a parent
// are checked.
void tdb_xml_compute_partial_sums(TDB_XML_CONTENT_HANDLER* handler, TDB_NETLIST* netlist) {
    TDB_RE_HOP_MANAGER& re_hops = *netlist->m_re_hop_mgr;
    TDB_RE_HOP_DELAYS& delays = netlist->get_re_hop_delays(nullptr);
    const TDB_RE_HOP_MANAGER::FOREST& forest = re_hops.get_forest();
    // The sums read the delays of every linked hop and of its parent.
    for (const auto& [document_id, entry] : TDB_XML_CONTENT_HANDLER::s_re_hop_map) {
        const int hop = entry.first;
        const int parent = forest.get_parent(hop);
        if (parent == TDB_ILLEGAL_ID) continue;
        const bool own = delays.has_re_hop(hop);
        // If the hop itself has no delays the message gives its own id; if only the parent lacks
        // them it gives the fan-in id, which is the parent's id in the document.
        if (!own || !delays.has_re_hop(parent))
            handler->fail("has_re_hop(id): re_hop " +
                          std::to_string(static_cast<unsigned>(own ? entry.second : document_id)) +
                          " has no delays in the corner");
    }
    re_hops.compute_partial_sums(delays);
}

void TDB_XML_RE_HOPS_HANDLER::end_element(const XMLCh* name) {
    if (!xml_equals_ignore_case(name, "re_hops")) return;
    TDB_NETLIST* nl = netlist();
    // The links come first because the partial sums follow the parents. finish() has to be last,
    // since it deletes this handler.
    link_hops();
    if (!m_multicorner) tdb_xml_compute_partial_sums(this, nl);
    finish();
}

// ---------------------------------------------------------------- hop delay attributes

namespace {

// Two attributes that are read together and stored as one pair under one spread type.
struct HOP_SPREAD_GROUP {
    const char16_t* m_first;
    const char16_t* m_second;
    TDB_MIN_MAX_SPREAD_TYPE m_type;
    // Set for values that are multiplied by 1e-12 when stored; the redundancy repair pair is
    // stored as written.
    bool m_scaled;
};

constexpr HOP_SPREAD_GROUP s_hop_spread_groups[] = {
    {u"psij_rise_spread", u"psij_fall_spread", TDB_MIN_MAX_SPREAD_PSIJ, true},
    {u"eol_rise_spread", u"eol_fall_spread", TDB_MIN_MAX_SPREAD_EOL, true},
    {u"redundancy_rise_spread", u"redundancy_fall_spread", TDB_MIN_MAX_SPREAD_REDUNDANCY, true},
    {u"redundancy_repair_region", u"redundancy_row", TDB_MIN_MAX_SPREAD_REDUNDANCY_REPAIR, false},
    {u"wire_odv_rise_spread", u"wire_odv_fall_spread", TDB_MIN_MAX_SPREAD_WIRE_ODV, true},
    {u"cell_odv_rise_spread", u"cell_odv_fall_spread", TDB_MIN_MAX_SPREAD_CELL_ODV, true},
};

}  // namespace

// Stores a hop's four delays and its optional spreads in `delays`. The four delays default to zero
// when absent, while a spread with no attribute is not stored.
void tdb_xml_parse_re_hop_delay_attributes(TDB_XML_CONTENT_HANDLER* handler, const xercesc::Attributes& attrs,
                                           TDB_RE_HOP_DELAYS* delays, int hop, CDB_UNATENESS_ENUM /*unateness*/) {
    if (hop < 0) handler->fail("hop index " + std::to_string(hop) + " is negative");
    XML_BUFFER buffer;
    // Returns whether the attribute has text, not whether the text is a number: unreadable text
    // counts as present with the value 0.
    const auto value_of = [&](const XMLCh* name, float& value) {
        value = 0.0f;
        const char* text = handler->get_attribute_value(attrs, name, buffer);
        const bool present = *text != 0;
        scan_float(text, value);
        return present;
    };
    float max_rise, max_fall, min_rise, min_fall;
    value_of(u"max_rise", max_rise);
    value_of(u"max_fall", max_fall);
    value_of(u"min_rise", min_rise);
    value_of(u"min_fall", min_fall);
    // The record has to exist before the lookup below, whose result is used without a test.
    delays->populate_re_hop(hop);
    if (!delays->has_re_hop(hop)) TDB_FAIL("has_re_hop(id)");
    TDB_RE_HOP_DELAYS::RE_DELAY& record = *delays->m_re_delays.find(hop);
    // The document's numbers are scaled by 1e-12, so 250 is stored as 2.5e-10.
    record.m_max_rise_delay = max_rise * 1e-12f;
    record.m_max_fall_delay = max_fall * 1e-12f;
    record.m_min_rise_delay = min_rise * 1e-12f;
    record.m_min_fall_delay = min_fall * 1e-12f;

    for (const HOP_SPREAD_GROUP& group : s_hop_spread_groups) {
        float rise = 0.0f, fall = 0.0f;
        // The first attribute decides for the group: without it the second is ignored, and with it
        // the second is required.
        if (!value_of(group.m_first, rise)) continue;
        const bool str_value_present = value_of(group.m_second, fall);
        if (!str_value_present) {
            // Copied into a string because the next transcode call reuses the same buffer.
            const std::string first = buffer.transcode(group.m_first);
            handler->fail("!str_value.empty(): " + first + " without " + buffer.transcode(group.m_second));
        }
        if (group.m_scaled) {
            rise *= 1e-12f;
            fall *= 1e-12f;
        }
        delays->set_min_max_spread_for_type(hop, group.m_type, {rise, fall});
    }
    float value = 0.0f;
    if (value_of(u"seam_wire_type", value))
        delays->set_min_max_spread_for_type(hop, TDB_MIN_MAX_SPREAD_SEAM_WIRE_TYPE, {value, 0.0f});
    float sector_id = 0.0f;
    // Read before sector_wire_type, which stores the sector id as its second value. With id 7 and
    // wire type 3 the pairs are {1, 7} and {3, 7}; without an id only {3, -1} is stored.
    const bool has_sector_id = value_of(u"odv_sector_id", sector_id);
    if (has_sector_id) delays->set_min_max_spread_for_type(hop, TDB_MIN_MAX_SPREAD_ODV_SECTOR_ID, {1.0f, sector_id});
    if (value_of(u"sector_wire_type", value))
        delays->set_min_max_spread_for_type(hop, TDB_MIN_MAX_SPREAD_SECTOR_WIRE_TYPE,
                                            {value, has_sector_id ? sector_id : -1.0f});
}

// ---------------------------------------------------------------- pll_clock_info

XML_CONTENT_HANDLER* TDB_XML_PLL_CLOCK_INFO_HANDLER::create(XML_CONTENT_HANDLER* parent) {
    auto* handler = new TDB_XML_PLL_CLOCK_INFO_HANDLER;
    handler->adopt_parent(parent);
    return handler;
}

// A pll element creates the clock record of a node, and a pll_clock element adds an input clock
// period to it, so the pll must come first. Elements whose nodes or edge can't be found are
// skipped without an error, unlike in the nets section.
void TDB_XML_PLL_CLOCK_INFO_HANDLER::start_element(const XMLCh* name, const xercesc::Attributes& attrs) {
    if (xml_equals_ignore_case(name, "pll")) {
        TDB_NETLIST* nl = netlist();
        const int node_id = int_attribute(attrs, u"node_id", -1);
        TDB_PLL_CLOCK_INFO info;
        info.pll_delay = int_attribute(attrs, u"delay", 0);
        info.pll_atom_id = int_attribute(attrs, u"atom_id", 0);
        info.multiply_period_by = int_attribute(attrs, u"multiply_period_by", 0);
        info.divide_period_by = int_attribute(attrs, u"divide_period_by", 0);
        // A percentage: 50 becomes the fraction 50/100.
        info.duty_cycle = BIG_FRACTION(int_attribute(attrs, u"duty_cycle", 0), 100);
        double phase = 3.0;
        {
            const char* text = get_attribute_value(attrs, u"phase_offset_by", m_buffer);
            const GEN_NUMBER<double> v = gen_parse_number<double>(text, gen_number_rules_strtod());
            if (v.m_used != 0) phase = v.m_value;
        }
        // Degrees become a fraction of a full turn: 90 gives 0.25.
        info.phase_offset_by = BIG_FRACTION(phase / 360.0);
        bool overflow = false;
        info.offset_base_by = TDB_FRACTIONAL_DELAY(1, 1, int_attribute(attrs, u"offset_base_by", 0), overflow);
        info.min_lock_period = int_attribute(attrs, u"min_lock_period", 0);
        info.max_lock_period = int_attribute(attrs, u"max_lock_period", 0);
        info.data_width = int_attribute(attrs, u"data_width", 0);
        info.soft_cdr = int_attribute(attrs, u"soft_cdr", 0) == 1;
        info.soft_cdr_clk_uncertainty_divide_base_clk_period_by =
            int_attribute(attrs, u"soft_cdr_uncertainty_divide_base_clk_by", 0);
        info.are_input_and_output_pll_clocks_cut = int_attribute(attrs, u"are_input_and_output_pll_clocks_cut", 0) == 1;
        if (TDB_NODE* node = live_node(node_id)) nl->m_pll_clock_info_mgr->add_pll_clk_info(node, std::move(info));
        return;
    }
    if (!xml_equals_ignore_case(name, "pll_clock")) return;
    TDB_NETLIST* nl = netlist();
    const int node_id = int_attribute(attrs, u"node_id", -1);
    if (live_node(node_id) == nullptr) return;
    const int src_id = int_attribute(attrs, u"edge_src_node_id", -1);
    const int dst_id = int_attribute(attrs, u"edge_dst_node_id", -1);
    const int period = int_attribute(attrs, u"in_clk_period", 0);
    TDB_NODE* src = live_node(src_id);
    if (src == nullptr) return;
    TDB_EDGE* clock_edge = nullptr;
    // The edge is given by its two end nodes, so the source's fan-out is searched for the
    // destination. If several edges join the two, the first one found is used.
    for (TDB_EDGE_ITER it(nl, src->m_fanout_edges.m_first_edge, TDB_EDGE_FANIN_ANY, false); !it.at_end(); ++it) {
        TDB_NODE* dst = live_node((*it)->get_dst_id());
        if (dst != nullptr && dst->m_id == dst_id) {
            clock_edge = *it;
            break;
        }
    }
    if (clock_edge == nullptr) return;
    // Looks for the record made by the pll element of the same node; if there is none, the period
    // is dropped.
    for (auto& [key, info] : nl->m_pll_clock_info_mgr->m_pll_clk_info_hash) {
        if (key != node_id) continue;
        info.add_in_clk_period(clock_edge, period, BIG_FREQUENCY::BIG_INVALID_FREQUENCY);
        return;
    }
}

void TDB_XML_PLL_CLOCK_INFO_HANDLER::end_element(const XMLCh* name) {
    if (xml_equals_ignore_case(name, "pll_clock_info")) finish();
}

// ---------------------------------------------------------------- jitter_info

XML_CONTENT_HANDLER* TDB_XML_JITTER_INFO_HANDLER::create(XML_CONTENT_HANDLER* parent) {
    auto* handler = new TDB_XML_JITTER_INFO_HANDLER;
    handler->adopt_parent(parent);
    return handler;
}

// A jitter element for an unknown node is skipped. A limit that is missing or unreadable is
// recorded as -1.
void TDB_XML_JITTER_INFO_HANDLER::start_element(const XMLCh* name, const xercesc::Attributes& attrs) {
    if (!xml_equals_ignore_case(name, "jitter")) return;
    TDB_NETLIST* nl = netlist();
    TDB_NODE* node = live_node(int_attribute(attrs, u"node_id", -1));
    if (node == nullptr) return;
    const std::string jitter_name = text_attribute(attrs, u"jitter_name");
    const std::string jitter_type = text_attribute(attrs, u"jitter_type");
    const int max_value = int_attribute(attrs, u"jitter_max", -1);
    const int min_value = int_attribute(attrs, u"jitter_min", -1);
    nl->m_jitter_info_mgr->insert_jitter_for_node(node,
                                                  TDB_JITTER_INFO(jitter_name, jitter_type, max_value, min_value));
}

void TDB_XML_JITTER_INFO_HANDLER::end_element(const XMLCh* name) {
    if (xml_equals_ignore_case(name, "jitter_info")) finish();
}

// ---------------------------------------------------------------- entry point

namespace {

// Ties each section's tag to the function that makes its handler. The row of null pointers closes
// the list, so new sections go above it.
const XML_HANDLER_FACTORY TDB_XML_FACTORIES[] = {
    {"global", &TDB_XML_GLOBAL_DATA_HANDLER::create},
    {"partitions", &TDB_XML_PARTITIONS_HANDLER::create},
    {"cell", &TDB_XML_CELL_HANDLER::create},
    {"ports", &TDB_XML_PORTS_HANDLER::create},
    {"re_hops", &TDB_XML_RE_HOPS_HANDLER::create},
    {"nets", &TDB_XML_NETS_HANDLER::create},
    {"register_constraints", &TDB_XML_LIBERTY_HANDLER::create},
    {"delays", &TDB_XML_DELAYS_HANDLER::create},
    {"pll_clock_info", &TDB_XML_PLL_CLOCK_INFO_HANDLER::create},
    {"jitter_info", &TDB_XML_JITTER_INFO_HANDLER::create},
    {nullptr, nullptr},
};

// The reader's state for one parse: set, and reset on every way out.
class TDB_XML_PARSE_SCOPE {
  public:
    // The maps are cleared on entry as well as on exit, so a parse never starts with hop ids from
    // an earlier document.
    explicit TDB_XML_PARSE_SCOPE(TDB_NETLIST* netlist) {
        TDB_XML_CONTENT_HANDLER::clear_statics();
        TDB_XML_CONTENT_HANDLER::set_netlist(netlist);
    }
    ~TDB_XML_PARSE_SCOPE() {
        TDB_XML_CONTENT_HANDLER::set_netlist(nullptr);
        TDB_XML_CONTENT_HANDLER::clear_statics();
    }
    // A copy would clear the shared state when it was destroyed, in the middle of the parse.
    TDB_XML_PARSE_SCOPE(const TDB_XML_PARSE_SCOPE&) = delete;
    TDB_XML_PARSE_SCOPE& operator=(const TDB_XML_PARSE_SCOPE&) = delete;
};

// The debug corners differ only in model type and temperature, so those two must form a different
// pair for each corner.
TDB_TIMING_MODEL debug_model(DEV_FAMILY_ENUM family, dat_timing_models type, int temperature) {
    return TDB_TIMING_MODEL(family, static_cast<DEV_SPEED_ENUM>(52), type, 900, temperature);
}

// Gives a single-corner document four corners with distinguishable data,
// or drops the first debug corner when the document brought its own.
void add_debug_corners(TDB_NETLIST* netlist, const TDB_TIMING_MODEL& m0) {
    TDB_CORNER_MANAGER* corner_manager = netlist->get_corner_mgr();
    // The first debug corner was inserted before reading, so more than one corner means that the
    // document added its own.
    if (corner_manager->get_corners().size() > 1) {
        corner_manager->erase_corner(m0);
        return;
    }
    const DEV_FAMILY_ENUM family = netlist->m_dev_family_enum;
    const TDB_TIMING_MODEL models[] = {m0, debug_model(family, DAT_SLOW_MODEL, 100),
                                       debug_model(family, DAT_FAST_MODEL, 0),
                                       debug_model(family, DAT_FAST_MODEL, 100)};
    // Taken before any corner is inserted: insert_corner is expected to make the new corner
    // current, and the loop copies from this one into whichever is current.
    TDB_CORNER* c0 = netlist->get_current_internal_corner();
    for (int imodel = 1; imodel < 4; ++imodel) {
        TDB_CHECK(!corner_manager->has_corner(models[imodel]), "!corner_manager->has_corner(models[imodel])");
        corner_manager->insert_corner(models[imodel], *netlist);
        netlist->get_current_internal_corner()->debug_copy_data(*c0);
    }
    const bool switch_current = cfg_is_on("tdb_xml_parser_switch_current_corner", false);
    corner_manager->change_corner(models[switch_current ? 1 : 0]);
    // The first two factors swap along with the current corner, so the current one keeps the
    // document's values. Without the switch, m0 is current at 1.0 and the second has 1.2; with it,
    // m0 has 1.2 and the second is current at 1.0.
    const float factors[] = {switch_current ? 1.2f : 1.0f, switch_current ? 1.0f : 1.2f, 0.5f, 0.7f};
    // Scaling waits until the copies are finished, so that the copies start from unscaled data.
    for (int imodel = 0; imodel < 4; ++imodel)
        corner_manager->get_internal_corner(models[imodel])->debug_scale_data(factors[imodel]);
}

// Writes every corner's document through the suite's timing command.
void dump_corners(TDB_NETLIST* netlist) {
    Tcl_Interp* interp = atcl_get_interpreter();
    if (interp == nullptr) return;
    TDB_CORNER_MANAGER* corner_manager = netlist->get_corner_mgr();
    // Kept by value and restored at the end, because the loop changes the current corner.
    const TDB_TIMING_MODEL current = corner_manager->get_current_corner();
    std::vector<TDB_TIMING_MODEL> models;
    corner_manager->get_loaded_timing_models(models);
    for (const TDB_TIMING_MODEL& model : models) {
        // The command names no corner, so each one is made current before its file is written. The
        // corner's debug string in the file name keeps the files apart.
        corner_manager->change_corner(model);
        const std::string command = "write_timing_netlist -force -xml TIMING_NETLIST_" +
                                    corner_manager->get_current_corner().get_debug_string() + ".xml";
        Tcl_EvalEx(interp, command.c_str(), -1, TCL_EVAL_GLOBAL);
    }
    corner_manager->change_corner(current);
}

}  // namespace

// Returns the netlist, or null after posting an error when the parser reports a failure. An
// exception from a handler is passed on to the caller instead. The old contents are restored in
// both cases.
TDB_NETLIST* tdb_xml_parse(TDB_XML_NETLIST_ATTRIBUTES& attributes, const char* path, bool flag) {
    KTL_PROFILER profile("TDB", "tdb_xml_parse", 0xFFFFFFFFu, true);
    TDB_NETLIST* netlist = attributes.m_netlist;
    TDB_CHECK(netlist != 0, "netlist != 0");
    // A read that fails leaves the netlist as it was (a fresh netlist copies
    // in no time; the document is meant to be read into one).
    const TDB_NETLIST before(*netlist);
    const TDB_TIMING_MODEL m0 = debug_model(netlist->m_dev_family_enum, DAT_SLOW_MODEL, 0);
    const bool extra_corners = cfg_is_on("tdb_xml_parser_add_extra_corners", false);
    XML_PARSE_ERROR error;
    bool read = false;
    try {
        // Inserted before reading, and inside the try block so that a failure here is undone as
        // well. After the read, add_debug_corners either keeps it as the first of four or erases
        // it.
        if (extra_corners) netlist->get_corner_mgr()->insert_corner(m0, *netlist);
        // Lives only inside the try block, so the shared state is reset before the catch clause
        // restores the netlist. It is declared before the root handler and so outlives it, which
        // keeps the netlist set while that handler is destroyed.
        TDB_XML_PARSE_SCOPE scope(netlist);
        XML_DEFAULT_ROOT_HANDLER root(TDB_XML_FACTORIES);
        read = xml_parse(&root, path, "tdb_schema", flag, &error);
    } catch (...) {
        *netlist = before;
        throw;
    }
    if (!read) {
        *netlist = before;
        msg_post<VELMORA_ERRC>(velmora_make_error(tdb_xml_read_errc(), error.m_file, error.m_line, error.m_message),
                               false, nullptr);
        return nullptr;
    }
    if (extra_corners) {
        // Runs only after a successful read, since it has to know which corners the document added
        // and copies the data read into the first one.
        add_debug_corners(netlist, m0);
        if (cfg_is_on("tdb_xml_parser_dump_extra_corners", false)) dump_corners(netlist);
    }
    return netlist;
}
