// The archive file: a checked header, then a segment's stream, stored plain
// or compressed with LZMA (the xz format of liblzma).
//
// Layout (little-endian):
//
//   offset  size  field
//        0     8  magic "\x89PDB\r\n\x1a\n"
//        8     2  format version (1)
//       10     1  storage: 0 plain, 1 xz
//       11     1  flags: bit 0 = the stream records transfer kinds
//       12     8  stream size (the stream's bytes before compression)
//       20     8  stored size (the bytes after the header)
//       28     4  CRC-32 of the stored bytes
//       32     4  CRC-32 of bytes 0 to 31
//       36        the stored bytes
//
// Opening a file checks it before a single object is made: the header's own
// CRC, its fields, that exactly the stored size follows and the stored bytes'
// CRC, so truncation and flipped bits are refused up front. An xz stream
// declaring fewer than PDB_FILE_INLINE_DECODE_LIMIT bytes is then
// decompressed at once on the caller's thread by liblzma's single-threaded
// decoder, starting no thread; a larger one on a thread of its own while the
// segment reads what has arrived (by liblzma's multithreaded decoder, which
// spreads the blocks of a stream written in blocks over its threads and reads
// a stream of a single block too, or by the single-threaded decoder when
// `pdb_lzma_threads` is 1). Either way: the decompression's own integrity
// check, a memory limit for the decoder, an output of exactly the declared
// size, of at most PDB_FILE_MAX_EXPANSION times the stored size; a segment
// waits for the bytes it needs, and any fault is a PDB_ERRC error
// "Persistence archive "<name>" is corrupt: <what>" (thrown by pdb_file_open
// itself for a stream decompressed on the caller's thread).
//
//     std::unique_ptr<PDB_FILE_STREAM> stream = pdb_file_open(std::move(file_bytes), "model.cdb");
//     PDB_SEGMENT reader(*stream, stream->transfer_kinds(), nullptr, "model.cdb");
//
// Archives are compressed by liblzma's multithreaded encoder: the stored
// bytes are one standard xz stream (which `xz -d` reads) of blocks of
// PDB_FILE_XZ_BLOCK_SIZE stream bytes, compressed on as many threads as the
// hardware has, at most the setting `pdb_lzma_threads` (default
// PDB_FILE_DEFAULT_LZMA_THREADS); decompression uses as many, and a
// setting of 1 decompresses on one thread. The block
// boundaries do not depend on the thread count, so neither does the file.
// A stream below PDB_FILE_INLINE_DECODE_LIMIT bytes is compressed on the
// caller's thread, starting no thread, into the same bytes: its blocks,
// block headers, index and footer laid out as that encoder lays them out.
//
// pdb_lzma_compress / pdb_lzma_decompress are liblzma alone in one thread
// (one xz block); pdb_lzma_compress_mt / pdb_lzma_decompress_mt are liblzma
// alone with the archives' multithreaded coders, the baseline the benchmarks
// measure the archives against.
#pragma once

#include <lzma.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/pdb/pdb_segment.h"

constexpr std::size_t PDB_FILE_HEADER_SIZE = 36;
constexpr std::uint16_t PDB_FILE_VERSION = 1;
// The most memory the xz decoder may take (an archive asking more is refused).
constexpr std::uint64_t PDB_FILE_DECODER_MEMORY_LIMIT = std::uint64_t(512) << 20;
// An xz stream declaring more than this many times its stored size (plus
// 1 MiB) is refused: liblzma does not compress that far.
constexpr std::uint64_t PDB_FILE_MAX_EXPANSION = 16384;
// The stream bytes of one xz block of a compressed archive: a block is
// compressed (and decompressed) by one thread, with a dictionary of its own.
constexpr std::uint64_t PDB_FILE_XZ_BLOCK_SIZE = std::uint64_t(12) << 20;
// The threads of the coders when the setting `pdb_lzma_threads` is not set.
constexpr int PDB_FILE_DEFAULT_LZMA_THREADS = 8;
// An xz stream of fewer bytes than this is compressed on the writer's and
// decompressed on the reader's thread: a thread's start and end cost more
// than compressing or decompressing it.
constexpr std::size_t PDB_FILE_INLINE_DECODE_LIMIT = std::size_t(256) << 10;

enum PDB_FILE_STORAGE : std::uint8_t {
    PDB_FILE_PLAIN = 0,
    PDB_FILE_XZ = 1,
};

// The stream of an archive file: checked, and arriving while it is read.
class PDB_FILE_STREAM : public PDB_STREAM_SOURCE {
  public:
    bool transfer_kinds() const { return m_transfer_kinds; }
    PDB_FILE_STORAGE storage() const { return m_storage; }
    // The stream's size, as declared (and checked by finish).
    std::size_t size() const { return m_size; }

  protected:
    PDB_FILE_STREAM(bool transfer_kinds, PDB_FILE_STORAGE storage, std::size_t size)
        : m_transfer_kinds(transfer_kinds), m_storage(storage), m_size(size) {}

  private:
    bool m_transfer_kinds;
    PDB_FILE_STORAGE m_storage;
    std::size_t m_size;
};

// The threads of the multithreaded coders: the hardware's, at most the
// setting `pdb_lzma_threads`, at least 1.
std::uint32_t pdb_file_lzma_threads();
// Sets the stream size below which xz streams are compressed and
// decompressed on the caller's thread (PDB_FILE_INLINE_DECODE_LIMIT until
// set; 0 puts every stream on the coders' threads) and returns the one
// before: the tests and benchmarks write and read the same archives both ways.
std::size_t pdb_file_set_inline_decode_limit(std::size_t limit);
// The multithreaded encoder's options of the archives for an LZMA preset.
lzma_mt pdb_file_xz_mt_options(std::uint32_t preset);

