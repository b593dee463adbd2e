// The Tcl package ::velmora::u2b2_core in a real Tcl 8.6 interpreter made by
// the Tcl layer (`load {} U2b2_core`), with the JD clock translator modules
// of libclock_translate enrolled and a JD device current: the argument
// tables, the commands over the translation core, and the exception boundary.
#include <gtest/gtest.h>
#include <tcl.h>

#include <algorithm>
#include <cstddef>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "db/u2b2/u2b2_core_tcl_tcl_args_auto.h"
#include "db/u2b2_clk/u2b2_clk_ksym_auto.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/khd/cdb_chip_db_entry.h"
#include "platform/msg/msg.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/tcl/atcl.h"
#include "platform/tcl/atcl_args.h"
#include "platform/u2b2/u2b2_director.h"
#include "platform/u2b2/u2b2_module.h"
#include "platform/u2b2/u2b2_tcl_interface.h"

namespace {

// A registrar of this test: creates no module, or fails as the test asks.
class FAILING_REGISTRAR final : public U2B2_MODULE_REGISTRAR {
  public:
    // NONE makes the registrar answer with no module, so that it adds nothing to the lists the
    // other tests compare. The other two modes produce the two kinds of failure that the last test
    // sends through the command layer.
    enum MODE { NONE, THROW, INTERNAL_ERROR };
    U2B2_MODULE* register_module(DEV_FAMILY_ENUM, DEV_DEVICE_ENUM) override {
        if (s_mode == THROW) throw std::runtime_error("the module library failed");
        if (s_mode == INTERNAL_ERROR) MSG_INTERNAL_ERROR::report("registrar", "U2B2_TEST", "u2b2_core_tcl_test", 1);
        return nullptr;
    }
    // The mode is static because the one registrar object is shared by all tests in the process.
    // TearDown puts it back to NONE, so a failure asked for by one test does not reach the next.
    static inline MODE s_mode = NONE;
};
// Constructing this object is all the file does to enrol it. It stays for the life of the process
// and is asked whenever modules are loaded.
FAILING_REGISTRAR s_failing_registrar;

// The text is a copy, because the interpreter's own result is replaced by the next evaluation.
struct TCL_RESULT {
    int code;
    std::string text;
};

// The current device, the instance, the recorded runs and the write count belong to the process
// and not to the interpreter. The fixture therefore resets them around each test as well as making
// a new interpreter.
class U2b2CoreTcl : public testing::Test {
  protected:
    void SetUp() override {
        m_echo = msg_set_stderr_echo(false);
        DMGR_UTILITY::set_current_device(&m_device);
        // An instance left over from before would hide the cases that expect none, so it goes
        // before the interpreter is made.
        U2B2_TCL_INTERFACE::destroy_instance();
        U2B2_DIRECTOR::clear_runs();
        u2b2_clear_cdb_write_count();
        m_interp = atcl_create_interpreter();
        ASSERT_NE(m_interp, nullptr);
        // An empty file name tells Tcl to take a package that is already linked into the program
        // and not to open a library file. The commands exist only after this has succeeded, hence
        // the assertion on its code.
        TCL_RESULT const loaded = eval("load {} U2b2_core");
        ASSERT_EQ(loaded.code, TCL_OK) << loaded.text;
    }
    // The mode goes back to NONE first, so the teardown itself cannot meet the failure a test
    // asked for.
    void TearDown() override {
        FAILING_REGISTRAR::s_mode = FAILING_REGISTRAR::NONE;
        U2B2_TCL_INTERFACE::destroy_instance();
        atcl_delete_interpreter(m_interp);
        DMGR_UTILITY::set_current_device(nullptr);
        msg_set_stderr_echo(m_echo);
    }
    // The script runs at global level whatever the caller, and its text is read up to the
    // terminating zero. The status comes back together with the result, which holds the message
    // when the script fails.
    TCL_RESULT eval(std::string const& script) {
        int const code = Tcl_EvalEx(m_interp, script.c_str(), -1, TCL_EVAL_GLOBAL);
        return TCL_RESULT{code, Tcl_GetStringResult(m_interp)};
    }
    // Tcl does the splitting so that braces and quoting in the list are understood. A malformed
    // list gives an empty vector.
    std::vector<std::string> split(std::string const& list) const {
        int count = 0;
        char const** items = nullptr;
        std::vector<std::string> out;
        if (Tcl_SplitList(nullptr, list.c_str(), &count, &items) != TCL_OK) return out;
        for (int i = 0; i < count; ++i) out.emplace_back(items[i]);
        // Tcl_SplitList puts the array and its strings into one block, so a single free is enough.
        // It has to come after the strings have been copied.
        Tcl_Free(reinterpret_cast<char*>(items));
        return out;
    }

