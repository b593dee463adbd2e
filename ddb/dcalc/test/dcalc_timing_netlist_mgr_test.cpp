// The timing netlist manager: filing models and recording their corners, the
// timing database it uses (and the cached one it must not change), model
// archives with their encoder and debug split, installed models, corner
// loading and the facade's count.
#include "ddb/dcalc/dcalc_timing_netlist_mgr.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_timing_modules_cache.h"
#include "ddb/dcalc/test/dcalc_pdb_test_model.h"
#include "ddb/dcalc/test/dcalc_test_util.h"
#include "platform/cfg/cfg.h"
#include "platform/ksym/ksym_modify_namespace_scope.h"
#include "platform/msg/msg_read_error.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/pdb/test/pdb_archive_test_fixture.h"

namespace {

using namespace dcalc_pdb_test;

// Reads the root object stored under `base` and hands the raw pointer that the archive call fills
// to a unique_ptr, so the caller owns the result. `xfr` has to be the transfer function that
// belongs to T. The namespace scope is opened first so that it is in force while `xfr` runs.
// `object` starts as null, which is why callers test the result before they use it.
template <class T>
std::unique_ptr<T> read_root(const std::string& base, PDB_XFR_PTR_FUNC xfr) {
    KSYM_MODIFY_NAMESPACE_SCOPE scope(bcm_namespace());
    PDB_ARCHIVE archive;
    archive.open(base.c_str());
    T* object = nullptr;
    pdb_read_ptr(archive, "", ".ddb", xfr, object);
    archive.close();
    return std::unique_ptr<T>(object);
}

// What the xz stream of an archive file says of its encoder: the check id
// of the stream flags and the LZMA2 dictionary byte of the first block's
// filter (12 is 256 KiB, 24 is 16 MiB); -1 where there is no xz stream.
struct XZ_HEADER {
    // Both fields start at -1, so an early return from read_xz_header leaves whatever was not
    // reached recognisable as unread.
    int check = -1;
    int dict = -1;
};

// Walks the xz container by hand: 12 bytes of stream header (magic, two flag bytes, CRC), then the
// first block header. The magic is searched for, not expected at offset 0, so a stream that begins
// further into the file is found too.
XZ_HEADER read_xz_header(const std::vector<std::uint8_t>& bytes) {
    static const std::uint8_t magic[] = {0xFD, '7', 'z', 'X', 'Z', 0x00};
    const auto at = std::search(bytes.begin(), bytes.end(), std::begin(magic), std::end(magic));
    XZ_HEADER header;
    if (at == bytes.end()) return header;
    std::size_t p = static_cast<std::size_t>(at - bytes.begin());
    // The 12-byte stream header and 16 more bytes of the block header must be present; a shorter
    // rest counts as no stream, with both fields left at -1.
    if (p + 12 + 16 > bytes.size()) return header;
    header.check = bytes[p + 7] & 0x0F;
    std::size_t q = p + 12 + 1;  // the block header, after its size byte
    const std::uint8_t flags = bytes[q++];
    // Steps over one variable-length number: a set top bit means that another byte follows. The
    // bytes 0x80 0x01 are one number, and `q` ends just behind the 0x01.
    const auto skip_number = [&] {
        while ((bytes[q++] & 0x80) != 0) {
        }
    };
    // Bit 0x40 says that a compressed size is stored and bit 0x80 that an uncompressed size is, in
    // that order. Both are optional and stand before the filter entry, so they must be skipped for
    // `q` to land on the filter id.
    if ((flags & 0x40) != 0) skip_number();
    if ((flags & 0x80) != 0) skip_number();
    if (bytes[q] != 0x21 || bytes[q + 1] != 1) return header;  // LZMA2 with one property byte
    // The byte codes the size as (2 | (b & 1)) << (b / 2 + 11): 12 gives 2 << 17, which is 256
    // KiB, and 24 gives 2 << 23, which is 16 MiB.
    header.dict = bytes[q + 2];
    return header;
}

KSYM lab() { return sym("lab"); }

class DcalcTimingNetlistMgr : public DCALC_MODEL_DATA_FIXTURE {
  protected:
    DcalcTimingNetlistMgr() : DCALC_MODEL_DATA_FIXTURE("dcalc_timing_netlist_mgr_test") {}

