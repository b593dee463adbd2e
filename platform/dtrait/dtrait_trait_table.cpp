/*
 * Keeps typed values attached to objects, where an object is a 64-bit key together with a class.
 * Metadata and values are guarded separately: m_meta_mutex covers the lookups by class and name,
 * while a definition's record is reached by its id without a lock. Values live in shards picked by
 * a hash of the object key, each with its own mutex and map. A value call therefore runs from
 * definition to checked record, to shard, to object entry, to stored value. Methods that start
 * from a class release the metadata lock before they lock a shard, and two shard locks are never
 * held together.
 */
#include "platform/dtrait/dtrait_trait_table.h"

#include <algorithm>
#include <functional>

#include "platform/gen/gen_hash_mix.h"
#include "platform/msg/msg_internal_error.h"

namespace DTRAIT {

namespace {

constexpr const char* s_module = "DTRAIT";
constexpr const char* s_unit = "platform/dtrait/dtrait_trait_table";

// Being noreturn lets callers treat the checked condition as true on the lines that follow.
[[noreturn]] void fail(const std::string& text, int line) { MSG_INTERNAL_ERROR::report(text, s_module, s_unit, line); }

// Also serves the message about an unknown kind, so a number outside the table must not index it:
// 9 becomes "kind 9".
std::string kind_name(TYPE_ENUM kind) {
    static const char* const s_names[] = {"BOOL", "INT", "LONG", "FLOAT", "DOUBLE", "STRING", "BYTE_ARRAY"};
    const auto index = static_cast<std::uint32_t>(kind);
    return index < TYPE_ENUM_COUNT ? s_names[index] : "kind " + std::to_string(index);
}

// The class id is part of the identity, so one address used with two classes has two separate
// entries. hash_of shifts the id by 56 and so keeps its low eight bits: ids 1 and 257 hash alike
// for the same object, and this comparison tells them apart.
struct OBJECT_KEY {
    std::uint64_t object;
    std::uint32_t class_id;
    bool operator==(const OBJECT_KEY&) const = default;
};

// Object keys are addresses: mix all bits before picking a shard or bucket.
// The top bits pick the shard, the low bits the slot inside it.
std::uint64_t hash_of(const OBJECT_KEY& key) { return gen_mix64(key.object ^ (std::uint64_t{key.class_id} << 56)); }

// An object holds at most one of these per definition, because the writers search the vector
// before they append.
struct STORED_VALUE {
    std::uint64_t definition_id;
    VALUE value;
};

// The values of one object, in the order they were first set. Objects hold
// few values, so a flat vector beats any map here.
using OBJECT_VALUES = std::vector<STORED_VALUE>;

// The key has meaning only while `used` is true, and an unused slot has an empty `values`. Once a
// shard's lock is released, a used entry holds at least one value; the methods that remove values
// rely on erasing the entry with its last one.
struct OBJECT_ENTRY {
    OBJECT_KEY key{};
    bool used = false;
    OBJECT_VALUES values;
};

// Open addressing with linear probing over a power-of-two slot array, at
// most half full; erasing shifts the following entries back, so there are
// no tombstones. One object key, one slot, one cache line to touch.
class OBJECT_MAP {
  public:
    // Probes from the key's home slot until it meets the key or an unused slot. The loop ends
    // because the array is at most half full, so an unused slot exists. The mask replaces a modulo
    // and needs a power-of-two size: with 8 slots, the slot after 7 is (7 + 1) & 7 = 0.
    OBJECT_ENTRY* find(const OBJECT_KEY& key) {
        // Without slots there is no valid mask, since size() - 1 would wrap around.
        if (m_slots.empty()) return nullptr;
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = hash_of(key) & mask;; i = (i + 1) & mask) {
            OBJECT_ENTRY& entry = m_slots[i];
            if (!entry.used) return nullptr;
            if (entry.key == key) return &entry;
        }
    }
    // The const_cast is sound because the non-const find writes nothing.
    const OBJECT_ENTRY* find(const OBJECT_KEY& key) const { return const_cast<OBJECT_MAP*>(this)->find(key); }

