// The mapped-file handle of the shared-memory service.
//
// A `shm_mapped_file_t` is a managed mapped file: a file mapped into the
// process whose bytes are a segment with its own allocator and an index of
// named objects. Its configuration fixes the layout of everything stored in
// it, so every file written through it depends on it:
//
//   - memory algorithm: best fit over a red-black tree of free blocks, with
//     offset pointers (a signed 64-bit distance from the pointer's own
//     address, 1 meaning null) and 8-byte alignment, so a file can be mapped
//     at any address;
//   - named objects: an intrusive set index;
//   - locking: `shm_global_mutex_family` (platform/shm/shm_global_mutex.h),
//     one process-wide lock, no lock state in the file.
//
// The handle adds two hooks: `on_creation` runs right after a file is mapped
// (by every mapping constructor) and `on_destruction` right before it is
// unmapped (by the destructor). They do nothing; users must not rely on what
// they do.
//
//     shm_mapped_file_t file(boost::interprocess::create_only, "x.mdb", 1 << 20, nullptr, shm_file_permissions());
//     unsigned* schema = file.construct<unsigned>("SCHEMA")(4100u);
//     SHM_MMAP_VECTOR<int> numbers(file.get_segment_manager());   // platform/shm/shm_mmap_containers.h
//
// A mapped file is read in place: containers of platform/shm/
// shm_mmap_containers.h keep their contents in the segment.
#pragma once

#include <boost/interprocess/allocators/allocator.hpp>
#include <boost/interprocess/indexes/iset_index.hpp>
#include <boost/interprocess/managed_mapped_file.hpp>
#include <boost/interprocess/mem_algo/rbtree_best_fit.hpp>
#include <boost/interprocess/offset_ptr.hpp>
#include <boost/interprocess/permissions.hpp>

#include <utility>

#include "platform/shm/shm_global_mutex.h"

using shm_memory_algorithm_t =
    boost::interprocess::rbtree_best_fit<shm_global_mutex_family, boost::interprocess::offset_ptr<void>, 8>;
using shm_managed_mapped_file_base_t =
    boost::interprocess::basic_managed_mapped_file<char, shm_memory_algorithm_t, boost::interprocess::iset_index>;
using shm_segment_manager_t = shm_managed_mapped_file_base_t::segment_manager;
// The allocator of T in a segment of this service.
template <class T>
using shm_allocator_t = boost::interprocess::allocator<T, shm_segment_manager_t>;

// Owner read-write, others read: the permissions of created files.
inline boost::interprocess::permissions shm_file_permissions() { return boost::interprocess::permissions(0644); }

class shm_mapped_file_t : public shm_managed_mapped_file_base_t {
  public:
    // Every constructor of the managed mapped file (create_only, open_only,
    // open_or_create, open_copy_on_write, open_read_only with their
    // arguments); `on_creation` runs once the file is mapped.
    template <class... ARGS>
    explicit shm_mapped_file_t(ARGS&&... args) : shm_managed_mapped_file_base_t(std::forward<ARGS>(args)...) {
        on_creation();
    }
    shm_mapped_file_t(shm_mapped_file_t const&) = delete;
    shm_mapped_file_t& operator=(shm_mapped_file_t const&) = delete;
    ~shm_mapped_file_t() { on_destruction(); }

    void on_creation() {}
    void on_destruction() {}
};
