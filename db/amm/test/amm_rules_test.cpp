// The masks of every operation, the decisions, the messages that explain
// them and the rule passes on a small design.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "db/amm/amm_atom_mod_messages.h"
#include "db/amm/test/amm_test_fixture.h"
#include "platform/dev/dsym.h"
#include "suite/cut/cut_atom_util.h"
#include "suite/cut/cut_lcell_util.h"
#include "platform/msg/msg.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/hdb/hdb_option.h"
#include "platform/msg/msg_internal_error.h"

namespace amm_test {
namespace {

// A flag set written as "2-5,7".
AMM_FLAGS set_of(std::string_view text) {
    // An empty text sets nothing. "2-5,7" is read as "2-5", which sets 2, 3, 4 and 5, and then
    // "7", which sets 7 alone.
    AMM_FLAGS f;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = text.find(',', i);
        // The last item has no comma after it, so it runs to the end of the text. The step to end
        // + 1 then moves past the size and ends the loop.
        if (end == std::string_view::npos) end = text.size();
        const std::string item(text.substr(i, end - i));
        const std::size_t dash = item.find('-');
        // Without a dash, substr(0, npos) takes the whole item. std::stoi throws on text that is
        // not a number, so the table's "x" and "=" marks must be sorted out before a string gets
        // here.
        const int first = std::stoi(item.substr(0, dash));
        const int last = dash == std::string::npos ? first : std::stoi(item.substr(dash + 1));
        for (int n = first; n <= last; ++n) f.set(static_cast<unsigned>(n));
        i = end + 1;
    }
    return f;
}

// Every operation with all settings at their defaults: the flags 2 to 39
// that refuse it (neither ignored nor a warning), its error and warning
// flags, its treatment of ALWAYS_ALLOW ('H' honoured, 'W' honoured and
// warned about, 'I' ignored), and for a registered terminal the refusing and
// warning flags ("=" the same as above, "x" an internal error).
struct OP_CASE {
    int op;
    const char* refused;
    const char* error;
    const char* warning;
    char always_allow;
    // There is no separate error column for registers: the error set is expected to be the same
    // for both kinds of terminal.
    const char* reg_refused;
    const char* reg_warning;
};
// One row per operation, and the test compares the row count with AMM_OP_MAX, so a new operation
// needs a row here. In row 1, flag 32 refuses without being an error, while 5 does both. For a
// registered terminal 29 refuses as well and 7, 17 and 35 join the warnings.
const OP_CASE s_op_cases[] = {
    {0, "2-39", "", "", 'H', "=", "="},
    {1, "5,8,9,18,19,30,32", "5,8,9,18,19,30", "4,11-16,25-28,37", 'I', "5,8,9,18,19,29,30,32",
     "4,7,11-17,25-28,35,37"},
    {2, "2,5,8,9,13-15,18-20,25-28,30,32,39", "5,9", "1,4,7,37", 'W', "=", "1,4,7,11,12,17,35,37"},
    {3, "2,4,5,7-9,13-15,18,19,25-30,32,39", "", "", 'H', "2,4,5,7-9,11-15,17-19,25-30,32,35,37,39", "="},
    {4, "2,4,5,7-9,13-15,18,19,27-30,32,39", "", "", 'H', "2,4,5,7-9,11,13-15,17-19,27-30,32,39", "="},
    {5, "2-6,8-10,13-15,20,25-28,30-33,35,37-39", "", "", 'H', "=", "="},
    {6, "2-6,8,10,13-15,20,25-28,30-33,35,37-39", "", "", 'H', "=", "="},
    {7, "2,4,5,7-9,13-15,18-20,25-30,32,33,39", "", "", 'H', "2,4,5,7-9,13-15,17-20,25-30,32,33,35,37,39", "="},
    {8, "2-5,7-9,11-15,17,19,20,25-28,30,32,33,37,39", "", "", 'H', "2-5,7-10,13-15,17-20,25-30,32,33,35,37,39", "="},
    {9, "2-5,7-9,11-15,17,19,20,26,27,30,32,33,37,39", "", "", 'H', "x", "x"},
    {10, "2-5,13-15,20,30,39", "", "", 'H', "=", "="},
    {11, "2-5,7-9,13-15,19,20,25-30,32,33,37,39", "", "", 'H', "2-5,7-9,11,13-15,19,20,25-30,32,33,35,37,39", "="},
    {12, "13-15,25-28", "", "", 'I', "=", "="},
    {13, "2,3,13-15,26,27", "", "", 'H', "=", "="},
    {14, "2-5,26-28,39", "", "", 'H', "=", "="},
    {15, "13-16", "", "", 'I', "=", "="},
    {16, "2,4,5,8,9,13-15,18,19,25-28,30,32,39", "2", "", 'H', "2,4,5,8,9,13-15,17-19,25-28,30,32,35,37,39", "="},
    {17, "x", "", "", 'H', "2-5,8,9,13-16,30,32,39", ""},
    {18, "13-16", "13-16", "", 'I', "=", "="},
    {19, "25,28", "25,28", "", 'I', "=", "="},
    {20, "26,27", "26,27", "", 'I', "=", "="},
    {21, "32", "32", "", 'I', "=", "="},
    {22, "13-15,25-28", "13-15,25-28", "", 'I', "=", "="},
    {23, "13-15", "13-15", "", 'I', "=", "="},
    {24, "13,14", "13,14", "", 'I', "=", "="},
    {25, "13,14", "13,14", "", 'I', "=", "="},
    {26, "13", "13", "", 'I', "=", "="},
    {27, "2-4,13-16", "", "", 'H', "=", "="},
    {28, "2-5,7,8,13-17,30,32,39", "", "", 'H', "2-39", "="},
    {29, "2,4,5,7,9,13-15,18,19,25-30,32,39", "", "", 'H', "2,4,5,7,9,11-15,17-19,25-30,32,35,37,39", "="},
    {30, "2,4,5,8,9,13-15,18,19,30,32,39", "2", "", 'H', "2,4,5,8,9,13-15,17-19,30,32,35,37,39", "="},
    {31, "2,4,5,7-9,13-15,18,19,25-30,32,39", "", "", 'H', "2,4,5,7-9,11,13-15,17-19,25-30,32,35,37,39", "="},
    {32, "2,4,5,7-9,13-15,18,19,27-30,32,39", "", "", 'H', "2,4,5,7-9,11,13-15,17-19,27-30,32,39", "="},
    {33, "2,13-16,35", "", "", 'H', "=", "="},
    {34, "2,13-16", "", "", 'H', "=", "="},
    {35, "2-39", "", "", 'H', "25,28,35,37", "="},
    {36, "2,13-16", "", "", 'H', "=", "="},
    {37, "2-5,26-28,39", "", "", 'H', "=", "="},
    {38, "2,4,5,8,17,25-28", "", "", 'H', "=", "="},
    {39, "5,18,19,30,32,39", "5,18,19,30", "11-16,25-28", 'I', "5,18,19,29,30,32,39", "7,11-17,25-28"},
    {40, "32,39", "", "11-16,25-28", 'I', "29,32,39", "7,11-17,25-28"},
    {41, "2-6,8,10,25-28,30-32,35,37-39", "", "", 'H', "=", "="},
    {42, "2-5,13-15,20,30,37,39", "", "", 'H', "=", "="},
};

// Runs fn and returns the condition text of the internal error it raises, or "(none)" when it
// returns normally. Exceptions of other types pass through and fail the test. The sentinel lets
// one string comparison check both that an error was raised and which one.
std::string condition_of(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
        return e.get_condition_text();
    }
    return "(none)";
}

