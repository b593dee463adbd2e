// The process-wide timing-model cache and its loader: file names, sharing
// and release of models, the persistence policy, the estimator's families,
// missing and unusable model files, and the fake model.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "ddb/dspf/dspf_delay_corner_manager.h"
#include "ddb/dspf/dspf_route_info_manager.h"
#include "ddb/dspf/test/dspf_delay_test_builder.h"
#include "ddb/fdi/fdi_delay_estimator_interface.h"
#include "ddb/fdi/fdi_fake_timing_model.h"
#include "ddb/fdi/test/fdi_fake_pti_callback.h"
#include "ddb/fdi/test/fdi_loader_test_util.h"
#include "platform/cmp/cmp_facade.h"
#include "platform/dev/dev_operating_conditions.h"
#include "platform/fac/kcu_facade_util.h"
#include "platform/khd/cdb_chip_db_entry.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/msg/velmora_error.h"

#define FDI_EXPECT_INTERNAL_ERROR(statement, text) MSG_EXPECT_INTERNAL_ERROR(statement, "FDI_DATA", text)

namespace {

using MODEL_PTR = std::shared_ptr<const FDI_TIMING_MODEL>;

TEST(FdiLoader, FileDetailsNameTheModelFileInTheDeviceFolder) {
    FDI_LOADER_SETUP s;
    EXPECT_EQ(s.prefix, s.folder.dir.at("syn_w100"));
    EXPECT_EQ(s.suffix, "c6_vidl_100_fdi");
    const auto short_form = FDI_TIMING_MODEL::get_fdi_file_details(s.device, DAT_SLOW_MODEL, s.corner, false, "");
    EXPECT_EQ(short_form.first, "syn_w100");
    EXPECT_EQ(short_form.second, "c6_vidl_100");

    FDI_EXPECT_INTERNAL_ERROR(
        FDI_TIMING_MODEL::get_fdi_file_details(DEV_DEVICE_INVALID, DAT_SLOW_MODEL, s.corner, true, "_fdi"),
        "::dstr_is_valid_dev_device_enum(device)");
    FDI_EXPECT_INTERNAL_ERROR(
        FDI_TIMING_MODEL::get_fdi_file_details(s.device, DAT_SLOW_MODEL, DEV_TIMING_MODEL_INVALID, true, "_fdi"),
        "::dstr_is_valid_dev_timing_model_enum(timing_model)");
    for (const int kind : {-1, 4})
        FDI_EXPECT_INTERNAL_ERROR(FDI_TIMING_MODEL::get_fdi_file_details(s.device, static_cast<dat_timing_models>(kind),
                                                                         s.corner, true, "_fdi"),
                                  "timing_model_type >= DAT_MODEL_BEGIN && timing_model_type < DAT_MODEL_END");
}

// A part whose speed grade carries a transceiver grade ("-2_H3", user string
// "2_H3") names its model file without it: the writer and the loader agree.
TEST(FdiLoader, TransceiverGradeLeavesTheCornerSuffix) {
    FDI_LOADER_SETUP s;
    s.test.device.get_basic_info()->set_part_for_test(DEV_PART_SYN_W100_H1);
    EXPECT_EQ(DMGR_UTILITY::get_speed_grade_timing_model_string(DAT_SLOW_MODEL, s.corner, false), "-2_H3_VIDL_100");
    const auto details = FDI_TIMING_MODEL::get_fdi_file_details(s.device, DAT_SLOW_MODEL, s.corner, true, "_fdi");
    EXPECT_EQ(details.first, s.prefix);
    EXPECT_EQ(details.second, "-2_vidl_100_fdi");
    s.write_model();
    EXPECT_TRUE(std::filesystem::is_regular_file(details.first + "-2_vidl_100_fdi.ddb"));
    EXPECT_FALSE(std::filesystem::exists(s.file()));
    bool real = false;
    EXPECT_NE(s.get(false, false, &real), nullptr);
    EXPECT_TRUE(real);
}

// One key, one object, one read; a new read once the last consumer lets go.
TEST(FdiLoader, SameKeySharesOneModelUntilTheLastConsumerLetsGo) {
    FDI_LOADER_SETUP s;
    s.write_model();
    bool real = false;
    bool full = false;
    MODEL_PTR first = s.get(false, false, &real, &full);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(real);
    EXPECT_TRUE(full);
    EXPECT_FALSE(first->is_delay_estimator_loaded());  // family 15: no estimator
    EXPECT_NE(dynamic_cast<const FDI_TIMING_MODEL_BODY*>(first.get()), nullptr);

    // The file is gone, yet the second consumer gets the same object.
    std::filesystem::rename(s.file(), s.file() + ".away");
    MODEL_PTR second = s.get();
    EXPECT_EQ(second, first);
    // ddb_load_only is not honoured without the estimator: the same key.
    EXPECT_EQ(s.get(false, true), first);
    bool estimator = true;
    EXPECT_TRUE(FDI_TIMING_MODEL::is_fdi_loaded(&estimator));
    EXPECT_FALSE(estimator);

    // Not persistent: gone with its consumers, then read again.
    const std::weak_ptr<const FDI_TIMING_MODEL> watch = first;
    first.reset();
    second.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(FDI_TIMING_MODEL::is_fdi_loaded(nullptr));
    {
        FDI_SETTING raise("fdi_do_not_ie_on_missing_file", "on");
        EXPECT_THROW(s.get(), VELMORA_EXCEPTION);  // a new read was tried
    }
    std::filesystem::rename(s.file() + ".away", s.file());
    MODEL_PTR third = s.get();
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(third->is_ddb_fully_sampled());
}

// Whether a load-only request has a key of its own follows the current
// device, also after a device with the delay estimator asked first.
TEST(FdiLoader, LoadOnlyKeyFollowsTheCurrentDevice) {
    {
        FDI_LOADER_SETUP with_estimator(DEV_DEVICE_SYN_B200);
        FDI_SETTING fake("fdi_fake_model_on_missing_file", "on");
        ASSERT_NE(with_estimator.get(false, true), nullptr);
    }
    FDI_LOADER_SETUP s;  // family 15: no estimator
    s.write_model();
    MODEL_PTR first = s.get();
    ASSERT_NE(first, nullptr);
    std::filesystem::rename(s.file(), s.file() + ".away");
    EXPECT_EQ(s.get(false, true), first);
}

TEST(FdiLoader, PersistentModelsStayUntilUnloaded) {
    FDI_LOADER_SETUP s;
    s.write_model();
    std::weak_ptr<const FDI_TIMING_MODEL> watch = s.get(true);
    EXPECT_FALSE(watch.expired());
    EXPECT_TRUE(FDI_TIMING_MODEL::is_fdi_loaded(nullptr));
    // Reuse does not change the persistent reference, whatever it asks.
    EXPECT_EQ(s.get(false), watch.lock());
    EXPECT_FALSE(watch.expired());

    // A held model survives its unload until the holder lets go.
    MODEL_PTR held = watch.lock();
    FDI_TIMING_MODEL::fdi_allow_timing_model_unload(s.device, DAT_SLOW_MODEL, s.corner, false, false);
    EXPECT_FALSE(watch.expired());
    held.reset();
    EXPECT_TRUE(watch.expired());

    // Unloading every model drops every persistent reference; a key never
    // loaded changes nothing.
    watch = s.get(true);
    FDI_TIMING_MODEL::fdi_allow_timing_model_unload(s.device, DAT_FAST_MODEL, s.corner, false, false);
    EXPECT_FALSE(watch.expired());
    FDI_TIMING_MODEL::fdi_allow_timing_model_unload(DEV_DEVICE_INVALID, DAT_INVALID_MODEL, DEV_TIMING_MODEL_INVALID,
                                                    false, false);
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(FDI_TIMING_MODEL::is_fdi_loaded(nullptr));
}

// The preload keeps the slow corner's model loaded; without its file it
// loads nothing.
TEST(FdiLoader, PreloadOfTheDefaultModel) {
    FDI_LOADER_SETUP s;
    FDI_TIMING_MODEL::preload_persistant_default_timing_model();
    EXPECT_FALSE(FDI_TIMING_MODEL::is_fdi_loaded(nullptr));
    s.write_model();
    FDI_TIMING_MODEL::preload_persistant_default_timing_model();
    EXPECT_TRUE(FDI_TIMING_MODEL::is_fdi_loaded(nullptr));
    std::filesystem::remove(s.file());
    EXPECT_NE(s.get(), nullptr);  // the preloaded model, without a read
}

// The compiled design's default corner stays loaded without consumers and
// is kept by an unload that asks to keep it.
TEST(FdiLoader, DefaultCornerOfTheDesignIsAutoPersisted) {
    FDI_LOADER_SETUP s;
    s.write_model();
    CMP_FACADE facade("", "top", "top");
    KCU_FACADE kcu;
    kcu.set_cmp_facade(&facade);
    CDB_DB_ENTRIES entries;
    CDB_CHIP_DB_ENTRY chip("top", "SYN_W100_C1");
    chip.set_part_enum(DEV_PART_SYN_W100_C1);
    chip.set_operating_conditions(871, 100, 0);
    facade.get_cap_instance()->set_db_entries(&entries);
    entries.set_chip_db_entry(&chip);
    KCU_FACADE_UTIL::get_instance().set_facade(&kcu);

    std::weak_ptr<const FDI_TIMING_MODEL> watch = s.get();
    EXPECT_FALSE(watch.expired());
    FDI_TIMING_MODEL::fdi_allow_timing_model_unload(s.device, DAT_SLOW_MODEL, s.corner, false, true);
    EXPECT_FALSE(watch.expired());
    FDI_TIMING_MODEL::fdi_allow_timing_model_unload(s.device, DAT_SLOW_MODEL, s.corner, false, false);
    EXPECT_TRUE(watch.expired());
    KCU_FACADE_UTIL::get_instance().set_facade(nullptr);
}

// The families of the estimator, and the two settings that widen it.
TEST(FdiLoader, EstimatorAppliesByFamily) {
    struct ROW {
        DEV_DEVICE_ENUM device;
        bool with_setting;     // fdi_use_delay_estimator_model on (default)
        bool without_setting;  // ... and off
    };
    for (const ROW& r : {ROW{DEV_DEVICE_SYN_B200, true, true},      // family 28 always
                         ROW{DEV_DEVICE_SYN_W100, false, false},    // 15 never
                         ROW{DEV_DEVICE_SYN_W930, false, false},    // 50 never
                         ROW{DEV_DEVICE_SYN_J300, true, false}}) {  // any other: by the setting
        FDI_TEST_DEVICE test(DYGR_DIE_PARAMS(), r.device);
        EXPECT_EQ(FDI_TIMING_MODEL::is_delay_estimator_enabled(), r.with_setting) << r.device;
        FDI_SETTING off("fdi_use_delay_estimator_model", "off");
        EXPECT_EQ(FDI_TIMING_MODEL::is_delay_estimator_enabled(), r.without_setting) << r.device;
    }
}

// With fdi_require_dspf_for_rde on (the settings file's process) the
// estimator also needs the base device's trait 27, which only the Wyvernel II
// device has: it applies there once its family is one of the estimator's.
TEST(FdiLoadSettings, EstimatorNeedsTheRoutingModelTrait) {
    if (!cfg_is_on("fdi_require_dspf_for_rde", false)) GTEST_SKIP() << "run without the settings file";
    struct ROW {
        DEV_DEVICE_ENUM device;
        DEV_FAMILY_ENUM internal_family;
        bool enabled;
    };
    for (const ROW& r : {ROW{DEV_DEVICE_SYN_B200, DEV_FAMILY_INVALID, false},  // family 28 without the trait
                         ROW{DEV_DEVICE_SYN_J300, DEV_FAMILY_INVALID, false},  // by the setting, without the trait
                         ROW{DEV_DEVICE_SYN_W930, DEV_FAMILY_INVALID, false},  // the trait, but family 50
                         ROW{DEV_DEVICE_SYN_W930, static_cast<DEV_FAMILY_ENUM>(28), true}}) {
        FDI_TEST_DEVICE test(DYGR_DIE_PARAMS(), r.device, r.internal_family);
        EXPECT_EQ(FDI_TIMING_MODEL::is_delay_estimator_enabled(), r.enabled) << r.device << " " << r.internal_family;
    }
}

// A family-28 device gets its body wrapped in the estimator; a partly
// sampled body is not wrapped and gets no routing-delay data.
TEST(FdiLoader, EstimatorWrapsFullySampledBodies) {
    FDI_LOADER_SETUP s(DEV_DEVICE_SYN_B200);
    FDI_FAKE_PTI_CALLBACK pti(s.test.route_info());
    pti.set_callback_pointer(&pti);
    s.write_model();
    MODEL_PTR model = s.get();
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->is_delay_estimator_loaded());
    bool estimator = false;
    EXPECT_TRUE(FDI_TIMING_MODEL::is_fdi_loaded(&estimator));
    EXPECT_TRUE(estimator);
    model.reset();

