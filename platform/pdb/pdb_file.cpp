// The archive file: header, checks and LZMA storage.
#include "platform/pdb/pdb_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include <tbb/parallel_for.h>
#include <zlib.h>

#include "platform/cfg/cfg.h"
#include "platform/fio/fio_open.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_file_check.h"

namespace {

constexpr std::uint8_t MAGIC[8] = {0x89, 'P', 'D', 'B', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t FLAG_TRANSFER_KINDS = 1;

template <class T>
void put_le(std::uint8_t* at, T value) {
    std::memcpy(at, &value, sizeof value);
}

template <class T>
T get_le(const std::uint8_t* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

[[noreturn]] void corrupt(const std::string& name, const std::string& what) {
    pdb_throw(pdb_corrupt_archive_errc(), name, what);
}

[[noreturn]] void cannot_compress(lzma_ret code) {
    pdb_internal_error("liblzma cannot compress the stream (code %d)", static_cast<int>(code));
}

// Fills the header in front of `stored_size` stored bytes whose CRC-32 is `stored_crc`.
void write_header_with_crc(std::uint8_t* header, PDB_FILE_STORAGE storage, bool transfer_kinds,
                           std::uint64_t stream_size, std::uint64_t stored_size, std::uint32_t stored_crc) {
    std::memcpy(header, MAGIC, sizeof MAGIC);
    put_le<std::uint16_t>(header + 8, PDB_FILE_VERSION);
    header[10] = storage;
    header[11] = transfer_kinds ? FLAG_TRANSFER_KINDS : 0;
    put_le<std::uint64_t>(header + 12, stream_size);
    put_le<std::uint64_t>(header + 20, stored_size);
    put_le<std::uint32_t>(header + 28, stored_crc);
    put_le<std::uint32_t>(header + 32, pdb_file_crc32(0, header, 32));
}

// Fills the header in front of `stored_size` stored bytes.
void write_header(std::uint8_t* header, PDB_FILE_STORAGE storage, bool transfer_kinds, std::uint64_t stream_size,
                  const std::uint8_t* stored, std::uint64_t stored_size) {
    write_header_with_crc(header, storage, transfer_kinds, stream_size, stored_size,
                          pdb_file_crc32(0, stored, static_cast<std::size_t>(stored_size)));
}

// Runs an encoder set up on `strm` over `size` bytes at `data`: the
// compressed bytes after `offset` bytes left for the caller; ends `strm`.
std::vector<std::uint8_t> encode_after(lzma_stream& strm, const std::uint8_t* data, std::size_t size,
                                       std::size_t offset) {
    std::vector<std::uint8_t> file(offset + lzma_stream_buffer_bound(size));
    strm.next_in = data;
    strm.avail_in = size;
    strm.next_out = file.data() + offset;
    strm.avail_out = file.size() - offset;
    lzma_ret ret;
    for (;;) {
        ret = lzma_code(&strm, LZMA_FINISH);
        if (ret == LZMA_STREAM_END) break;
        if (ret != LZMA_OK) {
            lzma_end(&strm);
            cannot_compress(ret);
        }
        if (strm.avail_out == 0) {
            // Past the bound (the multithreaded encoder may add block headers): grow.
            const std::size_t used = file.size();
            file.resize(used * 2);
            strm.next_out = file.data() + used;
            strm.avail_out = file.size() - used;
        }
    }
    const std::size_t stored = static_cast<std::size_t>(strm.total_out);
    lzma_end(&strm);
    file.resize(offset + stored);
    return file;
}

// Runs an encoder set up on `strm` over the stream into `file` after the header.
std::vector<std::uint8_t> encode(lzma_stream& strm, const std::vector<std::uint8_t>& stream, bool transfer_kinds) {
    std::vector<std::uint8_t> file = encode_after(strm, stream.data(), stream.size(), PDB_FILE_HEADER_SIZE);
    const std::size_t stored = file.size() - PDB_FILE_HEADER_SIZE;
    write_header(file.data(), PDB_FILE_XZ, transfer_kinds, stream.size(), file.data() + PDB_FILE_HEADER_SIZE, stored);
    return file;
}

const char* decode_failure(lzma_ret code) {
    switch (code) {
        case LZMA_FORMAT_ERROR:
            return "its compressed data is not in the xz format";
        case LZMA_OPTIONS_ERROR:
            return "its compressed data uses unsupported options";
        case LZMA_DATA_ERROR:
            return "its compressed data is damaged";
        case LZMA_BUF_ERROR:
            return "its compressed data is truncated";
        case LZMA_MEMLIMIT_ERROR:
            return "its compressed data needs more decoder memory than allowed";
        case LZMA_MEM_ERROR:
            return "there is not enough memory to decompress it";
        case LZMA_UNSUPPORTED_CHECK:
            return "its compressed data uses an unsupported integrity check";
        default:
            return "its compressed data cannot be decompressed";
    }
}

// The CRC-32 of a large stored block, in pieces on a few threads at once
// (combined in order), so that checking an archive of some hundred MB before
// it is read does not take longer than reading it; a small block on the
// caller's thread.
std::uint32_t stored_crc32(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t MIN_PIECE = std::size_t(8) << 20;
    const std::size_t pieces = std::min({std::size_t(8), size / MIN_PIECE});
    if (pieces < 2) return pdb_file_crc32(0, data, size);
    const std::size_t piece = size / pieces;
    auto piece_size = [&](std::size_t i) { return i + 1 == pieces ? size - i * piece : piece; };
    std::vector<std::uint32_t> crcs(pieces, 0);
    tbb::parallel_for(std::size_t(0), pieces,
                      [&](std::size_t i) { crcs[i] = pdb_file_crc32(0, data + i * piece, piece_size(i)); });
    std::uint32_t crc = crcs[0];
    for (std::size_t i = 1; i < pieces; ++i) crc = pdb_file_crc32_combine(crc, crcs[i], piece_size(i));
    return crc;
}

// A plain stream: every byte is there.
class PLAIN_STREAM final : public PDB_FILE_STREAM {
  public:
    PLAIN_STREAM(std::vector<std::uint8_t>&& file, bool transfer_kinds)
        : PDB_FILE_STREAM(transfer_kinds, PDB_FILE_PLAIN, file.size() - PDB_FILE_HEADER_SIZE),
          m_file(std::move(file)) {}
    const std::uint8_t* data() const override { return m_file.data() + PDB_FILE_HEADER_SIZE; }
    const std::uint8_t* wait(const std::uint8_t*, std::size_t) override { return data() + size(); }
    const std::uint8_t* finish() override { return data() + size(); }

  private:
    std::vector<std::uint8_t> m_file;
};

// Sets up `strm` to decode an archive's xz stream with the archives' memory
// limit: liblzma's multithreaded decoder on `threads` threads, or, for one
// thread, its single-threaded decoder, which starts no thread at all.
lzma_ret start_decoder(lzma_stream& strm, std::uint32_t threads) {
    if (threads <= 1) return lzma_stream_decoder(&strm, PDB_FILE_DECODER_MEMORY_LIMIT, 0);
    lzma_mt options{};
    options.threads = threads;
    options.memlimit_threading = PDB_FILE_DECODER_MEMORY_LIMIT;
    options.memlimit_stop = PDB_FILE_DECODER_MEMORY_LIMIT;
    return lzma_stream_decoder_mt(&strm, &options);
}

std::atomic<std::size_t> s_inline_decode_limit{PDB_FILE_INLINE_DECODE_LIMIT};

// A single-threaded coder of a thread, kept from one small stream to the
// next: set up again, liblzma reuses its dictionary and state instead of
// allocating (and faulting in) them for each archive. One that holds more
// than it keeps (a stream of a larger dictionary) is ended after its stream.
class KEPT_CODER {
  public:
    explicit KEPT_CODER(std::uint64_t kept_memory) : m_kept_memory(kept_memory) {}
    ~KEPT_CODER() { lzma_end(&m_strm); }
    KEPT_CODER(const KEPT_CODER&) = delete;
    KEPT_CODER& operator=(const KEPT_CODER&) = delete;

    lzma_stream& stream() { return m_strm; }
    // After a stream, for a coder that holds `memory` bytes.
    void done(std::uint64_t memory) {
        if (memory <= m_kept_memory) return;
        lzma_end(&m_strm);
        m_strm = LZMA_STREAM_INIT;
    }

  private:
    std::uint64_t m_kept_memory;
    lzma_stream m_strm = LZMA_STREAM_INIT;
};

// The reader's decoder keeps up to 2 MiB (a 256 KiB dictionary's), the
// writer's encoder up to 16 MiB (the model archives' 256 KiB dictionary
// with its match finder).
thread_local KEPT_CODER t_kept_decoder(std::uint64_t(2) << 20);
thread_local KEPT_CODER t_kept_encoder(std::uint64_t(16) << 20);

// An xz stream decompressed into one block of the declared size; the bytes
// below m_available are final. A stream below the inline limit is
// decompressed at once on the reader's thread by the single-threaded
// decoder (for an archive of a few KB, starting and joining threads costs
// many times its decompression); a larger one on a thread of its own while
// the reader reads what has arrived, by the decoder on the threads of
// pdb_file_lzma_threads().
class XZ_STREAM final : public PDB_FILE_STREAM {
  public:
    XZ_STREAM(std::vector<std::uint8_t>&& file, bool transfer_kinds, std::size_t size, std::string name)
        : PDB_FILE_STREAM(transfer_kinds, PDB_FILE_XZ, size), m_file(std::move(file)), m_name(std::move(name)) {
        m_out.reset(new (std::nothrow) std::uint8_t[size == 0 ? 1 : size]);
        if (!m_out) corrupt(m_name, "there is not enough memory for its " + std::to_string(size) + " bytes");
        if (size < s_inline_decode_limit.load(std::memory_order_relaxed)) {
            // Decompressed before a byte is read: a fault is the decoder's,
            // never what the reader would make of bytes decoded before it.
            m_threads = 1;
            produce(&t_kept_decoder);
            if (!m_error.empty()) corrupt(m_name, m_error);
            return;
        }
        m_threads = pdb_file_lzma_threads();
        try {
            m_thread = std::thread(&XZ_STREAM::produce, this, nullptr);
        } catch (const std::system_error&) {
            produce();  // no thread to be had: decompress here, first
        }
    }
    ~XZ_STREAM() override {
        m_abort.store(true, std::memory_order_relaxed);
        if (m_thread.joinable()) m_thread.join();
    }

    const std::uint8_t* data() const override { return m_out.get(); }

    const std::uint8_t* wait(const std::uint8_t* from, std::size_t size) override {
        const std::size_t needed = static_cast<std::size_t>(from - data()) + size;
        std::size_t available = m_available.load(std::memory_order_acquire);
        if (available >= needed) return data() + available;
        std::unique_lock<std::mutex> lock(m_mutex);
        if (needed <= this->size()) {
            // The reader has caught up: it sleeps until a good run of bytes
            // is there, not just the next few, so that it wakes (and the
            // producer wakes it) once per run rather than once per chunk.
            const std::size_t wanted = std::min(this->size(), std::max(needed, available + RUN_AHEAD));
            m_wanted.store(wanted, std::memory_order_relaxed);
            m_cv.wait(lock, [&] {
                available = m_available.load(std::memory_order_acquire);
                return available >= wanted || m_done;
            });
            m_wanted.store(0, std::memory_order_relaxed);
        }
        if (m_done && !m_error.empty()) corrupt(m_name, m_error);
        return data() + m_available.load(std::memory_order_acquire);
    }

    const std::uint8_t* finish() override {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [&] { return m_done; });
        if (!m_error.empty()) corrupt(m_name, m_error);
        return data() + size();
    }

  private:
    static constexpr std::size_t CHUNK = std::size_t(128) << 10;
    static constexpr std::size_t RUN_AHEAD = std::size_t(1) << 20;

    void publish(std::size_t produced) {
        m_available.store(produced, std::memory_order_release);
        // Only a reader that waits for what has now arrived is woken. The
        // reader sets m_wanted under the mutex before it checks and sleeps,
        // and the check here is made under the mutex as well, so that no
        // wake-up is lost.
        std::lock_guard<std::mutex> lock(m_mutex);
        const std::size_t wanted = m_wanted.load(std::memory_order_relaxed);
        if (wanted != 0 && produced >= wanted) m_cv.notify_all();
    }
    void done(std::string error) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_error = std::move(error);
            m_done = true;
        }
        m_cv.notify_all();
    }

