// MDB_FILE_SIZES (see mdb_file_sizes.h). No Qt here: TBB's headers and Qt's
// keywords do not mix in one unit.
#include "sys/mdb/mdb_file_sizes.h"

#include "platform/fio/fio_folder_status.h"

#include <tbb/task_group.h>

#include <algorithm>

namespace {

// A chunk costs a few milliseconds: worth a task, and a list of fewer than
// two is measured on the caller's thread alone.
constexpr std::size_t MDB_SIZES_GRAIN = 2048;

enum : int { MDB_CHUNK_NOT_BEGUN = 0, MDB_CHUNK_BEING_MEASURED = 1, MDB_CHUNK_DONE = 2 };

}  // namespace

struct MDB_FILE_SIZES::BACKGROUND {
    tbb::task_group tasks;
};

MDB_FILE_SIZES::MDB_FILE_SIZES(std::vector<std::string const*> const& files)
    : m_files(files), m_sizes(files.size(), 0), m_chunks((files.size() + MDB_SIZES_GRAIN - 1) / MDB_SIZES_GRAIN) {
    m_states = std::make_unique<std::atomic<int>[]>(m_chunks);
    m_errors.resize(m_chunks);
    for (std::size_t chunk = 0; chunk < m_chunks; ++chunk) m_states[chunk].store(MDB_CHUNK_NOT_BEGUN);
    if (m_chunks < 2) {
        if (m_chunks == 1) measure(0);
        return;
    }
    m_background = std::make_unique<BACKGROUND>();
    // The first chunk is the caller's own: its rows come first.
    for (std::size_t chunk = 1; chunk < m_chunks; ++chunk) m_background->tasks.run([this, chunk] { measure(chunk); });
}

MDB_FILE_SIZES::~MDB_FILE_SIZES() {
    if (m_background) m_background->tasks.wait();
}

bool MDB_FILE_SIZES::measure(std::size_t chunk) {
    int expected = MDB_CHUNK_NOT_BEGUN;
    if (!m_states[chunk].compare_exchange_strong(expected, MDB_CHUNK_BEING_MEASURED)) return false;
    std::size_t const end = std::min(m_files.size(), (chunk + 1) * MDB_SIZES_GRAIN);
    // A failure (no memory) is the caller's to see, in `at`: the chunk ends
    // either way, so nobody waits for it in vain.
    try {
        FIO_FOLDER_STATUS reader;
        for (std::size_t i = chunk * MDB_SIZES_GRAIN; i < end; ++i) m_sizes[i] = reader.status(*m_files[i]).m_size;
    } catch (...) {
        m_errors[chunk] = std::current_exception();
    }
    m_states[chunk].store(MDB_CHUNK_DONE, std::memory_order_release);
    m_states[chunk].notify_all();
    return true;
}

std::uint64_t MDB_FILE_SIZES::at(std::size_t index) {
    std::atomic<int>& state = m_states[index / MDB_SIZES_GRAIN];
    if (state.load(std::memory_order_acquire) != MDB_CHUNK_DONE && !measure(index / MDB_SIZES_GRAIN)) {
        for (int now = state.load(std::memory_order_acquire); now != MDB_CHUNK_DONE;
             now = state.load(std::memory_order_acquire))
            state.wait(now, std::memory_order_acquire);
    }
    if (m_errors[index / MDB_SIZES_GRAIN]) std::rethrow_exception(m_errors[index / MDB_SIZES_GRAIN]);
    return m_sizes[index];
}
