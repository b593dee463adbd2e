// The one allocation lock of every mapped file of the process.
//
// A mapped segment keeps its allocator's mutex inside the file. The segments
// of this service use `shm_global_mutex_family`, whose mutex holds no state:
// locking any of its instances locks one process-wide recursive mutex (a
// static of this service). So no lock state is ever written into a file, a
// file mapped copy-on-write by many processes cannot carry a lock between
// them, and every allocation and release in every mapped file of the process
// is serialised on that one lock. The mutex is recursive because the segment
// manager locks it and then calls into the memory algorithm, which locks it
// again.
#pragma once

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <mutex>

// The process-wide mutex behind every `shm_global_mutex`. Created on first
// use and never destroyed, so that a file still mapped at exit can be
// released after static destruction has begun.
std::recursive_timed_mutex& shm_global_recursive_mutex();

// A stateless handle on the process-wide mutex, with the interface the
// mapping library expects of its mutex types.
class shm_global_mutex {
  public:
    shm_global_mutex() = default;
    shm_global_mutex(shm_global_mutex const&) = delete;
    shm_global_mutex& operator=(shm_global_mutex const&) = delete;

    void lock() { shm_global_recursive_mutex().lock(); }
    bool try_lock() { return shm_global_recursive_mutex().try_lock(); }
    // Waits until `abs_time` (universal time) at most.
    bool timed_lock(boost::posix_time::ptime const& abs_time);
    void unlock() { shm_global_recursive_mutex().unlock(); }
};

// The mutex family of the service's segments: both of its mutex types are
// the one process-wide lock.
struct shm_global_mutex_family {
    using mutex_type = shm_global_mutex;
    using recursive_mutex_type = shm_global_mutex;
};

static_assert(sizeof(shm_global_mutex) == 1, "the mutex keeps no state in the file");
