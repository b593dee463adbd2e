// KTL_MD5: an MD5 digest over libmd, with its text form in lower-case
// hexadecimal (32 characters).
//
//     KTL_MD5 md5;
//     md5.update(bytes, n);           // as often as needed
//     md5.finalize();
//     std::string text;
//     md5.hex_digest(text);           // "d41d8cd98f00b204e9800998ecf8427e" for no bytes
//
// `update` after `finalize` starts nothing new: the digest is fixed once
// finalised, and `finalize` a second time changes nothing. `hex_digest`
// before `finalize` finalises first, so a digest is never read from an open
// context. Users link libmd (PkgConfig::MD).
#pragma once

#include <md5.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class KTL_MD5 {
  public:
    static constexpr std::size_t DIGEST_LENGTH = MD5_DIGEST_LENGTH;

    KTL_MD5() noexcept { MD5Init(&m_context); }

    // Adds `count` bytes; ignored once the digest is finalised.
    void update(void const* bytes, std::size_t count) noexcept {
        if (m_finalized || count == 0) return;
        MD5Update(&m_context, static_cast<std::uint8_t const*>(bytes), count);
    }
    void update(std::string const& bytes) noexcept { update(bytes.data(), bytes.size()); }

    void finalize() noexcept {
        if (m_finalized) return;
        MD5Final(m_digest.data(), &m_context);
        m_finalized = true;
    }

    std::array<std::uint8_t, DIGEST_LENGTH> const& digest() noexcept {
        finalize();
        return m_digest;
    }

    void hex_digest(std::string& text) {
        static constexpr char s_digits[] = "0123456789abcdef";
        text.clear();
        text.reserve(2 * DIGEST_LENGTH);
        for (std::uint8_t byte : digest()) {
            text += s_digits[byte >> 4];
            text += s_digits[byte & 0xf];
        }
    }
    std::string hex_digest() {
        std::string text;
        hex_digest(text);
        return text;
    }

    // The hexadecimal digest of one run of bytes.
    static std::string of(void const* bytes, std::size_t count) {
        KTL_MD5 md5;
        md5.update(bytes, count);
        return md5.hex_digest();
    }

  private:
    MD5_CTX m_context{};
    std::array<std::uint8_t, DIGEST_LENGTH> m_digest{};
    bool m_finalized = false;
};
