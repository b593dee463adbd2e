// Netlists from the netlist manager: single- and multicorner netlists over
// installed models, the version choices, the same netlist from parallel and
// serial corner loading, netlist files naming their corners or only their
// type, and the internal errors of generation and loading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_multicorner_timing_netlist.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_modules_cache.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "ddb/dcalc/dcalc_timing_netlist_mgr.h"
#include "ddb/dcalc/test/dcalc_read_error_test_util.h"
#include "ddb/dcalc/test/dcalc_pdb_test_model.h"
#include "ddb/dcalc/test/dcalc_test_util.h"
#include "platform/msg/msg.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/pdb/test/pdb_archive_test_fixture.h"

namespace {

using namespace dcalc_pdb_test;

// These tests drive the netlist manager through the whole path from installed model archives and a
// timing database to a finished netlist. The fixture builds models and corners in memory with its
// own builder manager and writes them to disk; the managers under test then load them from there.
// Pointers can be compared between managers because the loaded models and the database come from a
// shared cache. Installs and added corners have to come before a test's first use_db call, as the
// database is written only once. Generation, loading and file reading are then checked by pointer
// identity, corner order, exact message text and the manager's list of operating points.
KSYM lab() { return sym("lab"); }

// An operating point of device 3, speed grade C1, 85 degrees, revision A;
// voltages by their device-database numbers, so corner records name them.
DCALC_TIMING_MODEL model_of(std::uint32_t voltage) {
    // Voltage is the one field that varies, so two operating points from this helper are equal
    // exactly when their voltage numbers are. model_of(4) and model_of(3) therefore lead to two
    // distinct database keys even with the same type and version.
    DCALC_TIMING_MODEL m;
    m.m_device = 3;
    m.m_speedgrade = 1;
    m.m_voltage = voltage;
    m.m_temperature = 85;
    m.m_grade_revision = 1;
    return m;
}

// Adds the netlist type and the version to an operating point's fields. Storing a corner and
// looking it up both go through this function, so a field left out here would be missing on both
// sides alike. The version is narrowed to eight bits: 3 and 5 pass unchanged, while a choice value
// such as -1 would turn into 255 and is not meant for a key.
DCALC_TIMING_BLOCK_CORNER_KEY key_of(const DCALC_TIMING_MODEL& m, KSYM type, int version) {
    DCALC_TIMING_BLOCK_CORNER_KEY key;
    key.m_device = m.m_device;
    key.m_speedgrade = m.m_speedgrade;
    key.m_voltage = m.m_voltage;
    key.m_temperature = m.m_temperature;
    key.m_ip_type = type;
    key.m_version = static_cast<std::uint8_t>(version);
    key.m_grade_revision = m.m_grade_revision;
    return key;
}

// Installed models in a fresh data folder, and a timing database archive
// whose corners name them.
class DcalcNetlistGenerate : public DCALC_MODEL_DATA_FIXTURE {
  protected:
    DcalcNetlistGenerate() : DCALC_MODEL_DATA_FIXTURE("dcalc_timing_netlist_generate_test") {}
    void SetUp() override {
        DCALC_MODEL_DATA_FIXTURE::SetUp();
        // The database has to carry the family and list the netlist type besides holding corners.
        // Only lab is listed, which lets the tests use m20k as a type that has no corner.
        m_db.m_family = DEV_FAMILY_JADEON;
        m_db.m_all_netlist_types.insert(lab());
    }

