// Routing-element name remapping: mapping-file selection from the metadata,
// mapping-file parsing and the rewrite of routing-constraint choices.
#include "db/bak/bak_eco_re_impl.h"
#include "platform/fio/test/fio_temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/cfg/cfg.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/msg/msg.h"
#include "platform/fio/test/fio_hostile_files.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/rcio/rcf_interface.h"
#include "platform/thr/thr.h"

namespace {

namespace fs = std::filesystem;

// Checks the remapping in the order it runs: a mapping file is chosen from metadata.json by
// release, build and device, its lines become pairs of old and new element keys, and applying them
// rewrites choices in a constraint wrapper. A fixture gives its tests a private data folder, found
// through an environment variable, so a test writes its files first and then calls the static
// lookup or creates the single instance. Results are read back as paths, keys, captured debug
// lines and posted messages. The instance, the current device, the environment and the settings
// are process-wide, so the fixture has to undo them before another test runs.
constexpr unsigned BAK_ECO_RE_CHANGED_ID = 19371;

// A version index of release offset `offset` (16.0 is 24, 16.1 is 25, 17.1 is 27) and build `build`.
int version_index(unsigned offset, unsigned build) { return static_cast<int>((offset << 24) | (build << 8)); }

// The factory's count of live wrappers in the routing-constraints library
// (loaded once and kept, as the remapping keeps it); -1 when it cannot be found.
int live_rcf_wrappers() {
    // The static is initialised on the first call only, so a failed load is kept too and each
    // later call reports the failure again.
    static THR_DRL_LIBRARY* const s_lib = thr_drl_load("routing_constraints_io");
    if (s_lib == nullptr) {
        ADD_FAILURE() << thr_drl_get_error();
        return -1;
    }
    // The symbol is looked up by name and has no type of its own; the cast supplies the signature
    // and has to agree with the library's definition.
    auto count = reinterpret_cast<int (*)()>(thr_drl_find_function(s_lib, "rcf_drl_rcf_wrapper_live_count"));
    return count != nullptr ? count() : -1;
}

// A fresh unshipped-data folder (DD_UNSHIPPED_DATA_DIR) with its "bak"
// directory, debug output of module BAK at level 3 into the capture, the
// device of SYN_J300_C1 current, and no mapping instance; all undone after.
class BakEcoReTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_root.emplace("bak_eco_re_test");
        m_bak = *m_root / "bak";
        fs::create_directories(m_bak);
        // The text is copied before setenv runs, because setenv may invalidate the pointer that
        // getenv returned.
        if (const char* old = std::getenv("DD_UNSHIPPED_DATA_DIR")) m_old_env = old;
        setenv("DD_UNSHIPPED_DATA_DIR", m_root->string().c_str(), 1);
        // The tests look for debug lines, so the level has to be raised before any of the tested
        // code runs.
        cfg_set_value("msg_debug_level_BAK", "3");
        m_echo = msg_set_stderr_echo(false);
        // Saved before it is replaced: m_device is a member and dies with the fixture, so the
        // process must not be left pointing at it.
        m_saved_device = DMGR_UTILITY::get_current_device();
        DMGR_UTILITY::set_current_device(&m_device);
        // Cleared last, so that a test starts with empty captures whatever the steps above have
        // logged.
        msg_capture_clear();
        msg_debug_capture_clear();
    }

    void TearDown() override {
        // Ends an instance that the test left behind, while the device and the debug settings it
        // was created under are still in place. Without this the next create would raise the
        // singleton error.
        BAK_ECO_RE::destroy();
        DMGR_UTILITY::set_current_device(m_saved_device);
        msg_set_stderr_echo(m_echo);
        cfg_clear_value("msg_debug_level_BAK");
        cfg_clear_value("bak_eco_re_skip_build_number_check");
        if (m_old_env)
            setenv("DD_UNSHIPPED_DATA_DIR", m_old_env->c_str(), 1);
        else
            unsetenv("DD_UNSHIPPED_DATA_DIR");
        // Done after the environment variable has been put back, so the variable does not name the
        // folder while it is being given up.
        m_root.reset();
    }

    // Opening the stream truncates, so writing the same name again replaces the file, which the
    // tests with several metadata texts rely on. The stream closes on return, so the text is on
    // file before the tested code reads it.
    void write(const std::string& name, const std::string& text) const {
        std::ofstream out(m_bak / name, std::ios::binary);
        out << text;
    }

    std::string bak_path(const std::string& name) const { return (m_bak / name).string(); }

    // Compares the whole line and not a part of it. The capture keeps growing until it is cleared,
    // so a line logged by an earlier call in the same test also counts as found.
    static bool has_debug_line(const std::string& text) {
        for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines())
            if (line.module_tag == "BAK" && line.text == text) return true;
        return false;
    }

    // Keeps the order of the capture, so the result can be compared with an expected sequence.
    static std::vector<std::string> debug_lines_with(const std::string& part) {
        std::vector<std::string> lines;
        for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines())
            if (line.module_tag == "BAK" && line.text.find(part) != std::string::npos) lines.push_back(line.text);
        return lines;
    }

    // The user texts of the posted BAK_ECO_RE_CHANGED messages, in order.
    static std::vector<std::string> changed_messages() {
        std::vector<std::string> texts;
        for (const MSG_CAPTURED_MESSAGE& m : msg_capture_messages())
            if (m.id == BAK_ECO_RE_CHANGED_ID) texts.push_back(m.user_text);
        return texts;
    }

    // Writes a metadata file with one entry for 16.1 builds 100..203 of
    // SYN_J300 naming `mapping`, and the mapping file with `lines`.
    void write_mapping(const std::string& lines) const {
        // The device is written in lower case while the library calls it SYN_J300, so whatever
        // uses this entry also depends on the comparison ignoring case.
        write("metadata.json",
              R"([{"version": "16.1", "build": [100, 203], "device": "syn_j300", "description": "renumbered wires",
                  "fogbugz": 4242, "filename": "syn_j300.map"}])");
        write("syn_j300.map", lines);
    }

    // Build 150 of offset 25 lies inside the entry's range 100..203, so the entry matches. The
    // cast gives access to functions of the implementation class and turns null into null, so
    // callers test the result once. The instance is not the caller's to delete; destroy() ends it.
    BAK_ECO_RE_IMPL* create_mapping(const std::string& lines) const {
        write_mapping(lines);
        BAK_ECO_RE* eco = BAK_ECO_RE::create(version_index(25, 150), "SYN_J300_C1");
        EXPECT_NE(eco, nullptr);
        return dynamic_cast<BAK_ECO_RE_IMPL*>(eco);
    }

    // Optional so that the folder can be made in SetUp and given up at a chosen point in TearDown.
    std::optional<FIO_TEMP_DIR> m_root;
    fs::path m_bak;
    // No value means the variable was not set, which differs from set to empty text: the first is
    // undone by unsetenv, the second by setenv.
    std::optional<std::string> m_old_env;
    bool m_echo = true;
    const DEV_DEVICE* m_saved_device = nullptr;
    // Must stay declared before m_device, which takes its address: members are built in
    // declaration order and destroyed in reverse.
    DEV_BASIC_INFO m_info{DEV_DEVICE_SYN_J300, DEV_PART_SYN_J300_C1};
    DEV_DEVICE m_device{&m_info};
};

