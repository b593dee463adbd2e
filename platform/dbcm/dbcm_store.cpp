// The stored form of a configuration device (see DBCM_DEVICE::write_to_pdb).
//
// The archive's one segment (the file itself: no name, no extension) holds a
// DBCM_DEVICE_STORE: the tree as parallel lists by node (type, name, parent,
// offsets), the intents by position (type), their attribute definitions as
// parallel lists (owning intent, name, custom flag, legal values, default,
// width) and their child intents (owning intent, sub-block name, child
// intent). Symbols go in their own stored form. Reading checks every list
// against the others before the device is rebuilt through the builder; every
// block, sub-block and setting name of a stored device is of the namespace
// BCM.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/dbcm/dbcm_device.h"
#include "platform/dbcm/dbcm_intent.h"
#include "platform/msg/msg.h"
#include "platform/msg/velmora_error.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_object.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_stl.h"
#include "platform/pdb/pdb_thunk.h"

using DBCM_SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>;

// Carries a device between the model and an archive as flat lists joined by position. For writing,
// fill() appends the tree's nodes and the intents' maps to the lists; for reading, the lists come
// out of the archive and rebuild() checks them, then replays them into a builder. The store keeps
// no pointer to the device, so it can be dropped once either step is over. The lists fall into
// four groups (nodes, intents, attribute rows, child rows), and within a group the same index
// means the same entry.
class DBCM_DEVICE_STORE : public PDB_OBJECT {
  public:
    void operator<<(DBCM_SEGMENT& segment);

    // The stored lists of `device`.
    void fill(const DBCM_DEVICE& device);
    // The device the lists describe; null, with the reason, when they do not
    // describe one.
    std::unique_ptr<DBCM_DEVICE> rebuild(std::string& reason) const;

    std::vector<KSYM> m_node_types;
    std::vector<KSYM> m_node_names;
    // Position of the parent in these same node lists, or DBCM_TREE::INVALID for a root. A parent
    // comes before its children, which rebuild() enforces.
    std::vector<std::int32_t> m_node_parents;
    std::vector<std::vector<std::int32_t>> m_node_index_offsets;
    std::vector<std::vector<std::int32_t>> m_node_sub_offsets;
    // The position of a type in this list is the number by which m_attribute_intents,
    // m_child_intents and m_child_types refer to it, so reordering it alone would reattach
    // attributes and children to other intents.
    std::vector<KSYM> m_intent_types;
    // One entry per attribute, not per intent: an intent at position 2 with two attributes puts 2
    // here twice.
    std::vector<std::int32_t> m_attribute_intents;
    std::vector<KSYM> m_attribute_names;
    // 1 for a custom attribute, 0 for a direct one; rebuild() refuses other numbers.
    std::vector<std::int32_t> m_attribute_custom;
    // A direct attribute has a row here and in m_attribute_defaults too, which keeps the indexes
    // aligned, but rebuild() reads neither for it beyond the namespace check.
    std::vector<std::vector<KSYM>> m_attribute_values;
    std::vector<KSYM> m_attribute_defaults;
    // Signed in the store, so rebuild() refuses a negative number before it casts the width back
    // to unsigned.
    std::vector<std::int32_t> m_attribute_widths;
    std::vector<std::int32_t> m_child_intents;
    std::vector<KSYM> m_child_names;
    // A position in m_intent_types, not a symbol, unlike the child's name beside it.
    std::vector<std::int32_t> m_child_types;

    static const PDB_CLASS_THUNK<DBCM_DEVICE_STORE> s_thunk;
};

// The last argument is a line number of this source file, so it changes when lines are added or
// removed above.
const PDB_CLASS_THUNK<DBCM_DEVICE_STORE> DBCM_DEVICE_STORE::s_thunk(&DBCM_DEVICE_STORE::s_thunk, 0xDBC0DE01u, false,
                                                                    false, typeid(DBCM_DEVICE_STORE),
                                                                    sizeof(DBCM_DEVICE_STORE), "DBCM",
                                                                    "platform/dbcm/dbcm_store", __LINE__);

