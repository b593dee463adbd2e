// The timing netlist's XML writer (see tdb_xml_writer.h for the document).
#include "tsm/tdb/tdb_xml_writer.h"
#include "tsm/tdb/tdb_jitter_info.h"
#include "tsm/tdb/tdb_pll_clock_info.h"

#include "db/cdb_atom/cdb_atom_node.h"
#include "ktl/ktl_zstream.h"
#include "platform/dev/dbs_translator.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dstr.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/gen/ktl_profiler.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "tsm/tdb/tdb_check.h"
#include "platform/xml/xml_writer.h"
#include "suite/khd/khd.h"
#include "tsm/tdb/tdb_netlist.h"

#include <charconv>
#include <cstdio>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#define TDB_SOURCE_UNIT "tsm/tdb/tdb_xml_writer"

namespace {

MEM_INITIALIZER s_mem_initializer("TDB");

// The writer context: the netlist being written and the corner whose delays
// are written. Null outside a document writer's run.
TDB_NETLIST* s_netlist = nullptr;
TDB_CORNER* s_corner = nullptr;

// Sets the context for one document writer's run and restores the one
// before when the run ends, on a throw too. A run inside a run on the same
// netlist (the file form calling the stream form) keeps the corner.
class TDB_XML_CONTEXT_SCOPE {
  public:
    // The initializer list saves the old context before the body replaces it, so the destructor
    // can put it back. Nested scopes unwind in reverse order.
    explicit TDB_XML_CONTEXT_SCOPE(TDB_NETLIST* netlist) : m_netlist(s_netlist), m_corner(s_corner) {
        // Asked first: with the corner guard on this is an internal error, and
        // nothing is set yet.
        TDB_CORNER* corner = s_netlist == netlist ? s_corner : netlist->get_current_internal_corner();
        // From here on the helpers below can use s_netlist and s_corner; is_live and display_name,
        // for instance, would dereference null without a scope.
        s_netlist = netlist;
        s_corner = corner;
    }
    ~TDB_XML_CONTEXT_SCOPE() {
        s_netlist = m_netlist;
        s_corner = m_corner;
    }
    TDB_XML_CONTEXT_SCOPE(const TDB_XML_CONTEXT_SCOPE&) = delete;
    TDB_XML_CONTEXT_SCOPE& operator=(const TDB_XML_CONTEXT_SCOPE&) = delete;

  private:
    TDB_NETLIST* m_netlist;
    TDB_CORNER* m_corner;
};

// Switches the corner manager's guard against use of the current corner on
// for the multi-corner loop; off again (and the current corner back in the
// context) when the loop ends, on a throw too.
class TDB_XML_CORNER_GUARD {
  public:
    // Turning the guard on is the constructor's whole effect. The current timing model must
    // therefore be asked for before this object is made.
    explicit TDB_XML_CORNER_GUARD(TDB_CORNER_MANAGER* corners) : m_corners(corners) {
        m_corners->set_ie_on_current_corner(true);
    }
    ~TDB_XML_CORNER_GUARD() {
        // The guard has to be off before the next line asks for the current corner. Without that
        // line s_corner would stay at the last corner of the loop, and later writers would read
        // that one.
        m_corners->set_ie_on_current_corner(false);
        s_corner = m_corners->get_current_corner_ptr();
    }
    TDB_XML_CORNER_GUARD(const TDB_XML_CORNER_GUARD&) = delete;
    TDB_XML_CORNER_GUARD& operator=(const TDB_XML_CORNER_GUARD&) = delete;

  private:
    TDB_CORNER_MANAGER* m_corners;
};

// An output stream buffer onto the compressed file stream.
class TDB_XML_FILE_BUF : public std::streambuf {
  public:
    // The put area spans the whole buffer, so small writes collect there and reach the file stream
    // in blocks of up to 64 KiB.
    explicit TDB_XML_FILE_BUF(KTL_ZOFSTREAM& file) : m_file(file), m_buffer(new char[s_size]) {
        setp(m_buffer.get(), m_buffer.get() + s_size);
    }

  protected:
    // Called when the put area is full. The flush empties it, which makes room for the pending
    // character; with eof as argument there is no character and the call just flushes.
    int_type overflow(int_type c) override {
        flush_buffer();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    // Text that does not fit makes the buffer flush first, which keeps the order of the output.
    // With 100 bytes free, 300 bytes flush the buffer and are then copied to its start; 70000
    // bytes exceed the whole buffer and go straight to the file.
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        if (count > epptr() - pptr()) {
            flush_buffer();
            if (count >= static_cast<std::streamsize>(s_size)) {
                m_file << std::string_view(text, static_cast<std::size_t>(count));
                return count;
            }
        }
        traits_type::copy(pptr(), text, static_cast<std::size_t>(count));
        // The cast to int cannot lose anything, since a count that reaches this line is at most
        // the buffer's 65536 bytes.
        pbump(static_cast<int>(count));
        return count;
    }
    // Runs when the stream is flushed. It returns 0 even if the file stream has failed, so the
    // failure shows up when the file is closed.
    int sync() override {
        flush_buffer();
        return 0;
    }

  private:
    static constexpr std::size_t s_size = 1 << 16;

    // The file stream remembers a failed write; its close reports it.
    void flush_buffer() {
        // An empty put area writes nothing, so repeated flushes are harmless.
        if (pptr() > pbase()) m_file << std::string_view(pbase(), static_cast<std::size_t>(pptr() - pbase()));
        setp(m_buffer.get(), m_buffer.get() + s_size);
    }

    // Held by reference, so the file must outlive this buffer; the buffer's destruction does not
    // flush what is still pending.
    KTL_ZOFSTREAM& m_file;
    std::unique_ptr<char[]> m_buffer;
};

// Posts the failure as an error message instead of throwing, so the caller of the file form
// returns normally.
void post_write_error(const char* path, const char* what) {
    auto* msg = new MSG_E;
    msg->set_text(std::string("Can't write the timing netlist XML file ") + path + " -- " + what + "/ETDB_XML_WRITE");
    msg_post(msg, nullptr);
}

// ---------------------------------------------------------------- value texts
std::string int_text(int value) {
    // The longest int, "-2147483648", has 11 characters. to_chars adds no terminating zero, which
    // is why the string is built from the returned end pointer.
    char buffer[16];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof(buffer), value).ptr);
}