using AmmRules = AmmFixture;

// Asks for the three masks of each operation twice, for a plain and for a registered terminal, and
// compares them with the row. The operations that reject their input are checked by their exact
// condition text at the end.
TEST_F(AmmRules, EveryOperationHasTheMasksOfItsTable) {
    AMM_ATOM_MOD_MANAGER_IMPL* amm = create();
    const AMM_FLAGS rule_flags = set_of("2-39");
    ASSERT_EQ(std::size(s_op_cases), static_cast<std::size_t>(AMM_OP_MAX));
    for (const OP_CASE& c : s_op_cases) {
        for (bool registered : {false, true}) {
            SCOPED_TRACE("op " + std::to_string(c.op) + (registered ? " registered" : ""));
            // "=" falls back to the plain column. An empty register column is not the same as "=":
            // in row 17 it means that no warning flag is expected.
            const char* refused = registered && std::string_view(c.reg_refused) != "=" ? c.reg_refused : c.refused;
            const char* warning = registered && std::string_view(c.reg_warning) != "=" ? c.reg_warning : c.warning;
            AMM_FLAGS ignore, warn, error;
            auto masks = [&] { amm->get_masks_for_op(e_AMM_ATOM_MOD_OPS(c.op), registered, &ignore, &warn, &error); };
            // "x" must be handled before set_of, which cannot parse it. Just the fact that an
            // internal error is raised counts here, and the masks hold nothing to compare
            // afterwards, hence the continue. This covers operation 9 for registers and operation
            // 17 for terminals that are not registers.
            if (std::string_view(refused) == "x") {
                EXPECT_NE(condition_of(masks), "(none)");
                continue;
            }
            masks();
            // A flag refuses when it is in neither the ignore nor the warning mask. For operation
            // 26 this leaves 13 alone, so the two masks together must cover the rest of 2 to 39.
            // Flags 0 and 1 are cut off by rule_flags and tested separately below.
            EXPECT_EQ(~ignore & ~warn & rule_flags, set_of(refused));
            EXPECT_EQ(warn, *warning ? set_of(warning) : AMM_FLAGS());
            EXPECT_EQ(error, *c.error ? set_of(c.error) : AMM_FLAGS());
            // Operation 35 is the one row whose treatment of ALWAYS_ALLOW depends on the terminal:
            // honoured for a plain one, ignored for a registered one. The table has a single
            // column for it, so the exception is made here.
            const char always = registered && c.op == 35 ? 'I' : c.always_allow;
            // 'H' shows up as the flag being in neither mask, so both tests have to come out false
            // for it.
            EXPECT_EQ(ignore.test(AMM_FLAG_ALWAYS_ALLOW), always == 'I');
            EXPECT_EQ(warn.test(AMM_FLAG_ALWAYS_ALLOW), always == 'W');
            EXPECT_FALSE(ignore.test(AMM_FLAG_DEFAULT));
        }
    }
    AMM_FLAGS ignore, warn, error;
    // The rows run from 0 to 42, so 43 is the first value past the last operation.
    EXPECT_EQ(condition_of([&] { amm->get_masks_for_op(e_AMM_ATOM_MOD_OPS(43), false, &ignore, &warn, &error); }),
              "Unsupported AMM_ATOM_MOD_OP!");
    EXPECT_EQ(condition_of([&] { amm->get_masks_for_op(e_AMM_ATOM_MOD_OPS(9), true, &ignore, &warn, &error); }),
              "Should never encounter a register during FSYN LOG fanin delete nodes!");
    EXPECT_EQ(condition_of([&] { amm->get_masks_for_op(e_AMM_ATOM_MOD_OPS(17), false, &ignore, &warn, &error); }),
              "is_register");
}

