// The parallel loops of the routing translators keep the first exception
// that a task body throws, so that none leaves a task: the loop's context is
// cancelled and the caller rethrows after the loop.
//
//     tbb::task_group_context context;
//     LOOP_ERROR error(context);
//     tbb::parallel_for(range, [&](const auto& r) { error.run([&] { ... }); }, tbb::auto_partitioner(), context);
//     error.rethrow();
#pragma once

#include "platform/thr/thr_tbb_profiling.h"
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_group.h>

#include <cstddef>
#include <exception>
#include <mutex>
#include <vector>

class LOOP_ERROR {
  public:
    explicit LOOP_ERROR(tbb::task_group_context& context) : m_context(context) {}
    template <typename BODY>
    void run(const BODY& body) {
        try {
            body();
        } catch (...) {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_error) m_error = std::current_exception();
            m_context.cancel_group_execution();
        }
    }
    void rethrow() const {
        if (m_error) std::rethrow_exception(m_error);
    }
    // Calls body(first, last) on chunks of `items` in parallel under the
    // context, then rethrows the first error.
    template <typename T, typename BODY>
    void for_each_chunk(const std::vector<T>& items, const BODY& body) {
        tbb::parallel_for(
            tbb::blocked_range<std::size_t>(0, items.size(), 1),
            [&](const tbb::blocked_range<std::size_t>& range) {
                run([&] { body(items.data() + range.begin(), items.data() + range.end()); });
            },
            tbb::auto_partitioner(), m_context);
        rethrow();
    }

  private:
    tbb::task_group_context& m_context;
    std::mutex m_mutex;
    std::exception_ptr m_error;
};
