// Debug dumps of atoms, terminals and netlists: the level-controlled text
// (ddump), the per-object text (dump_node, dump_iterm, dump_oterm, dump_expr,
// dump_netlist, dump_id_atom_map), the Graphviz statements and the
// request-driven walk over an atom's neighbourhood.
//
// Nothing here changes connectivity. The request-driven walk leaves
// CDB_ATOM_NODE::CHECK_MARK on every atom it reaches (and, when asked, on
// every terminal it passes); clearing them is the caller's task.
#include "db/cdb_atom/cdb_atom_dump.h"

#include <iostream>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "db/cdb_atom/cdb_atom_blackbox.h"
#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_synth_data.h"
#include "platform/dump/dump.h"
#include "platform/hdb/hdb_instance_name.h"

#define CDB_ATOM_SOURCE_UNIT "db/cdb_atom/cdb_atom_sys"

namespace {

// Naming the option bit once keeps draws_ports as the one test for it, so the node shapes and the
// edge end points follow the same switch.
constexpr unsigned long DRAW_PORTS = CDB_DUMP_STRUCT::OPTION_DRAW_PORTS;
// Used as an entry limit that no realistic map reaches: 0xFFFFFFFF is 4294967295 entries.
constexpr unsigned long ALL_ENTRIES = 0xFFFFFFFFul;

// The plain const void* makes the stream print the address itself, whatever operator<< the type of
// the object may have. Null is accepted, since nothing is dereferenced.
const void* address_of(const void* object) { return object; }

std::string pad_of(unsigned long indent) { return std::string(indent, ' '); }

// The instance name of `atom` as text into *text; false when it has none.
// A parent netlist without a namespace is an internal error.
bool atom_name_text(const CDB_ATOM_NODE* atom, std::string* text) {
    // A null netlist passes the check, so callers that want to tell "no netlist" from "no name"
    // have to test the netlist before they call this.
    const CDB_ATOM_NETLIST* const netlist = atom->get_parent_netlist();
    CDB_ATOM_CHECK(netlist == nullptr || netlist->uses_namespace(), "m_namespace != nullptr");
    const HDB_INSTANCE_NAME* const name = atom->get_instance_name();
    // *text keeps its old content on this path, so a caller may use it only after a true result.
    if (name == nullptr) return false;
    *text = name->get_short_hpath(HDB_HPATH_FORMAT_SHORT);
    return true;
}

// Graph statements: the input (output) end point of a terminal.
bool draws_ports(const CDB_ATOM_NODE* atom, unsigned long options) {
    // Both conditions matter: an atom that has no ports stays a plain box even when the request
    // asks for ports. An edge and the definition of its node agree only if both are written with
    // the same options.
    return atom->graphviz_has_ports() && (options & DRAW_PORTS) != 0;
}

// Backslash before every character that ends or restructures a quoted
// record label: the field separator and braces, the port brackets, the
// quote and the backslash itself.
std::string escape_graphviz_label(const std::string& text) {
    std::string escaped;
    // Reserves for the common case of a name without special characters; every escaped character
    // adds one more byte and may make the string grow.
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '|':
            case '"':
            case '\\':
            case '{':
            case '}':
            case '<':
            case '>':
                // Adds only the backslash; the character itself follows after the switch, as for
                // every other character. The name a|b{0} therefore becomes a\|b\{0\} in the label.
                escaped += '\\';
                break;
            default:
                break;
        }
        escaped += c;
    }
    return escaped;
}

// Atoms whose dump_expr is running in this thread: the current path of the
// fan-in walk. An atom met again on the path closes a cycle and writes
// nothing more, so a cyclic cone ends while a shared acyclic cone still
// prints once per path that reaches it.
thread_local std::unordered_set<const CDB_ATOM_NODE*> s_expr_path;

// Scope guard for one atom on s_expr_path. The atom is on the path exactly as long as the
// dump_expr call that entered it first, also when that call is left by an exception.
class EXPR_PATH_ENTRY {
  public:
    // insert() reports through .second whether the atom was new. False means that an outer
    // dump_expr of the same atom is still running in this thread.
    explicit EXPR_PATH_ENTRY(const CDB_ATOM_NODE* atom) : m_atom(atom), m_entered(s_expr_path.insert(atom).second) {}
    ~EXPR_PATH_ENTRY() {
        // Only the guard that inserted the atom may remove it. If the inner guard of a cycle
        // erased it too, the outer call would lose its record and the next way round the cycle
        // would be followed again.
        if (m_entered) s_expr_path.erase(m_atom);
    }
    // A copy would carry m_entered along and erase the atom when it is destroyed, while the first
    // guard still needs the entry.
    EXPR_PATH_ENTRY(const EXPR_PATH_ENTRY&) = delete;
    EXPR_PATH_ENTRY& operator=(const EXPR_PATH_ENTRY&) = delete;
    bool entered() const { return m_entered; }

