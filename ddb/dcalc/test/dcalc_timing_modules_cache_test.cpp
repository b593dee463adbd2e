// The process-wide timing-model cache: one read per archive across threads,
// failed reads that leave the entry empty, holders of per-corner models,
// debug side data, emptying, and the installed paths of common models.
#include "ddb/dcalc/dcalc_timing_modules_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "ddb/dcalc/dcalc_timing_netlist_mgr.h"
#include "ddb/dcalc/test/dcalc_pdb_test_model.h"
#include "ddb/dcalc/test/dcalc_test_util.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/pdb/test/pdb_archive_test_fixture.h"

namespace {

using namespace dcalc_pdb_test;

// Whether `f` fails with the persistence service's missing-archive error.
template <class F>
bool fails_as_missing(F&& f) {
    try {
        f();
    } catch (const VELMORA_EXCEPTION& e) {
        return e.get_error().is_a<PDB_INVALID_PATH_ERRC>();
    }
    return false;
}

// Runs `f` on another thread: a lock left held by a failed call would block
// it (the entry locks are recursive, so the failing thread itself would not).
template <class F>
void on_other_thread(F&& f) {
    std::thread thread(std::forward<F>(f));
    thread.join();
}

// Archives of the fixture model in the test's folder: the common model
// "common" and corners naming it by path (the caller-path form).
class DcalcModulesCache : public PDB_ARCHIVE_TEST_FIXTURE {
  protected:
    DcalcModulesCache() : PDB_ARCHIVE_TEST_FIXTURE("dcalc_modules_cache_test") {}
    void TearDown() override {
        m_cache->delete_caches_explicitly(false);
        PDB_ARCHIVE_TEST_FIXTURE::TearDown();
    }

    std::string path(const char* name) const { return (m_dir / name).string(); }

    void write_common(const std::string& base) {
        std::unique_ptr<DCALC_TIMING_MODULES> common = make_common_model();
        write_root(base, MODULES_XFR, common.get());
    }
    // A corner whose m_vcc tells which one was read.
    void write_corner(const std::string& base, const std::string& common_name, float vcc = 0.85f) {
        std::unique_ptr<DCALC_TIMING_MODULES> common = make_common_model();
        std::unique_ptr<DCALC_PER_CORNER_TIMING_MODULES> corner = make_corner_model(*common);
        corner->m_common_model_name = common_name;
        corner->m_vcc = vcc;
        write_root(base, CORNER_XFR, corner.get());
    }
    DCALC_PER_CORNER_TIMING_MODULES* get(const std::string& name, const char* debug_name = nullptr) {
        return m_cache->get_model(name.c_str(), false, DEV_FAMILY_INVALID, debug_name, VERSION_DEFAULT);
    }

    // The archives "slow" (a corner), "common" and "db", and a write of one
    // of them again, forgotten by the cache as the manager's writes are:
    // the objects read before stay only with their holders.
    void write_archives() {
        write_common(path("common"));
        write_corner(path("slow"), path("common"), 0.85f);
        m_db = make_timing_database();
        write_root(path("db"), DATABASE_XFR, m_db.get());
    }
    void rewrite(const char* name, float vcc = 0.85f) {
        if (std::string(name) == "slow") write_corner(path("slow"), path("common"), vcc);
        if (std::string(name) == "common") write_common(path("common"));
        if (std::string(name) == "db") write_root(path("db"), DATABASE_XFR, m_db.get());
        m_cache->forget_archive(path(name));
    }
    // How many objects of "slow", "common" and "db" the cache keeps.
    std::vector<std::size_t> kept() {
        return {m_cache->models_kept(path("slow").c_str()), m_cache->common_models_kept(path("common").c_str()),
                m_cache->timing_dbs_kept(path("db").c_str())};
    }
    using KEPT = std::vector<std::size_t>;

    DCALC_TIMING_MODULES_CACHE* m_cache = DCALC_TIMING_MODULES_CACHE::get_instance();
    std::unique_ptr<DCALC_TIMING_DATABASE> m_db;
};

TEST_F(DcalcModulesCache, threads_asking_for_one_key_read_it_once_and_share_the_common_model) {
    write_common(path("common"));
    write_corner(path("slow"), path("common"), 0.85f);
    write_corner(path("fast"), path("common"), 0.95f);

    constexpr int THREADS = 8;
    std::vector<DCALC_PER_CORNER_TIMING_MODULES*> got(THREADS, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] { got[t] = get(path(t % 2 == 0 ? "slow" : "fast")); });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < THREADS; ++t) {
        ASSERT_NE(got[t], nullptr);
        EXPECT_EQ(got[t], got[t % 2]) << "thread " << t << " got a second copy";
    }
    EXPECT_NE(got[0], got[1]);
    EXPECT_FLOAT_EQ(got[0]->m_vcc, 0.85f);
    EXPECT_FLOAT_EQ(got[1]->m_vcc, 0.95f);

    // Both corners are bound to the one common model the cache holds.
    const DCALC_TIMING_MODULES* common =
        m_cache->get_common_model(path("common").c_str(), false, DEV_FAMILY_INVALID, VERSION_DEFAULT);
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(got[0]->get_timing_modules(), common);
    EXPECT_EQ(got[1]->get_timing_modules(), common);
    EXPECT_EQ(common->get_built_model_key(), got[0]->m_common_model_key);

    // Cached objects are not read again: the files may go.
    std::filesystem::remove_all(m_dir);
    EXPECT_EQ(get(path("slow")), got[0]);
    EXPECT_EQ(m_cache->get_common_model(path("common").c_str(), false, DEV_FAMILY_INVALID, VERSION_DEFAULT), common);
}

