// MD5 digests of files on disk (see katm_flow_file_util.h).
#include "atm/katm/katm_flow_file_util.h"

#include <cstdint>
#include <cstdio>
#include <memory>

#include "ktl/ktl_md5.h"
#include "platform/fio/fio_file_system.h"
#include "platform/genv/gen_env.h"
#include "suite/khd/khd.h"

// Computes MD5 digests by resolving a source file to its path, reading that file in binary blocks
// and feeding them to a running hash. An empty string means that no digest could be made, whereas
// an empty file still has a real one.
FLOW_FILE_UTIL& FLOW_FILE_UTIL::get_instance() {
    static FLOW_FILE_UTIL s_instance;
    return s_instance;
}

std::string FLOW_FILE_UTIL::get_md5_digest_on_disk(KHD_SOURCE_FILE const* source_file, bool) const {
    if (source_file == nullptr) return std::string();
    bool found = false;
    std::string const path = source_file->get_fullpath(gen_get_project_dir_path(), found);
    return found ? get_md5_digest_of_file(path) : std::string();
}

std::string FLOW_FILE_UTIL::get_md5_digest_of_file(std::string const& path) const {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(FIO_FILE_SYSTEM::fopen(path, "rb"), &std::fclose);
    if (!file) return std::string();
    KTL_MD5 md5;
    std::uint8_t buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file.get())) > 0) md5.update(buffer, n);
    // fread returns 0 at the end of the file and on an error alike; without this test a partly
    // read file would get the digest of its first bytes.
    if (std::ferror(file.get()) != 0) return std::string();
    return md5.hex_digest();
}

std::string FLOW_FILE_UTIL::get_md5_digest_of_bytes(std::string const& bytes) {
    return KTL_MD5::of(bytes.data(), bytes.size());
}