    // The fixture's common model at path("lab") and its corner at
    // path(`name`), naming the common model by that path.
    void write_model(const char* name, const std::string& common_key = "key-42") {
        std::unique_ptr<DCALC_TIMING_MODULES> common = make_common_model();
        write_root(path("lab"), MODULES_XFR, common.get());
        std::unique_ptr<DCALC_PER_CORNER_TIMING_MODULES> corner = make_corner_model(*common);
        corner->m_common_model_name = path("lab");
        corner->m_common_model_key = common_key;
        write_root(path(name), CORNER_XFR, corner.get());
    }

    // A model being built: filed in `mgr` under `name`, common model "lab";
    // its first net's details are neither high-accuracy nor moded, so a
    // debug save moves them.
    DCALC_PER_CORNER_TIMING_MODULES* build_model(DCALC_TIMING_NETLIST_MANAGER_IMPL& mgr, const char* name) {
        if (!m_common) m_common = make_common_model();
        DCALC_PER_CORNER_TIMING_MODULES* model = mgr.create_timing_model(name, "lab", m_common->get_built_model_key());
        m_built.emplace_back(model);
        std::unique_ptr<DCALC_PER_CORNER_TIMING_MODULES> made = make_corner_model(*m_common);
        std::swap(model->m_net_manager.m_nets, made->m_net_manager.m_nets);
        std::swap(model->m_net_manager.m_net_templates, made->m_net_manager.m_net_templates);
        // Arc data of every module, as every built corner has.
        model->m_per_corner_timing_arcs.swap(made->m_per_corner_timing_arcs);
        model->m_vcc = made->m_vcc;
        model->m_timing_modules = m_common.get();
        // The first net would otherwise be kept out of the debug split; clearing the flag is what
        // makes its details movable, and the debug test relies on it for net 0.
        model->m_net_manager.m_nets[0].m_net_details->m_supports_high_accuracy_net_annotation = false;
        return model;
    }

    // Declared before m_built on purpose of order: members are destroyed in reverse, so the built
    // models go first and their m_timing_modules pointers never outlive the common model.
    std::unique_ptr<DCALC_TIMING_MODULES> m_common;
    std::vector<std::unique_ptr<DCALC_PER_CORNER_TIMING_MODULES>> m_built;
};

// Speed grade and grade revision are the same for every model made here, so two operating points
// differ only by the device, voltage and temperature passed in.
DCALC_TIMING_MODEL model_of(std::uint32_t device, std::uint32_t voltage, std::int32_t temperature) {
    DCALC_TIMING_MODEL m;
    m.m_device = device;
    m.m_speedgrade = 3;
    m.m_voltage = voltage;
    m.m_temperature = temperature;
    m.m_grade_revision = 1;
    return m;
}

// ---------------------------------------------------------------- models and corners

TEST_F(DcalcTimingNetlistMgr, a_loaded_model_is_filed_once_with_one_corner_per_operating_point) {
    write_model("slow");
    const std::vector<DCALC_TIMING_MODEL> models = {model_of(3, 850, 85), model_of(3, 900, 0)};
    DCALC_TIMING_NETLIST_MANAGER facade(DEV_FAMILY_JADEON, models, models[0]);
    DCALC_TIMING_NETLIST_MANAGER_IMPL& mgr = *facade.get_impl();

    // One load files the model once but records a corner for each entry of `models`, here two. The
    // filed name is lab_slow_85, not the file name "slow".
    mgr.load_model(path("slow").c_str(), false, nullptr, VERSION_DEFAULT);
    mgr.load_model(path("slow").c_str(), false, nullptr, VERSION_DEFAULT);  // filed already: no new corners

    DCALC_PER_CORNER_TIMING_MODULES* model = mgr.get_model("lab_slow_85");
    ASSERT_NE(model, nullptr);
    std::vector<std::string> names;
    mgr.get_timing_models(names);
    EXPECT_EQ(names, std::vector<std::string>{"lab_slow_85"});

    const DCALC_TIMING_DATABASE* db = mgr.get_timing_db();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->m_family, std::uint32_t(DEV_FAMILY_JADEON));
    ASSERT_EQ(db->m_corners.size(), 2u);
    // Rebuilds the key each operating point should have been filed under. The device, grade,
    // voltage, temperature and revision come from the point, the version from the load_model
    // argument, and the IP type is the symbol for "lab".
    for (const DCALC_TIMING_MODEL& m : models) {
        DCALC_TIMING_BLOCK_CORNER_KEY key;
        key.m_device = m.m_device;
        key.m_speedgrade = m.m_speedgrade;
        key.m_voltage = m.m_voltage;
        key.m_temperature = m.m_temperature;
        key.m_ip_type = lab();
        key.m_version = VERSION_DEFAULT;
        key.m_grade_revision = m.m_grade_revision;
        const auto it = db->m_corners.find(key);
        ASSERT_NE(it, db->m_corners.end()) << m.m_voltage;
        EXPECT_EQ(it->second.m_target_model, sym("lab_slow_85"));
        EXPECT_EQ(it->second.m_modifiers, nullptr);
    }
    EXPECT_TRUE(db->m_all_netlist_types.contains(lab()));
    // The list is not reduced to distinct versions: both operating points have a VERSION_DEFAULT
    // corner, so the value appears twice.
    EXPECT_EQ(facade.get_all_versions_for_block(lab()),
              (std::vector<DCALC_TIMING_DB_VERSION_ENUM>{VERSION_DEFAULT, VERSION_DEFAULT}));