// Works on one LUT and changes its flags step by step, so the order of the calls matters: each
// group of expectations holds for the flags set up to that point.
TEST_F(AmmRules, DecisionsFollowTheFlagsAndAlwaysAllow) {
    ATOM* lut = add(KIND::LUT, "lut");
    AMM_ATOM_MOD_MANAGER_IMPL* amm = create_built();
    auto allowed = [&](int op, AMM_FLAGS* result = nullptr) {
        // The cast picks the overload for a single node; the other one, used in the next test,
        // takes a vector of nodes.
        return amm->atom_mod_allowed_for_operation(static_cast<const CDB_ATOM_NODE*>(lut), e_AMM_ATOM_MOD_OPS(op),
                                                   nullptr, result, nullptr, false);
    };
    // Operation 10 ignores the timing flags, so a manager built without the
    // timing netlist answers it; operation 1 does not.
    AMM_FLAGS result = flags({3});
    EXPECT_TRUE(allowed(10, &result));
    EXPECT_TRUE(result.none());
    EXPECT_EQ(condition_of([&] { allowed(1); }),
              "Error: AMM was not built with TDB netlist but is being used for an operation which doesn't ignore TDB "
              "flags");

    // Operation 0 refuses the whole range 2 to 39 and operation 10 refuses this flag too, while
    // operation 12 ignores it. The result of operation 10 names just the flag that caused the
    // refusal.
    amm->set_atom_mod_flags(out(lut), AMM_FLAG_USER_DONT_TOUCH);
    EXPECT_FALSE(allowed(0));
    EXPECT_FALSE(allowed(10, &result));
    EXPECT_EQ(result, flags({AMM_FLAG_USER_DONT_TOUCH}));
    EXPECT_TRUE(allowed(12));
    // With this flag, operations 0 and 10 let the same atom through and the result is empty again.
    // Operation 12 ignores ALWAYS_ALLOW, and its answer stays the same as before.
    amm->set_atom_mod_flags(out(lut), AMM_FLAG_ALWAYS_ALLOW);
    EXPECT_TRUE(allowed(0));
    EXPECT_TRUE(allowed(10, &result));
    EXPECT_TRUE(result.none());
    EXPECT_TRUE(allowed(12));
    // Operation 0 refuses again, although ALWAYS_ALLOW was set on this output just before.
    amm->set_atom_mod_flags(out(lut), AMM_FLAG_DRIVES_GLOBAL);
    EXPECT_FALSE(allowed(0));
    // AMM_FLAG_MAX is the bound and not a flag, so the setter rejects it.
    EXPECT_EQ(condition_of([&] { amm->set_atom_mod_flags(out(lut), AMM_FLAG_MAX); }), "flag < AMM_FLAG_MAX");
    EXPECT_EQ(condition_of([&] { allowed(43); }), "Unsupported AMM_ATOM_MOD_OP!");
    // The atom is a LUT, and operation 17 demands a register. The precondition seen on the masks
    // thus also holds when they are reached through a decision.
    EXPECT_EQ(condition_of([&] { allowed(17); }), "is_register");
}

