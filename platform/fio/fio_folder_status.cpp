// FIO_FOLDER_STATUS (see fio_folder_status.h).
#include "platform/fio/fio_folder_status.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>

namespace {

FIO_STATUS fio_status_of(struct stat const& st) {
    FIO_STATUS result;
    result.m_exists = true;
    result.m_is_regular_file = S_ISREG(st.st_mode);
    result.m_is_directory = S_ISDIR(st.st_mode);
    if (result.m_is_regular_file) result.m_size = static_cast<std::uintmax_t>(st.st_size);
    auto const since_epoch = std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec);
    result.m_modification_time =
        std::chrono::file_clock::from_sys(std::chrono::sys_time<std::chrono::nanoseconds>(since_epoch));
    return result;
}

}  // namespace

FIO_FOLDER_STATUS::~FIO_FOLDER_STATUS() { close_folder(); }

void FIO_FOLDER_STATUS::close_folder() {
    if (m_folder_fd >= 0) ::close(m_folder_fd);
    m_folder_fd = -1;
    m_folder.clear();
}

FIO_STATUS FIO_FOLDER_STATUS::status(std::string const& path) {
    std::string::size_type const slash = path.rfind('/');
    // A bare name, a folder written with its "/", a name in the root or a
    // text the system sees cut at a NUL: the plain call answers.
    if (slash == std::string::npos || slash == 0 || slash + 1 == path.size() || path.find('\0') != std::string::npos)
        return FIO_FILE_SYSTEM::status(path);
    if (m_folder_fd < 0 || path.compare(0, slash + 1, m_folder) != 0) {
        close_folder();
        m_folder.assign(path, 0, slash + 1);
        // O_PATH asks for no permission on the folder itself: the lookup
        // below needs the same search right a walk of the whole path does.
        m_folder_fd = ::open(m_folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (m_folder_fd < 0) {
            m_folder.clear();
            return FIO_FILE_SYSTEM::status(path);
        }
    }
    struct stat st {};
    if (::fstatat(m_folder_fd, path.c_str() + slash + 1, &st, 0) != 0) return FIO_STATUS();
    return fio_status_of(st);
}
