// The sizes of many files at once, for the file listings of the archive
// dialogs.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

// The size of each of a list of files as `FIO_FILE_SYSTEM::status` gives it
// (0 for what is not a regular file or cannot be asked). The operating
// system takes longer to answer for a file than a listing's row costs, so
// the list is asked in chunks on other threads from construction on, each
// chunk relative to its open folder (FIO_FOLDER_STATUS), while the caller
// builds its rows: `at` waits for a chunk under way, and measures a chunk
// no thread has begun itself. A short list is measured at once.
//
//     MDB_FILE_SIZES sizes(files);
//     for (std::size_t i = 0; i < files.size(); ++i) add_row(*files[i], sizes.at(i));
//
// `files` and the texts it points to must outlive the object; `at` is
// called from one thread.
class MDB_FILE_SIZES {
  public:
    explicit MDB_FILE_SIZES(std::vector<std::string const*> const& files);
    // Waits for the chunks under way.
    ~MDB_FILE_SIZES();
    MDB_FILE_SIZES(MDB_FILE_SIZES const&) = delete;
    MDB_FILE_SIZES& operator=(MDB_FILE_SIZES const&) = delete;

    std::uint64_t at(std::size_t index);

  private:
    struct BACKGROUND;

    // Measures chunk `chunk` unless a thread has begun it; false when one has.
    bool measure(std::size_t chunk);

    std::vector<std::string const*> const& m_files;
    std::vector<std::uint64_t> m_sizes;
    // Per chunk: 0 not begun, 1 being measured, 2 done.
    std::unique_ptr<std::atomic<int>[]> m_states;
    std::vector<std::exception_ptr> m_errors;  // per chunk, set before it is done
    std::size_t m_chunks = 0;
    std::unique_ptr<BACKGROUND> m_background;
};