  private:
    const CDB_ATOM_NODE* m_atom;
    bool m_entered;
};

}  // namespace

// ---------------------------------------------------------------- id map
void dump_id_atom_map(std::ostream& os, const CDB_ATOM_NETLIST::ID_ATOM_MAP* map, unsigned long max_entries) {
    // A netlist passes its map pointer on unchecked, so a map that was never created is reported
    // here instead of being dereferenced.
    if (map == nullptr) {
        os << "map is nullptr!\n";
        return;
    }
    os << "Number of elements: " << map->size() << "\n";
    unsigned long index = 0;
    // The count printed above is the size of the whole map, while the loop stops at max_entries.
    // With 10 elements and a limit of 3 the text says 10 and lists Atom #0 to Atom #2.
    for (auto it = map->begin(); it != map->end() && index < max_entries; ++it, ++index) {
        // The mapped value refers to a place that holds the atom pointer, so one dereference gives
        // the pointer. That pointer may itself be null and is tested before use.
        const CDB_ATOM_NODE* const atom = *it->second;
        os << "Atom #" << index << " : ID = " << it->first << ", name = ";
        std::string name;
        if (atom == nullptr) {
            // The order of the tests matters: the atom must be known to exist before its netlist
            // is asked for, and the missing netlist is told apart before atom_name_text, which
            // would accept it.
            os << "nullptr";
        } else if (atom->get_parent_netlist() == nullptr) {
            os << "(node has no netlist)";
        } else if (!atom_name_text(atom, &name)) {
            os << "(no iname found)";
        } else {
            os << name;
        }
        os << "\n";
    }
}

// Convenience form that lists the whole map on standard output.
void dump_id_atom_map(const CDB_ATOM_NETLIST::ID_ATOM_MAP* map) { dump_id_atom_map(std::cout, map, ALL_ENTRIES); }

// ---------------------------------------------------------------- netlist text
std::string CDB_ATOM_NETLIST::ddump_short() const {
    // Writes the address as a cast expression, so that the text can be pasted into a debugger to
    // reach the object again.
    std::ostringstream os;
    os << "((CDB_ATOM_NETLIST*)" << address_of(this) << ")";
    // A netlist with a parent blackbox names it through the blackbox's own short text; one without
    // is shown as the root.
    if (m_parent_blackbox != nullptr) {
        os << " <Parent blackbox: " << m_parent_blackbox->ddump_short() << ">\n";
    } else {
        os << " <root>";
    }
    return os.str();
}

// Level 0 gives the short text alone, without indent or line end, for use inside another line.
// Level 1 adds the indent and the line end, and level 2 and above add the atoms and the id map.
// Each atom gets one level less, so level 2 shows the atoms with their counts and flags, and level
// 3 also shows their terminals.
void CDB_ATOM_NETLIST::ddump(std::ostream& os, unsigned long level, unsigned long indent) const {
    if (level == 0) {
        os << ddump_short();
        return;
    }
    const std::string pad = pad_of(indent);
    os << pad << ddump_short() << "\n";
    if (level == 1) return;
    os << pad << "    #nodes: " << m_node_list.size() << "\n";
    for (const CDB_ATOM_NODE* atom : m_node_list) {
        if (atom == nullptr) {
            os << pad << "    ((CDB_ATOM_NODE*) nullptr)\n";
        } else {
            atom->ddump(os, level - 1, indent + 4);
        }
    }
    os << pad << "m_id_atom_map: ";
    // The map is printed without a limit and without the indent of the surrounding text.
    dump_id_atom_map(os, m_id_atom_map.get(), ALL_ENTRIES);
}

void CDB_ATOM_NETLIST::ddump(unsigned long level) const { ddump(std::cout, level, 0); }
// Level 1 prints just the headline of the netlist, which keeps the call without arguments short
// even for a large design.
void CDB_ATOM_NETLIST::ddump() const { ddump(1); }

