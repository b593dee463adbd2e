// The flat view of a configuration device.
#include "ddb/asmmdb/asmmdb_dbcm_flat.h"

#include <stdexcept>
#include <utility>

#include "ddb/asmmdb/asmmdb_check.h"
#include "ddb/asmmdb/asmmdb_msgs.h"
#include "ddb/asmmdb/asmmdb_serialize_pdb.h"
#include "platform/dbcm/dbcm_intent.h"
#include "platform/mem/mem_initializer.h"

#define ASMMDB_SOURCE_UNIT "ddb/asmmdb/asmmdb_dbcm_flat"

namespace {
MEM_INITIALIZER s_mem_initializer("ASMMDB");
}  // namespace

// Only the intent is stored here, so the attribute list stays empty until the constructor of a
// derived class fills it.
ASMMDB_DBCM_FLAT_INTENT::ASMMDB_DBCM_FLAT_INTENT(const DBCM_INTENT* intent) : m_intent(intent) {}

const ASMMDB_DBCM_IFLAT_ATTRIBUTE* ASMMDB_DBCM_FLAT_INTENT::get_flat_attribute_at(int index) const {
    // The sign is tested before the cast, since -1 would turn into a huge unsigned index; at()
    // then rejects indexes past the end.
    if (index < 0) throw std::out_of_range("flat attribute index below 0");
    return &m_flat_attributes.at(static_cast<std::size_t>(index));
}

// Depth first with an explicit stack (child intents may nest deep): an
// intent's attributes, then each child in table order with the child's key
// added to the prefix. A key outside the namespace BCM is the namespace
// check's internal error.
void ASMMDB_DBCM_FLAT_INTENT::add_hierarchical_attributes(const std::string& prefix, const DBCM_INTENT* intent) {
    // One intent on the current path. m_next points into that intent's child table, so the table
    // must not change during the walk.
    struct LEVEL {
        std::string m_prefix;
        const DBCM_INTENT* m_intent;
        DBCM_CHILD_INTENT_TABLE::const_iterator m_next;
    };
    // Lists an intent's own attributes before pushing its level, which puts them ahead of those of
    // its children. The separator is added only after a non-empty prefix, so a top-level name is
    // "mode" and not "__mode".
    const auto enter = [this](std::vector<LEVEL>& stack, std::string level_prefix, const DBCM_INTENT* level_intent) {
        for (const auto& [name, attribute] : level_intent->get_attribute_table()) {
            std::string flat = level_prefix;
            if (!flat.empty()) flat += m_separator;
            flat += name.cname();
            m_flat_attributes.emplace_back(std::move(flat), level_intent, attribute);
        }
        const DBCM_CHILD_INTENT_TABLE& children = level_intent->get_child_intent_table();
        stack.push_back(LEVEL{std::move(level_prefix), level_intent, children.begin()});
    };
    std::vector<LEVEL> stack;
    enter(stack, prefix, intent);
    while (!stack.empty()) {
        // This reference holds only until enter pushes another level, which may move the vector's
        // storage. The key, child and prefix are therefore taken from it first.
        LEVEL& level = stack.back();
        if (level.m_next == level.m_intent->get_child_intent_table().end()) {
            stack.pop_back();
            continue;
        }
        const KSYM key = level.m_next->first;
        const DBCM_INTENT* child = level.m_next->second;
        // Advancing before the descent makes the walk resume at the next sibling once the child's
        // level is popped; otherwise it would enter the same child again.
        ++level.m_next;
        const KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> checked(key);
        std::string child_prefix = level.m_prefix;
        if (!child_prefix.empty()) child_prefix += m_separator;
        child_prefix += checked.cname();
        enter(stack, std::move(child_prefix), child);
    }
}

ASMMDB_DBCM_TAMBRIN_LA_LAB_FLAT_INTENT::ASMMDB_DBCM_TAMBRIN_LA_LAB_FLAT_INTENT(const DBCM_INTENT* intent)
    : ASMMDB_DBCM_FLAT_INTENT(intent) {
    // With own attributes a and b and a child c holding x, this call lists a, b, c__x and the loop
    // below appends a, b, giving five entries.
    add_hierarchical_attributes(std::string(), intent);
    for (const auto& [name, attribute] : intent->get_attribute_table())
        m_flat_attributes.emplace_back(name.cname(), intent, attribute);
}

namespace {
// An ordinary flat intent, listed from the empty prefix.
class FLAT_INTENT final : public ASMMDB_DBCM_FLAT_INTENT {
  public:
    explicit FLAT_INTENT(const DBCM_INTENT* intent) : ASMMDB_DBCM_FLAT_INTENT(intent) {
        add_hierarchical_attributes(std::string(), intent);
    }
};
}  // namespace

ASMMDB_DBCM_FLAT_DEVICE::ASMMDB_DBCM_FLAT_DEVICE(const DBCM_DEVICE* device) : m_dbcm_device(device) {
    ASMMDB_CHECK(device != nullptr, "device != NULL");
    // A constructor that throws gets no destructor call, so the views already stored are deleted
    // in the handler before the exception goes on.
    try {
        for (const auto& [name, intent] : device->get_intent_table()) {
            ASMMDB_DBCM_FLAT_INTENT* view = nullptr;
            if (std::string_view(name.cname()) == "la_lab")
                view = new ASMMDB_DBCM_TAMBRIN_LA_LAB_FLAT_INTENT(intent);
            else
                view = new FLAT_INTENT(intent);
            // The map is keyed by intent, not by name. If two table entries share an intent, the
            // later view replaces the earlier one, which is deleted first; for a new key the slot
            // is null and the delete does nothing.
            ASMMDB_DBCM_FLAT_INTENT*& slot = m_flat_intents[intent];
            delete slot;
            slot = view;
        }
    } catch (...) {
        for (auto& [intent, view] : m_flat_intents) delete view;
        throw;
    }
}

ASMMDB_DBCM_FLAT_DEVICE::~ASMMDB_DBCM_FLAT_DEVICE() {
    for (auto& [intent, view] : m_flat_intents) delete view;
}

const ASMMDB_DBCM_IFLAT_INTENT* ASMMDB_DBCM_FLAT_DEVICE::get_flat_intent(const DBCM_INTENT* intent) const {
    // Uses find because operator[] would insert a null entry for an unknown intent and cannot be
    // called on a const map.
    const auto it = m_flat_intents.find(intent);
    return it == m_flat_intents.end() ? nullptr : it->second;
}

ASMMDB_DBCM_IFLAT_DEVICE* db_asmm_dbcm_create_flat_device(std::string path) {
    // A file that holds no readable device fails the read naming it; the
    // persistence error that says why was posted by the read.
    asmmdb_check_archive_file(path);
    const DBCM_DEVICE* device = DBCM_DEVICE::read_from_pdb(path, false);
    if (device == nullptr) asmmdb_read_failed(path, 0, "no configuration device could be read (device != NULL)");
    return new ASMMDB_DBCM_FLAT_DEVICE(device);
}
