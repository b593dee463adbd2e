// MD5 digests of files on disk (see katm_flow_file_util.h).
#include "atm/katm/katm_flow_file_util.h"

#include <md5.h>

#include <cstdint>
#include <cstdio>
#include <memory>

#include "platform/fio/fio_file_system.h"
#include "platform/genv/gen_env.h"
#include "suite/khd/khd.h"

namespace {

std::string katm_hex(std::uint8_t const (&digest)[MD5_DIGEST_LENGTH]) {
    static constexpr char s_digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * MD5_DIGEST_LENGTH);
    for (std::uint8_t byte : digest) {
        text += s_digits[byte >> 4];
        text += s_digits[byte & 0xf];
    }
    return text;
}

}  // namespace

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
    MD5_CTX context;
    MD5Init(&context);
    std::uint8_t buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file.get())) > 0) MD5Update(&context, buffer, n);
    std::uint8_t digest[MD5_DIGEST_LENGTH];
    MD5Final(digest, &context);  // also when reading failed: the context is finished either way
    if (std::ferror(file.get()) != 0) return std::string();
    return katm_hex(digest);
}

std::string FLOW_FILE_UTIL::get_md5_digest_of_bytes(std::string const& bytes) {
    MD5_CTX context;
    MD5Init(&context);
    MD5Update(&context, reinterpret_cast<std::uint8_t const*>(bytes.data()), bytes.size());
    std::uint8_t digest[MD5_DIGEST_LENGTH];
    MD5Final(digest, &context);
    return katm_hex(digest);
}