    write_model("bad", "another-key");
    // A try block is used in place of EXPECT_THROW because the text is checked as well: it must
    // quote both keys, the common model's first.
    try {
        mgr.load_model(path("bad").c_str(), false, nullptr, VERSION_DEFAULT);
        ADD_FAILURE() << "a model of another common key was taken";
    } catch (const MSG_READ_ERROR_EXCEPTION& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr(
                                  "Found discrepancy between current model's common key and the key used to build the "
                                  "common model! Common model key = key-42 and model's common key = another-key: the "
                                  "common model"));
    }
    EXPECT_EQ(mgr.get_model("bad"), nullptr);
}

// The cache's database is shared by every manager: corners a manager adds go
// to its own copy, which it saves.
TEST_F(DcalcTimingNetlistMgr, corners_added_to_a_cached_database_stay_with_the_manager) {
    write_model("slow");
    std::unique_ptr<DCALC_TIMING_DATABASE> written = make_timing_database();
    write_root(path("db"), DATABASE_XFR, written.get());
    // The cache hands out its own object. The pointer is kept to tell by address whether a manager
    // is still using the shared database or has gone over to a copy.
    DCALC_TIMING_DATABASE* cached = DCALC_TIMING_MODULES_CACHE::get_instance()->get_timing_db(path("db").c_str());
    ASSERT_NE(cached, nullptr);

    const std::vector<DCALC_TIMING_MODEL> models = {model_of(3, 850, 85)};
    DCALC_TIMING_NETLIST_MANAGER a(DEV_FAMILY_JADEON, models, models[0]);
    DCALC_TIMING_NETLIST_MANAGER b(DEV_FAMILY_JADEON, models, models[0]);
    ASSERT_TRUE(a.get_impl()->load_timing_db(path("db").c_str()));
    ASSERT_TRUE(b.get_impl()->load_timing_db(path("db").c_str()));
    // Loading alone makes no copy: the manager refers to the cached object until it has a corner
    // to add.
    EXPECT_EQ(a.get_impl()->get_timing_db(), cached);

    // With one operating point in `models` this files a single corner, and that first change is
    // what has to move `a` to a database of its own.
    a.get_impl()->load_model(path("slow").c_str(), false, nullptr, VERSION_DEFAULT);

    const DCALC_TIMING_DATABASE* own = a.get_impl()->get_timing_db();
    EXPECT_NE(own, cached);
    EXPECT_EQ(own->m_corners.size(), 4u);
    // The copy has to bring the modifiers along with the corners; a fresh database holding just
    // the new corner would fail here and in the corner count above.
    EXPECT_EQ(own->m_modifiers.size(), cached->m_modifiers.size());
    EXPECT_TRUE(a.get_all_netlist_types().contains(lab()));
    // The comparison is against `written`, which no manager has touched, so a change that leaked
    // into the cached object would show. Manager `b` must still point to that object.
    expect_same_database(*written, *cached);
    EXPECT_EQ(b.get_impl()->get_timing_db(), cached);

    // Saving must write the manager's copy, not the cached original: the file read back has the
    // four corners, the added one among them.
    ASSERT_TRUE(a.get_impl()->save_timing_db(path("saved").c_str()));
    std::unique_ptr<DCALC_TIMING_DATABASE> saved = read_root<DCALC_TIMING_DATABASE>(path("saved"), DATABASE_XFR);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->m_corners.size(), 4u);
    EXPECT_EQ(saved->m_family, written->m_family);
}

