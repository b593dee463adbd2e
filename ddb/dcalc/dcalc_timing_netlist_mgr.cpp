// The timing netlist manager: models, model archives, corner loading and the
// manager's timing database.
#include "ddb/dcalc/dcalc_timing_netlist_mgr.h"

#include <strings.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>
#include <tbb/partitioner.h>

#include <algorithm>
#include <cctype>
#include <compare>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_bcm_timing_nets.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_modules_cache.h"
#include "ddb/dcalc/dcalc_scoped_lock.h"
#include "ddb/dcalc/dcalc_msgs.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dstr.h"
#include "platform/ksym/ksym_modify_namespace_scope.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_text.h"
#include "ddb/dcalc/dcalc_check.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/msg/velmora_error.h"
#include "platform/pdb/pdb_archive_parts.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_file.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/thr/thr.h"

// Files timing models and a timing database for one manager, and writes both back as archives.
// Models come from the process-wide cache by reference: load_model takes a reference, checks the
// model against what the manager holds, files it by name, and the destructor gives it back. The
// database in use is the manager's own, one taken from the cache, or a private copy made at the
// first change. Saving turns an object into a byte stream, compresses it or reuses equal bytes
// written earlier, and tells the cache to forget that path. The facade at the end forwards to the
// implementation and counts live managers.
#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_timing_netlist_mgr"

// Goes up before a facade builds its implementation and down after the implementation is
// destroyed, so a count of zero means no manager still holds cache references. unload_cell_models
// depends on that.
std::atomic<std::int32_t> DCALC_TIMING_NETLIST_MANAGER::s_manager_count{0};

