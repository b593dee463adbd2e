// The persistence file (platform/pdb/pdb_file.h) for harnesses whose input is
// one: taking its stream out, packing a stream again with sizes and CRCs
// that agree, and the repairing mutator built on both.
//
// Most mutations of a file only ever meet the header and CRC checks. The
// repairing mutator therefore works on the stream inside the file most of
// the time: it takes the stream out (decompressing xz storage), lets
// libFuzzer mutate it, and packs it again, now and then switching the
// storage or the transfer-kinds flag. One mutation in eight is left raw, so
// the file checks themselves stay fuzzed. A harness whose input starts with
// selector bytes before the file passes their count; they are mutated raw
// now and then.
//
//     extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
//                                                    std::size_t max_size, unsigned int seed) {
//         return FUZZ::mutate_pdb_file(data, size, max_size, seed, 1);
//     }
#pragma once

#include <lzma.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "platform/pdb/pdb_file.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max_size);

namespace FUZZ {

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

// A file of the layout in platform/pdb/pdb_file.h around `stream`; empty
// when xz storage cannot be made.
inline std::vector<std::uint8_t> pack_pdb_file(const std::vector<std::uint8_t>& stream, bool xz, bool kinds) {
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
inline bool unpack_pdb_file(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& stream) {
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

// The repairing mutation of an input that is `prefix` selector bytes and a
// persistence file.
inline std::size_t mutate_pdb_file(std::uint8_t* data, std::size_t size, std::size_t max_size, unsigned int seed,
                                   std::size_t prefix = 0) {
    std::minstd_rand rng(seed);
    if (size < prefix || max_size < prefix) return LLVMFuzzerMutate(data, size, max_size);
    if (prefix > 0 && rng() % 16 == 0) {
        // The selector bytes alone, the file kept.
        std::uint8_t selector[8];
        const std::size_t n = std::min<std::size_t>(prefix, sizeof selector);
        std::memcpy(selector, data, n);
        LLVMFuzzerMutate(selector, n, n);
        std::memcpy(data, selector, n);
        return size;
    }
    std::uint8_t* const file = data + prefix;
    const std::size_t file_size = size - prefix;
    const std::size_t file_max = max_size - prefix;
    std::vector<std::uint8_t> stream;
    if (rng() % 8 == 0 || !unpack_pdb_file(file, file_size, stream)) {
        return prefix + LLVMFuzzerMutate(file, file_size, file_max);
    }
    bool xz = file_size > 10 && file[10] == PDB_FILE_XZ;
    bool kinds = file_size > 11 && (file[11] & 1) != 0;
    if (rng() % 16 == 0) xz = !xz;
    if (rng() % 16 == 0) kinds = !kinds;
    const std::size_t room = file_max > PDB_FILE_HEADER_SIZE ? file_max - PDB_FILE_HEADER_SIZE : 0;
    const std::size_t keep = std::min(stream.size(), room);
    stream.resize(std::max(room, keep));
    stream.resize(LLVMFuzzerMutate(stream.data(), keep, room));
    const std::vector<std::uint8_t> packed = pack_pdb_file(stream, xz, kinds);
    if (packed.empty() || packed.size() > file_max) return prefix + LLVMFuzzerMutate(file, file_size, file_max);
    std::memcpy(file, packed.data(), packed.size());
    return prefix + packed.size();
}

}  // namespace FUZZ