TEST_F(DcalcTimingNetlistMgr, a_timing_database_is_set_once_and_an_unreadable_text_leaves_none) {
    DCALC_TIMING_NETLIST_MANAGER_IMPL mgr(DEV_FAMILY_JADEON);
    // With no database set, installing answers false and must leave the install folder empty.
    EXPECT_FALSE(mgr.install_timing_db());
    EXPECT_TRUE(std::filesystem::is_empty(m_dir / "ddb"));

    // A refused text is the read error; the manager takes no database.
    EXPECT_THROW(mgr.create_timing_db(path("no_such_corners.txt").c_str()), MSG_READ_ERROR_EXCEPTION);
    EXPECT_EQ(mgr.get_timing_db(), nullptr) << "the call can be given again";
    ASSERT_TRUE(mgr.create_timing_db(""));
    ASSERT_NE(mgr.get_timing_db(), nullptr);
    EXPECT_EQ(mgr.get_timing_db()->m_family, std::uint32_t(DEV_FAMILY_JADEON));
    EXPECT_TRUE(mgr.get_timing_db()->m_corners.empty());
    // A persistence failure is posted and answered with false.
    EXPECT_FALSE(mgr.save_timing_db(path("no_such_folder/db").c_str()));

    // Once a database is set, both ways of setting one are internal errors whatever the argument.
    // No "db" file is written in this test, so the second message shows that the check comes
    // before the file is read.
    MSG_EXPECT_INTERNAL_ERROR(mgr.create_timing_db(nullptr), "DCALC", "Timing DB already exists!");
    MSG_EXPECT_INTERNAL_ERROR(mgr.load_timing_db(path("db").c_str()), "DCALC", "Timing DB already exists!");

    // Installed under the database's own family, and read back as that
    // family's installed database.
    ASSERT_TRUE(mgr.install_timing_db());
    EXPECT_TRUE(std::filesystem::exists(m_dir / "ddb" / "ddb_jadeon_timing_corner_db.ddb"));
    DCALC_TIMING_NETLIST_MANAGER facade(DEV_FAMILY_JADEON, {}, DCALC_TIMING_MODEL());
    // Without a path the facade finds the installed file by its own family, so this works only
    // after the install above.
    EXPECT_TRUE(facade.load_timing_db());
    EXPECT_EQ(facade.get_impl()->get_timing_db()->m_family, std::uint32_t(DEV_FAMILY_JADEON));
}

// ---------------------------------------------------------------- archives