    // The decompression, by the `kept` decoder of the reader's thread or by
    // one of its own; it reports a failure in m_error and never throws. The
    // blocks of a stream written in blocks are decompressed by several
    // threads of liblzma's; a stream of one block is decompressed by one.
    void produce(KEPT_CODER* kept = nullptr) {
        const std::size_t declared = size();
        lzma_stream own = LZMA_STREAM_INIT;
        lzma_stream& strm = kept != nullptr ? kept->stream() : own;
        const auto finish_decoder = [&] {
            if (kept != nullptr) {
                kept->done(lzma_memusage(&strm));
            } else {
                lzma_end(&strm);
            }
        };
        lzma_ret ret = start_decoder(strm, m_threads);
        if (ret != LZMA_OK) {
            finish_decoder();
            return done(decode_failure(ret));
        }
        strm.next_in = m_file.data() + PDB_FILE_HEADER_SIZE;
        strm.avail_in = m_file.size() - PDB_FILE_HEADER_SIZE;
        std::string error;
        for (;;) {
            if (m_abort.load(std::memory_order_relaxed)) {
                error = "its reading was abandoned";
                break;
            }
            const auto produced = static_cast<std::size_t>(strm.total_out);
            if (produced == declared) {
                // The declared size is reached: the stream must end here.
                for (;;) {
                    std::uint8_t extra = 0;
                    strm.next_out = &extra;
                    strm.avail_out = 1;
                    ret = lzma_code(&strm, LZMA_FINISH);
                    if (strm.avail_out == 0) {
                        error = "it decompresses to more than the " + std::to_string(declared) + " bytes it declares";
                        break;
                    }
                    if (ret == LZMA_STREAM_END) break;
                    // LZMA_OK without output: the decoder reads the stream's
                    // index and footer; it answers LZMA_BUF_ERROR when stuck.
                    if (ret != LZMA_OK) {
                        error = decode_failure(ret);
                        break;
                    }
                }
                break;
            }
            strm.next_out = m_out.get() + produced;
            strm.avail_out = std::min(CHUNK, declared - produced);
            ret = lzma_code(&strm, LZMA_FINISH);
            publish(static_cast<std::size_t>(strm.total_out));
            if (ret == LZMA_STREAM_END) {
                if (strm.total_out != declared) {
                    error = "it decompresses to " + std::to_string(strm.total_out) + " bytes instead of the " +
                            std::to_string(declared) + " it declares";
                }
                break;
            }
            if (ret != LZMA_OK) {
                error = decode_failure(ret);
                break;
            }
        }
        if (error.empty() && strm.avail_in != 0) {
            error = std::to_string(strm.avail_in) + " bytes follow its compressed data";
        }
        finish_decoder();
        done(std::move(error));
    }