// Writing and reading both name this class to pdb_xfr_ptr_func, so the two directions share this
// member list. A new list has to be added here, in fill() and in the length checks of rebuild().
void DBCM_DEVICE_STORE::operator<<(DBCM_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_node_types);
    PDB_XFR_MEMBER(segment, m_node_names);
    PDB_XFR_MEMBER(segment, m_node_parents);
    PDB_XFR_MEMBER(segment, m_node_index_offsets);
    PDB_XFR_MEMBER(segment, m_node_sub_offsets);
    PDB_XFR_MEMBER(segment, m_intent_types);
    PDB_XFR_MEMBER(segment, m_attribute_intents);
    PDB_XFR_MEMBER(segment, m_attribute_names);
    PDB_XFR_MEMBER(segment, m_attribute_custom);
    PDB_XFR_MEMBER(segment, m_attribute_values);
    PDB_XFR_MEMBER(segment, m_attribute_defaults);
    PDB_XFR_MEMBER(segment, m_attribute_widths);
    PDB_XFR_MEMBER(segment, m_child_intents);
    PDB_XFR_MEMBER(segment, m_child_names);
    PDB_XFR_MEMBER(segment, m_child_types);
    segment.end_object();
}

// Appends without clearing, so it expects a store whose lists are still empty.
void DBCM_DEVICE_STORE::fill(const DBCM_DEVICE& device) {
    const DBCM_TREE& tree = device.m_tree;
    // Nodes are copied in tree order, which lets m_parent go in unchanged: the index it holds is
    // also the position in the stored lists.
    for (const DBCM_TREE::NODE& node : tree.m_nodes) {
        m_node_types.push_back(node.m_type);
        m_node_names.push_back(node.m_symbol);
        m_node_parents.push_back(node.m_parent);
        m_node_index_offsets.push_back(node.m_index_offsets);
        m_node_sub_offsets.push_back(node.m_sub_offsets);
    }
    // All positions are given out in a pass of their own, because an intent may name a child type
    // that comes later in the map. With intents A and B in that order and B a child of A, the row
    // of A needs position 1 before B has been visited.
    std::map<KSYM, std::int32_t> positions;
    for (const auto& [type, intent] : device.m_intents) {
        positions.emplace(type, static_cast<std::int32_t>(m_intent_types.size()));
        m_intent_types.push_back(type);
    }
    for (const auto& [type, intent] : device.m_intents) {
        const std::int32_t position = positions[type];
        for (const auto& [name, definition] : intent.m_attributes) {
            m_attribute_intents.push_back(position);
            m_attribute_names.push_back(name);
            m_attribute_custom.push_back(definition.m_is_custom ? 1 : 0);
            // The copy turns namespace-typed symbols into plain KSYM, so the stored form no longer
            // guarantees the namespace; rebuild() checks it again before converting back.
            m_attribute_values.emplace_back(definition.m_legal_values.begin(), definition.m_legal_values.end());
            m_attribute_defaults.push_back(definition.m_default);
            m_attribute_widths.push_back(static_cast<std::int32_t>(definition.m_width));
        }
        for (const auto& [name, child_type] : intent.m_child_types) {
            m_child_intents.push_back(position);
            m_child_names.push_back(name);
            // Relies on each child type being an intent of the device itself, since the first pass
            // numbered just those.
            m_child_types.push_back(positions[child_type]);
        }
    }
}

namespace {

// A null symbol passes, so an entry without a symbol does not make the device unreadable.
bool is_bcm(KSYM symbol) {
    return symbol.is_null() || symbol.get_namespace() == KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>::get_namespace_symbol();
}

bool all_bcm(const std::vector<KSYM>& symbols) {
    for (KSYM symbol : symbols)
        if (!is_bcm(symbol)) return false;
    return true;
}

// With a size of 3, the values 0 to 2 pass while -1 and 3 fail; with a size of 0 nothing passes.
bool in_range(std::int32_t value, std::size_t size) { return value >= 0 && static_cast<std::size_t>(value) < size; }

}  // namespace