std::string unsigned_text(unsigned value) {
    char buffer[16];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof(buffer), value).ptr);
}

// "%f" of the value as it is (plain real).
std::string real_text(float value) {
    // The largest float takes 39 digits before the point and 6 after it; with point and sign that
    // makes 47 characters, so 64 hold any finite value.
    char buffer[64];
    const int length = std::snprintf(buffer, sizeof(buffer), "%f", static_cast<double>(value));
    return std::string(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
}

// Seconds to picoseconds in single precision, then "%f".
std::string ps_text(float seconds) {
    // Storing the product as a float fixes the rounding before real_text widens it to double; a
    // product in double precision could print other last digits. 2.5e-10 seconds come out as about
    // 250.
    const float ps = seconds * 1e12f;
    return real_text(ps);
}

// A slot of the node id space may be empty, and elements that refer to a node are left out then.
bool is_live(int id) { return s_netlist->get_node(id) != nullptr; }

// Both end nodes of the edge exist.
bool has_live_ends(const TDB_EDGE* edge) { return is_live(edge->get_src_id()) && is_live(edge->get_dst_id()); }

// A text element holding the caller's text, escaped.
void write_text_element(std::ostream& os, const char* name, std::string_view text) {
    // A text element needs both start and end around its content, unlike an empty element, which
    // start alone completes.
    XML_WRITER element(name, XML_ELEMENT_TEXT);
    element.start(os);
    xml_write_escaped_text(os, text);
    element.end(os);
}

void write_int_element(std::ostream& os, const char* name, int value) {
    XML_WRITER element(name, XML_ELEMENT_TEXT);
    element.start(os);
    char buffer[16];
    // Digits and a minus sign need no escaping, so the number goes out raw, straight from the
    // local buffer.
    xml_write_raw(os, std::string_view(buffer, std::to_chars(buffer, buffer + sizeof(buffer), value).ptr - buffer));
    element.end(os);
}

const char* port_direction(const TDB_NODE* node) {
    const bool in = node->test_flags(TDB_INPUT_FLAG);
    const bool out = node->test_flags(TDB_OUTPUT_FLAG);
    // Both flags must be tested together first; a bidirectional pin would otherwise be reported as
    // "in".
    if (in && out) return "bidir";
    if (in) return "in";
    // A pin with neither flag has no direction to write, and the check stops it from passing as an
    // output.
    TDB_CHECK(node->test_flags(::TDB_OUTPUT_FLAG), "node->test_flags(::TDB_OUTPUT_FLAG)");
    return "out";
}

std::string display_name(const TDB_NODE* node) {
    std::string name;
    node->get_string_name(s_netlist, name, HDB_HPATH_FORMAT_SHORT);
    return name;
}

// Pin nodes that carry a direction are left to the top-level ports in sgate mode.
bool skipped_in_sgate_mode(const TDB_NODE* node, const TDB_XML_WRITER_PARMS& parms) {
    return parms.is_sgate_mode() && node->test_flags(TDB_INPUT_FLAG | TDB_OUTPUT_FLAG);
}

// The live node of a cell's listed id, or null.
TDB_NODE* listed_node(int id) {
    // The range is tested before the lookup because a cell's list can hold ids outside the
    // netlist's node space. Callers skip a null result.
    if (id < 0 || id >= s_netlist->get_node_id_space()) return nullptr;
    return s_netlist->get_node(id);
}

// The device coordinates of an atom's location; -1, -1 when it has none or
// the current device does not know it.
void atom_coordinates(const CDB_ATOM_NODE* atom, int& x, int& y) {
    // Both outputs are set first, so each early return below leaves -1, -1.
    x = -1;
    y = -1;
    // One index covers two kinds of location, told apart by sign: -1 is none, other negative
    // values are routing elements, and the rest are placement blocks. An id of 0x80000010 turns
    // negative in this cast and is looked up as routing.
    const auto index = static_cast<std::int32_t>(atom->get_location_index());
    // This test has to come before the one for negative values, or "no location" would be looked
    // up as a routing element.
    if (index == -1) return;
    const DYGR_DIE_INFO* die = dygr_get_die_info(DMGR_UTILITY::get_current_device());
    if (die == nullptr) return;
    if (index < 0) {
        const DYGR_ROUTE_INFO* routing = die->get_route_info();
        const DYGR_ROUTE_ELEMENT* element =
            routing != nullptr ? routing->get_route_element(static_cast<DEV_GLOBAL_ID>(index)) : nullptr;
        if (element == nullptr) return;
        x = element->get_x();
        y = element->get_y();
    } else {
        const DYGR_PLACE_INFO* placement = die->get_place_info();
        const DYGR_PLACE_BLOCK* block =
            placement != nullptr ? placement->get_block(static_cast<DEV_GLOBAL_ID>(index)) : nullptr;
        if (block == nullptr) return;
        x = block->get_x();
        y = block->get_y();
    }
}

// The unateness a hop is compared with: a free slot counts as non-unate.
int hop_unateness(const TDB_RE_HOP_MANAGER& re_hops, int hop) {
    const TDB_RE_HOP_MANAGER::FOREST& forest = re_hops.get_forest();
    // The free test comes first because a free slot's node is not to be read for its unateness.
    if (forest.is_free(hop)) return CDB_NON_UNATE;
    return forest.get_node(hop).m_unateness;
}

const TDB_RE_HOP_DELAYS::RE_DELAY& hop_record(const TDB_RE_HOP_DELAYS& delays, int hop, const char* check) {
    // The caller passes the text of the check, so a failure tells whether the hop or its parent
    // lacks a record. The lookup on the next line relies on the record being there.
    if (!delays.has_re_hop(hop)) TDB_FAIL(check);
    return *delays.m_re_delays.find(hop);
}

// The hop's "re_hop" or "re_hop_delay" element with its delay attributes.
void check_hop_delays(const TDB_RE_HOP_MANAGER& re_hops, const TDB_RE_HOP_DELAYS& delays, int hop) {
    // The lookups are made for their checks and the records are dropped. Running them first means
    // that a missing record fails before the hop's element is begun.
    hop_record(delays, hop, "has_re_hop(id)");
    const int parent = re_hops.get_forest().get_parent(hop);
    // A parent of -1 marks a root, which has no second record to check.
    if (parent != -1) hop_record(delays, parent, "has_re_hop(parent_id)");
}

// One row says how a spread type is spelled as hop attributes. A null name suppresses that half of
// the pair, as for "odv_sector_id", which uses the fall half alone.
struct SPREAD_ATTRIBUTES {
    TDB_MIN_MAX_SPREAD_TYPE m_type;
    const char* m_rise;  // null: not written
    const char* m_fall;
    // True for amounts in seconds, which are written in picoseconds; false for values such as a
    // region, row or wire type, which scaling would garble.
    bool m_scaled;
};

// Spread types in the order they are written.
constexpr SPREAD_ATTRIBUTES s_spread_attributes[] = {
    {TDB_MIN_MAX_SPREAD_PSIJ, "psij_rise_spread", "psij_fall_spread", true},
    {TDB_MIN_MAX_SPREAD_EOL, "eol_rise_spread", "eol_fall_spread", true},
    {TDB_MIN_MAX_SPREAD_REDUNDANCY, "redundancy_rise_spread", "redundancy_fall_spread", true},
    {TDB_MIN_MAX_SPREAD_REDUNDANCY_REPAIR, "redundancy_repair_region", "redundancy_row", false},
    {TDB_MIN_MAX_SPREAD_WIRE_ODV, "wire_odv_rise_spread", "wire_odv_fall_spread", true},
    {TDB_MIN_MAX_SPREAD_CELL_ODV, "cell_odv_rise_spread", "cell_odv_fall_spread", true},
    {TDB_MIN_MAX_SPREAD_SEAM_WIRE_TYPE, "seam_wire_type", nullptr, false},
    {TDB_MIN_MAX_SPREAD_SECTOR_WIRE_TYPE, "sector_wire_type", nullptr, false},
    {TDB_MIN_MAX_SPREAD_ODV_SECTOR_ID, nullptr, "odv_sector_id", false},
};

}  // namespace