namespace {

using SEG = PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>;
// Each transfer function is tied to one root type, while the archive calls take the object as an
// untyped pointer. The function and the object must therefore be paired by hand: a wrong pair
// compiles and reads the object as another type.
constexpr PDB_XFR_PTR_FUNC DATABASE_XFR = &pdb_xfr_ptr_func<SEG, DCALC_TIMING_DATABASE>;
constexpr PDB_XFR_PTR_FUNC DEBUG_XFR = &pdb_xfr_ptr_func<SEG, DCALC_DEBUG_DDB>;
constexpr PDB_XFR_PTR_FUNC MODULES_XFR = &pdb_xfr_ptr_func<SEG, DCALC_TIMING_MODULES>;
constexpr PDB_XFR_PTR_FUNC CORNER_XFR = &pdb_xfr_ptr_func<SEG, DCALC_PER_CORNER_TIMING_MODULES>;

// The encoder puts these over the dictionary size its preset chose. With 256 KiB a match can reach
// back at most 262144 bytes in the stream, so repeats further apart are stored again.
constexpr std::uint32_t DICT_SIZE_RC = 16u << 20;        // 16 MiB
constexpr std::uint32_t DICT_SIZE_DEFAULT = 256u << 10;  // 256 KiB

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char above 127 can be.
std::string to_lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// An empty folder stays empty, so the name appended next gives a relative path and not one at the
// file system's root.
void add_separator(std::string& folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
}

// The installed debug record of a model (the family resolved as for the
// model unless `no_override`).
std::string installed_debug_path(DEV_FAMILY_ENUM family, const char* model_name, bool no_override,
                                 DCALC_TIMING_DB_VERSION_ENUM version) {
    std::string path;
    DCALC_TIMING_DATABASE::get_default_timing_debug_model_installed_file(family, model_name, path, no_override,
                                                                         version);
    return path;
}

// Loading passes no_override as false and installing passes it as true, so a family override
// changes where models are read from but not where they are written.
std::string installed_model_path(DEV_FAMILY_ENUM family, const char* model_name, bool no_override,
                                 DCALC_TIMING_DB_VERSION_ENUM version) {
    std::string path;
    DCALC_TIMING_DATABASE::get_default_timing_model_installed_file(family, model_name, path, no_override, version);
    return path;
}

// The installed timing database of a family (no resolution here).
std::string installed_timing_db_path(DEV_FAMILY_ENUM family) {
    // The caller decides on the family first: installed_timing_db_file applies the override, while
    // install_timing_db passes the family the database itself carries.
    if (family == DEV_FAMILY_INVALID) DCALC_FAIL("family_enum != DEV_FAMILY_INVALID");
    std::string path;
    DEV_FAMILY_MANAGER::get_ddb_fullpath_of(family, path);
    add_separator(path);
    // The lower-casing covers the file name alone; the folder keeps its case, which matters on
    // case-sensitive file systems.
    path += to_lower(std::string("ddb_") + dstr_get_debug_string(family) + "_timing_corner_db");
    return path;
}

// Takes the base name without extension, as the archive calls do. A file that exists but can't be
// opened for reading counts as absent too.
bool archive_exists(const std::string& base) {
    std::FILE* file = std::fopen((base + ".ddb").c_str(), "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

// The compressed archives written in this process, so that a write whose
// stream and encoder settings equal those of an archive already written
// (install after save) copies that file instead of compressing again: each
// entry holds the stream's size, CRC-32 and CRC-64, the settings, and the
// size and CRC-32 of the file as written. A file is copied only while its
// bytes are still those; anything else is compressed anew. Entries are keyed
// by the written file's path (a new write there replaces its entry) and found
// by their stream's digest and settings; a file found changed since is
// dropped as it is met. A write thus costs the same however many archives
// the process wrote before, also when many of them hold the same stream
// (the common model and debug record of many small models).
class WRITTEN_ARCHIVES {
  public:
    // Holds the encoder options together with the transfer-kinds flag, since the packing call
    // takes both. An option the encoder starts to vary must be added here and in settings_of, or a
    // file packed with other options would be taken as equal. The defaulted ordering makes the
    // struct usable in a map key.
    struct SETTINGS {
        std::uint32_t preset, threads, check, flags;
        std::uint64_t block_size;
        std::uint32_t dict_size, lc, lp, pb, mode, nice_len, mf, depth;
        bool transfer_kinds;
        auto operator<=>(const SETTINGS&) const = default;
    };
    struct DIGEST {
        std::uint64_t size, crc64;
        std::uint32_t crc32;
        auto operator<=>(const DIGEST&) const = default;
    };

    // A function-local static is built on first use and its initialization is thread-safe, so
    // parallel saves share one instance without further locking here.
    static WRITTEN_ARCHIVES& instance() {
        static WRITTEN_ARCHIVES s_archives;
        return s_archives;
    }

    // The two CRCs side by side for a large stream; a small one's on the
    // caller's thread, where waking the pool's workers (which then spin for
    // more work) would cost more than the sums.
    static DIGEST digest_of(const std::vector<std::uint8_t>& stream) {
        // This is 1048576 bytes: a stream one byte shorter is summed on the calling thread, one of
        // exactly this size goes to the pool.
        constexpr std::size_t SIDE_BY_SIDE_MIN = std::size_t(1) << 20;
        DIGEST digest{stream.size(), 0, 0};
        // The two lambdas write different members of digest and just read the stream, so they can
        // run at the same time without a lock.
        const auto crc64 = [&] { digest.crc64 = lzma_crc64(stream.data(), stream.size(), 0); };
        const auto crc32 = [&] { digest.crc32 = pdb_file_crc32(0, stream.data(), stream.size()); };
        if (stream.size() < SIDE_BY_SIDE_MIN) {
            crc64();
            crc32();
        } else {
            tbb::parallel_invoke(crc64, crc32);
        }
        return digest;
    }

    // The bytes of a file written in this process with this stream and these
    // settings, still as written; empty when there is none. The first file
    // of the stream is read; one whose bytes have changed since is dropped
    // and the next one read.
    std::vector<std::uint8_t> find(const DIGEST& digest, const SETTINGS& settings) {
        // The lock covers the map lookups but not the file read, so one slow read doesn't hold up
        // other writers. Each round returns, drops a stale entry, or finds that another write has
        // renewed it, and then looks again.
        const KEY key{digest, settings};
        for (;;) {
            std::string path;
            ENTRY entry;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                const auto same = m_paths_by_key.find(key);
                if (same == m_paths_by_key.end()) return {};
                // The set can't be empty, because erase removes a key together with its last path.
                // The lookup in m_entries on the next line succeeds because both maps change
                // together under the mutex.
                path = *same->second.begin();
                entry = m_entries.at(path);
            }
            std::vector<std::uint8_t> bytes;
            if (read_whole(path, entry.file_size, bytes) &&
                pdb_file_crc32(0, bytes.data(), bytes.size()) == entry.file_crc) {
                return bytes;
            }
            std::lock_guard<std::mutex> lock(m_mutex);
            const auto it = m_entries.find(path);
            // Unless another write recorded the path again meanwhile.
            if (it != m_entries.end() && it->second == entry) erase(path);
        }
    }

    void record(const std::string& path, const DIGEST& digest, const SETTINGS& settings,
                const std::vector<std::uint8_t>& file) {
        // The file's CRC is summed before the lock is taken, so other threads don't wait for it.
        const ENTRY entry{digest, settings, file.size(), pdb_file_crc32(0, file.data(), file.size())};
        std::lock_guard<std::mutex> lock(m_mutex);
        // The old entry must go first: emplace would leave an existing one unchanged, and the path
        // would remain listed under its former digest and settings.
        erase(path);
        m_entries.emplace(path, entry);
        m_paths_by_key[KEY{digest, settings}].insert(path);
    }

    // The path's file is no longer one recorded here (written otherwise, or
    // the write failed).
    void forget(const std::string& path) {
        // A path that was never recorded is accepted and changes nothing.
        std::lock_guard<std::mutex> lock(m_mutex);
        erase(path);
    }

  private:
    // The digest and settings lead back to the entry's set in m_paths_by_key, while file_size and
    // file_crc describe the compressed file and not the stream. The equality lets find see whether
    // an entry was replaced while it was reading the file.
    struct ENTRY {
        DIGEST digest;
        SETTINGS settings;
        std::uint64_t file_size;
        std::uint32_t file_crc;
        bool operator==(const ENTRY&) const = default;
    };

    using KEY = std::pair<DIGEST, SETTINGS>;

    // Drops the entry of `path` from both maps (the caller holds m_mutex).
    void erase(const std::string& path) {
        const auto it = m_entries.find(path);
        if (it == m_entries.end()) return;
        // The entry's own digest and settings name the set to clean up, so the entry is removed
        // from m_entries last. An emptied set goes as well, because find takes the first path of a
        // set without testing for one.
        const auto same = m_paths_by_key.find(KEY{it->second.digest, it->second.settings});
        if (same != m_paths_by_key.end()) {
            same->second.erase(path);
            if (same->second.empty()) m_paths_by_key.erase(same);
        }
        m_entries.erase(it);
    }

    // The file's bytes when it has exactly `size` of them.
    static bool read_whole(const std::string& path, std::uint64_t size, std::vector<std::uint8_t>& bytes) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) return false;
        // The extra byte shows up a file that has grown. For a recorded size of 100 the read asks
        // for 101 bytes: 101 or 99 received both fail the test below, and exactly 100 passes.
        bytes.resize(size + 1);
        const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        if (got != size) return false;
        bytes.resize(size);
        return true;
    }

    // Guards both maps, which must agree: each path in m_entries is in exactly one set of
    // m_paths_by_key.
    std::mutex m_mutex;
    std::map<std::string, ENTRY> m_entries;
    // The paths of m_entries by the digest of their stream and their settings.
    std::map<KEY, std::set<std::string>> m_paths_by_key;
};

// How one save call writes its archives: plain when the setting
// disable_lzma_compression is on, else through the model-archive encoder, or
// as a copy of an archive this process wrote with the same stream and
// settings (the bytes the encoder would make again).
class ARCHIVE_WRITER {
  public:
    explicit ARCHIVE_WRITER(bool plain) : m_plain(plain) {
        // A plain writer has no encoder, so m_encoder may be used only on the compressing branch
        // of write.
        if (!m_plain) m_encoder = std::make_unique<DCALC_MODEL_ARCHIVE_ENCODER>();
    }