    FIO_TEMP_WORKING_DIR m_cwd{"u2b2_core_tcl_test"};
    // This is declared before m_device, which takes its address and so needs it constructed first
    // and destroyed last.
    DEV_BASIC_INFO m_info{DEV_DEVICE_SYN_J300, DEV_PART_SYN_J300_C1};
    DEV_DEVICE m_device{&m_info};
    Tcl_Interp* m_interp = nullptr;
    bool m_echo = true;
};

using PREFIXES = std::set<std::pair<std::string, int>>;

// Enters each prefix from the given length up to one letter short of the full name. With "name"
// and 1 that gives n, na and nam; the full name is not entered, as the tables hold abbreviations
// only.
void add_prefixes(PREFIXES& out, std::string const& name, std::size_t from, int value) {
    for (std::size_t n = from; n < name.size(); ++n) out.emplace(name.substr(0, n), value);
}

template <typename TRANSLATOR>
PREFIXES entries_of() {
    // Collecting into a set drops repeated entries, so a smaller size than the table's own means
    // that a prefix was entered twice.
    PREFIXES p;
    for (auto const& e : TRANSLATOR::get_instance().get_entries()) p.insert(e);
    EXPECT_EQ(p.size(), TRANSLATOR::get_instance().get_entries().size()) << "a prefix entered twice";
    return p;
}

TEST(U2b2CoreTclArgs, AbbreviationTablesFollowThePrefixRule) {
    // The table has no "h" because that is a full argument name of its own, with the value 1. Only
    // he and hel are left as abbreviations of help.
    PREFIXES none{{"he", 2}, {"hel", 2}};
    add_prefixes(none, "long_help", 1, 3);
    PREFIXES disable = none;
    add_prefixes(disable, "name", 1, 4);
    // The name long_help has nine letters and gives eight prefixes, which with he and hel makes
    // ten. The -name option of the disabling command adds three more.
    EXPECT_EQ(none.size(), 10u);
    EXPECT_EQ(disable.size(), 13u);
    EXPECT_EQ(entries_of<U2B2_CORE_TCL_AUTO_U2B2_INITIALIZE_TRANSLATOR>(), none);
    EXPECT_EQ(entries_of<U2B2_CORE_TCL_AUTO_U2B2_UNINITIALIZE_TRANSLATOR>(), none);
    EXPECT_EQ(entries_of<U2B2_CORE_TCL_AUTO_U2B2_RUN_PROTOTYPE_TRANSLATOR>(), none);
    EXPECT_EQ(entries_of<U2B2_CORE_TCL_AUTO_U2B2_GET_MODULES_LIST_TRANSLATOR>(), none);
    EXPECT_EQ(entries_of<U2B2_CORE_TCL_AUTO_U2B2_DISABLE_MODULE_TRANSLATOR>(), disable);
}

TEST(U2b2CoreTclArgs, LookupsTakeFullNamesThenPrefixes) {
    using LOOKUP = int (*)(char const*);
    // Each command has its own lookup, so the same word can be known to one and unknown to the
    // other: "name" gives 4 here and 0 for the initialising command.
    LOOKUP const disable = u2b2_core_tcl_auto_get_u2b2_disable_module_argument_enum_by_string;
    LOOKUP const init = u2b2_core_tcl_auto_get_u2b2_initialize_argument_enum_by_string;
    // A result of 0 means that no argument matches. A word longer than a name, such as "names", is
    // not a match either.
    struct CASE {
        LOOKUP lookup;
        char const* word;
        int expected;
    } const cases[] = {
        {disable, "n", 4},     {disable, "na", 4}, {disable, "nam", 4},      {disable, "name", 4},
        {disable, "names", 0}, {disable, "h", 1},  {disable, "he", 2},       {disable, "hel", 2},
        {disable, "help", 2},  {disable, "l", 3},  {disable, "long_hel", 3}, {disable, "long_help", 3},
        {init, "name", 0},     {init, "n", 0},     {init, "lo", 3},          {init, "x", 0},
    };
    for (CASE const& c : cases) EXPECT_EQ(c.lookup(c.word), c.expected) << c.word;
    // A null or empty word gives 5, apart from the 0 of an unknown word, and the lookup shared by
    // all commands does the same.
    for (LOOKUP lookup : {disable, init, u2b2_core_tcl_auto_get_argument_enum_by_string}) {
        EXPECT_EQ(lookup(nullptr), 5);
        EXPECT_EQ(lookup(""), 5);
    }
    EXPECT_STREQ(u2b2_core_tcl_auto_get_string_by_argument_enum(4), "name");
    EXPECT_TRUE(u2b2_core_tcl_auto_exists_argument_enum_by_string("long_help"));
    // The existence test takes full names only, although "nam" is a good abbreviation for the
    // lookup of the disabling command.
    EXPECT_FALSE(u2b2_core_tcl_auto_exists_argument_enum_by_string("nam"));
    // These are the two values the lookups use for no match and for no word. Neither stands for an
    // argument, so asking for its name is an internal error.
    for (int bad : {0, 5}) {
        MSG_EXPECT_INTERNAL_ERROR_IN(u2b2_core_tcl_auto_get_string_by_argument_enum(bad), "U2B2_CORE_TCL",
                                     "The calling function has passed an illegal U2B2_CORE_TCL_AUTO_ARGUMENT_ENUM",
                                     "db/u2b2/u2b2_core_tcl_tcl_args_auto");
    }
    bool handled = false;
    MSG_EXPECT_INTERNAL_ERROR_IN(u2b2_core_tcl_init_u2b2_initialize(nullptr, &handled, 0, nullptr), "U2B2_CORE_TCL",
                                 "args != 0", nullptr);
}

TEST_F(U2b2CoreTcl, PackageLoadsAsVersionOneAndItsInitialisationNeedsNoInstance) {
    EXPECT_EQ(eval("package require ::velmora::u2b2_core").text, "1.0");
    TCL_RESULT r = eval("u2b2_initialize");
    EXPECT_EQ(r.code, TCL_OK);
    EXPECT_EQ(r.text, "1");
    ASSERT_NE(U2B2_TCL_INTERFACE::get_instance(), nullptr);
    // The command makes an instance without a chip. A test that needs one has to create the
    // instance directly, as the prototype run below does.
    EXPECT_EQ(U2B2_TCL_INTERFACE::get_instance()->get_chip_entry(), nullptr);
    // The command can be reached by its full namespace name as well as by the short one.
    EXPECT_EQ(eval("::velmora::u2b2_core::u2b2_initialize").text, "1") << "a second initialisation still answers 1";
    r = eval("u2b2_uninitialize");
    EXPECT_EQ(r.code, TCL_OK);
    EXPECT_EQ(r.text, "1");
    EXPECT_EQ(U2B2_TCL_INTERFACE::get_instance(), nullptr);
    EXPECT_EQ(eval("u2b2_uninitialize").text, "1") << "no instance is needed";
}

TEST_F(U2b2CoreTcl, CommandsThatNeedTheInstanceFailWithoutItAndTouchNothing) {
    // The commands do not share one message: running the prototype without an instance asks for
    // netlists, and the other two ask for the initialisation.
    struct CASE {
        char const* script;
        char const* text;
    } const cases[] = {
        {"u2b2_get_modules_list", "Call u2b2_initialize first."},
        {"u2b2_disable_module -name IO_P2C", "Call u2b2_initialize first."},
        {"u2b2_run_prototype", "Load netlists first"},
    };
    // The list of loaded modules is the process's: an earlier test's
    // u2b2_initialize leaves its list behind. Failing commands leave it as it was.
    std::vector<KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>> const modules_before = u2b2_list_modules();
    for (CASE const& c : cases) {
        TCL_RESULT const r = eval(c.script);
        EXPECT_EQ(r.code, TCL_ERROR) << c.script;
        EXPECT_EQ(r.text, c.text) << c.script;
    }
    EXPECT_EQ(u2b2_list_modules(), modules_before);
    // SetUp emptied the runs and the write count, so anything found here would come from the
    // failing commands.
    EXPECT_TRUE(U2B2_DIRECTOR::get_runs().empty());
    EXPECT_EQ(u2b2_get_cdb_write_count(), 0);
}

TEST_F(U2b2CoreTcl, ModulesOfTheCurrentDeviceAreListedAndDisabledByName) {
    ASSERT_EQ(eval("u2b2_initialize").code, TCL_OK);
    TCL_RESULT const listed = eval("u2b2_get_modules_list");
    ASSERT_EQ(listed.code, TCL_OK) << listed.text;
    std::vector<std::string> names = split(listed.text);
    // Both sides are sorted, so the order in which modules are listed is not part of the check.
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected{U2B2_CLK_SYMBOLS::BCM::HSSI_P2C.cname(), U2B2_CLK_SYMBOLS::BCM::IO_P2C.cname(),
                                      U2B2_CLK_SYMBOLS::BCM::SPINE_TAP.cname()};
    // The literal names fix the text a script sees, and the comparison below ties the same text to
    // the symbol table.
    EXPECT_EQ(names, (std::vector<std::string>{"HSSI_P2C", "IO_P2C", "SPINE_TAP"}));
    EXPECT_EQ(names, expected);

    // An unknown name is an answer of 0 with status OK, not a Tcl error. Names are matched with
    // their case, so io_p2c is unknown, while the option itself may be shortened to -n or -nam.
    struct CASE {
        char const* script;
        char const* result;
    } const cases[] = {
        {"u2b2_disable_module -name IO_P2C", "1"}, {"u2b2_disable_module -n SPINE_TAP", "1"},
        {"u2b2_disable_module -nam IO_P2C", "1"},  // disabled already: still a loaded module
        {"u2b2_disable_module -name io_p2c", "0"}, {"u2b2_disable_module -name NO_SUCH_MODULE_EVER", "0"},
        {"u2b2_disable_module -name {}", "0"},
    };
    for (CASE const& c : cases) {
        TCL_RESULT const r = eval(c.script);
        EXPECT_EQ(r.code, TCL_OK) << c.script << ": " << r.text;
        EXPECT_EQ(r.text, c.result) << c.script;
    }
    // The two failed spellings and the repeated call have not undone the first one, and a module
    // that was never named stays enabled.
    EXPECT_TRUE(u2b2_is_module_disabled(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>(U2B2_CLK_SYMBOLS::BCM::IO_P2C)));
    EXPECT_FALSE(u2b2_is_module_disabled(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>(U2B2_CLK_SYMBOLS::BCM::HSSI_P2C)));

    // Without a current device nothing is loaded: an empty list.
    DMGR_UTILITY::set_current_device(nullptr);
    TCL_RESULT const empty = eval("u2b2_get_modules_list");
    EXPECT_EQ(empty.code, TCL_OK);
    EXPECT_EQ(empty.text, "");
}

// Both WV families list the dynamic clock mux module, whose creator reads the
// device's die when it is made.
TEST_F(U2b2CoreTcl, WvDevicesListTheDynamicClockMuxModule) {
    for (DEV_DEVICE_ENUM const device : {DEV_DEVICE_SYN_W100, DEV_DEVICE_SYN_W930}) {
        SCOPED_TRACE(device);
        // This is in place before the commands run, so the module creator finds a die to read, and
        // it lasts for one round of the loop.
        DYGR_SCOPED_DEVICE const die(DYGR_DIE_PARAMS(), device);
        // The second round initialises while the first round's instance still exists, and the list
        // must then be the one for the new device.
        ASSERT_EQ(eval("u2b2_initialize").code, TCL_OK);
        TCL_RESULT const listed = eval("u2b2_get_modules_list");
        ASSERT_EQ(listed.code, TCL_OK) << listed.text;
        std::vector<std::string> const names = split(listed.text);
        // Only the presence of this module is checked, so other modules of the family may be
        // listed beside it.
        EXPECT_NE(std::find(names.begin(), names.end(), "dcm"), names.end()) << listed.text;
        EXPECT_EQ(eval("u2b2_disable_module -name dcm").text, "1");
    }
}

// A mistyped name in a finalized block-model namespace is only an unknown
// module: the name is looked up, never added.
TEST_F(U2b2CoreTcl, DisablingInAFinalizedNamespaceLooksTheNameUp) {
    ASSERT_EQ(eval("u2b2_initialize").code, TCL_OK);
    // The modules are loaded by this listing while the namespace still accepts new names. Only the
    // disabling commands then run with it finalized.
    ASSERT_EQ(eval("u2b2_get_modules_list").code, TCL_OK);
    KSYM const bcm = KSYM::from_id(KSYM_NAMESPACE_BCM);
    KSYM::finalize_namespace(bcm, true);
    TCL_RESULT const unknown = eval("u2b2_disable_module -name IO_P2C_mistyped_in_a_finalized_namespace");
    TCL_RESULT const known = eval("u2b2_disable_module -name HSSI_P2C");
    // The namespace is shared by the whole process, so it is opened again before the results are
    // checked and before other tests add names to it.
    KSYM::finalize_namespace(bcm, false);
    EXPECT_EQ(unknown.code, TCL_OK) << unknown.text;
    EXPECT_EQ(unknown.text, "0");
    // get looks a name up without adding it, so this check cannot itself create the symbol it
    // expects to be missing.
    EXPECT_TRUE(KSYM::get(bcm, "IO_P2C_mistyped_in_a_finalized_namespace").is_null());
    EXPECT_EQ(known.code, TCL_OK) << known.text;
    EXPECT_EQ(known.text, "1");
}

TEST_F(U2b2CoreTcl, RunPrototypeRunsTheDriverPostFitOverTheInstanceChipAndWritesOnce) {
    CDB_CHIP_DB_ENTRY chip("top", "SYN_J300_C1");
    // The instance is created directly because it has to carry a chip. The recorded run can then
    // be compared with this very object by its address.
    U2B2_TCL_INTERFACE::create_instance(&chip);
    TCL_RESULT const r = eval("u2b2_run_prototype");
    EXPECT_EQ(r.code, TCL_OK) << r.text;
    EXPECT_EQ(r.text, "1");
    std::vector<U2B2_DIRECTOR_RUN> const runs = U2B2_DIRECTOR::get_runs();
    // This has to stop the test when it fails, because the lines below read the first run.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].m_chip, &chip);
    EXPECT_EQ(runs[0].m_stage, "post_fit");
    EXPECT_EQ(u2b2_get_cdb_write_count(), 1);
}

TEST_F(U2b2CoreTcl, BadArgumentsAndHelpAreAnsweredByTheLayerWithoutActing) {
    // The layer answers all of these itself, before any command body runs, and an answer with
    // status OK still carries text, namely the usage.
    struct CASE {
        char const* script;
        int code;
    } const cases[] = {
        {"u2b2_disable_module", TCL_ERROR},           // -name is required
        {"u2b2_disable_module -name", TCL_ERROR},     // without its value
        {"u2b2_disable_module -bogus x", TCL_ERROR},  // unknown option
        {"u2b2_initialize -name x", TCL_ERROR},       // another command's option
        {"u2b2_initialize surplus", TCL_ERROR},       // a surplus word
        {"u2b2_initialize -help", TCL_OK},            // usage, no instance made
        {"u2b2_run_prototype -long_help", TCL_OK},
    };
    for (CASE const& c : cases) {
        TCL_RESULT const r = eval(c.script);
        EXPECT_EQ(r.code, c.code) << c.script << ": " << r.text;
        EXPECT_FALSE(r.text.empty()) << c.script;
    }
    // The table includes initialising commands, both with bad arguments and with help, so a
    // missing instance shows that none of them was carried out.
    EXPECT_EQ(U2B2_TCL_INTERFACE::get_instance(), nullptr);
    EXPECT_TRUE(U2B2_DIRECTOR::get_runs().empty());
    // With an instance, help leaves it as it was.
    ASSERT_EQ(eval("u2b2_initialize").code, TCL_OK);
    // The pointer is kept to show that the same instance survives. The command asked for help is
    // the one that would have destroyed it.
    U2B2_TCL_INTERFACE const* const instance = U2B2_TCL_INTERFACE::get_instance();
    EXPECT_EQ(eval("u2b2_uninitialize -h").code, TCL_OK);
    EXPECT_EQ(U2B2_TCL_INTERFACE::get_instance(), instance);
}

// The commands catch nothing: the layer's wrapper turns a core exception into
// status 1 with its text, and an internal error into the internal-error end.
TEST_F(U2b2CoreTcl, CoreFailuresStopAtTheLayersCommandWrapper) {
    // The initialisation runs while the registrar is still harmless, so the failures below come
    // from the listing, which loads the modules.
    ASSERT_EQ(eval("u2b2_initialize").code, TCL_OK);
    FAILING_REGISTRAR::s_mode = FAILING_REGISTRAR::THROW;
    TCL_RESULT const r = eval("u2b2_get_modules_list");
    EXPECT_EQ(r.code, TCL_ERROR);
    EXPECT_EQ(r.text, "the module library failed");
    FAILING_REGISTRAR::s_mode = FAILING_REGISTRAR::INTERNAL_ERROR;
    // The internal error ends the process, so the script is run in a child process and its exit
    // code is compared. The empty pattern accepts whatever the child writes to standard error.
    EXPECT_EXIT(eval("u2b2_get_modules_list"), testing::ExitedWithCode(MSG_INTERNAL_ERROR_EXIT_CODE), "");
}

}  // namespace