TEST_F(AmmRules, AtomVectorsMustShareOneNetlist) {
    // The source file is added before the atom is made, as the location expected further down is
    // taken from it.
    ns->get_source_components()->add_source_file("/src/top.v", false);
    ATOM* a = add(KIND::LUT, "a");  // declared in /src/top.v
    CDB_ATOM_NETLIST other;
    auto* b = new ATOM(KIND::LUT, 0, 0);
    other.add_node(b);
    AMM_ATOM_MOD_MANAGER_IMPL* amm = create_built();
    std::vector<CDB_ATOM_NODE*> atoms{a, b};
    msg_capture_clear();
    // A vector that spans two netlists is refused even for operation 10, which allows a lone LUT
    // without flags. This path posts nothing; the direct partition check below refuses the same
    // vector and does post a message.
    EXPECT_FALSE(amm->atom_mod_allowed_for_operation(&atoms, e_AMM_ATOM_MOD_OPS(10), "dup", nullptr, nullptr, false));
    EXPECT_TRUE(msg_capture_messages().empty());
    EXPECT_FALSE(amm->atoms_belong_to_compatible_partitions(&atoms, "dup"));
    const std::vector<MSG_CAPTURED_MESSAGE> posted = msg_capture_messages();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].id, 126038u);
    // One sub-message per atom, in the order of the vector: the first belongs to a, the second to
    // b. The asserts on size and location guard the accesses that follow.
    ASSERT_EQ(posted[0].sub_messages.size(), 2u);
    // Each node message carries its atom's source, when the atom has one.
    ASSERT_TRUE(posted[0].sub_messages[0].location.has_value());
    EXPECT_EQ(posted[0].sub_messages[0].location->m_schema.m_file, "/src/top.v");
    EXPECT_EQ(posted[0].sub_messages[0].location->m_name, "/src/top.v");
    EXPECT_TRUE(posted[0].sub_messages[0].location->m_entity.empty());
    EXPECT_FALSE(posted[0].sub_messages[1].location.has_value());  // b has no name
    // With b gone the vector lies in one netlist, and the same call is allowed. This shows that
    // the mixture caused the refusal and not atom a.
    atoms.pop_back();
    EXPECT_TRUE(amm->atom_mod_allowed_for_operation(&atoms, e_AMM_ATOM_MOD_OPS(10), "dup", nullptr, nullptr, false));
    // The manager goes while the local netlist is still alive; the fixture's own teardown would
    // run only after the netlist has been destroyed.
    AMM_ATOM_MOD_MANAGER::destroy();
}