TEST_F(DcalcModulesCache, a_missing_archive_fails_to_the_caller_and_a_later_call_reads_again) {
    // Missing corner, missing common model of a present corner, missing database.
    EXPECT_TRUE(fails_as_missing([&] { get(path("slow")); }));
    write_corner(path("slow"), path("common"));
    EXPECT_TRUE(fails_as_missing([&] { get(path("slow")); }));
    EXPECT_TRUE(fails_as_missing([&] { m_cache->get_timing_db(path("db").c_str()); }));
    // The folder itself missing.
    EXPECT_TRUE(fails_as_missing([&] { get(path("no_such_folder/slow")); }));

    // Each entry stayed empty and unlocked: another thread reads it now.
    write_common(path("common"));
    std::unique_ptr<DCALC_TIMING_DATABASE> db = make_timing_database();
    write_root(path("db"), DATABASE_XFR, db.get());
    DCALC_PER_CORNER_TIMING_MODULES* corner = nullptr;
    DCALC_TIMING_DATABASE* db_read = nullptr;
    on_other_thread([&] {
        corner = get(path("slow"));
        db_read = m_cache->get_timing_db(path("db").c_str());
    });
    ASSERT_NE(corner, nullptr);
    EXPECT_NE(corner->get_timing_modules(), nullptr);
    ASSERT_NE(db_read, nullptr);
    expect_same_database(*db, *db_read);
    EXPECT_EQ(m_cache->get_timing_db(path("db").c_str()), db_read);
}

// Every get_model takes a reference and delete_model gives one back; the
// model goes with the last, and the common model stays.
TEST_F(DcalcModulesCache, delete_model_frees_a_corner_only_when_its_last_holder_gives_it_back) {
    write_common(path("common"));
    write_corner(path("slow"), path("common"), 0.85f);

    // A name never loaded, or a model the name does not hold: nothing to
    // free, and the entry reads normally later.
    const DCALC_PER_CORNER_TIMING_MODULES stranger;
    m_cache->delete_model(path("slow").c_str(), &stranger);
    on_other_thread([&] { m_cache->delete_model(path("slow").c_str(), &stranger); });

    DCALC_PER_CORNER_TIMING_MODULES* first = get(path("slow"));
    DCALC_TIMING_MODULES* common = first->m_timing_modules;
    first->m_vcc = 7.0f;  // marks the cached object
    common->set_num_net_ids(77);
    EXPECT_EQ(get(path("slow")), first);  // a second holder
    m_cache->delete_model(path("slow").c_str(), &stranger);

    m_cache->delete_model(path("slow").c_str(), first);
    DCALC_PER_CORNER_TIMING_MODULES* still = get(path("slow"));
    EXPECT_EQ(still, first);
    EXPECT_FLOAT_EQ(still->m_vcc, 7.0f) << "the second holder still uses the cached object";
    m_cache->delete_model(path("slow").c_str(), first);
    m_cache->delete_model(path("slow").c_str(), first);  // last reference: freed

    DCALC_PER_CORNER_TIMING_MODULES* reread = get(path("slow"));
    EXPECT_FLOAT_EQ(reread->m_vcc, 0.85f) << "the corner is read from its archive again";
    EXPECT_EQ(reread->m_timing_modules, common) << "the common model is not";
    EXPECT_EQ(common->get_num_net_ids(), 77);
    // More deletes than gets free nothing twice.
    m_cache->delete_model(path("slow").c_str(), reread);
    m_cache->delete_model(path("slow").c_str(), reread);
    EXPECT_FLOAT_EQ(get(path("slow"))->m_vcc, 0.85f);
}

