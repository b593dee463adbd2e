// The JSON text of a report value as a Python str (see rdb_py_text.h).
#include "python/report_db/rdb_py_text.h"

#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <vector>

// The writer is the JSON library's own serializer, the one its stream output
// uses, given an output of ours; its interface is the library's detail layer,
// so the version it was written against is pinned here.
static_assert(NLOHMANN_JSON_VERSION_MAJOR == 3 && NLOHMANN_JSON_VERSION_MINOR == 11,
              "rdb_py_text.cpp drives the JSON library's serializer of version 3.11");

namespace {

using RDB_OUTPUT = nlohmann::detail::output_adapter_protocol<char>;

// The text as written, in blocks of 1 MiB: growing it never copies what is
// already written (as a string's doubling does), and the blocks are freed
// as soon as the str holds their bytes. Notes whether any byte lies outside
// ASCII.
class RDB_BLOCK_OUTPUT final : public RDB_OUTPUT {
  public:
    static constexpr std::size_t BLOCK = std::size_t(1) << 20;

    void write_character(char c) override {
        if (m_left == 0) add_block();
        *m_at++ = c;
        --m_left;
        m_high |= static_cast<unsigned char>(c);
    }
    void write_characters(const char* s, std::size_t length) override {
        unsigned char high = 0;
        for (std::size_t i = 0; i < length; ++i) high |= static_cast<unsigned char>(s[i]);
        m_high |= high;
        while (length != 0) {
            if (m_left == 0) add_block();
            const std::size_t n = length < m_left ? length : m_left;
            std::memcpy(m_at, s, n);
            m_at += n;
            m_left -= n;
            s += n;
            length -= n;
        }
    }
    std::size_t size() const { return m_blocks.size() * BLOCK - m_left; }
    bool ascii() const { return (m_high & 0x80u) == 0; }
    // Copies the text to `out` (size() bytes), freeing each block once copied.
    void move_to(char* out) {
        const std::size_t total = size();
        std::size_t done = 0;
        for (std::unique_ptr<char[]>& block : m_blocks) {
            const std::size_t n = total - done < BLOCK ? total - done : BLOCK;
            std::memcpy(out + done, block.get(), n);
            done += n;
            block.reset();
        }
        m_blocks.clear();
        m_at = nullptr;
        m_left = 0;
    }

  private:
    void add_block() {
        m_blocks.emplace_back(new char[BLOCK]);
        m_at = m_blocks.back().get();
        m_left = BLOCK;
    }

    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_at = nullptr;
    std::size_t m_left = 0;
    unsigned char m_high = 0;
};

struct RDB_PY_DECREF {
    void operator()(PyObject* object) const { Py_DECREF(object); }
};

}  // namespace

PyObject* rdb_py_json_text(const nlohmann::json& value) {
    try {
        // The value written as the stream output writes it at width 0: not
        // pretty-printed, raw UTF-8, blank as fill character, strict on bad UTF-8.
        auto output = std::make_shared<RDB_BLOCK_OUTPUT>();
        {
            nlohmann::detail::serializer<nlohmann::json> serializer(output, ' ',
                                                                    nlohmann::detail::error_handler_t::strict);
            serializer.dump(value, false, false, 0);
        }
        const std::size_t size = output->size();
        if (size > static_cast<std::size_t>(PY_SSIZE_T_MAX)) return PyErr_NoMemory();
        const auto length = static_cast<Py_ssize_t>(size);
        if (output->ascii()) {
            std::unique_ptr<PyObject, RDB_PY_DECREF> text(PyUnicode_New(length, 127));
            if (text == nullptr) return nullptr;
            output->move_to(static_cast<char*>(PyUnicode_DATA(text.get())));
            return text.release();
        }
        std::unique_ptr<char[]> bytes(new char[size]);
        output->move_to(bytes.get());
        return PyUnicode_DecodeUTF8(bytes.get(), length, "surrogateescape");
    } catch (const std::bad_alloc&) {
        return PyErr_NoMemory();
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
        return nullptr;
    }
}