    FDI_SAMPLED_BODY partial;
    partial.body->finalize_data(false);
    partial.body->write_to_device_folder(s.device, DAT_SLOW_MODEL, s.corner, "");
    bool full = true;
    model = s.get(false, false, nullptr, &full);
    EXPECT_FALSE(full);
    EXPECT_FALSE(model->is_delay_estimator_loaded());
    model.reset();
    pti.set_callback_pointer(nullptr);
}

// A file that is missing, a folder or a FIFO in its place, or a body whose
// gid map does not cover the die: the persistence error, then the settings
// decide between the internal error, the error itself and the fake model.
TEST(FdiLoader, UnusableModelFiles) {
    FDI_LOADER_SETUP s(DEV_DEVICE_SYN_B200);
    const auto short_map = [&s] {
        FDI_SAMPLED_BODY sampled;
        sampled.finish();
        sampled.body->m_gid_index_to_wc_map.resize(sampled.body->m_gid_index_to_wc_map.size() / 2);
        sampled.body->write_to_device_folder(s.device, DAT_SLOW_MODEL, s.corner, "");
    };
    const auto folder = [&s] { std::filesystem::create_directory(s.file()); };
    const auto fifo = [&s] { ASSERT_EQ(::mkfifo(s.file().c_str(), 0600), 0); };
    const std::function<void()> cases[] = {[] {}, folder, fifo, short_map};
    for (const auto& make : cases) {
        make();
        FDI_EXPECT_INTERNAL_ERROR(
            s.get(), "Failed to load device data file: " + s.prefix + s.suffix + " required for the Velmora compiler");
        {
            FDI_SETTING raise("fdi_do_not_ie_on_missing_file", "on");
            EXPECT_THROW(s.get(), VELMORA_EXCEPTION);
        }
        {
            // The fake model stands in, never wrapped in the estimator.
            FDI_SETTING fake("fdi_fake_model_on_missing_file", "on");
            bool real = true;
            bool full = false;
            MODEL_PTR model = s.get(false, false, &real, &full);
            ASSERT_NE(model, nullptr);
            EXPECT_FALSE(real);
            EXPECT_TRUE(full);
            EXPECT_TRUE(model->is_fake_model());
            EXPECT_FALSE(model->is_delay_estimator_loaded());
            EXPECT_NE(dynamic_cast<const FDI_FAKE_TIMING_MODEL*>(model.get()), nullptr);
        }
        std::filesystem::remove(s.file());
    }
}

