// The program entry: runs the program function on a thread of the asked stack size.
#include "platform/msg/msg_exe.h"

#include "platform/msg/msg_internal_error.h"
#include "platform/msg/velmora_error.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <exception>
#include <string>

namespace {

// Runs the program function on a thread of its own, so that its stack size can be chosen at run
// time, and turns its outcome into an exit code. The size is only stored when set and is read once
// at the start of a run, so it must be set before msg_exe_main. One run record carries the
// arguments in and the result out.
std::atomic<size_t> s_stack_size{0};

struct MSG_EXE_RUN {
    int argc;
    char** argv;
    int (*program)(int, char**);
    // Starts as failure; only a normal return of the program replaces it with the program's own
    // code.
    int result = MSG_INTERNAL_ERROR_EXIT_CODE;
};

void msg_exe_unhandled(std::string const& what) {
    MSG_INTERNAL_ERROR::post("Unhandled exception: " + what, "MSG", "platform/msg/msg_exe", __LINE__);
}

// The program thread's body: no exception leaves it.
void* msg_exe_thread(void* arg) {
    auto* run = static_cast<MSG_EXE_RUN*>(arg);
    // Handlers are tried in order, so the specific types come before std::exception; an internal
    // error caught further down would be posted a second time.
    try {
        run->result = run->program(run->argc, run->argv);
    } catch (MSG_INTERNAL_ERROR_EXCEPTION const&) {
        run->result = MSG_INTERNAL_ERROR_EXIT_CODE;  // already posted by report()
    } catch (VELMORA_EXCEPTION const& e) {
        msg_exe_unhandled(std::string("VELMORA_EXCEPTION: ") + e.what());
        run->result = MSG_INTERNAL_ERROR_EXIT_CODE;
    } catch (std::exception const& e) {
        msg_exe_unhandled(e.what());
        run->result = MSG_INTERNAL_ERROR_EXIT_CODE;
    } catch (...) {
        msg_exe_unhandled("of unknown type");
        run->result = MSG_INTERNAL_ERROR_EXIT_CODE;
    }
    return nullptr;
}

}  // namespace

void msg_set_stack_size(size_t bytes) { s_stack_size.store(bytes); }
size_t msg_get_stack_size() { return s_stack_size.load(); }

int msg_exe_main(int argc, char** argv, int (*program)(int, char**)) {
    if (program == nullptr) {
        MSG_INTERNAL_ERROR::post("program", "MSG", "platform/msg/msg_exe", __LINE__);
        return MSG_INTERNAL_ERROR_EXIT_CODE;
    }
    MSG_EXE_RUN run{argc, argv, program};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    int error = 0;
    if (size_t bytes = s_stack_size.load(); bytes != 0) {
        long const page = sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096;
        bytes = std::max<size_t>(bytes, PTHREAD_STACK_MIN);
        // Rounds up to whole pages after the minimum is applied: with 4096-byte pages, 8000000
        // becomes 1954 pages, or 8003584 bytes.
        bytes = (bytes + size_t(page) - 1) / size_t(page) * size_t(page);
        error = pthread_attr_setstacksize(&attr, bytes);
    }
    pthread_t thread;
    if (error == 0) error = pthread_create(&thread, &attr, msg_exe_thread, &run);
    pthread_attr_destroy(&attr);
    // pthread functions return the error number instead of setting errno, so a refused stack size
    // and a failed start both arrive here in `error`.
    if (error != 0) {
        MSG_INTERNAL_ERROR::post(std::string("cannot start the program thread: ") + std::strerror(error), "MSG",
                                 "platform/msg/msg_exe", __LINE__);
        return MSG_INTERNAL_ERROR_EXIT_CODE;
    }
    // `run` lives on this stack and the thread writes to it, so the join must come before the
    // result is read or this function returns.
    pthread_join(thread, nullptr);
    return run.result;
}