// Null entries of the node list have no dump_node and are passed over.
std::ostream& CDB_ATOM_NETLIST::dump_netlist(std::ostream& os) const {
    os << "Netlist is:\n";
    for (const CDB_ATOM_NODE* atom : m_node_list) {
        if (atom != nullptr) atom->dump_node(os);
    }
    return os;
}

void CDB_ATOM_NETLIST::dump_netlist(CDB_DUMP_STRUCT* request) {
    CDB_ATOM_CHECK(request != nullptr, "request != nullptr");
    // Without OPTION_NEW_FILE the text is appended, so that successive dumps can collect in one
    // file; with it, earlier content is dropped.
    const std::ios::openmode mode =
        (request->m_options & CDB_DUMP_STRUCT::OPTION_NEW_FILE) != 0 ? std::ios::trunc : std::ios::app;
    std::ofstream file;
    // The output bit is tested first, so a request without OUTPUT_TEXT never reaches text_prologue
    // and no file is touched. The atoms and the epilogue are written only if the prologue returns
    // true.
    if ((request->m_outputs & CDB_DUMP_STRUCT::OUTPUT_TEXT) != 0 && text_prologue(request, file, mode)) {
        for (const CDB_ATOM_NODE* atom : m_node_list) {
            if (atom != nullptr) atom->dump_node(file);
        }
        text_epilogue(file);
    }
    // Stands outside the block above because the stream may be open although the prologue returned
    // false; testing is_open() covers that case and the one where no file was opened.
    if (file.is_open()) file.close();
}

// Second name for the same operation; a change to dump_netlist(request) applies to both.
void CDB_ATOM_NETLIST::new_dump_netlist(CDB_DUMP_STRUCT* request) { dump_netlist(request); }

// ---------------------------------------------------------------- atom text
std::string CDB_ATOM_NODE::ddump_short() const {
    std::ostringstream os;
    os << "((CDB_ATOM_NODE*)" << address_of(this) << ")"
       << " ID: " << m_id << " ";
    std::string name;
    // Tested before atom_name_text, which treats a null netlist as acceptable; otherwise an atom
    // outside any netlist could not be told from one that merely has no name.
    if (m_netlist == nullptr) {
        os << "<no netlist>";
    } else if (!atom_name_text(this, &name)) {
        os << "<no iname>";
    } else {
        os << name;
    }
    return os.str();
}

// An atom knows three levels: 0 for the short text without a line end, 1 for the counts and flags,
// and 2 for the terminals and the parent netlist. Higher values print the same as 2.
void CDB_ATOM_NODE::ddump(std::ostream& os, unsigned long level, unsigned long indent) const {
    if (level == 0) {
        os << ddump_short();
        return;
    }
    const std::string pad = pad_of(indent);
    os << pad << ddump_short() << "\n";
    // The cast makes the count print as a number even if the field is a character-sized integer,
    // which a stream would otherwise write as a character.
    os << pad << "    Input Count: " << static_cast<unsigned>(m_fixed_input_count) << "\n"
       << "    Flags:       " << m_flags << "\n";
    if (level == 1) return;
    os << "    Fanin List:  \n";
    // Empty slots are listed as NULL rather than skipped, so the number after "In" is always the
    // real position in m_fanin. The fan-out list below keeps the same rule.
    for (unsigned i = 0; i < m_fanin.size(); ++i) {
        os << "            In " << i;
        if (m_fanin[i] != nullptr) {
            m_fanin[i]->dump_iterm(os);
            os << "\n";
        } else {
            os << " NULL\n";
        }
    }
    os << "    Fanout List: \n";
    for (unsigned i = 0; i < m_fanout.size(); ++i) {
        os << "            Out " << i;
        if (m_fanout[i] != nullptr) {
            m_fanout[i]->dump_oterm(os);
        } else {
            os << " NULL\n";
        }
    }
    os << pad << "Parent netlist: ";
    if (m_netlist == nullptr) {
        os << "<none>\n";
    } else {
        // Uses the short text of the netlist, not its ddump, which would list this atom again and
        // could come back here.
        os << m_netlist->ddump_short() << "\n";
    }
}

void CDB_ATOM_NODE::ddump(unsigned long level) const { ddump(std::cout, level, 0); }
void CDB_ATOM_NODE::ddump() const { ddump(1); }

void CDB_ATOM_NODE::dump_node(std::ostream& os) const {
    os << "--------------------------------------\n";
    os << "Atom info and connnectivity:\n";
    // Level 2 is the lowest that includes the terminals and the parent netlist, and indent 0 puts
    // the text at the left margin.
    ddump(os, 2, 0);
    os << "--------------------------------------\n";
}