// ---------------------------------------------------------------- the fake model
TEST(FdiFakeModel, FixedDelays) {
    FDI_TEST_DEVICE test;
    const std::unique_ptr<FDI_TIMING_MODEL> fake(FDI_TIMING_MODEL::load_fake_timing_model(
        DEV_DEVICE_SYN_W100, DAT_SLOW_MODEL, DMGR_UTILITY::get_loaded_timing_model_enum(DAT_SLOW_MODEL)));
    EXPECT_TRUE(fake->is_fake_model());
    EXPECT_TRUE(fake->is_ddb_fully_sampled());
    FDI_PATH path;
    path << 1u << 2u << 3u;
    EXPECT_EQ(fake->get_delay(path), FDI_DELAY(3 * 1.23e-10f));
    EXPECT_FLOAT_EQ(fake->get_delay(path)[7], 369e-12f);

    FDI_WIRE_DESCRIPTION wire;
    wire.wire_type = static_cast<DEV_ELEMENT_ENUM>(276);
    EXPECT_EQ(fake->get_typical_delay(wire, wire), FDI_DELAY(2.0e-10f));
    wire.wire_type = static_cast<DEV_ELEMENT_ENUM>(277);
    EXPECT_EQ(fake->get_typical_delay(wire, wire), FDI_TIMING_MODEL::s_zero_delay);
    EXPECT_EQ(fake->get_element_delay(static_cast<DEV_ELEMENT_ENUM>(300)), FDI_DELAY(2.7e-10f));

    struct CELL {
        int type;
        float value;
    };
    for (const CELL& c :
         {CELL{0, 2.32e-10f}, CELL{56, 2.36e-10f}, CELL{119, 1.23e-10f}, CELL{120, 1.23e-10f}, CELL{52, 3.7e-10f}})
        for (const auto subtype : {FDI_CELL_DELAY_SUBTYPE_ALL, FDI_CELL_DELAY_SUBTYPE_MLAB}) {
            const FDI_CELL_DELAY d = fake->get_cell_delay(static_cast<FDI_CELL_DELAY_TYPE>(c.type), subtype);
            for (float v : d.m_delay_values) EXPECT_EQ(v, c.value) << c.type;
            EXPECT_EQ(d.m_unateness, 2);
        }
    FDI_EXPECT_INTERNAL_ERROR(fake->get_cell_delay(static_cast<FDI_CELL_DELAY_TYPE>(234), FDI_CELL_DELAY_SUBTYPE_ALL),
                              "Invalid type");
    FDI_EXPECT_INTERNAL_ERROR(fake->write_to_file("x"), "write_to_file not defined for FDI_FAKE_TIMNING_MODEL");
    FDI_EXPECT_INTERNAL_ERROR(fake->get_wire_class_delay(-1), "id != FDI_INVALID_WIRE_CLASS_ID");
    FDI_EXPECT_INTERNAL_ERROR(fake->get_wire_class_delay(fake->get_max_wire_class_id()),
                              "m_wire_classifications.size() > id");
    ASSERT_GT(fake->get_max_wire_class_id(), 0);
    EXPECT_NE(fake->get_wire_class_for_gid(dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(0))), -2);

    // No lookahead data: the fake model's own forms answer null, the
    // interface's constant forms stay undefined.
    FDI_FAKE_TIMING_MODEL& own = dynamic_cast<FDI_FAKE_TIMING_MODEL&>(*fake);
    EXPECT_EQ(own.get_lookahead_local_map(), nullptr);
    EXPECT_EQ(own.get_lookahead_local_data(), nullptr);
    const FDI_TIMING_MODEL& as_model = *fake;
    FDI_EXPECT_INTERNAL_ERROR(as_model.get_lookahead_local_map(),
                              "[get_lookahead_local_map] is not defined on FDI_TIMING_MODEL derived class");
    FDI_EXPECT_INTERNAL_ERROR(as_model.get_lookahead_local_data(),
                              "[get_lookahead_local_data] is not defined on FDI_TIMING_MODEL derived class");
}