    // Installs the per-corner model `name` with its debug record over the
    // common model `common_name`.
    void install(const std::string& name, const char* common_name = "lab") {
        // The map entry is taken by reference, so a common model is made at the first install
        // under its name and reused by later ones. Two corners installed over "lab" thus point at
        // one common model, while "lab_other" gets a separate one.
        std::unique_ptr<DCALC_TIMING_MODULES>& common = m_commons[common_name];
        if (!common) common = make_common_model();
        // The per-corner model is tied to its common model by the common model's built key, so the
        // common model must exist before this call.
        DCALC_PER_CORNER_TIMING_MODULES* model =
            m_builder.create_timing_model(name.c_str(), common_name, common->get_built_model_key());
        // The fixture takes ownership of the pointer the builder returned; the builder is still
        // used below to install the model by name.
        m_built.emplace_back(model);
        std::unique_ptr<DCALC_PER_CORNER_TIMING_MODULES> made = make_corner_model(*common);
        // The created model keeps its own name and key and receives only the contents of a
        // ready-made corner model. Swapping hands the net data over without a copy, and whatever
        // the new model held before goes away with the temporary at the end of this function.
        std::swap(model->m_net_manager.m_nets, made->m_net_manager.m_nets);
        std::swap(model->m_net_manager.m_net_templates, made->m_net_manager.m_net_templates);
        // Arc data of every module, as every built corner has.
        model->m_per_corner_timing_arcs.swap(made->m_per_corner_timing_arcs);
        model->m_vcc = made->m_vcc;
        // A plain pointer without ownership: m_commons keeps the common model alive. The temporary
        // was built over the same common model, so the swapped data and this pointer belong
        // together.
        model->m_timing_modules = common.get();
        // Comes last because only the name is passed: the nets, arcs, voltage and common model
        // pointer have to be in place by then.
        m_builder.install_model(name.c_str(), true, true);
    }

    // A corner of the database for the operating point, naming `target`.
    void add_corner(const DCALC_TIMING_MODEL& m, const std::string& target, int version = VERSION_DEFAULT) {
        // The target is stored by name alone and is not checked against the installed models. That
        // is how a test can make a corner whose model does not exist, as with lab_missing.
        DCALC_TIMING_BLOCK_CORNER_VALUE value;
        value.m_target_model = sym(target.c_str());
        m_db.m_corners.insert_impl(key_of(m, lab(), version), value);
    }

    // Writes the database once; every manager of the test then shares the
    // cache's copy of it.
    void use_db(DCALC_TIMING_NETLIST_MANAGER_IMPL& mgr) {
        // Corners added after the first call do not reach the file, since later calls skip the
        // writing and load what is already there.
        if (!m_db_written) {
            PDB_ARCHIVE archive;
            archive.open(path("db").c_str());
            DCALC_TIMING_DATABASE* root = &m_db;
            pdb_write_ptr(archive, "", ".ddb", DATABASE_XFR, &root, 32768, 3, CLW_COMPRESSION_NONE);
            archive.close();
            m_db_written = true;
        }
        // A fatal gtest assertion can only be used in a function returning void, so the helper
        // gives back no result and the callers go on using the manager they passed in.
        ASSERT_TRUE(mgr.load_timing_db(path("db").c_str()));
    }

    // The database's corner of the operating point in `mgr`'s database.
    static const DCALC_TIMING_CORNER* corner_of(const DCALC_TIMING_NETLIST_MANAGER_IMPL& mgr,
                                                const DCALC_TIMING_MODEL& m, int version = VERSION_DEFAULT) {
        // Returns the pointer held by the manager's database, so the tests can require that a
        // netlist refers to this very corner and not merely to an equal one. Managers sharing the
        // cached database yield the same pointer for the same key.
        return mgr.get_timing_db()->get_corner(key_of(m, lab(), version));
    }

    std::string write_file(const char* name, const std::string& text) const {
        // The stream is a temporary, destroyed at the end of this statement; the text is therefore
        // flushed and the file closed before the path is returned to a reader. Writing to an
        // existing name replaces its contents.
        std::ofstream(path(name)) << text;
        return path(name);
    }