// Prints the fan-in cone by recursion through the drivers of the inputs. The text of a driving
// atom is written in the middle of the line of the input that it drives, and `depth` is passed on
// unchanged, so it sets the tabs and does not limit how far the walk goes.
void CDB_ATOM_NODE::dump_expr(std::ostream& os, int depth) const {
    const EXPR_PATH_ENTRY entry(this);
    if (!entry.entered()) return;  // already on the path: a cycle
    // A negative depth counts as 0; converted directly to an unsigned size it would ask for an
    // enormous string.
    const std::string pad(depth > 0 ? static_cast<std::size_t>(depth) : 0, '\t');
    unsigned number = 0;
    for (const CDB_ATOM_ITERM* iterm : m_fanin) {
        if (iterm == nullptr) continue;
        // The number counts the non-null inputs of this atom only, and each nested call starts
        // again at 1. Inputs {null, a, b} are printed as expr 1 and expr 2, so the number is not
        // the slot index.
        os << pad << "expr " << ++number << " ";
        const CDB_ATOM_OTERM* const source = iterm->get_source_raw();
        if (source != nullptr) {
            os << "src(0x" << address_of(source) << ")";
            // A terminal without an atom ends this branch after its address has been printed; the
            // remaining inputs are still walked.
            const CDB_ATOM_NODE* const source_atom = source->get_my_node();
            if (source_atom != nullptr) source_atom->dump_expr(os, depth);
        }
        os << " ";
    }
}

// ---------------------------------------------------------------- terminal text
std::ostream& CDB_ATOM_ITERM::dump_iterm(std::ostream& os) const {
    os << "(" << address_of(this) << ") Node = " << address_of(m_node);
    if (m_source_oterm != nullptr) {
        os << " driven by " << address_of(m_source_oterm);
    } else {
        os << " with no driver";
    }
    // Connected without a driving terminal means tied to a constant: VCC normally, GND when
    // inverted. The inversion is then already part of the constant, which is why the word
    // "inverted" appears only in the other branch.
    if (m_connected && m_source_oterm == nullptr) {
        os << (m_invert ? " GND " : " VCC ");
    } else if (m_invert) {
        os << " inverted ";
    }
    os << std::endl;
    std::string port_name;
    // The port name is asked for only when there is an atom to ask about; otherwise it stays empty
    // and the line is still written.
    if (m_node != nullptr) get_wysiwyg_port_name(&port_name);
    os << "               used as: " << port_name << " " << std::endl;
    os << "               index = " << static_cast<unsigned>(m_literal_index) << std::endl;
    return os;
}

// The readers of an output form a linked list: the output holds the first input, and each input
// points to the next until null. An output without readers prints no "drives" part.
std::ostream& CDB_ATOM_OTERM::dump_oterm(std::ostream& os) const {
    os << "(" << address_of(this) << ") Node = " << address_of(m_node);
    if (m_first_iterm != nullptr) {
        os << " drives " << address_of(m_first_iterm);
        for (const CDB_ATOM_ITERM* fanout = m_first_iterm->get_next_fanout_raw(); fanout != nullptr;
             fanout = fanout->get_next_fanout_raw()) {
            os << " " << address_of(fanout);
        }
    }
    os << "\n"
       << " flags " << m_flags;
    if (m_invert) os << " inverted";
    std::string port_name;
    if (m_node != nullptr) {
        // Dynamic atoms resolve the port name through the terminal, all others through the atom's
        // own text for the port type. Without an atom the name stays empty.
        if (m_node->is_dynamic()) {
            get_wysiwyg_port_name(&port_name);
        } else {
            port_name = m_node->get_output_port_string(get_port_type());
        }
    }
    os << "               used as: " << port_name << " " << std::endl;
    const CDB_ATOM_SYNTH_DATA* const synth_data = get_synth_data();
    // Synthesis data is optional for a terminal, so the child line appears only where the data
    // exists.
    if (synth_data != nullptr) os << "                child = " << address_of(synth_data->m_child_output) << std::endl;
    os << "                literal_index = " << static_cast<unsigned>(m_literal_index) << std::endl;
    os << "                name_id = " << m_name_id << std::endl;
    return os;
}

