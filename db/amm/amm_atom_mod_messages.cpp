// The explanations of the manager's answers: one user message per flag.
#include "db/amm/amm_atom_mod_messages.h"

#include <string>
#include <utility>

#include "db/amm/amm_atom_mod_manager_impl.h"
#include "db/amm/amm_msgs.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_internal_error.h"

namespace {

// Turns rule flags into user messages and hands them out. post_user_messages picks one message
// type for the whole flag set, walks that type's report order and asks AMM_MSG_HELPER for a
// message per flag, which the helper looks up in a table with one row per flag number. Each
// message then gets the source location of the atom, and is either posted and deleted on the spot
// or appended to the caller's list. atoms_belong_to_compatible_partitions stands apart from the
// table: it compares the parent netlists of several atoms and posts one warning with a sub-message
// per atom.
MEM_INITIALIZER s_mem_initializer("AMM");

// Does not return, so the code after a check may rely on the condition without testing it again.
[[noreturn]] void fail(const char* condition, int line) {
    MSG_INTERNAL_ERROR::report(condition, "AMM", "db/amm/amm_atom_mod_messages", line);
}

using MSG_FN = MSG_POST* (*)(const std::string&, const std::string&);

// Adapts one message factory to MSG_FN. The factories return different pointer types, and function
// pointers that differ in return type do not convert to each other, so each gets its own wrapper
// that converts the returned pointer to MSG_POST*.
template <typename M, M* (*FN)(const std::string&, const std::string&)>
MSG_POST* make(const std::string& op, const std::string& node) {
    return FN(op, node);
}

// The column is the type asked for, not the class of the message: several error entries, such as
// those of rows 13 to 16, create a MSG_W.
struct FLAG_MESSAGES {
    MSG_FN info, warning, error;
};

// The first argument serves twice, as class suffix and as scope: AMM_MSG_FN(W, X) becomes
// &make<MSG_W, &MSG_AMM::W::X>.
#define AMM_MSG_FN(kind, name) (&make<MSG_##kind, &MSG_AMM::kind::name>)

// The message per flag (rows 0 to 36) and message type; null: none.
const FLAG_MESSAGES s_flag_messages[] = {
    /*  0 */ {nullptr, nullptr, nullptr},
    /*  1 */ {nullptr, AMM_MSG_FN(W, AMM_ATOM_MOD_ALWAYS_ALLOW), nullptr},
    /*  2 */ {AMM_MSG_FN(I, AMM_ATOM_MOD_RESPECT_USER_DONT_TOUCH), nullptr, AMM_MSG_FN(E, AMM_FLAG_USER_DONT_TOUCH)},
    /*  3 */ {nullptr, nullptr, nullptr},
    /*  4 */ {nullptr, nullptr, AMM_MSG_FN(E, AMM_ATOM_MOD_GENERAL_DONT_TOUCH)},
    /*  5 */ {AMM_MSG_FN(I, AMM_ATOM_MOD_RESPECT_VIO), nullptr, AMM_MSG_FN(E, AMM_ATOM_MOD_VIO)},
    /*  6 */ {AMM_MSG_FN(I, AMM_ATOM_MOD_RESPECT_DRIVES_IO), AMM_MSG_FN(W, AMM_ATOM_MOD_DRIVES_IO), nullptr},
    /*  7 */ {AMM_MSG_FN(I, AMM_ATOM_MOD_RESPECT_DRIVES_GLOBAL), AMM_MSG_FN(W, AMM_ATOM_MOD_DRIVES_GLOBAL), nullptr},
    /*  8 */ {AMM_MSG_FN(I, AMM_ATOM_MOD_RESPECT_DRIVES_CLOCK), nullptr, AMM_MSG_FN(E, AMM_ATOM_MOD_DRIVES_CLOCK)},
    /*  9 */ {nullptr, nullptr, AMM_MSG_FN(E, AMM_ATOM_MOD_NON_LCELL)},
    /* 10 */ {nullptr, AMM_MSG_FN(W, AMM_ATOM_MOD_PATH_CROSSES_CLOCK_DOMAINS), nullptr},
    /* 11 */ {nullptr, AMM_MSG_FN(W, AMM_FLAG_HAS_ASYNC_DATA_OR_LOAD), nullptr},
    /* 12 */ {nullptr, AMM_MSG_FN(W, AMM_ATOM_MOD_HAS_ASYNC_CLEAR), nullptr},
    /* 13 */
    {nullptr, AMM_MSG_FN(W, AMM_ATOM_MOD_POST_FIT_ATOM_W_LOCATION_AND_ROUTING_AND_TILE),
     AMM_MSG_FN(W, AMM_ATOM_MOD_POST_FIT_ATOM_W_LOCATION_AND_ROUTING_AND_TILE_E)},
    /* 14 */
    {nullptr, AMM_MSG_FN(W, AMM_ATOM_MOD_POST_FIT_ATOM_W_LOCATION_AND_ROUTING),
     AMM_MSG_FN(W, AMM_ATOM_MOD_POST_FIT_ATOM_W_LOCATION_AND_ROUTING_E)},
    /* 15 */
    {nullptr, AMM_MSG_FN(W, AMM_ATOM_MOD_POST_FIT_ATOM_W_LOCATION),
     AMM_MSG_FN(W, AMM_ATOM_MOD_POST_FIT_ATOM_W_LOCATION_E)},
    /* 16 */ {nullptr, AMM_MSG_FN(W, AMM_ATOM_MOD_POST_FIT_ATOM), AMM_MSG_FN(W, AMM_ATOM_MOD_POST_FIT_ATOM_E)},
    /* 17 */ {nullptr, AMM_MSG_FN(W, AMM_ATOM_MOD_DRIVES_ASYNC_SIGNALS), nullptr},
    /* 18 */ {nullptr, nullptr, AMM_MSG_FN(E, AMM_ATOM_MOD_CARRY_CHAIN)},
    /* 19 */ {nullptr, nullptr, AMM_MSG_FN(E, AMM_ATOM_MOD_CASCADE_CHAIN)},
    /* 20 */ {nullptr, nullptr, nullptr},
    /* 21 */ {nullptr, nullptr, nullptr},
    /* 22 */ {nullptr, nullptr, nullptr},
    /* 23 */ {nullptr, nullptr, nullptr},
    /* 24 */ {nullptr, nullptr, nullptr},
    /* 25 */
    {nullptr, AMM_MSG_FN(W, AMM_ATOM_MOD_DRIVES_PARTITION_BLACKBOX),
     AMM_MSG_FN(W, AMM_ATOM_MOD_DRIVES_PARTITION_BLACKBOX_E)},
    /* 26 */
    {nullptr, AMM_MSG_FN(W, AMM_ATOM_MOD_DRIVEN_BY_PARTITION_BLACKBOX),
     AMM_MSG_FN(W, AMM_ATOM_MOD_DRIVEN_BY_PARTITION_BLACKBOX_E)},
    /* 27 */
    {nullptr, AMM_MSG_FN(W, AMM_ATOM_MOD_IN_BLACKBOX_DRIVES_NON_BLACKBOX_PARTITION),
     AMM_MSG_FN(W, AMM_ATOM_MOD_IN_BLACKBOX_DRIVES_NON_BLACKBOX_PARTITION_E)},
    /* 28 */
    {nullptr, AMM_MSG_FN(W, AMM_ATOM_MOD_IN_BLACKBOX_DRIVEN_BY_NON_BLACKBOX_PARTITION),
     AMM_MSG_FN(W, AMM_ATOM_MOD_IN_BLACKBOX_DRIVEN_BY_NON_BLACKBOX_PARTITION_E)},
    /* 29 */ {nullptr, nullptr, nullptr},
    /* 30 */ {nullptr, nullptr, AMM_MSG_FN(E, AMM_ATOM_MOD_IS_LATCH)},
    /* 31 */ {nullptr, nullptr, nullptr},
    /* 32 */ {nullptr, nullptr, AMM_MSG_FN(W, AMM_ATOM_MOD_ECO_MODIFIED_ATOM_E)},
    /* 33 */ {nullptr, nullptr, nullptr},
    /* 34 */ {nullptr, nullptr, nullptr},
    /* 35 */
    {AMM_MSG_FN(I, AMM_ATOM_MOD_RESPECT_IS_SYNCHRONIZATION_REGISTER),
     AMM_MSG_FN(W, AMM_ATOM_MOD_IS_SYNCHRONIZATION_REGISTER), nullptr},
    /* 36 */
    {AMM_MSG_FN(I, AMM_ATOM_MOD_RESPECT_DESTINATION_OF_ASYNC_TRANSFER),
     AMM_MSG_FN(W, AMM_ATOM_MOD_DESTINATION_OF_ASYNC_TRANSFER), nullptr},
};

// The report orders, one per message type.
constexpr int s_info_order[] = {2, 5, 8, 6, 7, 35, 36};
// Messages come out in this sequence, not by flag number, so the post-fit rows run 16, 15, 14, 13.
// Every number listed needs a non-null entry in the matching column, or get_message_for_flag ends
// in an internal error.
constexpr int s_error_order[] = {2, 4, 5, 8, 9, 16, 15, 14, 13, 18, 19, 25, 26, 27, 28, 30, 32};
constexpr int s_warning_order[] = {1, 6, 7, 10, 11, 12, 16, 15, 14, 13, 17, 25, 26, 27, 28, 35, 36};

}  // namespace