    // Visits entries in slot order, which depends on the hashes and changes with a rebuild. fn
    // must not insert or erase, as that could replace the array being walked.
    template <typename F>
    void for_each(F&& fn) const {
        for (const OBJECT_ENTRY& entry : m_slots) {
            if (entry.used) fn(entry);
        }
    }

    // The reference stays good until the next insertion or erasure, since both can move entries. A
    // new entry starts with empty values, and the caller is expected to add one before releasing
    // the shard's lock.
    OBJECT_ENTRY& find_or_insert(const OBJECT_KEY& key) {
        // Keeps the array at most half full: with 8 slots the fourth entry fits (2 * 4 = 8), the
        // fifth (10 > 8) doubles to 16. The test comes before the search, so a call that finds an
        // existing key can also move entries.
        if (2 * (m_count + 1) > m_slots.size()) grow();
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = hash_of(key) & mask;; i = (i + 1) & mask) {
            OBJECT_ENTRY& entry = m_slots[i];
            if (entry.used && entry.key == key) return entry;
            if (!entry.used) {
                entry.key = key;
                entry.used = true;
                ++m_count;
                return entry;
            }
        }
    }

    // Removes `entry` (a slot of this map); its values are freed.
    void erase(OBJECT_ENTRY* entry) {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t hole = static_cast<std::size_t>(entry - m_slots.data());
        // Walks the rest of the probe run and stops at the first unused slot. A gap left inside
        // the run would make find stop early and miss the entries behind it.
        for (std::size_t j = (hole + 1) & mask; m_slots[j].used; j = (j + 1) & mask) {
            // Move the entry at j into the hole unless its home lies
            // cyclically in (hole, j]: then it must stay where it is.
            const std::size_t home = hash_of(m_slots[j].key) & mask;
            // The two forms handle a run that wraps past the end. With 8 slots and the hole at 6,
            // an entry at 0 with home 7 stays, because its probe never visits 6; one at 0 with
            // home 6 moves into the hole, and 0 becomes the new hole.
            const bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
            if (stays) continue;
            m_slots[hole].key = m_slots[j].key;
            m_slots[hole].values = std::move(m_slots[j].values);
            hole = j;
        }
        // Only the last hole becomes unused, as the earlier ones were refilled. Swapping with a
        // temporary releases the vector's memory, which clear() would keep.
        m_slots[hole].used = false;
        OBJECT_VALUES().swap(m_slots[hole].values);
        --m_count;
        // Give memory back as objects die (a torn-down netlist leaves no
        // large, empty slot arrays to miss the cache on).
        if (m_count == 0) {
            // An empty array is a valid state: find answers null at once and the next insertion
            // starts again with 8 slots.
            std::vector<OBJECT_ENTRY>().swap(m_slots);
        } else if (m_slots.size() > 8 && 8 * m_count <= m_slots.size()) {
            // Shrinking to a quarter keeps the load limit: 4 entries in 32 slots give 8 * 4 <= 32,
            // and the new 8 slots are exactly half full. The gap to the growth limit keeps
            // alternating insertions and erasures from rebuilding each time.
            rebuild(m_slots.size() / 4);
        }
    }

  private:
    void grow() { rebuild(m_slots.empty() ? 8 : 2 * m_slots.size()); }

    // `size` must be a power of two and at least twice m_count, or the masks and the probe loops
    // stop working. Pointers to entries are invalid afterwards; m_count does not change.
    void rebuild(std::size_t size) {
        std::vector<OBJECT_ENTRY> old(size);
        old.swap(m_slots);
        const std::size_t mask = m_slots.size() - 1;
        for (OBJECT_ENTRY& entry : old) {
            if (!entry.used) continue;
            // Home slots depend on the mask, so each entry is placed anew. Keys are already
            // unique, so looking for an unused slot is enough and no keys are compared.
            std::size_t i = hash_of(entry.key) & mask;
            while (m_slots[i].used) i = (i + 1) & mask;
            m_slots[i] = std::move(entry);
        }
    }

    std::vector<OBJECT_ENTRY> m_slots;
    std::size_t m_count = 0;
};

}  // namespace