// ---------------------------------------------------------------- documents
void tdb_xml_write(TDB_NETLIST* netlist, const char* path, bool compress, TDB_XML_WRITER_PARMS parms) {
    // Writes nothing and reports nothing when the netlist or the path is null.
    if (netlist == nullptr || path == nullptr) return;
    KTL_PROFILER profile("TDB", "tdb_xml_write", 0xFFFFFFFFu, true);
    msg_vdebug_impl(MSG_D_LEVEL_2, "Writing netlist to %s", path);
    KTL_ZOFSTREAM file;
    if (!file.open(path, compress)) {
        post_write_error(path, "the file cannot be opened");
        return;
    }
    // The stream refers to this buffer and the buffer to the file, so they are declared in this
    // order and destroyed in reverse.
    TDB_XML_FILE_BUF buffer(file);
    std::ostream os(&buffer);
    {
        // The stream form opens a scope of its own on the same netlist, which then takes over the
        // corner chosen here.
        TDB_XML_CONTEXT_SCOPE context(netlist);
        tdb_xml_write(os, netlist, parms);
    }
    // Up to 64 KiB may still sit in the buffer, so the flush has to come before the close or the
    // end of the document would be lost.
    os.flush();
    const bool written = file.close();
    // Two failures are joined here: one of the compressed file, reported by its close, and one of
    // the stream in front of it.
    if (!written || !os) post_write_error(path, "writing to the file failed");
}

// Writes the sections in the order a reader needs them: hops and nets define the ids that "delays"
// refers to, so they come first. The delays reader fails on a hop it does not know and skips
// delays of an edge it does not know.
void tdb_xml_write(std::ostream& os, TDB_NETLIST* netlist, const TDB_XML_WRITER_PARMS& parms) {
    if (netlist == nullptr) return;
    TDB_XML_CONTEXT_SCOPE context(netlist);
    os << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    XML_WRITER root("netlist", XML_ELEMENT_CONTAINER);
    root.start(os);
    tdb_xml_add_global_netlist_data(os, netlist);
    KHD_ROOT& khd = KHD_ROOT::get();
    // Without a design the "partitions" section is missing altogether, not written empty.
    if (khd.has_design("")) tdb_xml_write_partitions(os, khd.get_design(""));
    tdb_xml_write_ports(os, netlist, parms);
    tdb_xml_write_cells(os, netlist, parms);
    tdb_xml_write_re_hops(os, netlist, parms.m_multicorner);
    tdb_xml_write_nets(os, netlist);
    tdb_xml_write_delays(os, netlist, parms.m_multicorner);
    tdb_xml_write_pll_clock_info(os, netlist);
    tdb_xml_write_jitter_info(os, netlist);
    root.end(os);
}

// ---------------------------------------------------------------- global data and partitions
void tdb_xml_add_global_netlist_data(std::ostream& os, TDB_NETLIST* netlist) {
    XML_WRITER global("global", XML_ELEMENT_CONTAINER);
    global.start(os);
    // Names come from the design: escaped, so a name with & < > keeps the document well-formed.
    write_text_element(os, "name", netlist->m_name);
    write_text_element(os, "device", netlist->m_device_name);
    const char* family = dstr_get_debug_string(netlist->m_dev_family_enum);
    // A family without a name becomes an empty text, because a string_view must not be built from
    // a null pointer.
    write_text_element(os, "family", family != nullptr ? family : "");
    // This names the delay element that tdb_xml_write_delay produces, so the two have to change
    // together.
    write_text_element(os, "default_delay_type", "rf_minmax_unate");
    XML_WRITER xtalk("is_dat_wc_xtalk_disabled", XML_ELEMENT_TEXT);
    xtalk.start(os);
    xml_write_raw(os, netlist->m_disable_wc_xtalk_in_dat ? "1" : "0");
    xtalk.end(os);
    global.end(os);
}

