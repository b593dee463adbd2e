// The archive file: header, CRCs and plain or xz storage, with the stored
// atom netlist behind them (what a design snapshot's partition file holds).
//
// Most mutations of a file only ever meet the header and CRC checks. The
// custom mutator therefore works on the stream inside the file most of the
// time: it takes the stream out (decompressing xz storage), lets libFuzzer
// mutate it, and packs it again with sizes and CRCs that agree, now and then
// switching the storage or the transfer-kinds flag. One mutation in eight is
// left raw, so the file checks themselves stay fuzzed.
#include <lzma.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "fuzz/fuzz_atom_netlist.h"
#include "platform/pdb/pdb_file.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max_size);

namespace {

template <class T>
T get_le(const std::uint8_t* at) {
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(static_cast<T>(at[i]) << (8 * i));
    return value;
}
template <class T>
void put_le(std::uint8_t* at, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A file of the layout in platform/pdb/pdb_file.h around `stream`.
std::vector<std::uint8_t> pack(const std::vector<std::uint8_t>& stream, bool xz, bool kinds) {
    std::vector<std::uint8_t> stored;
    if (xz) {
        stored.resize(lzma_stream_buffer_bound(stream.size()));
        std::size_t used = 0;
        if (lzma_easy_buffer_encode(0, LZMA_CHECK_CRC32, nullptr, stream.data(), stream.size(), stored.data(), &used,
                                    stored.size()) != LZMA_OK) {
            return {};
        }
        stored.resize(used);
    } else {
        stored = stream;
    }
    std::vector<std::uint8_t> file(PDB_FILE_HEADER_SIZE + stored.size());
    static const std::uint8_t magic[8] = {0x89, 'P', 'D', 'B', '\r', '\n', 0x1a, '\n'};
    std::memcpy(file.data(), magic, 8);
    put_le<std::uint16_t>(file.data() + 8, PDB_FILE_VERSION);
    file[10] = xz ? PDB_FILE_XZ : PDB_FILE_PLAIN;
    file[11] = kinds ? 1 : 0;
    put_le<std::uint64_t>(file.data() + 12, stream.size());
    put_le<std::uint64_t>(file.data() + 20, stored.size());
    if (!stored.empty()) std::memcpy(file.data() + PDB_FILE_HEADER_SIZE, stored.data(), stored.size());
    put_le<std::uint32_t>(file.data() + 28, lzma_crc32(stored.data(), stored.size(), 0));
    put_le<std::uint32_t>(file.data() + 32, lzma_crc32(file.data(), 32, 0));
    return file;
}

// The stream of a file, or false when it has none that can be taken out.
bool unpack(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& stream) {
    if (size < PDB_FILE_HEADER_SIZE) return false;
    const std::uint8_t* stored = data + PDB_FILE_HEADER_SIZE;
    const std::size_t stored_size = size - PDB_FILE_HEADER_SIZE;
    if (data[10] != PDB_FILE_XZ) {
        stream.assign(stored, stored + stored_size);
        return true;
    }
    const std::uint64_t declared = get_le<std::uint64_t>(data + 12);
    if (declared > (std::uint64_t(1) << 24)) return false;
    stream.resize(static_cast<std::size_t>(declared));
    std::uint64_t memlimit = std::uint64_t(64) << 20;
    std::size_t in_pos = 0;
    std::size_t out_pos = 0;
    if (lzma_stream_buffer_decode(&memlimit, 0, nullptr, stored, &in_pos, stored_size, stream.data(), &out_pos,
                                  stream.size()) != LZMA_OK) {
        return false;
    }
    stream.resize(out_pos);
    return true;
}

}  // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned int seed) {
    std::minstd_rand rng(seed);
    std::vector<std::uint8_t> stream;
    if (rng() % 8 == 0 || !unpack(data, size, stream)) return LLVMFuzzerMutate(data, size, max_size);
    bool xz = size > 10 && data[10] == PDB_FILE_XZ;
    bool kinds = size > 11 && (data[11] & 1) != 0;
    if (rng() % 16 == 0) xz = !xz;
    if (rng() % 16 == 0) kinds = !kinds;
    const std::size_t room = max_size > PDB_FILE_HEADER_SIZE ? max_size - PDB_FILE_HEADER_SIZE : 0;
    const std::size_t keep = std::min(stream.size(), room);
    stream.resize(std::max(room, keep));
    stream.resize(LLVMFuzzerMutate(stream.data(), keep, room));
    const std::vector<std::uint8_t> file = pack(stream, xz, kinds);
    if (file.empty() || file.size() > max_size) return LLVMFuzzerMutate(data, size, max_size);
    std::memcpy(data, file.data(), file.size());
    return file.size();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    std::vector<std::uint8_t> file(data, data + size);
    CDB_ATOM_NETLIST* read = nullptr;
    if (!FUZZ::refusable(
            [&] {
                const std::unique_ptr<PDB_FILE_STREAM> stream = pdb_file_open(std::move(file), "fuzz.cdb");
                PDB_SEGMENT segment(*stream, stream->transfer_kinds(), nullptr, "fuzz.cdb");
                void* root = nullptr;
                segment.run(FUZZ::ATOM_NETLIST_XFR, root);
                read = static_cast<CDB_ATOM_NETLIST*>(root);
            },
            FUZZ::ATOM_STREAM_ACCEPTED)) {
        return 0;
    }
    FUZZ::check_atom_netlist(read);
    return 0;
}