// ---------------------------------------------------------------- graph statements
void CDB_ATOM_ITERM::dump_graphviz(std::ostream& os, unsigned long options) const {
    CDB_ATOM_CHECK(m_node != nullptr, "m_node != nullptr");
    m_node->dump_graphviz_name(os);
    // The suffix must match the port name <in> in the record label written by
    // dump_graphviz_define_node_attributes. It is added under the same condition, so a plain box
    // is never addressed by port.
    if (draws_ports(m_node, options)) os << ":in";
}

void CDB_ATOM_OTERM::dump_graphviz(std::ostream& os, unsigned long options) const {
    CDB_ATOM_CHECK(m_node != nullptr, "m_node != nullptr");
    m_node->dump_graphviz_name(os);
    // Counterpart of the input end point, matching the port <out> of the record label.
    if (draws_ports(m_node, options)) os << ":out";
}

// The address serves as the node identifier, because it is distinct for each live atom even if
// names are missing or repeated. Definitions and edges both use this method, which is what ties
// them together in the graph.
void CDB_ATOM_NODE::dump_graphviz_name(std::ostream& os) const { os << '"' << address_of(this) << '"'; }

// A netlist without a namespace gives the label no name rather than failing:
// the label is only decoration.
void CDB_ATOM_NODE::dump_graphviz_label(std::ostream& os, unsigned long) const {
    std::string name;
    if ((m_netlist == nullptr || m_netlist->uses_namespace()) && atom_name_text(this, &name)) {
        // The name is escaped first and the line break added afterwards. "\\n" writes a backslash
        // and the letter n, which Graphviz reads as a new line within the label; passing it
        // through the escape would turn it into visible text.
        os << escape_graphviz_label(name) << "\\n";
    }
    os << address_of(this);
}

// Writes one complete node statement. With ports the node is a record of three fields, namely the
// input port, the label and the output port; without them it is a box.
void CDB_ATOM_NODE::dump_graphviz_define_node_attributes(std::ostream& os, unsigned long options) {
    dump_graphviz_name(os);
    if (draws_ports(this, options)) {
        // In the record label <in> declares the port, while the escaped \<in\> is the text that is
        // shown. The same pair is written for the output.
        os << " [shape=record,label=\"{ <in> \\<in\\>|";
        dump_graphviz_label(os, options);
        os << "| <out> \\<out\\>}";
    } else {
        os << " [shape=box,label=\"";
        dump_graphviz_label(os, options);
    }
    // Both branches leave the quoted label open, and this line closes the quote, the attribute
    // list and the statement for either.
    os << "\"];\n";
}

// Options 0 draws plain boxes and includes the edges from the drivers.
void CDB_ATOM_NODE::dump_graphviz(std::ostream& os) { dump_graphviz_fanin(os, 0); }

void CDB_ATOM_NODE::dump_graphviz_fanin(std::ostream& os, unsigned long options) {
    dump_graphviz_define_node_attributes(os, options);
    for (const CDB_ATOM_ITERM* iterm : m_fanin) {
        // Leaves out empty slots, unconnected inputs and inputs tied to a constant; the last have
        // no driving terminal and so no node where an edge could start.
        if (iterm == nullptr || !iterm->is_connected(true) || iterm->get_source_raw() == nullptr) continue;
        const CDB_ATOM_OTERM* const prev_oterm = iterm->get_source_raw();
        CDB_ATOM_CHECK(prev_oterm != nullptr, "prev_oterm != 0");
        const CDB_ATOM_NODE* const prev_node = prev_oterm->get_my_node();
        CDB_ATOM_CHECK(prev_node != nullptr, "prev_node != 0");
        // An atom that feeds itself gets its edge written from the input to the output, the
        // reverse of the usual driver-to-reader order. dump_graphviz_fanout does the same for its
        // self loops.
        if (prev_node == this) {
            iterm->dump_graphviz(os, options);
            os << " -> ";
            prev_oterm->dump_graphviz(os, options);
        } else {
            prev_oterm->dump_graphviz(os, options);
            os << " -> ";
            iterm->dump_graphviz(os, options);
        }
        os << ";\n";
    }
}