// The CRC-32 the header records (of its first 32 bytes, and of the stored
// bytes), continued from `crc` over `size` bytes at `data`: start from 0 and
// feed the bytes in order, in pieces of any size.
std::uint32_t pdb_file_crc32(std::uint32_t crc, const std::uint8_t* data, std::size_t size);
// The CRC-32 of two pieces one after the other, from the CRC-32 of each and
// the size of the second.
std::uint32_t pdb_file_crc32_combine(std::uint32_t first, std::uint32_t second, std::uint64_t second_size);
// The header of a plain file, at `header` (PDB_FILE_HEADER_SIZE bytes), for
// a stream of `stream_size` bytes whose CRC-32 is `stream_crc`: the header
// pdb_file_pack_plain puts in front of the stream.
void pdb_file_plain_header(std::uint8_t* header, std::uint64_t stream_size, std::uint32_t stream_crc,
                           bool transfer_kinds);
// The file of a stream, stored plain.
std::vector<std::uint8_t> pdb_file_pack_plain(const std::vector<std::uint8_t>& stream, bool transfer_kinds);
// The file of a stream compressed with the LZMA preset (0 to 9, with
// LZMA_PRESET_EXTREME allowed) and a CRC-32 check, by the single-threaded
// encoder: one xz block, as archives were written before they were
// compressed in blocks (every reader reads both).
std::vector<std::uint8_t> pdb_file_pack_xz(const std::vector<std::uint8_t>& stream, bool transfer_kinds,
                                           std::uint32_t preset);
// The file of a stream compressed by liblzma's multithreaded encoder with
// `options` (filters, threads, block size, check); the same bytes made on
// the caller's thread for a stream below the inline limit.
std::vector<std::uint8_t> pdb_file_pack_xz_mt(const std::vector<std::uint8_t>& stream, bool transfer_kinds,
                                              const lzma_mt& options);
// Compresses a stream while a segment writes it: each block the segment
// hands over goes to the multithreaded encoder on a thread of its own (or,
// when no thread can be had, at once), so that writing and compressing
// overlap; the blocks of a stream still below the inline limit are kept,
// and compressed on the caller's thread by finish when it ends there. The file is the same as pdb_file_pack_xz_mt makes of the whole
// stream with pdb_file_xz_mt_options(preset).
//
//     PDB_FILE_XZ_PACKER packer(preset);
//     PDB_SEGMENT writer(packer, kinds, path);
//     writer.run(xfr, root);
//     std::vector<std::uint8_t> file = packer.finish(kinds);
class PDB_FILE_XZ_PACKER final : public PDB_STREAM_SINK {
  public:
    explicit PDB_FILE_XZ_PACKER(std::uint32_t preset);
    // Abandons a stream that was not finished.
    ~PDB_FILE_XZ_PACKER() override;
    PDB_FILE_XZ_PACKER(const PDB_FILE_XZ_PACKER&) = delete;
    PDB_FILE_XZ_PACKER& operator=(const PDB_FILE_XZ_PACKER&) = delete;

    void take(std::vector<std::uint8_t>&& block) override;
    // After the last block: the archive file. A failure of liblzma is a
    // persistence internal error.
    std::vector<std::uint8_t> finish(bool transfer_kinds);

  private:
    struct STATE;
    // Starts the encoder and its thread, and hands it the bytes kept so far.
    void start();
    std::unique_ptr<STATE> m_state;
};

// Checks a file's bytes and starts its stream; `name` names the archive in messages.
// Checks an archive's header (the first `header_bytes` bytes of a file of
// `file_size` bytes, at most PDB_FILE_HEADER_SIZE of them read) as
// pdb_file_open does, before anything else of the file is read: a file that
// is no archive, or whose size its header does not give, is refused without
// reading the rest. Throws the persistence error naming `name`.
void pdb_file_check_header(const std::uint8_t* header, std::size_t header_bytes, std::uint64_t file_size,
                           const std::string& name);
std::unique_ptr<PDB_FILE_STREAM> pdb_file_open(std::vector<std::uint8_t>&& file, const std::string& name);
// The same, for a caller that computed the CRC-32 of the bytes after the
// header (all of them) while it read the file: the checks are the same, in
// the same order, and the stored bytes are not read again for their CRC.
std::unique_ptr<PDB_FILE_STREAM> pdb_file_open(std::vector<std::uint8_t>&& file, const std::string& name,
                                               std::uint32_t stored_crc);
// The same, with the whole stream arrived and checked.
std::unique_ptr<PDB_FILE_STREAM> pdb_file_unpack(std::vector<std::uint8_t>&& file, const std::string& name);

// liblzma alone: `size` bytes compressed with the preset and a CRC-32 check
// (one lzma_easy_buffer_encode), and decompressed back to `expected_size`.
std::vector<std::uint8_t> pdb_lzma_compress(const std::uint8_t* data, std::size_t size, std::uint32_t preset);
std::vector<std::uint8_t> pdb_lzma_decompress(const std::uint8_t* data, std::size_t size, std::size_t expected_size);
// liblzma alone with the archives' coders: the multithreaded encoder with
// pdb_file_xz_mt_options(preset), and the decoder on pdb_file_lzma_threads()
// threads (the single-threaded one for 1) with the archives' memory limit; the
// like-for-like baseline of an archive's save and load.
std::vector<std::uint8_t> pdb_lzma_compress_mt(const std::uint8_t* data, std::size_t size, std::uint32_t preset);
std::vector<std::uint8_t> pdb_lzma_decompress_mt(const std::uint8_t* data, std::size_t size, std::size_t expected_size);
