// FIO_FILE_SYSTEM: file operations over std::filesystem's error_code forms.
#include "platform/fio/fio_file_system.h"

#include <fnmatch.h>
#include <sys/stat.h>
#include <glob.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// Moves across file systems: copy (recursively for a directory), then remove the source.
bool copy_then_remove(const fs::path& from, const fs::path& to, bool overwrite) {
    // The source is removed only after the copy succeeded, so a failed copy leaves it whole,
    // though part of the target may exist by then. If only the removal fails, the result is false
    // as well.
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(from, ec);
    if (ec) return false;
    if (fs::is_directory(st)) {
        fs::copy(from, to,
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks |
                     (overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none),
                 ec);
        if (ec) return false;
        fs::remove_all(from, ec);
        return !ec;
    }
    if (fs::is_symlink(st)) {
        // copy_symlink cannot replace an existing target, so that goes first. An error here is
        // overwritten by the next call, which fails itself if the target is still there.
        if (overwrite) fs::remove(to, ec);
        fs::copy_symlink(from, to, ec);
    } else {
        fs::copy_file(from, to, overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none, ec);
    }
    if (ec) return false;
    fs::remove(from, ec);
    return !ec;
}

// The last component of a glob match ("dir/" matches keep their slash).
std::string entry_name(std::string match) {
    while (match.size() > 1 && match.back() == '/') match.pop_back();
    const std::size_t slash = match.rfind('/');
    // "src/a.txt" has its slash at 3 and gives "a.txt"; the root "/" has size 1 and stays as it
    // is.
    return slash == std::string::npos || match.size() == 1 ? match : match.substr(slash + 1);
}

// Whether the path, read lexically, names the root, the current directory or
// a directory above it.
bool names_root_or_current_or_above(const fs::path& path) {
    // Normalizing folds inner ".." first: "a/.." becomes "." and "/.." becomes "/", both caught by
    // the next test.
    const fs::path normal = path.lexically_normal();
    if (normal.empty() || normal == "." || (normal.has_root_path() && normal.relative_path().empty())) return true;
    // Only ".." components left means a folder above: "../.." is one, while "../x" stops at "x"
    // and is not.
    for (const fs::path& part : normal) {
        if (part != ".." && !part.empty()) return false;
    }
    return true;
}

}  // namespace

// Follows links, so a link whose target is missing counts as absent; so does a path that cannot be
// examined.
bool FIO_FILE_SYSTEM::exists(const FIO_PATH& path) {
    if (path.empty()) return false;
    std::error_code ec;
    return fs::exists(fs::path(path.text()), ec) && !ec;
}

std::FILE* FIO_FILE_SYSTEM::fopen(const FIO_PATH& path, const char* mode) {
    if (path.empty() || mode == nullptr) return nullptr;
    return std::fopen(path.c_str(), mode);
}

// False also when nothing was there to remove. A link goes itself, not its target, and a folder
// goes only if it is empty.
bool FIO_FILE_SYSTEM::remove(const FIO_PATH& path) {
    if (path.empty()) return false;
    std::error_code ec;
    return fs::remove(fs::path(path.text()), ec) && !ec;
}

bool FIO_FILE_SYSTEM::move(const FIO_PATH& from, const FIO_PATH& to, bool overwrite, bool create_directories) {
    if (from.empty() || to.empty()) return false;
    const fs::path src(from.text());
    const fs::path dst(to.text());
    std::error_code ec;
    // symlink_status looks at the link itself, so a link with a missing target can still be moved.
    if (!fs::exists(fs::symlink_status(src, ec))) return false;
    // rename would replace an existing file silently, hence this test. It comes before the folders
    // are made, so a refused move creates none.
    if (!overwrite && fs::exists(fs::symlink_status(dst, ec))) return false;
    if (create_directories && dst.has_parent_path()) {
        fs::create_directories(dst.parent_path(), ec);
        // The error code decides, not the return value: create_directories returns false when the
        // folders were there already.
        if (ec) return false;
    }
    fs::rename(src, dst, ec);
    if (!ec) return true;
    // rename cannot cross file systems; that one error falls back to copying, any other is final.
    if (ec == std::errc::cross_device_link) return copy_then_remove(src, dst, overwrite);
    return false;
}

