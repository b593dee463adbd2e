// The atom modification utility: output-terminal creation and deletion,
// synthesized names, port questions and the ground cell.
#include <boost/regex.hpp>

#include "db/amm/amm_atom_mod_utility_impl.h"
#include "db/amm/amm_constraints_tools.h"
#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "platform/dev/dsym.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "suite/fam/fam_atom_factory.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/zoltra/zoltra_fmt.h"

namespace {

// Builds atoms with their output terminals, removes terminals, derives unused instance names and
// finds or makes a netlist's ground cell. Overloads that take an enum port or a base atom convert
// their arguments and hand on to a worker taking a port symbol. The atom workers attach the
// netlist, set the name and only then call create_oterm, because an unnamed terminal takes its
// name from the atom's. Adding or removing a terminal is subject to can_modify and should_return,
// while a broken precondition goes to fail and does not come back. The ground creator calls the
// utility to build its cell and records the terminal on the netlist, where later requests find it.
constexpr const char* SOURCE_UNIT = "db/amm/amm_atom_mod_util_impl";
// Flag number shared by is_user_entered_name, which tests it, and clear_user_entered_name_flag,
// which drops it; the reuse of names below depends on both using the same one.
constexpr unsigned USER_ENTERED_NAME = 1;

// Since this cannot return, the code after a null check may dereference the pointer without an
// else branch. The condition text need not match the local variable: a null `name` is reported as
// "atom_iname" in several methods. Callers pass their own __LINE__, so the report points at the
// check that failed.
[[noreturn]] void fail(const char* condition, int line) {
    MSG_INTERNAL_ERROR::report(condition, "AMM", SOURCE_UNIT, line);
}

// `text` with every regular-expression metacharacter taken literally.
std::string regex_escape(const std::string& text) {
    // The backslash is in the set too, so one in the text is doubled rather than escaping what
    // follows it. For example, a[0] becomes a\[0\].
    static constexpr std::string_view META = "\\^$.|?*+()[]{}";
    std::string out;
    // At worst every character gains a backslash, which doubles the length, so one reservation is
    // enough.
    out.reserve(text.size() * 2);
    for (char c : text) {
        if (META.find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------- atoms

CDB_ATOM_NODE* AMM_ATOM_MOD_UTILITY_IMPL::create_atom(CDB_ATOM_BASIC_TYPE basic, DB_OUTPUT_PORT_TYPE port,
                                                      HDB_INSTANCE_NAME* name, CDB_ATOM_HIERARCHY*, int unused) {
    // The hierarchy argument is dropped; the atom goes into m_netlist whatever the caller passes
    // there.
    return create_atom(basic, dsym_enum_to_symbol(port), name, unused);
}

// Places the atom in the utility's own m_netlist, which must therefore be set, and does not ask
// for m_is_khd as the overloads with an explicit netlist do. The last parameter has no effect.
CDB_ATOM_NODE* AMM_ATOM_MOD_UTILITY_IMPL::create_atom(CDB_ATOM_BASIC_TYPE basic, PORT_SYMBOL port,
                                                      HDB_INSTANCE_NAME* name, int) {
    if (m_test_mode) fail("This function cannot be called in test mode", __LINE__);
    if (name == nullptr) fail("atom_iname", __LINE__);
    if (m_netlist == nullptr) fail("netlist", __LINE__);
    CDB_ATOM_NODE* atom = CDB_ATOM_FACTORY::create_node(m_family, basic, false, true);
    atom->create_atom_info();
    set_netlist_for_atom_internal(atom, m_netlist);
    // Must come before create_oterm, which is given no terminal name here and falls back to the
    // atom's instance name.
    atom->set_instance_name(name);
    create_oterm(nullptr, atom, port, 0, nullptr);
    CDB_ATOM_OTERM* preferred = atom->get_preferred_oterm();
    // create_oterm has already announced its own MODIFY by now, so CREATE comes second. When the
    // atom has no preferred terminal, a default-constructed PORT_SYMBOL is passed instead of a
    // usage.
    invoke_callbacks(atom, nullptr, AMM_ACTION_CREATE,
                     preferred != nullptr ? preferred->get_any_usage_as_symbol() : PORT_SYMBOL());
    return atom;
}

CDB_ATOM_NODE* AMM_ATOM_MOD_UTILITY_IMPL::create_atom(CDB_ATOM_TYPE type, DB_OUTPUT_PORT_TYPE port,
                                                      HDB_INSTANCE_NAME* name, CDB_ATOM_NETLIST* netlist) {
    return create_atom(type, dsym_enum_to_symbol(port), name, netlist);
}

// Here the exact atom type picks the node, where the basic-type overloads combine a basic type
// with m_family. The checks run before the factory call, so a null name or netlist does not leave
// a node without an owner.
CDB_ATOM_NODE* AMM_ATOM_MOD_UTILITY_IMPL::create_atom(CDB_ATOM_TYPE type, PORT_SYMBOL port, HDB_INSTANCE_NAME* name,
                                                      CDB_ATOM_NETLIST* netlist) {
    if (!m_is_khd) fail("m_is_khd", __LINE__);
    if (name == nullptr) fail("atom_iname", __LINE__);
    if (netlist == nullptr) fail("netlist", __LINE__);
    return create_atom_internal(CDB_ATOM_FACTORY::create_node(type, true), port, name, netlist);
}

CDB_ATOM_NODE* AMM_ATOM_MOD_UTILITY_IMPL::create_atom(CDB_ATOM_BASIC_TYPE basic, DB_OUTPUT_PORT_TYPE port,
                                                      HDB_INSTANCE_NAME* name, CDB_ATOM_NETLIST* netlist) {
    if (netlist == nullptr) fail("netlist", __LINE__);
    if (!m_is_khd) fail("m_is_khd", __LINE__);
    return create_atom(basic, dsym_enum_to_symbol(port), name, netlist);
}

CDB_ATOM_NODE* AMM_ATOM_MOD_UTILITY_IMPL::create_atom(CDB_ATOM_BASIC_TYPE basic, PORT_SYMBOL port,
                                                      HDB_INSTANCE_NAME* name, CDB_ATOM_NETLIST* netlist) {
    // Checked before the factory makes an atom that would then be lost.
    if (!m_is_khd) fail("m_is_khd", __LINE__);
    if (name == nullptr) fail("atom_iname", __LINE__);
    if (netlist == nullptr) fail("netlist", __LINE__);
    return create_atom_internal(CDB_ATOM_FACTORY::create_node(m_family, basic, false, true), port, name, netlist);
}

// Names the new atom after `base` plus `ext` and puts it in the netlist of `base`, so the two end
// up side by side.
CDB_ATOM_NODE* AMM_ATOM_MOD_UTILITY_IMPL::create_atom(CDB_ATOM_BASIC_TYPE basic, DB_OUTPUT_PORT_TYPE port,
                                                      CDB_ATOM_NODE* base, const char* ext) {
    return create_atom(basic, dsym_enum_to_symbol(port), base, ext);
}

// Yields null when m_is_khd is false, so callers have to test the result; the overloads given a
// name and a netlist stop in fail for that condition instead.
CDB_ATOM_NODE* AMM_ATOM_MOD_UTILITY_IMPL::create_atom(CDB_ATOM_BASIC_TYPE basic, PORT_SYMBOL port, CDB_ATOM_NODE* base,
                                                      const char* ext) {
    // Passing true lets the new atom take over a matching name that so far only carries the
    // user-entered flag, instead of moving on to a numbered one.
    HDB_INSTANCE_NAME* name = create_unique_synthesized_name(base, ext, true);
    if (name == nullptr) fail("name", __LINE__);
    if (!m_is_khd) return nullptr;
    return create_atom(basic, port, name, base->get_parent_netlist());
}

// Common end of the overloads with an explicit netlist: takes a bare node from the factory and
// makes it a named member of the netlist with one output terminal at index 0. It repeats their
// precondition checks, so it can also be called directly.
CDB_ATOM_NODE* AMM_ATOM_MOD_UTILITY_IMPL::create_atom_internal(CDB_ATOM_NODE* atom, PORT_SYMBOL port,
                                                               HDB_INSTANCE_NAME* name, CDB_ATOM_NETLIST* netlist) {
    if (!m_is_khd) fail("m_is_khd", __LINE__);
    if (name == nullptr) fail("atom_iname", __LINE__);
    if (netlist == nullptr) fail("netlist", __LINE__);
    // A node that comes without a valid id gets one before it is added to the netlist; a node with
    // a valid id keeps it.
    if (CDB_ATOM_NODE::is_invalid_id(atom->get_id())) atom->reset_id();
    atom->create_atom_info();
    set_netlist_for_atom_internal(atom, netlist);
    atom->set_instance_name(name);
    // The null first argument means no pointer is wanted back, which is also what keeps this call
    // permitted in test mode. The null name makes create_oterm choose one.
    create_oterm(nullptr, atom, port, 0, nullptr);
    CDB_ATOM_OTERM* preferred = atom->get_preferred_oterm();
    invoke_callbacks(atom, nullptr, AMM_ACTION_CREATE,
                     preferred != nullptr ? preferred->get_any_usage_as_symbol() : PORT_SYMBOL());
    return atom;
}

// Joins the atom to the netlist, then insists that the netlist has a namespace. Both atom creation
// paths go through here before they set a name.
void AMM_ATOM_MOD_UTILITY_IMPL::set_netlist_for_atom_internal(CDB_ATOM_NODE* atom, CDB_ATOM_NETLIST* netlist) {
    netlist->add_node(atom, false);
    // The chip entry of the netlist's namespace; the namespace must exist.
    if (netlist->get_namespace() == nullptr) fail("m_namespace != nullptr", __LINE__);
}

// ---------------------------------------------------------------- output terminals

bool AMM_ATOM_MOD_UTILITY_IMPL::create_oterm(CDB_ATOM_OTERM** out, CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port,
                                             unsigned short index, HDB_INSTANCE_NAME* name) {
    return create_oterm(out, atom, dsym_enum_to_symbol(port), index, name);
}

// Puts a terminal for `port` and `index` on the atom, replacing one that is already there if
// delete_oterm agrees. A null `out` is fine; a null `name` asks for a default. On a refusal the
// method returns early and leaves *out untouched, so callers must look at the result before using
// the pointer.
bool AMM_ATOM_MOD_UTILITY_IMPL::create_oterm(CDB_ATOM_OTERM** out, CDB_ATOM_NODE* atom, PORT_SYMBOL port,
                                             unsigned short index, HDB_INSTANCE_NAME* name) {
    // Test mode only rules out handing a terminal back; a call with a null `out` carries on.
    if (out != nullptr && m_test_mode) {
        MSG_INTERNAL_ERROR::report(
            ZOLTRA::fmt_sprintf("This function cannot be called in test mode with the following parameters: %s",
                                "oterm_ptr"),
            "AMM", SOURCE_UNIT, __LINE__);
    }
    if (atom == nullptr) fail("atom", __LINE__);
    // An ordered port has index 0 only; checked before the terminal of the
    // port (which a lookup finds whatever the index) is replaced.
    const bool ordered = is_ordered(atom, port);
    if (ordered && index != 0) fail("index == 0", __LINE__);

    bool allowed = true;
    const char* what = nullptr;
    if (CDB_ATOM_OTERM* existing = atom->get_output_term_by_type(port, index)) {
        // Passing true lets even the preferred terminal be replaced. A terminal that still has
        // fanout is refused by delete_oterm, and the creation is then refused as well.
        allowed = delete_oterm(existing, true, AMM_CONSTRAINT_STRATEGY_EXPECT_NONE);
        if (!allowed) what = "oterm already exists";
    }
    // Asked only once the slot is free, so an occupied slot keeps its own refusal text. `what` is
    // filled in even when the atom may be modified, since it is meant for the refusal case.
    if (allowed) {
        allowed = can_modify(atom);
        what = "atom is don't-touch";
    }
    if (should_return(allowed, what, nullptr)) return allowed;

    CDB_ATOM_OTERM* oterm = atom->create_output_term(port);
    if (oterm == nullptr) fail("oterm", __LINE__);
    if (out != nullptr) *out = oterm;

    // An ordered port has a fixed slot, addressed by port alone with index 0. Other terminals join
    // the unordered list, so the literal index has to be stored on the terminal itself to tell
    // them apart.
    if (ordered) {
        atom->set_output_term_by_type(oterm, port, 0);
    } else {
        oterm->set_literal_index(index);
        atom->insert_unordered_fanout_term(oterm);
    }

    if (name == nullptr) {
        // This comparison works only after the terminal has been attached above, because the atom
        // is asked for its preferred terminal. The preferred one shares the atom's name; the
        // others get a derived name.
        if (oterm == atom->get_preferred_oterm()) {
            name = atom->get_instance_name();
        } else {
            std::string ext = atom->get_output_port_string(port);
            // The index keeps terminals of one unordered port apart: with port text "p", index 3
            // asks for the extension "p3", while an ordered port asks for plain "p".
            if (!ordered) ext += ZOLTRA::fmt_sprintf("%d", static_cast<int>(index));
            name = create_unique_synthesized_name(atom, ext.c_str(), true);
        }
    }
    oterm->set_instance_name(name);
    invoke_callbacks(atom, nullptr, AMM_ACTION_MODIFY, port);
    return true;
}

bool AMM_ATOM_MOD_UTILITY_IMPL::create_oterm(CDB_ATOM_OTERM** out, CDB_ATOM_NODE* atom, const char* ext,
                                             DB_OUTPUT_PORT_TYPE port, unsigned short index) {
    return create_oterm(out, atom, ext, dsym_enum_to_symbol(port), index);
}

// Differs from the worker in that the caller chooses the extension, so even a preferred terminal
// gets a derived name here rather than the atom's own.
bool AMM_ATOM_MOD_UTILITY_IMPL::create_oterm(CDB_ATOM_OTERM** out, CDB_ATOM_NODE* atom, const char* ext,
                                             PORT_SYMBOL port, unsigned short index) {
    if (atom == nullptr) fail("atom", __LINE__);
    if (ext == nullptr) fail("ext", __LINE__);
    HDB_INSTANCE_NAME* name = create_unique_synthesized_name(atom, ext, true);
    return create_oterm(out, atom, port, index, name);
}

// Refusals are tried in a fixed order: remaining fanout first, then the preferred terminal unless
// `allow_preferred` is set, then can_modify. Only the first that applies supplies the text. Among
// the strategies only REMOVE has an effect here; with another value the constraints are not looked
// at.
bool AMM_ATOM_MOD_UTILITY_IMPL::delete_oterm(CDB_ATOM_OTERM* oterm, bool allow_preferred,
                                             AMM_CONSTRAINT_STRATEGY strategy) {
    if (oterm == nullptr) fail("oterm", __LINE__);
    CDB_ATOM_NODE* atom = oterm->get_my_node();

    bool allowed = true;
    const char* what = nullptr;
    // The flattened fanout includes virtual connections, so a terminal with nothing but virtual
    // fanout is still in use and cannot be removed.
    if (!oterm->fanout_flatten_w_virtual().empty()) {
        allowed = false;
        what = "Oterm still has fanout";
    } else if (atom == nullptr) {
        allowed = true;
    } else if (!allow_preferred && oterm == atom->get_preferred_oterm()) {
        allowed = false;
        what = "Can't delete preferred oterm";
    } else {
        allowed = can_modify(oterm);
        what = "Atom is don't-touch";
    }
    if (should_return(allowed, what, atom)) return allowed;
    if (atom == nullptr) fail("atom", __LINE__);

    // An atom outside any netlist has no constraint store to settle.
    if (strategy == AMM_CONSTRAINT_STRATEGY_REMOVE && atom->get_parent_netlist() != nullptr) {
        // Has to happen while the terminal still exists, because the terminal itself is the target
        // searched for in the constraints.
        AMM_CONSTRAINTS_TOOLS tools(*CDB_CONSTRAINTS_MGR::get(atom->get_parent_netlist()));
        tools.delete_target_from_all_constraints(
            CDB_CONSTRAINTS::TARGET_TYPE(static_cast<const CDB_ATOM_OTERM*>(oterm)));
    }

    // is_ordered reads the terminal and its atom, so it is asked before either branch detaches
    // anything. For an ordered port the slot is emptied before the delete, so the atom does not
    // keep a dangling pointer.
    if (is_ordered(oterm)) {
        atom->replace_output_term_by_type(nullptr, oterm->get_port_type());
        delete oterm;
    } else {
        // Removal from the unordered list needs an iterator, not a pointer, hence the search by
        // identity.
        for (auto it = CDB_ATOM_VALID_OTERM_ITER(*atom, true); it != CDB_ATOM_VALID_OTERM_ITER(*atom, false); ++it) {
            if (*it == oterm) {
                atom->remove_unordered_fanout_term(it);
                // Leaving at once matters: the iterator refers to the entry just removed and must
                // not be advanced.
                break;
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------- names

HDB_INSTANCE_NAME* AMM_ATOM_MOD_UTILITY_IMPL::create_unique_synthesized_name(CDB_ATOM_NODE* atom, const char* ext,
                                                                             bool reuse_user_entered) {
    if (atom == nullptr) fail("orig_atom", __LINE__);
    if (ext == nullptr) fail("ext", __LINE__);
    HDB_INSTANCE_NAME* iname = atom->get_instance_name();
    if (iname == nullptr) fail("iname", __LINE__);
    return create_unique_synthesized_name(iname, ext, reuse_user_entered);
}

// Derives from the terminal's own name, which for a terminal other than the preferred one may
// already carry a port extension.
HDB_INSTANCE_NAME* AMM_ATOM_MOD_UTILITY_IMPL::create_unique_synthesized_name(CDB_ATOM_OTERM* oterm, const char* ext,
                                                                             bool reuse_user_entered) {
    if (oterm == nullptr) fail("orig_oterm", __LINE__);
    if (ext == nullptr) fail("ext", __LINE__);
    HDB_INSTANCE_NAME* iname = oterm->get_instance_name();
    if (iname == nullptr) fail("iname", __LINE__);
    return create_unique_synthesized_name(iname, ext, reuse_user_entered);
}

// Worker behind the atom and terminal overloads. If name plus `ext` is free, it is created, if
// possible from the base of an earlier derived name. If it is taken, a user-entered holder may be
// claimed, and otherwise numbers are appended until a name is found. With "foo" and "dup", the
// first request uses the extension "dup" and later ones "dup_N".
HDB_INSTANCE_NAME* AMM_ATOM_MOD_UTILITY_IMPL::create_unique_synthesized_name(HDB_INSTANCE_NAME* name, const char* ext,
                                                                             bool reuse_user_entered) {
    if (ext == nullptr) fail("ext", __LINE__);
    if (name == nullptr) fail("iname", __LINE__);

    HDB_INSTANCE_NAME* existing = HDB_INSTANCE_NAME::find_synthesized_name(name, ext, false);
    if (existing == nullptr) {
        // A user-entered name is never taken apart, even if its text happens to end in the
        // extension; the new name is then built on the whole of it.
        if (!is_user_entered_name(name)) {
            // A name made earlier with the same extension is extended from its
            // base name again, never from itself. The extension is the
            // client's text: it matches literally.
            const std::string unit = name->get_unit_name();
            // Matches the whole unit name: some base text, the extension, then an optional
            // underscore and number. For the extension "dup", both "foo~dup" and "foo~dup_3"
            // match, but "dup" alone does not, as the base needs at least one character.
            const boost::regex pattern("(.+)(" + regex_escape(ext) + ")(_\\d+)?");
            if (boost::regex_match(unit, pattern)) {
                // Searching from the right cuts at the last occurrence, in step with the greedy
                // first group. In "foo~dup_3" the extension starts at 4, leaving "foo~", and
                // dropping the tilde gives "foo".
                std::string base = unit.substr(0, unit.rfind(ext));
                if (!base.empty() && base.back() == '~') base.pop_back();
                HDB_INSTANCE_NAME* parent = name->get_parent_iname(false);
                // Only a base that still exists below the same parent is used; a name without a
                // parent, or whose base is gone, is extended as it stands.
                HDB_INSTANCE_NAME* found =
                    parent != nullptr ? parent->find_in_descendants(base, false, HDB_SCOPE_HIERARCHY) : nullptr;
                // An empty extension leaves the name as its own base: no
                // derivation then, or it would never end.
                if (found != nullptr && found != name) {
                    // The base may itself have been derived with this extension, and the recursion
                    // then strips it again. A non-empty extension makes the text shorter at each
                    // level, so this comes to an end.
                    if (HDB_INSTANCE_NAME* result = create_unique_synthesized_name(found, ext, reuse_user_entered)) {
                        return result;
                    }
                }
            }
        }
        return HDB_INSTANCE_NAME::create_synthesized_name(name, ext, false, true, nullptr);
    }

    // Clearing the flag marks the name as claimed. A second request for the same extension then
    // fails this test and gets a numbered name, so the same one is not handed out twice by this
    // route.
    if (reuse_user_entered && is_user_entered_name(existing)) {
        clear_user_entered_name_flag(existing);
        return existing;
    }
    // There is no upper limit on tries: the loop relies on get_next_unique_number moving on with
    // each call. The count is kept on the plain extended name, so requests that meet the same
    // existing name share it. If it gives 4, the extension "dup" becomes "dup_4".
    for (;;) {
        const std::string numbered =
            ZOLTRA::fmt_sprintf("%s_%d", ext, static_cast<int>(existing->get_next_unique_number()));
        HDB_INSTANCE_NAME* candidate = HDB_INSTANCE_NAME::find_synthesized_name(name, numbered.c_str(), false);
        if (candidate == nullptr) {
            // When the creation yields null, the next number is tried rather than returning null
            // to the caller.
            if (HDB_INSTANCE_NAME* made =
                    HDB_INSTANCE_NAME::create_synthesized_name(name, numbered.c_str(), false, true, nullptr)) {
                return made;
            }
        } else if (reuse_user_entered && is_user_entered_name(candidate)) {
            clear_user_entered_name_flag(candidate);
            return candidate;
        }
    }
}

// Null counts as not user-entered, so callers need no check of their own, whereas
// clear_user_entered_name_flag insists on a name.
bool AMM_ATOM_MOD_UTILITY_IMPL::is_user_entered_name(HDB_INSTANCE_NAME* name) const {
    return name != nullptr && name->check_flag(USER_ENTERED_NAME);
}

void AMM_ATOM_MOD_UTILITY_IMPL::clear_user_entered_name_flag(HDB_INSTANCE_NAME* name) const {
    if (name == nullptr) fail("name", __LINE__);
    name->clear_flag(USER_ENTERED_NAME);
}

bool AMM_ATOM_MOD_UTILITY_IMPL::is_derived_iname(HDB_INSTANCE_NAME* base, HDB_INSTANCE_NAME* candidate) const {
    if (base == nullptr) fail("orig_iname", __LINE__);
    if (candidate == nullptr) fail("new_iname", __LINE__);
    const std::string base_path = base->get_short_hpath(HDB_HPATH_FORMAT_SHORT);
    const std::string candidate_path = candidate->get_short_hpath(HDB_HPATH_FORMAT_SHORT);
    if (base_path.empty()) return false;
    const std::size_t at = candidate_path.rfind(base_path);
    return at != std::string::npos && at == base_path.length();
}

// ---------------------------------------------------------------- port questions

DB_INPUT_PORT_TYPE AMM_ATOM_MOD_UTILITY_IMPL::get_usage(CDB_ATOM_ITERM* iterm) const {
    if (iterm == nullptr) fail("iterm", __LINE__);
    return iterm->get_any_usage_as();
}

DB_OUTPUT_PORT_TYPE AMM_ATOM_MOD_UTILITY_IMPL::get_usage(CDB_ATOM_OTERM* oterm) const {
    if (oterm == nullptr) fail("oterm", __LINE__);
    return oterm->get_port_type();
}

// Ordered ports have the lowest port numbers, so comparing with the ordered count decides. With a
// count of 2, numbers 0 and 1 are ordered and 2 is not. The terminal must belong to an atom.
bool AMM_ATOM_MOD_UTILITY_IMPL::is_ordered(CDB_ATOM_OTERM* oterm) const {
    if (oterm == nullptr) fail("oterm", __LINE__);
    CDB_ATOM_NODE* atom = oterm->get_my_node();
    if (atom == nullptr) fail("atom", __LINE__);
    return atom->get_output_port_number(oterm->get_port_type()) < atom->get_ordered_output_count();
}

// Same comparison on the input side, with the input count and the port taken from get_usage.
bool AMM_ATOM_MOD_UTILITY_IMPL::is_ordered(CDB_ATOM_ITERM* iterm) const {
    if (iterm == nullptr) fail("iterm", __LINE__);
    CDB_ATOM_NODE* atom = iterm->get_my_node();
    if (atom == nullptr) fail("atom", __LINE__);
    return atom->get_input_port_number(get_usage(iterm)) < atom->get_ordered_input_count();
}

bool AMM_ATOM_MOD_UTILITY_IMPL::is_ordered(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) const {
    if (atom == nullptr) fail("atom", __LINE__);
    return atom->get_input_port_number(port) < atom->get_ordered_input_count();
}

bool AMM_ATOM_MOD_UTILITY_IMPL::is_ordered(CDB_ATOM_NODE* atom,
                                           KSYM_SCOPED_SYMBOL<DB_INPUT_PORT_TYPE_NAMESPACE> port) const {
    if (atom == nullptr) fail("atom", __LINE__);
    return atom->get_input_port_number(port) < atom->get_ordered_input_count();
}

bool AMM_ATOM_MOD_UTILITY_IMPL::is_ordered(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) const {
    if (atom == nullptr) fail("atom", __LINE__);
    return atom->get_output_port_number(port) < atom->get_ordered_output_count();
}

// create_oterm uses this form because it must know the kind of port before a terminal exists; the
// answer comes from the atom and the port alone.
bool AMM_ATOM_MOD_UTILITY_IMPL::is_ordered(CDB_ATOM_NODE* atom, PORT_SYMBOL port) const {
    if (atom == nullptr) fail("atom", __LINE__);
    return atom->get_output_port_number(port) < atom->get_ordered_output_count();
}

// Refuses in a single situation: a combinational cell whose input of port value 2 is connected,
// unless m_reason is the one reserved for that case. A null atom and other kinds of atom count as
// legal.
bool AMM_ATOM_MOD_UTILITY_IMPL::is_legal_to_duplicate(CDB_ATOM_NODE* atom) const {
    if (atom == nullptr || !atom->is_lcell_comb()) return true;
    const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(static_cast<DB_INPUT_PORT_TYPE>(2), 0);
    if (iterm != nullptr && iterm->is_connected(true)) return m_reason == AMM_UTILITY_DUPLICATE_WITH_PORT_2_REASON;
    return true;
}

// ---------------------------------------------------------------- ground cell

void AMM_ATOM_MOD_UTILITY_IMPL::set_external_amm_ground_creator(AMM_UTIL_GND_LCELL_CREATOR* creator) {
    if (creator == nullptr) fail("gnd_creator != NULL", __LINE__);
    // Only a creator the utility owns is deleted before being replaced; one supplied from outside
    // is left to its owner.
    if (m_owns_gnd_creator) {
        if (m_gnd_creator == nullptr) fail("m_gnd_creator", __LINE__);
        delete m_gnd_creator;
    }
    m_gnd_creator = creator;
    // The utility will not delete the new creator, so the caller must keep it alive for as long as
    // ground requests can arrive.
    m_owns_gnd_creator = false;
}

CDB_ATOM_OTERM* AMM_ATOM_MOD_UTILITY_IMPL::get_gnd_oterm(CDB_ATOM_NODE* atom) {
    if (atom == nullptr) fail("atom != NULL", __LINE__);
    // Goes through whichever creator is installed, so an external one can replace the native
    // search and creation.
    return m_gnd_creator->get_gnd_oterm(atom);
}

bool AMM_ATOM_MOD_UTILITY_IMPL::is_gnd_lcell(CDB_ATOM_NODE* atom) { return m_gnd_creator->is_gnd_lcell(atom); }

// Hands out the ground terminal of the atom's netlist and builds the cell on first need. The atom
// serves only to find the netlist and is not changed.
CDB_ATOM_OTERM* AMM_NATIVE_GND_LCELL_CREATOR::get_gnd_oterm(CDB_ATOM_NODE* atom) {
    CDB_ATOM_NETLIST* netlist = atom->get_parent_netlist();
    if (netlist == nullptr) fail("parent_netlist != NULL", __LINE__);
    if (CDB_ATOM_OTERM* gnd = netlist->get_gnd_oterm()) return gnd;
    CDB_ATOM_NODE* cell = create_gnd_lcell(netlist);
    CDB_ATOM_OTERM* gnd = cell->get_output_term_by_type(DB_OPORT_COMBOUT, 0);
    if (gnd == nullptr) fail("gnd_oterm", __LINE__);
    // Recording the terminal is what makes the next call return early above and what is_gnd_lcell
    // compares with; without it each request would build another cell.
    netlist->set_gnd_oterm(gnd);
    return gnd;
}

// Makes a combinational cell named directly below the namespace root. It only builds;
// get_gnd_oterm records the terminal afterwards, so a direct call does not change which cell
// counts as ground.
CDB_ATOM_NODE* AMM_NATIVE_GND_LCELL_CREATOR::create_gnd_lcell(CDB_ATOM_NETLIST* netlist) {
    HDB_NAMESPACE* name_space = netlist->get_namespace();
    if (name_space == nullptr) fail("m_namespace != nullptr", __LINE__);
    HDB_INSTANCE_NAME* root = name_space->get_root();
    if (root == nullptr) fail("root", __LINE__);
    HDB_INSTANCE_NAME* name = HDB_INSTANCE_NAME::create_name_below(root, "~VELMORA_CREATED_GND", 0, 0,
                                                                   name_space->get_source_components(), false);
    // This overload requires m_is_khd on the utility, so without it the first ground request ends
    // in fail.
    CDB_ATOM_NODE* cell = m_utility->create_atom(CDB_ATOM_BASIC_LCELL_COMB_ENUM, DB_OPORT_COMBOUT, name, netlist);
    // An all-zero table gives 0 for every input combination, and inverting inputs cannot change
    // that. Six inputs must be within the family's limit, or set_lutmask stops in fail.
    m_utility->set_logical_lutmask(cell, 0, 6);
    msg_vdebug_impl(MSG_D_LEVEL_2, "AMM_GND_LCELL_CREATOR: Creating a new khd GND %s",
                    name->get_short_hpath(HDB_HPATH_FORMAT_SHORT).c_str());
    (void)m_family;
    return cell;
}

// The atom must exist and sit in a netlist. Unlike get_gnd_oterm, this creates nothing: while no
// ground terminal is recorded, the answer is false.
bool AMM_NATIVE_GND_LCELL_CREATOR::is_gnd_lcell(CDB_ATOM_NODE* atom) {
    CDB_ATOM_NETLIST* netlist = atom != nullptr ? atom->get_parent_netlist() : nullptr;
    if (netlist == nullptr) fail("parent_netlist != NULL", __LINE__);
    const CDB_ATOM_OTERM* gnd = netlist->get_gnd_oterm();
    return gnd != nullptr && gnd->get_my_node() == atom;
}