void tdb_xml_write_partitions(std::ostream& os, KHD_DESIGN* design) {
    XML_WRITER partitions("partitions", XML_ELEMENT_CONTAINER);
    partitions.start(os);
    for (const std::string& path : design->get_database()->get_partition_paths())
        tdb_xml_write_partition(os, design->get_partition(path));
    partitions.end(os);
}

void tdb_xml_write_partition(std::ostream& os, KHD_PARTITION* partition) {
    // An empty element goes out complete with start, so its attributes must be added before that
    // call and no end follows.
    XML_WRITER element("partition", XML_ELEMENT_EMPTY);
    // The design database names a partition by its hierarchical path.
    element.add_attribute("short_hpath", partition->get_path());
    element.start(os);
}

void tdb_xml_write_partition(std::ostream& os, IDU_PARTITION* /*partition*/) {
    XML_WRITER element("partition", XML_ELEMENT_EMPTY);
    element.add_attribute("id", "0");
    element.add_attribute("name", "");
    element.add_attribute("short_hpath", "");
    element.start(os);
}

// ---------------------------------------------------------------- ports and cells
void tdb_xml_write_ports(std::ostream& os, TDB_NETLIST* netlist, const TDB_XML_WRITER_PARMS& parms) {
    XML_WRITER ports("ports", XML_ELEMENT_CONTAINER);
    ports.start(os);
    const int count = netlist->get_node_id_space();
    for (int id = 0; id < count; ++id) {
        TDB_NODE* node = netlist->get_node(id);
        // Ids run over the whole id space, in which freed or unused slots give null.
        if (node == nullptr || !node->test_flags(TDB_PIN_FLAG)) continue;
        if (netlist->get_cell_from_tdb_node(node) == nullptr ||
            (parms.is_sgate_mode() && node->test_flags(TDB_INPUT_FLAG | TDB_OUTPUT_FLAG)))
            tdb_xml_write_port(os, node);
    }
    ports.end(os);
}

void tdb_xml_write_port(std::ostream& os, TDB_NODE* node) {
    XML_WRITER port("port", XML_ELEMENT_EMPTY);
    // Without the pin flag the element is written bare, since port_direction would fail on a node
    // that has no direction flag.
    if (node->test_flags(TDB_PIN_FLAG)) {
        tdb_xml_add_base_attributes(port, node);
        port.add_attribute("name", display_name(node));
        port.add_attribute("direction", port_direction(node));
    }
    port.start(os);
}

void tdb_xml_write_cells(std::ostream& os, TDB_NETLIST* netlist, const TDB_XML_WRITER_PARMS& parms) {
    XML_WRITER cells("cells", XML_ELEMENT_CONTAINER);
    cells.start(os);
    // The table is indexed by atom id, and atoms without a cell leave null entries.
    for (TDB_NETLIST_CELL* cell : netlist->m_atom_id_to_cell)
        if (cell != nullptr) tdb_xml_write_cell(os, cell, parms);
    cells.end(os);
}

// Writes the cell's identity and its atom's type and place as attributes, then its nodes as
// children. The cell keeps its nodes in one list ordered as inputs, outputs and buried nodes, and
// two indices mark the borders.
void tdb_xml_write_cell(std::ostream& os, TDB_NETLIST_CELL* cell, const TDB_XML_WRITER_PARMS& parms) {
    XML_WRITER element("cell", XML_ELEMENT_CONTAINER);
    element.add_attribute("id", int_text(cell->get_cell_id()));
    const TDB_CELL_INFO* info = cell->get_info();
    element.add_attribute("name", info != nullptr ? info->get_full_string_name() : std::string());
    // A cell without info is treated like one without an atom: it gets an empty name, type "NULL"
    // and no coordinates.
    CDB_ATOM_NODE* atom = info != nullptr ? info->get_atom() : nullptr;
    if (atom == nullptr) {
        element.add_attribute("atom_type", "NULL");
    } else {
        if (atom->is_lcell_comb()) {
            element.add_attribute("atom_type", "LUT");
        } else if (atom->is_ff()) {
            element.add_attribute("atom_type", "FF");
        } else {
            // Other atoms are named by the translator, and a type it has no name for is written as
            // an empty text.
            const char* type = DBS_TRANSLATOR().get_debug_string_name(atom->get_basic_type());
            element.add_attribute("atom_type", type != nullptr ? type : "");
        }
        int x = -1;
        int y = -1;
        atom_coordinates(atom, x, y);
        element.add_attribute("x", int_text(x));
        element.add_attribute("y", int_text(y));
    }
    element.start(os);
    const std::vector<int>& nodes = cell->get_nodes();
    // With six nodes, first output 3 and first buried 4, nodes 0 to 2 are inputs, node 3 is the
    // output, and 4 and 5 are buried. Equal borders give an empty range.
    const auto first_output = nodes.begin() + cell->get_first_output();
    const auto first_buried = nodes.begin() + cell->get_first_buried();
    tdb_xml_write_ipins(os, nodes.begin(), first_output, parms);
    tdb_xml_write_opins(os, first_output, first_buried, parms);
    tdb_xml_write_buried_nodes(os, first_buried, nodes.end(), parms);
    element.end(os);
}

void tdb_xml_write_ipins(std::ostream& os, std::vector<int>::const_iterator first,
                         std::vector<int>::const_iterator last, const TDB_XML_WRITER_PARMS& parms) {
    for (; first != last; ++first) {
        TDB_NODE* node = listed_node(*first);
        // An input without info has nothing to judge it by in the test below, so it is left out.
        if (node == nullptr || node->get_info() == nullptr) continue;
        const TDB_NODE_INFO* info = node->get_info();
        const auto* sta = dynamic_cast<const STA_NODE_INFO*>(info);
        // A node counts as an input pin on either of two grounds: its info is an STA_NODE_INFO
        // that reports is_ascii, or it has the input pin flag and an iterm. The cast gives null
        // for other kinds of info, which leaves the second ground.
        const bool pin =
            (sta != nullptr && sta->is_ascii()) || (node->test_flags(TDB_IPIN_FLAG) && info->get_iterm() != nullptr);
        if (!pin || skipped_in_sgate_mode(node, parms)) continue;
        XML_WRITER ipin("ipin", XML_ELEMENT_EMPTY);
        tdb_xml_add_base_attributes(ipin, node);
        std::string name;
        node->get_pin_name(name);
        ipin.add_attribute("name", name);
        ipin.add_attribute("flags", unsigned_text(node->m_flags));
        ipin.start(os);
    }
}

