// Error-code objects of the suite, posted as messages instead of thrown.
//
// Model
// -----
// - VELMORA_ERRC is an error code: a message id, a message kind and a text
//   with positional placeholders ("%1!s!"). Its categories derive from it
//   (the persistence service's PDB_ERRC, and PDB_INVALID_PATH_ERRC deriving
//   from that), so `code.is_a<PDB_ERRC>()` (a dynamic_cast) tells whether a
//   code is a kind of a category. Codes are normally static objects.
// - VELMORA_ERROR_IMPL carries one code and the arguments of one occurrence
//   and builds its VELMORA_ERROR_MESSAGE (id, kind, rendered text).
// - VELMORA_ERROR<ERRC> is the value passed around: `m_error`, a shared
//   pointer to the implementation (null for "no error object"). An error of a
//   derived category converts to one of its base category.
// - VELMORA_EXCEPTION is what a service throws: it carries a
//   VELMORA_ERROR<VELMORA_ERRC>.
//
//   static PDB_INVALID_PATH_ERRC const s_bad_path(...);
//   try { ... throw VELMORA_EXCEPTION(velmora_make_error(s_bad_path, path)); }
//   catch (VELMORA_EXCEPTION const& e) {
//     if (e.get_error().is_a<PDB_ERRC>()) msg_post<VELMORA_ERRC>(e.get_error(), false, nullptr);
//   }
//
// msg_post of an error whose m_error is null is the internal error "m_error"
// (module "MSG").
#pragma once

#include "platform/msg/msg.h"
#include "platform/msg/msg_internal_error.h"

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

class VELMORA_ERROR_MESSAGE {
  public:
    VELMORA_ERROR_MESSAGE(unsigned id, MSG_KIND kind, std::string text)
        : m_id(id), m_kind(kind), m_text(std::move(text)) {}
    unsigned get_id() const { return m_id; }
    MSG_KIND get_kind() const { return m_kind; }
    std::string const& get_text() const { return m_text; }

  private:
    unsigned m_id;
    MSG_KIND m_kind;
    std::string m_text;
};

class VELMORA_ERRC {
  public:
    VELMORA_ERRC(unsigned msg_id, std::string text, MSG_KIND kind = MSG_KIND_ERROR);
    virtual ~VELMORA_ERRC();
    // The category's name ("VELMORA" here; "PDB" for the persistence codes).
    virtual const char* name() const;
    // Renders the code's text with the occurrence's arguments.
    virtual VELMORA_ERROR_MESSAGE build_message(std::vector<std::string> const& args) const;

    unsigned get_msg_id() const { return m_msg_id; }
    MSG_KIND get_kind() const { return m_kind; }
    std::string const& get_text() const { return m_text; }
    template <class K>
    bool is_a() const {
        return dynamic_cast<K const*>(this) != nullptr;
    }

  private:
    unsigned m_msg_id;
    std::string m_text;
    MSG_KIND m_kind;
};

class VELMORA_ERROR_IMPL {
  public:
    VELMORA_ERROR_IMPL(std::shared_ptr<VELMORA_ERRC const> code, std::vector<std::string> args);
    virtual ~VELMORA_ERROR_IMPL();
    VELMORA_ERRC const& get_code() const { return *m_code; }
    std::vector<std::string> const& get_args() const { return m_args; }
    virtual VELMORA_ERROR_MESSAGE build_message() const;

  private:
    std::shared_ptr<VELMORA_ERRC const> m_code;
    std::vector<std::string> m_args;
};

template <class ERRC = VELMORA_ERRC>
class VELMORA_ERROR {
    static_assert(std::is_base_of_v<VELMORA_ERRC, ERRC>, "an error-code category derives from VELMORA_ERRC");

  public:
    VELMORA_ERROR() = default;
    explicit VELMORA_ERROR(std::shared_ptr<VELMORA_ERROR_IMPL> error) : m_error(std::move(error)) {}
    template <class OTHER, class = std::enable_if_t<std::is_base_of_v<ERRC, OTHER>>>
    VELMORA_ERROR(VELMORA_ERROR<OTHER> const& other) : m_error(other.m_error) {}

    // The code as this category; null without error object or when the code is
    // of another category.
    ERRC const* code() const { return m_error ? dynamic_cast<ERRC const*>(&m_error->get_code()) : nullptr; }
    // Whether the code is a kind of K.
    template <class K>
    bool is_a() const {
        return m_error && m_error->get_code().template is_a<K>();
    }
    // The rendered text; empty without error object.
    std::string text() const { return m_error ? m_error->build_message().get_text() : std::string(); }

    std::shared_ptr<VELMORA_ERROR_IMPL> m_error;
};

namespace velmora_detail {
inline std::string to_arg(std::string s) { return s; }
inline std::string to_arg(std::string_view s) { return std::string(s); }
inline std::string to_arg(const char* s) { return s != nullptr ? s : "(null)"; }
template <class T, class = std::enable_if_t<std::is_arithmetic_v<T>>>
std::string to_arg(T v) {
    return std::to_string(v);
}
}  // namespace velmora_detail

// An error of `code`'s category with the given arguments (texts or numbers).
// The reference form does not own the code, which must outlive the error
// (codes are static objects).
template <class ERRC, class... ARGS>
requires std::is_base_of_v<VELMORA_ERRC, ERRC> VELMORA_ERROR<std::remove_const_t<ERRC>> velmora_make_error(
    std::shared_ptr<ERRC> code, ARGS&&... args) {
    std::vector<std::string> texts{velmora_detail::to_arg(std::forward<ARGS>(args))...};
    return VELMORA_ERROR<std::remove_const_t<ERRC>>(
        std::make_shared<VELMORA_ERROR_IMPL>(std::move(code), std::move(texts)));
}
template <class ERRC, class... ARGS>
requires std::is_base_of_v<VELMORA_ERRC, ERRC> VELMORA_ERROR<ERRC> velmora_make_error(ERRC const& code,
                                                                                      ARGS&&... args) {
    return velmora_make_error(std::shared_ptr<ERRC const>(std::shared_ptr<void>(), &code), std::forward<ARGS>(args)...);
}

class VELMORA_EXCEPTION : public std::exception {
  public:
    explicit VELMORA_EXCEPTION(VELMORA_ERROR<VELMORA_ERRC> error);
    VELMORA_ERROR<VELMORA_ERRC> const& get_error() const { return m_error; }
    const char* what() const noexcept override { return m_what.c_str(); }

  private:
    VELMORA_ERROR<VELMORA_ERRC> m_error;
    std::string m_what;
};

// Posts a built error message as a message of its kind with the flag and the
// report; true when the message was posted.
bool msg_post(VELMORA_ERROR_MESSAGE const& message, bool flag, MSG_REPORT* report);

template <class ERRC>
bool msg_post(VELMORA_ERROR<ERRC> const& error, bool flag, MSG_REPORT* report) {
    if (!error.m_error) MSG_INTERNAL_ERROR::report("m_error", "MSG", "platform/msg/velmora_error", __LINE__);
    return msg_post(error.m_error->build_message(), flag, report);
}