// The caller owns the returned message. Asking for a flag and type without a table entry is an
// internal error, not a null result.
MSG_POST* AMM_MSG_HELPER::get_message_for_flag(e_AMM_ATOM_MOD_FLAG flag, AMM_MSG_TYPE type) const {
    if (type != AMM_MSG_INFO && type != AMM_MSG_WARNING && type != AMM_MSG_ERROR) fail("m == AMM_MSG_ERROR", __LINE__);
    // As an unsigned number a negative flag becomes huge, so the single upper bound below rejects
    // both ends and leaves fn null.
    const unsigned row = static_cast<unsigned>(flag);
    MSG_FN fn = nullptr;
    if (type == AMM_MSG_INFO) {
        if (row <= 36) fn = s_flag_messages[row].info;
        if (fn == nullptr) fail("No INFO message defined for FLAG!\n", __LINE__);
    } else if (type == AMM_MSG_WARNING) {
        if (row <= 36) fn = s_flag_messages[row].warning;
        if (fn == nullptr) fail("No WARNING message defined for FLAG!\n", __LINE__);
    } else {
        // Row 32 is the last one with an error entry; higher rows hold null there, so the lower
        // bound gives the same outcome.
        if (row <= 32) fn = s_flag_messages[row].error;
        if (fn == nullptr) fail("No ERROR message defined for FLAG!\n", __LINE__);
    }
    // The strings are built from the stored pointers here, so both names must be non-null and
    // still alive at this call.
    MSG_POST* msg = fn(std::string(m_op_name), std::string(m_node_name));
    if (msg == nullptr) fail("msg", __LINE__);
    return msg;
}

