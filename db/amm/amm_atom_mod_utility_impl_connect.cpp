// The atom modification utility: input-terminal connection edits.
#include "db/amm/amm_atom_mod_utility_impl.h"
#include "db/amm/amm_constraints_tools.h"
#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "platform/dev/wys_info.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/zoltra/zoltra_fmt.h"

namespace {

// A failure raised through the helpers below carries this unit name together with the line passed
// in, so the line has to come from the place that found the problem.
constexpr const char* SOURCE_UNIT = "db/amm/amm_atom_mod_util_impl";
// The one delay chain an input terminal holds.
constexpr DB_DELAY_CHAIN_TYPE DELAY_CHAIN = static_cast<DB_DELAY_CHAIN_TYPE>(8);
// The input's signed delay setting: bits 0 to 4 of its flags.
constexpr std::uint32_t DELAY_SETTING_BITS = 0x1f;

// Takes the line as an argument because __LINE__ written in here would give the same number for
// all callers. Being noreturn, it lets a caller use a pointer right after the null test without an
// else branch.
[[noreturn]] void fail(const char* condition, int line) {
    MSG_INTERNAL_ERROR::report(condition, "AMM", SOURCE_UNIT, line);
}
// Unlike the standard assert, it does not disappear when NDEBUG is defined, so the code after a
// check may rely on the condition.
inline void check(bool condition, const char* text, int line) {
    if (!condition) fail(text, line);
}

// Unset is a marker value of the enum, not zero, so a port whose value is zero can still be asked
// for. Indices have no such marker: connect_iterm_internal treats index 0 as open when a terminal
// is given.
constexpr DB_OUTPUT_PORT_TYPE NO_OPORT = AMM_CONNECTION::DB_OUTPUT_PORT_TYPE_UNSET;
constexpr DB_INPUT_PORT_TYPE NO_IPORT = AMM_CONNECTION::DB_INPUT_PORT_TYPE_UNSET;

// A null name gives an empty string, so an error message can still be put together for an unnamed
// atom or netlist.
std::string path_of(const HDB_INSTANCE_NAME* name) {
    return name != nullptr ? name->get_short_hpath(HDB_HPATH_FORMAT_SHORT) : std::string();
}

// An unconnected input has no source either, so the missing source alone proves nothing;
// is_connected tells the tie apart. Which constant it is lies in the inversion flag, read by
// describe_iterm.
bool is_tied_to_constant(const CDB_ATOM_ITERM* iterm) {
    return iterm->get_source(CDB_TRAVERSE::RAW) == nullptr && iterm->is_connected(true);
}

// The input of `atom` at (port, index) when it is connected; else null.
CDB_ATOM_ITERM* connected_input(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short index) {
    CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port, index);
    // A missing terminal and an unconnected one look the same to callers. That keeps unconnected
    // inputs away from describe_iterm, which would stop on them.
    return iterm != nullptr && iterm->is_connected(true) ? iterm : nullptr;
}

// `from` with the destination of `to`: the source side and the settings
// travel with the connection.
AMM_CONNECTION with_destination(const AMM_CONNECTION& from, CDB_ATOM_NODE* dst, DB_INPUT_PORT_TYPE port,
                                DB_INPUT_PORT_TYPE usage, unsigned short index) {
    AMM_CONNECTION out = from;
    out.dst_atom = dst;
    out.iport_type = port;
    out.iport_usage = usage;
    out.iport_idx = index;
    // Cleared so that connect_iterm_internal looks the input up by port and index and creates it
    // if needed. A terminal left over from the old destination would be taken first and fail the
    // match with the new atom. swap_iterms sets the field again, to the exact terminal it means.
    out.iterm = nullptr;
    return out;
}

}  // namespace