// Checks lengths first, since the later loops index several lists with one counter, then
// namespaces, then the links between lists while the builder is being filled. The builder is
// local, so a refusal halfway through leaves nothing behind; `reason` is written only on refusal.
std::unique_ptr<DBCM_DEVICE> DBCM_DEVICE_STORE::rebuild(std::string& reason) const {
    using BCM = KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>;
    const std::size_t nodes = m_node_types.size();
    if (m_node_names.size() != nodes || m_node_parents.size() != nodes || m_node_index_offsets.size() != nodes ||
        m_node_sub_offsets.size() != nodes) {
        reason = "the node lists differ in length";
        return nullptr;
    }
    const std::size_t attributes = m_attribute_intents.size();
    if (m_attribute_names.size() != attributes || m_attribute_custom.size() != attributes ||
        m_attribute_values.size() != attributes || m_attribute_defaults.size() != attributes ||
        m_attribute_widths.size() != attributes) {
        reason = "the attribute lists differ in length";
        return nullptr;
    }
    if (m_child_names.size() != m_child_intents.size() || m_child_types.size() != m_child_intents.size()) {
        reason = "the child-intent lists differ in length";
        return nullptr;
    }
    // Attribute names are left out of this check: they are plain KSYM in the builder's calls as
    // well and are not converted to BCM.
    if (!all_bcm(m_node_types) || !all_bcm(m_node_names) || !all_bcm(m_intent_types) ||
        !all_bcm(m_attribute_defaults) || !all_bcm(m_child_names)) {
        reason = "a block name outside the namespace BCM";
        return nullptr;
    }
    for (const std::vector<KSYM>& values : m_attribute_values) {
        if (!all_bcm(values)) {
            reason = "a setting outside the namespace BCM";
            return nullptr;
        }
    }
    // A set drops repeats, so a smaller size reveals them: lab, cell, cell gives 2 against 3.
    const std::set<KSYM> intent_types(m_intent_types.begin(), m_intent_types.end());
    if (intent_types.size() != m_intent_types.size()) {
        reason = "an intent stored twice";
        return nullptr;
    }

    DBCM_DEVICE_BUILDER builder;
    for (std::size_t i = 0; i < nodes; ++i) {
        const std::int32_t parent = m_node_parents[i];
        // The bound is i, not the number of nodes: node 2 may name 0 or 1 but neither itself nor
        // node 3. This also rules out cycles in the tree.
        if (parent != DBCM_TREE::INVALID && !in_range(parent, i)) {
            reason = "a node whose parent does not come before it";
            return nullptr;
        }
        // The stored parent is passed on as a builder id, which holds because the builder starts
        // empty and the nodes are added in their stored order.
        builder.add_node(parent, BCM(m_node_types[i]), BCM(m_node_names[i]), m_node_index_offsets[i],
                         m_node_sub_offsets[i]);
    }
    // Intents are added on their own because one with neither attributes nor children appears in
    // no later row.
    for (KSYM type : m_intent_types) builder.add_intent(BCM(type));
    // The key is the pair of intent and name, so two intents may both have a "mode" but one intent
    // may not have it twice.
    std::set<std::pair<std::int32_t, KSYM>> seen;
    for (std::size_t i = 0; i < attributes; ++i) {
        // The range test comes first and the insertion last, so only a row that passed the other
        // tests enters `seen`, and the lookup by position below stays within m_intent_types.
        if (!in_range(m_attribute_intents[i], m_intent_types.size()) || m_attribute_widths[i] < 0 ||
            m_attribute_custom[i] < 0 || m_attribute_custom[i] > 1 ||
            !seen.emplace(m_attribute_intents[i], m_attribute_names[i]).second) {
            reason = "a damaged attribute definition";
            return nullptr;
        }
        const BCM type(m_intent_types[static_cast<std::size_t>(m_attribute_intents[i])]);
        if (m_attribute_custom[i] == 1) {
            builder.add_custom_attribute(type, m_attribute_names[i],
                                         std::vector<BCM>(m_attribute_values[i].begin(), m_attribute_values[i].end()),
                                         BCM(m_attribute_defaults[i]));
        } else {
            builder.add_direct_attribute(type, m_attribute_names[i], static_cast<std::uint32_t>(m_attribute_widths[i]));
        }
    }
    // Emptied between the two loops, otherwise a sub-block named like an attribute of the same
    // intent would count as a duplicate.
    seen.clear();
    for (std::size_t i = 0; i < m_child_intents.size(); ++i) {
        if (!in_range(m_child_intents[i], m_intent_types.size()) ||
            !in_range(m_child_types[i], m_intent_types.size()) ||
            !seen.emplace(m_child_intents[i], m_child_names[i]).second) {
            reason = "a damaged child intent";
            return nullptr;
        }
        builder.add_child_intent(BCM(m_intent_types[static_cast<std::size_t>(m_child_intents[i])]), m_child_names[i],
                                 BCM(m_intent_types[static_cast<std::size_t>(m_child_types[i])]));
    }
    // Can be asked only when all the links are in: A with child B and B with child A are each
    // valid rows, and just the pair forms a cycle. Readers that walk child intents downwards rely
    // on there being none.
    if (builder.has_child_intent_cycle()) {
        reason = "child intents in a cycle";
        return nullptr;
    }
    return builder.build();
}