    std::vector<std::uint8_t> m_file;
    std::string m_name;
    // The decoder's threads: 1 for a stream decompressed on the reader's
    // thread, else taken from the settings on the reader's thread.
    std::uint32_t m_threads = 1;
    std::unique_ptr<std::uint8_t[]> m_out;
    std::atomic<std::size_t> m_available{0};
    // The end the waiting reader waits for (0: none waits).
    std::atomic<std::size_t> m_wanted{0};
    std::atomic<bool> m_abort{false};
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_done = false;
    std::string m_error;
    std::thread m_thread;
};

// Whether a stream of `size` bytes is compressed on the caller's thread: a
// stream the reader decompresses on its own thread (starting and joining
// the encoder's threads costs many times compressing a few KB).
bool compressed_inline(std::size_t size) { return size < s_inline_decode_limit.load(std::memory_order_relaxed); }

// The file of `size` bytes at `data` as liblzma's multithreaded encoder
// with `options` compresses them, made on the caller's thread by its kept
// block encoder: the archive header, then the stream header; the bytes in
// blocks of the encoder's block size, each block's header first sized (as
// the encoder sizes it before it compresses) for a whole block of the
// largest compressed size, then filled with the block's own sizes and
// padded to that size; the index and the footer. Returns false with `file`
// untouched for options it cannot set up (a filter chain other than LZMA2
// alone with liblzma's own block size, flags, a failure before
// compressing): the encoder itself takes those.
bool pack_xz_mt_inline(const lzma_mt& options, const std::uint8_t* data, std::size_t size, bool transfer_kinds,
                       std::vector<std::uint8_t>& file) {
    if (options.flags != 0) return false;
    lzma_options_lzma preset_lzma2{};
    lzma_filter preset_filters[2] = {{LZMA_FILTER_LZMA2, &preset_lzma2}, {LZMA_VLI_UNKNOWN, nullptr}};
    const lzma_filter* filters = options.filters;
    if (filters == nullptr) {
        // liblzma's filter chain of a preset: LZMA2 with the preset's options.
        if (lzma_lzma_preset(&preset_lzma2, options.preset)) return false;
        filters = preset_filters;
    }
    std::uint64_t block_size = options.block_size;
    if (block_size == 0) {
        // liblzma's block size for LZMA2: three dictionaries, at least 1 MiB.
        if (filters[0].id != LZMA_FILTER_LZMA2 || filters[1].id != LZMA_VLI_UNKNOWN) return false;
        const auto* const lzma2 = static_cast<const lzma_options_lzma*>(filters[0].options);
        block_size = std::max<std::uint64_t>(std::uint64_t(lzma2->dict_size) * 3, std::uint64_t(1) << 20);
    }
    lzma_block block{};
    block.version = 0;
    block.check = options.check;
    block.filters = const_cast<lzma_filter*>(filters);
    block.compressed_size = lzma_block_buffer_bound(static_cast<std::size_t>(block_size));
    block.uncompressed_size = block_size;
    if (block.compressed_size == 0 || lzma_block_header_size(&block) != LZMA_OK) return false;
    const std::uint32_t header_size = block.header_size;

    lzma_stream_flags flags{};
    flags.version = 0;
    flags.check = options.check;
    std::vector<std::uint8_t> out(PDB_FILE_HEADER_SIZE + LZMA_STREAM_HEADER_SIZE);
    if (lzma_stream_header_encode(&flags, out.data() + PDB_FILE_HEADER_SIZE) != LZMA_OK) return false;
    lzma_index* const index = lzma_index_init(nullptr);
    if (index == nullptr) cannot_compress(LZMA_MEM_ERROR);
    lzma_stream& strm = t_kept_encoder.stream();
    const std::uint64_t memory = lzma_raw_encoder_memusage(filters);
    const auto fail = [&](lzma_ret ret) {
        t_kept_encoder.done(UINT64_MAX);
        lzma_index_end(index, nullptr);
        cannot_compress(ret);
    };
    for (std::size_t done = 0; done < size;) {
        const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(block_size, size - done));
        block.compressed_size = LZMA_VLI_UNKNOWN;
        block.uncompressed_size = LZMA_VLI_UNKNOWN;
        lzma_ret ret = lzma_block_encoder(&strm, &block);
        if (ret != LZMA_OK) fail(ret);
        const std::size_t at = out.size();
        const std::size_t room = lzma_block_buffer_bound(chunk);
        out.resize(at + header_size + room);
        strm.next_in = data + done;
        strm.avail_in = chunk;
        strm.next_out = out.data() + at + header_size;
        strm.avail_out = room;
        do {
            ret = lzma_code(&strm, LZMA_FINISH);
        } while (ret == LZMA_OK && strm.avail_out != 0);
        if (ret != LZMA_STREAM_END) fail(ret == LZMA_OK ? LZMA_BUF_ERROR : ret);
        out.resize(out.size() - strm.avail_out);
        block.header_size = header_size;
        ret = lzma_block_header_encode(&block, out.data() + at);
        if (ret == LZMA_OK) ret = lzma_index_append(index, nullptr, lzma_block_unpadded_size(&block), chunk);
        if (ret != LZMA_OK) fail(ret);
        done += chunk;
    }
    t_kept_encoder.done(memory);
    std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(lzma_index_size(index)) + LZMA_STREAM_HEADER_SIZE);
    lzma_ret ret = lzma_index_buffer_encode(index, out.data(), &at, out.size());
    flags.backward_size = lzma_index_size(index);
    lzma_index_end(index, nullptr);
    if (ret == LZMA_OK) ret = lzma_stream_footer_encode(&flags, out.data() + at);
    if (ret != LZMA_OK) cannot_compress(ret);
    write_header(out.data(), PDB_FILE_XZ, transfer_kinds, size, out.data() + PDB_FILE_HEADER_SIZE,
                 out.size() - PDB_FILE_HEADER_SIZE);
    file = std::move(out);
    return true;
}

}  // namespace

