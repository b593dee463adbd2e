// The restore's info file (see mdb_kar_info.h).
#include "sys/mdb/mdb_kar_info.h"

#include "platform/fio/fio_text_file.h"
#include "platform/mem/mem_initializer.h"

#include <nlohmann/json.hpp>

#include <cstdint>

namespace {

MEM_INITIALIZER s_mem_initializer("MDB");

// Takes the events of one JSON text and keeps the top-level object's "kpf"
// string; the rest is only counted through.
class MDB_KAR_INFO_SAX {
  public:
    using number_integer_t = nlohmann::json::number_integer_t;
    using number_unsigned_t = nlohmann::json::number_unsigned_t;
    using number_float_t = nlohmann::json::number_float_t;
    using string_t = nlohmann::json::string_t;
    using binary_t = nlohmann::json::binary_t;

    bool null() { return value(); }
    bool boolean(bool) { return value(); }
    bool number_integer(number_integer_t) { return value(); }
    bool number_unsigned(number_unsigned_t) { return value(); }
    bool number_float(number_float_t, string_t const&) { return value(); }
    bool binary(binary_t&) { return value(); }
    bool string(string_t& text) {
        if (m_depth == 1 && m_at_kpf) m_kpf = text;
        return value();
    }
    bool start_object(std::size_t) {
        if (m_depth == 0) m_object = true;
        value();
        ++m_depth;
        return true;
    }
    bool end_object() {
        --m_depth;
        return true;
    }
    bool start_array(std::size_t) {
        value();
        ++m_depth;
        return true;
    }
    bool end_array() {
        --m_depth;
        return true;
    }
    bool key(string_t& name) {
        if (m_depth == 1) {
            m_at_kpf = name == "kpf";
            // A later "kpf" that holds no string takes back an earlier one.
            if (m_at_kpf) m_kpf.reset();
        }
        return true;
    }
    bool parse_error(std::size_t, std::string const&, nlohmann::detail::exception const&) { return false; }

    std::optional<std::string> result() const { return m_object ? m_kpf : std::nullopt; }

  private:
    bool value() {
        if (m_depth == 1) m_at_kpf = false;
        return true;
    }

    std::uint64_t m_depth = 0;
    bool m_object = false;
    bool m_at_kpf = false;
    std::optional<std::string> m_kpf;
};

}  // namespace

std::optional<std::string> mdb_parse_kar_info_kpf(std::string_view text) {
    MDB_KAR_INFO_SAX sax;
    if (!nlohmann::json::sax_parse(text.begin(), text.end(), &sax, nlohmann::json::input_format_t::json, true))
        return std::nullopt;
    return sax.result();
}

std::optional<std::string> mdb_read_kar_info_kpf(FIO_PATH const& path) {
    FIO_TEXT_FILE file(path, MDB_KAR_INFO_MAX_BYTES);
    if (!file.is_open()) return std::nullopt;
    std::string text;
    std::string_view line;
    while (file.read_line(line)) {
        if (text.size() + line.size() + 1 > MDB_KAR_INFO_MAX_BYTES) return std::nullopt;
        text.append(line);
        if (file.line_ended()) text.push_back('\n');
    }
    if (!file.ok()) return std::nullopt;
    return mdb_parse_kar_info_kpf(text);
}