    void write(const std::string& base, PDB_XFR_PTR_FUNC xfr, const void* object) const {
        PDB_ARCHIVE archive;
        archive.open(base.c_str());
        WRITTEN_ARCHIVES& written = WRITTEN_ARCHIVES::instance();
        // The archive is opened by its base name, but WRITTEN_ARCHIVES reads the file back itself
        // and so needs the full name with the extension.
        const std::string path = base + ".ddb";
        if (m_plain) {
            // The uncompressed file replaces whatever was recorded for the path, and nothing is
            // recorded for it in turn, since there is no stream digest or encoder setting to find
            // it by.
            written.forget(path);
            pdb_write_ptr(archive, "", ".ddb", xfr, object, 0, 9, CLW_COMPRESSION_NONE);
        } else {
            bool kinds = false;
            // The object is first written out to memory, so that its digest is known before the
            // costly compression. The call also sets kinds, which both the settings and the
            // packing need.
            const std::vector<std::uint8_t> stream = pdb_write_stream(archive, "", ".ddb", xfr, object, &kinds);
            const WRITTEN_ARCHIVES::DIGEST digest = WRITTEN_ARCHIVES::digest_of(stream);
            const WRITTEN_ARCHIVES::SETTINGS settings = settings_of(kinds);
            // The search comes before forget, so a save of unchanged content over the same path
            // can find that very file. Its bytes are in memory by the time the file is written
            // again.
            std::vector<std::uint8_t> file = written.find(digest, settings);
            if (file.empty()) file = pdb_file_pack_xz_mt(stream, kinds, m_encoder->options());
            // Forgetting before the write and recording after it means that a write that throws
            // leaves no entry for a half-written file.
            written.forget(path);
            pdb_write_segment_file(archive, "", ".ddb", file);
            written.record(path, digest, settings, file);
        }
        archive.close();
        // What the cache read from this path before is not what it holds now.
        DCALC_TIMING_MODULES_CACHE::get_instance()->forget_archive(base);
    }

  private:
    // The values are listed in the order SETTINGS declares them. Many share one type, so two
    // swapped by mistake would still compile.
    WRITTEN_ARCHIVES::SETTINGS settings_of(bool transfer_kinds) const {
        const lzma_mt& options = m_encoder->options();
        // The cast holds because the encoder puts LZMA2 options in the first filter. Another
        // filter in that place would make this read a wrong type.
        const auto& lzma2 = *static_cast<const lzma_options_lzma*>(options.filters[0].options);
        return {options.preset,
                options.threads,
                static_cast<std::uint32_t>(options.check),
                options.flags,
                options.block_size,
                lzma2.dict_size,
                lzma2.lc,
                lzma2.lp,
                lzma2.pb,
                static_cast<std::uint32_t>(lzma2.mode),
                lzma2.nice_len,
                static_cast<std::uint32_t>(lzma2.mf),
                lzma2.depth,
                transfer_kinds};
    }

    bool m_plain;
    std::unique_ptr<DCALC_MODEL_ARCHIVE_ENCODER> m_encoder;
};

// The debug split of a save: takes the detail records of the nets that are
// neither high-accuracy nor moded out of the model into the debug record
// (a null entry for every other net), and puts them back when it ends,
// also when a write throws. The record then lets go of its vector only.
class DEBUG_SPLIT {
  public:
    explicit DEBUG_SPLIT(DCALC_TIMING_NET_MANAGER& nets) : m_nets(nets) {
        // With the space reserved up front, push_back doesn't reallocate in the loop. A failed
        // allocation there would lose a detail record just released from its owner.
        m_record.m_nets_debug.reserve(m_nets.m_nets.size());
        // The record gets one entry per net, in net order. If the second of three nets moves its
        // details, the vector is null, details, null. The index is the sole link back to the net,
        // so nets must not be added, removed or reordered while the split exists.
        for (DCALC_TIMING_NET& net : m_nets.m_nets) {
            DCALC_TIMING_NET_DETAILS* details = net.m_net_details.get();
            const bool moves =
                details != nullptr && !details->m_supports_high_accuracy_net_annotation && !details->m_is_moded_net;
            m_record.m_nets_debug.push_back(moves ? net.m_net_details.release() : nullptr);
        }
    }
    ~DEBUG_SPLIT() {
        for (std::size_t i = 0; i < m_record.m_nets_debug.size(); ++i) {
            // Ownership returns to the net of the same index; null entries are skipped, so a net
            // that kept its details doesn't lose them to a reset.
            if (m_record.m_nets_debug[i] != nullptr) m_nets.m_nets[i].m_net_details.reset(m_record.m_nets_debug[i]);
        }
        m_record.m_nets_debug.clear();
    }
    // A copy would hold the same raw pointers and hand them back to the nets a second time.
    DEBUG_SPLIT(const DEBUG_SPLIT&) = delete;
    DEBUG_SPLIT& operator=(const DEBUG_SPLIT&) = delete;

    const DCALC_DEBUG_DDB& record() const { return m_record; }

  private:
    DCALC_TIMING_NET_MANAGER& m_nets;
    DCALC_DEBUG_DDB m_record;
};

}  // namespace

// ---------------------------------------------------------------- encoder

DCALC_MODEL_ARCHIVE_ENCODER::DCALC_MODEL_ARCHIVE_ENCODER() {
    // The environment is read each time an encoder is built, so a change to the variable affects
    // later saves in the same process. Unset, or any value other than 1, selects the lighter
    // preset.
    const char* rc = std::getenv("VMSU_RC");
    const bool strong = rc != nullptr && strcasecmp(rc, "1") == 0;
    m_preset = strong ? 7 : 4;
    if (strong) {
        // lzma_lzma_preset returns true on failure. It fills the whole options struct, so the
        // dictionary size has to be set after it.
        if (lzma_lzma_preset(&m_lzma2, 7)) DCALC_FAIL("false == (bool)lzma_lzma_preset(&opt_lzma2, 7)");
        m_lzma2.dict_size = DICT_SIZE_RC;
    } else {
        if (lzma_lzma_preset(&m_lzma2, 4)) DCALC_FAIL("false == (bool)lzma_lzma_preset(&opt_lzma2, 4)");
        m_lzma2.dict_size = DICT_SIZE_DEFAULT;
    }
    m_filters[0].id = LZMA_FILTER_LZMA2;
    m_filters[0].options = &m_lzma2;
    // LZMA_VLI_UNKNOWN marks the end of the filter chain; without it liblzma would read past the
    // array.
    m_filters[1].id = LZMA_VLI_UNKNOWN;
    m_filters[1].options = nullptr;
    m_options.flags = 0;
    // The thread count is fixed and not taken from the machine, and it is part of the settings by
    // which written archives are compared. A block size of zero leaves the choice to liblzma.
    m_options.threads = 2;
    m_options.block_size = 0;
    m_options.timeout = 0;
    m_options.preset = m_preset;
    // m_options points to m_filters, which points to m_lzma2, all members of this object. The
    // options are thus valid only while the encoder lives and stays where it is.
    m_options.filters = m_filters;
    m_options.check = LZMA_CHECK_CRC32;
}