// ---------------------------------------------------------------- compressing while writing
struct PDB_FILE_XZ_PACKER::STATE {
    lzma_mt options{};
    // The encoder and its thread start once the stream outgrows what is
    // compressed on the caller's thread; until then its bytes wait here.
    bool started = false;
    std::vector<std::uint8_t> pending;
    lzma_stream strm = LZMA_STREAM_INIT;
    lzma_ret failure = LZMA_OK;  // the first failure of the encoder
    std::uint64_t stream_size = 0;
    // The file: the header's room, then the compressed bytes.
    std::vector<std::uint8_t> file = std::vector<std::uint8_t>(PDB_FILE_HEADER_SIZE);
    std::size_t file_used = PDB_FILE_HEADER_SIZE;

    std::mutex mutex;
    std::condition_variable cv;
    std::deque<std::vector<std::uint8_t>> queue;
    bool closed = false;   // no more blocks come
    bool abandon = false;  // the stream is dropped
    std::thread thread;

    // Runs the encoder over `data` (or, with LZMA_FINISH, to the stream's end).
    void encode(const std::uint8_t* data, std::size_t size, lzma_action action) {
        if (failure != LZMA_OK) return;
        strm.next_in = data;
        strm.avail_in = size;
        for (;;) {
            if (file.size() - file_used < (std::size_t(1) << 16))
                file.resize(std::max<std::size_t>(file.size() * 2, 1 << 20));
            strm.next_out = file.data() + file_used;
            strm.avail_out = file.size() - file_used;
            const lzma_ret ret = lzma_code(&strm, action);
            file_used = file.size() - strm.avail_out;
            if (ret == LZMA_STREAM_END) return;
            if (ret != LZMA_OK) {
                failure = ret;
                return;
            }
            if (action == LZMA_RUN && strm.avail_in == 0) return;
        }
    }