    DCALC_TIMING_NETLIST_MANAGER_IMPL m_builder{DEV_FAMILY_JADEON};
    std::map<std::string, std::unique_ptr<DCALC_TIMING_MODULES>> m_commons;
    // Declared after m_commons and so destroyed before it: the per-corner models go while the
    // common models they point to still exist.
    std::vector<std::unique_ptr<DCALC_PER_CORNER_TIMING_MODULES>> m_built;
    DCALC_TIMING_DATABASE m_db;
    bool m_db_written = false;
};

// ---------------------------------------------------------------- generation

TEST_F(DcalcNetlistGenerate, corners_sharing_a_common_model_give_one_netlist_and_others_a_multicorner_one) {
    // Voltage 4 comes before 3 on purpose of the order checks below: corners sorted by voltage
    // would swap lab_c0 and lab_c1, so the checks show that the netlist follows the order of the
    // model list.
    const std::vector<DCALC_TIMING_MODEL> models = {model_of(4), model_of(3), model_of(6)};
    install("lab_c0");
    install("lab_c1");
    install("lab_c2", "lab_other");
    add_corner(models[0], "lab_c0");
    add_corner(models[1], "lab_c1");
    add_corner(models[2], "lab_c2");

    {
        SCOPED_TRACE("shared");
        // Only the first two operating points are given to this manager. The database holds the
        // third corner too, and the count of two shows that the netlist takes its corners from the
        // manager's list and not from everything stored.
        const std::vector<DCALC_TIMING_MODEL> shared(models.begin(), models.begin() + 2);
        DCALC_TIMING_NETLIST_MANAGER facade(DEV_FAMILY_JADEON, shared, shared[0]);
        DCALC_TIMING_NETLIST_MANAGER_IMPL& mgr = *facade.get_impl();
        use_db(mgr);
        EXPECT_TRUE(facade.load_timing_corner(lab(), VERSION_DEFAULT));
        std::unique_ptr<DCALC_TIMING_NETLIST> netlist = facade.generate_netlist(lab(), VERSION_DEFAULT);
        // The facade returns the base type, so the cast tells which kind was made: this one for
        // corners over one common model, the multicorner class in the next block.
        auto* single = dynamic_cast<DCALC_TIMING_NETLIST_IMPL*>(netlist.get());
        ASSERT_NE(single, nullptr);
        ASSERT_EQ(single->ncorners(), 2);
        for (int c = 0; c < 2; ++c) {
            const std::string name = "lab_c" + std::to_string(c);
            EXPECT_EQ(single->m_corners[c].m_per_corner_modules, mgr.get_model(name.c_str()));
            EXPECT_EQ(single->m_corners[c].m_corner, corner_of(mgr, shared[c]));
        }
        EXPECT_EQ(single->m_timing_modules, mgr.get_model("lab_c0")->get_timing_modules());
        EXPECT_EQ(single->m_version, VERSION_DEFAULT);
        const DCALC_TIMING_MODULES_INTERFACE modules = facade.get_timing_modules_interface(lab(), VERSION_DEFAULT);
        EXPECT_EQ(modules.m_timing_modules, single->m_timing_modules);
    }
    {
        SCOPED_TRACE("different common models");
        DCALC_TIMING_NETLIST_MANAGER facade(DEV_FAMILY_JADEON, models, models[0]);
        DCALC_TIMING_NETLIST_MANAGER_IMPL& mgr = *facade.get_impl();
        use_db(mgr);
        EXPECT_TRUE(facade.load_timing_corner());
        std::unique_ptr<DCALC_TIMING_NETLIST> netlist = facade.generate_netlist(lab(), VERSION_DEFAULT);
        auto* multi = dynamic_cast<DCALC_MULTICORNER_TIMING_NETLIST*>(netlist.get());
        ASSERT_NE(multi, nullptr);
        ASSERT_EQ(multi->ncorners(), 3);
        // The multicorner netlist as a whole reports the common model of its first corner. Each
        // corner netlist inside it has the common model of its own corner, which is why corner 2,
        // over lab_other, differs from the whole.
        EXPECT_EQ(multi->m_timing_modules, mgr.get_model("lab_c0")->get_timing_modules());
        EXPECT_EQ(multi->get_version(), VERSION_DEFAULT);
        for (int c = 0; c < 3; ++c) {
            const std::string name = "lab_c" + std::to_string(c);
            const DCALC_TIMING_NETLIST_IMPL& corner = *multi->m_corner_netlists[c];
            ASSERT_EQ(corner.ncorners(), 1);
            EXPECT_EQ(corner.m_corners[0].m_per_corner_modules, mgr.get_model(name.c_str()));
            EXPECT_EQ(corner.m_corners[0].m_corner, corner_of(mgr, models[c]));
            EXPECT_EQ(corner.m_timing_modules, mgr.get_model(name.c_str())->get_timing_modules());
        }
        EXPECT_NE(multi->m_corner_netlists[2]->m_timing_modules, multi->m_timing_modules);
    }
}

// A multicorner netlist, whose corner netlists share what the netlist held,
// reads its installed models and the cached database's corners after the
// manager went, and gives them back when it goes.
TEST_F(DcalcNetlistGenerate, a_multicorner_netlist_outlives_its_manager) {
    const std::vector<DCALC_TIMING_MODEL> models = {model_of(4), model_of(3)};
    install("lab_c0");
    install("lab_c1", "lab_other");
    add_corner(models[0], "lab_c0");
    add_corner(models[1], "lab_c1");
    DCALC_TIMING_MODULES_CACHE* cache = DCALC_TIMING_MODULES_CACHE::get_instance();
    std::vector<std::string> files;
    for (const char* name : {"lab_c0", "lab_c1", "lab", "lab_other"}) {
        files.emplace_back();
        // The installed file's path is written into the string just appended, so the entries stay
        // in the order of the names: 0 and 1 are the per-corner models, 2 and 3 the common ones.
        DCALC_TIMING_DATABASE::get_default_timing_model_installed_file(DEV_FAMILY_JADEON, name, files.back(), false,
                                                                       VERSION_DEFAULT);
    }
    const auto kept = [&] {
        // Five counts in a fixed order, two per-corner models, two common models and the database,
        // so that one comparison shows which of them was kept or released.
        return std::vector<std::size_t>{cache->models_kept(files[0].c_str()), cache->models_kept(files[1].c_str()),
                                        cache->common_models_kept(files[2].c_str()),
                                        cache->common_models_kept(files[3].c_str()),
                                        cache->timing_dbs_kept(path("db").c_str())};
    };
    using KEPT = std::vector<std::size_t>;
    // What each corner netlist reads of its model, common model and corner.
    const auto read = [](const DCALC_MULTICORNER_TIMING_NETLIST& netlist) {
        // The values are copied into strings, so the result taken before the manager is destroyed
        // can be compared with a second reading afterwards.
        std::vector<std::string> values;
        for (const auto& corner : netlist.m_corner_netlists) {
            values.push_back(corner->get_dcalc_port_name(corner->get_dcalc_port_id("top/u1/z")));
            values.push_back(std::to_string(corner->get_net_manager(0).m_nets.size()));
            values.push_back(corner->m_corners[0].m_per_corner_modules->m_model_name);
            values.push_back(corner->m_corners[0].m_corner->second.m_target_model.cname());
        }
        return values;
    };

    auto facade = std::make_unique<DCALC_TIMING_NETLIST_MANAGER>(DEV_FAMILY_JADEON, models, models[0]);
    use_db(*facade->get_impl());
    ASSERT_TRUE(facade->load_timing_corner(lab(), VERSION_DEFAULT));
    std::unique_ptr<DCALC_TIMING_NETLIST> netlist = facade->generate_netlist(lab(), VERSION_DEFAULT);
    const auto* multi = dynamic_cast<const DCALC_MULTICORNER_TIMING_NETLIST*>(netlist.get());
    ASSERT_NE(multi, nullptr);
    const std::vector<std::string> before = read(*multi);
    ASSERT_EQ(before.size(), 8u);
    // Each corner adds four values, so index 7 is 1 * 4 + 3: the target model name of the second
    // corner. This ties the list to known data before it serves as the reference.
    EXPECT_EQ(before[7], "lab_c1");

    // Destroys the manager while the netlist lives on; from here on the netlist has to hold its
    // models and the database by itself.
    facade.reset();
    // The database's archive written again: only a holder keeps the one read.
    cache->forget_archive(path("db"));
    EXPECT_EQ(kept(), (KEPT{1, 1, 1, 1, 1})) << "the netlist holds what it reads";
    EXPECT_EQ(read(*multi), before);
    netlist.reset();
    // The two common archives are forgotten before counting, so a count still above zero would
    // come from a holder and not from the cache itself. The database was already forgotten above.
    cache->forget_archive(files[2]);
    cache->forget_archive(files[3]);
    EXPECT_EQ(kept(), (KEPT{0, 0, 0, 0, 0})) << "a reference was kept";
}

// Loading the eight corners of the operating points in parallel files the
// same models as loading them one by one: the netlists are the same.
TEST_F(DcalcNetlistGenerate, parallel_and_serial_corner_loading_give_the_same_netlist) {
    constexpr int CORNERS = 8;
    std::vector<DCALC_TIMING_MODEL> models;
    for (int i = 0; i < CORNERS; ++i) {
        static const std::uint32_t voltages[CORNERS] = {1, 2, 3, 4, 5, 6, 46, 47};
        models.push_back(model_of(voltages[i]));
        // Even indexes go over lab and odd ones over lab_odd, so neighbouring corners differ in
        // their common model and loading them side by side has to pair every corner with the right
        // one.
        install("lab_c" + std::to_string(i), i % 2 == 0 ? "lab" : "lab_odd");
        add_corner(models.back(), "lab_c" + std::to_string(i));
    }
    DCALC_TIMING_NETLIST_MANAGER parallel(DEV_FAMILY_JADEON, models, models[0]);
    DCALC_TIMING_NETLIST_MANAGER serial(DEV_FAMILY_JADEON, models, models[0]);
    use_db(*parallel.get_impl());
    use_db(*serial.get_impl());
    // One call covers all eight corners here, while the loop below hands the other manager a
    // single corner per call in list order.
    EXPECT_TRUE(parallel.load_timing_corner(lab(), VERSION_DEFAULT));
    for (const DCALC_TIMING_MODEL& m : models) {
        ASSERT_TRUE(serial.get_impl()->load_corners({corner_of(*serial.get_impl(), m)}, false));
    }

    // Called on the implementation, generation returns one plain netlist even though the corners
    // have two common models; turning it into a multicorner netlist is a separate step, done by
    // hand further down.
    std::unique_ptr<DCALC_TIMING_NETLIST_IMPL> a = parallel.get_impl()->generate_netlist(lab(), VERSION_DEFAULT, false);
    std::unique_ptr<DCALC_TIMING_NETLIST_IMPL> b = serial.get_impl()->generate_netlist(lab(), VERSION_DEFAULT, false);
    ASSERT_EQ(a->ncorners(), CORNERS);
    ASSERT_EQ(b->ncorners(), CORNERS);
    // Pointer equality holds across the two managers only if both were given the same cached
    // objects, so a corner paired with a wrong model or loaded as a second copy would show here.
    EXPECT_EQ(a->m_timing_modules, b->m_timing_modules);
    for (int c = 0; c < CORNERS; ++c) {
        EXPECT_EQ(a->m_corners[c].m_corner, b->m_corners[c].m_corner) << c;
        EXPECT_EQ(a->m_corners[c].m_per_corner_modules, b->m_corners[c].m_per_corner_modules) << c;
        EXPECT_EQ(a->m_corners[c].m_per_corner_modules->m_model_name, "lab_c" + std::to_string(c));
    }
    // Four of the eight corners sit over another common model than the first. The multicorner
    // netlist is built from exactly this kind of netlist and must keep all eight corners.
    EXPECT_FALSE(a->common_model_is_shared());
    DCALC_MULTICORNER_TIMING_NETLIST multi(*a);
    EXPECT_EQ(multi.ncorners(), CORNERS);
}

// Version -1 takes the highest version the database holds; version 7
// without its corners falls back to the default version only for the
// family whose models another family serves.
TEST_F(DcalcNetlistGenerate, versions_are_chosen_from_the_database) {
    const DCALC_TIMING_MODEL m = model_of(4);
    install("lab_v3");
    install("lab_v5");
    // Both corners belong to the same operating point, and their keys differ in the version alone.
    // Separate target models make the chosen version visible through the model that is used.
    add_corner(m, "lab_v3", 3);
    add_corner(m, "lab_v5", 5);

    // That family's manager reads common models from its own data folder.
    std::filesystem::copy_file(m_dir / "ddb" / "ddb_jadeon_lab_model.ddb",
                               m_dir / "ddb" / "ddb_brambleridge_lab_model.ddb");
    DCALC_TIMING_NETLIST_MANAGER_IMPL mgr(DEV_FAMILY_BRAMBLERIDGE);
    use_db(mgr);
    mgr.set_timing_model(m);
    // Loading any version brings in both models, so the choice of version 5 below is made from the
    // database and does not follow from 5 being the only one loaded.
    mgr.load_timing_corner(VERSION_ANY);
    EXPECT_TRUE(mgr.has_model("lab_v3") && mgr.has_model("lab_v5"));
    const DCALC_TIMING_MODULES_INTERFACE modules =
        mgr.get_timing_modules_interface(lab(), static_cast<DCALC_TIMING_DB_VERSION_ENUM>(-1));
    EXPECT_EQ(modules.m_version, 5);
    EXPECT_EQ(modules.m_timing_modules, mgr.get_model("lab_v5")->get_timing_modules());

    // Version 7 has no corner in the database. For this family the request ends at version 5, the
    // higher of the two stored, and the netlist records the version used, 5, and not the one asked
    // for.
    std::unique_ptr<DCALC_TIMING_NETLIST_IMPL> netlist = mgr.generate_netlist(lab(), VERSION_FAMILY_OVERRIDE, false);
    ASSERT_EQ(netlist->ncorners(), 1);
    EXPECT_EQ(netlist->m_version, 5);
    EXPECT_EQ(netlist->m_corners[0].m_corner, corner_of(mgr, m, 5));

    DCALC_TIMING_NETLIST_MANAGER_IMPL other(DEV_FAMILY_JADEON);
    use_db(other);
    other.set_timing_model(m);
    // The same request on the same database in the other family stops with an error that names the
    // requested version.
    MSG_EXPECT_INTERNAL_ERROR(other.generate_netlist(lab(), VERSION_FAMILY_OVERRIDE, false), "DCALC",
                              "No BCM timing corners found for lab (version: 7)");

    // Some corner of the type, taken at its default version, becomes the
    // only operating point.
    DCALC_TIMING_NETLIST_MANAGER_IMPL any(DEV_FAMILY_JADEON);
    use_db(any);
    const std::vector<DCALC_TIMING_MODEL> before = any.get_timing_model_list();
    // A type without corners gives null and must leave the list of operating points alone; the
    // copy taken beforehand proves it.
    EXPECT_EQ(any.load_any_corner(sym("m20k")), nullptr);
    EXPECT_EQ(any.get_timing_model_list(), before);
    // On success the manager itself changes: its list is replaced by the corner's operating point,
    // that point becomes the current one, and the corner's model is loaded.
    const DCALC_TIMING_CORNER* corner = any.load_any_corner(lab());
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner, corner_of(any, m, 5));
    EXPECT_EQ(any.get_timing_model_list(), std::vector<DCALC_TIMING_MODEL>{m});
    EXPECT_EQ(any.get_current_timing_model(), m);
    EXPECT_TRUE(any.has_model("lab_v5"));
}