bool FIO_FILE_SYSTEM::copy(const FIO_PATH& from, const FIO_PATH& to, bool overwrite, bool create_directories) {
    if (from.empty() || to.empty()) return false;
    const fs::path src(from.text());
    const fs::path dst(to.text());
    std::error_code ec;
    // Follows links: a link to a file is copied as that file's contents. Folders are refused,
    // before any target folder is made.
    if (!fs::is_regular_file(src, ec)) return false;
    if (create_directories && dst.has_parent_path()) {
        fs::create_directories(dst.parent_path(), ec);
        if (ec) return false;
    }
    const auto options = overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none;
    return fs::copy_file(src, dst, options, ec) && !ec;
}

bool FIO_FILE_SYSTEM::touch(const FIO_PATH& path) {
    if (path.empty()) return false;
    const fs::path p(path.text());
    std::error_code ec;
    // An existing path, folders included, only gets a new modification time.
    if (fs::exists(p, ec)) {
        fs::last_write_time(p, fs::file_time_type::clock::now(), ec);
        return !ec;
    }
    // Append mode creates the file but would not truncate one that appeared since the test above.
    // Parent folders are not made, so a missing one gives false.
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (f == nullptr) return false;
    return std::fclose(f) == 0;
}

// stat follows links, so a link reports its target. On any failure the default result goes back; a
// folder keeps the default size.
FIO_STATUS FIO_FILE_SYSTEM::status(const FIO_PATH& path) {
    FIO_STATUS result;
    if (path.empty()) return result;
    // One stat call: listings ask for thousands of files at a time.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return result;
    result.m_exists = true;
    result.m_is_regular_file = S_ISREG(st.st_mode);
    result.m_is_directory = S_ISDIR(st.st_mode);
    if (result.m_is_regular_file) result.m_size = static_cast<std::uintmax_t>(st.st_size);
    auto const since_epoch = std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec);
    result.m_modification_time =
        std::chrono::file_clock::from_sys(std::chrono::sys_time<std::chrono::nanoseconds>(since_epoch));
    return result;
}

bool FIO_FILE_SYSTEM::findfirst(const FIO_PATH& pattern, FIO_FIND_DATA& data) {
    data = FIO_FIND_DATA{};
    if (pattern.empty()) return false;
    glob_t found{};
    // glob returns nonzero when nothing matches, which leaves the list empty and makes findnext
    // below report false.
    if (::glob(pattern.c_str(), 0, nullptr, &found) == 0) {
        // Copies the strings, since globfree releases glob's own.
        std::vector<std::string> paths(found.gl_pathv, found.gl_pathv + found.gl_pathc);
        // Sorted by whole path, before the folders are cut off: "x/b" and "y/a" come out as "b",
        // then "a".
        std::sort(paths.begin(), paths.end());
        for (std::string& path : paths) data.m_matches.push_back(entry_name(std::move(path)));
    }
    ::globfree(&found);
    return findnext(data);
}

// Walks the list findfirst stored, without reading the disk again. With two matches m_next goes 0,
// 1, 2; after that each call clears the name and returns false.
bool FIO_FILE_SYSTEM::findnext(FIO_FIND_DATA& data) {
    if (data.m_next >= data.m_matches.size()) {
        data.m_name.clear();
        return false;
    }
    data.m_name = data.m_matches[data.m_next++];
    return true;
}

std::string FIO_FILE_SYSTEM::current_directory() {
    std::error_code ec;
    const fs::path current = fs::current_path(ec);
    return ec ? std::string() : current.string();
}

// The current directory belongs to the whole process, so relative paths change meaning for every
// thread.
bool FIO_FILE_SYSTEM::change_directory(const FIO_PATH& path) {
    if (path.empty()) return false;
    std::error_code ec;
    fs::current_path(fs::path(path.text()), ec);
    return !ec;
}

bool FIO_FILE_SYSTEM::chmod(const FIO_PATH& path, unsigned mode) {
    if (path.empty()) return false;
    std::error_code ec;
    // The mask drops file type bits, so 0100644 becomes 0644; replace sets exactly these
    // permissions instead of adding them.
    fs::permissions(fs::path(path.text()), fs::perms(mode) & fs::perms::mask, fs::perm_options::replace, ec);
    return !ec;
}