// ---------------------------------------------------------------- metadata selection

TEST_F(BakEcoReTest, MetadataSelectsFirstMatchingEntry) {
    // The order of the entries matters: a.map and b.map both cover builds 150 to 160, so putting b
    // first would change the answer for build 155. The map files are not written, since selection
    // only yields a path and does not need the file to exist.
    write("metadata.json", R"([
        {"version": "16.1", "build": [100, 203], "device": "SYN_J300", "filename": "a.map"},
        {"version": "16.1", "build": [150, 160], "device": "syn_j300", "filename": "b.map"},
        {"version": "16.1", "build": [300, 400], "device": "Syn_J300", "filename": "c.map"},
        {"version": "16.1", "build": [500, 600], "device": "syn_j300 ", "filename": "d.map"},
        {"version": "17.1", "build": [1, 2, 3], "device": "syn_j300", "filename": "e.map"},
        {"version": "16.1", "build": [700, 800], "device": "syn_b200", "filename": "f.map"},
        {"version": "16.0", "device": "syn_j300", "filename": "g.map"}
    ])");
    struct CASE {
        unsigned offset;
        unsigned build;
        DEV_PART_ENUM part;
        const char* file;  // "" for the empty path
    };
    // Build 65535 is the largest that fits bits 8 to 23 of the index; a larger one would spill
    // into the release bits.
    const CASE cases[] = {
        {25, 100, DEV_PART_SYN_J300_C1, "a.map"},  // lower bound inclusive
        {25, 203, DEV_PART_SYN_J300_C2, "a.map"},  // upper bound inclusive, another part of the device
        {25, 155, DEV_PART_SYN_J300_C1, "a.map"},  // b also matches: the earlier entry wins
        {25, 99, DEV_PART_SYN_J300_C1, ""},         {25, 204, DEV_PART_SYN_J300_C1, ""},
        {25, 300, DEV_PART_SYN_J300_C1, "c.map"},  // device compared without case
        {25, 550, DEV_PART_SYN_J300_C1, ""},       // a trailing space does not match
        {27, 0, DEV_PART_SYN_J300_C1, "e.map"},    // three build numbers: every build
        {27, 65535, DEV_PART_SYN_J300_C1, "e.map"}, {25, 750, DEV_PART_SYN_B200_C1, "f.map"},
        {25, 750, DEV_PART_SYN_J300_C1, ""},        {24, 9, DEV_PART_SYN_J300_C1, "g.map"},  // no "build": every build
        {26, 150, DEV_PART_SYN_J300_C1, ""},
    };
    for (const CASE& c : cases) {
        FIO_PATH const path = BAK_ECO_META_UTIL::get_mapping_path(version_index(c.offset, c.build), c.part);
        // The full text is compared, so a match has to give folder and file name, and no match has
        // to give an empty path and not the bare folder.
        EXPECT_EQ(path.text(), *c.file != '\0' ? bak_path(c.file) : std::string())
            << "offset " << c.offset << " build " << c.build << " part " << c.part;
    }
    // The matching entry's texts go to the debug output.
    msg_debug_capture_clear();
    // Build 300 was already looked up in the loop, hence the cleared capture: the lines below can
    // only come from this call.
    BAK_ECO_META_UTIL::get_mapping_path(version_index(25, 300), DEV_PART_SYN_J300_C1);
    EXPECT_TRUE(has_debug_line("Device debug string: SYN_J300"));
    EXPECT_TRUE(has_debug_line("Filename: c.map"));
    // The entry's own spelling is logged as it stands, unlike the device debug string above. The
    // missing "fogbugz" member shows up as 0.
    EXPECT_TRUE(has_debug_line("Device: Syn_J300"));
    EXPECT_TRUE(has_debug_line("Fogbugz: 0"));
}