void tdb_xml_write_opins(std::ostream& os, std::vector<int>::const_iterator first,
                         std::vector<int>::const_iterator last, const TDB_XML_WRITER_PARMS& parms) {
    for (; first != last; ++first) {
        TDB_NODE* node = listed_node(*first);
        if (node == nullptr || skipped_in_sgate_mode(node, parms)) continue;
        XML_WRITER opin("opin", XML_ELEMENT_EMPTY);
        tdb_xml_add_base_attributes(opin, node);
        std::string text;
        node->get_pin_name(text);
        opin.add_attribute("name", text);
        // The same string is used for both names, so the pin name has to be added as an attribute
        // before this call replaces it.
        node->get_net_name(text, HDB_HPATH_FORMAT_REPORT);
        opin.add_attribute("net_name", text);
        opin.add_attribute("flags", unsigned_text(node->m_flags));
        opin.start(os);
    }
}

void tdb_xml_write_buried_nodes(std::ostream& os, std::vector<int>::const_iterator first,
                                std::vector<int>::const_iterator last, const TDB_XML_WRITER_PARMS& parms) {
    for (; first != last; ++first) {
        TDB_NODE* node = listed_node(*first);
        if (node == nullptr) continue;
        // The order of the tests decides for a node with several flags: a register that also has
        // the pin flag is written as "reg". What matches none of the three counts as
        // combinational.
        if (node->test_flags(TDB_REG_FLAG)) {
            tdb_xml_write_buried_reg_node(os, node, parms);
        } else if (node->test_flags(TDB_LATCH_FLAG)) {
            tdb_xml_write_buried_latch_node(os, node);
        } else if (node->test_flags(TDB_PIN_FLAG)) {
            tdb_xml_write_buried_port_node(os, node);
        } else {
            tdb_xml_write_buried_comb_node(os, node);
        }
    }
}

namespace {

// Shared form of "reg", "latch" and "buried": they differ in the element's name alone.
void write_named_node(std::ostream& os, const char* kind, TDB_NODE* node) {
    XML_WRITER element(kind, XML_ELEMENT_EMPTY);
    tdb_xml_add_base_attributes(element, node);
    element.add_attribute("name", display_name(node));
    element.add_attribute("flags", unsigned_text(node->m_flags));
    element.start(os);
}

}  // namespace

void tdb_xml_write_buried_reg_node(std::ostream& os, TDB_NODE* node, const TDB_XML_WRITER_PARMS& /*parms*/) {
    write_named_node(os, "reg", node);
}

void tdb_xml_write_buried_latch_node(std::ostream& os, TDB_NODE* node) { write_named_node(os, "latch", node); }

// Differs from tdb_xml_write_port in that it also writes the flags and takes the pin flag for
// granted, which its caller has tested.
void tdb_xml_write_buried_port_node(std::ostream& os, TDB_NODE* node) {
    XML_WRITER port("port", XML_ELEMENT_EMPTY);
    tdb_xml_add_base_attributes(port, node);
    port.add_attribute("name", display_name(node));
    port.add_attribute("direction", port_direction(node));
    port.add_attribute("flags", unsigned_text(node->m_flags));
    port.start(os);
}

void tdb_xml_write_buried_comb_node(std::ostream& os, TDB_NODE* node) { write_named_node(os, "buried", node); }

void tdb_xml_add_base_attributes(XML_WRITER& element, TDB_NODE* node) {
    // Other elements refer to a node by this id, such as "micro_parameters" through its "node"
    // attribute, so both must come from get_debug_id.
    element.add_attribute("id", int_text(node->get_debug_id()));
}

// ---------------------------------------------------------------- nets
void tdb_xml_write_nets(std::ostream& os, TDB_NETLIST* netlist) {
    XML_WRITER nets("nets", XML_ELEMENT_CONTAINER);
    nets.start(os);
    const int count = netlist->get_node_id_space();
    // Going through each node's fanin lists an edge at its destination alone, so it appears once
    // although it also hangs on its source's fanout.
    for (int id = 0; id < count; ++id)
        if (TDB_NODE* node = netlist->get_node(id)) tdb_xml_write_nets(os, node, netlist->m_re_hop_mgr);
    nets.end(os);
}

// Writes the fanin edges of one node. Edges into a register or latch are grouped by how they enter
// it and carry that type; those into other nodes have no "type" attribute.
void tdb_xml_write_nets(std::ostream& os, TDB_NODE* node, TDB_RE_HOP_MANAGER* re_hops) {
    const int first = node->m_fanin_edges.m_first_edge;
    if (!node->is_reg_or_latch()) {
        for (TDB_EDGE_ITER it(s_netlist, first, TDB_EDGE_FANIN_ANY, true); !it.at_end(); ++it)
            tdb_xml_write_net(os, *it, nullptr, re_hops);
        return;
    }
    // Loop-breaking bypass edges are left out here, yet tdb_xml_write_delays still writes their
    // delays. The reader copes by skipping delays whose net id it cannot find.
    for (TDB_EDGE_ITER it(s_netlist, first, TDB_EDGE_FANIN_SYNCH, true); !it.at_end(); ++it)
        if (!tdb_is_scc_bypass(*it)) tdb_xml_write_net(os, *it, "synch", re_hops);
    for (TDB_EDGE_ITER it(s_netlist, first, TDB_EDGE_FANIN_ASYNCH, true); !it.at_end(); ++it)
        tdb_xml_write_net(os, *it, "asynch", re_hops);
    for (TDB_EDGE_ITER it(s_netlist, first, TDB_EDGE_FANIN_CLOCK, true); !it.at_end(); ++it)
        tdb_xml_write_net(os, *it, "clock", re_hops);
}

