// A libFuzzer mutator for harnesses whose input is a persistence archive
// file (the layout of platform/pdb/pdb_file.h).
//
// Most mutations of a file only ever meet the header and CRC checks. This
// mutator therefore works on the stream inside the file most of the time: it
// takes the stream out (decompressing xz storage), lets libFuzzer mutate it,
// and packs it again with sizes and CRCs that agree, now and then switching
// the storage or the transfer-kinds flag. One mutation in eight is left raw,
// so the file checks themselves stay fuzzed. A harness whose input starts
// with selector bytes before the file passes their count; they are mutated
// raw now and then. A harness hands it over as its custom mutator:
//
//     extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
//                                                    std::size_t max_size, unsigned int seed) {
//         return FUZZ::mutate_pdb_file(data, size, max_size, seed, 1);   // one selector byte
//     }
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "platform/pdb/pdb_file.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max_size);

namespace FUZZ {

// The stream of a file, or false when it has none that can be taken out
// (the header and CRCs are not checked: they may be what was mutated).
inline bool unpack_pdb_file(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& stream) {
    if (size < PDB_FILE_HEADER_SIZE) return false;
    const std::uint8_t* stored = data + PDB_FILE_HEADER_SIZE;
    const std::size_t stored_size = size - PDB_FILE_HEADER_SIZE;
    if (data[10] != PDB_FILE_XZ) {
        stream.assign(stored, stored + stored_size);
        return true;
    }
    std::uint64_t declared = 0;
    for (std::size_t i = 0; i < 8; ++i) declared |= std::uint64_t(data[12 + i]) << (8 * i);
    if (declared > (std::uint64_t(1) << 24)) return false;
    try {
        stream = pdb_lzma_decompress(stored, stored_size, static_cast<std::size_t>(declared));
    } catch (...) {
        return false;
    }
    return true;
}

// One mutation of the archive file at `data` (`size` bytes, room for
// `max_size`); answers the new size.
inline std::size_t mutate_pdb_file_only(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                        std::minstd_rand& rng) {
    std::vector<std::uint8_t> stream;
    if (rng() % 8 == 0 || !unpack_pdb_file(data, size, stream)) return LLVMFuzzerMutate(data, size, max_size);
    bool xz = size > 10 && data[10] == PDB_FILE_XZ;
    bool kinds = size > 11 && (data[11] & 1) != 0;
    if (rng() % 16 == 0) xz = !xz;
    if (rng() % 16 == 0) kinds = !kinds;
    const std::size_t room = max_size > PDB_FILE_HEADER_SIZE ? max_size - PDB_FILE_HEADER_SIZE : 0;
    const std::size_t keep = std::min(stream.size(), room);
    stream.resize(std::max(room, keep));
    stream.resize(LLVMFuzzerMutate(stream.data(), keep, room));
    const std::vector<std::uint8_t> file = xz ? pdb_file_pack_xz(stream, kinds, 0) : pdb_file_pack_plain(stream, kinds);
    if (file.size() > max_size) return LLVMFuzzerMutate(data, size, max_size);
    std::memcpy(data, file.data(), file.size());
    return file.size();
}

// The repairing mutation of an input that is `prefix` selector bytes and an
// archive file.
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
    return prefix + mutate_pdb_file_only(data + prefix, size - prefix, max_size - prefix, rng);
}

}  // namespace FUZZ