// Records a connection so that it can be made elsewhere. `cnct.iterm` stays null, so a caller can
// change the destination and have the input there found or created. A null input gives an empty
// description, but one that is neither driven nor tied to a constant ends in an internal error.
void AMM_ATOM_MOD_UTILITY_IMPL::describe_iterm(CDB_ATOM_ITERM* iterm, AMM_CONNECTION& cnct) {
    cnct = AMM_CONNECTION();
    if (iterm == nullptr) return;
    cnct.dst_atom = iterm->get_my_node();
    cnct.iport_type = iterm->get_port_type();
    // Usage is recorded only where it differs from the port type. The unset marker otherwise means
    // "same as the port", so a caller that replaces the port does not drag the old one along as
    // usage.
    cnct.iport_usage = get_usage(iterm) != cnct.iport_type ? get_usage(iterm) : NO_IPORT;
    cnct.iport_idx = iterm->get_literal_index();
    cnct.oterm = iterm->get_source(CDB_TRAVERSE::RAW);
    if (cnct.oterm != nullptr) {
        cnct.src_atom = cnct.oterm->get_my_node();
        check(cnct.src_atom != nullptr, "cnct.src_atom", __LINE__);
        cnct.oport_type = cnct.oterm->get_port_type();
        cnct.oport_idx = cnct.oterm->get_literal_index();
    } else {
        check(is_tied_to_constant(iterm), "iterm->is_vcc_or_gnd()", __LINE__);
    }
    const std::int32_t setting = static_cast<std::int32_t>(iterm->get_flags() & DELAY_SETTING_BITS);
    // The five bits hold a two's complement number from -16 to 15, and bit 0x10 marks a negative
    // one. Bits 0x1d are 29 and read as 29 - 32 = -3; 0x0f reads as 15 and 0x10 as -16.
    cnct.delay_setting = (setting & 0x10) != 0 ? setting - 32 : setting;
    cnct.delay_chain_index = static_cast<std::int32_t>(iterm->get_delay_chain_index());
    const bool constant = is_tied_to_constant(iterm);
    // Both constants are the same kind of tie, told apart by inversion: plain is vcc, inverted is
    // ground. A grounded input is therefore also described with is_inverted true.
    cnct.is_vcc = constant && !iterm->is_inverted();
    cnct.is_gnd = constant && iterm->is_inverted();
    if (cnct.oterm != nullptr) {
        check(!cnct.is_vcc && !cnct.is_gnd, "!cnct.is_vcc && !cnct.is_gnd", __LINE__);
    } else {
        check(cnct.is_vcc || cnct.is_gnd, "cnct.is_vcc || cnct.is_gnd", __LINE__);
    }
    check(!cnct.is_vcc || !cnct.is_gnd, "!cnct.is_vcc || !cnct.is_gnd", __LINE__);
    cnct.is_inverted = iterm->is_inverted();
    cnct.connected_to_delay_chain = iterm->is_connected_to_delay_chain();
    cnct.use_delay_chain = iterm->use_delay_chain();
    cnct.user_delay_chain = iterm->has_user_delay_chain();
}

bool AMM_ATOM_MOD_UTILITY_IMPL::connect_iterm(AMM_CONNECTION& cnct, CDB_ATOM_ITERM** iterm_ptr) {
    return connect_iterm_internal(cnct, iterm_ptr, true, false, false);
}

bool AMM_ATOM_MOD_UTILITY_IMPL::connect_iterm_violate_kic_and_probably_crash(AMM_CONNECTION& cnct,
                                                                             CDB_ATOM_ITERM** iterm_ptr) {
    return connect_iterm_internal(cnct, iterm_ptr, true, false, true);
}

bool AMM_ATOM_MOD_UTILITY_IMPL::disconnect_iterm(CDB_ATOM_ITERM* iterm, AMM_CONNECTION* description) {
    return disconnect_iterm_internal(iterm, description, true, false);
}

bool AMM_ATOM_MOD_UTILITY_IMPL::disconnect_iterm_violate_kic_and_probably_crash(CDB_ATOM_ITERM* iterm,
                                                                                AMM_CONNECTION* description) {
    return disconnect_iterm_internal(iterm, description, true, true);
}

