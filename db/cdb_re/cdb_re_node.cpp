// CDB_RE_NODE: the node operations that work for any routing-element node.
//
// A node holds its terminals by position; the node kinds keep the arrays
// (CDB_RE_ATOM, cdb_re_atom.cpp). What is written here reaches the terminals
// only through the node interface: lookups and replacement by port type
// (through the wrapped atom node's port table), flags over all terminals,
// final destinations, the two text dumps and the type name. The node
// operations that a node class does not answer are the interface's default
// internal error.
#include <cstdint>
#include <ios>
#include <memory>
#include <ostream>
#include <string>
#include <unordered_set>

#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_re/cdb_re_check.h"
#include "db/cdb_re/cdb_re_sys.h"
#include "db/cdb_re/cdb_re_tcl.h"
#include "platform/dev/dbs_translator.h"
#include "platform/mem/mem_initializer.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"

#define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_node"

namespace {
MEM_INITIALIZER s_mem_initializer("CDB_RE");

// The port number an atom answers for a port type it does not have.
constexpr unsigned short NO_PORT_NUMBER = 65535;

// The nodes whose expression dump is in progress on this thread, innermost
// last. A driver cone that closes a loop (through registers, say) reaches a
// node again while its own dump is still open; that node is not dumped a
// second time. Only the current path counts: a node shared by two acyclic
// branches is on the path of neither when the other reaches it, so its text
// appears under both.
thread_local std::unordered_set<const CDB_RE_NODE*> s_expr_path;

class EXPR_PATH_ENTRY {
  public:
    explicit EXPR_PATH_ENTRY(const CDB_RE_NODE* node) : m_node(node), m_entered(s_expr_path.insert(node).second) {}
    ~EXPR_PATH_ENTRY() {
        if (m_entered) s_expr_path.erase(m_node);
    }
    EXPR_PATH_ENTRY(const EXPR_PATH_ENTRY&) = delete;
    EXPR_PATH_ENTRY& operator=(const EXPR_PATH_ENTRY&) = delete;
    // False when the node was already on the path.
    bool entered() const { return m_entered; }

  private:
    const CDB_RE_NODE* m_node;
    bool m_entered;
};

// An address as the dumps write it after a literal "0x": hexadecimal digits.
void write_hex_address(std::ostream& os, const void* address) {
    const std::ios_base::fmtflags flags = os.flags();
    os << std::hex << std::noshowbase << reinterpret_cast<std::uintptr_t>(address);
    os.flags(flags);
}
}  // namespace

// ---------------------------------------------------------------- life and storage

CDB_RE_NODE::CDB_RE_NODE() = default;

// A deleted node leaves the numbering of the script queries.
CDB_RE_NODE::~CDB_RE_NODE() { cdb_re_tcl_forget_node(this); }

void CDB_RE_NODE::serialize(PDB_SEGMENT& segment) { *this << segment; }

const PDB_VIRTUAL_THUNK_INFO* CDB_RE_NODE::pdb_thunk_info() const { return &s_thunk; }

void CDB_RE_NODE::operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("CDB_RE_OBJECT", __LINE__);
    CDB_RE_OBJECT::operator<<(segment);
    PDB_XFR_MEMBER(segment, m_bit_field);
    segment.end_object();
}

// ---------------------------------------------------------------- defaults of the node operations

CDB_RE_TYPE CDB_RE_NODE::get_re_type() const { cdb_re_report_unsupported(__LINE__); }
DEV_ELEMENT_ENUM CDB_RE_NODE::get_element_enum() const { cdb_re_report_unsupported(__LINE__); }
CDB_RE_LOCATION_DATA CDB_RE_NODE::get_location_data() const { cdb_re_report_unsupported(__LINE__); }
unsigned CDB_RE_NODE::get_input_count() const { cdb_re_report_unsupported(__LINE__); }
CDB_RE_TERM_ITERATOR CDB_RE_NODE::begin_iterm() const { cdb_re_report_unsupported(__LINE__); }
CDB_RE_TERM_ITERATOR CDB_RE_NODE::end_iterm() const { cdb_re_report_unsupported(__LINE__); }
bool CDB_RE_NODE::has_fanin() const { cdb_re_report_unsupported(__LINE__); }
CDB_RE_OBJECT* CDB_RE_NODE::get_input_term(unsigned int) const { cdb_re_report_unsupported(__LINE__); }
void CDB_RE_NODE::set_unordered_input_term(CDB_RE_OBJECT*, unsigned int) { cdb_re_report_unsupported(__LINE__); }
void CDB_RE_NODE::remove_unordered_fanin_term(CDB_RE_OBJECT*) { cdb_re_report_unsupported(__LINE__); }
CDB_RE_OBJECT* CDB_RE_NODE::insert_unordered_fanin_term(CDB_RE_OBJECT*) { cdb_re_report_unsupported(__LINE__); }
unsigned CDB_RE_NODE::get_output_count() const { cdb_re_report_unsupported(__LINE__); }
CDB_RE_OBJECT* CDB_RE_NODE::get_first_output_term() const { cdb_re_report_unsupported(__LINE__); }
CDB_RE_TERM_ITERATOR CDB_RE_NODE::begin_oterm() const { cdb_re_report_unsupported(__LINE__); }
CDB_RE_TERM_ITERATOR CDB_RE_NODE::end_oterm() const { cdb_re_report_unsupported(__LINE__); }
CDB_RE_OBJECT* CDB_RE_NODE::get_output_term(unsigned int) const { cdb_re_report_unsupported(__LINE__); }
CDB_RE_OBJECT* CDB_RE_NODE::insert_unordered_fanout_term(CDB_RE_OBJECT*) { cdb_re_report_unsupported(__LINE__); }
void CDB_RE_NODE::set_unordered_output_term(CDB_RE_OBJECT*, unsigned int) { cdb_re_report_unsupported(__LINE__); }