// ---------------------------------------------------------------- implementation

DCALC_TIMING_NETLIST_MANAGER_IMPL::DCALC_TIMING_NETLIST_MANAGER_IMPL(DEV_FAMILY_ENUM family)
    : m_cache(DCALC_TIMING_MODULES_CACHE::get_instance()),
      m_mutex(thr_mutex_create(), &thr_mutex_destroy),
      m_family(family),
      m_timing_model_list(1) {
    // The local database is set up at once but isn't in use yet: the other methods test
    // m_timing_db, which create_timing_db or load_timing_db sets.
    m_local_timing_db->initialize(family);
}

DCALC_TIMING_NETLIST_MANAGER_IMPL::~DCALC_TIMING_NETLIST_MANAGER_IMPL() {
    // Each entry stands for one reference, given back under the name it was loaded with. Models
    // dropped by remove_model are still listed here, while models built by create_timing_model
    // were never entered.
    for (const auto& [model, name] : m_references) m_cache->delete_model(name.c_str(), model);
    for (const auto& [common, key] : m_common_references) m_cache->give_back_common_model(key, common);
    if (m_cached_timing_db != nullptr)
        m_cache->give_back_timing_db(m_cached_timing_db_path.c_str(), m_cached_timing_db);
}

// A null name is looked up as an empty string here and for speed grade, voltage and grade
// revision. Temperature and version pass the pointer on as given.
std::uint32_t DCALC_TIMING_NETLIST_MANAGER_IMPL::get_device_from_string(const char* name) const {
    return static_cast<std::uint32_t>(dstr_get_dev_device_enum_by_string(name == nullptr ? "" : name));
}
std::uint32_t DCALC_TIMING_NETLIST_MANAGER_IMPL::get_speedgrade_from_string(const char* name) const {
    return static_cast<std::uint32_t>(dstr_get_dev_speed_enum_by_string(name == nullptr ? "" : name));
}
std::uint32_t DCALC_TIMING_NETLIST_MANAGER_IMPL::get_voltage_from_string(const char* name) const {
    return static_cast<std::uint32_t>(dstr_get_dev_voltage_enum_by_string(name == nullptr ? "" : name));
}
std::int32_t DCALC_TIMING_NETLIST_MANAGER_IMPL::get_temperature_from_string(const char* name) const {
    return DCALC_TIMING_BLOCK_CORNER_KEY::to_temperature_enum(name);
}
DCALC_TIMING_DB_VERSION_ENUM DCALC_TIMING_NETLIST_MANAGER_IMPL::get_version_from_string(const char* name) const {
    return DCALC_TIMING_BLOCK_CORNER_KEY::to_dcalc_version_enum(name);
}
std::uint32_t DCALC_TIMING_NETLIST_MANAGER_IMPL::get_grade_revision_from_string(const char* name) const {
    return static_cast<std::uint32_t>(dstr_get_dev_grade_revision_enum_by_string(name == nullptr ? "" : name));
}

// ---------------------------------------------------------------- models

DCALC_TIMING_DATABASE& DCALC_TIMING_NETLIST_MANAGER_IMPL::writable_timing_db() {
    // The manager's own databases may be changed in place, so a second call returns here. A
    // reference to the database taken before the first copy doesn't see later changes, so callers
    // should use the one returned.
    if (m_timing_db == m_local_timing_db.get() || m_timing_db == m_timing_db_copy.get()) return *m_timing_db;
    // A cached database: copied through its persistence transfer, so the
    // copy owns its own matchers, modifiers and collections.
    PDB_SEGMENT writer(false, "dcalc");
    void* root = m_timing_db;
    writer.run(DATABASE_XFR, root);
    const std::vector<std::uint8_t> bytes = writer.take_payload();
    void* copy = nullptr;
    {
        // The symbols of the copy are read inside this scope, as load_model's KSYM::use calls are
        // made inside one. It closes before the result is checked.
        KSYM_MODIFY_NAMESPACE_SCOPE scope(bcm_namespace());
        PDB_SEGMENT reader(bytes.data(), bytes.size(), false, nullptr, "dcalc");
        reader.run(DATABASE_XFR, copy);
    }
    if (copy == nullptr) DCALC_FAIL("timing_db_copy");
    // The cached database isn't given back here. m_cached_timing_db still points to it, and the
    // destructor returns it, so references into it handed out earlier stay valid until then.
    m_timing_db_copy.reset(static_cast<DCALC_TIMING_DATABASE*>(copy));
    m_timing_db = m_timing_db_copy.get();
    return *m_timing_db;
}

