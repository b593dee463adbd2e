// The kinds of persistence entries: class templates that build the entry of
// a class with the operations the persistence service calls.
//
//   PDB_CLASS_THUNK<T>            a class that can be instantiated
//   PDB_ABSTRACT_CLASS_THUNK<T>   an abstract class: it refuses to allocate
//                                 or construct, and reaches destruction,
//                                 storing and identification only through the
//                                 object's virtual operations
//   PDB_STL_CLASS_THUNK<C, SEG>   a standard container held by pointer
//                                 (class id 0, its own parent, stored in the
//                                 container form of platform/pdb/pdb_stl.h);
//                                 its entry is the template static s_thunk
//
// The entry of a class T is T's static member s_thunk, defined in the
// library's registration unit; its constructor registers it:
//
//     // netlist__pdb.cpp
//     const PDB_CLASS_THUNK<NETLIST> NETLIST::s_thunk(&CGA_OBJECT::s_thunk, 0x9AB9F5A2u, false, true,
//                                                     typeid(NETLIST), sizeof(NETLIST), "CDB_ATOM",
//                                                     "db/cdb_atom/db_cdb_atom__pdb", __LINE__);
//     using REGISTERS = PDB_STL_CLASS_THUNK<std::vector<unsigned>, PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>>;
//     ... segment.xfr_owned_ptr(m_register_vec, REGISTERS::s_thunk);
//
// The operations for a class T:
// - malloc_fn: n zeroed bytes from the heap, whatever T is;
// - allocate_fn: with a chunk allocator its chunk_malloc of the entry's size
//   (aligned to at least 8), else zeroed heap storage that `delete` on a T
//   releases (T's own operator new when it has one);
// - allocate_array_fn: n value-initialised objects; from the chunk allocator
//   (after an 8-byte element count) when one is given and its chunk
//   allocation is enabled, else `new T[n]()`, which the owner releases with
//   delete[]; containers always use the heap;
// - constructor_fn: T() in place; destructor_fn: ~T() in place (virtual for a
//   polymorphic T, so the dynamic class's destructor runs);
// - serializer_fn: a polymorphic T's virtual serialize(PDB_SEGMENT&), else
//   T's member operator<< on the segment (the container form for containers);
// - virtual_thunk_fn / this_ptr_fn: pdb_thunk_info() / pdb_this_ptr() for a
//   polymorphic T, else the entry itself / the address itself.
// The abstract entry's allocate_fn, allocate_array_fn and constructor_fn are
// the internal errors "Class was declared abstract, but it is not.\n",
// "... not 2.\n" and "... not 3.\n" with the entry's module, file and line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <typeinfo>

#include "platform/msg/msg_internal_error.h"
#include "platform/mem/mem_utils_chunk_alloc.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_stl.h"
#include "platform/pdb/pdb_thunk_info.h"