// Writes the node statement and then one edge per reader, so an output with three readers gives
// three edges. The readers come from the raw list of the terminal.
void CDB_ATOM_NODE::dump_graphviz_fanout(std::ostream& os, unsigned long options) {
    dump_graphviz_define_node_attributes(os, options);
    for (const CDB_ATOM_OTERM* oterm : m_fanout) {
        if (oterm == nullptr) continue;
        for (const CDB_ATOM_ITERM* fanout = oterm->get_first_fanout_raw(); fanout != nullptr;
             fanout = fanout->get_next_fanout_raw()) {
            const CDB_ATOM_NODE* const next_node = fanout->get_my_node();
            CDB_ATOM_CHECK(next_node != nullptr, "next_node != 0");
            if (next_node == this) {
                fanout->dump_graphviz(os, options);
                os << " -> ";
                oterm->dump_graphviz(os, options);
            } else {
                oterm->dump_graphviz(os, options);
                os << " -> ";
                fanout->dump_graphviz(os, options);
            }
            os << ";\n";
        }
    }
}

// ---------------------------------------------------------------- request-driven walk
// The walk keeps its own stack of pending fan-in and fan-out scans rather
// than recursing, so that a long chain of atoms cannot exhaust the thread's
// stack. The frames reproduce the order of a depth-first recursion exactly:
// an atom reached from a scan is dumped at once and its own scan runs to its
// end before the scan that reached it continues. (Not in the anonymous
// namespace: the atom names it as a friend.)
class CDB_ATOM_DUMP_WALK {
  public:
    // The request is checked once here, since every later step dereferences it. The walk keeps
    // references to both streams and the pointer to the request, so all three must outlive it.
    CDB_ATOM_DUMP_WALK(CDB_DUMP_STRUCT* request, std::ostream& text, std::ostream& graph)
        : m_request(request), m_text(text), m_graph(graph) {
        CDB_ATOM_CHECK(request != nullptr, "request != nullptr");
    }

    // Dumps the start atom as well as its surroundings. If the atom already carries CHECK_MARK,
    // visit() returns at once, the stack stays empty and nothing is written.
    void run_node(CDB_ATOM_NODE* atom) {
        visit(atom);
        run();
    }
    // Starts with the scan, so the start atom itself is neither dumped nor marked. If a loop leads
    // back to it, it is then treated like any other atom. run_fanout behaves in the same way.
    void run_fanin(CDB_ATOM_NODE* atom) {
        push_scan(FRAME::FANIN, atom);
        run();
    }
    void run_fanout(CDB_ATOM_NODE* atom) {
        push_scan(FRAME::FANOUT, atom);
        run();
    }

  private:
    // One suspended scan. It holds everything needed to go on after the atoms reached from it have
    // been finished.
    struct FRAME {
        enum KIND { FANIN, FANOUT, BOTH };
        KIND kind;
        CDB_ATOM_NODE* atom;
        // FANIN: next input slot; FANOUT: next output slot; BOTH: stage.
        unsigned position = 0;
        // FANOUT: the members of the current output still to visit.
        std::vector<CDB_ATOM_ITERM*> members;
        std::size_t member = 0;
    };

    // Read again at every push and pop, so the option must not change during a walk; otherwise the
    // depth taken by a push would not be given back.
    bool depth_limited() const { return (m_request->m_options & CDB_DUMP_STRUCT::OPTION_LIMIT_DEPTH) != 0; }
    bool marks_terminals() const { return (m_request->m_outputs & CDB_DUMP_STRUCT::OUTPUT_MARK) != 0; }

    void push_scan(FRAME::KIND kind, CDB_ATOM_NODE* atom) {
        // The remaining depth goes down with each level of scan. Starting at 2, run_node scans the
        // start atom at 1 and its neighbours at 0, so atoms up to two steps away are dumped. A
        // BOTH frame takes nothing, because the fan-in and fan-out scans it starts each take their
        // own level.
        if (kind != FRAME::BOTH && depth_limited()) --m_request->m_depth;
        FRAME frame;
        frame.kind = kind;
        frame.atom = atom;
        m_stack.push_back(std::move(frame));
    }

    void pop_scan() {
        // Gives back the level taken by the push, so that the next atom found by the outer scan
        // sees the same depth as its siblings. The kind has to be read before the frame is
        // removed.
        if (m_stack.back().kind != FRAME::BOTH && depth_limited()) ++m_request->m_depth;
        m_stack.pop_back();
    }