    // The thread's work: blocks in order until the stream is closed.
    void consume() {
        for (;;) {
            std::vector<std::uint8_t> block;
            {
                std::unique_lock<std::mutex> lock(mutex);
                cv.wait(lock, [&] { return !queue.empty() || closed || abandon; });
                if (abandon) return;
                if (queue.empty()) break;  // closed, and everything taken
                block = std::move(queue.front());
                queue.pop_front();
            }
            encode(block.data(), block.size(), LZMA_RUN);
        }
        encode(nullptr, 0, LZMA_FINISH);
    }
};

PDB_FILE_XZ_PACKER::PDB_FILE_XZ_PACKER(std::uint32_t preset) : m_state(std::make_unique<STATE>()) {
    m_state->options = pdb_file_xz_mt_options(preset);
}

void PDB_FILE_XZ_PACKER::start() {
    STATE& s = *m_state;
    s.started = true;
    const lzma_ret ret = lzma_stream_encoder_mt(&s.strm, &s.options);
    if (ret != LZMA_OK) cannot_compress(ret);
    try {
        s.thread = std::thread(&STATE::consume, &s);
    } catch (const std::system_error&) {
        // No thread to be had: each block is compressed as it comes.
    }
    if (!s.pending.empty()) {
        std::vector<std::uint8_t> first;
        first.swap(s.pending);
        s.stream_size -= first.size();
        take(std::move(first));
    }
}