// Filled in once under the metadata lock, before its id is published, and then handed out as
// const. That is why readers need no lock; value_count is mutable and atomic because it goes on
// changing.
struct TRAIT_TABLE::DEFINITION_RECORD {
    std::uint32_t class_id;
    TYPE_ENUM type;
    DCL_TRAIT_NAME name;
    DEFINITION_ATTRIBUTES attributes;
    std::optional<VALUE> default_value;
    // How many objects hold a value of the definition.
    mutable std::atomic<std::uint64_t> value_count{0};
};

// A class id is the index of its record in m_classes. `definitions` lists ids in order of
// creation, the order all_definitions_impl returns.
struct TRAIT_TABLE::CLASS_RECORD {
    std::string name;
    std::vector<std::uint64_t> definitions;
    std::size_t permission_checks = 0;
};

// The 64-byte alignment keeps neighbouring shards off a shared 64-byte line, so that locking one
// does not slow threads that use the next.
struct alignas(64) TRAIT_TABLE::SHARD {
    mutable std::shared_mutex mutex;
    OBJECT_MAP objects;
};

// With the class id in the key, two classes can each have a definition of the same name.
struct TRAIT_TABLE::NAME_KEY {
    std::uint32_t class_id;
    DCL_TRAIT_NAME name;
    bool operator==(const NAME_KEY&) const = default;
};

// Uses the same fields that operator== compares. A field added to the key or to DCL_TRAIT_NAME may
// be left out here at the cost of more collisions, but nothing outside the comparison may be
// hashed.
struct TRAIT_TABLE::NAME_KEY_HASH {
    std::size_t operator()(const NAME_KEY& key) const {
        std::size_t h = std::hash<std::string>{}(key.name.get_group_str());
        h = h * 31 + std::hash<std::string>{}(key.name.get_basename_str());
        h = h * 31 + key.name.get_category();
        return h * 31 + key.class_id;
    }
};

TRAIT_TABLE::TRAIT_TABLE()
    : m_chunks(new std::atomic<DEFINITION_RECORD*>[s_max_chunks]),
      m_definitions_by_name(std::make_unique<std::unordered_map<NAME_KEY, std::uint64_t, NAME_KEY_HASH>>()),
      m_shards(new SHARD[s_shard_count]) {
    // Null marks a chunk that is not allocated yet. Relaxed order is enough because no other
    // thread can see the table during construction.
    for (std::size_t i = 0; i < s_max_chunks; ++i) m_chunks[i].store(nullptr, std::memory_order_relaxed);
}

TRAIT_TABLE::~TRAIT_TABLE() {
    // delete[] accepts the null of a chunk that was never needed. Destruction must not overlap
    // with other calls, as the relaxed loads do not synchronize with them.
    for (std::size_t i = 0; i < s_max_chunks; ++i) delete[] m_chunks[i].load(std::memory_order_relaxed);
}

TRAIT_TABLE& GLOBAL_TRAIT_TABLE_ACCESSOR::get() {
    // Leaked on purpose: atoms destroyed by static destructors of other
    // libraries still reset their values here.
    static TRAIT_TABLE* s_table = new TRAIT_TABLE;
    return *s_table;
}

// ---------------------------------------------------------------- classes

std::optional<std::uint32_t> TRAIT_TABLE::find_class(const TYPE_INFO& type) const {
    // The lock is released on return. The id stays correct without it, because classes are added
    // but not removed or renumbered.
    std::shared_lock<std::shared_mutex> lock(m_meta_mutex);
    auto it = m_class_ids.find(type.view());
    if (it == m_class_ids.end()) return std::nullopt;
    return it->second;
}

// Takes no lock itself: the caller must hold m_meta_mutex exclusively, as this may append to
// m_classes and m_class_ids. The new id is the size before the append, so the first class gets 0.
std::uint32_t TRAIT_TABLE::find_or_add_class(const TYPE_INFO& type) {
    std::string name(type.view());
    auto it = m_class_ids.find(name);
    if (it != m_class_ids.end()) return it->second;
    const auto id = static_cast<std::uint32_t>(m_classes.size());
    auto record = std::make_unique<CLASS_RECORD>();
    record->name = name;
    m_classes.push_back(std::move(record));
    m_class_ids.emplace(std::move(name), id);
    return id;
}