// Every path through here settles the reference that get_model takes: it is kept once in
// m_references, or given back when the model is already filed or refused. With installed false the
// model is also entered in the database's corners. Refusals end in dcalc_read_failed, which the
// code relies on not to return.
void DCALC_TIMING_NETLIST_MANAGER_IMPL::load_model(const char* name, bool installed, const char* debug_name,
                                                   DCALC_TIMING_DB_VERSION_ENUM version) {
    DCALC_PER_CORNER_TIMING_MODULES* timing_model = m_cache->get_model(name, installed, m_family, debug_name, version);
    DCALC_TIMING_MODULES* common_timing_model = timing_model->m_timing_modules;
    if (common_timing_model->get_built_model_key() != timing_model->m_common_model_key) {
        const std::string text = ZOLTRA::fmt_sprintf(
            "Found discrepancy between current model's common key and the key used to build the "
            "common model! Common model key = %s and model's common key = %s",
            common_timing_model->get_built_model_key().c_str(), timing_model->m_common_model_key.c_str());
        // Files, not this process, disagree: the common model's archive was
        // written again by a build of other settings after this model's.
        const std::string reason =
            text + ": the common model " + timing_model->m_common_model_name +
            " was written by another build than this model; build and save the model and its common model again";
        // The message is complete before this call, because it quotes strings of the model that
        // giving back the reference may free.
        m_cache->delete_model(name, timing_model);
        dcalc_read_failed(name, 0, reason);
    }
    // Taken after the model has been read, so that the parallel loads of load_corners can read
    // archives side by side and wait for each other just for the filing.
    DCALC_SCOPED_LOCK lock(m_mutex.get());
    // The archive's model, or its common model, under a name that this
    // manager gives another model already (one it built, or read from
    // another file): the read fails before anything is filed, and the
    // reference taken for it goes back.
    const auto clash = [&](const std::string& model_name, const char* what) {
        const std::string reason = ZOLTRA::fmt_sprintf(
            "%s %s is already loaded in this manager from elsewhere (built by it, or read from "
            "another file): load it in a new timing manager (create_timing_manager)",
            what, model_name.c_str());
        m_cache->delete_model(name, timing_model);  // may free the model and its name
        dcalc_read_failed(name, 0, reason);
    };
    // The search uses the name stored in the model, not the path it was read from. If a file is
    // loaded twice, the cache gives the same model again, the second reference goes back and one
    // remains.
    if (auto it = m_models.find(timing_model->m_model_name); it != m_models.end()) {
        if (it->second != timing_model) clash(timing_model->m_model_name, "model");
        // Filed already, with the reference taken then.
        m_cache->delete_model(name, timing_model);
        return;
    }
    if (auto common_it = m_common_models.find(timing_model->m_common_model_name);
        common_it != m_common_models.end() && common_it->second != common_timing_model) {
        clash(timing_model->m_common_model_name, "common model");
    }
    // A model read from a file maps its block type to itself at each corner
    // of the manager. The same model read again (after remove_model) finds
    // its own entries; a corner that maps the block type to another model
    // already refuses the read before anything is filed.
    KSYM netlist_type, target;
    // An installed model skips this, as its corners come from the database. For a model from a
    // file the block type is taken from its common model.
    if (!installed) {
        {
            KSYM_MODIFY_NAMESPACE_SCOPE scope(bcm_namespace());
            netlist_type = KSYM::use(bcm_namespace(), common_timing_model->get_sw_atom_type().c_str());
            target = KSYM::use(bcm_namespace(), timing_model->m_model_name.c_str());
        }
        if (m_timing_db != nullptr) {
            // All corners are checked before one is written. If the first of two is free and the
            // second maps the block type to another model, the load fails and the first is left
            // unmapped.
            for (const DCALC_TIMING_MODEL& model : m_timing_model_list) {
                const auto it = m_timing_db->m_corners.find(
                    DCALC_TIMING_BLOCK_CORNER_KEY::of_model(model, netlist_type, VERSION_DEFAULT));
                if (it != m_timing_db->m_corners.end() && it->second.m_target_model != target) {
                    const std::string reason = ZOLTRA::fmt_sprintf(
                        "model %s is of the block type %s, which this manager's corners map to the model %s "
                        "already: load it in a new timing manager (create_timing_manager)",
                        timing_model->m_model_name.c_str(), common_timing_model->get_sw_atom_type().c_str(),
                        it->second.m_target_model.cname());
                    m_cache->delete_model(name, timing_model);
                    dcalc_read_failed(name, 0, reason);
                }
            }
        }
    }
    // One reference per model: a model forgotten (remove_model) and loaded
    // again holds its first one still.
    if (!m_references.emplace(timing_model, name).second) m_cache->delete_model(name, timing_model);
    m_models.insert_impl(timing_model->m_model_name, timing_model);
    if (auto common_it = m_common_models.find(timing_model->m_common_model_name); common_it != m_common_models.end()) {
        DCALC_CHECK(common_it->second == common_timing_model, "common_it->second == common_timing_model");
    } else {
        m_common_models.insert_impl(timing_model->m_common_model_name, common_timing_model);
    }
    // An installed model leaves the database alone, which also lets load_corners run loads in
    // parallel while it reads corner entries.
    if (installed) return;

    if (m_timing_db == nullptr) create_timing_db(nullptr);
    // The call may switch m_timing_db to a private copy, so the corners must be written through db
    // and not through a pointer fetched earlier.
    DCALC_TIMING_DATABASE& db = writable_timing_db();
    for (const DCALC_TIMING_MODEL& model : m_timing_model_list) {
        const DCALC_TIMING_BLOCK_CORNER_KEY key =
            DCALC_TIMING_BLOCK_CORNER_KEY::of_model(model, netlist_type, VERSION_DEFAULT);
        DCALC_TIMING_BLOCK_CORNER_VALUE value;
        // The block type maps straight to the model itself, with no modifiers.
        value.m_modifiers = nullptr;
        value.m_target_model = target;
        db.m_corners.insert_impl(key, value);  // this model's own entry when it was read before
        db.m_all_netlist_types.insert(netlist_type);
    }
}

bool DCALC_TIMING_NETLIST_MANAGER_IMPL::load_installed_model(const char* name, bool debug) {
    // The family used for the paths is the database's, so without a database an empty local one is
    // made first.
    if (m_timing_db == nullptr) create_timing_db(nullptr);
    const auto family = static_cast<DEV_FAMILY_ENUM>(m_timing_db->m_family);
    const std::string path = installed_model_path(family, name, false, VERSION_DEFAULT);
    const std::string debug_path = installed_debug_path(family, name, false, VERSION_DEFAULT);
    // A missing model, or a missing debug record when one is asked for, gives false before
    // anything is loaded. Later failures, such as a clash of names, come from load_model as read
    // errors.
    if (!archive_exists(path)) return false;
    if (debug && !archive_exists(debug_path)) return false;
    load_model(path.c_str(), true, debug ? debug_path.c_str() : nullptr, VERSION_DEFAULT);
    msg_vdebug_impl(MSG_D_LEVEL_2, "load_installed_model done");
    return true;
}

DCALC_TIMING_MODULES* DCALC_TIMING_NETLIST_MANAGER_IMPL::load_installed_common_model(const char* name) {
    std::string key;
    // The cache fills in key, which is kept beside the model because giving the reference back
    // asks for it.
    DCALC_TIMING_MODULES* common = m_cache->take_common_model(name, true, m_family, VERSION_DEFAULT, key);
    DCALC_SCOPED_LOCK lock(m_mutex.get());
    if (common != nullptr && !m_common_references.emplace(common, key).second)
        m_cache->give_back_common_model(key, common);
    m_common_models[name] = common;
    return common;
}

// The pointer is used after the lock is released. For a loaded model that holds, since the manager
// keeps its reference until it is destroyed, even after remove_model.
DCALC_PER_CORNER_TIMING_MODULES* DCALC_TIMING_NETLIST_MANAGER_IMPL::get_model(const char* name) const {
    DCALC_SCOPED_LOCK lock(m_mutex.get());
    const auto it = m_models.find(name);
    return it == m_models.end() ? nullptr : it->second;
}

