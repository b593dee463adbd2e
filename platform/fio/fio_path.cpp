// FIO_PATH: lexical path operations over std::filesystem::path.
#include "platform/fio/fio_path.h"

#include "platform/fio/fio_path_text.h"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// Splits, joins and rewrites path texts by their characters alone; the system is asked only for
// the current directory, when a relative path is made absolute. Part readers cut m_text at its
// last "/", and the changing methods rebuild it from those same parts. Comparison and the absolute
// forms go through fold, so two paths can be equal while their text() differs. The C-text
// overloads turn null into an empty text and pass on to the std::string ones.
std::string text_of(const char* text) { return text ? std::string(text) : std::string(); }

// "." and ".." folded, repeated separators collapsed, no trailing "/" except the
// root's. Purely lexical; the empty text stays empty.
std::string fold(const std::string& text) {
    if (text.empty()) return std::string();
    std::string folded = fs::path(text).lexically_normal().string();
    while (folded.size() > 1 && folded.back() == '/') folded.pop_back();
    return folded;
}

// `text` made absolute against the current directory (when it can be read) and folded.
std::string absolute_folded(const std::string& text) {
    if (text.empty()) return std::string();
    fs::path p(text);
    if (p.is_relative()) {
        std::error_code ec;
        fs::path cwd = fs::current_path(ec);
        // If the current directory can't be read, p stays relative and so does the result.
        if (!ec) p = cwd / p;
    }
    return fold(p.string());
}

std::string::size_type last_separator(const std::string& text) { return text.rfind('/'); }

bool is_dot_or_dot_dot(const std::string& name) { return name == "." || name == ".."; }

// The extension of a file name (no "/" in it) with its dot ("" when there is none), by
// std::filesystem's rules: from the last dot on, except that "." and ".." and a name whose
// only dot leads it have none. Written out: listings ask it of thousands of names.
std::string_view raw_extension(std::string_view name) {
    // Needed for "..", whose last dot is at 1 and would otherwise give the extension ".".
    if (name == "." || name == "..") return {};
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? std::string_view() : name.substr(dot);
}

// The file name of a path text: what follows its last "/".
std::string_view filename_of(std::string_view text) {
    const auto sep = text.rfind('/');
    return sep == std::string_view::npos ? text : text.substr(sep + 1);
}

}  // namespace

std::string_view fio_path_extension(std::string_view text) {
    const std::string_view ext = raw_extension(filename_of(text));
    // "top." has the raw extension "." and so answers "" here, the same as a name with no dot.
    return ext.empty() ? ext : ext.substr(1);
}

FIO_PATH::FIO_PATH(const std::string& text) : m_text(text) {}

FIO_PATH::FIO_PATH(const char* text) : m_text(text_of(text)) {}

FIO_PATH::FIO_PATH(const std::string& directory, const std::string& name) {
    if (directory.empty() || (!name.empty() && name.front() == '/')) {
        m_text = name;
    } else if (directory.back() == '/') {
        m_text = directory + name;
    } else {
        m_text = directory + "/" + name;
    }
}

FIO_PATH::FIO_PATH(const char* directory, const char* name) : FIO_PATH(text_of(directory), text_of(name)) {}

std::string FIO_PATH::fullpath() const { return absolute_folded(m_text); }

std::string FIO_PATH::directory() const {
    const auto sep = last_separator(m_text);
    return sep == std::string::npos ? std::string() : m_text.substr(0, sep + 1);
}

std::string FIO_PATH::full_directory() const {
    if (m_text.empty()) return std::string();
    const std::string dir = directory();
    // A bare name lies in the current directory, but absolute_folded answers "" for an empty text,
    // so "." stands in for it.
    std::string full = absolute_folded(dir.empty() ? std::string(".") : dir);
    // fold took the trailing "/" off, except from the root, where another would give "//".
    if (full.empty() || full.back() != '/') full += '/';
    return full;
}

std::string FIO_PATH::filename() const {
    const auto sep = last_separator(m_text);
    return sep == std::string::npos ? m_text : m_text.substr(sep + 1);
}

std::string FIO_PATH::base() const {
    const std::string name = filename();
    // The dot goes with the extension: "top.tar.gz" is 10 - 3 = 7 characters, "top.tar"; "top."
    // gives "top".
    return name.substr(0, name.size() - raw_extension(name).size());
}

