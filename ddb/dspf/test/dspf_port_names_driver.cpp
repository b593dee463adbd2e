// A program over the parasitics library alone, on the synthetic device
// SYN_W100 (its die of default parameters):
//
//   dspf_port_names_driver rename <translation> <block uids> <file list> <archive>
//       binds a translator to the device by name, renames the listed
//       parasitic files in the working folder and saves the translator
//   dspf_port_names_driver resolve <archive> <rewritten file>...
//       loads the translator, which binds to the current device, and prints,
//       for every port of the files that it resolves, "<kind> <icd name>" and
//       its (gid model-id) pairs
//
// Failures of the library end the program with a message and status 1.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "ddb/dspf/dspf_port_name_translator.h"
#include "ktl/ktl_zstream.h"
#include "platform/dygr/dygr_route_info.h"

namespace {

int resolve(const char* archive, int count, char** files) {
    std::unique_ptr<DSPF_PORT_NAME_TRANSLATOR> t(load_port_name_translation_data(archive));
    DSPF_PORT_NAME_TRANSLATOR::MAPPING_LIST mapping;
    std::string line;
    std::string icd;
    for (int i = 0; i < count; ++i) {
        KTL_ZIFSTREAM in;
        if (!in.open(files[i])) {
            std::printf("cannot open %s\n", files[i]);
            return 1;
        }
        while (in.getline(line)) {
            std::vector<char*> fields;
            DSPF_PORT_NAME_TRANSLATOR::tokenize(line.data(), " \t(", fields);
            for (const std::string field : fields) {
                const bool load = t->load_port_mapping_exists(field);
                if (!load && !t->driver_port_mapping_exists(field)) continue;
                if (load) {
                    t->return_load_port_mapping(field, mapping);
                } else {
                    t->return_driver_port_mapping(field, mapping);
                }
                DSPF_PORT_NAME_TRANSLATOR::return_port_icd_name_only(field, icd);
                std::printf("%s %s", load ? "load" : "driver", icd.c_str());
                for (const auto& [gid, model] : mapping) std::printf(" %u %d", gid, model);
                std::printf("\n");
            }
        }
        if (in.failed()) {
            std::printf("cannot read %s\n", files[i]);
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::string mode = argc > 1 ? argv[1] : "";
        if (mode == "rename" && argc == 6) {
            DSPF_PORT_NAME_TRANSLATOR t("SYN_W100");
            t.rename_circuit_ports_to_velmora_names(argv[2], argv[3], argv[4]);
            t.save_port_name_translation_file(argv[5]);
            return 0;
        }
        if (mode == "resolve" && argc >= 3) {
            DYGR_SCOPED_DEVICE device;
            return resolve(argv[2], argc - 3, argv + 3);
        }
        std::printf(
            "usage: dspf_port_names_driver rename <translation> <block uids> <file list> <archive>\n"
            "       dspf_port_names_driver resolve <archive> <rewritten file>...\n");
        return 2;
    } catch (const std::exception& e) {
        std::printf("%s\n", e.what());
        return 1;
    }
}
