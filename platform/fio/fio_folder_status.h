// FIO_FOLDER_STATUS: `FIO_FILE_SYSTEM::status` for many files of few folders.
//
// A listing of thousands of files asks for the status of each, most of them
// in one folder. The reader keeps the folder of the last file asked open and
// asks the operating system about the next file of that folder relative to
// it, so the folder's own path is walked once, not once per file. Each answer
// is the one `FIO_FILE_SYSTEM::status` gives for the same text (symbolic
// links followed, a relative path relative to the current directory when it
// is asked). One reader serves one listing on one thread; it holds at most
// one open folder, closed when the reader goes.
//
//     FIO_FOLDER_STATUS reader;
//     for (std::string const& file : files) total += reader.status(file).m_size;
#pragma once

#include "platform/fio/fio_file_system.h"

#include <string>

class FIO_FOLDER_STATUS {
  public:
    FIO_FOLDER_STATUS() = default;
    ~FIO_FOLDER_STATUS();
    FIO_FOLDER_STATUS(FIO_FOLDER_STATUS const&) = delete;
    FIO_FOLDER_STATUS& operator=(FIO_FOLDER_STATUS const&) = delete;

    FIO_STATUS status(std::string const& path);

  private:
    void close_folder();

    std::string m_folder;  // the folder text open, with its trailing "/"
    int m_folder_fd = -1;
};