// An empty timing-model list needs no corners: the netlist has none.
TEST_F(DcalcNetlistGenerate, a_manager_without_timing_models_makes_a_netlist_without_corners) {
    const DCALC_TIMING_MODEL m = model_of(4);
    install("lab_c0");
    add_corner(m, "lab_c0");
    // The list is empty although a current operating point is given and the database has a corner
    // for it. The zero corners therefore come from the list, and loading with nothing to load
    // still counts as success.
    DCALC_TIMING_NETLIST_MANAGER facade(DEV_FAMILY_JADEON, {}, m);
    use_db(*facade.get_impl());
    EXPECT_TRUE(facade.load_timing_corner());
    std::unique_ptr<DCALC_TIMING_NETLIST> netlist = facade.generate_netlist(lab(), VERSION_DEFAULT);
    ASSERT_NE(dynamic_cast<DCALC_TIMING_NETLIST_IMPL*>(netlist.get()), nullptr);
    EXPECT_EQ(netlist->ncorners(), 0);
}

// The order of the checks matters. The first four run while no model is loaded, the next needs the
// first corner's model, and the last relies on that model being present so that only the second
// corner's model is still to be found.
TEST_F(DcalcNetlistGenerate, generation_stops_on_what_it_cannot_find) {
    const std::vector<DCALC_TIMING_MODEL> models = {model_of(4), model_of(3)};
    install("lab_c0");
    add_corner(models[0], "lab_c0");
    add_corner(models[1], "lab_missing");
    DCALC_TIMING_NETLIST_MANAGER facade(DEV_FAMILY_JADEON, models, models[0]);
    DCALC_TIMING_NETLIST_MANAGER_IMPL& mgr = *facade.get_impl();
    use_db(mgr);

    MSG_EXPECT_INTERNAL_ERROR(mgr.get_timing_modules_interface(KSYM(), VERSION_DEFAULT), "DCALC",
                              "!netlist_type.is_null()");
    // The corner is found in the database, but its model has not been loaded; asking for the
    // interface does not load it and stops instead.
    MSG_EXPECT_INTERNAL_ERROR(mgr.get_timing_modules_interface(lab(), VERSION_DEFAULT), "DCALC",
                              "Model lab_c0 not loaded");
    MSG_EXPECT_INTERNAL_ERROR(mgr.get_timing_modules_interface(sym("m20k"), VERSION_DEFAULT), "DCALC", "corner");
    MSG_EXPECT_INTERNAL_ERROR(mgr.generate_netlist(sym("m20k"), VERSION_DEFAULT, false), "DCALC",
                              "No BCM timing corners found for m20k (version: 8)");

    // Loads just the first corner's model, so the interface can now be had while the second
    // operating point still has none.
    ASSERT_TRUE(mgr.load_corners({corner_of(mgr, models[0])}, false));
    const DCALC_TIMING_MODULES_INTERFACE modules = mgr.get_timing_modules_interface(lab(), VERSION_DEFAULT);
    // One corner is passed for a manager with two operating points, which gives the counts 1 and 2
    // in the message.
    MSG_EXPECT_INTERNAL_ERROR(mgr.generate_netlist(modules, {corner_of(mgr, models[0])}, false), "DCALC",
                              "Corner count mismatch: timing db 1, netlist 2");
    // The missing model is looked for in the installed archives first.
    testing::internal::CaptureStdout();
    // lab_c0 is already loaded, so the single line expected on standard output belongs to
    // lab_missing: the attempt is announced first, and the error follows once the model is not
    // found.
    MSG_EXPECT_INTERNAL_ERROR(mgr.generate_netlist(lab(), VERSION_DEFAULT, false), "DCALC",
                              "MODEL DOES NOT EXIST: lab_missing");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Model lab_missing is not loaded. Attempting to load from timing database\n");
}