void CDB_RE_NODE::set_atom(CDB_ATOM_NODE*) { CDB_RE_FAIL("No atom can be set for this type of CDB_RE_NODE."); }

DB_INPUT_PORT_TYPE CDB_RE_NODE::get_input_port_enum(unsigned int) const {
    CDB_RE_FAIL("This function does not work on Atoms");
}

DB_OUTPUT_PORT_TYPE CDB_RE_NODE::get_output_port_enum(unsigned int) const {
    CDB_RE_FAIL("This function does not work on Atoms");
}

// ---------------------------------------------------------------- terminal creation

void CDB_RE_NODE::create_input_term(MEM_SEGMENT*, CDB_RE_ITERM_IMPL** result, CDB_RE_NODE* node,
                                    DB_INPUT_PORT_TYPE type) {
    *result = new CDB_RE_ITERM_IMPL(node, type);
}

void CDB_RE_NODE::create_input_term(MEM_SEGMENT* segment, CDB_RE_OBJECT** result, CDB_RE_NODE* node,
                                    DB_INPUT_PORT_TYPE type) {
    CDB_RE_ITERM_IMPL* iterm = nullptr;
    create_input_term(segment, &iterm, node, type);
    *result = iterm;
}

void CDB_RE_NODE::create_output_term(MEM_SEGMENT*, CDB_RE_OBJECT** result, CDB_RE_NODE* node,
                                     DB_OUTPUT_PORT_TYPE type) {
    auto* oterm = new CDB_RE_OTERM_IMPL(node);
    oterm->set_port_type(type);
    *result = oterm;
}

// ---------------------------------------------------------------- single terminals

CDB_RE_OBJECT* CDB_RE_NODE::get_single_iterm() const {
    CDB_RE_CHECK(get_input_count() == 1, "get_single_iterm() can only be called on intermediate RE node.");
    CDB_RE_OBJECT* iterm = get_input_term(0);
    CDB_RE_CHECK(iterm != nullptr, "iterm != 0");
    return iterm;
}

CDB_RE_OBJECT* CDB_RE_NODE::get_single_oterm() const {
    CDB_RE_CHECK(get_output_count() == 1, "get_single_oterm() can only be called on intermediate RE node.");
    CDB_RE_OBJECT* oterm = get_output_term(0);
    CDB_RE_CHECK(oterm != nullptr, "oterm != 0");
    return oterm;
}

// ---------------------------------------------------------------- lookups by port type

// A port number below the atom's fixed count names one position, whatever
// the literal index; beyond the fixed positions the terminals of one port
// type are told apart by their literal index.
CDB_RE_OBJECT* CDB_RE_NODE::get_input_term_by_type(DB_INPUT_PORT_TYPE type, unsigned short literal_index) const {
    CDB_RE_CHECK(get_atom() != nullptr, "get_atom() != 0");
    const CDB_ATOM_NODE* my_atom = get_atom();
    CDB_RE_CHECK(my_atom != nullptr, "my_atom != 0");
    const unsigned short number = my_atom->get_input_port_number(type);
    CDB_RE_CHECK(number != NO_PORT_NUMBER, "implements(type)");
    const unsigned fixed = my_atom->get_ordered_input_count();
    if (number < fixed) {
        CDB_RE_OBJECT* iterm = get_input_term(number);
        return iterm != nullptr && iterm->is_used_as(type) ? iterm : nullptr;
    }
    const unsigned count = get_input_count();
    for (unsigned position = fixed; position < count; ++position) {
        CDB_RE_OBJECT* iterm = get_input_term(position);
        if (iterm != nullptr && iterm->get_literal_index() == literal_index && iterm->is_used_as(type)) return iterm;
    }
    return nullptr;
}