// Works in three stages: fill in and cross-check both sides of `cnct`, settle permission, then
// edit. After success `cnct.oterm` names the source terminal even if it was created here, but
// `cnct.iterm` is not updated, so `iterm_ptr` is the way to learn which input was used.
bool AMM_ATOM_MOD_UTILITY_IMPL::connect_iterm_internal(AMM_CONNECTION& cnct, CDB_ATOM_ITERM** iterm_ptr, bool notify,
                                                       bool ignore_existing_connections, bool violate_kic) {
    if (m_test_mode && (iterm_ptr != nullptr || ignore_existing_connections)) {
        MSG_INTERNAL_ERROR::report(
            ZOLTRA::fmt_sprintf("This function cannot be called in test mode with the following parameters: %s",
                                "iterm_ptr || ignore_existing_connections"),
            "AMM", SOURCE_UNIT, __LINE__);
    }

    // The source side.
    if (cnct.oterm != nullptr) {
        check(!cnct.is_vcc && !cnct.is_gnd, "!cnct.is_vcc && !cnct.is_gnd", __LINE__);
        if (cnct.src_atom == nullptr) cnct.src_atom = cnct.oterm->get_my_node();
        if (cnct.oport_type == NO_OPORT) cnct.oport_type = get_usage(cnct.oterm);
        // Index 0 counts as not given. For a terminal at index 3, a requested 0 becomes 3, whereas
        // a requested 2 stays 2 and fails the check below.
        if (cnct.oport_idx == 0) cnct.oport_idx = cnct.oterm->get_literal_index();
        check(cnct.oterm->get_my_node() == cnct.src_atom, "cnct.oterm->get_my_node() == cnct.src_atom", __LINE__);
        check(get_usage(cnct.oterm) == cnct.oport_type, "get_usage(cnct.oterm) == cnct.oport_type", __LINE__);
        check(cnct.oterm->get_literal_index() == cnct.oport_idx, "cnct.oterm->get_literal_index() == cnct.oport_idx",
              __LINE__);
    } else if (cnct.is_vcc || cnct.is_gnd) {
        check(!cnct.is_vcc || !cnct.is_gnd, "!cnct.is_vcc || !cnct.is_gnd", __LINE__);
        // The edit further down chooses between constant and output by whether `src_atom` is null,
        // so a constant that also named an atom would be wired to that atom instead.
        check(cnct.src_atom == nullptr, "!cnct.src_atom", __LINE__);
    } else {
        check(cnct.src_atom != nullptr, "cnct.src_atom", __LINE__);
        check(cnct.oport_type != NO_OPORT, "cnct.oport_type != dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>()", __LINE__);
        // Null is a valid result and means the atom has no such output yet. The terminal is
        // created only in the edit stage.
        cnct.oterm = cnct.src_atom->get_output_term_by_type(cnct.oport_type, cnct.oport_idx);
    }

    // The destination side.
    if (cnct.iterm != nullptr) {
        if (cnct.dst_atom == nullptr) cnct.dst_atom = cnct.iterm->get_my_node();
        if (cnct.iport_type == NO_IPORT) cnct.iport_type = cnct.iterm->get_port_type();
        if (cnct.iport_usage == NO_IPORT) cnct.iport_usage = get_usage(cnct.iterm);
        // The same rule as for the output index: 0 takes over the terminal's own index, and
        // another value has to match it.
        if (cnct.iport_idx == 0) cnct.iport_idx = cnct.iterm->get_literal_index();
        check(cnct.iterm->get_my_node() == cnct.dst_atom, "cnct.iterm->get_my_node() == cnct.dst_atom", __LINE__);
        check(cnct.iterm->get_port_type() == cnct.iport_type, "cnct.iterm->get_port_type() == cnct.iport_type",
              __LINE__);
        check(cnct.iport_usage == NO_IPORT || get_usage(cnct.iterm) == cnct.iport_usage,
              "cnct.iport_usage == dsym_get_max_enum<DB_INPUT_PORT_TYPE>() || get_usage(cnct.iterm) == "
              "cnct.iport_usage",
              __LINE__);
        check(cnct.iterm->get_literal_index() == cnct.iport_idx, "cnct.iterm->get_literal_index() == cnct.iport_idx",
              __LINE__);
    }
    check(cnct.dst_atom != nullptr, "cnct.dst_atom", __LINE__);
    check(cnct.iport_type != NO_IPORT, "cnct.iport_type != dsym_get_max_enum<DB_INPUT_PORT_TYPE>()", __LINE__);
    // From here on the input is looked up by usage, while the port type still decides how a new
    // terminal is created and whether its port is ordered.
    const DB_INPUT_PORT_TYPE usage = cnct.iport_usage != NO_IPORT ? cnct.iport_usage : cnct.iport_type;

    CDB_ATOM_ITERM* iterm =
        cnct.iterm != nullptr ? cnct.iterm : cnct.dst_atom->get_input_term_by_type(usage, cnct.iport_idx);
    // A connected input is refused rather than rewired, so a caller that replaces a source has to
    // disconnect first. An input tied to a constant counts as connected too.
    if (iterm != nullptr) check(!iterm->is_connected(true), "!cdb_is_connected(iterm, true)", __LINE__);

    // Stands ahead of the permission test and does not look at `violate_kic`. Atoms of one netlist
    // pass, and so do constants, which have no source terminal.
    if (m_is_khd && cnct.oterm != nullptr && cnct.src_atom != nullptr &&
        cnct.src_atom->get_parent_netlist() != cnct.dst_atom->get_parent_netlist()) {
        const CDB_ATOM_NETLIST* src_netlist = cnct.src_atom->get_parent_netlist();
        const CDB_ATOM_NETLIST* dst_netlist = cnct.dst_atom->get_parent_netlist();
        MSG_INTERNAL_ERROR::report(
            ZOLTRA::fmt_sprintf("Illegal cross-partition route between\n   %s\n   and\n   %s\n   in partitions\n   "
                                "\"%s\" and \"%s\"",
                                path_of(cnct.src_atom->get_instance_name()).c_str(),
                                path_of(cnct.dst_atom->get_instance_name()).c_str(),
                                src_netlist != nullptr ? path_of(src_netlist->get_instance_name()).c_str() : "",
                                dst_netlist != nullptr ? path_of(dst_netlist->get_instance_name()).c_str() : ""),
            "AMM", SOURCE_UNIT, __LINE__);
    }

    // Permission is asked for the destination atom alone, since the input being edited belongs to
    // it.
    const bool allowed = violate_kic || can_modify(cnct.dst_atom);
    // Last point at which nothing in the netlist has changed. Keep new checks above this line and
    // new edits below it, or a test-mode call would leave traces.
    if (should_return(allowed, nullptr, nullptr)) return allowed;

    if (iterm == nullptr) {
        iterm = cnct.dst_atom->create_input_term(cnct.iport_type);
        // Drops the usage that goes with the port type before the requested one is set, so that
        // get_usage gives the requested usage in the check below.
        if (usage != cnct.iport_type) iterm->clear_usage_as(cnct.iport_type);
        iterm->set_usage_as(usage);
        if (is_ordered(cnct.dst_atom, cnct.iport_type)) {
            check(cnct.iport_idx == 0, "iport_idx == 0", __LINE__);
            cnct.dst_atom->set_input_term_by_type(iterm, usage, 0);
        } else {
            // The index is stored before the terminal joins the unordered inputs, because nothing
            // in the insert call carries it.
            iterm->set_literal_index(cnct.iport_idx);
            cnct.dst_atom->insert_unordered_fanin_term(iterm);
        }
    }
    // These checks matter for a found terminal as well as a new one: the lookup went by usage, so
    // the input it returned may belong to another port type than the one requested.
    check(iterm->get_port_type() == cnct.iport_type, "iterm->get_port_type() == iport_type", __LINE__);
    check(get_usage(iterm) == usage, "get_usage(iterm) == iport_usage", __LINE__);
    check(iterm->get_literal_index() == cnct.iport_idx, "iterm->get_literal_index() == iport_idx", __LINE__);

    // Written in both directions because a reused terminal may still carry the inversion of its
    // earlier connection.
    if (cnct.is_inverted) {
        iterm->set_invert();
    } else {
        iterm->clear_invert();
    }
    if (cnct.src_atom == nullptr) {
        // describe_iterm tells ground from vcc by the inversion flag, so the constant is set after
        // the flag was written above. The other way round, the plain flag write would have the
        // last word.
        if (cnct.is_gnd) {
            iterm->set_gnd();
        } else if (cnct.is_vcc) {
            iterm->set_vcc();
        } else {
            // Constants were sorted out earlier, so this is reached only when the given output
            // terminal belongs to no atom.
            fail("no connection", __LINE__);
        }
    } else {
        // Creating the output this late means that a refused or test-mode call leaves the source
        // atom without a new terminal.
        if (cnct.oterm == nullptr) create_oterm(&cnct.oterm, cnct.src_atom, cnct.oport_type, cnct.oport_idx, nullptr);
        cnct.oterm->insert_fanout(iterm);
    }

    // The old bits are cleared first so that they do not mix with the new ones. A setting of -3 is
    // stored as -3 & 0x1f = 29, which describe_iterm turns back into -3. Values outside -16 to 15
    // do not survive: 16 would read back as -16.
    iterm->clear_flags(DELAY_SETTING_BITS);
    iterm->set_flags(static_cast<std::uint32_t>(cnct.delay_setting) & DELAY_SETTING_BITS);
    // A reused terminal may hold chain state from before, so it is reset ahead of the individual
    // values. The index is written only when the description uses the chain; otherwise it stays as
    // the reset left it.
    iterm->reset_delay_chain(DELAY_CHAIN);
    iterm->set_connected_to_delay_chain(DELAY_CHAIN, cnct.connected_to_delay_chain);
    if (cnct.use_delay_chain) iterm->set_delay_chain_index(DELAY_CHAIN, cnct.delay_chain_index);
    iterm->set_user_delay_chain(DELAY_CHAIN, cnct.user_delay_chain);

    // Observers run after the terminal is fully set up, so they see the finished connection. Each
    // one hears of the destination first, with the highest enum value in place of an output port,
    // and then of the source with its port. A constant has no source atom and gives only the first
    // call.
    if (notify) {
        for (const auto& [callback, owned] : m_callbacks) {
            callback->on_action(cnct.dst_atom, nullptr, m_algorithm_type, AMM_ACTION_MODIFY,
                                dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>());
            if (cnct.src_atom != nullptr) {
                callback->on_action(cnct.src_atom, nullptr, m_algorithm_type, AMM_ACTION_MODIFY, cnct.oport_type);
            }
        }
    }
    if (iterm_ptr != nullptr) *iterm_ptr = iterm;
    return true;
}