    // Dumps one atom and queues the scan of its neighbourhood.
    void visit(CDB_ATOM_NODE* atom) {
        if ((atom->m_flags & CDB_ATOM_NODE::CHECK_MARK) != 0) return;
        // Set before any scan is queued, so a cycle that leads back to this atom, or a second path
        // to it, stops at the test above and the atom is dumped once.
        atom->m_flags |= CDB_ATOM_NODE::CHECK_MARK;
        if ((m_request->m_outputs & CDB_DUMP_STRUCT::OUTPUT_TEXT) != 0) {
            m_text << "/* BEGIN DUMP NODE: " << address_of(atom) << " */\n";
            atom->dump_node(m_text);
        }
        if ((m_request->m_outputs & CDB_DUMP_STRUCT::OUTPUT_GRAPH) != 0) write_graph(atom);
        // Comes after the output: an atom at the depth limit is still dumped, but its neighbours
        // are not looked at.
        if (depth_limited() && m_request->m_depth < 1) return;
        switch (m_request->m_neighborhood) {
            case CDB_DUMP_STRUCT::NEIGHBORHOOD_NODE:
                break;
            case CDB_DUMP_STRUCT::NEIGHBORHOOD_FANOUT:
                push_scan(FRAME::FANOUT, atom);
                break;
            case CDB_DUMP_STRUCT::NEIGHBORHOOD_FANIN:
                push_scan(FRAME::FANIN, atom);
                break;
            case CDB_DUMP_STRUCT::NEIGHBORHOOD_BOTH:
                push_scan(FRAME::BOTH, atom);
                break;
            default:
                CDB_ATOM_FAIL("Undefined neighborhood type");
        }
    }

    void write_graph(CDB_ATOM_NODE* atom) {
        const unsigned long options = m_request->m_options;
        atom->m_flags |= CDB_ATOM_NODE::GRAPH_MARK;
        // At depth 0 the walk goes no further, so only the node statement is written. Edges would
        // refer to neighbours that the walk does not visit from here.
        if (!depth_limited() || m_request->m_depth != 0) {
            switch (m_request->m_neighborhood) {
                case CDB_DUMP_STRUCT::NEIGHBORHOOD_NODE:
                    atom->dump_graphviz_define_node_attributes(m_graph, options);
                    break;
                case CDB_DUMP_STRUCT::NEIGHBORHOOD_FANOUT:
                    atom->dump_graphviz_fanout(m_graph, options);
                    break;
                case CDB_DUMP_STRUCT::NEIGHBORHOOD_FANIN:
                    atom->dump_graphviz_fanin(m_graph, options);
                    break;
                case CDB_DUMP_STRUCT::NEIGHBORHOOD_BOTH:
                    atom->dump_graphviz_fanin(m_graph, options);
                    atom->dump_graphviz_fanout(m_graph, options);
                    break;
                default:
                    // Cleared before the failure is raised, as the line at the end of the method
                    // would otherwise not be reached and the atom would keep the mark.
                    atom->m_flags &= ~CDB_ATOM_NODE::GRAPH_MARK;
                    CDB_ATOM_FAIL("Undefined neighborhood type");
            }
        } else {
            atom->dump_graphviz_define_node_attributes(m_graph, options);
        }
        atom->m_flags &= ~CDB_ATOM_NODE::GRAPH_MARK;
    }

    // Advances the top frame by one step: at most one atom is visited.
    void step() {
        // The reference is valid only until a frame is pushed, since growing the vector can move
        // its elements. Each step function therefore updates its position before it visits or
        // pushes.
        FRAME& frame = m_stack.back();
        switch (frame.kind) {
            case FRAME::BOTH:
                step_both(frame);
                return;
            case FRAME::FANIN:
                step_fanin(frame);
                return;
            case FRAME::FANOUT:
                step_fanout(frame);
                return;
        }
    }

    void step_both(FRAME& frame) {
        CDB_ATOM_NODE* const atom = frame.atom;
        // The stage is advanced before the push. When the fan-in scan has ended, this frame is on
        // top again and goes on with stage 1, and after the fan-out scan with the final stage.
        switch (frame.position++) {
            case 0:
                // Narrowing the request makes atoms reached in this stage continue through their
                // fan-in only. Stage 1 does the same for fan-out, so the result is the cone before
                // and the cone after the atom, not everything connected to it.
                m_request->m_neighborhood = CDB_DUMP_STRUCT::NEIGHBORHOOD_FANIN;
                push_scan(FRAME::FANIN, atom);
                return;
            case 1:
                m_request->m_neighborhood = CDB_DUMP_STRUCT::NEIGHBORHOOD_FANOUT;
                push_scan(FRAME::FANOUT, atom);
                return;
            default:
                // Restores the value that the caller set, which also lets later atoms of an
                // enclosing scan start their own two stages.
                m_request->m_neighborhood = CDB_DUMP_STRUCT::NEIGHBORHOOD_BOTH;
                pop_scan();
                return;
        }
    }