namespace pdb_thunk_detail {

template <class T>
constexpr bool OVER_ALIGNED = alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__;

// Storage that `delete` on a T gives back correctly.
template <class T>
void* heap_storage(std::size_t size) {
    void* p;
    if constexpr (requires { T::operator new(size); }) {
        p = T::operator new(size);
    } else if constexpr (OVER_ALIGNED<T>) {
        p = ::operator new(size, std::align_val_t(alignof(T)));
    } else {
        p = ::operator new(size);
    }
    std::memset(p, 0, size);
    return p;
}

template <class T>
void heap_free(void* p) {
    if constexpr (requires { T::operator delete(p); }) {
        T::operator delete(p);
    } else if constexpr (OVER_ALIGNED<T>) {
        ::operator delete(p, std::align_val_t(alignof(T)));
    } else {
        ::operator delete(p);
    }
}

constexpr std::size_t chunk_alignment(std::size_t alignment) { return alignment < 8 ? 8 : alignment; }

inline void* malloc_fn(const PDB_THUNK_INFO*, unsigned size) {
    void* p = ::operator new(size == 0 ? 1 : size);
    std::memset(p, 0, size);
    return p;
}

template <class T>
void* allocate_fn(const PDB_THUNK_INFO* thunk, MEM_UTILS_CHUNK_ALLOC* chunk_alloc) {
    const auto size = static_cast<std::size_t>(thunk->get_size());
    if (chunk_alloc != nullptr) return chunk_alloc->chunk_malloc(size, chunk_alignment(alignof(T)));
    return heap_storage<T>(size);
}

template <class T>
void* allocate_array_fn(const PDB_THUNK_INFO*, unsigned count, MEM_UTILS_CHUNK_ALLOC* chunk_alloc, bool chunk_arrays) {
    if (chunk_arrays && chunk_alloc != nullptr && chunk_alloc->chunk_allocation_is_enabled()) {
        // The element count lies ahead of the elements; the storage is the allocator's.
        constexpr std::size_t head = alignof(T) > 8 ? alignof(T) : 8;
        char* block = static_cast<char*>(
            chunk_alloc->chunk_malloc(head + std::size_t(count) * sizeof(T), chunk_alignment(alignof(T))));
        const std::uint64_t n = count;
        std::memcpy(block + head - 8, &n, 8);
        T* first = reinterpret_cast<T*>(block + head);
        for (unsigned i = 0; i < count; ++i) ::new (static_cast<void*>(first + i)) T();
        return first;
    }
    return new T[count]();
}

template <class T>
void constructor_fn(void* storage) {
    ::new (storage) T();
}

template <class T>
void destructor_fn(void* object) {
    static_cast<T*>(object)->~T();
}

template <class T>
void serializer_fn(PDB_BASE_SEGMENT& segment, void* object) {
    if constexpr (std::is_polymorphic_v<T>) {
        static_cast<T*>(object)->serialize(segment.segment());
    } else {
        *static_cast<T*>(object) << segment.segment();
    }
}

// The entry of the object's dynamic class; a class without virtual
// operations is always of the class of `self`, the entry that asks.
template <class T>
const PDB_VIRTUAL_THUNK_INFO* virtual_thunk_of(const void* object, const PDB_THUNK_INFO* self) {
    if constexpr (std::is_polymorphic_v<T>) {
        return static_cast<const T*>(object)->pdb_thunk_info();
    } else {
        return self;
    }
}

template <class T>
const void* this_ptr_fn(const void* object) {
    if constexpr (std::is_polymorphic_v<T>) {
        return static_cast<const T*>(object)->pdb_this_ptr();
    } else {
        return object;
    }
}

template <class T>
void release_fn(const PDB_THUNK_INFO*, void* object) {
    static_cast<T*>(object)->~T();
    heap_free<T>(object);
}

template <class T>
[[noreturn]] void throw_fn(void* object) {
    throw static_cast<T*>(object);
}

template <class T>
void* catch_fn(PDB_THROW_FN thrower, void* object) {
    try {
        thrower(object);
    } catch (T* part) {
        return part;
    } catch (...) {
    }
    return nullptr;
}

[[noreturn]] void abstract_refusal(const PDB_THUNK_INFO* thunk, const char* text);

// Another live entry of the class of `leaving` (null when none): what an
// entry template's own-entry pointer turns to when its entry is destroyed.
const PDB_THUNK_INFO* other_entry_of_class(const PDB_THUNK_INFO* leaving);
inline void* abstract_allocate_fn(const PDB_THUNK_INFO* thunk, MEM_UTILS_CHUNK_ALLOC*) {
    abstract_refusal(thunk, "Class was declared abstract, but it is not.\n");
}
inline void* abstract_allocate_array_fn(const PDB_THUNK_INFO* thunk, unsigned, MEM_UTILS_CHUNK_ALLOC*) {
    abstract_refusal(thunk, "Class was declared abstract, but it is not 2.\n");
}
}  // namespace pdb_thunk_detail

template <class T>
class PDB_CLASS_THUNK : public PDB_THUNK_INFO {
  public:
    PDB_CLASS_THUNK(const PDB_THUNK_INFO* parent, std::uint32_t class_id, bool first, bool polymorphic,
                    const std::type_info& type, std::uint64_t size, const char* module, const char* file, int line)
        : PDB_THUNK_INFO(parent, class_id, &pdb_thunk_detail::malloc_fn, &pdb_thunk_detail::allocate_fn<T>,
                         &allocate_array_impl, &pdb_thunk_detail::constructor_fn<T>,
                         &pdb_thunk_detail::destructor_fn<T>, &pdb_thunk_detail::serializer_fn<T>, &virtual_thunk_impl,
                         &pdb_thunk_detail::this_ptr_fn<T>, first, polymorphic, type, size, module, file, line) {
        set_service_functions(&pdb_thunk_detail::release_fn<T>, &pdb_thunk_detail::throw_fn<T>,
                              &pdb_thunk_detail::catch_fn<T>, true);
        s_self = this;
    }
    ~PDB_CLASS_THUNK() {
        if (s_self == this) s_self = pdb_thunk_detail::other_entry_of_class(this);
    }

