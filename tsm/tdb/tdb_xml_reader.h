// The XML document of a timing netlist: the reader.
//
// Model
// -----
// The reader builds a TDB_NETLIST from the document that tdb_xml_writer.h
// describes. The document is read as parser events through the XML
// content-handler framework (platform/xml/xml_reader.h): the root handler
// hands each top-level section ("global", "partitions", each "cell",
// "ports", "re_hops", "nets", "register_constraints", "delays",
// "pll_clock_info", "jitter_info") to a section handler of its own, which
// turns elements and attributes into calls on the netlist and its stores and
// gives control back to the root when its section ends.
//
// Ids are the document's: nodes and edges are created under the ids the
// document names (a node named twice keeps its first element's kind, cell
// and record). Hops are created afresh; the document's hop ids map to the
// created hop indices (s_re_hop_map) from "re_hops" to "nets" and "delays".
// Hop delays are stored relative to the fanin hop, as the document holds
// them, and summed down the forest at the end of "re_hops" (single corner)
// or of each "corner". In a single-corner document edge delays are added to
// what the corner holds; in a multi-corner document they are stored as read.
//
// Section order matters as the writer keeps it: "re_hops" before "nets" and
// "delays", cells and ports before "nets", a "pll" before its "pll_clock".
//
// Usage
// -----
//     TDB_NETLIST netlist;
//     TDB_XML_NETLIST_ATTRIBUTES attributes{&netlist};
//     if (tdb_xml_parse(attributes, "top.xml", false) == nullptr) ... // error posted
//
// Failures: a missing file, what is not a regular file (a directory, FIFO,
// device), a line past 1 MiB, broken markup, and every element the reader
// cannot take (an id that is negative, used twice or beyond what the document
// can hold, a net whose ends name no node, cyclic hop parents, an unknown
// direction or unateness, a hop delay or constraint without its hop, node or
// edge, non-numeric corner attributes) end the read with a posted error
// naming the file and line, and a null result. The caller's netlist is then
// as it was before the read, and the reader's state is reset for the next
// parse. Only broken invariants of the system stay internal errors.
//
// Ids size the netlist's stores (a node or edge id reserves every lower id,
// a cell id a table slot per lower id), so an id is taken only below the
// larger of the document's size in bytes and 65536: a document holds fewer
// elements than bytes, and the floor leaves room for small documents with
// sparse ids. Each corner holds a delay record per edge id and per hop, so
// the corners times those records are bounded by eight times that limit.
//
// Threads: the reader's state is class-level; one parse at a time per process.
#pragma once

#include "platform/xml/xml_reader.h"
#include "tsm/tdb/tdb_delay_types.h"
#include "tsm/tdb/tdb_fwd.h"
#include "tsm/tdb/tdb_node.h"
#include "tsm/tdb/tdb_timing_model.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

class TDB_NODE_INFO;
class TDB_RE_HOP_DELAYS;
class TDB_RE_HOP_MANAGER;

// What the caller hands the reader: the netlist to read into (required).
struct TDB_XML_NETLIST_ATTRIBUTES {
    TDB_NETLIST* m_netlist = nullptr;
};

// Reads the document into the attributes' netlist and returns it; null
// (with a posted error) when the read failed. `flag` goes to the parser.
TDB_NETLIST* tdb_xml_parse(TDB_XML_NETLIST_ATTRIBUTES& attributes, const char* path, bool flag);

// (created hop index, document id of the fanin hop or -1)
using TDB_RE_HOP_ID_PAIR = std::pair<int, int>;

// The base of the section handlers: the shared reader state and its helpers.
class TDB_XML_CONTENT_HANDLER : public XML_CONTENT_HANDLER {
  public:
    using XML_CONTENT_HANDLER::characters;

    static void set_netlist(TDB_NETLIST* netlist) { s_netlist = netlist; }
    static TDB_NETLIST* get_netlist() { return s_netlist; }
    // Empties the hop maps.
    static void clear_statics();

    // The live node of `id` (unchanged, `info` discarded) or a new node
    // created under that id owning `info`; a negative id or one past
    // `id_limit` fails the parse.
    TDB_NODE* find_or_create_node(TDB_NODE_OBJ_TYPE type, TDB_NODE_INFO* info, int cell_id, bool use_id, int id);
    // The live node of an id; null for a negative, unknown or free id.
    static TDB_NODE* live_node(int id);

    static TDB_NETLIST* s_netlist;
    static std::map<int, TDB_RE_HOP_ID_PAIR> s_re_hop_map;
    static std::map<int, CDB_UNATENESS_ENUM> s_re_hop_unateness_map;
    static std::int32_t s_default_delay_type;
    static std::int32_t s_is_dat_wc_xtalk_disabled;

    // Fails the parse for a name that no instance name can be made of
    // (the records the reader makes find or make one for it).
    void check_instance_name(const char* what, const std::string& name);
    // Ids the document may name: below the larger of its size in bytes and 65536.
    int id_limit() const;
    // Fails the parse for an id at or past id_limit (`what`: "node", "net", "cell").
    void check_id_limit(const char* what, int id);