TEST(FdiFakeModel, SettingsOfTheFixedDelays) {
    FDI_TEST_DEVICE test;
    const DEV_TIMING_MODEL_ENUM corner = DMGR_UTILITY::get_loaded_timing_model_enum(DAT_SLOW_MODEL);
    {
        FDI_SETTING off("fdi_use_fake_wiretype_delays", "off");
        const std::unique_ptr<FDI_TIMING_MODEL> fake(
            FDI_TIMING_MODEL::load_fake_timing_model(DEV_DEVICE_SYN_W100, DAT_SLOW_MODEL, corner));
        EXPECT_EQ(fake->get_wire_class_delay(-1), FDI_DELAY(1.23e-10f));
        EXPECT_EQ(fake->get_element_delay(static_cast<DEV_ELEMENT_ENUM>(276)), FDI_DELAY(1.23e-10f));
    }
    FDI_SETTING by_pos("fdi_adjust_fake_re_delays_by_pos", "on");
    const std::unique_ptr<FDI_TIMING_MODEL> fake(
        FDI_TIMING_MODEL::load_fake_timing_model(DEV_DEVICE_SYN_W100, DAT_SLOW_MODEL, corner));
    FDI_WIRE_DESCRIPTION wire;
    wire.wire_type = static_cast<DEV_ELEMENT_ENUM>(278);
    wire.length = 4;
    wire.tap_position = 1;
    EXPECT_FLOAT_EQ(fake->get_typical_delay(wire, wire)[0], 75e-12f);
    wire.tap_position = 0;
    EXPECT_FLOAT_EQ(fake->get_typical_delay(wire, wire)[0], 300e-12f);
}

}  // namespace