bool AMM_ATOM_MOD_UTILITY_IMPL::disconnect_iterm_internal(CDB_ATOM_ITERM* iterm, AMM_CONNECTION* description,
                                                          bool notify, bool violate_kic) {
    if (iterm == nullptr || !iterm->is_connected(true)) return true;
    AMM_CONNECTION cnct;
    // Described before the disconnect, since afterwards neither source nor constant could be read
    // from the terminal and describe_iterm would stop on it.
    describe_iterm(iterm, cnct);
    CDB_ATOM_NODE* atom = iterm->get_my_node();
    check(atom != nullptr, "dst", __LINE__);
    const bool allowed = violate_kic || can_modify(atom);
    if (description != nullptr) *description = cnct;
    if (should_return(allowed, "Can't modify destination - use change_iterm_source", atom)) return allowed;
    iterm->disconnect_from_source(CDB_NET_ITERM::CONNECT_STATE_UNCONNECTED);
    if (notify) invoke_callbacks(atom, nullptr, AMM_ACTION_MODIFY, dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>());
    return true;
}

bool AMM_ATOM_MOD_UTILITY_IMPL::disconnect_all_iterms(CDB_ATOM_NODE* atom) {
    if (atom == nullptr) fail("atom", __LINE__);
    std::vector<CDB_ATOM_ITERM*> inputs;
    // The inputs are copied first so that the loop does not depend on the atom's own list staying
    // unchanged while terminals are disconnected.
    for (CDB_ATOM_ITERM* iterm : atom->iterms()) inputs.push_back(iterm);
    bool answer = true;
    for (CDB_ATOM_ITERM* iterm : inputs) {
        answer = disconnect_iterm(iterm, nullptr);
        // Only a test-mode refusal gives false, so stopping here leaves no half-disconnected atom.
        // An atom without inputs answers true.
        if (!answer) break;
    }
    return answer;
}