TEST_F(DcalcTimingNetlistMgr, archives_take_the_preset_and_dictionary_that_VMSU_RC_selects) {
    DCALC_TIMING_NETLIST_MANAGER_IMPL mgr(DEV_FAMILY_JADEON);
    build_model(mgr, "lab_slow_85");
    // save_timing_db needs a database; an empty one is enough, because just the encoder settings
    // of its archive are looked at.
    ASSERT_TRUE(mgr.create_timing_db(nullptr));
    constexpr int LZMA_CHECK_ID_CRC32 = 1;
    const struct {
        const char* rc;
        int dict;
    } cases[] = {{nullptr, 12}, {"0", 12}, {"yes", 12}, {"1", 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rc == nullptr ? "unset" : c.rc);
        DCALC_SCOPED_ENV rc("VMSU_RC", c.rc);
        // The first flag asks for the common model, written to the last path, and the second for
        // the debug split. Both model archives and the database must follow the same setting,
        // hence the loop over three files.
        mgr.save_model("lab_slow_85", true, false, path("m").c_str(), path("c").c_str());
        ASSERT_TRUE(mgr.save_timing_db(path("db").c_str()));
        for (const char* file : {"m.ddb", "c.ddb", "db.ddb"}) {
            const XZ_HEADER header = read_xz_header(file_bytes(path(file)));
            EXPECT_EQ(header.check, LZMA_CHECK_ID_CRC32) << file;
            EXPECT_EQ(header.dict, c.dict) << file;
        }
        // The settings may change only the compression: whichever dictionary was used, the model
        // read back has to equal the live one.
        std::unique_ptr<DCALC_PER_CORNER_TIMING_MODULES> back =
            read_root<DCALC_PER_CORNER_TIMING_MODULES>(path("m"), CORNER_XFR);
        ASSERT_NE(back, nullptr);
        expect_same_corner_model(*mgr.get_model("lab_slow_85"), *back);
    }

    // Plain models with disable_lzma_compression; the database stays compressed.
    cfg_set_value("disable_lzma_compression", "on");
    mgr.save_model("lab_slow_85", false, false, path("plain").c_str(), nullptr);
    ASSERT_TRUE(mgr.save_timing_db(path("db").c_str()));
    // A check of -1 means that no xz magic was found in the file at all, so the model was stored
    // without an xz stream, while the database still has one with the small dictionary.
    EXPECT_EQ(read_xz_header(file_bytes(path("plain.ddb"))).check, -1);
    EXPECT_EQ(read_xz_header(file_bytes(path("db.ddb"))).dict, 12);
    std::unique_ptr<DCALC_PER_CORNER_TIMING_MODULES> plain =
        read_root<DCALC_PER_CORNER_TIMING_MODULES>(path("plain"), CORNER_XFR);
    ASSERT_NE(plain, nullptr);
    expect_same_corner_model(*mgr.get_model("lab_slow_85"), *plain);
}

// A debug save leaves the moved details out of the model archive, writes
// them to the debug archive and gives them back to the live model, so the
// install that follows writes the same archives again.
TEST_F(DcalcTimingNetlistMgr, a_debug_save_splits_the_archives_and_keeps_the_live_model_whole) {
    DCALC_TIMING_NETLIST_MANAGER_IMPL mgr(DEV_FAMILY_JADEON);
    DCALC_PER_CORNER_TIMING_MODULES* model = build_model(mgr, "lab_slow_85");
    // Addresses of the live details, taken before any save. expect_whole compares against them, so
    // a save has to give back the very same objects; equal copies would fail.
    std::vector<const DCALC_TIMING_NET_DETAILS*> details;
    for (const DCALC_TIMING_NET& net : model->m_net_manager.m_nets) details.push_back(net.m_net_details.get());
    ASSERT_EQ(details.size(), 3u);
    // The three nets cover the three cases: net 0 has movable details, net 1 has none, and net 2
    // has moded details that stay in the model.
    ASSERT_TRUE(details[0] != nullptr && details[1] == nullptr && details[2] != nullptr);

    // Reads both archives and checks that each detail is in exactly one of them. The debug record
    // has one slot per net at the net's own index, null where nothing was moved. The node count is
    // compared with the live net 0, so its details must already be back in the model.
    const auto expect_split = [&](const std::string& model_base, const std::string& debug_base) {
        std::unique_ptr<DCALC_PER_CORNER_TIMING_MODULES> stored =
            read_root<DCALC_PER_CORNER_TIMING_MODULES>(model_base, CORNER_XFR);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->m_net_manager.m_nets[0].m_net_details, nullptr);
        EXPECT_NE(stored->m_net_manager.m_nets[2].m_net_details, nullptr) << "moded details stay";
        std::unique_ptr<DCALC_DEBUG_DDB> record = read_root<DCALC_DEBUG_DDB>(debug_base, DEBUG_XFR);
        ASSERT_NE(record, nullptr);
        ASSERT_EQ(record->m_nets_debug.size(), 3u);
        ASSERT_NE(record->m_nets_debug[0], nullptr);
        EXPECT_EQ(record->m_nets_debug[0]->m_nodes.size(), details[0]->m_nodes.size());
        EXPECT_EQ(record->m_nets_debug[1], nullptr);
        EXPECT_EQ(record->m_nets_debug[2], nullptr);
    };
    const auto expect_whole = [&] {
        for (std::size_t i = 0; i < details.size(); ++i) {
            EXPECT_EQ(model->m_net_manager.m_nets[i].m_net_details.get(), details[i]) << i;
        }
    };

    // The control case: without the debug flag the same details stay in the model archive and no
    // debug file appears.
    mgr.save_model("lab_slow_85", false, false, path("nodebug").c_str(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(path("nodebug_debug.ddb")));
    EXPECT_NE(
        read_root<DCALC_PER_CORNER_TIMING_MODULES>(path("nodebug"), CORNER_XFR)->m_net_manager.m_nets[0].m_net_details,
        nullptr);

    // The debug archive takes its name from the model path with "_debug" added.
    mgr.save_model("lab_slow_85", false, true, path("saved").c_str(), nullptr);
    expect_split(path("saved"), path("saved_debug"));
    expect_whole();

    // Runs on the model that was just split and restored. If the save had lost net 0's details,
    // the debug archive written here would have nothing in slot 0. Debug archives are installed in
    // a folder of their own, ddb_debug.
    mgr.install_model("lab_slow_85", true, true);
    const std::filesystem::path ddb = m_dir / "ddb";
    EXPECT_TRUE(std::filesystem::exists(ddb / "ddb_jadeon_lab_model.ddb"));
    expect_split((ddb / "ddb_jadeon_lab_slow_85_model").string(),
                 (m_dir / "ddb_debug" / "ddb_jadeon_lab_slow_85_model_debug").string());
    expect_whole();

    // Another manager reads the installed model with its debug record merged.
    DCALC_TIMING_NETLIST_MANAGER_IMPL reader(DEV_FAMILY_JADEON);
    // A model that is not installed is an ordinary false, not an error, and must leave no entry
    // under its name.
    EXPECT_FALSE(reader.load_installed_model("lab_fast_85", false));
    EXPECT_FALSE(reader.has_model("lab_fast_85"));
    ASSERT_TRUE(reader.load_installed_model("lab_slow_85", true));
    const DCALC_PER_CORNER_TIMING_MODULES* loaded = reader.get_model("lab_slow_85");
    ASSERT_NE(loaded, nullptr);
    // The installed model archive holds null for net 0, as expect_split showed, so details found
    // here can only have come from the debug archive.
    EXPECT_NE(loaded->m_net_manager.m_nets[0].m_net_details, nullptr);
    // No database was created for `reader`, so the load itself must have left one, with no corners
    // in it.
    EXPECT_TRUE(reader.get_timing_db()->m_corners.empty()) << "installed loads record no corners";

    // The two preconditions are opposite: saving needs a filed model, while creating needs a name
    // not yet taken.
    MSG_EXPECT_INTERNAL_ERROR(mgr.save_model("lab_fast_85", false, false, nullptr, nullptr), "DCALC",
                              "has_model(model_name)");
    MSG_EXPECT_INTERNAL_ERROR(mgr.create_timing_model("lab_slow_85", "lab", "key-42"), "DCALC",
                              "!has_model(model_name)");
}