TEST_F(BakEcoReTest, SkipSettingIgnoresBuildRange) {
    write("metadata.json", R"([{"version": "16.1", "build": [100, 203], "device": "syn_j300", "filename": "a.map"}])");
    // Build 9999 is outside 100..203 while release and device match, so the build alone causes the
    // first empty result.
    int const index = version_index(25, 9999);
    EXPECT_TRUE(BAK_ECO_META_UTIL::get_mapping_path(index, DEV_PART_SYN_J300_C1).empty());
    // Takes effect on the very next lookup, so the setting must not be cached across calls.
    // TearDown clears it again.
    cfg_set_value("bak_eco_re_skip_build_number_check", "on");
    EXPECT_EQ(BAK_ECO_META_UTIL::get_mapping_path(index, DEV_PART_SYN_J300_C1).text(), bak_path("a.map"));
    // The release and the device are still tested.
    EXPECT_TRUE(BAK_ECO_META_UTIL::get_mapping_path(version_index(24, 150), DEV_PART_SYN_J300_C1).empty());
    EXPECT_TRUE(BAK_ECO_META_UTIL::get_mapping_path(index, DEV_PART_SYN_B200_C1).empty());
}

TEST_F(BakEcoReTest, MetadataWithoutResult) {
    // A missing file, an empty array and an invalid part all end in an empty path and raise
    // nothing.
    int const index = version_index(25, 150);
    EXPECT_TRUE(BAK_ECO_META_UTIL::get_mapping_path(index, DEV_PART_SYN_J300_C1).empty());
    EXPECT_TRUE(has_debug_line("Failed to read file: " + bak_path("metadata.json")));

    write("metadata.json", "[]");
    EXPECT_TRUE(BAK_ECO_META_UTIL::get_mapping_path(index, DEV_PART_SYN_J300_C1).empty());

    write("metadata.json", R"([{"version": "16.1", "device": "syn_j300", "filename": "a.map"}])");
    // This entry would match any 16.1 build of the device, which leaves the invalid part as the
    // only reason for the empty path.
    EXPECT_TRUE(BAK_ECO_META_UTIL::get_mapping_path(index, DEV_PART_INVALID).empty());
    EXPECT_TRUE(has_debug_line("Invalid device enum 0"));
}