void tdb_xml_write_net(std::ostream& os, TDB_EDGE* edge, const char* type, TDB_RE_HOP_MANAGER* /*re_hops*/) {
    // An edge with a missing end would refer to a node the document does not define.
    // tdb_xml_write_delay applies the same test, so such an edge has no delays either.
    if (!has_live_ends(edge)) return;
    XML_WRITER net("net", XML_ELEMENT_EMPTY);
    net.add_attribute("id", int_text(edge->get_debug_id()));
    net.add_attribute("src", int_text(edge->get_src_id()));
    net.add_attribute("dst", int_text(edge->get_dst_id()));
    if (type != nullptr) net.add_attribute("type", type);
    // -1 means that no hop belongs to the edge, and the attribute is then absent.
    const int hop = s_netlist->get_re_hop_for_ic_edge(edge);
    if (hop != -1) net.add_attribute("re_hop_id", unsigned_text(static_cast<unsigned>(hop)));
    net.add_attribute("flags", unsigned_text(edge->m_flags));
    net.start(os);
}

bool tdb_is_scc_bypass(const TDB_EDGE* edge) { return edge->test_flags(TDB_EDGE_ADDED_TPD_FLAG); }

// ---------------------------------------------------------------- delays
void tdb_xml_write_delays(std::ostream& os, TDB_NETLIST* netlist, bool multicorner) {
    XML_WRITER delays("delays", XML_ELEMENT_CONTAINER);
    delays.start(os);
    const int count = netlist->get_node_id_space();
    const auto write_nodes = [&] {
        for (int id = 0; id < count; ++id)
            if (TDB_NODE* node = netlist->get_node(id)) tdb_xml_write_delays(os, node);
    };
    if (!multicorner) {
        write_nodes();
    } else {
        TDB_CORNER_MANAGER* corners = netlist->get_corner_mgr();
        // Copied before the guard goes on, since asking for the current corner is an internal
        // error while it is on.
        const TDB_TIMING_MODEL current = corners->get_current_corner();
        // The guard ends with this branch, so s_corner is back at the current corner before the
        // sections after "delays" are written.
        TDB_XML_CORNER_GUARD guard(corners);
        std::vector<TDB_TIMING_MODEL> models;
        corners->get_loaded_timing_models(models);
        for (const TDB_TIMING_MODEL& model : models) {
            XML_WRITER corner("corner", XML_ELEMENT_CONTAINER);
            corner.add_attribute("name", model.get_debug_string());
            corner.add_attribute("speed_grade", std::to_string(model.m_speed));
            corner.add_attribute("mktg_core_speed", std::to_string(model.m_mktg_core_speed));
            corner.add_attribute("type", std::to_string(model.m_type));
            corner.add_attribute("voltage", std::to_string(model.m_voltage));
            corner.add_attribute("temperature", std::to_string(model.m_temperature));
            // The reader remembers the corner with this attribute and makes it current again when
            // the section ends.
            if (model == current) corner.add_attribute("default", "True");
            corner.start(os);
            // This switches the delay writers below to the model's corner. Without it they would
            // repeat one corner's numbers under each name.
            s_corner = corners->get_internal_corner(model);
            if (netlist->m_re_hop_mgr != nullptr) tdb_xml_write_re_hop_delays(os, netlist);
            write_nodes();
            corner.end(os);
        }
    }
    delays.end(os);
}

// Delays are listed by fanout, so an edge appears at its source, while "net" elements are listed
// at the destination. The edge id ties the two together.
void tdb_xml_write_delays(std::ostream& os, TDB_NODE* node) {
    if (node->is_reg_or_latch()) tdb_xml_write_reg_micro_params(os, node);
    for (TDB_EDGE_ITER it(s_netlist, node->m_fanout_edges.m_first_edge, TDB_EDGE_FANIN_ANY, false); !it.at_end(); ++it)
        tdb_xml_write_delay(os, *it);
}

void tdb_xml_write_delay(std::ostream& os, TDB_EDGE* edge) {
    if (has_live_ends(edge)) tdb_xml_write_rf_minmax_unate_delay(os, edge);
}

namespace {

// Opens "rf_minmax_unate" or "rf_unate" with its unateness container.
struct DELAY_ELEMENT {
    // Members are built in the order of their declaration, and the constructor body opens the
    // delay element before the unateness inside it. The result nests as "rf_minmax_unate", then
    // "pos", with the caller's groups within.
    DELAY_ELEMENT(std::ostream& os, const char* name, TDB_EDGE* edge)
        : m_os(os),
          m_delay(name, XML_ELEMENT_CONTAINER),
          m_unateness(tdb_xml_get_unateness_str(edge), XML_ELEMENT_CONTAINER) {
        // The id is the one tdb_xml_write_net gives the edge, and the reader looks the edge up by
        // it.
        m_delay.add_attribute("net", int_text(edge->get_debug_id()));
        m_delay.add_attribute("type", tdb_xml_get_delay_element_str(edge));
        m_delay.start(os);
        m_unateness.start(os);
    }
    ~DELAY_ELEMENT() = default;
    // Closes the inner element before the outer one. The destructor writes nothing, so whoever
    // makes this object has to call end once its content is written.
    void end() {
        m_unateness.end(m_os);
        m_delay.end(m_os);
    }

    std::ostream& m_os;
    XML_WRITER m_delay;
    XML_WRITER m_unateness;
};

}  // namespace