// An archive whose stream and settings equal those of one written before is
// a copy of that file, so its bytes are the encoder's own: install after save
// gives what install alone gives. A model changed since, or a saved file
// removed or changed since, is compressed anew.
TEST_F(DcalcTimingNetlistMgr, install_after_save_writes_the_bytes_the_encoder_writes) {
    DCALC_TIMING_NETLIST_MANAGER_IMPL mgr(DEV_FAMILY_JADEON);
    DCALC_PER_CORNER_TIMING_MODULES* model = build_model(mgr, "lab_slow_85");
    const DCALC_MODEL_ARCHIVE_ENCODER encoder;
    // Gives the reference bytes by running the encoder directly on an object, past the manager and
    // any copying it does. Each call writes the same reference file again, so the bytes are
    // returned and not the path.
    const auto encoded = [&](PDB_XFR_PTR_FUNC xfr, const void* object) {
        PDB_ARCHIVE archive;
        archive.open(path("reference").c_str());
        pdb_write_ptr_liblzma(archive, "", ".ddb", xfr, object, encoder.options());
        archive.close();
        return file_bytes(path("reference.ddb"));
    };
    const std::filesystem::path ddb = m_dir / "ddb";
    const std::string installed = (ddb / "ddb_jadeon_lab_slow_85_model.ddb").string();
    const std::string installed_common = (ddb / "ddb_jadeon_lab_model.ddb").string();
    const std::string installed_debug = (m_dir / "ddb_debug" / "ddb_jadeon_lab_slow_85_model_debug.ddb").string();

    mgr.save_model("lab_slow_85", true, true, path("s").c_str(), path("s_common").c_str());
    mgr.install_model("lab_slow_85", true, true);
    const std::vector<std::uint8_t> common_bytes = encoded(MODULES_XFR, m_common.get());
    EXPECT_EQ(file_bytes(path("s_common.ddb")), common_bytes);
    EXPECT_EQ(file_bytes(installed_common), common_bytes);
    EXPECT_EQ(file_bytes(installed_debug), file_bytes(path("s_debug.ddb")));
    // Guards the comparison above, which two empty results would also satisfy.
    EXPECT_FALSE(file_bytes(installed_debug).empty());
    // The model without debug details moved out: the reference is a plain save.
    mgr.save_model("lab_slow_85", false, false, path("whole").c_str(), nullptr);
    // The saved whole.ddb has the same content and settings, so it can serve as the source of a
    // copy; either way the bytes must be the encoder's.
    mgr.install_model("lab_slow_85", false, false);
    const std::vector<std::uint8_t> whole = encoded(CORNER_XFR, model);
    EXPECT_EQ(file_bytes(path("whole.ddb")), whole);
    EXPECT_EQ(file_bytes(installed), whole);

    // Changed between save and install.
    mgr.save_model("lab_slow_85", false, false, path("s").c_str(), nullptr);
    // The old value is kept so that it can be put back exactly; subtracting 0.125f again might not
    // give the same bits, and the last comparison needs identical content.
    const float vcc = model->m_vcc;
    model->m_vcc = vcc + 0.125f;
    // The model differs by one float from what was saved, so a copy of s.ddb would be wrong. The
    // install also overwrites the installed file, the remaining one with the first content.
    mgr.install_model("lab_slow_85", false, false);
    const std::vector<std::uint8_t> changed = encoded(CORNER_XFR, model);
    EXPECT_NE(changed, whole);
    EXPECT_EQ(file_bytes(installed), changed);

    // Every file written with the first content is removed, or changed
    // without changing its size, before the install.
    model->m_vcc = vcc;
    std::filesystem::remove(path("whole.ddb"));
    std::vector<std::uint8_t> damaged = file_bytes(path("s.ddb"));
    // XOR with a nonzero value is certain to change the byte, and the length stays the same, so
    // comparing file sizes alone would not notice the damage.
    damaged[damaged.size() / 2] ^= 0x5A;
    set_file_bytes(path("s.ddb"), damaged);
    mgr.install_model("lab_slow_85", false, false);
    // With no intact file left to copy, the result must come from a new compression, and that
    // gives the same bytes as the first one.
    EXPECT_EQ(file_bytes(installed), whole);
}

