// One 8-byte damage (0xFF) over every offset of a model body's stored
// forms, in one process: the binary file and the project-database archive,
// each read by path. Every damaged file gives a model, no model with its read
// error posted, or the read error; no read raises the peak memory by more
// than 64 MiB; a signal or a sanitizer report ends the run.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ddb/dspf/test/dspf_bad_files.h"
#include "ddb/fdi/fdi_timing_model_body.h"
#include "ddb/fdi/test/fdi_loader_test_util.h"
#include "platform/msg/msg.h"

namespace {

TEST(FdiDamageSweep, BinaryFileAndProjectDatabaseArchive) {
    FDI_TEST_DEVICE test;
    FIO_TEMP_DIR dir("fdi_damage_sweep");
    FDI_SAMPLED_BODY sampled;
    sampled.finish();
    sampled.body->write_to_file(dir.at("model.data"));
    fdi_write_pdb_timing_model_body(dir.at("model"), *sampled.body);
    const struct {
        const char* pristine;
        const char* damaged;
    } files[] = {{"model.data", "damaged.data"}, {"model.ddb", "damaged.ddb"}};
    for (const auto& file : files) {
        SCOPED_TRACE(file.pristine);
        const std::string damaged = dir.at(file.damaged);
        std::vector<std::size_t> over;
        const std::size_t accepted = dspf_damage_sweep(
            dir.read(file.pristine), damaged,
            [&] {
                msg_capture_clear();
                return std::unique_ptr<FDI_TIMING_MODEL>(
                           FDI_TIMING_MODEL::load_timing_model_from_file(damaged.c_str(), nullptr)) != nullptr;
            },
            over);
        EXPECT_TRUE(over.empty()) << over.size() << " reads over the bound, first at " << over.front();
        std::printf("%s: %zu bytes, %zu damaged files accepted\n", file.pristine, dir.read(file.pristine).size(),
                    accepted);
    }
}

}  // namespace