void tdb_xml_write_rf_minmax_unate_delay(std::ostream& os, TDB_EDGE* edge) {
    DELAY_ELEMENT element(os, "rf_minmax_unate", edge);
    // The group's name tells the reader whether the numbers inside are maximum or minimum delays,
    // as the value elements have the same names in both.
    for (const auto& [name, mm] : {std::pair{"max", TDB_MAX}, std::pair{"min", TDB_MIN}}) {
        XML_WRITER group(name, XML_ELEMENT_CONTAINER);
        group.start(os);
        tdb_xml_write_individual_rf_delays(os, edge, mm);
        group.end(os);
    }
    const TDB_EDGE_MIN_MAX_SPREAD psij = edge->get_min_max_spread_for_type(TDB_MIN_MAX_SPREAD_PSIJ, s_corner);
    const TDB_EDGE_MIN_MAX_SPREAD eol = edge->get_min_max_spread_for_type(TDB_MIN_MAX_SPREAD_EOL, s_corner);
    const TDB_EDGE_MIN_MAX_SPREAD zero;
    // Spreads of zero are the usual blank state here, so the container appears only if one of the
    // two differs from a default-constructed spread.
    if (!(psij == zero) || !(eol == zero)) {
        XML_WRITER spreads("spreads", XML_ELEMENT_CONTAINER);
        spreads.start(os);
        for (const auto& [name, spread] : {std::pair{"psij", &psij}, std::pair{"eol", &eol}}) {
            // When just one type has a spread, the other gets no empty group.
            if (*spread == zero) continue;
            XML_WRITER group(name, XML_ELEMENT_CONTAINER);
            group.start(os);
            tdb_xml_write_individual_rf_spreads(os, *spread);
            group.end(os);
        }
        spreads.end(os);
    }
    element.end();
}

void tdb_xml_write_rf_unate_delay(std::ostream& os, TDB_EDGE* edge) {
    DELAY_ELEMENT element(os, "rf_unate", edge);
    // There is no "max" element around these values; the reader starts from the maximum when none
    // is given.
    tdb_xml_write_individual_rf_delays(os, edge, TDB_MAX);
    element.end();
}

void tdb_xml_write_individual_rf_delays(std::ostream& os, TDB_EDGE* edge, TDB_MAXMIN mm) {
    const CDB_UNATENESS_ENUM unateness = edge->get_unateness();
    // The first letter is the input's transition and the second the output's. A positive unate
    // edge has "rr" and "ff", a negative unate one "fr" and "rf", and a non-unate one passes both
    // tests and gets four values.
    if (unateness != CDB_NEG_UNATE) {
        write_int_element(os, "rr", edge->get_delay(mm, TDB_RR, s_corner));
        write_int_element(os, "ff", edge->get_delay(mm, TDB_FF, s_corner));
    }
    if (unateness != CDB_POS_UNATE) {
        write_int_element(os, "fr", edge->get_delay(mm, TDB_FR, s_corner));
        write_int_element(os, "rf", edge->get_delay(mm, TDB_RF, s_corner));
    }
}

void tdb_xml_write_individual_rf_spreads(std::ostream& os, const TDB_EDGE_MIN_MAX_SPREAD& spread) {
    // A zero is left out without loss, because the reader begins each group with a fresh spread
    // and fills in what it finds.
    if (spread.m_rr_spread != 0) write_int_element(os, "rr", spread.m_rr_spread);
    if (spread.m_rf_spread != 0) write_int_element(os, "rf", spread.m_rf_spread);
    if (spread.m_fr_spread != 0) write_int_element(os, "fr", spread.m_fr_spread);
    if (spread.m_ff_spread != 0) write_int_element(os, "ff", spread.m_ff_spread);
}

// The text becomes the name of a container element, and the reader sets the edge's unateness from
// it. A value outside the three has no element name and fails.
const char* tdb_xml_get_unateness_str(const TDB_EDGE* edge) {
    switch (edge->get_unateness()) {
        case CDB_POS_UNATE:
            return "pos";
        case CDB_NEG_UNATE:
            return "neg";
        case CDB_NON_UNATE:
            return "unk";
        default:
            break;
    }
    TDB_FAIL("Unknown unateness");
}

const char* tdb_xml_get_delay_element_str(const TDB_EDGE* edge) {
    // The reader acts on "ic" by clearing the cell flag, so this choice carries the flag through
    // the document.
    return edge->test_flags(TDB_EDGE_CELL_FLAG) ? "cell" : "ic";
}

void tdb_xml_write_reg_micro_params(std::ostream& os, TDB_NODE* node) {
    XML_WRITER params("micro_parameters", XML_ELEMENT_CONTAINER);
    params.add_attribute("node", int_text(node->get_debug_id()));
    params.start(os);
    write_int_element(os, "tch", node->get_micro_delay(TDB_TCH, s_corner));
    write_int_element(os, "tcl", node->get_micro_delay(TDB_TCL, s_corner));
    // The minimum is written when it is not zero, whereas "tch" and "tcl" appear even as 0.
    const int tmin = node->get_micro_delay(TDB_TMIN, s_corner);
    if (tmin != 0) write_int_element(os, "tmin", tmin);
    params.end(os);
}

// ---------------------------------------------------------------- routing hops
void tdb_xml_write_re_hops(std::ostream& os, TDB_NETLIST* netlist, bool multicorner) {
    const TDB_RE_HOP_MANAGER* re_hops = netlist->m_re_hop_mgr;
    // A netlist without a hop manager has no "re_hops" section at all.
    if (re_hops == nullptr) return;
    const TDB_RE_HOP_DELAYS& delays = netlist->get_re_hop_delays(nullptr);
    XML_WRITER element("re_hops", XML_ELEMENT_CONTAINER);
    element.start(os);
    // Marks a document whose hop delays stand under the corners. The hops below then carry just
    // their shape, and tdb_xml_write_re_hop_delays supplies the numbers.
    if (multicorner) XML_WRITER("multicorner", XML_ELEMENT_EMPTY).start(os);
    const TDB_RE_HOP_MANAGER::FOREST& forest = re_hops->get_forest();
    for (int hop = 0; hop < forest.num_node_ids(); ++hop) {
        // Free slots of the forest are skipped, so the ids written can have gaps.
        if (forest.is_free(hop)) continue;
        check_hop_delays(*re_hops, delays, hop);
        const int parent = forest.get_parent(hop);
        XML_WRITER re_hop("re_hop", XML_ELEMENT_EMPTY);
        re_hop.add_attribute("id", unsigned_text(static_cast<unsigned>(hop)));
        re_hop.add_attribute("gid", unsigned_text(forest.get_node(hop).m_gid));
        if (!multicorner) tdb_xml_write_re_hop_delay_attributes_to_xml_element(re_hop, *re_hops, delays, hop);
        // A root's parent of -1 is written as the unsigned number 4294967295.
        re_hop.add_attribute("fanin_id", unsigned_text(static_cast<unsigned>(parent)));
        const int unateness = hop_unateness(*re_hops, hop);
        // The attribute is relative: it says whether the hop inverts against its fanin hop. A
        // negative unate hop below a negative unate parent is therefore "pos", and below a
        // positive one "neg". A root has no parent and is judged by its own unateness.
        const bool negative = parent != -1 ? unateness != hop_unateness(*re_hops, parent) : unateness == CDB_NEG_UNATE;
        re_hop.add_attribute("unateness", negative ? "neg" : "pos");
        re_hop.start(os);
    }
    element.end(os);
}