// ---------------------------------------------------------------- netlist files

// A saved netlist names its corners: another manager reads them, loads the
// first corner's model at once and the others as it assembles the netlist.
TEST_F(DcalcNetlistGenerate, a_netlist_file_with_corners_rebuilds_the_operating_points) {
    const std::vector<DCALC_TIMING_MODEL> models = {model_of(4), model_of(3)};
    install("lab_c0");
    install("lab_c1");
    add_corner(models[0], "lab_c0");
    add_corner(models[1], "lab_c1");
    DCALC_TIMING_NETLIST_MANAGER writer(DEV_FAMILY_JADEON, models, models[0]);
    use_db(*writer.get_impl());
    writer.load_timing_corner();
    std::unique_ptr<DCALC_TIMING_NETLIST_IMPL> saved =
        writer.get_impl()->generate_netlist(lab(), VERSION_DEFAULT, false);
    const DCALC_PORT_ID in = saved->get_dcalc_port_id("top/in");
    // The pin is registered before saving so that the file has a port record besides its corners;
    // the last check of the test looks for this pin in the netlist read back.
    ASSERT_TRUE(saved->register_pin(in, DCALC_INPUT));
    ASSERT_TRUE(saved->save_netlist(path("saved.txt").c_str()));

    // The reader is given no operating points. Those it has afterwards, their order and the
    // current one come from the file's corner records.
    DCALC_TIMING_NETLIST_MANAGER_IMPL reader(DEV_FAMILY_JADEON);
    use_db(reader);
    testing::internal::CaptureStdout();
    std::unique_ptr<DCALC_TIMING_NETLIST_IMPL> loaded = reader.load_netlist(path("saved.txt").c_str(), false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Model lab_c1 is not loaded. Attempting to load from timing database\n");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(reader.get_timing_model_list(), models);
    EXPECT_EQ(reader.get_current_timing_model(), models[0]);
    ASSERT_EQ(loaded->ncorners(), 2);
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(loaded->m_corners[c].m_corner, corner_of(reader, models[c]));
        EXPECT_EQ(loaded->m_corners[c].m_per_corner_modules->m_model_name, "lab_c" + std::to_string(c));
    }
    EXPECT_TRUE(loaded->m_registered_pins.contains(in)) << "the port records are read";
}