// Lookups that take no lock race with holders giving models back: a model
// still held is never freed, and one given back by all is read again. Half
// the threads look up inside a command, where the common model is found
// without its lock.
TEST_F(DcalcModulesCache, concurrent_gets_and_deletes_never_free_a_held_model) {
    write_common(path("common"));
    write_corner(path("slow"), path("common"), 0.85f);
    DCALC_PER_CORNER_TIMING_MODULES* held = get(path("slow"));
    held->m_vcc = 7.0f;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            std::optional<DCALC_TIMING_MODULES_CACHE::COMMAND_SCOPE> command;
            if (t % 2 == 0) command.emplace();
            for (int i = 0; i < 500; ++i) {
                DCALC_PER_CORNER_TIMING_MODULES* model = get(path("slow"));
                if (model != held || model->m_vcc != 7.0f) ++wrong;
                m_cache->delete_model(path("slow").c_str(), model);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_FLOAT_EQ(held->m_vcc, 7.0f);
    m_cache->delete_model(path("slow").c_str(), held);
    EXPECT_FLOAT_EQ(get(path("slow"))->m_vcc, 0.85f);
}

TEST_F(DcalcModulesCache, emptying_frees_the_corners_alone_or_everything) {
    write_common(path("common"));
    write_corner(path("slow"), path("common"), 0.85f);
    std::unique_ptr<DCALC_TIMING_DATABASE> db = make_timing_database();
    write_root(path("db"), DATABASE_XFR, db.get());
    auto mark = [&] {
        DCALC_PER_CORNER_TIMING_MODULES* corner = get(path("slow"));
        corner->m_vcc = 7.0f;
        corner->m_timing_modules->set_num_net_ids(77);
        m_cache->get_timing_db(path("db").c_str())->m_family = 99;
    };
    mark();
    m_cache->delete_caches_explicitly(true);
    DCALC_PER_CORNER_TIMING_MODULES* corner = get(path("slow"));
    EXPECT_FLOAT_EQ(corner->m_vcc, 0.85f);
    EXPECT_EQ(corner->m_timing_modules->get_num_net_ids(), 77);
    EXPECT_EQ(m_cache->get_timing_db(path("db").c_str())->m_family, 99u);

    mark();
    m_cache->delete_caches_explicitly(false);
    corner = get(path("slow"));
    EXPECT_FLOAT_EQ(corner->m_vcc, 0.85f);
    EXPECT_EQ(corner->m_timing_modules->get_num_net_ids(), make_common_model()->get_num_net_ids());
    EXPECT_EQ(m_cache->get_timing_db(path("db").c_str())->m_family, db->m_family);
}

TEST_F(DcalcModulesCache, debug_side_data_moves_into_the_nets_of_a_model_being_read) {
    write_common(path("common"));
    write_corner(path("slow"), path("common"));
    // The fixture corner has three nets; net 1 holds no details.
    DCALC_DEBUG_DDB debug;
    debug.m_nets_debug = {nullptr, make_net_details(5, false)};
    const std::unique_ptr<DCALC_TIMING_NET_DETAILS> expected(make_net_details(5, false));
    write_root(path("slow_debug"), DEBUG_XFR, &debug);

    const std::string debug_name = path("slow_debug");
    DCALC_PER_CORNER_TIMING_MODULES* corner = get(path("slow"), debug_name.c_str());
    ASSERT_EQ(corner->m_net_manager.m_nets.size(), 3u);
    expect_same_details(expected.get(), corner->m_net_manager.m_nets[1].m_net_details.get());
    EXPECT_NE(corner->m_net_manager.m_nets[0].m_net_details, nullptr);

    // A cached model reads no debug data, named or not.
    const std::string elsewhere = path("no_such_debug");
    EXPECT_EQ(get(path("slow"), elsewhere.c_str()), corner);
}

TEST_F(DcalcModulesCache, debug_side_data_that_does_not_fit_the_model_is_an_internal_error) {
    write_common(path("common"));
    write_corner(path("slow"), path("common"));
    struct CASE {
        const char* what;
        int entries;       // debug entries; the last one holds details
        const char* text;  // the internal error
    } const cases[] = {
        {"beyond the nets", 4, "is_valid_net_id(net_id)"},
        {"a net with details", 3, "!m_net_details"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        DCALC_DEBUG_DDB debug;
        debug.m_nets_debug.assign(c.entries, nullptr);
        debug.m_nets_debug.back() = make_net_details(3, false);
        const std::string debug_name = path(c.what);
        write_root(debug_name, DEBUG_XFR, &debug);
        MSG_EXPECT_INTERNAL_ERROR(get(path("slow"), debug_name.c_str()), "DCALC", c.text);
    }
    // The entry stayed empty: read without debug data now.
    DCALC_PER_CORNER_TIMING_MODULES* corner = nullptr;
    on_other_thread([&] { corner = get(path("slow")); });
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->m_net_manager.m_nets[1].m_net_details, nullptr);
}

// A debug record that gives one net's details to two nets is refused before
// any is moved, and each record is deleted once.
TEST_F(DcalcModulesCache, debug_side_data_naming_one_record_twice_is_refused) {
    write_common(path("common"));
    write_corner(path("slow"), path("common"));
    DCALC_DEBUG_DDB debug;
    DCALC_TIMING_NET_DETAILS* details = make_net_details(3, false);
    debug.m_nets_debug = {details, details};
    write_root(path("twice"), DEBUG_XFR, &debug);
    const std::string debug_name = path("twice");
    MSG_EXPECT_INTERNAL_ERROR(get(path("slow"), debug_name.c_str()), "DCALC", "each net's details given once");
}

// An archive rewritten after its object was read is read again, and so is a
// model whose common archive changed; the objects read before stay alive for
// those that hold them. An unchanged archive keeps its object, and
// forget_archive drops it even then.
TEST_F(DcalcModulesCache, an_archive_rewritten_since_it_was_read_is_read_again) {
    write_common(path("common"));
    write_corner(path("slow"), path("common"), 0.85f);
    std::unique_ptr<DCALC_TIMING_DATABASE> db = make_timing_database();
    write_root(path("db"), DATABASE_XFR, db.get());
    DCALC_PER_CORNER_TIMING_MODULES* first = get(path("slow"));
    const DCALC_TIMING_MODULES* first_common = first->m_timing_modules;
    DCALC_TIMING_DATABASE* first_db = m_cache->get_timing_db(path("db").c_str());
    ASSERT_EQ(get(path("slow")), first);
    m_cache->delete_model(path("slow").c_str(), first);

    write_corner(path("slow"), path("common"), 0.95f);
    DCALC_PER_CORNER_TIMING_MODULES* second = get(path("slow"));
    ASSERT_NE(second, first);
    EXPECT_FLOAT_EQ(second->m_vcc, 0.95f);
    EXPECT_EQ(second->m_timing_modules, first_common) << "the common archive did not change";
    EXPECT_FLOAT_EQ(first->m_vcc, 0.85f) << "the holder of the first read keeps it";

    write_common(path("common"));
    DCALC_PER_CORNER_TIMING_MODULES* third = get(path("slow"));
    const DCALC_TIMING_MODULES* common =
        m_cache->get_common_model(path("common").c_str(), false, DEV_FAMILY_INVALID, VERSION_DEFAULT);
    EXPECT_NE(common, first_common);
    EXPECT_EQ(third->m_timing_modules, common) << "bound to the common model read again";
    EXPECT_EQ(first->m_timing_modules, first_common);

    db->m_family = 99;
    write_root(path("db"), DATABASE_XFR, db.get());
    DCALC_TIMING_DATABASE* second_db = m_cache->get_timing_db(path("db").c_str());
    EXPECT_NE(second_db, first_db);
    EXPECT_EQ(second_db->m_family, 99u);
    EXPECT_EQ(m_cache->get_timing_db(path("db").c_str()), second_db);

    // Unchanged: the same object; forgotten: read again.
    EXPECT_EQ(get(path("slow")), third);
    third->m_vcc = 7.0f;
    m_cache->forget_archive(path("slow"));
    DCALC_PER_CORNER_TIMING_MODULES* fourth = get(path("slow"));
    EXPECT_NE(fourth, third);
    EXPECT_FLOAT_EQ(fourth->m_vcc, 0.95f);
    EXPECT_FLOAT_EQ(third->m_vcc, 7.0f);
    // Each holder gives back the model it got.
    for (DCALC_PER_CORNER_TIMING_MODULES* model : {first, second, third, third, fourth}) {
        m_cache->delete_model(path("slow").c_str(), model);
    }
    EXPECT_FLOAT_EQ(get(path("slow"))->m_vcc, 0.95f);
}

// While a command runs, each archive is looked at once: a file changed during
// the command is seen by the next one (or by a script's command nested in it),
// and what the command writes itself (forget_archive) is read again at once.
TEST_F(DcalcModulesCache, a_command_looks_at_each_archive_once_and_the_next_looks_again) {
    write_common(path("common"));
    write_corner(path("slow"), path("common"), 0.85f);
    std::unique_ptr<DCALC_TIMING_DATABASE> db = make_timing_database();
    write_root(path("db"), DATABASE_XFR, db.get());
    const auto common = [&] {
        return m_cache->get_common_model(path("common").c_str(), false, DEV_FAMILY_INVALID, VERSION_DEFAULT);
    };
    const auto timing_db = [&] { return m_cache->get_timing_db(path("db").c_str()); };
    std::vector<DCALC_PER_CORNER_TIMING_MODULES*> got;
    {
        const DCALC_TIMING_MODULES_CACHE::COMMAND_SCOPE command;
        got.push_back(get(path("slow")));
        const DCALC_TIMING_MODULES* first_common = common();
        const DCALC_TIMING_DATABASE* first_db = timing_db();
        write_corner(path("slow"), path("common"), 0.95f);
        write_common(path("common"));
        db->m_family = 99;
        write_root(path("db"), DATABASE_XFR, db.get());
        got.push_back(get(path("slow")));
        EXPECT_EQ(got.back(), got.front()) << "looked at twice in one command";
        EXPECT_EQ(common(), first_common);
        EXPECT_EQ(timing_db(), first_db);
        {
            const DCALC_TIMING_MODULES_CACHE::COMMAND_SCOPE nested;
            got.push_back(get(path("slow")));
            EXPECT_FLOAT_EQ(got.back()->m_vcc, 0.95f) << "a nested command looks again";
            EXPECT_NE(got.back()->m_timing_modules, first_common);
        }
        write_corner(path("slow"), path("common"), 0.75f);
        m_cache->forget_archive(path("slow"));
        got.push_back(get(path("slow")));
        EXPECT_FLOAT_EQ(got.back()->m_vcc, 0.75f) << "an archive the command wrote is read again";
        write_corner(path("slow"), path("common"), 0.65f);
    }
    {
        const DCALC_TIMING_MODULES_CACHE::COMMAND_SCOPE command;
        got.push_back(get(path("slow")));
        EXPECT_FLOAT_EQ(got.back()->m_vcc, 0.65f) << "the next command looks again";
        EXPECT_EQ(timing_db()->m_family, 99u);
    }
    for (DCALC_PER_CORNER_TIMING_MODULES* model : got) m_cache->delete_model(path("slow").c_str(), model);
    EXPECT_EQ(m_cache->models_kept(path("slow").c_str()), 0u);
}

// A holder gives its model back while another thread forgets the archive and
// reads it again: the reference goes back to the holder's own model, found
// and given back under one hold of the entry, never to the model read since,
// which the other thread holds. The pause holds the give-back between the
// two steps for up to 200 ms, while the other thread runs.
TEST_F(DcalcModulesCache, a_give_back_racing_a_re_read_returns_the_callers_own_model) {
    write_common(path("common"));
    write_corner(path("slow"), path("common"), 0.85f);
    DCALC_PER_CORNER_TIMING_MODULES* mine = get(path("slow"));

    std::mutex mutex;
    std::condition_variable changed;
    bool paused = false;
    bool reread = false;
    DCALC_PER_CORNER_TIMING_MODULES* theirs = nullptr;
    std::thread other([&] {
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return paused; });
        }
        m_cache->forget_archive(path("slow"));
        theirs = get(path("slow"));
        theirs->m_vcc = 7.0f;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            reread = true;
        }
        changed.notify_all();
    });
    m_cache->set_give_back_pause([&] {
        std::unique_lock<std::mutex> lock(mutex);
        paused = true;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::milliseconds(200), [&] { return reread; });
    });
    m_cache->delete_model(path("slow").c_str(), mine);
    m_cache->set_give_back_pause(nullptr);
    other.join();

    DCALC_PER_CORNER_TIMING_MODULES* again = get(path("slow"));
    EXPECT_EQ(again, theirs);
    EXPECT_FLOAT_EQ(again->m_vcc, 7.0f) << "the other thread's model was freed under it";
    EXPECT_EQ(m_cache->models_kept(path("slow").c_str()), 1u) << "the holder's own model was not given back";
    m_cache->delete_model(path("slow").c_str(), again);
    m_cache->delete_model(path("slow").c_str(), theirs);
    EXPECT_EQ(m_cache->models_kept(path("slow").c_str()), 0u);
}