std::string FIO_PATH::extension() const { return std::string(fio_path_extension(m_text)); }

FIO_PATH& FIO_PATH::base(const std::string& new_base) {
    const std::string name = filename();
    if (is_dot_or_dot_dot(name)) return *this;
    // The right side is built in full from the old m_text before it is replaced. The raw extension
    // keeps its dot, so "top." renamed to "chip" is "chip.".
    m_text = directory() + new_base + std::string(raw_extension(name));
    return *this;
}

FIO_PATH& FIO_PATH::base(const char* new_base) { return base(text_of(new_base)); }

FIO_PATH& FIO_PATH::extension(const std::string& new_extension, const std::string& base_suffix) {
    const std::string name = filename();
    if (name.empty() || is_dot_or_dot_dot(name)) return *this;
    // One leading dot is dropped, so "." alone counts as empty and removes the extension.
    std::string ext =
        (!new_extension.empty() && new_extension.front() == '.') ? new_extension.substr(1) : new_extension;
    m_text = directory() + base() + base_suffix + (ext.empty() ? std::string() : "." + ext);
    return *this;
}

FIO_PATH& FIO_PATH::extension(const char* new_extension, const char* base_suffix) {
    return extension(text_of(new_extension), text_of(base_suffix));
}

FIO_PATH FIO_PATH::no_extension() const {
    FIO_PATH copy(*this);
    copy.extension("", "");
    return copy;
}

bool operator==(const FIO_PATH& a, const FIO_PATH& b) { return fold(a.m_text) == fold(b.m_text); }

// Folds as operator== does, so the two agree: a sorted container keyed by paths holds "a/./b" and
// "a/b" as one key.
std::strong_ordering operator<=>(const FIO_PATH& a, const FIO_PATH& b) {
    const int c = fold(a.m_text).compare(fold(b.m_text));
    return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

FIO_PATH& FIO_PATH::change_directory(const std::string& directory) {
    const std::string name = filename();
    // A bare name is kept here, since putting "/" in front of it would make it absolute.
    if (directory.empty()) {
        m_text = name;
    } else {
        m_text = directory.back() == '/' ? directory + name : directory + "/" + name;
    }
    return *this;
}

// A type whose extension is "" removes the one the path has.
FIO_PATH& FIO_PATH::extension(FIO_EXTENSION_TYPE type) { return extension(fio_get_extension(type), ""); }

FIO_PATH& FIO_PATH::add_extension(const std::string& new_extension, FIO_EXTENSION_TYPE) {
    const std::string ext =
        !new_extension.empty() && new_extension.front() == '.' ? new_extension.substr(1) : new_extension;
    const std::string name = filename();
    // Without this test "a/" would become "a/.crf", a new file name inside the directory.
    if (ext.empty() || name.empty() || name == "." || name == "..") return *this;
    m_text += '.';
    m_text += ext;
    return *this;
}

const char* fio_get_extension(FIO_EXTENSION_TYPE type) {
    // The cases come from the same list as the enum, so a new entry there serves both; two entries
    // with one number would not compile.
    switch (type) {
#define FIO_EXTENSION(name, number, extension) \
    case name:                                 \
        return extension;
#include "platform/fio/fio_file_types.def"
#undef FIO_EXTENSION
    }
    return "";
}

std::string FIO_PATH::get_relative_to(const std::string& directory) const {
    if (m_text.empty() || directory.empty()) return fullpath();
    std::filesystem::path const from(absolute_folded(directory));
    std::filesystem::path const to(fullpath());
    // Whole components are compared, so "/data/run" and "/data/run2" share only "/" and "data".
    // From "/data/run" to "/data/lib/x.kdb" shared is 2, "run" is left over and gives one "..",
    // and the result is "../lib/x.kdb".
    auto f = from.begin(), t = to.begin();
    int shared = 0;
    for (; f != from.end() && t != to.end() && *f == *t; ++f, ++t) ++shared;
    // Only the root in common: a relative path would climb to it anyway.
    if (shared <= 1) return to.string();
    std::filesystem::path relative;
    for (; f != from.end(); ++f)
        if (!f->empty()) relative /= "..";
    for (; t != to.end(); ++t) relative /= *t;
    // Nothing is left on either side when the path is the directory itself.
    return relative.empty() ? std::string(".") : relative.string();
}
