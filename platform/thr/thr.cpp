// Mutexes, read-write semaphores and threads of the thread layer (see thr.h).
#include "platform/thr/thr.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "platform/msg/msg_internal_error.h"

namespace {
constexpr const char* THR_MODULE = "THR";
constexpr const char* THR_UNIT = "platform/thr/thr";
}  // namespace

// The condition's own text becomes the message, and since this is a macro, __LINE__ is the line of
// the check that failed. The do/while (0) makes it one statement, so it can stand before an else.
#define THR_CHECK(cond)                                                                 \
    do {                                                                                \
        if (!(cond)) MSG_INTERNAL_ERROR::report(#cond, THR_MODULE, THR_UNIT, __LINE__); \
    } while (0)

// ---------------------------------------------------------------- mutexes
struct THR_MUTEX {
    // Recursive, so the holder's second lock only raises a count; the mutex opens to other threads
    // when unlocks have matched the locks.
    std::recursive_mutex m_mutex;
};

THR_MUTEX* thr_mutex_create() { return new THR_MUTEX(); }

void thr_mutex_lock(THR_MUTEX* mutex) {
    THR_CHECK(mutex != nullptr);
    mutex->m_mutex.lock();
}

void thr_mutex_unlock(THR_MUTEX* mutex) {
    THR_CHECK(mutex != nullptr);
    mutex->m_mutex.unlock();
}

void thr_mutex_destroy(THR_MUTEX* mutex) {
    THR_CHECK(mutex != nullptr);
    delete mutex;
}

// ---------------------------------------------------------------- read-write semaphores
struct THR_RW_SEMAPHORE {
    // Guards the three state fields below. It is held only while they are examined or changed, not
    // while a reader or writer is inside, which is why the unlock may come from another thread.
    std::mutex m_mutex;
    // Readers and writers wait on separate conditions, so an unlock can wake one writer without
    // also waking readers that would have to go back to waiting.
    std::condition_variable m_readers_cv;
    std::condition_variable m_writers_cv;
    unsigned m_readers = 0;          // readers inside
    unsigned m_waiting_writers = 0;  // writers waiting to enter
    bool m_writer = false;           // a writer is inside
};

THR_RW_SEMAPHORE* thr_rw_sem_create() { return new THR_RW_SEMAPHORE(); }

void thr_rw_sem_read_lock(THR_RW_SEMAPHORE* sem) {
    THR_CHECK(sem != nullptr);
    std::unique_lock<std::mutex> lock(sem->m_mutex);
    // A waiting writer is enough to hold new readers back, otherwise a steady stream of readers
    // could keep m_readers above 0 and the writer out for good.
    sem->m_readers_cv.wait(lock, [sem] { return !sem->m_writer && sem->m_waiting_writers == 0; });
    ++sem->m_readers;
}

void thr_rw_sem_read_unlock(THR_RW_SEMAPHORE* sem) {
    THR_CHECK(sem != nullptr);
    bool wake_writer;
    {
        std::lock_guard<std::mutex> lock(sem->m_mutex);
        // Catches an unlock without a lock before the unsigned count would wrap around. If the
        // report throws, the guard still releases the mutex.
        THR_CHECK(sem->m_readers > 0);
        // Only the last reader out wakes a writer: with 2 readers inside the first unlock leaves 1
        // and wakes nobody, the second leaves 0. Waiting readers need no wake here, as it is a
        // writer that holds them back, and its unlock wakes them.
        wake_writer = --sem->m_readers == 0 && sem->m_waiting_writers > 0;
    }
    if (wake_writer) sem->m_writers_cv.notify_one();
}

void thr_rw_sem_write_lock(THR_RW_SEMAPHORE* sem) {
    THR_CHECK(sem != nullptr);
    std::unique_lock<std::mutex> lock(sem->m_mutex);
    // Counted before the wait, because this count is what stops new readers from entering. It is
    // taken back once the writer is in, when m_writer does the same job.
    ++sem->m_waiting_writers;
    sem->m_writers_cv.wait(lock, [sem] { return !sem->m_writer && sem->m_readers == 0; });
    --sem->m_waiting_writers;
    sem->m_writer = true;
}

void thr_rw_sem_write_unlock(THR_RW_SEMAPHORE* sem) {
    THR_CHECK(sem != nullptr);
    bool writers_wait;
    {
        std::lock_guard<std::mutex> lock(sem->m_mutex);
        THR_CHECK(sem->m_writer);
        sem->m_writer = false;
        writers_wait = sem->m_waiting_writers > 0;
    }
    // Wakes one writer when any waits, as only one can enter. Readers are woken by the writer that
    // leaves none waiting, and all together, since they can all enter.
    if (writers_wait) {
        sem->m_writers_cv.notify_one();
    } else {
        sem->m_readers_cv.notify_all();
    }
}

void thr_rw_sem_destroy(THR_RW_SEMAPHORE* sem) {
    THR_CHECK(sem != nullptr);
    delete sem;
}

// ---------------------------------------------------------------- threads
struct THR_THREAD {
    pthread_t m_thread;
    void (*m_fn)(void*);
    void* m_arg;
};

namespace {
void* thr_thread_entry(void* p) {
    auto* thread = static_cast<THR_THREAD*>(p);
    // Reads only m_fn and m_arg, which were set before the thread was started; m_thread may still
    // be being stored by pthread_create at this point.
    thread->m_fn(thread->m_arg);
    return nullptr;
}
}  // namespace

THR_THREAD* thr_thread_create(void (*fn)(void*), void* arg, std::size_t stack_size) {
    THR_CHECK(fn != nullptr);
    auto* thread = new THR_THREAD{pthread_t{}, fn, arg};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    int rc = 0;
    if (stack_size != 0) {
        std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const auto stack_min = static_cast<std::size_t>(PTHREAD_STACK_MIN);
        std::size_t size = stack_size < stack_min ? stack_min : stack_size;
        // Rounds up to whole pages. With 4096-byte pages, 3 MiB + 123 = 3145851 bytes becomes 769
        // pages, 3149824 bytes; a size that is already a multiple stays as it is.
        size = (size + page - 1) / page * page;
        rc = pthread_attr_setstacksize(&attr, size);
    }
    // The pthread calls return their error code and do not set errno, so rc carries the first
    // failure to the report below, and no thread is started after a refused stack size.
    if (rc == 0) rc = pthread_create(&thread->m_thread, &attr, thr_thread_entry, thread);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        // Freed before the report, which may leave this function by an exception.
        delete thread;
        std::string text = std::string("Unable to start a thread: ") + std::strerror(rc);
        MSG_INTERNAL_ERROR::report(text.c_str(), THR_MODULE, THR_UNIT, __LINE__);
    }
    return thread;
}