// Feeds flag sets directly to the message code, so no atom has to have those flags. It checks the
// ids and their order, then where the messages go, and last the flags that have no text.
TEST_F(AmmRules, ExplanationsNameEachFlagInReportOrder) {
    ATOM* lut = add(KIND::LUT, "lut");
    AMM_ATOM_MOD_MANAGER_IMPL* amm = create();
    struct CASE {
        bool info;
        AMM_FLAGS flags, error_mask;
        std::vector<unsigned> ids;
    };
    // The ids need not rise along a report: flags 6 and 8 give 126014 before 126010. Nor is there
    // one message per flag: 4, 20 and 38 together give a single one. The error mask selects the
    // text: flag 16 gives 126020 when it is in the mask, while the last row, where it is not, has
    // no 126020.
    const CASE cases[] = {
        {true, flags({2, 20}), {}, {126002, 126004}},
        {true, flags({6, 8}), {}, {126014, 126010}},
        {true, flags({4, 20, 38}), {}, {126004}},
        {true, {}, {}, {}},
        {false, {}, {}, {}},
        {false, flags({2, 6}), flags({2}), {126001, 126003}},
        {false, flags({37}), flags({37}), {126003}},
        {false, flags({16}), flags({16}), {126020}},
        {false, flags({6, 37}), {}, {126009}},
        {false, flags({1, 13, 16}), {}, {126000, 126019, 126025}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.flags.get_word());
        // A quiet manager must still fill a list that the caller passes in; quiet affects just the
        // posting tested below.
        for (bool quiet : {false, true}) {
            amm->set_quiet(quiet);
            // Starts with a null entry, so the expected size is one more than the ids and message
            // i is found at i + 1.
            AMM_ATOM_MOD_MANAGER::MSG_LIST list{nullptr};  // entries already held stay in front
            amm->post_user_messages(out(lut), "op", c.flags, c.error_mask, {}, &list, c.info);
            ASSERT_EQ(list.size(), c.ids.size() + 1);
            EXPECT_EQ(list[0], nullptr);
            for (std::size_t i = 0; i < c.ids.size(); ++i) {
                EXPECT_EQ(list[i + 1]->get_id(), c.ids[i]);
                // Messages handed out through the list belong to the caller, who has to delete
                // them.
                delete list[i + 1];
            }
        }
    }
    // Without a list the messages are posted, unless the manager is quiet;
    // without an operation name there is nothing to explain.
    for (bool quiet : {false, true}) {
        amm->set_quiet(quiet);
        msg_capture_clear();
        amm->post_user_messages(out(lut), "op", flags({18}), flags({18}), {}, nullptr, false);
        amm->post_user_messages(out(lut), nullptr, flags({18}), flags({18}), {}, nullptr, false);
        const std::vector<MSG_CAPTURED_MESSAGE> posted = msg_capture_messages();
        // Two calls were made, but the one with a null operation name adds nothing, which leaves
        // one message, or none when quiet.
        ASSERT_EQ(posted.size(), quiet ? 0u : 1u);
        if (!quiet) {
            EXPECT_EQ(posted[0].id, 126029u);
            EXPECT_NE(posted[0].text.find("Cannot modify or duplicate node \"top|lut\" with op"), std::string::npos);
        }
    }
    // Asks the helper for a warning, an error and an info text, each for a flag that lacks one. A
    // missing text is an internal error, so code that builds a report may ask only for texts that
    // exist.
    const AMM_MSG_HELPER helper("op", "node");
    EXPECT_EQ(condition_of([&] { helper.get_message_for_flag(AMM_FLAG_DEFAULT, AMM_MSG_HELPER::AMM_MSG_WARNING); }),
              "No WARNING message defined for FLAG!\n");
    EXPECT_EQ(condition_of([&] { helper.get_message_for_flag(AMM_FLAG_ALWAYS_ALLOW, AMM_MSG_HELPER::AMM_MSG_ERROR); }),
              "No ERROR message defined for FLAG!\n");
    EXPECT_EQ(condition_of(
                  [&] { helper.get_message_for_flag(AMM_FLAG_HAS_TIMING_ASSIGNMENT, AMM_MSG_HELPER::AMM_MSG_INFO); }),
              "No INFO message defined for FLAG!\n");
}