CDB_RE_OBJECT* CDB_RE_NODE::get_output_term_by_type(DB_OUTPUT_PORT_TYPE type, unsigned short literal_index) const {
    CDB_RE_CHECK(get_atom() != nullptr, "get_atom() != 0");
    const CDB_ATOM_NODE* my_atom = get_atom();
    CDB_RE_CHECK(my_atom != nullptr, "my_atom != 0");
    const unsigned short number = my_atom->get_output_port_number(type);
    CDB_RE_CHECK(number != NO_PORT_NUMBER, "implements(type)");
    const unsigned fixed = my_atom->get_ordered_output_count();
    if (number < fixed) {
        CDB_RE_OBJECT* oterm = get_output_term(number);
        return oterm != nullptr && oterm->is_used_as(type) ? oterm : nullptr;
    }
    const unsigned count = get_output_count();
    for (unsigned position = fixed; position < count; ++position) {
        CDB_RE_OBJECT* oterm = get_output_term(position);
        if (oterm != nullptr && oterm->get_literal_index() == literal_index && oterm->is_used_as(type)) return oterm;
    }
    return nullptr;
}

// The terminal that held the position before is left to the caller: it is
// neither disconnected nor destroyed.
void CDB_RE_NODE::replace_input_term_by_type(CDB_RE_OBJECT* iterm, DB_INPUT_PORT_TYPE type) {
    CDB_RE_CHECK(get_atom() != nullptr, "get_atom() != 0");
    const unsigned short number = get_atom()->get_input_port_number(type);
    CDB_RE_CHECK(number != NO_PORT_NUMBER, "implements(type)");
    set_unordered_input_term(nullptr, number);
    if (iterm != nullptr) {
        iterm->set_port_type(type);
        set_unordered_input_term(iterm, number);
    }
}

// ---------------------------------------------------------------- flags, destinations, names

void CDB_RE_NODE::clear_all_term_flags(CDB_RE_FLAG_TYPE flags) {
    for (CDB_RE_TERM_ITERATOR it = begin_iterm(), end = end_iterm(); !(it == end); ++it) {
        if (CDB_RE_OBJECT* iterm = *it) iterm->clear_flags(flags);
    }
    for (CDB_RE_TERM_ITERATOR it = begin_oterm(), end = end_oterm(); !(it == end); ++it) {
        if (CDB_RE_OBJECT* oterm = *it) oterm->clear_flags(flags);
    }
}

std::unique_ptr<CDB_RE_OBJECT::ITERM_VECTOR> CDB_RE_NODE::get_final_dest_iterms() const {
    auto result = std::make_unique<ITERM_VECTOR>();
    for (CDB_RE_TERM_ITERATOR it = begin_oterm(), end = end_oterm(); !(it == end); ++it) {
        const CDB_RE_OBJECT* oterm = *it;
        if (oterm == nullptr) continue;
        std::unique_ptr<ITERM_VECTOR> dests = oterm->get_final_dest_iterms();
        result->insert(result->end(), dests->begin(), dests->end());
    }
    return result;
}

const std::string& CDB_RE_NODE::get_string_type_name() const {
    static std::string s_type_name;
    std::string name = DBS_TRANSLATOR().get_debug_string_name(get_re_type());
    name += "_";
    name += get_location_data().get_location_name();
    s_type_name = std::move(name);
    return s_type_name;
}

// ---------------------------------------------------------------- dumps

std::ostream& CDB_RE_NODE::dump_node(std::ostream& os) const {
    os << "\nNode: " << static_cast<const void*>(this) << "\n";
    os << "    Name:        "
       << "<No Instance Name>\n";
    os << "    Fanin List:  \n";
    unsigned k = 0;
    for (CDB_RE_TERM_ITERATOR it = begin_iterm(), end = end_iterm(); !(it == end); ++it, ++k) {
        os << "            In " << k;
        if (const CDB_RE_OBJECT* iterm = *it) {
            iterm->dump_iterm(os) << "\n";
        } else {
            os << " NULL\n";
        }
    }
    os << "    Fanout List: \n";
    k = 0;
    for (CDB_RE_TERM_ITERATOR it = begin_oterm(), end = end_oterm(); !(it == end); ++it, ++k) {
        os << "            Out " << k;
        if (const CDB_RE_OBJECT* oterm = *it) {
            oterm->dump_oterm(os);
        } else {
            os << " NULL\n";
        }
    }
    os << "   RE members:\n";
    os << "         Atom: " << static_cast<const void*>(get_atom()) << "\n";
    return os;
}

// Follows the drivers back through the driving cone. A node already on the
// current dump path writes nothing (the loop is not followed again).
std::ostream& CDB_RE_NODE::dump_expr(std::ostream& os, int level) const {
    EXPR_PATH_ENTRY entry(this);
    if (!entry.entered()) return os;
    const std::string indent(level > 0 ? static_cast<std::size_t>(level) : 0, '\t');
    unsigned k = 1;
    for (CDB_RE_TERM_ITERATOR it = begin_iterm(), end = end_iterm(); !(it == end); ++it, ++k) {
        os << indent << "expr " << k << " ";
        const CDB_RE_OBJECT* iterm = *it;
        if (iterm == nullptr) {
            os << "NO_DRIVER";
        } else if (const CDB_RE_OBJECT* source = iterm->get_source()) {
            os << "src(0x";
            write_hex_address(os, source);
            os << ")";
            if (const CDB_RE_NODE* driver = source->get_my_node()) driver->dump_expr(os, level);
        }
        os << " ";
    }
    return os;
}