// A netlist manager holds one reference to each model it loaded, however
// often it loads it or the archives change, to the common model bound to it
// and to the timing database it reads, and gives them back when it goes: no
// object of a rewritten archive is kept after it. What nobody holds is freed
// as soon as its archive is written again; what is cached stays cached.
TEST_F(DcalcModulesCache, a_deleted_manager_gives_back_every_model_it_loaded) {
    write_archives();
    const auto load = [&](DCALC_TIMING_NETLIST_MANAGER_IMPL& manager) {
        manager.load_model(path("slow").c_str(), false, nullptr, VERSION_DEFAULT);
    };
    {
        // Loaded, every archive rewritten, then the manager deleted.
        DCALC_TIMING_NETLIST_MANAGER_IMPL manager(DEV_FAMILY_JADEON);
        ASSERT_TRUE(manager.load_timing_db(path("db").c_str()));
        load(manager);
        rewrite("slow", 0.95f);
        rewrite("common");
        rewrite("db");
        EXPECT_EQ(kept(), (KEPT{1, 1, 1})) << "what the manager holds went with its archive";
    }
    EXPECT_EQ(kept(), (KEPT{0, 0, 0})) << "the manager's objects outlived it";
    {
        // Loaded twice, a second manager beside it, the archives rewritten.
        auto manager = std::make_unique<DCALC_TIMING_NETLIST_MANAGER_IMPL>(DEV_FAMILY_JADEON);
        load(*manager);
        load(*manager);
        DCALC_PER_CORNER_TIMING_MODULES* model = manager->get_model("lab_slow_85");
        ASSERT_NE(model, nullptr);
        EXPECT_FLOAT_EQ(model->m_vcc, 0.95f);
        const DCALC_TIMING_MODULES* common = model->m_timing_modules;
        {
            DCALC_TIMING_NETLIST_MANAGER_IMPL other(DEV_FAMILY_JADEON);
            load(other);
            EXPECT_EQ(other.get_model("lab_slow_85"), model);
        }
        EXPECT_EQ(kept(), (KEPT{1, 1, 0})) << "cached without holders";
        rewrite("slow", 0.75f);
        rewrite("common");
        EXPECT_FLOAT_EQ(model->m_vcc, 0.95f) << "the other manager gave back the first one's reference";
        EXPECT_EQ(model->m_timing_modules, common);
        EXPECT_EQ(kept(), (KEPT{1, 1, 0}));
        manager.reset();
    }
    EXPECT_EQ(kept(), (KEPT{0, 0, 0})) << "a reference of the manager was kept";
    // The cache reads the archives as they are now; a common model nobody
    // holds goes when its archive is written again.
    DCALC_PER_CORNER_TIMING_MODULES* now = get(path("slow"));
    EXPECT_FLOAT_EQ(now->m_vcc, 0.75f);
    m_cache->delete_model(path("slow").c_str(), now);
    EXPECT_EQ(kept(), (KEPT{0, 1, 0}));
    rewrite("common");
    EXPECT_EQ(kept(), (KEPT{0, 0, 0}));
}