void thr_thread_join(THR_THREAD* thread) {
    THR_CHECK(thread != nullptr);
    int rc = pthread_join(thread->m_thread, nullptr);
    THR_CHECK(rc == 0);
    // The handle is freed here and not by the thread itself, since the thread and the join both
    // read it. It must not be used or joined again.
    delete thread;
}

void thr_msleep(unsigned int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// ---------------------------------------------------------------- processes
std::vector<std::string> thr_process_split_command_line(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    // Tells an empty word from no word: a pair of quotes sets it without adding a character, so ""
    // still yields a word, while a run of blanks yields nothing.
    bool in_word = false;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char const c = line[i];
        if (quoted) {
            // Inside quotes a backslash escapes only a quote or another backslash; before anything
            // else, or at the end of the line, it is kept as a character.
            if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                word.push_back(line[++i]);
            } else if (c == '"') {
                // Ends the quoted part but not the word: a"b c"d goes on to collect d and gives
                // the one word ab cd.
                quoted = false;
            } else {
                word.push_back(c);
            }
        } else if (c == ' ' || c == '\t') {
            if (in_word) words.push_back(std::move(word));
            // A moved-from string has an unspecified value, so it is emptied before the next word
            // is collected.
            word.clear();
            in_word = false;
        } else {
            in_word = true;
            if (c == '"')
                quoted = true;
            else
                word.push_back(c);
        }
    }
    // Adds the last word, which no blank ended. A quote left open simply runs to the end of the
    // line.
    if (in_word) words.push_back(std::move(word));
    return words;
}

bool thr_process_create(const char* command_line, const char* working_dir) {
    THR_CHECK(command_line != nullptr);
    std::vector<std::string> words = thr_process_split_command_line(command_line);
    if (words.empty()) return false;
    std::vector<char*> argv;
    // The pointers refer into the strings of words, so words must not change or go away before
    // exec. The null added below ends the list, as execv requires.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    // Like argv, built before the fork, so the forked processes allocate no memory; in a threaded
    // program another thread could have held the allocator's lock at the fork.
    std::string const dir = working_dir != nullptr ? working_dir : "";

    // The grandchild runs the program; the child that forked it ends at once,
    // so the program is nobody's child to wait for. A close-on-exec pipe tells
    // the caller whether the program started: it closes empty on exec, or
    // carries the errno of the failed chdir or exec.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return false;
    pid_t const child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (child == 0) {
        close(report[0]);
        pid_t const grandchild = fork();
        // _exit skips the exit handlers and the flushing of stdio buffers, which belong to the
        // caller and would otherwise run or be written twice. The status tells the caller whether
        // the second fork worked.
        if (grandchild != 0) _exit(grandchild < 0 ? 127 : 0);
        int error = 0;
        if (!dir.empty() && chdir(dir.c_str()) != 0) {
            error = errno;
        } else {
            execv(argv[0], argv.data());
            error = errno;
        }
        ssize_t const written = write(report[1], &error, sizeof error);
        (void)written;
        _exit(127);
    }
    // The caller's own write end must be closed before reading; while it stayed open, the read
    // below would never see the end of the pipe.
    close(report[1]);
    int status = 0;
    // Collects the short-lived child so that it leaves no zombie; a signal that interrupts the
    // wait only repeats it.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got;
    do {
        // Blocks until the grandchild has replaced itself or given up. Reading 0 bytes means that
        // exec closed the pipe, reading an int means that chdir or exec failed.
        got = read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    bool const child_ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // Both conditions are needed: when the second fork fails, the pipe closes empty as well, and
    // only the child's status 127 shows that nothing was started.
    return child_ok && got == 0;
}

int thr_run(const char* command_line) {
    THR_CHECK(command_line != nullptr);
    std::vector<std::string> words = thr_process_split_command_line(command_line);
    if (words.empty()) return -1;
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    // A single fork is enough here, because the caller waits for the program and so collects its
    // status itself.
    pid_t const child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    // An exit status is 0 to 255, so -1 cannot be mistaken for one; a program ended by a signal
    // gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