bool AMM_ATOM_MOD_UTILITY_IMPL::connect_ports(CDB_ATOM_NODE* src, DB_OUTPUT_PORT_TYPE oport, CDB_ATOM_NODE* dst,
                                              DB_INPUT_PORT_TYPE iport) {
    return connect_ports(src, oport, 0, dst, iport, 0);
}

bool AMM_ATOM_MOD_UTILITY_IMPL::connect_ports(CDB_ATOM_NODE* src, DB_OUTPUT_PORT_TYPE oport, unsigned short oidx,
                                              CDB_ATOM_NODE* dst, DB_INPUT_PORT_TYPE iport, unsigned short iidx) {
    AMM_CONNECTION cnct;
    cnct.src_atom = src;
    cnct.oport_type = oport;
    cnct.oport_idx = oidx;
    cnct.dst_atom = dst;
    cnct.iport_type = iport;
    cnct.iport_idx = iidx;
    return connect_iterm(cnct, nullptr);
}

bool AMM_ATOM_MOD_UTILITY_IMPL::copy_iterm(CDB_ATOM_ITERM* iterm, CDB_ATOM_NODE* dst, DB_INPUT_PORT_TYPE port,
                                           unsigned short idx) {
    if (iterm == nullptr) return true;
    AMM_CONNECTION cnct;
    describe_iterm(iterm, cnct);
    // Only the owner is replaced, so source, inversion and delay settings carry over. The original
    // stays connected, and the output ends up feeding both inputs.
    cnct.dst_atom = dst;
    if (port != NO_IPORT) {
        cnct.iport_type = port;
        cnct.iport_idx = idx;
    }
    return connect_iterm(cnct, nullptr);
}