namespace {

constexpr const char* USER_PATH_VARIABLE = "FDI_TEST_USER_PATH";

// The routing-delay data of the current (Wyvernel II) device's slow corner
// in `dir`: a corner mapping naming one CLOCKS table that holds the first
// routing element's fanouts.
void write_routing_delay_corner(const FIO_TEMP_DIR& dir) {
    const unsigned m = dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(0));
    DSPF_DELAY_TEST::PLAN plan;
    plan.m_min_gid = m;
    plan.m_max_gid = m + 5;
    plan.m_mode = DSPF_DATA_MODE_CLOCKS;
    plan.m_wires = {{m, "a", {DSPF_DELAY(50, 50, 50, 50)}}};
    plan.m_physical_ids = {{m, 0}};
    plan.m_common_db_filename = "ddb_syn_w930_timing_routing_delays_physrep_delays_vuz_ck_common";
    DSPF_DELAY_INFO table;
    DSPF_DELAY_TEST::build(table, plan);
    table.set_corner("vuz_ck");
    table.save_trd_common_db(dir.at(plan.m_common_db_filename), false);
    DSPF_DELAY_INFO::save_dspf_delays(&table,
                                      dir.at("ddb_syn_w930_timing_routing_delays_physrep_delays_vuz_ck").c_str());

