// Test support for the timing-model loader: a device folder of its own
// (DD_DDB_DATA_DIR) holding the model file of the current device's slow
// corner, and the process-wide cache emptied when the test ends.
#pragma once

#include <stdlib.h>

#include <string>

#include "ddb/fdi/fdi_timing_model_body.h"
#include "ddb/fdi/test/fdi_sampled_body.h"
#include "ddb/fdi/test/fdi_test_device.h"
#include "platform/cfg/cfg.h"
#include "platform/fio/test/fio_temp_dir.h"

struct FDI_SETTING {
    std::string name;
    FDI_SETTING(std::string n, const std::string& value) : name(std::move(n)) {
        cfg_set_value(name.c_str(), value);
        cfg_refresh_all();
    }
    ~FDI_SETTING() {
        cfg_clear_value(name.c_str());
        cfg_refresh_all();
    }
};

// The data folder of the device database, pointed elsewhere for a test.
struct FDI_DATA_FOLDER {
    explicit FDI_DATA_FOLDER(const std::string& prefix = "fdi_loader") : dir(prefix) {
        const char* old = std::getenv("DD_DDB_DATA_DIR");
        had = old != nullptr;
        if (had) saved = old;
        ::setenv("DD_DDB_DATA_DIR", dir.path().c_str(), 1);
    }
    ~FDI_DATA_FOLDER() {
        if (had)
            ::setenv("DD_DDB_DATA_DIR", saved.c_str(), 1);
        else
            ::unsetenv("DD_DDB_DATA_DIR");
    }
    FIO_TEMP_DIR dir;
    bool had = false;
    std::string saved;
};

// A device with its folder; the cache is emptied of persistent models at
// the end, before the device (whose die the models read) goes.
struct FDI_LOADER_SETUP {
    explicit FDI_LOADER_SETUP(DEV_DEVICE_ENUM device_enum = DEV_DEVICE_SYN_W100,
                              DEV_FAMILY_ENUM family = DEV_FAMILY_INVALID,
                              const DYGR_DIE_PARAMS& params = DYGR_DIE_PARAMS())
        : test(params, device_enum, family), device(device_enum) {
        corner = DMGR_UTILITY::get_loaded_timing_model_enum(DAT_SLOW_MODEL);
        const auto details = FDI_TIMING_MODEL::get_fdi_file_details(device, DAT_SLOW_MODEL, corner, true, "_fdi");
        prefix = details.first;
        suffix = details.second;
    }
    ~FDI_LOADER_SETUP() {
        FDI_TIMING_MODEL::fdi_allow_timing_model_unload(DEV_DEVICE_INVALID, DAT_INVALID_MODEL, DEV_TIMING_MODEL_INVALID,
                                                        false, false);
    }
    std::string file() const { return prefix + suffix + ".ddb"; }
    // Writes a finished fixture body as the model file of the slow corner.
    void write_model() {
        FDI_SAMPLED_BODY sampled;
        sampled.finish();
        sampled.body->write_to_device_folder(device, DAT_SLOW_MODEL, corner, "");
    }
    std::shared_ptr<const FDI_TIMING_MODEL> get(bool persist = false, bool ddb_load_only = false, bool* real = nullptr,
                                                bool* full = nullptr) const {
        return FDI_TIMING_MODEL::get_timing_model(device, DAT_SLOW_MODEL, corner, real, full, persist, false,
                                                  ddb_load_only);
    }

    FDI_DATA_FOLDER folder;
    FDI_TEST_DEVICE test;
    DEV_DEVICE_ENUM device;
    DEV_TIMING_MODEL_ENUM corner = DEV_TIMING_MODEL_INVALID;
    std::string prefix;
    std::string suffix;
};