TEST_F(AmmRules, RulePassesFlagTheDesign) {
    // reg_q -> clkbuf -> lut_a -> reg_r.ACLR; reg_p -> reg_q.D; lut_c.CIN
    // driven; ram (not a logic cell); lutram fed by reg_w.
    ATOM* reg_p = add(KIND::FF, "reg_p");
    ATOM* reg_q = add(KIND::FF, "reg_q", {DB_IPORT_DATAIN});
    ATOM* clkbuf = add(KIND::CLKBUF, "clkbuf", {DB_DATA_A});
    ATOM* lut_a = add(KIND::LUT, "lut_a", {DB_DATA_A});
    ATOM* reg_r = add(KIND::FF, "reg_r", {DB_IPORT_ACLR});
    ATOM* lut_c = add(KIND::LUT, "lut_c", {DB_IPORT_CIN});
    ATOM* ram = add(KIND::RAM, "ram");
    ATOM* reg_w = add(KIND::FF, "reg_w");
    ATOM* lutram = add(KIND::LUTRAM, "lutram", {DB_IPORT_DATAIN});
    ATOM* vio = add(KIND::LUT, "vio");
    ATOM* post_fit = add(KIND::LUT, "post_fit");
    ATOM* marked = add(KIND::LUT, "marked");
    // The arguments are driver, driven atom and the input port of the driven atom. This chain lets
    // the walk from reg_r.ACLR go back through lut_a and clkbuf to reg_q, where it stops.
    connect(reg_p, reg_q, DB_IPORT_DATAIN);
    connect(reg_q, clkbuf, DB_DATA_A);
    connect(clkbuf, lut_a, DB_DATA_A);
    connect(lut_a, reg_r, DB_IPORT_ACLR);
    // A driven CIN alone makes lut_c part of a carry chain; its driver is a RAM.
    connect(ram, lut_c, DB_IPORT_CIN);
    connect(reg_w, lutram, DB_IPORT_DATAIN);
    vio->set_bit(CDB_ATOM_BITS_VIRTUAL_IO);
    // The post-fit bit and the location lead to two separate flags, and this atom is given both.
    post_fit->set_bit(CDB_ATOM_BITS_POST_FIT);
    post_fit->set_location(DEV_ELEMENT_LCELL, 1);
    marked->set_bit(CDB_ATOM_BITS_DONT_TOUCH);
    marked->set_bit(CDB_ATOM_BITS_EXTENDED_LUT_MODE);
    marked->set_bit(CDB_ATOM_BITS_ECO_MODIFIED);

    // The rules read the netlist as it stands, so all connections, bits and locations have to be
    // in place before this call.
    AMM_ATOM_MOD_MANAGER_IMPL* amm = create_built();
    struct EXPECTED {
        ATOM* atom;
        AMM_FLAGS flags;
    };
    // Whole sets are compared, so an additional flag fails as well as a missing one. The order
    // matters too: the check after the refresh takes the row of lut_a by its index 3.
    const EXPECTED expected[] = {
        {reg_p, {}},                                                 // behind a register: the walk stops
        {reg_q, flags({AMM_FLAG_TRANSITIVE_DRIVES_ASYNC_SIGNALS})},  //
        {clkbuf, flags({AMM_FLAG_UNSUPPORTED_ATOM, AMM_FLAG_TRANSITIVE_DRIVES_ASYNC_SIGNALS})},
        {lut_a, flags({AMM_FLAG_DRIVES_ASYNC_SIGNALS, AMM_FLAG_TRANSITIVE_DRIVES_ASYNC_SIGNALS})},
        {reg_r, flags({AMM_FLAG_HAS_ASYNC_DATA_OR_LOAD})},
        {lut_c, flags({AMM_FLAG_CARRY_CHAIN})},
        {ram, flags({AMM_FLAG_UNSUPPORTED_ATOM})},
        {reg_w, flags({AMM_FLAG_LUTRAM_REGISTER})},
        {lutram, flags({AMM_FLAG_UNSUPPORTED_ATOM})},
        {vio, flags({AMM_FLAG_VIO})},
        {post_fit, flags({AMM_FLAG_POST_FIT_ATOM, AMM_FLAG_POST_FIT_ATOM_W_LOCATION})},
        {marked, flags({AMM_FLAG_GENERAL_DONT_TOUCH, AMM_FLAG_ORVANDEL_EXTENDED_LUT, AMM_FLAG_ECO_MODIFIED})},
    };
    for (const EXPECTED& e : expected) {
        SCOPED_TRACE(e.atom->get_id());
        EXPECT_EQ(amm->get_atom_mod_result(out(e.atom)), e.flags);
    }
    // The transient marks of the walk are cleared again.
    for (const EXPECTED& e : expected) EXPECT_EQ(e.atom->get_flags() & 16u, 0u);
    // marked was added last and therefore holds the highest id.
    EXPECT_EQ(amm->get_max_atom_id(), marked->get_id());

    // A refresh rebuilds the same table.
    amm->update_atom_mod_lite_info();
    EXPECT_EQ(amm->get_atom_mod_result(out(lut_a)), expected[3].flags);
}

// An assignment on a name group reaches every member, also the members of
// member groups; a group that contains itself unfolds once.
TEST_F(AmmRules, NameGroupsPassAssignmentsToTheirMembers) {
    ATOM* direct = add(KIND::LUT, "direct");
    ATOM* nested = add(KIND::LUT, "nested");
    ATOM* outsider = add(KIND::LUT, "outsider");
    // Creates a bare name in the action point tree, with no atom behind it, to serve as a group.
    auto group = [&](const char* path) {
        return HDB_INSTANCE_NAME::create_name(ns->get_action_pt_tree(), path, 0, 0, ns->get_source_components(), true);
    };
    HDB_INSTANCE_NAME* outer = group("outer_group");
    HDB_INSTANCE_NAME* inner = group("inner_group");
    outer->add_member(direct->get_instance_name());
    outer->add_member(inner);
    inner->add_member(nested->get_instance_name());
    // Closes the cycle: outer contains inner and inner contains outer. Unfolding must therefore
    // remember the groups it has visited, or it would not end.
    inner->add_member(outer);
    HDB_OPTION_INTERFACE options;
    HDB_NAME_MGR mgr(ns.get(), &options);
    HDB_NAME_MGR::set_current(&mgr);
    // Each group gets a different assignment. The one on outer reaches nested through inner, and
    // the one on inner reaches direct through outer, which is why both atoms end up with both
    // flags.
    options.set_name_option(outer, ACF_VARIABLE_TYPE_ENUM(467), 88);
    options.set_name_option(inner, ACF_VARIABLE_TYPE_ENUM(447), "on");

    AMM_ATOM_MOD_MANAGER_IMPL* amm = create_built();
    EXPECT_EQ(amm->get_atom_mod_result(out(direct)), flags({AMM_FLAG_USER_DONT_TOUCH, AMM_FLAG_PRESERVE}));
    EXPECT_EQ(amm->get_atom_mod_result(out(nested)), flags({AMM_FLAG_USER_DONT_TOUCH, AMM_FLAG_PRESERVE}));
    // The control: an atom in neither group stays without flags.
    EXPECT_EQ(amm->get_atom_mod_result(out(outsider)), AMM_FLAGS());
    // mgr and options are locals, so the manager is destroyed and the current name manager reset
    // before they go out of scope. Otherwise the current pointer would dangle into later tests.
    AMM_ATOM_MOD_MANAGER::destroy();
    HDB_NAME_MGR::set_current(nullptr);
}