    DSPF_DELAY_CORNER_MANAGER compiler;
    compiler.set_device_enum(DEV_DEVICE_SYN_W930);
    DEV_VOLTAGE_ENUM voltage = DEV_VOLTAGE_INVALID;
    int temperature = 0;
    DEV_OPERATING_CONDITIONS().get_vt_from_timing_model_enum(DMGR_UTILITY::get_loaded_timing_model_enum(DAT_SLOW_MODEL),
                                                             &voltage, &temperature);
    const std::string corner = compiler.get_velmora_corner_string_from_enums(
        DMGR_UTILITY::get_speed_enum_for_model(DAT_SLOW_MODEL), voltage, temperature,
        DMGR_UTILITY::get_grade_revision_enum_for_model(DAT_SLOW_MODEL));
    compiler.m_velmora_corner_to_ice_corners[corner][get_data_mode_string(DSPF_DATA_MODE_CLOCKS)] = "vuz_ck";
    compiler.parse_velmora_corner_to_ice_corner_mappings_to_ddb(dir.write("map.txt", "# corners set above\n").c_str(),
                                                                dir.at("ddb_wyvernel ii_trd_corner_mapping").c_str(),
                                                                "Wyvernel II");
}

// One process finishes a fixture body and writes it to the device folder;
// another, with the timing analyser installed, obtains it through the cache.
TEST(FdiLoaderUserPath, ModelWrittenByOneProcessIsLoadedByAnother) {
    FDI_LOADER_SETUP s(DEV_DEVICE_SYN_W930, DEV_FAMILY_BRAMBLERIDGE);
    s.write_model();
    write_routing_delay_corner(s.folder.dir);
    ASSERT_TRUE(std::filesystem::exists(s.file()));
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string log = s.folder.dir.at("log");
    const std::string command = std::string(USER_PATH_VARIABLE) + "=1 DD_DDB_DATA_DIR='" + s.folder.dir.string() +
                                "' '" + self + "' --gtest_filter=FdiLoaderUserPathFresh.* >'" + log + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << s.folder.dir.read("log");
    EXPECT_NE(s.folder.dir.read("log").find("[  PASSED  ] 1 test"), std::string::npos) << s.folder.dir.read("log");
}