void TRAIT_TABLE::check_permissions(const TYPE_INFO& type) {
    if (type.name == nullptr || type.length == 0) {
        fail("Dynamic traits cannot be enabled on a class without a name", __LINE__);
    }
    // Exclusive, because the call both raises a counter and may add the class. Checking
    // permissions is thus enough to make a class known, even without definitions.
    std::unique_lock<std::shared_mutex> lock(m_meta_mutex);
    ++m_classes[find_or_add_class(type)]->permission_checks;
}

std::size_t TRAIT_TABLE::permission_check_count(const TYPE_INFO& type) const {
    // find_class locks and unlocks m_meta_mutex by itself, so it has to run before the lock below;
    // a thread must not lock a std::shared_mutex it already holds.
    std::optional<std::uint32_t> id = find_class(type);
    if (!id) return 0;
    std::shared_lock<std::shared_mutex> lock(m_meta_mutex);
    return m_classes[*id]->permission_checks;
}

namespace DETAIL {

void check_permissions_for_enabling_dtrait(const KTL::CTTI::TYPE_INFO& type) {
    GLOBAL_TRAIT_TABLE_ACCESSOR::get().check_permissions(type);
}

// These three accessors go to the process-wide table, whose record() rejects a definition that
// carries another table id.
const DCL_TRAIT_NAME& DEFINITION::name() const { return GLOBAL_TRAIT_TABLE_ACCESSOR::get().definition_name(*this); }

const DEFINITION_ATTRIBUTES& DEFINITION::attributes() const {
    return GLOBAL_TRAIT_TABLE_ACCESSOR::get().definition_attributes(*this);
}

TYPE_ENUM DEFINITION::type() const { return GLOBAL_TRAIT_TABLE_ACCESSOR::get().definition_type(*this); }

}  // namespace DETAIL

// ---------------------------------------------------------------- definitions

std::pair<TRAIT_TABLE::DEFINITION, bool> TRAIT_TABLE::find_or_create_definition(const TYPE_INFO& type, TYPE_ENUM kind,
                                                                                DCL_TRAIT_NAME&& name,
                                                                                const DEFINITION_ATTRIBUTES& attributes,
                                                                                const VALUE* default_value) {
    if (static_cast<std::uint32_t>(kind) >= TYPE_ENUM_COUNT)
        fail("Unknown trait value type " + kind_name(kind), __LINE__);
    if (type.name == nullptr || type.length == 0) fail("Trait definitions need a named class", __LINE__);

    // One exclusive lock spans the search and the insertion, so two threads asking for the same
    // name cannot both create it.
    std::unique_lock<std::shared_mutex> lock(m_meta_mutex);
    const std::uint32_t class_id = find_or_add_class(type);
    NAME_KEY key{class_id, std::move(name)};
    auto it = m_definitions_by_name->find(key);
    if (it != m_definitions_by_name->end()) {
        // record() takes no lock, so it can be called while m_meta_mutex is held.
        const DEFINITION found(it->second, DEFINITION::global_table_id());
        const DEFINITION_RECORD& existing = record(found, __LINE__);
        if (existing.type != kind) {
            fail("Trait definition " + existing.name.get_group_str() + "/" + existing.name.get_basename_str() +
                     " of class " + std::string(type.view()) + " has value type " + kind_name(existing.type) +
                     ", not " + kind_name(kind),
                 __LINE__);
        }
        // The first creation wins: attributes and default passed for an existing definition are
        // ignored, and only a different value type is an error.
        return {found, false};
    }

    // Writers are serialized by the lock, so the count can be read relaxed here.
    const std::uint64_t index = m_definition_count.load(std::memory_order_relaxed);
    // The high bits of the index pick the chunk and the low bits the record in it; index 0 is the
    // first record of chunk 0. Growing adds a chunk and leaves existing records in place, which
    // keeps references to them valid.
    const std::size_t chunk = index >> s_chunk_bits;
    if (chunk >= s_max_chunks) fail("Too many trait definitions", __LINE__);
    DEFINITION_RECORD* records = m_chunks[chunk].load(std::memory_order_relaxed);
    if (records == nullptr) {
        records = new DEFINITION_RECORD[s_chunk_size];
        // The release store pairs with the acquire load in record(), so a reader that sees the
        // pointer also sees the constructed array.
        m_chunks[chunk].store(records, std::memory_order_release);
    }
    DEFINITION_RECORD& created = records[index & (s_chunk_size - 1)];
    created.class_id = class_id;
    created.type = kind;
    created.name = key.name;
    created.attributes = attributes;
    if (default_value != nullptr) created.default_value = *default_value;
    // Ids start at 1 so that 0, the id of a default-built DEFINITION, is never a real one.
    const std::uint64_t id = index + 1;
    m_definitions_by_name->emplace(std::move(key), id);
    m_classes[class_id]->definitions.push_back(id);
    // Publishing the count publishes the record to lock-free readers.
    m_definition_count.store(id, std::memory_order_release);
    return {DEFINITION(id, DEFINITION::global_table_id()), true};
}