// Atoms recorded as a latch, a latch head or a latch tail are latches; an
// atom whose record marks none of these, and one without record, are not.
TEST_F(AmmRules, LatchInformationMarksLatches) {
    ATOM* whole = add(KIND::LUT, "whole");
    ATOM* head = add(KIND::LUT, "head");
    ATOM* tail = add(KIND::LUT, "tail");
    ATOM* plain_record = add(KIND::LUT, "plain_record");
    ATOM* no_record = add(KIND::LUT, "no_record");
    // The largest enum value stands for "no port" in the argument that is not used here.
    const DB_INPUT_PORT_TYPE none = dsym_get_max_enum<DB_INPUT_PORT_TYPE>();
    CDB_ATOM_LATCH_INFO info;
    info.set_full_latch_info(DB_IPORT_ACLR, DB_IPORT_APRESET, DB_IPORT_ENA, DB_DATA_A, DB_OPORT_COMBOUT, false, none,
                             false, false);
    cut_set_atom_latch_info(whole, info);
    // A fresh record each time, so that the ports and marks of the previous kind do not carry over
    // into the next one.
    info = CDB_ATOM_LATCH_INFO();
    info.set_head_latch_info(DB_IPORT_ACLR, DB_IPORT_APRESET, DB_DATA_A, DB_OPORT_COMBOUT);
    cut_set_atom_latch_info(head, info);
    info = CDB_ATOM_LATCH_INFO();
    info.set_tail_latch_info(DB_IPORT_ENA, DB_DATA_A, DB_OPORT_COMBOUT, false);
    cut_set_atom_latch_info(tail, info);
    cut_set_atom_latch_info(plain_record, CDB_ATOM_LATCH_INFO());
    AMM_ATOM_MOD_MANAGER_IMPL* amm = create_built();
    for (const auto& [atom, latch] : {std::pair{whole, true}, std::pair{head, true}, std::pair{tail, true},
                                      std::pair{plain_record, false}, std::pair{no_record, false}}) {
        EXPECT_EQ(amm->get_atom_mod_result(out(atom)).test(AMM_FLAG_IS_LATCH), latch) << atom->get_hpath();
    }
    // Takes the record off the four atoms that were given one; no_record never had any.
    for (ATOM* atom : {whole, head, tail, plain_record}) cut_clear_atom_latch_info(atom);
}

// A logic cell the user instantiated is not to be touched, unless it is a
// combinational cell whose preferred output's name, or else its own name,
// carries keep_syn_only.
TEST_F(AmmRules, UserLogicCellsAreDontTouchUnlessKeepSynOnly) {
    ATOM* plain = add(KIND::LUT, "plain");
    ATOM* keep_on_output = add(KIND::LUT, "keep_on_output");
    ATOM* keep_on_atom = add(KIND::LUT, "keep_on_atom");
    ATOM* user_ff = add(KIND::FF, "user_ff");
    ATOM* not_user = add(KIND::LUT, "not_user");
    // not_user is left out on purpose: it gets keep_syn_only below but is no user cell, so it must
    // stay unflagged for that reason alone.
    for (ATOM* atom : {plain, keep_on_output, keep_on_atom, user_ff}) atom->set_user_lcell(true);
    // The output gets a name of its own that carries no option. The search has to find nothing
    // there and fall back to the name of the atom, where keep_syn_only is set.
    out(keep_on_atom)
        ->set_instance_name(HDB_INSTANCE_NAME::create_name(ns->get_action_pt_tree(), "keep_on_atom_out", 0, 0,
                                                           ns->get_source_components(), true));
    HDB_OPTION_INTERFACE options;
    HDB_NAME_MGR mgr(ns.get(), &options);
    HDB_NAME_MGR::set_current(&mgr);
    const auto keep_syn_only = ACF_VARIABLE_TYPE_ENUM(644);
    // user_ff has the option too and is still expected to be flagged, because the exemption covers
    // combinational cells only. plain goes without the option and shows the normal case.
    for (ATOM* atom : {keep_on_output, keep_on_atom, user_ff, not_user})
        options.set_name_option(atom->get_instance_name(), keep_syn_only, "on");

    AMM_ATOM_MOD_MANAGER_IMPL* amm = create_built();
    for (const auto& [atom, touched] :
         {std::pair{plain, true}, std::pair{keep_on_output, false}, std::pair{keep_on_atom, false},
          std::pair{user_ff, true}, std::pair{not_user, false}}) {
        EXPECT_EQ(amm->get_atom_mod_result(out(atom)).test(AMM_FLAG_USER_DONT_TOUCH), touched) << atom->get_hpath();
    }
    AMM_ATOM_MOD_MANAGER::destroy();
    HDB_NAME_MGR::set_current(nullptr);
}

}  // namespace
}  // namespace amm_test