    void step_fanin(FRAME& frame) {
        CDB_ATOM_NODE* const atom = frame.atom;
        while (frame.position < atom->m_fanin.size()) {
            CDB_ATOM_ITERM* const iterm = atom->m_fanin[frame.position++];
            if (iterm == nullptr) continue;
            // The input is marked before the connection test, so unconnected and constant inputs
            // carry the mark too.
            if (marks_terminals()) iterm->set_flags(CDB_ATOM_NODE::CHECK_MARK);
            if (!iterm->is_connected(true) || iterm->get_source_raw() == nullptr) continue;
            CDB_ATOM_OTERM* const prev_oterm = iterm->get_source_raw();
            CDB_ATOM_CHECK(prev_oterm != nullptr, "prev_oterm != 0");
            if (marks_terminals()) prev_oterm->set_flags(CDB_ATOM_NODE::CHECK_MARK);
            CDB_ATOM_NODE* const prev_node = prev_oterm->get_my_node();
            CDB_ATOM_CHECK(prev_node != nullptr, "prev_node != 0");
            visit(prev_node);  // may push a frame: `frame` is not used after this
            // Returns after one atom, so that a scan pushed by visit() runs to its end before the
            // next input slot is taken.
            return;
        }
        // Reached only when no slot is left. An atom without inputs ends here on its first step.
        pop_scan();
    }

    void step_fanout(FRAME& frame) {
        CDB_ATOM_NODE* const atom = frame.atom;
        while (true) {
            if (frame.member < frame.members.size()) {
                // The index moves on before visit(), so the scan resumes with the next reader even
                // if the frame has been moved in memory.
                CDB_ATOM_ITERM* const fanout = frame.members[frame.member++];
                if (marks_terminals()) fanout->set_flags(CDB_ATOM_NODE::CHECK_MARK);
                CDB_ATOM_NODE* const next_node = fanout->get_my_node();
                CDB_ATOM_CHECK(next_node != nullptr, "next_node != 0");
                visit(next_node);  // may push a frame: `frame` is not used after this
                return;
            }
            // Tested only after the readers of the current output are used up; the break leads to
            // the pop below.
            if (frame.position >= atom->m_fanout.size()) break;
            CDB_ATOM_OTERM* const oterm = atom->m_fanout[frame.position++];
            // Emptied before the null test, so that an empty output slot does not leave the
            // readers of the previous output in place.
            frame.members.clear();
            frame.member = 0;
            if (oterm == nullptr) continue;
            if (marks_terminals()) oterm->set_flags(CDB_ATOM_NODE::CHECK_MARK);
            // The readers are copied into the frame because the scan is interrupted after each of
            // them. They come from the flattened list, whereas dump_graphviz_fanout draws its
            // edges from the raw one.
            for (CDB_ATOM_ITERM* fanout : oterm->fanout_flatten_w_virtual()) frame.members.push_back(fanout);
        }
        pop_scan();
    }

    // Ends when the first scan has been popped. By then each push has its pop, so m_depth is back
    // at its starting value.
    void run() {
        while (!m_stack.empty()) step();
    }

    CDB_DUMP_STRUCT* m_request;
    std::ostream& m_text;
    std::ostream& m_graph;
    // The last element is the active scan, and the ones below it wait for it to finish.
    std::vector<FRAME> m_stack;
};

// The request is used as working state: m_depth and m_neighborhood change during the walk and are
// back at their old values when it returns. One request must therefore not serve two walks at the
// same time.
void CDB_ATOM_NODE::dump_node_and_recurse(CDB_DUMP_STRUCT* request, std::ostream& text, std::ostream& graph) {
    CDB_ATOM_DUMP_WALK(request, text, graph).run_node(this);
}

// The first step goes through the fan-in whatever m_neighborhood says; from the reached atoms on,
// the request decides the direction.
void CDB_ATOM_NODE::dump_fanin(CDB_DUMP_STRUCT* request, std::ostream& text, std::ostream& graph) {
    CDB_ATOM_DUMP_WALK(request, text, graph).run_fanin(this);
}

// Mirror of dump_fanin: the readers of this atom are reached first, and m_neighborhood applies
// from there on.
void CDB_ATOM_NODE::dump_fanout(CDB_DUMP_STRUCT* request, std::ostream& text, std::ostream& graph) {
    CDB_ATOM_DUMP_WALK(request, text, graph).run_fanout(this);
}