  protected:
    // Gives control back to the root and destroys the handler.
    void finish();
    // Appends character data to a handler's text, which may not pass 1 MiB.
    void append_text(std::string& text, const char* chars, std::size_t length);
    // Attribute conversions: "%d" / "%u" (-1 for "4294967295" and "-1"),
    // leaving `value` when the text does not start with a number.
    int int_attribute(const xercesc::Attributes& attrs, const XMLCh* name, int value);
    int unsigned_attribute(const xercesc::Attributes& attrs, const XMLCh* name, int value);
    float float_attribute(const xercesc::Attributes& attrs, const XMLCh* name, float value);
    std::string text_attribute(const xercesc::Attributes& attrs, const XMLCh* name);
    // Adds the node's direction flags from "direction" ("in", "out", "bidir").
    void apply_direction(TDB_NODE* node, const xercesc::Attributes& attrs);
    // Requires the netlist (internal error "netlist != 0").
    static TDB_NETLIST* netlist();

    XML_BUFFER m_buffer;
};

// Stores a hop's four delays and spreads from the attributes into `delays`.
// The unateness is not used: it is applied when the partial sums are computed.
// A spread group without its second attribute fails the parse.
void tdb_xml_parse_re_hop_delay_attributes(TDB_XML_CONTENT_HANDLER* handler, const xercesc::Attributes& attrs,
                                           TDB_RE_HOP_DELAYS* delays, int hop, CDB_UNATENESS_ENUM unateness);

// ---------------------------------------------------------------- sections
#define TDB_XML_SECTION_HANDLER_OPERATIONS                                            \
    static XML_CONTENT_HANDLER* create(XML_CONTENT_HANDLER* parent);                  \
    void start_element(const XMLCh* name, const xercesc::Attributes& attrs) override; \
    void end_element(const XMLCh* name) override

class TDB_XML_GLOBAL_DATA_HANDLER : public TDB_XML_CONTENT_HANDLER {
  public:
    TDB_XML_SECTION_HANDLER_OPERATIONS;
    void characters(const char* text, std::size_t length) override { append_text(m_text, text, length); }

  private:
    std::string m_text;
    std::string m_name;
    std::string m_device_name;
    std::string m_family_name;
};

class TDB_XML_PARTITIONS_HANDLER : public TDB_XML_CONTENT_HANDLER {
  public:
    TDB_XML_SECTION_HANDLER_OPERATIONS;
};

class TDB_XML_CELL_HANDLER : public TDB_XML_CONTENT_HANDLER {
  public:
    TDB_XML_SECTION_HANDLER_OPERATIONS;

  private:
    TDB_NETLIST_CELL* m_cell = nullptr;
};

class TDB_XML_PORTS_HANDLER : public TDB_XML_CONTENT_HANDLER {
  public:
    TDB_XML_SECTION_HANDLER_OPERATIONS;
};

class TDB_XML_NETS_HANDLER : public TDB_XML_CONTENT_HANDLER {
  public:
    TDB_XML_SECTION_HANDLER_OPERATIONS;
};

class TDB_XML_RE_HOPS_HANDLER : public TDB_XML_CONTENT_HANDLER {
  public:
    TDB_XML_SECTION_HANDLER_OPERATIONS;

  private:
    // Links the created hops under their fanin hops; fails the parse when
    // the fanin ids close a cycle (one colouring walk, linear in the hops).
    void link_hops();

    bool m_multicorner = false;
};

class TDB_XML_PLL_CLOCK_INFO_HANDLER : public TDB_XML_CONTENT_HANDLER {
  public:
    TDB_XML_SECTION_HANDLER_OPERATIONS;
};

class TDB_XML_JITTER_INFO_HANDLER : public TDB_XML_CONTENT_HANDLER {
  public:
    TDB_XML_SECTION_HANDLER_OPERATIONS;
};

// Sums the hop delays down the forest; first fails the parse (naming the
// hop) when a hop or its parent has no delays there.
void tdb_xml_compute_partial_sums(TDB_XML_CONTENT_HANDLER* handler, TDB_NETLIST* netlist);

class TDB_XML_DELAYS_HANDLER : public TDB_XML_CONTENT_HANDLER {
  public:
    TDB_XML_SECTION_HANDLER_OPERATIONS;
    void characters(const char* text, std::size_t length) override { append_text(m_text, text, length); }
    // Sets the forest's unateness of every mapped hop to the one read from "re_hops".
    static void restore_re_hop_unateness_for_re_hop_mgr(TDB_RE_HOP_MANAGER* re_hops);

  private:
    void start_corner(const xercesc::Attributes& attrs);
    int take_value();

    TDB_NODE* m_reg_node = nullptr;
    TDB_EDGE* m_edge = nullptr;
    TDB_MAXMIN m_maxmin = TDB_MAX;
    int m_state = 0;  // 0 between elements, 1 in an edge's delays, 2 in micro parameters, 3 skipping
    int m_skip_depth = 0;
    bool m_multicorner = false;
    TDB_TIMING_MODEL m_default_model;
    std::string m_text;
    bool m_delay_mode = true;
    TDB_MIN_MAX_SPREAD_TYPE m_spread_type = TDB_MIN_MAX_SPREAD_PSIJ;
    TDB_EDGE_MIN_MAX_SPREAD m_spread;
};

class TDB_XML_LIBERTY_HANDLER : public TDB_XML_CONTENT_HANDLER {
  public:
    TDB_XML_SECTION_HANDLER_OPERATIONS;
    // Finds the constrained edge (id into `edge_id`) and reads the value.
    void read_legacy_liberty_constraint(const xercesc::Attributes& attrs, int& edge_id, int& value, bool is_tco);
};

#undef TDB_XML_SECTION_HANDLER_OPERATIONS