  private:
    static void* allocate_array_impl(const PDB_THUNK_INFO* thunk, unsigned count, MEM_UTILS_CHUNK_ALLOC* chunk_alloc) {
        return pdb_thunk_detail::allocate_array_fn<T>(thunk, count, chunk_alloc, true);
    }
    static const PDB_VIRTUAL_THUNK_INFO* virtual_thunk_impl(const void* object) {
        return pdb_thunk_detail::virtual_thunk_of<T>(object, s_self);
    }
    // An entry of T (the last built while it lives, when several libraries register T).
    static inline const PDB_THUNK_INFO* s_self = nullptr;
};

template <class T>
class PDB_ABSTRACT_CLASS_THUNK : public PDB_THUNK_INFO {
  public:
    PDB_ABSTRACT_CLASS_THUNK(const PDB_THUNK_INFO* parent, std::uint32_t class_id, bool first, bool polymorphic,
                             const std::type_info& type, std::uint64_t size, const char* module, const char* file,
                             int line)
        : PDB_THUNK_INFO(parent, class_id, &pdb_thunk_detail::malloc_fn, &pdb_thunk_detail::abstract_allocate_fn,
                         &pdb_thunk_detail::abstract_allocate_array_fn, &construct, &pdb_thunk_detail::destructor_fn<T>,
                         &pdb_thunk_detail::serializer_fn<T>, &virtual_thunk_impl, &pdb_thunk_detail::this_ptr_fn<T>,
                         first, polymorphic, type, size, module, file, line) {
        static_assert(std::is_polymorphic_v<T>, "an abstract persisted class has virtual operations");
        set_service_functions(nullptr, &pdb_thunk_detail::throw_fn<T>, &pdb_thunk_detail::catch_fn<T>, false);
        s_self = this;
    }
    ~PDB_ABSTRACT_CLASS_THUNK() {
        if (s_self == this) s_self = pdb_thunk_detail::other_entry_of_class(this);
    }

  private:
    static void construct(void*) {
        pdb_thunk_detail::abstract_refusal(s_self, "Class was declared abstract, but it is not 3.\n");
    }
    static const PDB_VIRTUAL_THUNK_INFO* virtual_thunk_impl(const void* object) {
        return pdb_thunk_detail::virtual_thunk_of<T>(object, s_self);
    }
    static inline const PDB_THUNK_INFO* s_self = nullptr;
};

template <class C, class SEG>
class PDB_STL_CLASS_THUNK : public PDB_THUNK_INFO {
  public:
    PDB_STL_CLASS_THUNK(const char* module, const char* file, int line)
        : PDB_THUNK_INFO(this, 0, &pdb_thunk_detail::malloc_fn, &pdb_thunk_detail::allocate_fn<C>, &allocate_array_impl,
                         &pdb_thunk_detail::constructor_fn<C>, &pdb_thunk_detail::destructor_fn<C>,
                         &serialize_container, &virtual_thunk_impl, &pdb_thunk_detail::this_ptr_fn<C>, false, false,
                         typeid(C), sizeof(C), module, file, line) {
        set_service_functions(&pdb_thunk_detail::release_fn<C>, &pdb_thunk_detail::throw_fn<C>,
                              &pdb_thunk_detail::catch_fn<C>, true);
    }

    // The container's entry, registered once per process at load.
    static PDB_STL_CLASS_THUNK s_thunk;

  private:
    static void* allocate_array_impl(const PDB_THUNK_INFO* thunk, unsigned count, MEM_UTILS_CHUNK_ALLOC* chunk_alloc) {
        return pdb_thunk_detail::allocate_array_fn<C>(thunk, count, chunk_alloc, false);
    }
    static void serialize_container(PDB_BASE_SEGMENT& segment, void* object) {
        *static_cast<C*>(object) << segment.as<SEG>();
    }
    static const PDB_VIRTUAL_THUNK_INFO* virtual_thunk_impl(const void*) { return &s_thunk; }
};

template <class C, class SEG>
PDB_STL_CLASS_THUNK<C, SEG> PDB_STL_CLASS_THUNK<C, SEG>::s_thunk("PDB", "h/pdb_stl_sys", __LINE__);
