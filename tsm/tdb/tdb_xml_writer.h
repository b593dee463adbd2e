// The XML document of a timing netlist: the writer.
//
// Model
// -----
// The document is the text interchange form of one TDB_NETLIST. Under the
// root "netlist" it holds, in this order:
//
//     global          name, device, family, default_delay_type, is_dat_wc_xtalk_disabled
//     partitions      the design database's partitions (only when it reports a design)
//     ports           top-level port nodes (cell-less; in sgate mode also cell ports with a direction)
//     cells           per cell: ipin, opin, then its buried nodes (reg, latch, port, buried)
//     re_hops         the routing-element hop forest (only with a hop store)
//     nets            per live node in id order, its fan-in edges
//     delays          the current corner's delays, or one "corner" per loaded corner
//     pll_clock_info  PLL clock records
//     jitter_info     jitter records
//
// Ids are the netlist's own, gaps included; elements refer to each other only
// through them. Node and edge flag words are written whole. Delays are the
// integer picoseconds of the netlist; hop delays are written in picoseconds
// (single-precision seconds times 1e12, "%f"), each hop relative to its fanin
// hop, so a reader rebuilds the cumulative values by summing down the forest.
// Edges are grouped under their source node in fan-out chain order (newest
// edge first); a register's fan-in edges are written synch, asynch, clock,
// each group in fan-in chain order; a loop-breaking bypass edge into a
// register has no "net" but its delays are written.
//
// Usage
// -----
//     TDB_XML_WRITER_PARMS parms;
//     parms.m_multicorner = true;                             // every loaded corner
//     tdb_xml_write(netlist, "top.xml.gz", true, parms);      // gzip-compressed file
//
// The file form is the library's entry point. It posts an error (and leaves
// what it could write) when the file cannot be opened or written. The
// element writers below write onto a stream and read the writer context
// (the netlist and the corner being written), which the document writers set
// for their run; one document is written at a time in a process, and the
// netlist must not change meanwhile. A multi-corner write switches the corner
// manager's guard against use of the current corner on for its corner loop
// and always switches it off again.
#pragma once

#include "platform/xml/xml_fwd.h"
#include "tsm/tdb/tdb_fwd.h"

#include <cstdint>
#include <iosfwd>
#include <vector>

class IDU_PARTITION;
class KHD_DESIGN;
class KHD_PARTITION;
class TDB_RE_HOP_DELAYS;
class TDB_RE_HOP_MANAGER;
struct TDB_EDGE_MIN_MAX_SPREAD;
enum TDB_MAXMIN : std::int32_t;

// The writer's options. A derived class may answer true to is_sgate_mode.
class TDB_XML_WRITER_PARMS {
  public:
    virtual ~TDB_XML_WRITER_PARMS() = default;
    virtual bool is_sgate_mode() const { return false; }

    bool m_multicorner = false;
};

// ---------------------------------------------------------------- documents
// Writes the document into the file, gzip-compressed when `compress` is set.
// Nothing for a null netlist or path. The options are taken as the base type,
// so the file form never writes the sgate differences.
void tdb_xml_write(TDB_NETLIST* netlist, const char* path, bool compress, TDB_XML_WRITER_PARMS parms);
// Writes the document onto the stream (with the derived options as given).
void tdb_xml_write(std::ostream& os, TDB_NETLIST* netlist, const TDB_XML_WRITER_PARMS& parms);