bool FIO_FILE_SYSTEM::create(const FIO_PATH& path) {
    if (path.empty()) return false;
    std::error_code ec;
    fs::create_directories(fs::path(path.text()), ec);
    // Asks for the outcome, so a folder that existed already is a success, while a file of that
    // name is not.
    return fs::is_directory(fs::path(path.text()), ec);
}

// Makes one level only: a missing parent gives false, and unlike create, so does a folder that
// exists already.
bool FIO_FILE_SYSTEM::create_directory(const FIO_PATH& path) {
    if (path.empty()) return false;
    std::error_code ec;
    return fs::create_directory(fs::path(path.text()), ec) && !ec;
}

bool FIO_FILE_SYSTEM::remove_directory_tree(const FIO_PATH& path) {
    if (path.empty()) return false;
    const fs::path p(path.text());
    // Tested on the path text before the disk is touched.
    if (names_root_or_current_or_above(p)) return false;
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(p, ec)) || ec) return false;
    // remove_all does not follow links: links inside go as links.
    fs::remove_all(p, ec);
    // A failure midway gives false with part of the tree already gone.
    return !ec;
}

FIO_FIND::FIO_FIND(const FIO_PATH& folder, bool full_paths) : m_folder(folder.text()), m_full_paths(full_paths) {}

// Runs the full listing of this one folder, regular files only, and takes the first in path order;
// empty when none matches.
std::string FIO_FIND::find_first(const std::string& pattern) const {
    std::vector<std::string> const found = find_all(pattern, {}, false, false);
    return found.empty() ? std::string() : found.front();
}

std::vector<std::string> FIO_FIND::find_all(const std::string& pattern, const std::vector<std::string>& extensions,
                                            bool recursive, bool with_folders) const {
    std::vector<std::string> found;
    if (m_folder.empty()) return found;
    // An explicit stack of folders still to list: a deep tree is no deep call chain.
    std::vector<fs::path> folders{fs::path(m_folder)};
    while (!folders.empty()) {
        fs::path const folder = std::move(folders.back());
        folders.pop_back();
        std::error_code ec;
        std::vector<fs::directory_entry> entries;
        // Entries are gathered first because the directory order is unspecified. A folder that
        // cannot be read adds nothing and the search goes on.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
        std::sort(entries.begin(), entries.end(),
                  [](fs::directory_entry const& a, fs::directory_entry const& b) { return a.path() < b.path(); });
        std::vector<fs::path> below;
        for (fs::directory_entry const& entry : entries) {
            std::string const name = entry.path().filename().string();
            bool const is_folder = entry.is_directory(ec);
            // Descent does not depend on the pattern or with_folders. Linked folders are not
            // entered, so a link to a parent cannot cause an endless loop.
            if (recursive && is_folder && !entry.is_symlink(ec)) below.push_back(entry.path());
            // Links are followed here: a link to a folder counts as a folder, and one with no
            // target is dropped, as are sockets and pipes.
            if (!(is_folder ? with_folders : entry.is_regular_file(ec))) continue;
            // FNM_PERIOD makes a leading dot match only a literal one: "*" skips ".profile".
            if (::fnmatch(pattern.c_str(), name.c_str(), FNM_PERIOD) != 0) continue;
            if (!extensions.empty()) {
                // The extension includes its dot and is the last one: "a.tar.gz" gives ".gz". The
                // list must therefore hold ".gz", not "gz"; case is ignored.
                std::string const dot = fs::path(name).extension().string();
                bool const known = std::any_of(extensions.begin(), extensions.end(), [&](std::string const& e) {
                    return strcasecmp(e.c_str(), dot.c_str()) == 0;
                });
                if (!known) continue;
            }
            // Bare names carry no folder, so in a recursive search equal names from different
            // folders look the same.
            found.push_back(m_full_paths ? FIO_PATH(entry.path().string()).fullpath() : name);
        }
        // Pushed in reverse because the stack pops from its end: for "a" and "b", "a" is listed
        // next, with all below it, then "b".
        for (auto it = below.rbegin(); it != below.rend(); ++it) folders.push_back(*it);
    }
    return found;
}
