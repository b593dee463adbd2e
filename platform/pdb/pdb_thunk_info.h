// Persistence entries: how the persistence service knows a persisted class.
//
// The service knows nothing of the system's classes. Each persisted class
// makes itself known by one entry, a PDB_THUNK_INFO built once (a static
// member `s_thunk` of the class) from its parent entry, its 32-bit class id,
// eight operations and a description (polymorphic flag, run-time type, size,
// registering module and source position). Through the operations the service
// allocates, constructs, destroys, stores, reads and identifies objects:
//
//   malloc_fn          (entry, n)             n zeroed bytes from the heap
//   allocate_fn        (entry, chunk or null)  storage for one object, not constructed
//   allocate_array_fn  (entry, n, chunk)       n default-constructed objects
//   constructor_fn     (storage)               a default object in place
//   destructor_fn      (object)                destroys in place, keeps the storage
//   serializer_fn      (segment, object)       the class's serialiser, both directions
//   virtual_thunk_fn   (object)                the entry of the object's dynamic class
//   this_ptr_fn        (object)                the start of the complete object
//
// The class templates of platform/pdb/pdb_thunk.h (PDB_CLASS_THUNK,
// PDB_ABSTRACT_CLASS_THUNK, PDB_STL_CLASS_THUNK) build entries with these
// operations for a class; a registration unit only defines them:
//
//     const PDB_CLASS_THUNK<ROUTE_STEP> ROUTE_STEP::s_thunk(&ROUTE_STEP::s_thunk, 0x5F33F5E0u, false, true,
//                                                           typeid(ROUTE_STEP), sizeof(ROUTE_STEP),
//                                                           "CDB_RE", "db/cdb_re/db_cdb_re__pdb", __LINE__);
//
// Registration. Constructing an entry registers it in the process-wide
// registry (a lazily created, never destroyed function-local object, so that
// entries of any library register from static initialisers and unregister
// from static destructors in any order); destroying it unregisters it.
//
// Identity. A class id is a format tag, not a key: several classes share one,
// and one class may be registered by several libraries, each with a private
// entry of its own. Archives therefore name a stored object's class by its
// registered type name (the run-time type's name, get_type_name()), and a
// reader resolves that name to a registered entry; the class id only checks
// that the stored format tag is the one this build registers.
//
// PDB_VIRTUAL_THUNK_INFO is how an object reports its class's entry
// (pdb_thunk_info()); every one is a PDB_THUNK_INFO, reached with thunk().
//
// Entries are built during library load and are read-only afterwards; their
// operations keep no state, so threads may use them on different objects.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/pdb/pdb_fwd.h"

using PDB_MALLOC_FN = void* (*)(const PDB_THUNK_INFO* thunk, unsigned size);
using PDB_ALLOCATE_FN = void* (*)(const PDB_THUNK_INFO* thunk, MEM_UTILS_CHUNK_ALLOC* chunk_alloc);
using PDB_ALLOCATE_ARRAY_FN = void* (*)(const PDB_THUNK_INFO* thunk, unsigned count,
                                        MEM_UTILS_CHUNK_ALLOC* chunk_alloc);
using PDB_CONSTRUCTOR_FN = void (*)(void* storage);
using PDB_DESTRUCTOR_FN = void (*)(void* object);
using PDB_SERIALIZER_FN = void (*)(PDB_BASE_SEGMENT& segment, void* object);
using PDB_VIRTUAL_THUNK_FN = const PDB_VIRTUAL_THUNK_INFO* (*)(const void* object);
using PDB_THIS_PTR_FN = const void* (*)(const void* object);

// Operations the service itself uses besides the eight; the entry templates
// supply them. An entry built without them still stores and reads, but a
// failed read cannot release what it made of the class, and a reference can
// only resolve to an object of exactly the referenced class.
//   release: destroys a complete object made by allocate_fn (heap) and
//            constructor_fn, and frees its storage (as `delete` would);
//   throw:   throws the complete object as a pointer to the entry's class;
//   catch:   runs a thrower and catches its pointer as a pointer to the
//            entry's class (the language's own upcast, through any base).
using PDB_RELEASE_FN = void (*)(const PDB_THUNK_INFO* thunk, void* object);
using PDB_THROW_FN = void (*)(void* object);
using PDB_CATCH_FN = void* (*)(PDB_THROW_FN thrower, void* object);

class PDB_VIRTUAL_THUNK_INFO {
  public:
    const PDB_THUNK_INFO& thunk() const;

  protected:
    PDB_VIRTUAL_THUNK_INFO() = default;
    ~PDB_VIRTUAL_THUNK_INFO() = default;
};

class PDB_THUNK_INFO : public PDB_VIRTUAL_THUNK_INFO {
  public:
    // `parent` is the entry of the class's persisted parent; a class without
    // one passes its own entry. Registers the entry.
    PDB_THUNK_INFO(const PDB_THUNK_INFO* parent, std::uint32_t class_id, PDB_MALLOC_FN malloc_fn,
                   PDB_ALLOCATE_FN allocate_fn, PDB_ALLOCATE_ARRAY_FN allocate_array_fn,
                   PDB_CONSTRUCTOR_FN constructor_fn, PDB_DESTRUCTOR_FN destructor_fn, PDB_SERIALIZER_FN serializer_fn,
                   PDB_VIRTUAL_THUNK_FN virtual_thunk_fn, PDB_THIS_PTR_FN this_ptr_fn, bool first, bool polymorphic,
                   const std::type_info& type, std::uint64_t size, const char* module, const char* file, int line);
    // Unregisters the entry.
    ~PDB_THUNK_INFO();
    PDB_THUNK_INFO(const PDB_THUNK_INFO&) = delete;
    PDB_THUNK_INFO& operator=(const PDB_THUNK_INFO&) = delete;