bool AMM_ATOM_MOD_UTILITY_IMPL::copy_iterm(CDB_ATOM_NODE* from_atom, DB_INPUT_PORT_TYPE port, unsigned short idx,
                                           CDB_ATOM_NODE* dst, DB_INPUT_PORT_TYPE port2, unsigned short idx2) {
    if (from_atom == nullptr) fail("from_atom", __LINE__);
    return copy_iterm(from_atom->get_input_term_by_type(port, idx), dst, port2, idx2);
}

void AMM_ATOM_MOD_UTILITY_IMPL::copy_iterm_from_src(DB_INPUT_PORT_TYPE port, const CDB_ATOM_NODE* src,
                                                    unsigned short sidx, CDB_ATOM_NODE* dst, unsigned short didx) {
    if (src == nullptr || dst == nullptr) fail("src_atom != 0 && dst_atom != 0", __LINE__);
    CDB_ATOM_ITERM* iterm = connected_input(src, port, sidx);
    if (iterm == nullptr) return;
    AMM_CONNECTION cnct;
    describe_iterm(iterm, cnct);
    cnct.dst_atom = dst;
    cnct.iport_idx = didx;
    const bool success = connect_iterm(cnct, nullptr);
    // The function has no answer to return, so a refused connection is turned into an internal
    // error rather than being lost.
    check(success, "success", __LINE__);
}

bool AMM_ATOM_MOD_UTILITY_IMPL::move_iterm(CDB_ATOM_NODE* src, DB_INPUT_PORT_TYPE sport, unsigned short sidx,
                                           CDB_ATOM_NODE* dst, DB_INPUT_PORT_TYPE dport, unsigned short didx) {
    CDB_ATOM_ITERM* old_iterm = src != nullptr ? connected_input(src, sport, sidx) : nullptr;
    if (old_iterm == nullptr) return true;
    AMM_CONNECTION cnct;
    describe_iterm(old_iterm, cnct);
    // Built from the description taken above, because the old input can no longer be described
    // once it is disconnected. A usage that differs from the port type moves along unchanged.
    AMM_CONNECTION moved = with_destination(cnct, dst, dport, cnct.iport_usage, didx);
    if (!disconnect_iterm(old_iterm, nullptr)) return false;
    if (!connect_iterm_internal(moved, nullptr, false, m_test_mode, false)) return false;
    // Repeats the fallback used by connect_iterm_internal, so the lookup finds the very terminal
    // that was just connected.
    const DB_INPUT_PORT_TYPE usage = moved.iport_usage != NO_IPORT ? moved.iport_usage : dport;
    CDB_ATOM_ITERM* new_iterm = dst->get_input_term_by_type(usage, didx);
    check(new_iterm != nullptr, "new_iterm", __LINE__);
    AMM_CONSTRAINTS_TOOLS tools(*CDB_CONSTRAINTS_MGR::get(dst->get_parent_netlist()));
    // The move changes which terminal carries the connection, so constraints that name the old
    // terminal have to be switched to the new one. This comes last because the new terminal may
    // not exist before the connect.
    tools.swap_targets_for_all_constraints(old_iterm, new_iterm);
    return true;
}