TEST(FdiLoaderUserPathFresh, GetsTheEstimatorThenTheFakeModel) {
    if (std::getenv(USER_PATH_VARIABLE) == nullptr) GTEST_SKIP() << "run by FdiLoaderUserPath";
    FDI_TEST_DEVICE test(DYGR_DIE_PARAMS(), DEV_DEVICE_SYN_W930, DEV_FAMILY_BRAMBLERIDGE);
    FDI_FAKE_PTI_CALLBACK pti(test.route_info());
    pti.set_callback_pointer(&pti);
    const DEV_TIMING_MODEL_ENUM corner = DMGR_UTILITY::get_loaded_timing_model_enum(DAT_SLOW_MODEL);
    const auto get = [corner](bool* real, bool* full) {
        return FDI_TIMING_MODEL::get_timing_model(DEV_DEVICE_SYN_W930, DAT_SLOW_MODEL, corner, real, full, false, false,
                                                  false);
    };
    bool real = false;
    bool full = false;
    MODEL_PTR model = get(&real, &full);
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(real);
    EXPECT_TRUE(full);
    EXPECT_TRUE(model->is_delay_estimator_loaded());
    // The device has trait 24: the corner's routing-delay data is attached.
    EXPECT_TRUE(model->m_trd_delays_enabled);
    EXPECT_TRUE(model->m_dspf_delay_corner.is_data_mode_supported(DSPF_DATA_MODE_CLOCKS));
    EXPECT_EQ(get(nullptr, nullptr), model);
    FDI_PATH path;
    path << dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(0));
    static_cast<void>(model->get_delay(path));

    // Without the file and with the fallback on: the fake model, unwrapped.
    const auto details =
        FDI_TIMING_MODEL::get_fdi_file_details(DEV_DEVICE_SYN_W930, DAT_SLOW_MODEL, corner, true, "_fdi");
    model.reset();
    std::filesystem::remove(details.first + details.second + ".ddb");
    FDI_SETTING fake("fdi_fake_model_on_missing_file", "on");
    model = get(&real, &full);
    EXPECT_FALSE(real);
    EXPECT_TRUE(full);
    EXPECT_TRUE(model->is_fake_model());
    EXPECT_FALSE(model->is_delay_estimator_loaded());
    model.reset();
    FDI_TIMING_MODEL::fdi_allow_timing_model_unload(DEV_DEVICE_INVALID, DAT_INVALID_MODEL, DEV_TIMING_MODEL_INVALID,
                                                    false, false);
    pti.set_callback_pointer(nullptr);
    delete DSPF_DELAY_CORNER_MANAGER::get_dspf_delay_corner_manager();
}

}  // namespace
