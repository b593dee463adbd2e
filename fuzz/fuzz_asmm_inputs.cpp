// The device programming description, the SOF description and a stored
// configuration device read into a builder type factory.
//
// The first byte chooses the reader (modulo 3: 0 devprog JSON, 1 the SOF
// description, 2 a stored configuration device, listed through its flat view
// by the DBCM reader), the rest is the input. A refusal is a read error (a
// configuration device that cannot be read, a code without a meaning, a text
// that the decoders of devprog.json and of the SOF description refuse, an
// event the model's checks refuse); an accepted input's factory is printed
// whole. The configuration model keeps every device it reads until exit.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "ddb/asmmdb/asmmdb.h"
#include "ddb/asmmdb/asmmdb_parse_device_info.h"
#include "ddb/asmmdb/asmmdb_parse_factory.h"
#include "ddb/asmmdb/asmmdb_parse_sof_description.h"
#include "fuzz/fuzz_asmm.h"
#include "fuzz/fuzz_harness.h"

namespace {

void read(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return;
    std::unique_ptr<ASMMDB_IPARSE> reader;
    if (data[0] % 3 == 2) {
        const std::string path = (FUZZ::scratch_dir() / "device.dbcm").string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(data) + 1, static_cast<std::streamsize>(size - 1));
        reader.reset(ASMMDB_PARSE_FACTORY().create_parser_dbcm(path));
        fuzz_asmm_parse_into_factory(*reader, std::string_view());
        return;
    }
    if (data[0] % 3 == 0)
        reader.reset(ASMMDB_PARSE_DEVICE_INFO_FACTORY().create_parser_device_info("fam", "dev", "icd1", "1.0"));
    else
        reader.reset(ASMMDB_PARSE_SOF_DESCRIPTION_FACTORY().create_parser_sof_description("fam", "dev", "icd1", "1.0",
                                                                                          "", false));
    fuzz_asmm_parse_into_factory(*reader, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    FUZZ::refusable([&] { read(data, size); }, {}, true);
    db_asmm_util_set_symbols(nullptr);
    return 0;
}