bool DCALC_TIMING_NETLIST_MANAGER_IMPL::has_model(const char* name) const { return get_model(name) != nullptr; }

// Drops the name only. The model isn't freed, a reference to the cache stays, and so do the corner
// entries and the common model, which is why the same file can be loaded again.
bool DCALC_TIMING_NETLIST_MANAGER_IMPL::remove_model(const char* name) {
    DCALC_SCOPED_LOCK lock(m_mutex.get());
    const auto it = m_models.find(name);
    if (it == m_models.end()) return false;
    m_models.erase(it);
    return true;
}

// Names are appended, so whatever the vector already held stays.
void DCALC_TIMING_NETLIST_MANAGER_IMPL::get_timing_models(std::vector<std::string>& names) const {
    DCALC_SCOPED_LOCK lock(m_mutex.get());
    for (const auto& entry : m_models) names.push_back(entry.first);
}

DCALC_PER_CORNER_TIMING_MODULES* DCALC_TIMING_NETLIST_MANAGER_IMPL::create_timing_model(const char* name,
                                                                                        const char* common_name,
                                                                                        const std::string& common_key) {
    if (has_model(name)) DCALC_FAIL("!has_model(model_name)");
    msg_vdebug_impl(MSG_D_LEVEL_2, "Setting model's common corner key to: %s", common_key.c_str());
    auto* model = new DCALC_PER_CORNER_TIMING_MODULES();
    // The common model is given by name and key, not linked. m_timing_modules has to be set before
    // a save or install with with_common, which fails on null. The key must match the one the
    // common model was built with, or load_model refuses the saved model.
    model->m_model_name = name;
    model->m_common_model_name = common_name;
    model->m_common_model_key = common_key;
    model->m_vcc = DCALC_TIMING_DATA_INVALID_VALUE;
    m_models.insert_impl(name, model);
    return model;
}

DCALC_TIMING_MODULES* DCALC_TIMING_NETLIST_MANAGER_IMPL::create_common_timing_model(const char* name,
                                                                                    const std::string& corner_key,
                                                                                    KSYM netlist_type,
                                                                                    const std::string& release_tag) {
    msg_vdebug_impl(MSG_D_LEVEL_2, "Setting common model corner key to: %s", corner_key.c_str());
    auto* common = new DCALC_TIMING_MODULES(netlist_type.cname(), release_tag, m_family, corner_key);
    // An earlier common model of this name is replaced in the map, unlike in create_timing_model,
    // which fails on a name already taken.
    m_common_models[name] = common;
    return common;
}

void DCALC_TIMING_NETLIST_MANAGER_IMPL::set_timing_model(const DCALC_TIMING_MODEL& model) {
    // The list shrinks to this one model, however many corners the manager was created with. The
    // override runs last, because it edits both the list and the current model.
    m_timing_model_list.assign(1, model);
    m_current_timing_model = model;
    apply_device_override();
}

void DCALC_TIMING_NETLIST_MANAGER_IMPL::apply_device_override() {
    const std::string& text = s_dcalc_override_timing_model_device;
    if (text.empty()) return;
    const DEV_DEVICE_ENUM device = dstr_get_dev_device_enum_by_string(text);
    if (device == DEV_DEVICE_INVALID) {
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "Warning: Unrecognized device override '%s', expected an existing device with name in format "
                        "such as %s. Ignoring override.",
                        text.c_str(), dstr_get_debug_string(static_cast<DEV_DEVICE_ENUM>(601)));
        return;
    }
    const auto value = static_cast<std::uint32_t>(device);
    if (value == m_current_timing_model.m_device) return;
    // List and current model change together. Were just one of them changed, all_corners would no
    // longer find the current model in the list and would count it as an extra corner.
    for (DCALC_TIMING_MODEL& model : m_timing_model_list) model.m_device = value;
    m_current_timing_model.m_device = value;
}

// ---------------------------------------------------------------- model archives

void DCALC_TIMING_NETLIST_MANAGER_IMPL::save_model(const char* name, bool with_common, bool debug, const char* file,
                                                   const char* common_file) const {
    DCALC_PER_CORNER_TIMING_MODULES* model = get_model(name);
    if (model == nullptr) DCALC_FAIL("has_model(model_name)");
    // A file named out/block gives out/block_debug. Without a file the name stays empty, and the
    // overload below derives it from the model's name.
    const std::string debug_file = file != nullptr ? std::string(file) + "_debug" : std::string();
    DCALC_TIMING_MODULES* common = nullptr;
    if (with_common) {
        common = model->m_timing_modules;
        if (common == nullptr) DCALC_FAIL("common_timing_model");
    }
    save_model(model, common, debug, file, common_file, debug_file);
}

void DCALC_TIMING_NETLIST_MANAGER_IMPL::save_model(DCALC_PER_CORNER_TIMING_MODULES* model, DCALC_TIMING_MODULES* common,
                                                   bool debug, const char* file, const char* common_file,
                                                   const std::string& debug_file) const {
    // Without a file the archives take the models' own names; a missing
    // common file falls back the same way.
    const std::string model_path = file != nullptr ? std::string(file) : model->m_model_name;
    // A common file given without a model file is ignored, so either both names come from the
    // caller or the common model goes under its own name.
    const std::string common_path =
        file != nullptr && common_file != nullptr ? std::string(common_file) : model->m_common_model_name;
    const std::string debug_path = file != nullptr ? debug_file : model->m_model_name + "_debug";

    // The setting is read once, so the two or three archives of one call are written the same way.
    const ARCHIVE_WRITER writer(cfg_is_on("disable_lzma_compression", false));
    std::unique_ptr<DEBUG_SPLIT> split;
    // The split must exist before the model is written, so that the moved details stay out of its
    // archive, and must last until the debug record is written. Meanwhile the model lacks those
    // details, so no other thread may use its nets during a save with debug, although this method
    // is const.
    if (debug) split = std::make_unique<DEBUG_SPLIT>(model->m_net_manager);
    writer.write(model_path, CORNER_XFR, model);
    if (common != nullptr) writer.write(common_path, MODULES_XFR, common);
    if (split) writer.write(debug_path, DEBUG_XFR, &split->record());
    // The split ends here: the model has its details back.
}