bool AMM_ATOM_MOD_UTILITY_IMPL::swap_iterms(CDB_ATOM_ITERM* a, CDB_ATOM_ITERM* b) {
    if (a == nullptr) fail("iterm_a", __LINE__);
    if (b == nullptr) fail("iterm_b", __LINE__);
    AMM_CONNECTION of_a;
    AMM_CONNECTION of_b;
    // Both descriptions are taken before the first disconnect. If `a` is fed by an output and `b`
    // is tied to ground, `b` ends up fed by that output and `a` tied to ground, each with the
    // inversion and delay settings that came with the connection.
    describe_iterm(a, of_a);
    describe_iterm(b, of_b);
    AMM_CONNECTION a_to_b = with_destination(of_a, of_b.dst_atom, of_b.iport_type, of_b.iport_usage, of_b.iport_idx);
    AMM_CONNECTION b_to_a = with_destination(of_b, of_a.dst_atom, of_a.iport_type, of_a.iport_usage, of_a.iport_idx);
    // Naming the terminals makes the connect reuse exactly these two instead of looking them up by
    // port, so the constraint swap at the end refers to the right pair.
    a_to_b.iterm = b;
    b_to_a.iterm = a;
    // Both sides are freed before either is connected, because connect_iterm_internal refuses an
    // input that still has a source.
    if (!disconnect_iterm(a, nullptr)) return false;
    if (!disconnect_iterm(b, nullptr)) return false;
    if (!connect_iterm_internal(a_to_b, nullptr, false, m_test_mode, false)) return false;
    if (!connect_iterm_internal(b_to_a, nullptr, false, m_test_mode, false)) return false;
    AMM_CONSTRAINTS_TOOLS tools(*CDB_CONSTRAINTS_MGR::get(a->get_my_node()->get_parent_netlist()));
    tools.swap_targets_for_all_constraints(a, b);
    return true;
}

bool AMM_ATOM_MOD_UTILITY_IMPL::swap_iterms(CDB_ATOM_NODE* atom_a, DB_INPUT_PORT_TYPE port_a, unsigned short idx_a,
                                            CDB_ATOM_NODE* atom_b, DB_INPUT_PORT_TYPE port_b, unsigned short idx_b) {
    if (atom_a == nullptr) fail("atom_a", __LINE__);
    if (atom_b == nullptr) fail("atom_b", __LINE__);
    CDB_ATOM_ITERM* a = connected_input(atom_a, port_a, idx_a);
    CDB_ATOM_ITERM* b = connected_input(atom_b, port_b, idx_b);
    if (a != nullptr && b != nullptr) return swap_iterms(a, b);
    if (a != nullptr) return move_iterm(atom_a, port_a, idx_a, atom_b, port_b, idx_b);
    // Also taken when neither side is connected: move_iterm then finds nothing to move and answers
    // true.
    return move_iterm(atom_b, port_b, idx_b, atom_a, port_a, idx_a);
}

bool AMM_ATOM_MOD_UTILITY_IMPL::route_from_ground(CDB_ATOM_ITERM* iterm) {
    if (iterm == nullptr) fail("iterm != NULL", __LINE__);
    CDB_ATOM_NODE* atom = iterm->get_my_node();
    if (atom == nullptr) fail("atom != NULL", __LINE__);
    CDB_ATOM_OTERM* gnd = m_gnd_creator->get_gnd_oterm(atom);
    if (gnd == nullptr) fail("gnd_oterm", __LINE__);
    AMM_CONNECTION cnct;
    // Only the two terminals are given; connect_iterm_internal fills in atoms, ports and indices
    // from them.
    cnct.oterm = gnd;
    cnct.iterm = iterm;
    CDB_ATOM_ITERM* connected = nullptr;
    // Test mode forbids asking for the terminal, so the pointer is passed only outside it.
    const bool answer = connect_iterm(cnct, m_test_mode ? nullptr : &connected);
    if (m_test_mode) return answer;
    check(connected != nullptr && connected == iterm, "iterm_ptr && iterm_ptr == iterm", __LINE__);
    return true;
}