// A netlist the manager made holds what it reads: the model of its corner
// (and so its common model), the cached database the manager reads, and the
// manager's own database or copy, which its corner points into. The manager
// may go first and the netlist still reads all of it; once both are gone,
// in either order, nothing is held.
TEST_F(DcalcModulesCache, a_netlist_holds_what_it_reads_whichever_goes_first) {
    write_archives();
    // What the netlist reads of its models and corner.
    const auto read = [](const DCALC_TIMING_NETLIST_IMPL& netlist) {
        const DCALC_TIMING_NETLIST_IMPL::CORNER_INFO& corner = netlist.m_corners.at(0);
        return std::vector<std::string>{netlist.get_dcalc_port_name(netlist.get_dcalc_port_id("top/u1/z")),
                                        std::to_string(netlist.get_net_manager(0).m_nets.size()),
                                        std::to_string(corner.m_per_corner_modules->m_vcc),
                                        corner.m_corner->second.m_target_model.cname(),
                                        corner.m_corner->first.m_ip_type.cname()};
    };
    struct CASE {
        const char* name;
        bool cached_db;  // the manager reads "db" and adds its corners to a copy
        bool manager_first;
    } const cases[] = {
        {"own database, manager first", false, true},
        {"own database, netlist first", false, false},
        {"copy of the cached database, manager first", true, true},
        {"copy of the cached database, netlist first", true, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        auto manager = std::make_unique<DCALC_TIMING_NETLIST_MANAGER_IMPL>(DEV_FAMILY_JADEON);
        if (c.cached_db) {
            ASSERT_TRUE(manager->load_timing_db(path("db").c_str()));
        }
        manager->load_model(path("slow").c_str(), false, nullptr, VERSION_DEFAULT);
        std::unique_ptr<DCALC_TIMING_NETLIST_IMPL> netlist =
            manager->generate_netlist(sym("lab"), VERSION_DEFAULT, false);
        ASSERT_EQ(netlist->ncorners(), 1);
        const std::vector<std::string> before = read(*netlist);
        EXPECT_EQ(before[3], "lab_slow_85");
        rewrite("slow", 0.95f);
        rewrite("common");
        rewrite("db");
        const KEPT held{1, 1, c.cached_db ? 1u : 0u};
        EXPECT_EQ(kept(), held);
        if (c.manager_first) {
            manager.reset();
            EXPECT_EQ(kept(), held) << "the netlist holds what the manager held";
            EXPECT_EQ(read(*netlist), before);
            netlist.reset();
        } else {
            netlist.reset();
            EXPECT_EQ(kept(), held) << "the manager holds its own";
            manager.reset();
        }
        EXPECT_EQ(kept(), (KEPT{0, 0, 0})) << "a reference was kept";
        write_archives();
    }
}

// What get_common_model and get_timing_db return is the cache's to free as
// soon as its archive is written again, unless somebody holds it: what
// take_common_model and take_timing_db return stays until it is given back.
TEST_F(DcalcModulesCache, an_object_not_taken_goes_when_its_archive_is_written_again) {
    write_archives();
    ASSERT_NE(m_cache->get_common_model(path("common").c_str(), false, DEV_FAMILY_INVALID, VERSION_DEFAULT), nullptr);
    ASSERT_NE(m_cache->get_timing_db(path("db").c_str()), nullptr);
    EXPECT_EQ(kept(), (KEPT{0, 1, 1}));
    rewrite("common");
    rewrite("db");
    EXPECT_EQ(kept(), (KEPT{0, 0, 0})) << "freed with no holder";

    std::string key;
    const DCALC_TIMING_MODULES* common =
        m_cache->take_common_model(path("common").c_str(), false, DEV_FAMILY_INVALID, VERSION_DEFAULT, key);
    const DCALC_TIMING_DATABASE* db = m_cache->take_timing_db(path("db").c_str());
    ASSERT_NE(common, nullptr);
    ASSERT_NE(db, nullptr);
    rewrite("common");
    rewrite("db");
    EXPECT_EQ(kept(), (KEPT{0, 1, 1})) << "kept for the holder";
    EXPECT_EQ(common->get_sw_atom_type(), "lab");
    EXPECT_EQ(db->m_family, m_db->m_family);
    m_cache->give_back_common_model(key, common);
    m_cache->give_back_timing_db(path("db").c_str(), db);
    EXPECT_EQ(kept(), (KEPT{0, 0, 0}));
}

// ---------------------------------------------------------------- installed paths

int banners() {
    int count = 0;
    for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
        if (line.text.find("Use Jadeon models for Bramble Ridge") != std::string::npos) ++count;
    }
    return count;
}