TEST_F(BakEcoReTest, BadMetadataRaises) {
    struct CASE {
        const char* json;
        const char* text;  // null: any text (a parse error)
    };
    // In the case with the trailing 7, the first entry is for 17.1 and does not match, so the walk
    // reaches the number and raises. After the loop the same 7 follows a matching entry and is not
    // reached.
    const CASE cases[] = {
        {"[{\"version\": \"16.1\"", nullptr},
        {"", nullptr},
        {R"({"version": "16.1"})", "Bad cast"},
        {R"([{"version": "17.1", "device": "syn_j300", "filename": "a.map"}, 7])", "Bad cast"},
        {R"([{"version": "16.1", "build": [100, "203"], "device": "syn_j300"}])", "Bad cast"},
        {R"([{"version": 16.1, "device": "syn_j300"}])", "Bad cast"},
        {R"([{"version": "16.1", "build": 100, "device": "syn_j300"}])", "Bad cast"},
        {R"([{"version": "16.1", "device": "syn_j300", "fogbugz": "x", "filename": "a.map"}])", "Bad cast"},
    };
    for (const CASE& c : cases) {
        write("metadata.json", c.json);
        // Caught by hand because the exception's text is compared as well. A parse error is only
        // checked for its type, since its wording is not fixed here.
        try {
            BAK_ECO_META_UTIL::get_mapping_path(version_index(25, 150), DEV_PART_SYN_J300_C1);
            ADD_FAILURE() << "no exception for " << c.json;
        } catch (const BAK_ECO_JSON_EXCEPTION& e) {
            if (c.text != nullptr) {
                EXPECT_STREQ(e.what(), c.text) << c.json;
            }
        }
    }
    // Entries after the first match are not read.
    write("metadata.json", R"([{"version": "16.1", "device": "syn_j300", "filename": "a.map"}, 7])");
    EXPECT_EQ(BAK_ECO_META_UTIL::get_mapping_path(version_index(25, 150), DEV_PART_SYN_J300_C1).text(),
              bak_path("a.map"));
    // The error passes out of create, which then leaves no instance.
    write("metadata.json", "[1]");
    EXPECT_THROW(BAK_ECO_RE::create(version_index(25, 150), "SYN_J300_C1"), BAK_ECO_JSON_EXCEPTION);
    EXPECT_EQ(BAK_ECO_RE::get(), nullptr);
}

TEST(BakEcoMetaUtil, BuildNumberBound) {
    using BOUND = BAK_ECO_META_UTIL::BUILD_BOUND;
    struct CASE {
        const char* json;
        BOUND bound;
    };
    // No value means no bound, as for the three build numbers of e.map above. Fractions are cut
    // towards zero, so 1.9 gives 1 and -2.5 gives -2, and values beyond int stop at its ends.
    // 4294967296 is 2 to the 32nd: keeping only its low 32 bits would give 0 and not INT_MAX.
    const CASE cases[] = {
        {"[]", std::nullopt},
        {"[5]", std::nullopt},
        {"[1, 2, 3]", std::nullopt},
        {"[\"a\", 2, 3]", std::nullopt},  // only a two-element array is read
        {"[5, 7]", std::make_pair(5, 7)},
        {"[1.9, -2.5]", std::make_pair(1, -2)},
        {"[1e20, -1e20]", std::make_pair(INT_MAX, INT_MIN)},
        {"[4294967296, 0]", std::make_pair(INT_MAX, 0)},
    };
    for (const CASE& c : cases)
        EXPECT_EQ(BAK_ECO_META_UTIL::get_build_number_bound(nlohmann::json::parse(c.json)), c.bound) << c.json;
    // With exactly two elements both are read, so one that is not a number raises, whereas the
    // text in the three-element array above goes unnoticed.
    EXPECT_THROW(BAK_ECO_META_UTIL::get_build_number_bound(nlohmann::json::parse("[1, null]")), BAK_ECO_JSON_EXCEPTION);
}

// ---------------------------------------------------------------- create, get, destroy

TEST_F(BakEcoReTest, CreateWithoutMappingReturnsNull) {
    EXPECT_EQ(BAK_ECO_RE::get(), nullptr);
    // Without "build" the entry matches every 16.1 build, so the last create below gets as far as
    // looking for the file.
    write("metadata.json", R"([{"version": "16.1", "device": "syn_j300", "filename": "missing.map"}])");

    EXPECT_EQ(BAK_ECO_RE::create(version_index(25, 150), "NO_SUCH_PART"), nullptr);
    EXPECT_TRUE(has_debug_line("Invalid device part name"));

    // No entry matches: the empty path does not exist.
    EXPECT_EQ(BAK_ECO_RE::create(version_index(24, 150), "SYN_J300_C1"), nullptr);
    EXPECT_TRUE(has_debug_line("File not found: "));

    // The entry names a file that is not there.
    EXPECT_EQ(BAK_ECO_RE::create(version_index(25, 150), "syn_j300_c1"), nullptr);
    EXPECT_TRUE(has_debug_line("File not found: " + bak_path("missing.map")));
    EXPECT_EQ(BAK_ECO_RE::get(), nullptr);
}