// ---------------------------------------------------------------- bundles and buffers

namespace {

// The width of the input port on the atom's primitive: 0 without the port.
unsigned port_width(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
    // The width comes from the device data for the atom's primitive type, not from the terminals
    // present on the atom. Loops over it therefore also visit indices that have no terminal.
    return WYS_INFO::get_input_port_map_value(atom->get_wysiwyg_type(), port, static_cast<DEV_PHYS_IMPL_ENUM>(1))
        .get_width();
}

}  // namespace

void AMM_ATOM_MOD_UTILITY_IMPL::disconnect_iport_bundle(CDB_ATOM_NODE* atom, unsigned long count,
                                                        const DB_INPUT_PORT_TYPE* ports) {
    if (atom == nullptr) fail("atom", __LINE__);
    for (unsigned long i = 0; i < count; ++i) {
        const unsigned width = port_width(atom, ports[i]);
        for (unsigned index = 0; index < width; ++index) {
            // Null for an index without a terminal, which disconnect_iterm accepts as already
            // done. A port of width 0 skips the loop.
            CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(ports[i], static_cast<unsigned short>(index));
            if (!disconnect_iterm(iterm, nullptr)) fail("Unexpected wiring failure", __LINE__);
        }
    }
}

void AMM_ATOM_MOD_UTILITY_IMPL::connect_iport_bundle(CDB_ATOM_NODE* src, CDB_ATOM_NODE* dst, unsigned long count,
                                                     const DB_OUTPUT_PORT_TYPE* oports,
                                                     const DB_INPUT_PORT_TYPE* iports) {
    if (dst == nullptr) fail("atom", __LINE__);
    for (unsigned long i = 0; i < count; ++i) {
        // With a width of 3, outputs 0, 1 and 2 go to inputs 0, 1 and 2. The source port's width
        // is not consulted, and its missing terminals are created on the way. The destination
        // inputs all have to be unconnected.
        const unsigned width = port_width(dst, iports[i]);
        for (unsigned index = 0; index < width; ++index) {
            const auto at = static_cast<unsigned short>(index);
            connect_ports(src, oports[i], at, dst, iports[i], at);
        }
    }
}

bool AMM_ATOM_MOD_UTILITY_IMPL::violate_kic_replace_source_with_buffer_and_probably_crash(
    CDB_ATOM_ITERM* iterm, CDB_ATOM_OTERM* buffer_output) {
    const CDB_ATOM_NODE* buffer = buffer_output != nullptr ? buffer_output->get_my_node() : nullptr;
    // A null terminal or one without an atom gives -1, which the test below rejects, so both cases
    // end in the same error as a wrong kind of atom.
    const int kind = buffer != nullptr ? static_cast<int>(buffer->get_basic_type()) : -1;
    if (kind != 4 && kind != 178) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Invalid type for violating boundary ports: %d", kind);
        fail("Boundary port violation detected", __LINE__);
    }
    AMM_CONNECTION cnct;
    // The description supplies the destination for the reconnect, so the input has to be connected
    // on entry. An input tied to a constant does not qualify: its is_vcc or is_gnd mark would stay
    // in `cnct`, and a connect that also names an output terminal stops on it.
    disconnect_iterm_internal(iterm, &cnct, true, true);
    cnct.aux_value = -2;
    // The old source fields are emptied so that the connect fills them in from `buffer_output`.
    // Left as they were, the old atom would fail the check that it owns the given terminal.
    cnct.src_atom = nullptr;
    cnct.oport_type = NO_OPORT;
    cnct.oport_idx = 0;
    cnct.oterm = buffer_output;
    // For kind 4 the delay setting and the chain link are dropped. For the other accepted kind
    // they stay as described and go back onto the input with the new source.
    if (kind == 4) {
        cnct.delay_setting = 0;
        cnct.connected_to_delay_chain = false;
    }
    // Permission is bypassed here as in the disconnect above, so both halves of the replacement
    // run under the same rule and the observers are told of each.
    return connect_iterm_internal(cnct, nullptr, true, false, true);
}
