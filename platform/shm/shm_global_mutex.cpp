// The process-wide lock of the mapped files (see shm_global_mutex.h).
#include "platform/shm/shm_global_mutex.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include <chrono>

std::recursive_timed_mutex& shm_global_recursive_mutex() {
    // Leaked on purpose: see the header.
    static auto* s_mutex = new std::recursive_timed_mutex;
    return *s_mutex;
}

bool shm_global_mutex::timed_lock(boost::posix_time::ptime const& abs_time) {
    boost::posix_time::time_duration const left = abs_time - boost::posix_time::microsec_clock::universal_time();
    if (left.is_negative()) return try_lock();
    return shm_global_recursive_mutex().try_lock_for(std::chrono::microseconds(left.total_microseconds()));
}