PDB_FILE_XZ_PACKER::~PDB_FILE_XZ_PACKER() {
    if (m_state->thread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            m_state->abandon = true;
        }
        m_state->cv.notify_all();
        m_state->thread.join();
    }
    lzma_end(&m_state->strm);
}

void PDB_FILE_XZ_PACKER::take(std::vector<std::uint8_t>&& block) {
    STATE& s = *m_state;
    if (!s.started) {
        if (compressed_inline(s.pending.size() + block.size())) {
            s.pending.insert(s.pending.end(), block.begin(), block.end());
            s.stream_size += block.size();
            return;
        }
        start();
    }
    s.stream_size += block.size();
    if (!s.thread.joinable()) {
        s.encode(block.data(), block.size(), LZMA_RUN);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.queue.push_back(std::move(block));
    }
    s.cv.notify_one();
}

std::vector<std::uint8_t> PDB_FILE_XZ_PACKER::finish(bool transfer_kinds) {
    STATE& s = *m_state;
    if (!s.started) {
        std::vector<std::uint8_t> file;
        if (pack_xz_mt_inline(s.options, s.pending.data(), s.pending.size(), transfer_kinds, file)) return file;
        start();
        return finish(transfer_kinds);
    }
    if (s.thread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            s.closed = true;
        }
        s.cv.notify_all();
        s.thread.join();
    } else {
        s.encode(nullptr, 0, LZMA_FINISH);
    }
    if (s.failure != LZMA_OK) cannot_compress(s.failure);
    std::vector<std::uint8_t> file = std::move(s.file);
    file.resize(s.file_used);
    write_header(file.data(), PDB_FILE_XZ, transfer_kinds, s.stream_size, file.data() + PDB_FILE_HEADER_SIZE,
                 file.size() - PDB_FILE_HEADER_SIZE);
    return file;
}

std::size_t pdb_file_set_inline_decode_limit(std::size_t limit) {
    return s_inline_decode_limit.exchange(limit, std::memory_order_relaxed);
}

std::uint32_t pdb_file_lzma_threads() {
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const int cap = cfg_get_int_value("pdb_lzma_threads", PDB_FILE_DEFAULT_LZMA_THREADS);
    return static_cast<std::uint32_t>(std::clamp<long>(cap, 1, hardware));
}

lzma_mt pdb_file_xz_mt_options(std::uint32_t preset) {
    lzma_mt options{};
    options.threads = pdb_file_lzma_threads();
    options.block_size = PDB_FILE_XZ_BLOCK_SIZE;
    options.preset = preset;
    options.check = LZMA_CHECK_CRC32;
    return options;
}

std::uint32_t pdb_file_crc32(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
    // zlib's CRC-32 is liblzma's (the same polynomial, start and end), in
    // fewer cycles a byte; crc32_z takes any size at once.
    return static_cast<std::uint32_t>(::crc32_z(crc, data, size));
}

std::uint32_t pdb_file_crc32_combine(std::uint32_t first, std::uint32_t second, std::uint64_t second_size) {
    return static_cast<std::uint32_t>(::crc32_combine64(first, second, static_cast<z_off64_t>(second_size)));
}

void pdb_file_plain_header(std::uint8_t* header, std::uint64_t stream_size, std::uint32_t stream_crc,
                           bool transfer_kinds) {
    write_header_with_crc(header, PDB_FILE_PLAIN, transfer_kinds, stream_size, stream_size, stream_crc);
}

std::vector<std::uint8_t> pdb_file_pack_plain(const std::vector<std::uint8_t>& stream, bool transfer_kinds) {
    std::vector<std::uint8_t> file(PDB_FILE_HEADER_SIZE + stream.size());
    if (!stream.empty()) std::memcpy(file.data() + PDB_FILE_HEADER_SIZE, stream.data(), stream.size());
    write_header(file.data(), PDB_FILE_PLAIN, transfer_kinds, stream.size(), file.data() + PDB_FILE_HEADER_SIZE,
                 stream.size());
    return file;
}