// Explains the flags of one terminal. Messages put into msgs are neither posted nor deleted here;
// that falls to the caller. A null op_name asks for no explanation at all.
void AMM_ATOM_MOD_MANAGER_IMPL::post_user_messages(const CDB_ATOM_OTERM* oterm, const char* op_name, AMM_FLAGS flags,
                                                   AMM_FLAGS error_mask, AMM_FLAGS, MSG_LIST* msgs, bool info) const {
    if (op_name == nullptr) return;
    // Quiet mode silences posting only; a caller that collects messages still gets them.
    if (is_quiet() && msgs == nullptr) return;
    if (oterm == nullptr) fail("oterm", __LINE__);
    // Nothing to explain: a terminal that no flag stands against needs no name.
    if (flags.none()) return;
    const HDB_INSTANCE_NAME* iname = oterm->get_instance_name();
    if (iname == nullptr) fail("iname", __LINE__);
    const CDB_ATOM_NODE* atom = oterm->get_my_node();
    if (atom == nullptr) fail("atom", __LINE__);
    // The helper keeps a bare pointer into this string, so it must outlive the helper and stay
    // unchanged after the helper is made.
    std::string node;
    iname->get_short_hpath(node, static_cast<HDB_HPATH_FORMAT_TYPE>(0));
    const AMM_MSG_HELPER helper(op_name, node.c_str());

    MSG_LIST local;
    MSG_LIST& out = msgs != nullptr ? *msgs : local;
    AMM_MSG_HELPER::AMM_MSG_TYPE type = AMM_MSG_HELPER::AMM_MSG_WARNING;
    const int* order = s_warning_order;
    std::size_t count = std::size(s_warning_order);
    // A request for information wins over the error mask. Otherwise one error flag switches the
    // whole set to the error type, including the flags that would only warn.
    if (info) {
        type = AMM_MSG_HELPER::AMM_MSG_INFO;
        order = s_info_order;
        count = std::size(s_info_order);
    } else if ((flags & error_mask).any()) {
        type = AMM_MSG_HELPER::AMM_MSG_ERROR;
        order = s_error_order;
        count = std::size(s_error_order);
    }
    // Holds the flags not yet explained; what remains after the loop has no entry in the chosen
    // order.
    AMM_FLAGS left = flags;
    for (std::size_t i = 0; i < count; ++i) {
        const auto flag = static_cast<e_AMM_ATOM_MOD_FLAG>(order[i]);
        if (!left.test(static_cast<unsigned>(flag))) continue;
        left.clear(static_cast<unsigned>(flag));
        MSG_POST* msg = helper.get_message_for_flag(flag, type);
        add_locations_to_msg(msg, atom);
        out.push_back(msg);
    }
    // All leftovers share one general message. With flags 6 and 9 and an error mask holding 9,
    // flag 9 gets its own error and 6, absent from the error order, falls here. Under the warning
    // type leftovers stay without a message.
    if (left.any() && type != AMM_MSG_HELPER::AMM_MSG_WARNING) {
        MSG_POST* msg = type == AMM_MSG_HELPER::AMM_MSG_INFO
                            ? static_cast<MSG_POST*>(MSG_AMM::I::AMM_ATOM_MOD_RESPECT_GENERAL_DONT_TOUCH(op_name, node))
                            : static_cast<MSG_POST*>(MSG_AMM::E::AMM_ATOM_MOD_GENERAL_DONT_TOUCH(op_name, node));
        add_locations_to_msg(msg, atom);
        out.push_back(msg);
    }
    if (msgs == nullptr) {
        for (MSG_POST* msg : local) {
            msg->post();
            delete msg;
        }
    }
}