// Nothing is caught here, so an archive error thrown on the way reaches the caller, unlike in
// read_from_pdb(), which turns such errors into null.
void DBCM_DEVICE::write_to_pdb(const std::string& path) const {
    DBCM_DEVICE_STORE store;
    store.fill(*this);
    PDB_ARCHIVE archive;
    archive.open(path.c_str());
    // The transfer takes the address of a pointer, hence this extra variable; the store itself
    // stays on the stack and must outlive the write.
    const DBCM_DEVICE_STORE* root = &store;
    // Stored plain: a device is read at every check of a description, and a
    // compressed archive's read waits for its decoder thread.
    pdb_write_ptr(archive, "", "", &pdb_xfr_ptr_func<DBCM_SEGMENT, DBCM_DEVICE_STORE>, &root, 0, -1,
                  CLW_COMPRESSION_NONE);
    archive.close();
}

namespace {

// The devices read so far: callers keep plain pointers to them. The file
// bytes of the last few are kept with them, so that a file read again with
// the same bytes answers the device already made of them instead of a new
// one: it is decoded from those very bytes, so it cannot differ.
struct READ_DEVICES {
    // The bytes belong to the entry, but the device is borrowed from m_devices, so dropping an
    // entry frees only the bytes.
    struct KEPT {
        std::vector<std::uint8_t> m_bytes;
        const DBCM_DEVICE* m_device;
    };
    // Bounds the memory spent on file bytes. After reading five different files A to E, A is no
    // longer kept, and reading it again makes a second device while the first stays valid.
    static constexpr std::size_t k_KEPT = 4;