// The lock-free way from a definition to its record. `line` is the caller's, so an error points at
// the method that was given the bad definition.
const TRAIT_TABLE::DEFINITION_RECORD& TRAIT_TABLE::record(const DEFINITION& definition, int line) const {
    if (definition.table_id() != DEFINITION::global_table_id()) {
        fail("definition.table_id() == DTRAIT::DETAIL::DEFINITION::global_table_id()", line);
    }
    const std::uint64_t id = definition.id();
    // The acquire load pairs with the release store of the count: an id up to the count has a
    // completely written record. With a count of 3, ids 1 to 3 pass while 0 and 4 fail.
    if (id == 0 || id > m_definition_count.load(std::memory_order_acquire)) {
        fail("Unknown trait definition " + std::to_string(id), line);
    }
    const std::uint64_t index = id - 1;
    return m_chunks[index >> s_chunk_bits].load(std::memory_order_acquire)[index & (s_chunk_size - 1)];
}

// Adds the type check for methods that handle values, so a LONG definition used as STRING fails
// before a shard is locked.
const TRAIT_TABLE::DEFINITION_RECORD& TRAIT_TABLE::typed_record(const DEFINITION& definition, TYPE_ENUM kind,
                                                                int line) const {
    const DEFINITION_RECORD& rec = record(definition, line);
    if (rec.type != kind) {
        fail("Trait definition " + rec.name.get_group_str() + "/" + rec.name.get_basename_str() + " has value type " +
                 kind_name(rec.type) + ", used as " + kind_name(kind),
             line);
    }
    return rec;
}

// The reference points into the record itself, which neither moves nor is rewritten, so it lasts
// as long as the table.
const DCL_TRAIT_NAME& TRAIT_TABLE::definition_name(const DEFINITION& definition) const {
    return record(definition, __LINE__).name;
}

TYPE_ENUM TRAIT_TABLE::definition_type(const DEFINITION& definition) const { return record(definition, __LINE__).type; }

const DEFINITION_ATTRIBUTES& TRAIT_TABLE::definition_attributes(const DEFINITION& definition) const {
    return record(definition, __LINE__).attributes;
}

// A pure lookup: unlike find_or_create_definition, it does not add an unknown class.
std::optional<TRAIT_TABLE::DEFINITION> TRAIT_TABLE::find_definition_impl(const TYPE_INFO& type,
                                                                         const DCL_TRAIT_NAME& name) const {
    std::shared_lock<std::shared_mutex> lock(m_meta_mutex);
    auto class_it = m_class_ids.find(type.view());
    if (class_it == m_class_ids.end()) return std::nullopt;
    auto it = m_definitions_by_name->find(NAME_KEY{class_it->second, name});
    if (it == m_definitions_by_name->end()) return std::nullopt;
    return DEFINITION(it->second, DEFINITION::global_table_id());
}

