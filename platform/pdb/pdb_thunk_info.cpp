// Persistence entries and their process-wide registry.
#include "platform/pdb/pdb_thunk_info.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

// Keeps a process-wide map from run-time type name to live persistence entries, guarded by one
// mutex. Constructing an entry adds it to the map and destroying it takes it out. Name lookups go
// through pdb_find_thunks, which copies the list under the lock, and pdb_resolve_thunk then picks
// one entry from that copy without holding the lock. The release and upcast operations leave the
// map alone and work through function pointers set on the entry, which are null until
// set_service_functions runs.
struct REGISTRY {
    std::mutex mutex;
    // Type name -> the live entries registered under it, in registration order.
    std::unordered_map<std::string, std::vector<const PDB_THUNK_INFO*>> by_name;
};

// Created on first use and never destroyed: entries of every library register
// from static initialisers and unregister from static destructors, in any order.
REGISTRY& registry() {
    static REGISTRY* s_registry = new REGISTRY;
    return *s_registry;
}

}  // namespace

PDB_THUNK_INFO::PDB_THUNK_INFO(const PDB_THUNK_INFO* parent, std::uint32_t class_id, PDB_MALLOC_FN malloc_fn,
                               PDB_ALLOCATE_FN allocate_fn, PDB_ALLOCATE_ARRAY_FN allocate_array_fn,
                               PDB_CONSTRUCTOR_FN constructor_fn, PDB_DESTRUCTOR_FN destructor_fn,
                               PDB_SERIALIZER_FN serializer_fn, PDB_VIRTUAL_THUNK_FN virtual_thunk_fn,
                               PDB_THIS_PTR_FN this_ptr_fn, bool first, bool polymorphic, const std::type_info& type,
                               std::uint64_t size, const char* module, const char* file, int line)
    : m_parent(parent != nullptr ? parent : this),
      m_class_id(class_id),
      m_malloc_fn(malloc_fn),
      m_allocate_fn(allocate_fn),
      m_allocate_array_fn(allocate_array_fn),
      m_constructor_fn(constructor_fn),
      m_destructor_fn(destructor_fn),
      m_serializer_fn(serializer_fn),
      m_virtual_thunk_fn(virtual_thunk_fn),
      m_this_ptr_fn(this_ptr_fn),
      m_first(first),
      m_polymorphic(polymorphic),
      m_type(&type),
      m_size(size),
      m_module(module != nullptr ? module : ""),
      m_file(file != nullptr ? file : ""),
      m_line(line) {
    REGISTRY& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto& entries = r.by_name[type.name()];
    // The same entry constructed twice (never in one process) is kept once.
    if (std::find(entries.begin(), entries.end(), this) == entries.end()) entries.push_back(this);
}

PDB_THUNK_INFO::~PDB_THUNK_INFO() {
    REGISTRY& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const auto it = r.by_name.find(m_type->name());
    if (it == r.by_name.end()) return;
    auto& entries = it->second;
    entries.erase(std::remove(entries.begin(), entries.end(), this), entries.end());
    // Dropping the name with its last entry means a name present in the map has at least one
    // entry, so an empty result from pdb_find_thunks means that nothing is registered.
    if (entries.empty()) r.by_name.erase(it);
}

bool PDB_THUNK_INFO::release(void* object) const {
    if (m_release_fn == nullptr || object == nullptr) return false;
    m_release_fn(this, object);
    return true;
}

void* PDB_THUNK_INFO::upcast(const PDB_THUNK_INFO& object_class, void* object) const {
    if (object == nullptr) return nullptr;
    // Needs no throw or catch function. Types are compared, not entry addresses, so entries that
    // two libraries registered for one class match here.
    if (same_class(object_class)) return object;
    if (m_catch_fn == nullptr || object_class.m_throw_fn == nullptr) return nullptr;
    // The object's own class supplies the thrower and this entry the catcher, so the returned
    // pointer can differ from `object` when the base part lies at an offset.
    return m_catch_fn(object_class.m_throw_fn, object);
}

std::vector<const PDB_THUNK_INFO*> pdb_find_thunks(std::string_view type_name) {
    REGISTRY& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const auto it = r.by_name.find(std::string(type_name));
    if (it == r.by_name.end()) return {};
    // The copy is made before the lock is released, so later registrations cannot disturb a
    // caller's loop. The pointers in it stay valid only while their entries live.
    return it->second;
}

const PDB_THUNK_INFO* pdb_resolve_thunk(std::string_view type_name, const PDB_THUNK_INFO* preferred, std::string* why) {
    // A matching preferred entry wins without a registry lookup, so the check for unrelated
    // classes below does not apply to it.
    if (preferred != nullptr && type_name == preferred->get_type_name()) return preferred;
    const std::vector<const PDB_THUNK_INFO*> entries = pdb_find_thunks(type_name);
    if (entries.empty()) {
        if (why != nullptr) *why = "no persistence entry is registered for class " + std::string(type_name);
        return nullptr;
    }
    for (const PDB_THUNK_INFO* entry : entries) {
        // Several entries for one class pass, and the earliest registered is returned; a single
        // entry of another type makes the name ambiguous.
        if (!entry->same_class(*entries.front())) {
            if (why != nullptr) {
                *why = "the class name " + std::string(type_name) + " is registered for unrelated classes";
            }
            return nullptr;
        }
    }
    return entries.front();
}