// ---------------------------------------------------------------- corners and facade

TEST_F(DcalcTimingNetlistMgr, load_corners_files_the_same_models_serially_and_in_parallel) {
    constexpr int CORNERS = 8;
    DCALC_TIMING_NETLIST_MANAGER_IMPL builder(DEV_FAMILY_JADEON);
    DCALC_TIMING_DATABASE db;
    for (int i = 0; i < CORNERS; ++i) {
        const std::string name = "lab_c" + std::to_string(i);
        build_model(builder, name.c_str());
        // The common model is installed with the first corner only, since all eight share it.
        builder.install_model(name.c_str(), i == 0, false);
        DCALC_TIMING_BLOCK_CORNER_KEY key;
        key.m_device = 3;
        // The voltage is the loop index, which keeps the eight keys distinct; device, IP type and
        // version are the same for all.
        key.m_voltage = static_cast<std::uint32_t>(i);
        key.m_ip_type = lab();
        key.m_version = VERSION_DEFAULT;
        DCALC_TIMING_BLOCK_CORNER_VALUE value;
        value.m_target_model = sym(name.c_str());
        db.m_corners.insert_impl(key, value);
    }
    std::vector<const DCALC_TIMING_CORNER*> corners;
    // The pointers refer to entries inside `db`, so it must stay alive and unchanged until the
    // last load_corners call.
    for (const DCALC_TIMING_CORNER& corner : db.m_corners) corners.push_back(&corner);

    DCALC_TIMING_NETLIST_MANAGER_IMPL parallel(DEV_FAMILY_JADEON), serial(DEV_FAMILY_JADEON);
    ASSERT_TRUE(parallel.create_timing_db(nullptr));
    ASSERT_TRUE(serial.create_timing_db(nullptr));
    // An empty list is a success with nothing to load.
    EXPECT_TRUE(parallel.load_corners({}, false));
    // One manager gets all eight corners in a single call, the other gets one corner per call;
    // both must end with the same models.
    EXPECT_TRUE(parallel.load_corners(corners, false));
    for (const DCALC_TIMING_CORNER* corner : corners) EXPECT_TRUE(serial.load_corners({corner}, false));

    std::vector<std::string> a, b;
    parallel.get_timing_models(a);
    serial.get_timing_models(b);
    // Sorted before comparing, so the test does not depend on the order in which the models were
    // filed.
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    ASSERT_EQ(a.size(), std::size_t(CORNERS));
    EXPECT_EQ(a, b);
    for (const std::string& name : a) {
        ASSERT_NE(parallel.get_model(name.c_str()), nullptr);
        // Equal addresses, not just equal contents: two managers that load the same installed
        // model share one object.
        EXPECT_EQ(parallel.get_model(name.c_str()), serial.get_model(name.c_str()));
        EXPECT_EQ(parallel.get_model(name.c_str())->get_timing_modules(),
                  parallel.get_model(a[0].c_str())->get_timing_modules())
            << "one common model";
    }
}

