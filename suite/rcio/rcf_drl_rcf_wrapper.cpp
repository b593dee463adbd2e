// The routing-constraints library stand-in.
#include "platform/rcio/rcf_drl_rcf_wrapper.h"

#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "db/cdb_re/cdb_re_routing_model.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "kgl/kgl_forest.h"
#include "ktl/ktl_bool_vector.h"
#include "ktl/ktl_zstream.h"
#include "platform/dev/wys_info.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/gen/gen_number.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/khd/cdb_chip_db_entry.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string_view>
#include <system_error>

namespace {

// Counts over all wrappers in the process, atomic because wrappers may be made and deleted on
// different threads. The destructor lowers the live count, while the created count only grows.
std::atomic<int> s_live_wrappers{0};
std::atomic<int> s_created_wrappers{0};

using NETWORK = KGL::FOREST<int, int>;

// Writes `text` to `path` (gzip-compressed when `compress`) through a
// temporary file renamed over it, so a failed write leaves no partial file.
bool replace_file(const std::string& path, const std::string& text, bool compress) {
    // The temporary file sits beside the target, which keeps the rename within one directory,
    // where it replaces the old file in a single step.
    const std::string tmp = path + ".tmp";
    std::error_code ec;
    {
        // The inner block ends the stream's life before the rename, so the file is closed by the
        // time it is moved.
        KTL_ZOFSTREAM out;
        if (!out.open(tmp, compress)) return false;
        out << text;
        // The write above is not checked on its own; the result of close decides whether the text
        // arrived, and a failure removes the temporary file and leaves the old target as it was.
        if (!out.close()) {
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::filesystem::rename(tmp, path, ec);
    if (!ec) return true;
    std::error_code ignored;  // the rename's failure stands, whatever the clean-up gives
    std::filesystem::remove(tmp, ignored);
    return false;
}

// The routing graph of the current device, or null.
const DYGR_ROUTE_INFO* current_route_info() { return CDB_RE_ROUTING::find_dygr_route_info(); }

// The name of atom-port node payload `k`; false when the store can name it
// neither from its bak names nor from a bound terminal.
bool port_name(const CDB_RE_ROUTING& routing, int k, std::string& name) {
    const auto index = static_cast<std::size_t>(k);
    // The bak names come first: an index below their count is answered from them, and only larger
    // ones go on to the bound terminals.
    if (index < routing.get_bak_port_count()) {
        name = routing.get_bak_port_info(k);
        return true;
    }
    const auto& ports = routing.get_atom_ports();
    // Both arrays are indexed by the same payload, so each size is checked, and a slot without a
    // terminal cannot be named.
    if (index >= ports.port_info.size() || index >= ports.ports.size() || ports.ports[index] == nullptr) return false;
    // The port info decides which type the stored pointer is cast to, so this test must come
    // before either cast.
    if (ports.port_info[index].is_input_atom_port()) {
        name = CDB_RE_ROUTING::get_bak_iterm_name(static_cast<const CDB_ATOM_ITERM*>(ports.ports[index]));
    } else if (ports.port_info[index].is_output_atom_port()) {
        name = CDB_RE_ROUTING::get_bak_oterm_name(static_cast<const CDB_ATOM_OTERM*>(ports.ports[index]));
    } else {
        return false;
    }
    return true;
}

// "<a> <rest>" split at the first space: the number a and the rest.
bool split_number(std::string_view text, int& number, std::string_view& rest) {
    const std::size_t space = text.find(' ');
    // Without a space, find gives npos and substr takes the whole text, so "any -1" leaves an
    // empty rest. "-1 4 7" gives -1 and "4 7".
    const std::string_view head = text.substr(0, space);
    const GEN_NUMBER<int> parsed = gen_parse_number<int>(head);
    if (!parsed.ok()) return false;
    number = parsed.m_value;
    rest = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
    return true;
}

// Whitespace-separated integers, all of them; false for anything else.
bool parse_numbers(std::string_view text, std::vector<long long>& values) {
    // Empty or blank text succeeds with no values, so callers that need a fixed count check the
    // size themselves. After a failure the vector still holds the numbers read before the bad
    // word.
    values.clear();
    // The range from tab to CR also covers line feed, vertical tab and form feed, without
    // depending on the locale.
    const auto is_space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    const char* p = text.data();
    const char* const stop = p + text.size();
    while (true) {
        while (p != stop && is_space(*p)) ++p;
        if (p == stop) return true;
        const char* word_end = p;
        while (word_end != stop && !is_space(*word_end)) ++word_end;
        const GEN_NUMBER<long long> v =
            gen_parse_number<long long>(std::string_view(p, static_cast<std::size_t>(word_end - p)));
        if (!v.ok()) return false;
        values.push_back(v.m_value);
        p = word_end;
    }
}

// Has two separate jobs. prepare_routing_constraints builds a summary text that
// write_all_routing_constraints_to_file stores. read_rcf and write_rcf exchange routing models in
// a line format that parse reads and compose writes. The model given to set_write_source is not
// owned and must live until write_rcf has run. read_rcf calls clear(), which drops that source, so
// set it after reading, not before.
class RCIO_WRAPPER : public RCF_DRL_RCF_WRAPPER {
  public:
    RCIO_WRAPPER() {
        ++s_live_wrappers;
        ++s_created_wrappers;
    }
    ~RCIO_WRAPPER() override { --s_live_wrappers; }
    // A copy would not pass through the counting constructor, yet its destructor would lower the
    // live count.
    RCIO_WRAPPER(const RCIO_WRAPPER&) = delete;
    RCIO_WRAPPER& operator=(const RCIO_WRAPPER&) = delete;

    // Only the pointer is kept. It may be null, which the methods below check, and the chip entry
    // must outlive its use here.
    void setup(const CDB_CHIP_DB_ENTRY* chip_entry, int) override { m_chip = chip_entry; }

    std::string get_default_file_name() const override {
        std::string const chip =
            m_chip != nullptr && m_chip->get_chip() != nullptr ? m_chip->get_chip()->get_name() : "";
        // A chip named "top" gives "top.rcf"; without a chip, or with an empty name, the result is
        // "routing.rcf".
        return (chip.empty() ? std::string("routing") : chip) + ".rcf";
    }

    bool prepare_routing_constraints(const CDB_ATOM_NETLIST* netlist, int vkm, int) override {
        // A refusal leaves the text of an earlier successful call in place, and that text can
        // still be written.
        if (m_chip == nullptr || netlist == nullptr) return false;
        std::ostringstream out;
        out << "# routing constraints\n";
        out << "chip=" << (m_chip->get_chip() != nullptr ? m_chip->get_chip()->get_name() : "") << "\n";
        out << "device=" << m_chip->get_device_name() << "\n";
        out << "atoms=" << netlist->get_node_list().size() << "\n";
        out << "vkm=" << (vkm != 0 ? 1 : 0) << "\n";
        // The text is fixed at this point, so later changes to the netlist do not show in the file
        // unless this method is called again.
        m_prepared = out.str();
        return true;
    }

    bool write_all_routing_constraints_to_file(const std::string& path, bool, int, const CDB_ATOM_NETLIST*,
                                               int) override {
        // Empty text means that no prepare call has succeeded yet. The netlist passed to this
        // method plays no part in what is written.
        if (m_prepared.empty() || path.empty()) return false;
        return replace_file(path, m_prepared, false);
    }

    // Paths are kept in call order with repeats, and clear() does not remove them.
    void record_file(int, const std::string& path) override { m_recorded.push_back(path); }
    std::vector<std::string> get_recorded_files() const override { return m_recorded; }

    // ---- routing-model exchange
    // The two flags are the caller's; this library reads every file the same way.
    bool read_rcf(const std::string& path, bool, bool) override {
        // Clearing comes before the open, so even a file that cannot be opened leaves nothing from
        // the previous read.
        clear();
        KTL_ZIFSTREAM in;
        if (!in.open(path)) return false;
        if (!parse(in)) {
            // parse stores nets and tile data as it meets them, so a file that fails halfway has
            // to be cleared out again.
            clear();
            return false;
        }
        return true;
    }

    void set_write_source(const CDB_ROUTING_MODEL* model, const CDB_ATOM_NETLIST* netlist, int,
                          int graph_type) override {
        m_source = model;
        m_source_netlist = netlist;
        m_source_graph_type = graph_type;
    }

    // The two flags are the caller's: a write always replaces the whole file.
    bool write_rcf(const std::string& path, bool, bool, const CDB_ATOM_NETLIST*, bool compress) override {
        if (m_source == nullptr || path.empty() || m_source_graph_type < 1 || m_source_graph_type > 3) return false;
        std::string text;
        // The whole text is composed before the disk is touched, so a routing that cannot be named
        // leaves an existing file unchanged.
        if (!compose(text)) return false;
        return replace_file(path, text, compress);
    }

    // Ownership passes to the caller; a second call gives null until another file is read.
    NETWORK* take_network() override { return m_network.release(); }

    void fill_routing(CDB_RE_ROUTING& routing) override {
        const DYGR_ROUTE_INFO* const route_info = current_route_info();
        for (std::size_t n = 0; n < get_nets_size(); ++n) {
            const RCF_INTERFACE_ROUTE_CONSTRAINT_NET* const net = get_net(n);
            if (net == nullptr) continue;
            // Maps each step's index to the node made for it. parse accepts only parents with a
            // smaller index, so a parent's entry is filled before its children ask for it.
            std::vector<int> node_of(net->get_steps_size(), KGL::INVALID_ID);
            for (std::size_t i = 0; i < net->get_steps_size(); ++i) {
                const RCF_INTERFACE_ROUTE_CONSTRAINT_STEP* const step = net->get_step(i);
                const int parent = step->get_parent_step() < 0
                                       ? KGL::INVALID_ID
                                       : node_of[static_cast<std::size_t>(step->get_parent_step())];
                if (step->is_step_type(RCF_STEP_TYPE_DESTINATION)) {
                    // A port without a parent starts a new net; any other port hangs below its
                    // parent's node.
                    node_of[i] = parent == KGL::INVALID_ID
                                     ? routing.insert_net_for_bak(step->get_port_name())
                                     : routing.append_child_for_bak(parent, step->get_port_name());
                    continue;
                }
                DEV_GLOBAL_ID gid = DEV_ILLEGAL_GLOBAL_ID;
                // Only a step with exactly one choice names a definite element. An "any" step has
                // none and keeps the illegal id, as does every step when there is no routing
                // graph.
                if (step->get_choices_size() == 1 && route_info != nullptr) {
                    const RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE* const c = step->get_choice(0);
                    // parse stores locations as short, so the casts restore the unsigned value:
                    // 40000 is held as -25536 and becomes 40000 again.
                    gid = route_info->get_gid(c->get_element_type(0),
                                              static_cast<std::uint16_t>(c->get_location_param(0)),
                                              static_cast<std::uint16_t>(c->get_location_param(1)),
                                              static_cast<std::uint16_t>(c->get_location_param(2)),
                                              static_cast<std::uint16_t>(c->get_location_param(3)));
                }
                if (gid != DEV_ILLEGAL_GLOBAL_ID) {
                    // The mask clears the top bit, so the id stays non-negative when it is turned
                    // into an int.
                    node_of[i] = routing.append_child(parent, static_cast<int>(gid & 0x7FFFFFFFu));
                } else {
                    // "any routing", or an element the device does not have: the tree
                    // keeps its shape through a virtual node.
                    node_of[i] = parent == KGL::INVALID_ID ? routing.insert_virtual_source()
                                                           : routing.insert_virtual_sink(parent);
                }
            }
        }
    }

    // Drops what was read and the write source, but keeps the chip, the prepared text, the
    // recorded files and the two naming flags.
    void clear() override {
        clear_nets();
        m_network.reset();
        m_tile_settings.clear();
        m_tile_usage.clear();
        m_graph_type = 0;
        m_source = nullptr;
        m_source_netlist = nullptr;
        m_source_graph_type = 0;
    }

    // This flag and the bak mode go into the header that compose writes. parse skips both keys, so
    // reading a file does not change them.
    void use_rtl_names() override { m_rtl_names = true; }
    void set_bak_mode(bool bak) override { m_bak = bak; }

    void get_tile_settings(std::vector<CDB_PWR_TILE_SETTING_ENUM>& settings) const override {
        settings.clear();
        for (const std::uint32_t v : m_tile_settings) settings.push_back(static_cast<CDB_PWR_TILE_SETTING_ENUM>(v));
    }

    void get_tile_usage(KTL_BOOL_VECTOR& usage) const override {
        // Shrinking to zero first means no bit from the caller's earlier contents survives; the
        // loop then sets only the used tiles.
        usage.resize(0, false);
        usage.resize(static_cast<std::uint32_t>(m_tile_usage.size()), false);
        for (std::size_t i = 0; i < m_tile_usage.size(); ++i) {
            if (m_tile_usage[i]) usage.set(static_cast<std::uint32_t>(i), true);
        }
    }

  private:
    // The file text of the write source; false when an element or port of
    // the routing cannot be named.
    bool compose(std::string& text) const {
        std::ostringstream out;
        out << "# routing constraints\n";
        out << "graph_type=" << m_source_graph_type << "\n";
        out << "bak=" << (m_bak ? 1 : 0) << "\n";
        out << "rtl_names=" << (m_rtl_names ? 1 : 0) << "\n";
        // Tile data belongs to graph type 3 only. A null or empty vector writes no line, and
        // reading the file back then gives an empty one.
        if (m_source_graph_type == 3) {
            if (m_source->m_tile_settings != nullptr && !m_source->m_tile_settings->empty()) {
                out << "tile_settings=";
                const char* sep = "";
                // The separator is empty for the first value, so 3 and 5 give "tile_settings=3 5".
                for (const CDB_PWR_TILE_SETTING_ENUM v : *m_source->m_tile_settings) {
                    out << sep << static_cast<std::uint32_t>(v);
                    sep = " ";
                }
                out << "\n";
            }
            if (m_source->m_tile_usage != nullptr && m_source->m_tile_usage->size() != 0) {
                out << "tile_usage=";
                // One character for each tile with no separators: true, false, true becomes "101".
                for (std::uint32_t i = 0; i < m_source->m_tile_usage->size(); ++i) {
                    out << (m_source->m_tile_usage->test(i) ? '1' : '0');
                }
                out << "\n";
            }
        }
        // Graph types 1 to 3 select networks 0 to 2. write_rcf has already checked the range, so
        // the subtraction cannot wrap.
        const auto index = static_cast<std::size_t>(m_source_graph_type - 1);
        if (index < m_source->m_networks.size() && m_source->m_networks[index] != nullptr) {
            write_network(out, *m_source->m_networks[index]);
        }
        // Type 2 carries the routing as net blocks in addition to its network, and one node that
        // cannot be named fails the whole text.
        if (m_source_graph_type == 2 && m_source->m_routing != nullptr) {
            if (!write_routing(out, *m_source->m_routing)) return false;
        }
        text = out.str();
        return true;
    }

    // Pre-order, each node after its parent.
    static void write_network(std::ostream& out, const NETWORK& network) {
        // Numbers the node lines from 0, and children refer to their parent by that number. Root 5
        // with children 8 and 9, where 8 has child 4, gives "node -1 5", "node 0 8", "node 1 4",
        // "node 0 9".
        int line = 0;
        std::vector<std::pair<int, int>> stack;  // (node id, line of its parent)
        std::vector<int> roots(network.root_ids().begin(), network.root_ids().end());
        // Pushed in reverse so that the first root is popped first; the children below are treated
        // the same way, which keeps the forest's order in the file.
        for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.emplace_back(*it, -1);
        while (!stack.empty()) {
            const auto [id, parent_line] = stack.back();
            stack.pop_back();
            out << "node " << parent_line << " " << network.get_node(id) << "\n";
            const int own = line++;
            std::vector<int> children(network.child_ids_begin(id), network.child_ids_end(id));
            for (auto c = children.rbegin(); c != children.rend(); ++c) stack.emplace_back(*c, own);
        }
    }

    static bool write_routing(std::ostream& out, const CDB_RE_ROUTING& routing) {
        const DYGR_ROUTE_INFO* const route_info = current_route_info();
        const auto& forest = routing.get_forest();
        // Each root becomes one net block, and step numbers restart at 0 in each, just as parse
        // counts the steps of one net.
        for (const int root : forest.root_ids()) {
            // The steps are collected separately because the "net" line comes before them, while
            // its name is known only once the root has been visited.
            std::ostringstream steps;
            std::string net_name;
            int line = 0;
            std::vector<std::pair<int, int>> stack{{root, -1}};
            while (!stack.empty()) {
                const auto [id, parent_line] = stack.back();
                stack.pop_back();
                const CDB_RE_ROUTING_PAYLOAD payload = forest.get_node(id);
                if (payload.is_routing_element()) {
                    const DYGR_ROUTE_ELEMENT* const e =
                        route_info != nullptr ? route_info->get_route_element(payload.get_gid()) : nullptr;
                    // An element the current device cannot look up fails the write, as does any
                    // element when there is no routing graph.
                    if (e == nullptr) return false;
                    steps << "re " << parent_line << " " << static_cast<unsigned>(e->get_element_enum()) << " "
                          << e->get_x() << " " << e->get_y() << " " << e->get_z() << " " << e->get_index() << "\n";
                    if (parent_line < 0) net_name = route_info->get_element_name(payload.get_gid());
                } else if (payload.m_id >= 0) {
                    std::string name;
                    // A line break inside a name would split the step into two lines. Spaces do no
                    // harm, since parse takes everything after the parent number as the name.
                    if (!port_name(routing, payload.m_id, name) || name.find('\n') != std::string::npos) return false;
                    steps << "port " << parent_line << " " << name << "\n";
                    if (parent_line < 0) net_name = name;
                } else {
                    // A virtual node has nothing to name; if it is the root, the net's name stays
                    // empty.
                    steps << "any " << parent_line << "\n";
                }
                const int own = line++;
                std::vector<int> children(forest.child_ids_begin(id), forest.child_ids_end(id));
                for (auto c = children.rbegin(); c != children.rend(); ++c) stack.emplace_back(*c, own);
            }
            out << "net " << net_name << "\n" << steps.str() << "end\n";
        }
        return true;
    }

    // Reads the lines of a routing file; false at the first malformed one.
    bool parse(KTL_ZIFSTREAM& in) {
        // The network is built locally and moved into the member only when the whole file is good,
        // unlike the nets and tile data, which go straight into the object.
        auto network = std::make_unique<NETWORK>();
        std::vector<int> network_nodes;
        RCF_INTERFACE_ROUTE_CONSTRAINT_NET* net = nullptr;
        std::string line;
        std::vector<long long> numbers;
        while (in.getline(line)) {
            const std::string_view text(line);
            // Blank lines and comments are skipped before the net check, so they may also stand
            // inside a net block.
            if (text.empty() || text.front() == '#') continue;
            const std::size_t space = text.find(' ');
            const std::string_view key = text.substr(0, space);
            const std::string_view rest = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
            // Between "net" and "end" every line must be a step, so header keys and nodes are
            // refused there.
            if (net != nullptr) {
                if (key == "end") {
                    net = nullptr;
                    continue;
                }
                int parent = 0;
                std::string_view tail;
                if (!split_number(rest, parent, tail)) return false;
                const auto count = static_cast<int>(net->get_steps_size());
                // The first step must have parent -1 and no later one may, so a net has exactly
                // one root. With three steps read, the fourth may name 0, 1 or 2.
                if ((count == 0) != (parent == -1) || parent < -1 || parent >= count) return false;
                if (key == "re") {
                    if (!parse_numbers(tail, numbers) || numbers.size() != 5) return false;
                    // The four location values must fit 16 bits unsigned; the element value,
                    // checked after them, must also not be 0.
                    for (std::size_t i = 1; i < 5; ++i) {
                        if (numbers[i] < 0 || numbers[i] > 0xFFFF) return false;
                    }
                    if (numbers[0] <= 0 || numbers[0] > 0xFFFF) return false;
                    net->add_step(RCF_STEP_TYPE_ROUTING_ELEMENT)
                        .add_choice(RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE(
                            static_cast<DEV_ELEMENT_ENUM>(numbers[0]), static_cast<short>(numbers[1]),
                            static_cast<short>(numbers[2]), static_cast<short>(numbers[3]),
                            static_cast<short>(numbers[4])));
                } else if (key == "port") {
                    net->add_step(RCF_STEP_TYPE_DESTINATION).set_port_name(std::string(tail));
                } else if (key == "any" && tail.empty()) {
                    net->add_step(RCF_STEP_TYPE_ANY_ROUTING);
                } else {
                    return false;
                }
                // The step was added just above, so it is the last one, and its index is the
                // `count` that later lines use to name it.
                net->get_step(net->get_steps_size() - 1)->set_parent_step(parent);
                continue;
            }
            if (key == "net") {
                net = add_net(std::make_unique<RCF_INTERFACE_ROUTE_CONSTRAINT_NET>(std::string(rest)));
            } else if (key == "node") {
                int parent = 0;
                std::string_view tail;
                if (!split_number(rest, parent, tail) || !parse_numbers(tail, numbers) || numbers.size() != 1)
                    return false;
                // Several nodes may have parent -1, as a network can have many roots, but any
                // other parent must already have been read.
                if (parent < -1 || parent >= static_cast<int>(network_nodes.size())) return false;
                if (numbers[0] < INT32_MIN || numbers[0] > INT32_MAX) return false;
                const int value = static_cast<int>(numbers[0]);
                // Entry n is the id of the n-th node line, which turns the line numbers in the
                // file into ids of this new network.
                network_nodes.push_back(
                    parent < 0 ? network->insert_root(value)
                               : network->append_child(network_nodes[static_cast<std::size_t>(parent)], value));
            } else if (key.substr(0, key.find('=')) == "graph_type") {
                // The value is part of the key, as there is no space before it. Without an "=",
                // npos + 1 wraps to 0, and the whole word is then refused as a number.
                if (!parse_numbers(key.substr(key.find('=') + 1), numbers) || numbers.size() != 1) return false;
                if (numbers[0] < 1 || numbers[0] > 3) return false;
                m_graph_type = static_cast<int>(numbers[0]);
            } else if (text.substr(0, 14) == "tile_settings=") {
                // Taken from the full line and not from the key, because the list itself contains
                // spaces. A second such line replaces the first.
                if (!parse_numbers(text.substr(14), numbers)) return false;
                m_tile_settings.clear();
                for (const long long v : numbers) {
                    if (v < 0 || v > UINT32_MAX) return false;
                    m_tile_settings.push_back(static_cast<std::uint32_t>(v));
                }
            } else if (text.substr(0, 11) == "tile_usage=") {
                m_tile_usage.clear();
                for (const char c : text.substr(11)) {
                    if (c != '0' && c != '1') return false;
                    m_tile_usage.push_back(c == '1');
                }
            } else if (text.find('=') == std::string_view::npos) {
                return false;  // keys we do not know are skipped; other lines are not ours
            }
        }
        // A damaged compressed file is not a shorter one; a net must be closed
        // and the file must say its graph type.
        if (in.failed() || net != nullptr || m_graph_type == 0) return false;
        // Reached only by a complete file, so m_network is never a partial network.
        m_network = std::move(network);
        return true;
    }

    const CDB_CHIP_DB_ENTRY* m_chip = nullptr;
    std::string m_prepared;
    std::vector<std::string> m_recorded;

    // What read_rcf loaded (the nets are the base's).
    int m_graph_type = 0;
    std::unique_ptr<NETWORK> m_network;
    std::vector<std::uint32_t> m_tile_settings;
    std::vector<bool> m_tile_usage;
    // What write_rcf writes.
    const CDB_ROUTING_MODEL* m_source = nullptr;
    const CDB_ATOM_NETLIST* m_source_netlist = nullptr;
    int m_source_graph_type = 0;
    bool m_rtl_names = false;
    bool m_bak = false;
};

}  // namespace

// The caller owns the wrapper and returns it through rcf_drl_rcf_wrapper_delete, so that it is
// created and deleted in the same library.
extern "C" RCF_DRL_RCF_WRAPPER* rcf_drl_rcf_wrapper_factory() { return new RCIO_WRAPPER; }

// Deleting null does nothing; otherwise the derived destructor runs and lowers the live count.
extern "C" void rcf_drl_rcf_wrapper_delete(RCF_DRL_RCF_WRAPPER* wrapper) { delete wrapper; }

extern "C" int rcf_drl_rcf_wrapper_live_count() { return s_live_wrappers.load(); }

// After three wrappers are made and one is deleted, this gives 3 while the live count gives 2.
extern "C" int rcf_drl_rcf_wrapper_created_count() { return s_created_wrappers.load(); }