TEST_F(BakEcoReTest, SingletonLifecycle) {
    BAK_ECO_RE_IMPL* eco = create_mapping("H_WIRE:X1Y2Z0I7 H_WIRE:X1Y2Z0I8\n");
    ASSERT_NE(eco, nullptr);
    EXPECT_EQ(BAK_ECO_RE::get(), eco);
    EXPECT_TRUE(has_debug_line("Reading mapping file: " + bak_path("syn_j300.map")));
    // The metadata and the mapping file are still valid, so the existing instance is the only
    // cause of the error. It has to survive the failed call unchanged.
    MSG_EXPECT_INTERNAL_ERROR_IN(BAK_ECO_RE::create(version_index(25, 150), "SYN_J300_C1"), "BAK",
                                 "Singleton instance exists! Cannot create a new instance.", "db/bak/bak_eco_re_impl");
    EXPECT_EQ(BAK_ECO_RE::get(), eco);

    BAK_ECO_RE::destroy();
    EXPECT_EQ(BAK_ECO_RE::get(), nullptr);
    EXPECT_TRUE(has_debug_line("BAK_ECO_RE_IMPL DESTRUCTOR"));
    BAK_ECO_RE::destroy();  // no instance: nothing to do
}

TEST_F(BakEcoReTest, CreateMakesTheDeviceWhenNoneIsCurrent) {
    // Takes away the device that SetUp installed, so create has only the part name to go by.
    DMGR_UTILITY::set_current_device(nullptr);
    ASSERT_NE(create_mapping("LCELL:X0Y0Z0I1 LCELL:X0Y0Z0I5\n"), nullptr);
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->get_basic_info()->get_part_enum(), DEV_PART_SYN_J300_C1);
}

// ---------------------------------------------------------------- mapping files