TEST_F(DcalcTimingNetlistMgr, the_facade_counts_managers_and_searches_its_current_model_alone) {
    const DCALC_TIMING_MODEL current = model_of(3, 850, 85);
    DCALC_TIMING_DATABASE written;
    written.m_family = DEV_FAMILY_JADEON;
    // Two corners for one operating point: one for device 3 with its revision, and one with device
    // 0 and revision 0. The lookup further down must return both, so the zero entry also applies
    // to device 3.
    for (const auto& [device, version] : {std::pair{3u, 3}, std::pair{0u, 5}}) {
        DCALC_TIMING_BLOCK_CORNER_KEY key;
        key.m_device = device;
        key.m_speedgrade = current.m_speedgrade;
        key.m_voltage = current.m_voltage;
        key.m_temperature = current.m_temperature;
        key.m_ip_type = lab();
        key.m_version = static_cast<std::uint8_t>(version);
        key.m_grade_revision = device == 0 ? 0 : current.m_grade_revision;
        written.m_corners.insert_impl(key, DCALC_TIMING_BLOCK_CORNER_VALUE());
    }
    write_root(path("db"), DATABASE_XFR, &written);

    // Counts are compared with this starting value, so managers that exist elsewhere in the
    // process do not disturb the test.
    const int before = DCALC_TIMING_NETLIST_MANAGER::get_manager_count();
    {
        // The model list is empty and only the current model is given, so the version search below
        // has nothing but that operating point to go by.
        DCALC_TIMING_NETLIST_MANAGER facade(DEV_FAMILY_JADEON, {}, current);
        EXPECT_EQ(DCALC_TIMING_NETLIST_MANAGER::get_manager_count(), before + 1);
        EXPECT_TRUE(facade.get_impl()->get_timing_model_list().empty());
        EXPECT_EQ(facade.get_impl()->get_current_timing_model(), current);
        ASSERT_TRUE(facade.get_impl()->load_timing_db(path("db").c_str()));
        EXPECT_EQ(facade.get_all_versions_for_block(lab()),
                  (std::vector<DCALC_TIMING_DB_VERSION_ENUM>{VERSION_HSSI_HV, VERSION_HSSI_LV}));
        EXPECT_TRUE(facade.get_all_versions_for_block(sym("m20k")).empty());
        // The expected message names exactly 1 instance, which holds only if no other manager was
        // alive before the facade.
        if (before == 0) {
            MSG_EXPECT_INTERNAL_ERROR(DCALC_TIMING_NETLIST_MANAGER::unload_cell_models(false), "DCALC",
                                      "Attempting to unload all timing models while 1 DCALC_TIMING_MANAGER "
                                      "instances still exist!");
        }
    }
    // Leaving the block destroyed the facade, and its destructor must have taken it off the count.
    EXPECT_EQ(DCALC_TIMING_NETLIST_MANAGER::get_manager_count(), before);
}

}  // namespace