void tdb_xml_write_re_hop_delays(std::ostream& os, TDB_NETLIST* netlist) {
    const TDB_RE_HOP_MANAGER* re_hops = netlist->m_re_hop_mgr;
    if (re_hops == nullptr) return;
    // Inside the corner loop this is the loop's corner and not the current one, so the guard is
    // not touched.
    const TDB_RE_HOP_DELAYS& delays = netlist->get_re_hop_delays(s_corner);
    const TDB_RE_HOP_MANAGER::FOREST& forest = re_hops->get_forest();
    for (int hop = 0; hop < forest.num_node_ids(); ++hop) {
        if (forest.is_free(hop)) continue;
        // A corner's delays must hold every hop they are written for, as the current corner's must.
        check_hop_delays(*re_hops, delays, hop);
        XML_WRITER element("re_hop_delay", XML_ELEMENT_EMPTY);
        element.add_attribute("id", unsigned_text(static_cast<unsigned>(hop)));
        tdb_xml_write_re_hop_delay_attributes_to_xml_element(element, *re_hops, delays, hop);
        element.start(os);
    }
}

// Adds a hop's delays, converted to picoseconds, and those of its spreads that are not zero. The
// delays are the step from the fanin hop, and the reader sums the steps again when the corner
// ends.
void tdb_xml_write_re_hop_delay_attributes_to_xml_element(XML_WRITER& element, const TDB_RE_HOP_MANAGER& re_hops,
                                                          const TDB_RE_HOP_DELAYS& delays, int hop) {
    // Stored delays are cumulative from the root: a hop is written relative to its fanin hop.
    const TDB_RE_HOP_DELAYS::RE_DELAY& own = hop_record(delays, hop, "has_re_hop(id)");
    // The subtraction below works on these copies, because the record is shared and must keep its
    // cumulative values.
    float max_rise = own.m_max_rise_delay;
    float max_fall = own.m_max_fall_delay;
    float min_rise = own.m_min_rise_delay;
    float min_fall = own.m_min_fall_delay;
    const int parent = re_hops.get_forest().get_parent(hop);
    if (parent != -1) {
        const TDB_RE_HOP_DELAYS::RE_DELAY& fanin = hop_record(delays, parent, "has_re_hop(parent_id)");
        // Take a hop with a maximum rise of 300 ps whose parent has 100 ps rise and 120 ps fall.
        // With equal unateness the step is 300 - 100 = 200 ps; with different unateness a rise
        // here stems from a fall there, and it is 300 - 120 = 180 ps.
        if (hop_unateness(re_hops, hop) == hop_unateness(re_hops, parent)) {
            max_rise -= fanin.m_max_rise_delay;
            max_fall -= fanin.m_max_fall_delay;
            min_rise -= fanin.m_min_rise_delay;
            min_fall -= fanin.m_min_fall_delay;
        } else {
            max_rise -= fanin.m_max_fall_delay;
            max_fall -= fanin.m_max_rise_delay;
            min_rise -= fanin.m_min_fall_delay;
            min_fall -= fanin.m_min_rise_delay;
        }
    }
    element.add_attribute("max_rise", ps_text(max_rise));
    element.add_attribute("max_fall", ps_text(max_fall));
    element.add_attribute("min_rise", ps_text(min_rise));
    element.add_attribute("min_fall", ps_text(min_fall));
    for (const SPREAD_ATTRIBUTES& spread : s_spread_attributes) {
        const TDB_RE_MIN_MAX_SPREAD value = delays.get_min_max_spread_for_type(re_hops, hop, spread.m_type);
        // The pair is dropped when both halves are zero. If one is not, both are written as far as
        // they have a name, so a zero can appear beside a value.
        if (value.m_rise_spread == 0.0f && value.m_fall_spread == 0.0f) continue;
        const auto text = [&](float v) { return spread.m_scaled ? ps_text(v) : real_text(v); };
        if (spread.m_rise != nullptr) element.add_attribute(spread.m_rise, text(value.m_rise_spread));
        if (spread.m_fall != nullptr) element.add_attribute(spread.m_fall, text(value.m_fall_spread));
    }
}

// ---------------------------------------------------------------- PLL clocks and jitter
void tdb_xml_write_pll_clock_info(std::ostream& os, TDB_NETLIST* netlist) {
    XML_WRITER element("pll_clock_info", XML_ELEMENT_CONTAINER);
    element.start(os);
    // An entry under id -1 belongs to no node and is left out.
    for (const auto& [node_id, info] : netlist->m_pll_clock_info_mgr->m_pll_clk_info_hash)
        if (node_id != -1) info.write_xml(os, netlist, node_id);
    element.end(os);
}

void tdb_xml_write_jitter_info(std::ostream& os, TDB_NETLIST* netlist) {
    XML_WRITER element("jitter_info", XML_ELEMENT_CONTAINER);
    element.start(os);
    for (const auto& [node_id, records] : netlist->m_jitter_info_mgr->m_node_to_jitter_map) {
        // Records can remain for a node that is gone; writing them would refer to an id the
        // document does not define.
        if (!is_live(node_id)) continue;
        // A node can have several jitter records, and each becomes an entry of its own under the
        // same node id.
        for (const TDB_JITTER_INFO& info : records) info.write_xml(os, node_id);
    }
    element.end(os);
}
