// The JSON text of a report value as a Python str (see rdb_py_text.h).
#include "python/report_db/rdb_py_text.h"

#include <cstring>
#include <exception>
#include <memory>
#include <new>

// The writer is the JSON library's own serializer, the one its stream output
// uses, given an output of ours; its interface is the library's detail layer,
// so the version it was written against is pinned here.
static_assert(NLOHMANN_JSON_VERSION_MAJOR == 3 && NLOHMANN_JSON_VERSION_MINOR == 11,
              "rdb_py_text.cpp drives the JSON library's serializer of version 3.11");

namespace {

using RDB_OUTPUT = nlohmann::detail::output_adapter_protocol<char>;

// Counts the bytes of the text and whether any lies outside ASCII.
class RDB_COUNTING_OUTPUT final : public RDB_OUTPUT {
  public:
    void write_character(char c) override {
        ++m_size;
        m_high |= static_cast<unsigned char>(c);
    }
    void write_characters(const char* s, std::size_t length) override {
        m_size += length;
        unsigned char high = 0;
        for (std::size_t i = 0; i < length; ++i) high |= static_cast<unsigned char>(s[i]);
        m_high |= high;
    }
    std::size_t size() const { return m_size; }
    bool ascii() const { return (m_high & 0x80u) == 0; }

  private:
    std::size_t m_size = 0;
    unsigned char m_high = 0;
};

// Writes the text into storage of the counted size; never past its end.
class RDB_BUFFER_OUTPUT final : public RDB_OUTPUT {
  public:
    RDB_BUFFER_OUTPUT(char* begin, std::size_t size) : m_at(begin), m_end(begin + size) {}
    void write_character(char c) override {
        if (m_at == m_end) {
            m_overrun = true;
            return;
        }
        *m_at++ = c;
    }
    void write_characters(const char* s, std::size_t length) override {
        if (static_cast<std::size_t>(m_end - m_at) < length) {
            m_overrun = true;
            return;
        }
        std::memcpy(m_at, s, length);
        m_at += length;
    }
    // Whether exactly the counted bytes were written.
    bool filled() const { return !m_overrun && m_at == m_end; }

  private:
    char* m_at;
    char* m_end;
    bool m_overrun = false;
};

// The value written to `output` as the stream output writes it at width 0:
// not pretty-printed, raw UTF-8, blank as fill character, strict on bad UTF-8.
void rdb_write(const nlohmann::json& value, std::shared_ptr<RDB_OUTPUT> output) {
    nlohmann::detail::serializer<nlohmann::json> serializer(std::move(output), ' ',
                                                            nlohmann::detail::error_handler_t::strict);
    serializer.dump(value, false, false, 0);
}

struct RDB_PY_DECREF {
    void operator()(PyObject* object) const { Py_DECREF(object); }
};

}  // namespace

PyObject* rdb_py_json_text(const nlohmann::json& value) {
    try {
        auto counter = std::make_shared<RDB_COUNTING_OUTPUT>();
        rdb_write(value, counter);
        const std::size_t size = counter->size();
        if (size > static_cast<std::size_t>(PY_SSIZE_T_MAX)) return PyErr_NoMemory();
        const auto length = static_cast<Py_ssize_t>(size);
        if (counter->ascii()) {
            std::unique_ptr<PyObject, RDB_PY_DECREF> text(PyUnicode_New(length, 127));
            if (text == nullptr) return nullptr;
            auto output = std::make_shared<RDB_BUFFER_OUTPUT>(static_cast<char*>(PyUnicode_DATA(text.get())), size);
            rdb_write(value, output);
            if (!output->filled()) {
                PyErr_SetString(PyExc_RuntimeError, "the report's JSON text changed while it was written");
                return nullptr;
            }
            return text.release();
        }
        std::unique_ptr<char[]> bytes(new char[size]);
        auto output = std::make_shared<RDB_BUFFER_OUTPUT>(bytes.get(), size);
        rdb_write(value, output);
        if (!output->filled()) {
            PyErr_SetString(PyExc_RuntimeError, "the report's JSON text changed while it was written");
            return nullptr;
        }
        return PyUnicode_DecodeUTF8(bytes.get(), length, "surrogateescape");
    } catch (const std::bad_alloc&) {
        return PyErr_NoMemory();
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
        return nullptr;
    }
}
