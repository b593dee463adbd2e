// The thread and loading layer: mutexes, read-write semaphores, threads, and
// loading a shared library or finding a function in it by name.
//
// Model
// -----
// Every object is an opaque handle that the caller creates and destroys
// through this layer; nothing here is a C++ object with a destructor, so the
// handles can sit in any structure. Passing a null handle (or a null name) to
// any operation is an internal error (module "THR"), except thr_drl_unload,
// which ignores a null library like free() ignores null.
//
// - THR_MUTEX is recursive: the thread that holds it may lock it again and
//   must unlock it as often as it locked it. Only the holder may unlock it.
// - THR_RW_SEMAPHORE lets any number of readers in at once, or one writer
//   alone. It prefers writers: once a writer waits, new readers wait too, so a
//   thread that already holds a read lock must not take another while a
//   writer may be waiting. It is a semaphore, not an owned lock: the read or
//   write unlock may come from another thread than the lock.
// - THR_THREAD runs fn(arg) on a new POSIX thread with the asked stack size
//   (0 = the system default; others are rounded up to whole pages and to at
//   least PTHREAD_STACK_MIN). thr_thread_join waits for it and frees the handle.
//
// Loading by name
// ---------------
// thr_drl_load("routing_constraints_io") looks for librouting_constraints_io.so,
// in this order:
//   1. each directory of the environment variable DD_LIBRARY_PATH (colon-separated),
//   2. the directory of the running executable,
//   3. the directory of the library holding this layer (libplatform_core.so),
//   4. the dynamic loader's own search (dlopen of the plain file name).
// A name that contains '/' is a path and is opened as given. A name that
// already ends in ".so" (or contains ".so.") is used as the file name as is; a
// Windows-style "name.dll" is looked for as "libname.so". Loading the same
// library twice gives two handles to the one loaded image (dlopen counts
// references); each handle is unloaded on its own.
// On failure, thr_drl_load and thr_drl_find_function return null, and
// thr_drl_get_error() gives the calling thread's text of its last failure: the
// name asked for, every file tried and the loader's (dlerror) text.
//
// Usage
// -----
//     THR_DRL_LIBRARY* lib = thr_drl_load("routing_constraints_io");
//     if (lib == nullptr) MSG_INTERNAL_ERROR::report(thr_drl_get_error(), "CDB_RE", "db/cdb_re/...", __LINE__);
//     auto factory = reinterpret_cast<void* (*)()>(thr_drl_find_function(lib, "rcf_drl_rcf_wrapper_factory"));
//     ...
//     thr_drl_unload(lib);
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/thr/thr_fwd.h"

// ---------------------------------------------------------------- mutexes (recursive)
THR_MUTEX* thr_mutex_create();
void thr_mutex_lock(THR_MUTEX* mutex);
void thr_mutex_unlock(THR_MUTEX* mutex);
void thr_mutex_destroy(THR_MUTEX* mutex);

// ---------------------------------------------------------------- read-write semaphores
THR_RW_SEMAPHORE* thr_rw_sem_create();
void thr_rw_sem_read_lock(THR_RW_SEMAPHORE* sem);
void thr_rw_sem_read_unlock(THR_RW_SEMAPHORE* sem);
void thr_rw_sem_write_lock(THR_RW_SEMAPHORE* sem);
void thr_rw_sem_write_unlock(THR_RW_SEMAPHORE* sem);
void thr_rw_sem_destroy(THR_RW_SEMAPHORE* sem);

// ---------------------------------------------------------------- threads
// Runs fn(arg) on a new thread; stack_size 0 takes the default. Failing to
// start the thread is an internal error.
THR_THREAD* thr_thread_create(void (*fn)(void*), void* arg, std::size_t stack_size);
// Waits for the thread to end and frees the handle.
void thr_thread_join(THR_THREAD* thread);
// Sleeps the calling thread for at least `milliseconds`.
void thr_msleep(unsigned int milliseconds);

// ---------------------------------------------------------------- processes
// Starts the program of `command_line` as a separate process in
// `working_dir` (the caller's when empty), without a shell; the process is
// not waited for and leaves no zombie. The line splits into words at blanks
// outside double quotes; a quoted part (where \" is a quote and \\ a
// backslash) joins the word it stands in, so `-dir="a b"` is the one word
// `-dir=a b`. The first word is the program's path. False when nothing was
// started (an empty line, a folder that cannot be entered, a program that
// cannot be run).
bool thr_process_create(const char* command_line, const char* working_dir);
// Runs the program of `command_line` (split as thr_process_create splits
// it, without a shell) in the caller's folder and waits for it to end. Its
// exit status; -1 when it could not be started or did not exit normally.
int thr_run(const char* command_line);
// The words thr_process_create runs.
std::vector<std::string> thr_process_split_command_line(std::string_view command_line);

// ---------------------------------------------------------------- loading by name
THR_DRL_LIBRARY* thr_drl_load(const char* name);
void* thr_drl_find_function(THR_DRL_LIBRARY* library, const char* function_name);
// The calling thread's text of its last load or find failure ("" when none).
// Valid until the thread's next failure.
const char* thr_drl_get_error();
void thr_drl_unload(THR_DRL_LIBRARY* library);
