// The fit-dump flow over the pin fixture project (golden FIT and FFIT files),
// its skips, and its internal errors.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <functional>
#include <memory>
#include <vector>

#include "comp/asmdbg/asmdbg_fit_dump_flow.h"
#include "comp/asmdbg/test/asmdbg_test_project.h"
#include "comp/asmdbg/test/asmdbg_test_util.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/msg_read_error.h"

#ifndef ASMDBG_TEST_DIR
#error "ASMDBG_TEST_DIR names this folder"
#endif

namespace {

using asmdbg_test::ASMDBG_TEMP_DIR_TEST;
using asmdbg_test::PIN_KIND;
using asmdbg_test::read_file;

// The path starts at ASMDBG_TEST_DIR, so the golden files are found without regard to the current
// folder, which tests may change.
std::string golden(const char* name) { return read_file(std::filesystem::path(ASMDBG_TEST_DIR) / "golden" / name); }

// The FFIT text with its date line cut after "// Generated on ".
std::string without_date(std::string text) {
    // The prefix itself is kept when the date is cut, so a dump that lost its date line still
    // differs from the golden text.
    std::string const prefix = "// Generated on ";
    size_t const at = text.find(prefix);
    if (at == std::string::npos) return text;
    size_t const end = text.find('\n', at);
    // With the 16-character prefix at 0 and the newline at 19, this erases 3 characters from 16 on
    // and keeps the newline. Should no newline follow, end is npos, the count becomes huge, and
    // erase stops at the end of the text.
    return text.erase(at + prefix.size(), end - at - prefix.size());
}

// Counts the banners among the captured debug lines by their opening line. The closing line is
// told apart by its END, so one whole banner counts as 1 and not 2.
size_t banner_count() {
    size_t n = 0;
    for (MSG_DEBUG_LINE const& line : msg_debug_capture_lines())
        if (line.text.find("HACK WARNING ******") != std::string::npos && line.text.find("END") == std::string::npos)
            ++n;
    return n;
}

// Takes the words by value because asmdbg_run_debug_flow removes the flow's name from the list it
// is given. The copy lets callers pass a braced list, or run the same const case words twice.
void run(std::list<std::string> words) { asmdbg_run_debug_flow(words); }

TEST_F(ASMDBG_TEMP_DIR_TEST, FixtureProjectGivesTheGoldenFiles) {
    ASSERT_TRUE(asmdbg_test::write_fixture_project(m_dir));
    cfg_set_value("msg_debug_level_ASMDBG", "2");
    // The capture is shared by the process, so it is emptied before the project is opened; the
    // banner count at the end then covers the four runs below and nothing earlier.
    msg_debug_capture_clear();
    ASSERT_TRUE(asmdbg_init_debug_env((m_dir / "top").c_str()));
    struct MODE {
        std::list<std::string> words;
        bool fit;
        bool ffit;
    };
    // Each option asks for one dump, and no option gives no file. The second row shows that extra
    // words after -fit change nothing, the third that the long flow name works like the short one.
    const MODE modes[] = {{{"fit_dump", "-fit", "-ffit"}, true, true},
                          {{"fit_dump", "-fit", "ignored", "-1"}, true, false},
                          {{"ASMDBG_FIT_DUMP_FLOW", "-ffit"}, false, true},
                          {{"fit_dump"}, false, false}};
    for (MODE const& mode : modes) {
        SCOPED_TRACE(asmdbg_concatenate(mode.words));
        // Both dumps of the previous mode go first, so a file that exists after the run was
        // written by this mode.
        std::filesystem::remove(m_dir / "top.fit");
        std::filesystem::remove(m_dir / "top.ffit");
        run(mode.words);
        EXPECT_EQ(std::filesystem::exists(m_dir / "top.fit"), mode.fit);
        EXPECT_EQ(std::filesystem::exists(m_dir / "top.ffit"), mode.ffit);
        if (mode.fit) {
            EXPECT_EQ(read_file(m_dir / "top.fit"), golden("top.fit"));
        }
        if (mode.ffit) {
            // The date is cut from both texts, since the golden file carries the date of its own
            // making.
            EXPECT_EQ(without_date(read_file(m_dir / "top.ffit")), without_date(golden("top.ffit")));
        }
    }
    // The micro-bump banner came once, for the first such pin of the process.
    EXPECT_EQ(banner_count(), 1u);
    cfg_set_value("msg_debug_level_ASMDBG", "0");
}

// An environment over a netlist in memory, for the flow's own failures.
class ASMDBG_FLOW_FAILURE_TEST : public ASMDBG_TEMP_DIR_TEST {
  public:
    // The order matters: the base fixture comes first because use_device builds the chip path from
    // m_dir, the namespace exists before the netlist that points to it, and use_device comes last
    // because it hands the finished netlist to the environment. Tests that loop over cases call
    // this again, each time after TearDown.
    void SetUp() override {
        ASMDBG_TEMP_DIR_TEST::SetUp();
        m_namespace.reset(HDB_NAMESPACE::create("top", "top"));
        m_netlist = std::make_unique<CDB_ATOM_NETLIST>();
        m_netlist->set_namespace(m_namespace.get());
        use_device(DEV_PART_SYN_J300_C1);
    }
    // Puts back the device that was current before the test. The netlist is destroyed after the
    // base's TearDown because the environment was given a bare pointer to it; the namespace
    // outlives it, being replaced in the next SetUp or destroyed with the fixture.
    void TearDown() override {
        DMGR_UTILITY::set_current_device(m_previous_device);
        ASMDBG_TEMP_DIR_TEST::TearDown();
        m_netlist.reset();
    }
    // Fills the debug environment by hand, in place of asmdbg_init_debug_env, so no project is
    // needed on disk. The netlist is only lent, so a test can call this again to run the same pins
    // on another device. The dumps land at chip.fit and chip.ffit in m_dir.
    void use_device(DEV_PART_ENUM part) {
        const DEV_DEVICE* const device = DMGR_UTILITY::create_device(part);
        DMGR_UTILITY::set_current_device(device);
        ASMDBG_DEBUG_ENV* const env = ASMDBG_DEBUG_ENV::get_instance();
        env->m_atom_netlist = m_netlist.get();
        env->m_pad_info = device->get_pad_info();
        env->m_pkg_info = device->get_pkg_info();
        env->m_part_name = dstr_get_user_string(device->get_basic_info()->get_part_enum());
        env->m_chip_path = FIO_PATH((m_dir / "chip").string());
    }
    FAM_ATOM* add_pin(const char* name, PIN_KIND kind, unsigned location) {
        return asmdbg_test::PROJECT_WRITER::add_pin(m_netlist.get(), name, kind, location);
    }
    // Read when the fixture is constructed, before SetUp changes the device. It keeps that value
    // through repeated TearDown and SetUp calls, so each of them restores the same device.
    const DEV_DEVICE* m_previous_device = DMGR_UTILITY::get_current_device();
    // Declared before the netlist so that it is destroyed after it, as the netlist holds a bare
    // pointer to the namespace.
    std::unique_ptr<HDB_NAMESPACE> m_namespace;
    std::unique_ptr<CDB_ATOM_NETLIST> m_netlist;
};

// Runs the same pin, whose location 1050 has no pad, on two devices: the first stops with an
// internal error, the second skips the pin with a warning and finishes the dump.
TEST_F(ASMDBG_FLOW_FAILURE_TEST, PadlessPinIsSkippedOnlyWithoutAPinTable) {
    add_pin("lonely", PIN_KIND::INPUT, 1050);
    ASMDBG_EXPECT_INTERNAL_ERROR(run({"fit_dump", "-fit"}), "Could not find dev_pad for GID: 1050");

    // The netlist and its pin stay as they are, so the device alone accounts for the different
    // outcome.
    use_device(DEV_PART_SYN_B200_C1);  // device trait 41
    cfg_set_value("msg_debug_level_ASMDBG", "2");
    msg_debug_capture_clear();
    run({"fit_dump", "-fit", "-ffit"});
    cfg_set_value("msg_debug_level_ASMDBG", "0");
    std::string const fit = read_file(m_dir / "chip.fit");
    EXPECT_EQ(fit.find("lonely"), std::string::npos);
    // With its one pin skipped, the dump goes from the DEVICE line straight to END, which shows
    // that no partial pin line was left behind.
    EXPECT_NE(fit.find("\tDEVICE = \"SYN_B200_C1\";\n\n\nEND;\n"), std::string::npos) << fit;
    bool told = false;
    for (MSG_DEBUG_LINE const& line : msg_debug_capture_lines())
        told = told || line.text == "Warning: Skipping dev pad with GID 1050 as no pintable is available";
    EXPECT_TRUE(told);
}

// The box is added between two ordinary pins, so the order of the lines in the dump shows that its
// pins are written at the box's own place and not after the rest.
TEST_F(ASMDBG_FLOW_FAILURE_TEST, PinsInsideABlackboxAreWalked) {
    add_pin("before", PIN_KIND::INPUT, 1);
    auto* const box = new CDB_ATOM_BLACKBOX();
    box->set_instance_name(asmdbg_test::PROJECT_WRITER::name(m_netlist.get(), "box"));
    box->create_atom_info();
    m_netlist->add_node(box);
    // Rooting the child's namespace at the box's instance name is what gives its pin the full name
    // top|box|boxed. The child and this namespace are locals, while m_netlist would otherwise live
    // on until TearDown, hence the reset at the end.
    std::unique_ptr<HDB_NAMESPACE> const child_namespace(
        HDB_NAMESPACE::create_rooted_at(box->get_instance_name(), "top"));
    auto child = std::make_unique<CDB_ATOM_NETLIST>();
    child->set_namespace(child_namespace.get());
    box->set_child_netlist(child.get());
    asmdbg_test::PROJECT_WRITER::add_pin(child.get(), "boxed", PIN_KIND::OUTPUT, 5);
    add_pin("after", PIN_KIND::INPUT, 2);
    run({"fit_dump", "-ffit"});
    std::string const ffit = read_file(m_dir / "chip.ffit");
    size_t const before = ffit.find("`define top|before ");
    size_t const boxed = ffit.find("`define top|box|boxed iopad_x5\t// OUTPUT\n");
    size_t const after = ffit.find("`define top|after ");
    // find gives npos, the largest size_t, for a missing line. A missing first or second line
    // therefore fails a comparison by itself, but a missing last one would pass as the largest, so
    // it is checked apart.
    EXPECT_TRUE(before < boxed && boxed < after && after != std::string::npos) << ffit;
    m_netlist.reset();  // unlinks the child before it goes
}

TEST_F(ASMDBG_FLOW_FAILURE_TEST, ExcludedPinsAreLeftOut) {
    CUT_ATOM_IO::mark_excluded_for_test(add_pin("excluded", PIN_KIND::INPUT, 1), true);
    // The second pin proves that the dump was written with pins in it; without it, an empty dump
    // would pass the check for the excluded name.
    add_pin("kept", PIN_KIND::INPUT, 2);
    run({"fit_dump", "-fit"});
    std::string const fit = read_file(m_dir / "chip.fit");
    EXPECT_EQ(fit.find("excluded"), std::string::npos);
    EXPECT_NE(fit.find("kept"), std::string::npos);
}

// A run stopped by an internal error leaves both files holding the header
// and every pin line before the error, at their exact length, while the
// stopped flow is still in the history (the process may end without
// destroying it).
TEST_F(ASMDBG_FLOW_FAILURE_TEST, StoppedRunLeavesEveryLineWrittenAndNothingMore) {
    add_pin("first", PIN_KIND::INPUT, 1);
    add_pin("second", PIN_KIND::OUTPUT, 2);
    // Added last, so two good pins are written before the one without a pad stops the run.
    add_pin("lonely", PIN_KIND::INPUT, 1050);
    ASMDBG_EXPECT_INTERNAL_ERROR(run({"fit_dump", "-fit", "-ffit"}), "Could not find dev_pad for GID: 1050");
    ASSERT_EQ(ASMDBG_DEBUG_ENV::get_instance()->get_flow_count(), 1u);
    struct FILE_CASE {
        const char* name;
        const char* header_start;
        const char* last_line;
    };
    // The FIT text stops in the middle of its line, while the FFIT text includes the newline that
    // ends its line. The length check below copes with both.
    for (FILE_CASE const& c : {FILE_CASE{"chip.fit", "-- Velmora", "\t\"top|second\"\t: OUTPUT_PIN\t= "},
                               FILE_CASE{"chip.ffit", "// Velmora", "\t`define top|second iopad_x2\t// OUTPUT\n"}}) {
        SCOPED_TRACE(c.name);
        std::string const text = read_file(m_dir / c.name);
        // rfind with position 0 can match nowhere but at the start, so this asks whether the text
        // begins with the header.
        EXPECT_EQ(text.rfind(c.header_start, 0), 0u) << text;
        // A mapped output file shows zero bytes after the written ones until it is closed, so a
        // zero byte here would mean that the stopped run left its reservation uncut.
        EXPECT_EQ(text.find('\0'), std::string::npos);
        EXPECT_NE(text.find("top|first"), std::string::npos) << text;
        size_t const last = text.find(c.last_line);
        ASSERT_NE(last, std::string::npos) << text;
        // The search starts at the last character of last_line: for FFIT that is the newline
        // itself, for FIT the space before the rest of the line. The newline found must be the
        // last byte of the file, so nothing follows the last good pin.
        EXPECT_EQ(text.find('\n', last + std::string(c.last_line).size() - 1), text.size() - 1) << text;
    }
}

// The flow's internal errors, one fixture each.
TEST_F(ASMDBG_FLOW_FAILURE_TEST, InternalErrors) {
    // arrange changes the fresh fixture just before the run, and text is the internal error that
    // the run must then report.
    struct CASE {
        const char* text;
        std::function<void(ASMDBG_FLOW_FAILURE_TEST&)> arrange;
        std::list<std::string> words;
    };
    // Both dumps are tried with a pin of no kind. The last two rows fail on the words alone: a
    // dash without an option name, and a value with no option before it.
    std::vector<CASE> const cases = {
        {"m_atom_netlist != NULL",
         [](auto&) { ASMDBG_DEBUG_ENV::get_instance()->m_atom_netlist = nullptr; },
         {"fit_dump", "-ffit"}},
        {"Illegal atom state", [](auto& t) { t.add_pin("no_kind", PIN_KIND::NONE, 1); }, {"fit_dump", "-fit"}},
        {"Illegal atom state", [](auto& t) { t.add_pin("no_kind", PIN_KIND::NONE, 1); }, {"fit_dump", "-ffit"}},
        {"gid != DEV_ILLEGAL_GLOBAL_ID",
         [](auto& t) { t.add_pin("nowhere", PIN_KIND::INPUT, DEV_ILLEGAL_GLOBAL_ID); },
         {"fit_dump", "-fit"}},
        {"hdb_inst_name != NULL",
         [](auto& t) { t.add_pin("unnamed", PIN_KIND::INPUT, 1)->get_single_oterm(true)->set_instance_name(nullptr); },
         {"fit_dump", "-fit"}},
        {"Unvalid Option \"-\"", [](auto&) {}, {"fit_dump", "-"}},
        {"Value \"fit\" is not associated with any option/argument (did you forget the \"-\" ? )",
         [](auto&) {},
         {"fit_dump", "fit"}},
    };
    for (CASE const& c : cases) {
        SCOPED_TRACE(c.text);
        // The cases share one fixture object, so each rebuilds the netlist and the environment.
        // Otherwise a bad pin or a null netlist of one case would stop the next with the wrong
        // error. The last SetUp is matched by the framework's own TearDown.
        TearDown();
        SetUp();
        c.arrange(*this);
        ASMDBG_EXPECT_INTERNAL_ERROR(run(c.words), c.text);
    }
}

// A dump file that cannot be opened or written fails the run with a read
// error naming the file and why (the command that ran the flow fails, the
// process goes on). A folder, a FIFO or a device at the dump's path is
// refused at once, before anything is opened: nothing is written to it and
// the run does not wait for a FIFO's reader. A file that fails while
// written is removed, and so is the other dump of the run.
TEST_F(ASMDBG_FLOW_FAILURE_TEST, DumpFilesThatCannotBeWrittenFailTheRun) {
    // An empty error has a second meaning: it marks the cases that open the file and fail on the
    // size limit while writing.
    struct CASE {
        const char* what;
        std::list<std::string> words;
        const char* file;  // the refused one, in m_dir
        std::function<void(const std::filesystem::path&)> arrange;
        std::string error;  // after "<text> <path>"
        const char* text;
    };
    const auto fifo = [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); };
    const auto folder = [](const std::filesystem::path& p) { std::filesystem::create_directories(p); };
    // A link to an existing device is used because making a device node needs privileges that a
    // test run may not have.
    const auto device = [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/full", p); };
    const auto nothing = [](const std::filesystem::path&) {};
    const std::string not_regular = ": it is not a regular file";
    const std::vector<CASE> cases = {
        {"a missing folder",
         {"fit_dump", "-fit"},
         "missing/chip.fit",
         nothing,
         ": No such file or directory",
         "Unable to open FIT file!"},
        {"a folder",
         {"fit_dump", "-fit"},
         "chip.fit",
         folder,
         ": it is a directory, not a regular file",
         "Unable to open FIT file!"},
        {"a FIFO", {"fit_dump", "-fit"}, "chip.fit", fifo, not_regular, "Unable to open FIT file!"},
        {"a device", {"fit_dump", "-fit"}, "chip.fit", device, not_regular, "Unable to open FIT file!"},
        {"a FIFO for the FFIT file",
         {"fit_dump", "-fit", "-ffit"},
         "chip.ffit",
         fifo,
         not_regular,
         "Unable to open FFIT file!"},
        {"a device for the FFIT file",
         {"fit_dump", "-ffit"},
         "chip.ffit",
         device,
         not_regular,
         "Unable to open FFIT file!"},
        {"a FIT file past the file size limit",
         {"fit_dump", "-fit", "-ffit"},
         "chip.fit",
         nothing,
         "",
         "Unable to write FIT file!"},
        {"an FFIT file past the file size limit",
         {"fit_dump", "-ffit"},
         "chip.ffit",
         nothing,
         "",
         "Unable to write FFIT file!"},
    };
    for (CASE const& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // The pin names alone take 10*5 + 90*6 + 100*7 = 1290 characters, well past the 512-byte
        // limit used below. The last name, pin_199, later shows that a dump was written to its
        // end.
        for (int i = 0; i < 200; ++i) add_pin(("pin_" + std::to_string(i)).c_str(), PIN_KIND::INPUT, 1);
        const std::filesystem::path refused = m_dir / c.file;
        c.arrange(refused);
        // The flow takes its output path from the environment, so the missing folder has to be put
        // there; the other cases keep the path set by use_device.
        if (std::string(c.file) == "missing/chip.fit")
            ASMDBG_DEBUG_ENV::get_instance()->m_chip_path = FIO_PATH((m_dir / "missing" / "chip").string());
        // The writes past the header fail: the process may not grow a file
        // past 512 bytes while the flow runs (SIGXFSZ ignored, so the write
        // fails instead).
        const bool limited = c.error.empty();
        struct rlimit saved {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        void (*saved_handler)(int) = SIG_DFL;
        if (limited) {
            // By default SIGXFSZ ends the process, so it must be ignored before the limit is
            // lowered.
            saved_handler = std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit small = saved;
            // Only the soft limit is lowered. The hard limit stays, so the old value can be put
            // back without privileges.
            small.rlim_cur = 512;
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        // Stays empty when the run throws nothing, which then fails the comparison with the
        // expected message.
        std::string error;
        try {
            run(c.words);
        } catch (MSG_READ_ERROR_EXCEPTION const& e) {
            error = e.what();
        }
        // The limit and the handler are restored before any check, because they hold for the whole
        // process and would also break the second run below.
        if (limited) {
            ::setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, saved_handler);
        }
        // A refused FIFO, for example, must give "Unable to open FIT file!", a space, the path and
        // ": it is not a regular file". In the size-limit cases the message ends with the path.
        EXPECT_EQ(error, std::string(c.text) + " " + refused.string() + c.error);
        // Nothing is left posing as a dump; what was at the path stays as it was.
        for (const char* name : {"chip.fit", "chip.ffit"}) {
            const std::filesystem::path p = m_dir / name;
            // is_symlink looks at the link itself, while exists and is_regular_file follow it to
            // the device, so the link is handled first.
            if (p == refused && !limited && std::filesystem::is_symlink(p)) continue;
            if (p == refused && !limited && std::filesystem::exists(p)) {
                EXPECT_FALSE(std::filesystem::is_regular_file(p)) << name;
                continue;
            }
            // Reached for the dump that was not refused as well: when the FFIT path is a FIFO, no
            // FIT file may stay behind either.
            EXPECT_FALSE(std::filesystem::exists(p)) << name;
        }
        // The flow runs again once the path is a file it can write.
        std::error_code ec;
        // The error_code form does not throw. In some cases there is nothing to remove, and the
        // folder can be removed since it is empty.
        std::filesystem::remove(refused, ec);
        if (std::string(c.file) == "missing/chip.fit") std::filesystem::create_directories(m_dir / "missing");
        run(c.words);
        EXPECT_NE(read_file(refused).find("pin_199"), std::string::npos);
    }
}

}  // namespace