void DCALC_TIMING_NETLIST_MANAGER_IMPL::install_model(const char* name, bool with_common, bool debug) const {
    DCALC_PER_CORNER_TIMING_MODULES* model = get_model(name);
    if (model == nullptr) DCALC_FAIL("has_model(model_name)");
    const std::string model_path = installed_model_path(m_family, model->m_model_name.c_str(), true, VERSION_DEFAULT);
    std::string common_path;
    DCALC_TIMING_MODULES* common = nullptr;
    if (with_common) {
        common = model->m_timing_modules;
        if (common == nullptr) DCALC_FAIL("common_timing_model");
        common_path = installed_model_path(m_family, model->m_common_model_name.c_str(), true, VERSION_DEFAULT);
    }
    const std::string debug_path =
        debug ? installed_debug_path(m_family, model->m_model_name.c_str(), true, VERSION_DEFAULT) : std::string();
    // Without with_common the common path is empty, but common is null too, so that path isn't
    // used.
    save_model(model, common, debug, model_path.c_str(), common_path.c_str(), debug_path);
}

// ---------------------------------------------------------------- corners

bool DCALC_TIMING_NETLIST_MANAGER_IMPL::load_corners(const std::vector<const DCALC_TIMING_CORNER*>& corners,
                                                     bool debug) {
    // An empty list succeeds even when the manager has no database; otherwise one is required.
    if (corners.empty()) return true;
    DCALC_CHECK(m_timing_db != nullptr, "m_timing_db != NULL");
    const auto family = static_cast<DEV_FAMILY_ENUM>(m_timing_db->m_family);
    // The paths are kept in local strings because load_model gets raw pointers into them. Several
    // corners may name the same target model: each load takes a reference and the surplus ones go
    // back.
    const auto load_one = [&](const DCALC_TIMING_CORNER& corner) {
        const auto version = static_cast<DCALC_TIMING_DB_VERSION_ENUM>(corner.first.m_version);
        const char* target = corner.second.m_target_model.cname();
        const std::string path = installed_model_path(family, target, false, version);
        const std::string debug_path = debug ? installed_debug_path(family, target, false, version) : std::string();
        load_model(path.c_str(), true, debug ? debug_path.c_str() : nullptr, version);
    };
    if (corners.size() < 2) {
        for (const DCALC_TIMING_CORNER* corner : corners) load_one(*corner);
        return true;
    }
    // A load that throws cancels the tasks not yet started, and TBB rethrows on the calling
    // thread. Models filed by then stay filed. The result is thus true or an exception, not false.
    tbb::parallel_for(
        tbb::blocked_range<int>(0, static_cast<int>(corners.size()), 1),
        [&](const tbb::blocked_range<int>& range) {
            for (int i = range.begin(); i != range.end(); ++i) load_one(*corners[static_cast<std::size_t>(i)]);
        },
        tbb::auto_partitioner());
    return true;
}

std::vector<DCALC_TIMING_MODEL> DCALC_TIMING_NETLIST_MANAGER_IMPL::all_corners() const {
    std::vector<DCALC_TIMING_MODEL> models = m_timing_model_list;
    // The current model is added only when the list lacks an equal one: a list of two that
    // contains it gives two corners, one that doesn't gives three.
    if (std::find(models.begin(), models.end(), m_current_timing_model) == models.end()) {
        models.push_back(m_current_timing_model);
    }
    return models;
}

std::vector<DCALC_TIMING_DB_VERSION_ENUM> DCALC_TIMING_NETLIST_MANAGER_IMPL::get_all_versions_for_block(
    KSYM netlist_type) const {
    DCALC_CHECK(m_timing_db != nullptr, "m_timing_db != NULL");
    std::vector<DCALC_TIMING_DB_VERSION_ENUM> versions;
    const auto search = [&](const DCALC_TIMING_MODEL& model) {
        // Versions are tried from VERSION_DEFAULT down to 0, so for each corner the highest number
        // comes first. A version present at two corners is listed twice.
        for (int version = VERSION_DEFAULT; version >= 0; --version) {
            if (m_timing_db->get_corner(DCALC_TIMING_BLOCK_CORNER_KEY::of_model(model, netlist_type, version)) !=
                nullptr) {
                versions.push_back(static_cast<DCALC_TIMING_DB_VERSION_ENUM>(version));
            }
        }
    };
    for (const DCALC_TIMING_MODEL& model : m_timing_model_list) search(model);
    // The current model is a fallback, searched when no listed corner has the block at any
    // version.
    if (versions.empty()) search(m_current_timing_model);
    return versions;
}

// ---------------------------------------------------------------- timing database

std::string dcalc_post_archive_error(const VELMORA_EXCEPTION& e) {
    // Must be called from within a catch block: the bare throw passes on the exception being
    // handled, and with none active it would end the program. Errors of other kinds than archive
    // errors go on to the caller this way.
    if (!e.get_error().is_a<PDB_ERRC>()) throw;
    msg_post<VELMORA_ERRC>(e.get_error(), false, nullptr);
    std::string text = e.get_error().text();
    // The trailer is cut from the returned text but not from the posted message: a text of 80
    // characters with a trailer of 20 comes back with 60.
    text.resize(text.size() - msg_trailer_size(text));
    return text;
}

bool DCALC_TIMING_NETLIST_MANAGER_IMPL::create_timing_db(const char* path) {
    if (m_timing_db != nullptr) DCALC_FAIL("Timing DB already exists!");
    // The text is read before the database is taken: a file the reader
    // refuses (its read error, thrown) leaves the manager without one and
    // the local database empty, so the call can be given again.
    if (path != nullptr && *path != '\0' && !m_local_timing_db->load_from_txt(path)) return false;
    // A null or empty path gives an empty database that load_model can fill with corners.
    m_timing_db = m_local_timing_db.get();
    return true;
}

bool DCALC_TIMING_NETLIST_MANAGER_IMPL::load_timing_db(const char* path) {
    if (m_timing_db != nullptr) DCALC_FAIL("Timing DB already exists!");
    m_timing_db = m_cache->take_timing_db(path);
    if (m_timing_db != nullptr) {
        // The cached pointer is kept apart from m_timing_db, which writable_timing_db may later
        // turn to a copy. The destructor needs the original and its path to give it back. A null
        // result sets neither, so another load can be tried.
        m_cached_timing_db = m_timing_db;
        m_cached_timing_db_path = path;
    }
    return m_timing_db != nullptr;
}