// Without corner records the file fixes no operating points, so the netlist has a common model and
// a version but no corners. Of versions 3 and 5 the manager takes 5 and loads only that model.
TEST_F(DcalcNetlistGenerate, a_netlist_file_with_only_its_type_takes_the_highest_version) {
    const DCALC_TIMING_MODEL m = model_of(4);
    install("lab_v3");
    install("lab_v5");
    add_corner(m, "lab_v3", 3);
    add_corner(m, "lab_v5", 5);
    // The manager starts at voltage 3, for which the database has no corner. Loading the file
    // empties its list and moves the current operating point to voltage 4, that of the corner
    // chosen, so nothing of the starting state may remain.
    DCALC_TIMING_NETLIST_MANAGER facade(DEV_FAMILY_JADEON, {model_of(3)}, model_of(3));
    DCALC_TIMING_NETLIST_MANAGER_IMPL& mgr = *facade.get_impl();
    use_db(mgr);

    std::unique_ptr<DCALC_TIMING_NETLIST_IMPL> netlist =
        mgr.load_netlist(write_file("type.txt", "NETLIST_TYPE,lab\n").c_str(), false);
    ASSERT_NE(netlist, nullptr);
    EXPECT_EQ(netlist->ncorners(), 0);
    EXPECT_EQ(netlist->m_version, 5);
    EXPECT_EQ(netlist->m_timing_modules, mgr.get_model("lab_v5")->get_timing_modules());
    EXPECT_TRUE(mgr.get_timing_model_list().empty());
    EXPECT_EQ(mgr.get_current_timing_model(), m);
    EXPECT_FALSE(mgr.has_model("lab_v3"));
}