std::vector<TRAIT_TABLE::DEFINITION> TRAIT_TABLE::all_definitions_impl(const TYPE_INFO& type) const {
    std::vector<DEFINITION> result;
    std::shared_lock<std::shared_mutex> lock(m_meta_mutex);
    auto it = m_class_ids.find(type.view());
    if (it == m_class_ids.end()) return result;
    for (std::uint64_t id : m_classes[it->second]->definitions) {
        result.emplace_back(id, DEFINITION::global_table_id());
    }
    return result;
}

// Reports false and leaves `out` untouched when the definition was created without a default.
bool TRAIT_TABLE::default_value(const DEFINITION& definition, TYPE_ENUM kind, VALUE& out) const {
    const DEFINITION_RECORD& rec = typed_record(definition, kind, __LINE__);
    if (!rec.default_value) return false;
    out = *rec.default_value;
    return true;
}

// ---------------------------------------------------------------- values

void TRAIT_TABLE::count_value(std::uint64_t definition_id, int step) const {
    const DEFINITION_RECORD& rec = record(DEFINITION(definition_id, DEFINITION::global_table_id()), __LINE__);
    // Only the sign of `step` matters; the count moves by one either way. Relaxed order will do
    // because the number guards no other data. Callers hold the lock of the shard they change, and
    // count a value exactly when it is added or removed.
    if (step > 0) {
        rec.value_count.fetch_add(1, std::memory_order_relaxed);
    } else {
        rec.value_count.fetch_sub(1, std::memory_order_relaxed);
    }
}

// Reads the running count instead of visiting the shards. While other threads write, the result is
// a momentary figure.
std::size_t TRAIT_TABLE::definition_size(const DEFINITION& definition, TYPE_ENUM kind) const {
    return typed_record(definition, kind, __LINE__).value_count.load(std::memory_order_relaxed);
}

// Copies the matches of one shard under its lock and calls fn after releasing it, so fn may itself
// set or reset values. The walk is no snapshot of the whole table: changes to shards not yet
// visited are seen, while copies already taken are still delivered.
void TRAIT_TABLE::for_each_value(const DEFINITION& definition, TYPE_ENUM kind,
                                 const std::function<void(std::uint64_t, const VALUE&)>& fn) const {
    const DEFINITION_RECORD& rec = typed_record(definition, kind, __LINE__);
    // Saves locking all shards when no object holds a value.
    if (rec.value_count.load(std::memory_order_relaxed) == 0) return;
    std::vector<std::pair<std::uint64_t, VALUE>> found;
    for (std::size_t s = 0; s < s_shard_count; ++s) {
        found.clear();
        {
            const SHARD& shard = m_shards[s];
            std::shared_lock<std::shared_mutex> lock(shard.mutex);
            shard.objects.for_each([&](const OBJECT_ENTRY& entry) {
                if (entry.key.class_id != rec.class_id) return;
                for (const STORED_VALUE& stored : entry.values) {
                    if (stored.definition_id == definition.id()) {
                        found.emplace_back(entry.key.object, stored.value);
                        break;
                    }
                }
            });
        }
        for (const auto& [key, value] : found) fn(key, value);
    }
}

TRAIT_TABLE::SHARD& TRAIT_TABLE::shard_of(std::uint32_t class_id, std::uint64_t key) const {
    static_assert((s_shard_count & (s_shard_count - 1)) == 0, "a power of two");
    const std::uint64_t h = hash_of(OBJECT_KEY{key, class_id});
    // Takes the bits from 40 upward, while OBJECT_MAP takes its slot from the low ones. If both
    // used the same bits, the objects of one shard would crowd into a few slots.
    return m_shards[(h >> 40) & (s_shard_count - 1)];
}

void TRAIT_TABLE::set_value(const DEFINITION& definition, TYPE_ENUM kind, std::uint64_t key, VALUE&& value) {
    const DEFINITION_RECORD& rec = typed_record(definition, kind, __LINE__);
    SHARD& shard = shard_of(rec.class_id, key);
    std::unique_lock<std::shared_mutex> lock(shard.mutex);
    // Inserting before the search is fine because a value is certain to follow, so no empty entry
    // stays behind. The reference is valid while the lock is held and the map is not changed
    // again.
    OBJECT_VALUES& values = shard.objects.find_or_insert(OBJECT_KEY{key, rec.class_id}).values;
    for (STORED_VALUE& stored : values) {
        if (stored.definition_id == definition.id()) {
            // Replacing keeps the value's place in the order and leaves the count alone, as the
            // object already held the definition.
            stored.value = std::move(value);
            return;
        }
    }
    values.push_back(STORED_VALUE{definition.id(), std::move(value)});
    count_value(definition.id(), +1);
}

