// Holds a (recursive) mutex of the threading service for a block, and lets
// it go also when a read or a check in the block throws.
//
//     DCALC_SCOPED_LOCK lock(m_mutex);
#pragma once

#include "platform/thr/thr.h"

class DCALC_SCOPED_LOCK {
  public:
    explicit DCALC_SCOPED_LOCK(THR_MUTEX* mutex) : m_mutex(mutex) { thr_mutex_lock(m_mutex); }
    ~DCALC_SCOPED_LOCK() { thr_mutex_unlock(m_mutex); }
    DCALC_SCOPED_LOCK(const DCALC_SCOPED_LOCK&) = delete;
    DCALC_SCOPED_LOCK& operator=(const DCALC_SCOPED_LOCK&) = delete;

  private:
    THR_MUTEX* m_mutex;
};