TEST_F(DcalcNetlistGenerate, netlist_files_that_cannot_be_used) {
    const DCALC_TIMING_MODEL m = model_of(4);
    install("lab_c0");
    add_corner(m, "lab_c0");
    DCALC_TIMING_NETLIST_MANAGER facade(DEV_FAMILY_JADEON, {m}, m);
    DCALC_TIMING_NETLIST_MANAGER_IMPL& mgr = *facade.get_impl();
    use_db(mgr);

    // A path that cannot be opened is reported and leaves the manager as it was.
    const std::string missing = path("no_such_netlist.txt");
    // Drops messages captured earlier, so the count of one below covers this load alone.
    msg_capture_clear();
    EXPECT_EQ(mgr.load_netlist(missing.c_str(), false), nullptr);
    const auto posted = msg_capture_messages();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].user_text, "Cannot read " + missing + ": can't open file: " + missing);
    EXPECT_EQ(mgr.get_timing_model_list(), std::vector<DCALC_TIMING_MODEL>{m});
    // The list of names starts empty and must stay so: the failed open has loaded no model into
    // the manager.
    std::vector<std::string> names;
    mgr.get_timing_models(names);
    EXPECT_TRUE(names.empty());

    // A file whose records name no corner the database has is its read
    // failure; the manager's models stay as they were.
    // The error names the NETLIST_TYPE record's line (0 without one).
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"PORTS,top/in,IN\n", "0: !default_corner_data.empty()"},
        {"NETLIST_TYPE,m20k\n", "1: default_corner: no corner of the netlist type m20k"},
        {"PORTS,top/in,IN\nNETLIST_TYPE,no_such_type_anywhere\n",
         "2: default_corner: no corner of the netlist type no_such_type_anywhere"},
    };
    // Every case rewrites the same file and uses the same manager, so a failure that changed the
    // list of operating points would show at once or in a later case. In the third case the type
    // is the second record, hence the leading 2 in its error.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string file = write_file("bad.txt", c.text);
        EXPECT_EQ(dcalc_test_read_error([&] { mgr.load_netlist(file.c_str(), false); }),
                  dcalc_test_read_failed(file, c.error));
        EXPECT_EQ(mgr.get_timing_model_list(), std::vector<DCALC_TIMING_MODEL>{m});
    }
    // A malformed corner record is reported as a format error at its own line, 1, and not as a
    // type without corners: reading stops at the record before any corner is looked up.
    const std::string corner = write_file("bad.txt", "CORNER,3,3,850,85,lab\n");
    EXPECT_EQ(dcalc_test_read_error([&] { mgr.load_netlist(corner.c_str(), false); }),
              "Cannot read " + corner + " at line 1: Invalid file format for type (CORNER)");
    EXPECT_EQ(mgr.get_timing_model_list(), std::vector<DCALC_TIMING_MODEL>{m});
}

}  // namespace