void AMM_ATOM_MOD_MANAGER_IMPL::add_locations_to_msg(MSG_POST* msg, const CDB_ATOM_NODE* atom) const {
    if (msg == nullptr) fail("msg", __LINE__);
    if (atom == nullptr) fail("atom", __LINE__);
    const HDB_INSTANCE_NAME* name = atom->get_instance_name();
    MSG_TEXT_LOCATION_SCHEMA location;
    // A message without a known location is still valid; it is simply left as it was.
    if (name == nullptr || !name->get_msg_location(location)) return;
    // One location: the source as the user named it, the place itself, and
    // no design entity or instance.
    std::string source = location.m_file;
    // The file name was copied out beforehand because location is moved from in this same call.
    msg->set_text_location(std::move(location), std::move(source), "", "");
}

// Compatible means that all non-null atoms have the same parent netlist, compared by pointer. An
// empty list is compatible.
bool AMM_ATOM_MOD_MANAGER_IMPL::atoms_belong_to_compatible_partitions(const std::vector<CDB_ATOM_NODE*>* atoms,
                                                                      const char* op_name) const {
    if (atoms == nullptr) fail("atoms", __LINE__);
    const CDB_ATOM_NETLIST* reference = nullptr;
    bool compatible = true;
    for (const CDB_ATOM_NODE* atom : *atoms) {
        if (atom == nullptr) continue;
        if (reference == nullptr) {
            reference = atom->get_parent_netlist();
        } else if (atom->get_parent_netlist() != reference) {
            compatible = false;
        }
    }
    // A null op_name makes this a silent query, which is how the vector form of
    // atom_mod_allowed_for_operation uses it.
    if (compatible || op_name == nullptr) return compatible;
    MSG_W* warning = MSG_AMM::W::AMM_ATOM_MOD_VIOLATES_BLACKBOX_PARTITION(op_name);
    for (const CDB_ATOM_NODE* atom : *atoms) {
        if (atom == nullptr) continue;
        std::string node;
        if (const HDB_INSTANCE_NAME* iname = atom->get_instance_name()) {
            iname->get_short_hpath(node, static_cast<HDB_HPATH_FORMAT_TYPE>(0));
        }
        // An atom without an instance name is still listed, with an empty node text.
        MSG_W* sub = MSG_AMM::W::AMM_ATOM_MOD_NODE(node);
        add_locations_to_msg(sub, atom);
        warning->add_sub_msg(sub);
    }
    warning->post();
    delete warning;
    return compatible;
}