std::vector<std::uint8_t> pdb_file_pack_xz(const std::vector<std::uint8_t>& stream, bool transfer_kinds,
                                           std::uint32_t preset) {
    lzma_stream strm = LZMA_STREAM_INIT;
    const lzma_ret ret = lzma_easy_encoder(&strm, preset, LZMA_CHECK_CRC32);
    if (ret != LZMA_OK) cannot_compress(ret);
    return encode(strm, stream, transfer_kinds);
}

std::vector<std::uint8_t> pdb_file_pack_xz_mt(const std::vector<std::uint8_t>& stream, bool transfer_kinds,
                                              const lzma_mt& options) {
    std::vector<std::uint8_t> file;
    if (compressed_inline(stream.size()) &&
        pack_xz_mt_inline(options, stream.data(), stream.size(), transfer_kinds, file)) {
        return file;
    }
    lzma_stream strm = LZMA_STREAM_INIT;
    const lzma_ret ret = lzma_stream_encoder_mt(&strm, &options);
    if (ret != LZMA_OK) cannot_compress(ret);
    return encode(strm, stream, transfer_kinds);
}

namespace {

// Why an archive's header refuses the file (of `file_size` bytes, of which
// `header_bytes` of the header were read), or "" when it admits it.
std::string header_refusal(const std::uint8_t* header, std::size_t header_bytes, std::uint64_t file_size) {
    if (header_bytes < PDB_FILE_HEADER_SIZE) {
        return "it is shorter (" + std::to_string(header_bytes) + " bytes) than an archive header";
    }
    if (std::memcmp(header, MAGIC, sizeof MAGIC) != 0) return "it is no persistence archive";
    if (get_le<std::uint32_t>(header + 32) != pdb_file_crc32(0, header, 32)) return "its header is damaged";
    const auto version = get_le<std::uint16_t>(header + 8);
    if (version != PDB_FILE_VERSION) {
        return "its format version " + std::to_string(version) + " is not the version " +
               std::to_string(PDB_FILE_VERSION) + " this build reads";
    }
    const std::uint8_t storage = header[10];
    const std::uint8_t flags = header[11];
    if (storage != PDB_FILE_PLAIN && storage != PDB_FILE_XZ) {
        return "its storage kind " + std::to_string(storage) + " is unknown";
    }
    if ((flags & ~FLAG_TRANSFER_KINDS) != 0) return "its flags " + std::to_string(flags) + " are unknown";
    const auto stored_size = get_le<std::uint64_t>(header + 20);
    const std::uint64_t present = file_size - PDB_FILE_HEADER_SIZE;
    if (stored_size != present) {
        return present < stored_size ? "it is truncated (" + std::to_string(present) + " of " +
                                           std::to_string(stored_size) + " stored bytes)"
                                     : std::to_string(present - stored_size) + " bytes follow its stored data";
    }
    return std::string();
}

}  // namespace

void pdb_file_check_header(const std::uint8_t* header, std::size_t header_bytes, std::uint64_t file_size,
                           const std::string& name) {
    const std::string refusal = header_refusal(header, header_bytes, file_size);
    if (!refusal.empty()) corrupt(name, refusal);
}

