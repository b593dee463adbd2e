// Recorded parse-event streams replayed into a builder type factory.
//
// The first byte chooses the form, the rest is the stream: even, a plain
// recorded file replayed through serialize_read; odd, the member "m_pdb" of
// a ".ddb" archive that the harness writes around the bytes and replays the
// same way. A refusal is a read error (every failure of the stream's
// readers is one, a damaged archive included, and so is an event the model's
// checks refuse) or a checked access's std::out_of_range; an accepted
// stream's factory is printed whole and destroyed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "ddb/asmmdb/asmmdb.h"
#include "fuzz/fuzz_asmm.h"
#include "fuzz/fuzz_harness.h"

namespace {

// Writes the stream's bytes as they are, one byte transfer each.
class RAW_BYTES final : public ASMMDB_ISERIALIZE {
  public:
    RAW_BYTES(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    void write(ASMMDB_ITRANSPORT& transport) override {
        for (std::size_t i = 0; i < m_size; ++i) transport.write_byte(m_data[i]);
    }
    void read(ASMMDB_ITRANSPORT&) override {}

  private:
    const std::uint8_t* m_data;
    std::size_t m_size;
};

void replay(const std::uint8_t* data, std::size_t size) {
    const bool archive = size > 0 && (data[0] & 1u) != 0;
    const std::uint8_t* stream = size > 0 ? data + 1 : data;
    const std::size_t length = size > 0 ? size - 1 : 0;
    const std::string base = (FUZZ::scratch_dir() / "replay").string();
    std::unique_ptr<ASMMDB_ITYPE_FACTORY> factory(asmmdb_create_type_factory());
    if (archive) {
        std::unique_ptr<ASMMDB_ISERIALIZE_FACTORY> writer(asmmdb_create_serialize_pdb_factory());
        RAW_BYTES bytes(stream, length);
        writer->write_pdb(&bytes, base.c_str());
        factory->serialize_read(base.c_str(), ASMMDB_ITYPE_FACTORY_REGISTRY::ASMM_DDB);
    } else {
        FUZZ::write_file(base + ".bin", stream, length);
        factory->serialize_read((base + ".bin").c_str(), ASMMDB_ITYPE_FACTORY_REGISTRY::ASMM_BIN);
    }
    fuzz_asmm_print_factory(*factory);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    FUZZ::refusable([&] { replay(data, size); }, {}, true);
    db_asmm_util_set_symbols(nullptr);
    return 0;
}