std::string installed(DEV_FAMILY_ENUM family, const char* model, DCALC_TIMING_DB_VERSION_ENUM version,
                      bool no_override = false) {
    std::string path;
    EXPECT_TRUE(
        DCALC_TIMING_DATABASE::get_default_timing_model_installed_file(family, model, path, no_override, version));
    return path;
}

// Run without the family settings: the override text is empty and
// dcalc_use_jd_models_for_br is on.
TEST_F(DcalcModulesCache, installed_paths_lower_case_the_file_part_and_resolve_the_family) {
    if (!cfg_get_value("dcalc_override_timing_model_family").empty()) GTEST_SKIP() << "runs without family settings";
    const std::filesystem::path folder = m_dir / "Installed";
    std::filesystem::create_directories(folder);
    DCALC_SCOPED_ENV env("DD_DDB_DATA_DIR", folder.string());
    const std::string in = folder.string() + "/";
    cfg_set_value("msg_debug_level_DCALC", "2");
    msg_debug_capture_clear();

    struct CASE {
        DEV_FAMILY_ENUM family;
        DCALC_TIMING_DB_VERSION_ENUM version;
        const char* file;
    } const cases[] = {
        {DEV_FAMILY_WYVERNEL, VERSION_DEFAULT, "ddb_wyvernel_lab_x_model"},
        {DEV_FAMILY_BRAMBLERIDGE, VERSION_FAMILY_OVERRIDE, "ddb_jadeon_lab_x_model"},
        {DEV_FAMILY_BRAMBLERIDGE, VERSION_FAMILY_OVERRIDE, "ddb_jadeon_lab_x_model"},
        {DEV_FAMILY_BRAMBLERIDGE, VERSION_DEFAULT, "ddb_brambleridge_lab_x_model"},
        {DEV_FAMILY_BRAMBLERIDGE, VERSION_HS, "ddb_brambleridge_lab_x_model"},
        {DEV_FAMILY_WYVERNEL_II, VERSION_DEFAULT, "ddb_wyvernel ii_lab_x_model"},
        {DEV_FAMILY_JADEON, VERSION_FAMILY_OVERRIDE, "ddb_jadeon_lab_x_model"},
    };
    for (const CASE& c : cases) EXPECT_EQ(installed(c.family, "Lab_X", c.version), in + c.file) << c.family;
    EXPECT_EQ(banners(), 1) << "the banner is printed the first time only";
    EXPECT_EQ(installed(DEV_FAMILY_BRAMBLERIDGE, "lab", VERSION_FAMILY_OVERRIDE, true),
              in + "ddb_brambleridge_lab_model");
    cfg_clear_value("msg_debug_level_DCALC");

    // Without its data folder, family 50 uses family 15's.
    {
        DCALC_SCOPED_ENV missing("DD_DDB_DATA_DIR", path("missing"));
        EXPECT_EQ(installed(DEV_FAMILY_WYVERNEL_II, "lab", VERSION_DEFAULT),
                  path("missing") + "/ddb_wyvernel_lab_model");
    }
    MSG_EXPECT_INTERNAL_ERROR(installed(DEV_FAMILY_INVALID, "lab", VERSION_DEFAULT), "DCALC",
                              "family_enum != DEV_FAMILY_INVALID");
    MSG_EXPECT_INTERNAL_ERROR(m_cache->get_common_model("lab", true, DEV_FAMILY_INVALID, VERSION_DEFAULT), "DCALC",
                              "family_enum != DEV_FAMILY_INVALID");

    // An installed common model is read from, and cached under, its resolved path.
    write_common(in + "ddb_jadeon_lab_model");
    DCALC_TIMING_MODULES* common =
        m_cache->get_common_model("LAB", true, DEV_FAMILY_BRAMBLERIDGE, VERSION_FAMILY_OVERRIDE);
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(
        m_cache->get_common_model((in + "ddb_jadeon_lab_model").c_str(), false, DEV_FAMILY_INVALID, VERSION_DEFAULT),
        common);
    // A corner naming its common model by model name finds it the same way.
    write_corner(path("slow"), "lab");
    DCALC_PER_CORNER_TIMING_MODULES* corner =
        m_cache->get_model(path("slow").c_str(), true, DEV_FAMILY_JADEON, nullptr, VERSION_DEFAULT);
    EXPECT_EQ(corner->get_timing_modules(), common);

    // Asked for with a family whose common model is missing, the cached
    // corner fails without taking a reference: one delete frees it.
    EXPECT_TRUE(fails_as_missing(
        [&] { m_cache->get_model(path("slow").c_str(), true, DEV_FAMILY_WYVERNEL, nullptr, VERSION_DEFAULT); }));
    corner->m_vcc = 7.0f;
    m_cache->delete_model(path("slow").c_str(), corner);
    EXPECT_FLOAT_EQ(m_cache->get_model(path("slow").c_str(), true, DEV_FAMILY_JADEON, nullptr, VERSION_DEFAULT)->m_vcc,
                    0.85f);
}