TEST_F(BakEcoReTest, MappingFileLines) {
    // A line is split at its first space. Lines that cannot be used are skipped with a debug line
    // and reading goes on, so the LCELL line at the end is still mapped.
    BAK_ECO_RE_IMPL* eco = create_mapping(
        "H_WIRE:X1Y2Z0I7 H_WIRE:X1Y2Z0I9\n"
        "H_WIRE:X1Y2Z0I7 H_WIRE:X1Y2Z0I8\n"   // the later line wins
        "V_WIRE:X3Y4Z0I1 V_WIRE:X3Y4 Z0I2\n"  // the new name is all of the rest
        "NOSPACE\n"
        "FOO:X1Y1Z0I1 H_WIRE:X1Y1Z0I2\n"  // no such kind
        "GENERIC:X1Y1Z0I1 GENERIC:X1Y1Z0I2\n"
        "H_WIRE:X1Y2I3 H_WIRE:X1Y2Z0I3\n"  // no Z
        "H_WIRE:X40000Y1Z0I1 H_WIRE:X40000Y1Z0I2\n"
        "H_WIRE:X1Y1Z0I70000 H_WIRE:X1Y1Z0I2\n"
        "H_WIRE:X-3Y5Z0I4 H_WIRE:X-3Y5Z0I6\n"
        "LCELL:X0Y0Z0I1 LCELL:X0Y0Z0I5");  // the last line needs no line feed
    ASSERT_NE(eco, nullptr);

    struct CASE {
        RE_ELEMENT_KEY old_key;
        std::optional<RE_ELEMENT_KEY> new_key;
    };
    // The absent keys are what a careless reading would produce: an unknown kind taken as H_WIRE,
    // a missing Z taken as 0, or coordinates cut to 16 bits, where 40000 becomes -25536 and 70000
    // becomes 4464.
    const CASE cases[] = {
        {{DEV_ELEMENT_H_WIRE, 1, 2, 0, 7}, RE_ELEMENT_KEY{DEV_ELEMENT_H_WIRE, 1, 2, 0, 8}},
        {{DEV_ELEMENT_V_WIRE, 3, 4, 0, 1}, RE_ELEMENT_KEY{DEV_ELEMENT_V_WIRE, 3, 4, 0, 2}},
        {{DEV_ELEMENT_H_WIRE, -3, 5, 0, 4}, RE_ELEMENT_KEY{DEV_ELEMENT_H_WIRE, -3, 5, 0, 6}},
        {{DEV_ELEMENT_LCELL, 0, 0, 0, 1}, RE_ELEMENT_KEY{DEV_ELEMENT_LCELL, 0, 0, 0, 5}},
        {{DEV_ELEMENT_H_WIRE, 1, 1, 0, 1}, std::nullopt},
        {{DEV_ELEMENT_H_WIRE, 1, 2, 0, 3}, std::nullopt},
        // Coordinates beyond 16 bits are not cut to their low bits.
        {{DEV_ELEMENT_H_WIRE, static_cast<short>(40000 - 65536), 1, 0, 1}, std::nullopt},
        {{DEV_ELEMENT_H_WIRE, 1, 1, 0, static_cast<short>(70000 - 65536)}, std::nullopt},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(eco->get_string(c.old_key));
        // Stops the test on a mismatch, because get_re_element_mapping raises an internal error
        // for a key that has no mapping.
        ASSERT_EQ(eco->re_element_mapping_exists(c.old_key), c.new_key.has_value());
        if (c.new_key) {
            EXPECT_EQ(eco->get_re_element_mapping(c.old_key), *c.new_key);
        }
    }
    EXPECT_TRUE(has_debug_line("Invalid routing element read in: NOSPACE"));
    EXPECT_TRUE(has_debug_line("Skip invalid map item: Key: FOO:X1Y1Z0I1 - Value: H_WIRE:X1Y1Z0I2"));
    EXPECT_TRUE(has_debug_line("Routing element coordinate out of range: H_WIRE:X40000Y1Z0I1"));
    EXPECT_TRUE(has_debug_line("Skip invalid map item: Key: H_WIRE:X40000Y1Z0I1 - Value: H_WIRE:X40000Y1Z0I2"));
    EXPECT_TRUE(has_debug_line("Skip invalid map item: Key: H_WIRE:X1Y1Z0I70000 - Value: H_WIRE:X1Y1Z0I2"));

    MSG_EXPECT_INTERNAL_ERROR(eco->get_re_element_mapping({DEV_ELEMENT_H_WIRE, 9, 9, 0, 9}), "BAK",
                              "re_element_mapping_exists(elem)");

    // One line per mapping, in key order (kind, then x, y, z, index).
    msg_debug_capture_clear();
    eco->print_mapping();
    std::vector<std::string> const lines = debug_lines_with(" -> ");
    // Differs from the file's order, where LCELL comes last. Coordinates sort as signed numbers,
    // so X-3 comes before X1.
    std::vector<std::string> const expected = {
        "LCELL:X0Y0Z0I1 -> LCELL:X0Y0Z0I5",
        "H_WIRE:X-3Y5Z0I4 -> H_WIRE:X-3Y5Z0I6",
        "H_WIRE:X1Y2Z0I7 -> H_WIRE:X1Y2Z0I8",
        "V_WIRE:X3Y4Z0I1 -> V_WIRE:X3Y4Z0I2",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(BakEcoReTest, ElementNamesNeedDeviceInformation) {
    // Built directly and not through create, so it has no device information yet. In that state
    // turning a name into a key raises, while turning a key into a name gives empty text.
    BAK_ECO_RE_IMPL bare;
    MSG_EXPECT_INTERNAL_ERROR(bare.get_re_element(std::string("H_WIRE:X1Y1Z0I1")), "BAK", "m_basic_info");
    EXPECT_EQ(bare.get_string({DEV_ELEMENT_H_WIRE, 1, 1, 0, 1}), "");

    ASSERT_TRUE(bare.initialize_ddb_info(DEV_PART_SYN_J300_C1));
    // The failed second call leaves the loaded information usable, as the name built below shows.
    EXPECT_FALSE(bare.initialize_ddb_info(DEV_PART_INVALID));
    EXPECT_TRUE(has_debug_line("Invalid device part name; can't load DDB"));
    EXPECT_EQ(bare.get_string({DEV_ELEMENT_H_WIRE, 1, -1, 0, 12}), "H_WIRE:X1Y-1Z0I12");
    // Kind 0 and GENERIC give empty text even with device information loaded.
    EXPECT_EQ(bare.get_string({static_cast<DEV_ELEMENT_ENUM>(0), 1, 1, 0, 1}), "");
    EXPECT_EQ(bare.get_string({DEV_ELEMENT_GENERIC, 1, 1, 0, 1}), "");
    EXPECT_FALSE(bare.get_re_element(std::string("H_WIRE")).has_value());

    EXPECT_FALSE(bare.create_mapping_from_file(FIO_PATH(bak_path("none.map"))));
    EXPECT_TRUE(has_debug_line("Failed to read mapping file: " + bak_path("none.map")));
    // What cannot be read to its end maps nothing, not even its good lines.
    const FIO_HOSTILE_FILES hostile(bak_path("hostile"));
    std::vector<FIO_HOSTILE_FILE> files = hostile.all();
    // The good line comes before the oversized one, and its key is the one looked up in the loop.
    // Storing lines while still reading would therefore be noticed.
    files.push_back({"a good line, then one past 1 MiB",
                     hostile.with_line_past_limit("late", "H_WIRE:X1Y2Z0I7 H_WIRE:X1Y2Z0I8\n"), ""});
    for (const FIO_HOSTILE_FILE& file : files) {
        SCOPED_TRACE(file.what);
        EXPECT_FALSE(bare.create_mapping_from_file(FIO_PATH(file.path)));
        EXPECT_TRUE(has_debug_line("Failed to read mapping file: " + file.path));
        EXPECT_FALSE(bare.re_element_mapping_exists({DEV_ELEMENT_H_WIRE, 1, 2, 0, 7}));
    }
}

// ---------------------------------------------------------------- remapping routing constraints

using CHOICE = RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE;

// Ownership goes to the wrapper; the returned pointer is for filling and checking the net and must
// not be used after the wrapper is gone.
RCF_INTERFACE_ROUTE_CONSTRAINT_NET* add_net(RCF_INTERFACE_WRAPPER& rcf, const char* name) {
    return rcf.add_net(std::make_unique<RCF_INTERFACE_ROUTE_CONSTRAINT_NET>(name));
}

// Location parameters 0 to 2 are x, y and z, and 3 is the index. The step must have at least one
// choice.
short index_of(const RCF_INTERFACE_ROUTE_CONSTRAINT_NET* net, std::size_t step) {
    return net->get_step(step)->get_choice(0)->get_location_param(3);
}

TEST_F(BakEcoReTest, ApplyEcoRemapsChoices) {
    BAK_ECO_RE_IMPL* eco = create_mapping(
        "H_WIRE:X1Y2Z0I7 H_WIRE:X1Y2Z0I8\n"
        "LCELL:X0Y0Z0I1 LCELL:X0Y0Z0I5\n");
    ASSERT_NE(eco, nullptr);

    RCF_INTERFACE_WRAPPER rcf;
    RCF_INTERFACE_ROUTE_CONSTRAINT_NET* a = add_net(rcf, "a");
    // Has no choice at all, so the walk must pass over this type before it looks for one.
    a->add_step(RCF_STEP_TYPE_ANY_ROUTING);
    a->add_step(RCF_STEP_TYPE_ROUTING_ELEMENT).add_choice(CHOICE(DEV_ELEMENT_H_WIRE, 1, 2, 0, 7));
    // Passed over without asking for its choices, two of them included.
    a->add_step(RCF_STEP_TYPE_DESTINATION)
        .add_choice(CHOICE(DEV_ELEMENT_H_WIRE, 1, 2, 0, 7))
        .add_choice(CHOICE(DEV_ELEMENT_H_WIRE, 1, 2, 0, 7));
    // No mapping exists for this element, so it has to stay as it is and post no message.
    a->add_step(RCF_STEP_TYPE_ROUTING_ELEMENT).add_choice(CHOICE(DEV_ELEMENT_V_WIRE, 9, 9, 0, 9));
    a->add_step(RCF_STEP_TYPE_BRANCH_POINT).add_choice(CHOICE(DEV_ELEMENT_LCELL, 0, 0, 0, 1));
    a->add_step(RCF_STEP_TYPE_ROUTING_ELEMENT).add_choice(CHOICE(DEV_ELEMENT_H_WIRE, 1, 2, 0, 7));
    // A choice of no usable kind ends the net: the mapped step after it stays.
    RCF_INTERFACE_ROUTE_CONSTRAINT_NET* b = add_net(rcf, "b");
    b->add_step(RCF_STEP_TYPE_ROUTING_ELEMENT).add_choice(CHOICE(static_cast<DEV_ELEMENT_ENUM>(0), 1, 2, 0, 7));
    b->add_step(RCF_STEP_TYPE_ROUTING_ELEMENT).add_choice(CHOICE(DEV_ELEMENT_H_WIRE, 1, 2, 0, 7));
    // The next net is walked again.
    RCF_INTERFACE_ROUTE_CONSTRAINT_NET* c = add_net(rcf, "c");
    c->add_step(RCF_STEP_TYPE_ROUTING_ELEMENT).add_choice(CHOICE(DEV_ELEMENT_LCELL, 0, 0, 0, 1));

    // Taken before the call and compared after it: a wrapper made during apply_eco has to be
    // released by the time it returns.
    int const live = live_rcf_wrappers();
    BAK_ECO_RE::get()->apply_eco(rcf);
    EXPECT_EQ(live_rcf_wrappers(), live);

    // Net a goes 7 to 8, then keeps 7 (destination) and 9 (unmapped), then goes 1 to 5 at the
    // branch point and 7 to 8. Net b keeps 7 because its first step ended the walk, and net c goes
    // 1 to 5.
    EXPECT_EQ(index_of(a, 1), 8);
    EXPECT_EQ(a->get_step(2)->get_choice(0)->get_location_param(3), 7);
    EXPECT_EQ(index_of(a, 3), 9);
    EXPECT_EQ(index_of(a, 4), 5);
    EXPECT_EQ(index_of(a, 5), 8);
    EXPECT_EQ(index_of(b, 1), 7);
    EXPECT_EQ(index_of(c, 0), 5);
    const CHOICE* moved = a->get_step(1)->get_choice(0);
    EXPECT_EQ(moved->get_element_type(0), DEV_ELEMENT_H_WIRE);
    EXPECT_EQ(moved->get_location_param(0), 1);
    EXPECT_EQ(moved->get_location_param(1), 2);
    EXPECT_EQ(moved->get_location_param(2), 0);

    // One message per rewritten choice, nets in the order they were added and steps in order
    // within each: three from a, none from b, one from c.
    std::vector<std::string> const expected = {
        "Routing Element parameter changed from H_WIRE:X1Y2Z0I7 to H_WIRE:X1Y2Z0I8",
        "Routing Element parameter changed from LCELL:X0Y0Z0I1 to LCELL:X0Y0Z0I5",
        "Routing Element parameter changed from H_WIRE:X1Y2Z0I7 to H_WIRE:X1Y2Z0I8",
        "Routing Element parameter changed from LCELL:X0Y0Z0I1 to LCELL:X0Y0Z0I5",
    };
    EXPECT_EQ(changed_messages(), expected);
}

TEST_F(BakEcoReTest, ApplyEcoInternalErrors) {
    // Each line changes one thing besides the index: kind, x, y or z. Reading accepts such pairs;
    // they are refused only when a choice is about to be rewritten.
    ASSERT_NE(create_mapping("H_WIRE:X5Y5Z0I1 V_WIRE:X5Y5Z0I1\n"
                             "H_WIRE:X5Y5Z0I2 H_WIRE:X6Y5Z0I2\n"
                             "H_WIRE:X5Y5Z0I3 H_WIRE:X5Y6Z0I3\n"
                             "H_WIRE:X5Y5Z0I4 H_WIRE:X5Y5Z1I4\n"),
              nullptr);
    struct CASE {
        short index;  // of the mapped H_WIRE at X5Y5Z0; 0: a step with two choices; -1: a null net
        const char* text;
        const char* posted;  // the message posted before the error; null: none
    };
    // The mapped indexes run from 1 to 4, which leaves 0 and -1 free to select the two malformed
    // inputs.
    const CASE cases[] = {
        {1, "Source and target routing element is different!", "from H_WIRE:X5Y5Z0I1 to V_WIRE:X5Y5Z0I1"},
        {2, "Source and target X location for routing element is different!",
         "from H_WIRE:X5Y5Z0I2 to H_WIRE:X6Y5Z0I2"},
        {3, "Source and target Y location for routing element is different!",
         "from H_WIRE:X5Y5Z0I3 to H_WIRE:X5Y6Z0I3"},
        {4, "Source and target Z location for routing element is different!",
         "from H_WIRE:X5Y5Z0I4 to H_WIRE:X5Y5Z1I4"},
        {0, "step->get_choices_size() == 1", nullptr},
        {-1, "net", nullptr},
    };
    // Taken once before the loop, so a wrapper left over from one case would make that case and
    // the following ones fail.
    int const live = live_rcf_wrappers();
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.text);
        msg_capture_clear();
        RCF_INTERFACE_WRAPPER rcf;
        RCF_INTERFACE_ROUTE_CONSTRAINT_NET* net = add_net(rcf, "n");
        if (c.index > 0) {
            net->add_step(RCF_STEP_TYPE_ROUTING_ELEMENT).add_choice(CHOICE(DEV_ELEMENT_H_WIRE, 5, 5, 0, c.index));
        } else if (c.index == 0) {
            // The first choice has a mapping, yet no message is expected: the number of choices is
            // checked before anything is looked up.
            net->add_step(RCF_STEP_TYPE_ROUTING_ELEMENT)
                .add_choice(CHOICE(DEV_ELEMENT_H_WIRE, 5, 5, 0, 1))
                .add_choice(CHOICE(DEV_ELEMENT_H_WIRE, 5, 5, 0, 2));
        } else {
            // Net "n" is already in the wrapper without steps and passes unnoticed; the null net
            // after it raises the error.
            rcf.add_net(nullptr);
        }
        MSG_EXPECT_INTERNAL_ERROR_IN(BAK_ECO_RE::get()->apply_eco(rcf), "BAK", c.text, "db/bak/bak_eco_re_impl");
        std::vector<std::string> const posted = changed_messages();
        if (c.posted != nullptr) {
            // Stops before posted[0] is read from an empty list. The message comes before the
            // comparison of the two elements, so it is there even though the rewrite is refused.
            ASSERT_EQ(posted.size(), 1u);
            EXPECT_EQ(posted[0], std::string("Routing Element parameter changed ") + c.posted);
            // In case 2 the mapped x is 6, so a rewrite that went through would show here.
            EXPECT_EQ(net->get_step(0)->get_choice(0)->get_location_param(0), 5);  // not rewritten
        } else {
            EXPECT_TRUE(posted.empty());
        }
        // The library's wrapper is freed on the error path too.
        EXPECT_EQ(live_rcf_wrappers(), live);
    }
}

}  // namespace
