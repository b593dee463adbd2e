// The stored forms of a finished body written by the body itself: the
// project-database form in the device folder (write_to_device_folder).
#include <cstdio>
#include <string>

#include "ddb/fdi/fdi_timing_model_body.h"
#include "platform/cfg/cfg.h"
#include "platform/cfg/cfg_ini.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/msg/velmora_error.h"
#include "platform/pdb/pdb_archive.h"

#define FDI_SOURCE_UNIT "ddb/fdi/fdi_serialization"

namespace {
MEM_INITIALIZER s_mem_initializer("FDI_DATA");
CFG_INI_BOOL s_allow_hidden_speedgrades("sta_allow_hidden_speedgrades", false);

bool ends_with_ddb(const std::string& name) { return name.size() > 4 && name.compare(name.size() - 4, 4, ".ddb") == 0; }
}  // namespace

void FDI_TIMING_MODEL_BODY::write_to_device_folder(DEV_DEVICE_ENUM device, dat_timing_models kind,
                                                   DEV_TIMING_MODEL_ENUM corner, const std::string& file_name) const {
    // The archive goes into the device folder, where the loader looks for it.
    const auto [prefix, suffix] = get_fdi_file_details(device, kind, corner, true, "_fdi");
    if (cfg_is_on("fdi_print_echo_files", false)) dump_data_to_debug_file(suffix);
    std::string name = prefix;
    if (!file_name.empty()) {
        name = file_name;
        if (ends_with_ddb(name)) {
            std::printf(
                "*** Warning a filename with .ddb extension was provided - pdb will automatically add this suffix "
                "**\n");
            std::fflush(stdout);
            name.resize(name.size() - 4);
        }
        msg_vdebug_impl(MSG_D_LEVEL_2, "Filename override provided: %s (original fn %s extension %s)", name.c_str(),
                        prefix.c_str(), suffix.c_str());
    }
    PDB_ARCHIVE archive;
    archive.open("");
    archive.open(name.c_str());
    const int level = cfg_get_int_value("ddb_compression_level", 7);
    msg_vdebug_impl(MSG_D_LEVEL_2, "Compression Level: %d", level);
    try {
        pdb_write_ptr(archive, file_name.empty() ? suffix.c_str() : "", ".ddb",
                      &pdb_xfr_ptr_func<PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>, FDI_TIMING_MODEL_BODY>,
                      static_cast<const void*>(this), 32768, level, CLW_COMPRESSION_LZMA);
    } catch (const VELMORA_EXCEPTION& e) {
        msg_post<VELMORA_ERRC>(e.get_error(), false, nullptr);
        archive.close();
        throw;
    }
    archive.close();
}