// Runs of the test program with the family settings of
// dcalc_modules_cache_settings.cmake, read once when the library loads.
TEST_F(DcalcModulesCache, the_family_override_setting_replaces_the_family_or_warns) {
    const std::string override_text = cfg_get_value("dcalc_override_timing_model_family");
    if (override_text.empty()) GTEST_SKIP() << "runs with a family override setting";
    const std::filesystem::path folder = m_dir / "installed";
    std::filesystem::create_directories(folder);
    DCALC_SCOPED_ENV env("DD_DDB_DATA_DIR", folder.string());
    const std::string in = folder.string() + "/";
    cfg_set_value("msg_debug_level_DCALC", "2");
    msg_debug_capture_clear();
    auto warnings = [] {
        int count = 0;
        for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
            if (line.text.find("Unrecognized family override") != std::string::npos) ++count;
        }
        return count;
    };

    if (DEV_FAMILY_MANAGER::get_family_enum_by_string(override_text) == DEV_FAMILY_JADEON) {
        EXPECT_EQ(installed(DEV_FAMILY_WYVERNEL, "lab", VERSION_DEFAULT), in + "ddb_jadeon_lab_model");
        EXPECT_EQ(installed(DEV_FAMILY_WYVERNEL_II, "lab", VERSION_DEFAULT), in + "ddb_jadeon_lab_model");
        EXPECT_EQ(installed(DEV_FAMILY_WYVERNEL, "lab", VERSION_DEFAULT, true), in + "ddb_wyvernel_lab_model");
        DCALC_SCOPED_ENV missing("DD_DDB_DATA_DIR", path("missing"));
        EXPECT_EQ(installed(DEV_FAMILY_WYVERNEL_II, "lab", VERSION_DEFAULT),
                  path("missing") + "/ddb_wyvernel_lab_model")
            << "family 50 without its folder does not consult the override";
        EXPECT_EQ(warnings(), 0);
    } else {
        // An unknown name (and dcalc_use_jd_models_for_br off): a warning on every call.
        EXPECT_EQ(installed(DEV_FAMILY_BRAMBLERIDGE, "lab", VERSION_FAMILY_OVERRIDE),
                  in + "ddb_brambleridge_lab_model");
        EXPECT_EQ(installed(DEV_FAMILY_WYVERNEL, "lab", VERSION_DEFAULT), in + "ddb_wyvernel_lab_model");
        EXPECT_EQ(warnings(), 2);
        EXPECT_EQ(banners(), 0);
        bool named_jadeon = false;
        for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
            named_jadeon |= line.text == "Warning: Unrecognized family override '" + override_text +
                                             "', expected an existing family with name in format such as Jadeon. "
                                             "Ignoring override.";
        }
        EXPECT_TRUE(named_jadeon);
    }
    cfg_clear_value("msg_debug_level_DCALC");
}

}  // namespace