// Copies the value out under the shared lock. On false `out` is unchanged; the definition's
// default is not consulted here, as default_value answers for that.
bool TRAIT_TABLE::get_value(const DEFINITION& definition, TYPE_ENUM kind, std::uint64_t key, VALUE& out) const {
    const DEFINITION_RECORD& rec = typed_record(definition, kind, __LINE__);
    const SHARD& shard = shard_of(rec.class_id, key);
    std::shared_lock<std::shared_mutex> lock(shard.mutex);
    const OBJECT_ENTRY* entry = shard.objects.find(OBJECT_KEY{key, rec.class_id});
    if (entry == nullptr) return false;
    for (const STORED_VALUE& stored : entry->values) {
        if (stored.definition_id == definition.id()) {
            out = stored.value;
            return true;
        }
    }
    return false;
}

// Returns whether a value was there, so a second reset of the same object answers false and does
// not lower the count again.
bool TRAIT_TABLE::reset_value(const DEFINITION& definition, TYPE_ENUM kind, std::uint64_t key) {
    const DEFINITION_RECORD& rec = typed_record(definition, kind, __LINE__);
    SHARD& shard = shard_of(rec.class_id, key);
    std::unique_lock<std::shared_mutex> lock(shard.mutex);
    OBJECT_ENTRY* entry = shard.objects.find(OBJECT_KEY{key, rec.class_id});
    if (entry == nullptr) return false;
    OBJECT_VALUES& values = entry->values;
    auto pos = std::find_if(values.begin(), values.end(),
                            [&](const STORED_VALUE& stored) { return stored.definition_id == definition.id(); });
    if (pos == values.end()) return false;
    values.erase(pos);
    count_value(definition.id(), -1);
    // Must come last: erase may shift entries or replace the slot array, after which `entry` and
    // `values` no longer refer to this object.
    if (values.empty()) shard.objects.erase(entry);
    return true;
}

std::size_t TRAIT_TABLE::reset_values_impl(const TYPE_INFO& type, std::uint64_t key) {
    std::optional<std::uint32_t> class_id = find_class(type);
    // A class the table does not know has no definitions, hence no values.
    if (!class_id) return 0;
    SHARD& shard = shard_of(*class_id, key);
    std::unique_lock<std::shared_mutex> lock(shard.mutex);
    OBJECT_ENTRY* entry = shard.objects.find(OBJECT_KEY{key, *class_id});
    if (entry == nullptr) return 0;
    // The number and the definition ids have to be read before erase frees the vector.
    const std::size_t removed = entry->values.size();
    for (const STORED_VALUE& stored : entry->values) count_value(stored.definition_id, -1);
    shard.objects.erase(entry);
    return removed;
}