bool pdb_file_header_admits(const std::string& path, std::string* why, FIO_OPEN_STATUS* status) {
    std::string reason;
    FIO_OPEN_STATUS opened = FIO_OPEN_STATUS::OPENED;
    const int fd = fio_open_regular(path.c_str(), &reason, &opened);
    if (status != nullptr) *status = opened;
    if (fd < 0) {
        if (why != nullptr) *why = reason;
        return false;
    }
    std::uint8_t header[PDB_FILE_HEADER_SIZE];
    std::size_t got = 0;
    struct stat info {};
    bool failed = ::fstat(fd, &info) != 0;
    while (!failed && got < sizeof header) {
        const ssize_t n = ::pread(fd, header + got, sizeof header - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = true;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (failed) reason = std::strerror(errno);
    ::close(fd);
    if (!failed) reason = header_refusal(header, got, static_cast<std::uint64_t>(info.st_size));
    if (reason.empty()) return true;
    if (why != nullptr) *why = reason;
    return false;
}

namespace {

// pdb_file_open, with the stored bytes' CRC-32 computed here when
// `known_crc` is null.
std::unique_ptr<PDB_FILE_STREAM> open_file(std::vector<std::uint8_t>&& file, const std::string& name,
                                           const std::uint32_t* known_crc) {
    pdb_file_check_header(file.data(), file.size(), file.size(), name);
    const std::uint8_t* header = file.data();
    const std::uint8_t flags = header[11];
    const std::uint8_t storage = header[10];
    const auto stream_size = get_le<std::uint64_t>(header + 12);
    const auto stored_size = get_le<std::uint64_t>(header + 20);
    const std::uint8_t* stored = header + PDB_FILE_HEADER_SIZE;
    const std::uint32_t crc =
        known_crc != nullptr ? *known_crc : stored_crc32(stored, static_cast<std::size_t>(stored_size));
    if (get_le<std::uint32_t>(header + 28) != crc) {
        corrupt(name, "its stored data is damaged");
    }
    const bool transfer_kinds = (flags & FLAG_TRANSFER_KINDS) != 0;
    if (storage == PDB_FILE_PLAIN) {
        if (stream_size != stored_size) corrupt(name, "its plain stream size differs from its stored size");
        return std::make_unique<PLAIN_STREAM>(std::move(file), transfer_kinds);
    }
    if (stream_size > stored_size * PDB_FILE_MAX_EXPANSION + (std::uint64_t(1) << 20)) {
        corrupt(name, "it declares " + std::to_string(stream_size) + " bytes, more than its " +
                          std::to_string(stored_size) + " stored bytes can hold");
    }
    return std::make_unique<XZ_STREAM>(std::move(file), transfer_kinds, static_cast<std::size_t>(stream_size), name);
}

}  // namespace

std::unique_ptr<PDB_FILE_STREAM> pdb_file_open(std::vector<std::uint8_t>&& file, const std::string& name) {
    return open_file(std::move(file), name, nullptr);
}

std::unique_ptr<PDB_FILE_STREAM> pdb_file_open(std::vector<std::uint8_t>&& file, const std::string& name,
                                               std::uint32_t stored_crc) {
    return open_file(std::move(file), name, &stored_crc);
}

std::unique_ptr<PDB_FILE_STREAM> pdb_file_unpack(std::vector<std::uint8_t>&& file, const std::string& name) {
    std::unique_ptr<PDB_FILE_STREAM> stream = pdb_file_open(std::move(file), name);
    stream->finish();
    return stream;
}

std::vector<std::uint8_t> pdb_lzma_compress(const std::uint8_t* data, std::size_t size, std::uint32_t preset) {
    std::vector<std::uint8_t> out(lzma_stream_buffer_bound(size));
    std::size_t used = 0;
    const lzma_ret ret =
        lzma_easy_buffer_encode(preset, LZMA_CHECK_CRC32, nullptr, data, size, out.data(), &used, out.size());
    if (ret != LZMA_OK) cannot_compress(ret);
    out.resize(used);
    return out;
}

std::vector<std::uint8_t> pdb_lzma_decompress(const std::uint8_t* data, std::size_t size, std::size_t expected_size) {
    std::vector<std::uint8_t> out(expected_size);
    std::uint64_t memlimit = PDB_FILE_DECODER_MEMORY_LIMIT;
    std::size_t in_pos = 0;
    std::size_t out_pos = 0;
    const lzma_ret ret =
        lzma_stream_buffer_decode(&memlimit, 0, nullptr, data, &in_pos, size, out.data(), &out_pos, out.size());
    if (ret != LZMA_OK) pdb_throw(pdb_corrupt_archive_errc(), "(buffer)", decode_failure(ret));
    out.resize(out_pos);
    return out;
}

std::vector<std::uint8_t> pdb_lzma_compress_mt(const std::uint8_t* data, std::size_t size, std::uint32_t preset) {
    lzma_stream strm = LZMA_STREAM_INIT;
    const lzma_mt options = pdb_file_xz_mt_options(preset);
    const lzma_ret ret = lzma_stream_encoder_mt(&strm, &options);
    if (ret != LZMA_OK) cannot_compress(ret);
    return encode_after(strm, data, size, 0);
}

std::vector<std::uint8_t> pdb_lzma_decompress_mt(const std::uint8_t* data, std::size_t size,
                                                 std::size_t expected_size) {
    std::vector<std::uint8_t> out(expected_size);
    lzma_stream strm = LZMA_STREAM_INIT;
    lzma_ret ret = start_decoder(strm, pdb_file_lzma_threads());
    if (ret != LZMA_OK) pdb_throw(pdb_corrupt_archive_errc(), "(buffer)", decode_failure(ret));
    strm.next_in = data;
    strm.avail_in = size;
    // Output in runs, as an archive's read takes it: handed the whole output
    // in one call, liblzma's threaded decoder was measured to run at the
    // speed of one thread.
    constexpr std::size_t RUN = std::size_t(128) << 10;
    do {
        const auto produced = static_cast<std::size_t>(strm.total_out);
        strm.next_out = out.data() + produced;
        strm.avail_out = std::min(RUN, out.size() - produced);
        ret = lzma_code(&strm, LZMA_FINISH);
    } while (ret == LZMA_OK && strm.total_out < out.size());
    const std::size_t produced = static_cast<std::size_t>(strm.total_out);
    lzma_end(&strm);
    if (ret != LZMA_STREAM_END && ret != LZMA_OK)
        pdb_throw(pdb_corrupt_archive_errc(), "(buffer)", decode_failure(ret));
    out.resize(produced);
    return out;
}