    // The device read from `bytes` before; null when none is kept.
    const DBCM_DEVICE* find(const std::vector<std::uint8_t>& bytes) {
        // The caller holds m_mutex. Sizes are compared first so that memcmp stays within both
        // buffers, and empty buffers skip it because their data() may be null.
        for (std::size_t i = 0; i < m_kept.size(); ++i) {
            const KEPT& kept = m_kept[i];
            if (kept.m_bytes.size() != bytes.size() ||
                (!bytes.empty() && std::memcmp(kept.m_bytes.data(), bytes.data(), bytes.size()) != 0))
                continue;
            // Moves the entry found to the front and shifts those before it back by one: with A,
            // B, C, D and i = 2 the order becomes C, A, B, D. After that `kept` refers to a
            // different entry, so the answer is taken from front().
            std::rotate(m_kept.begin(), m_kept.begin() + std::ptrdiff_t(i), m_kept.begin() + std::ptrdiff_t(i) + 1);
            return m_kept.front().m_device;
        }
        return nullptr;
    }
    // The caller holds m_mutex. The device joins m_devices before the entry is made, as the entry
    // borrows its pointer from there; the oldest entry leaves before the new one goes in, so the
    // list stays within k_KEPT.
    const DBCM_DEVICE* add(std::unique_ptr<DBCM_DEVICE> device, std::vector<std::uint8_t> bytes) {
        m_devices.push_back(std::move(device));
        if (m_kept.size() == k_KEPT) m_kept.pop_back();
        m_kept.insert(m_kept.begin(), KEPT{std::move(bytes), m_devices.back().get()});
        return m_devices.back().get();
    }

    // Guards both containers; find() and add() do not lock it themselves.
    std::mutex m_mutex;
    // Nothing is removed from this list, which is what keeps the plain pointers given to callers
    // valid. It grows by one for each file decoded.
    std::list<std::unique_ptr<DBCM_DEVICE>> m_devices;
    std::vector<KEPT> m_kept;  // the most recently read first
};

READ_DEVICES& read_devices() {
    static READ_DEVICES* s_devices = new READ_DEVICES;  // lives until exit, past the static destructors
    return *s_devices;
}

}  // namespace

// The result stays owned by the process-wide list, so the caller must not delete it. Errors of the
// PDB_ERRC kind give null, with a message unless `quiet`; other errors are thrown on.
const DBCM_DEVICE* DBCM_DEVICE::read_from_pdb(const std::string& path, bool quiet) {
    READ_DEVICES& devices = read_devices();
    std::unique_ptr<DBCM_DEVICE> device;
    std::vector<std::uint8_t> bytes;
    try {
        PDB_ARCHIVE archive;
        archive.open(path.c_str());
        PDB_SEGMENT_FILE file = pdb_read_segment_file(archive, "", "");
        {
            // The lock covers the lookup alone, so one thread's decoding does not hold up the
            // others. Two threads that read the same new file at once can therefore both miss and
            // each add a device of its own.
            const std::lock_guard<std::mutex> lock(devices.m_mutex);
            if (const DBCM_DEVICE* kept = devices.find(file.bytes)) return kept;
        }
        // Copied before `file` is moved into the decoder, because add() needs the bytes as the key
        // for later reads.
        bytes = file.bytes;
        void* root = nullptr;
        pdb_read_ptr(std::move(file), &pdb_xfr_ptr_func<DBCM_SEGMENT, DBCM_DEVICE_STORE>, root);
        archive.close();
        DBCM_DEVICE_STORE* store = static_cast<DBCM_DEVICE_STORE*>(root);
        // Takes ownership of the decoded object before the checks below, which throw, so the store
        // is freed on those paths as well.
        const std::unique_ptr<DBCM_DEVICE_STORE> owned(store);
        if (store == nullptr) pdb_throw(pdb_corrupt_archive_errc(), path, "no device");
        std::string reason;
        device = store->rebuild(reason);
        // Thrown inside this function's own try block, so a device that fails its checks takes the
        // same way out as a damaged archive: the handler below.
        if (device == nullptr) pdb_throw(pdb_corrupt_archive_errc(), path, reason);
    } catch (const VELMORA_EXCEPTION& e) {
        if (!e.get_error().is_a<PDB_ERRC>()) throw;
        if (!quiet) msg_post<VELMORA_ERRC>(e.get_error(), false, nullptr);
        return nullptr;
    }
    const std::lock_guard<std::mutex> lock(devices.m_mutex);
    return devices.add(std::move(device), std::move(bytes));
}