namespace amm_test {
namespace {

TEST_F(AmmRules, AssignmentsSetDontTouchRetimingAndPreservation) {
    ATOM* ff = add(KIND::FF, "u1|ff");
    ATOM* lut = add(KIND::LUT, "u1|lut");
    ATOM* ff2 = add(KIND::FF, "ff2");
    ATOM* ff3 = add(KIND::FF, "ff3");
    HDB_OPTION_INTERFACE options;
    HDB_NAME_MGR mgr(ns.get(), &options);
    HDB_NAME_MGR::set_current(&mgr);
    // Paths are looked up from the design root and begin with its own name, as in "top|u1|ff".
    auto name = [&](const char* path) {
        return ns->get_design_root(false)->find_in_descendants(path, false, HDB_SCOPE_HIERARCHY);
    };
    const auto dont_touch = ACF_VARIABLE_TYPE_ENUM(467), retiming = ACF_VARIABLE_TYPE_ENUM(332);
    options.set_name_option(name("top|u1"), dont_touch, 88);  // inherited by u1|ff and u1|lut
    options.set_name_option(name("top|ff2"), dont_touch, 89);
    options.set_name_option(name("top|ff3"), dont_touch, 5);               // no meaning here
    // Set on the root, so it reaches ff2 and ff3, which have no retiming value of their own and
    // get DONT_RETIME from it. The "on" at u1 shields the atoms below.
    options.set_name_option(ns->get_design_root(false), retiming, "off");  // the default
    options.set_name_option(name("top|u1"), retiming, "on");
    // The atom says "off" and u1 says "on". As the inherited value is recorded last it wins, and
    // ff is expected to have no DONT_RETIME.
    options.set_name_option(name("top|u1|ff"), retiming, "off");  // the inherited value is recorded last
    options.set_name_option(name("top|u1|lut"), ACF_VARIABLE_TYPE_ENUM(447), "on");
    // Both of these assignments together lead to PRESERVE_FOR_DEBUG. ff3 has only the first and
    // does not get the flag.
    options.set_name_option(name("top|ff2"), ACF_VARIABLE_TYPE_ENUM(1607), "on");
    options.set_name_option(name("top|ff2"), ACF_VARIABLE_TYPE_ENUM(1608), "on");
    options.set_name_option(name("top|ff3"), ACF_VARIABLE_TYPE_ENUM(1607), "on");  // only one of the two
    options.set_name_option(name("top|ff3"), ACF_VARIABLE_TYPE_ENUM(447), "off");

    AMM_ATOM_MOD_MANAGER_IMPL* amm = create_built();
    // Only the dont-touch value 88 from u1 remains; lut below adds PRESERVE through its own
    // assignment.
    EXPECT_EQ(amm->get_atom_mod_result(out(ff)), flags({AMM_FLAG_USER_DONT_TOUCH}));
    EXPECT_EQ(amm->get_atom_mod_result(out(lut)), flags({AMM_FLAG_USER_DONT_TOUCH, AMM_FLAG_PRESERVE}));
    EXPECT_EQ(amm->get_atom_mod_result(out(ff2)),
              flags({AMM_FLAG_ALWAYS_ALLOW, AMM_FLAG_DONT_RETIME, AMM_FLAG_PRESERVE_FOR_DEBUG}));
    // The dont-touch value 5, the lone half of the debug pair and the "off" for preservation leave
    // no trace, so just the retiming value of the root is seen.
    EXPECT_EQ(amm->get_atom_mod_result(out(ff3)), flags({AMM_FLAG_DONT_RETIME}));
    AMM_ATOM_MOD_MANAGER::destroy();
    HDB_NAME_MGR::set_current(nullptr);
}

}  // namespace
}  // namespace amm_test