bool DCALC_TIMING_NETLIST_MANAGER_IMPL::load_installed_timing_db() {
    return load_timing_db(installed_timing_db_file().c_str());
}

std::string DCALC_TIMING_NETLIST_MANAGER_IMPL::installed_timing_db_file() const {
    if (m_family == DEV_FAMILY_INVALID) DCALC_FAIL("family_enum != DEV_FAMILY_INVALID");
    // The override applies to loading only: install_timing_db writes to the path of the database's
    // own family.
    const DEV_FAMILY_ENUM family = DCALC_TIMING_DATABASE::get_overridden_family_enum(
        m_family, VERSION_DEFAULT, s_dcalc_override_timing_corner_family);
    return installed_timing_db_path(family);
}

bool DCALC_TIMING_NETLIST_MANAGER_IMPL::save_timing_db(const char* path, std::string* failure) const {
    DCALC_CHECK(m_timing_db != nullptr, "m_timing_db != NULL");
    const DCALC_MODEL_ARCHIVE_ENCODER encoder;
    PDB_ARCHIVE archive;
    try {
        archive.open(path);
        // This write bypasses WRITTEN_ARCHIVES, so it compresses anew each time. The encoder above
        // must outlive the call, as its options point into it.
        pdb_write_ptr_liblzma(archive, "", ".ddb", DATABASE_XFR, m_timing_db, encoder.options());
        m_cache->forget_archive(path);
    } catch (const VELMORA_EXCEPTION& e) {
        // An archive error is posted, handed back in failure if the caller asked for it, and
        // turned into false. Any other error leaves this handler as an exception.
        const std::string text = dcalc_post_archive_error(e);
        if (failure != nullptr) *failure = text;
        archive.close();
        return false;
    }
    archive.close();
    return true;
}

bool DCALC_TIMING_NETLIST_MANAGER_IMPL::install_timing_db(std::string* failure, std::string* installed) const {
    if (m_timing_db == nullptr) return false;
    const std::string path = installed_timing_db_path(static_cast<DEV_FAMILY_ENUM>(m_timing_db->m_family));
    // Set before the write, so the caller knows the target path even when saving fails. Without a
    // database neither string is touched.
    if (installed != nullptr) *installed = path;
    return save_timing_db(path.c_str(), failure);
}

// ---------------------------------------------------------------- facade

DCALC_TIMING_NETLIST_MANAGER::DCALC_TIMING_NETLIST_MANAGER(DEV_FAMILY_ENUM family,
                                                           const std::vector<DCALC_TIMING_MODEL>& models,
                                                           const DCALC_TIMING_MODEL& current) {
    s_manager_count.fetch_add(1);
    m_manager_impl = std::make_unique<DCALC_TIMING_NETLIST_MANAGER_IMPL>(family);
    m_manager_impl->m_timing_model_list = models;
    m_manager_impl->m_current_timing_model = current;
    // Comes after both assignments, since the override edits the list and the current model just
    // set.
    m_manager_impl->apply_device_override();
}

DCALC_TIMING_NETLIST_MANAGER::~DCALC_TIMING_NETLIST_MANAGER() {
    // Destroyed explicitly before the count drops. Left to the member's own destruction, it would
    // give its models back after the count had already reached zero, and an unload could run in
    // between.
    m_manager_impl.reset();
    s_manager_count.fetch_sub(1);
}

DCALC_TIMING_NETLIST_MANAGER_IMPL& DCALC_TIMING_NETLIST_MANAGER::impl(const char* condition) const {
    if (!m_manager_impl) DCALC_FAIL(condition);
    return *m_manager_impl;
}

bool DCALC_TIMING_NETLIST_MANAGER::load_timing_db() {
    return impl("m_manager_impl != NULL").load_installed_timing_db();
}

const KTL_HASH_SET_LITE<KSYM>& DCALC_TIMING_NETLIST_MANAGER::get_all_netlist_types() const {
    // The reference returned belongs to the database in use now. If a model file loaded later
    // causes a private copy, this set doesn't show the added block type, so it should be fetched
    // again.
    const DCALC_TIMING_DATABASE* db = m_manager_impl->m_timing_db;
    if (db == nullptr) DCALC_FAIL("m_timing_db != NULL");
    return db->m_all_netlist_types;
}

std::vector<DCALC_TIMING_DB_VERSION_ENUM> DCALC_TIMING_NETLIST_MANAGER::get_all_versions_for_block(
    KSYM netlist_type) const {
    return m_manager_impl->get_all_versions_for_block(netlist_type);
}

std::uint32_t DCALC_TIMING_NETLIST_MANAGER::get_device_from_string(const char* name) const {
    return impl("m_manager_impl != NULL").get_device_from_string(name);
}
std::uint32_t DCALC_TIMING_NETLIST_MANAGER::get_speedgrade_from_string(const char* name) const {
    return impl("m_manager_impl != NULL").get_speedgrade_from_string(name);
}
std::uint32_t DCALC_TIMING_NETLIST_MANAGER::get_voltage_from_string(const char* name) const {
    return impl("m_manager_impl != NULL").get_voltage_from_string(name);
}
std::int32_t DCALC_TIMING_NETLIST_MANAGER::get_temperature_from_string(const char* name) const {
    return impl("m_manager_impl != NULL").get_temperature_from_string(name);
}
DCALC_TIMING_DB_VERSION_ENUM DCALC_TIMING_NETLIST_MANAGER::get_version_from_string(const char* name) const {
    return impl("m_manager_impl != NULL").get_version_from_string(name);
}
std::uint32_t DCALC_TIMING_NETLIST_MANAGER::get_grade_revision_from_string(const char* name) const {
    return impl("m_manager_impl != NULL").get_grade_revision_from_string(name);
}

void DCALC_TIMING_NETLIST_MANAGER::unload_cell_models(bool keep_common) {
    // The count is read once, so the number in the message is the one that was tested. Managers
    // hold raw pointers into the cache, which emptying it would leave dangling.
    if (const std::int32_t count = s_manager_count.load(); count != 0) {
        DCALC_FAIL(
            ZOLTRA::fmt_sprintf("Attempting to unload all timing models while %d DCALC_TIMING_MANAGER instances still "
                                "exist!",
                                count));
    }
    DCALC_TIMING_MODULES_CACHE::get_instance()->delete_caches_explicitly(keep_common);
}