// ---------------------------------------------------------------- element writers
// They need the writer context of a document writer's run.
void tdb_xml_add_global_netlist_data(std::ostream& os, TDB_NETLIST* netlist);
void tdb_xml_write_partitions(std::ostream& os, KHD_DESIGN* design);
void tdb_xml_write_partition(std::ostream& os, KHD_PARTITION* partition);
// A placeholder "partition" ("id" 0, empty "name" and "short_hpath").
void tdb_xml_write_partition(std::ostream& os, IDU_PARTITION* partition);
void tdb_xml_write_ports(std::ostream& os, TDB_NETLIST* netlist, const TDB_XML_WRITER_PARMS& parms);
void tdb_xml_write_port(std::ostream& os, TDB_NODE* node);
void tdb_xml_write_cells(std::ostream& os, TDB_NETLIST* netlist, const TDB_XML_WRITER_PARMS& parms);
void tdb_xml_write_cell(std::ostream& os, TDB_NETLIST_CELL* cell, const TDB_XML_WRITER_PARMS& parms);
// The node ids in [first, last) of a cell's node list.
void tdb_xml_write_ipins(std::ostream& os, std::vector<int>::const_iterator first,
                         std::vector<int>::const_iterator last, const TDB_XML_WRITER_PARMS& parms);
void tdb_xml_write_opins(std::ostream& os, std::vector<int>::const_iterator first,
                         std::vector<int>::const_iterator last, const TDB_XML_WRITER_PARMS& parms);
void tdb_xml_write_buried_nodes(std::ostream& os, std::vector<int>::const_iterator first,
                                std::vector<int>::const_iterator last, const TDB_XML_WRITER_PARMS& parms);
void tdb_xml_write_buried_reg_node(std::ostream& os, TDB_NODE* node, const TDB_XML_WRITER_PARMS& parms);
void tdb_xml_write_buried_latch_node(std::ostream& os, TDB_NODE* node);
void tdb_xml_write_buried_port_node(std::ostream& os, TDB_NODE* node);
void tdb_xml_write_buried_comb_node(std::ostream& os, TDB_NODE* node);
void tdb_xml_add_base_attributes(XML_WRITER& element, TDB_NODE* node);
void tdb_xml_write_nets(std::ostream& os, TDB_NETLIST* netlist);
void tdb_xml_write_nets(std::ostream& os, TDB_NODE* node, TDB_RE_HOP_MANAGER* re_hops);
// "type" only when `type` is not null.
void tdb_xml_write_net(std::ostream& os, TDB_EDGE* edge, const char* type, TDB_RE_HOP_MANAGER* re_hops);
bool tdb_is_scc_bypass(const TDB_EDGE* edge);
void tdb_xml_write_delays(std::ostream& os, TDB_NETLIST* netlist, bool multicorner);
void tdb_xml_write_delays(std::ostream& os, TDB_NODE* node);
void tdb_xml_write_delay(std::ostream& os, TDB_EDGE* edge);
void tdb_xml_write_rf_minmax_unate_delay(std::ostream& os, TDB_EDGE* edge);
void tdb_xml_write_rf_unate_delay(std::ostream& os, TDB_EDGE* edge);
void tdb_xml_write_individual_rf_delays(std::ostream& os, TDB_EDGE* edge, TDB_MAXMIN mm);
void tdb_xml_write_individual_rf_spreads(std::ostream& os, const TDB_EDGE_MIN_MAX_SPREAD& spread);
const char* tdb_xml_get_unateness_str(const TDB_EDGE* edge);
const char* tdb_xml_get_delay_element_str(const TDB_EDGE* edge);
void tdb_xml_write_reg_micro_params(std::ostream& os, TDB_NODE* node);
void tdb_xml_write_re_hops(std::ostream& os, TDB_NETLIST* netlist, bool multicorner);
void tdb_xml_write_re_hop_delays(std::ostream& os, TDB_NETLIST* netlist);
void tdb_xml_write_re_hop_delay_attributes_to_xml_element(XML_WRITER& element, const TDB_RE_HOP_MANAGER& re_hops,
                                                          const TDB_RE_HOP_DELAYS& delays, int hop);
void tdb_xml_write_pll_clock_info(std::ostream& os, TDB_NETLIST* netlist);
void tdb_xml_write_jitter_info(std::ostream& os, TDB_NETLIST* netlist);