    const PDB_THUNK_INFO* get_parent() const { return m_parent; }
    std::uint32_t get_class_id() const { return m_class_id; }
    bool is_first() const { return m_first; }
    bool is_polymorphic() const { return m_polymorphic; }
    const std::type_info& get_type() const { return *m_type; }
    // The key under which archives name the class.
    const char* get_type_name() const { return m_type->name(); }
    std::uint64_t get_size() const { return m_size; }
    const char* get_module() const { return m_module; }
    const char* get_file() const { return m_file; }
    int get_line() const { return m_line; }

    PDB_MALLOC_FN get_malloc_fn() const { return m_malloc_fn; }
    PDB_ALLOCATE_FN get_allocate_fn() const { return m_allocate_fn; }
    PDB_ALLOCATE_ARRAY_FN get_allocate_array_fn() const { return m_allocate_array_fn; }
    PDB_CONSTRUCTOR_FN get_constructor_fn() const { return m_constructor_fn; }
    PDB_DESTRUCTOR_FN get_destructor_fn() const { return m_destructor_fn; }
    PDB_SERIALIZER_FN get_serializer_fn() const { return m_serializer_fn; }
    PDB_VIRTUAL_THUNK_FN get_virtual_thunk_fn() const { return m_virtual_thunk_fn; }
    PDB_THIS_PTR_FN get_this_ptr_fn() const { return m_this_ptr_fn; }

    // The operations, called on this entry.
    void* malloc_storage(unsigned size) const { return m_malloc_fn(this, size); }
    void* allocate(MEM_UTILS_CHUNK_ALLOC* chunk_alloc) const { return m_allocate_fn(this, chunk_alloc); }
    void* allocate_array(unsigned count, MEM_UTILS_CHUNK_ALLOC* chunk_alloc) const {
        return m_allocate_array_fn(this, count, chunk_alloc);
    }
    void construct(void* storage) const { m_constructor_fn(storage); }
    void destroy(void* object) const { m_destructor_fn(object); }
    void serialize(PDB_BASE_SEGMENT& segment, void* object) const { m_serializer_fn(segment, object); }
    // Null when the object reports no entry.
    const PDB_VIRTUAL_THUNK_INFO* virtual_thunk(const void* object) const { return m_virtual_thunk_fn(object); }
    const void* this_ptr(const void* object) const { return m_this_ptr_fn(object); }

    // The service's operations (see PDB_RELEASE_FN): false / null when the
    // entry lacks them or the object is not of a class derived from this one.
    bool release(void* object) const;
    // The part of this entry's class in the complete object `object` of
    // `object_class`'s class; null when that class does not derive
    // (unambiguously, publicly) from this one.
    void* upcast(const PDB_THUNK_INFO& object_class, void* object) const;
    // Whether both entries describe the same class.
    bool same_class(const PDB_THUNK_INFO& other) const { return *m_type == *other.m_type; }
    // Whether allocate_fn and constructor_fn make objects (false for the
    // entries of abstract classes, whose operations refuse).
    bool is_instantiable() const { return m_instantiable; }

  protected:
    void set_service_functions(PDB_RELEASE_FN release_fn, PDB_THROW_FN throw_fn, PDB_CATCH_FN catch_fn,
                               bool instantiable) {
        m_release_fn = release_fn;
        m_throw_fn = throw_fn;
        m_catch_fn = catch_fn;
        m_instantiable = instantiable;
    }

  private:
    const PDB_THUNK_INFO* m_parent;
    std::uint32_t m_class_id;
    PDB_MALLOC_FN m_malloc_fn;
    PDB_ALLOCATE_FN m_allocate_fn;
    PDB_ALLOCATE_ARRAY_FN m_allocate_array_fn;
    PDB_CONSTRUCTOR_FN m_constructor_fn;
    PDB_DESTRUCTOR_FN m_destructor_fn;
    PDB_SERIALIZER_FN m_serializer_fn;
    PDB_VIRTUAL_THUNK_FN m_virtual_thunk_fn;
    PDB_THIS_PTR_FN m_this_ptr_fn;
    bool m_first;
    bool m_polymorphic;
    const std::type_info* m_type;
    std::uint64_t m_size;
    const char* m_module;
    const char* m_file;
    int m_line;
    PDB_RELEASE_FN m_release_fn = nullptr;
    PDB_THROW_FN m_throw_fn = nullptr;
    PDB_CATCH_FN m_catch_fn = nullptr;
    bool m_instantiable = true;
};

inline const PDB_THUNK_INFO& PDB_VIRTUAL_THUNK_INFO::thunk() const { return static_cast<const PDB_THUNK_INFO&>(*this); }

// ---------------------------------------------------------------- registry

// Every live entry registered under `type_name`, in registration order.
std::vector<const PDB_THUNK_INFO*> pdb_find_thunks(std::string_view type_name);

// The entry that reads objects stored under `type_name`: `preferred` when it
// describes that class, else the first live entry of that name. Null, with
// the reason in `*why`, when none is registered or when the name is shared by
// entries of unrelated classes (classes of internal linkage in different
// units can carry one name).
const PDB_THUNK_INFO* pdb_resolve_thunk(std::string_view type_name, const PDB_THUNK_INFO* preferred, std::string* why);