// Returns the number of values removed, not of objects. The work takes two steps: a counting sort
// of the keys by shard, then one locked pass over each shard that has keys.
std::size_t TRAIT_TABLE::bulk_reset_values(const TYPE_INFO& type, std::span<const std::uint64_t> keys) {
    std::optional<std::uint32_t> class_id = find_class(type);
    if (!class_id || keys.empty()) return 0;

    // Group the keys by shard (one counting pass), so that each shard is
    // locked once however many objects it holds.
    std::vector<std::uint32_t> shard_of_key(keys.size());
    // start[s + 1] first counts the keys of shard s; the running sum then turns the counts into
    // offsets. With four shards and keys in shards 2, 0, 0, the counts 0 2 0 1 0 become 0 2 2 3 3,
    // so shard 0 owns positions 0 and 1 and shard 2 owns position 2.
    std::array<std::size_t, s_shard_count + 1> start{};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // Subtracting the start of the array turns the shard's address into its index.
        const auto s = static_cast<std::uint32_t>(&shard_of(*class_id, keys[i]) - m_shards.get());
        shard_of_key[i] = s;
        ++start[s + 1];
    }
    for (std::size_t s = 1; s <= s_shard_count; ++s) start[s] += start[s - 1];
    std::vector<std::uint64_t> grouped(keys.size());
    std::array<std::size_t, s_shard_count> fill{};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::uint32_t s = shard_of_key[i];
        // fill[s] counts the keys of shard s placed so far, so keys of one shard keep their input
        // order.
        grouped[start[s] + fill[s]++] = keys[i];
    }

    std::size_t removed = 0;
    for (std::size_t s = 0; s < s_shard_count; ++s) {
        if (start[s] == start[s + 1]) continue;
        SHARD& shard = m_shards[s];
        std::unique_lock<std::shared_mutex> lock(shard.mutex);
        for (std::size_t i = start[s]; i < start[s + 1]; ++i) {
            OBJECT_ENTRY* entry = shard.objects.find(OBJECT_KEY{grouped[i], *class_id});
            // Covers objects without values, and also a key given twice: its second occurrence
            // finds the entry gone and adds nothing.
            if (entry == nullptr) continue;
            removed += entry->values.size();
            for (const STORED_VALUE& stored : entry->values) count_value(stored.definition_id, -1);
            shard.objects.erase(entry);
        }
    }
    return removed;
}

// Merges rather than replaces: values the destination has for other definitions stay. Because the
// locks are taken one after the other, a change to the source after the copy is not carried over.
std::size_t TRAIT_TABLE::copy_values_impl(const TYPE_INFO& type, std::uint64_t source, std::uint64_t destination) {
    std::optional<std::uint32_t> class_id = find_class(type);
    if (!class_id) return 0;

    // Take a copy under the source's lock, then write under the
    // destination's: never two shard locks at once.
    OBJECT_VALUES copied;
    {
        const SHARD& shard = shard_of(*class_id, source);
        std::shared_lock<std::shared_mutex> lock(shard.mutex);
        const OBJECT_ENTRY* entry = shard.objects.find(OBJECT_KEY{source, *class_id});
        if (entry == nullptr) return 0;
        copied = entry->values;
    }
    // Nothing to write, but the result is still the number of values the object holds.
    if (source == destination) return copied.size();

    SHARD& shard = shard_of(*class_id, destination);
    std::unique_lock<std::shared_mutex> lock(shard.mutex);
    OBJECT_VALUES& values = shard.objects.find_or_insert(OBJECT_KEY{destination, *class_id}).values;
    for (STORED_VALUE& incoming : copied) {
        auto pos = std::find_if(values.begin(), values.end(), [&](const STORED_VALUE& stored) {
            return stored.definition_id == incoming.definition_id;
        });
        // Overwriting leaves the count as it is; only a definition new to the destination raises
        // it.
        if (pos != values.end()) {
            pos->value = std::move(incoming.value);
        } else {
            count_value(incoming.definition_id, +1);
            values.push_back(std::move(incoming));
        }
    }
    // Moving the elements out does not shrink the vector, so this is the number of source values,
    // overwritten ones included.
    return copied.size();
}

// Returns copies in the order the values were first set, usable after the lock is gone. An unknown
// class and an object without values both give an empty list.
std::vector<std::pair<TRAIT_TABLE::DEFINITION, VALUE>> TRAIT_TABLE::object_values_impl(const TYPE_INFO& type,
                                                                                       std::uint64_t key) const {
    std::vector<std::pair<DEFINITION, VALUE>> result;
    std::optional<std::uint32_t> class_id = find_class(type);
    if (!class_id) return result;
    const SHARD& shard = shard_of(*class_id, key);
    std::shared_lock<std::shared_mutex> lock(shard.mutex);
    const OBJECT_ENTRY* entry = shard.objects.find(OBJECT_KEY{key, *class_id});
    if (entry == nullptr) return result;
    result.reserve(entry->values.size());
    for (const STORED_VALUE& stored : entry->values) {
        result.emplace_back(DEFINITION(stored.definition_id, DEFINITION::global_table_id()), stored.value);
    }
    return result;
}

}  // namespace DTRAIT
