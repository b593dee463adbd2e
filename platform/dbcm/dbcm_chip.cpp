// The chip's configuration model and its constraint solver (see dbcm_chip.h).
#include "platform/dbcm/dbcm_chip.h"
#include "platform/dbcm/dbcm_constra.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "platform/msg/msg_check.h"

#define DBCM_SOURCE_UNIT "platform/dbcm/dbcm_chip"

// Every instance of the device gets its settings record up front, so the writers below never have
// to create one. The check comes first because the resize dereferences device.
DBCM_CHIP::DBCM_CHIP(const DBCM_DEVICE* device) : m_device(device) {
    static_assert(sizeof(SETTINGS) == 64, "an instance's settings record is one cache line");
    MSG_CHECK(device != nullptr, "device != nullptr", "DBCM", DBCM_SOURCE_UNIT);
    m_settings.resize(static_cast<std::size_t>(device->get_num_instances()));
}

// Delegates first, so even a sparse chip has records for the whole device; the id list is kept
// beside them. A delegating constructor can't have other member initialisers, hence the
// assignments in the body.
DBCM_CHIP::DBCM_CHIP(const DBCM_DEVICE* device, std::vector<std::int32_t> instance_ids) : DBCM_CHIP(device) {
    m_kind = DBCM_CHIP_KIND_SPARSE;
    m_instance_ids = std::move(instance_ids);
}

KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> DBCM_INSTANCE::get_name_symbol() const {
    if (!is_valid()) return KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>();
    return m_chip->get_device()->get_tree()->get_symbol(m_id);
}

// Asks only for a chip, unlike get_name_symbol, which wants a valid handle; the id goes to the
// tree as it is.
DBCM_BRANCH DBCM_INSTANCE::get_branch() const {
    return m_chip != nullptr ? m_chip->get_device()->get_tree()->get_branch(m_id) : DBCM_BRANCH();
}

// Entries live either in m_inline or in the heap block, so both are taken over. The source goes
// back to an empty inline list, since its old capacity would claim a heap block it no longer has.
DBCM_CHIP::SYMBOL_SETTINGS::SYMBOL_SETTINGS(SYMBOL_SETTINGS&& other) noexcept
    : m_size(other.m_size), m_capacity(other.m_capacity), m_heap(std::move(other.m_heap)) {
    std::copy(other.m_inline, other.m_inline + INLINE, m_inline);
    other.m_size = 0;
    other.m_capacity = INLINE;
}

DBCM_CHIP::SYMBOL_SETTINGS& DBCM_CHIP::SYMBOL_SETTINGS::operator=(SYMBOL_SETTINGS&& other) noexcept {
    // Without this test a self-move would end with size 0 and lose the entries.
    if (this == &other) return *this;
    m_size = other.m_size;
    m_capacity = other.m_capacity;
    m_heap = std::move(other.m_heap);
    std::copy(other.m_inline, other.m_inline + INLINE, m_inline);
    other.m_size = 0;
    other.m_capacity = INLINE;
    return *this;
}

void DBCM_CHIP::SYMBOL_SETTINGS::insert(ENTRY* at, ENTRY entry) {
    // Kept as an offset because growth replaces the storage, after which the pointer would refer
    // to the old block.
    const std::size_t offset = static_cast<std::size_t>(at - data());
    if (m_size == m_capacity) {
        const std::uint32_t capacity = m_capacity * 2;
        auto heap = std::make_unique<ENTRY[]>(capacity);
        // Copied before m_heap is replaced, since the old entries may be in the very block that
        // the assignment frees.
        std::copy(begin(), end(), heap.get());
        m_heap = std::move(heap);
        m_capacity = capacity;
    }
    ENTRY* entries = data();
    // Source and target overlap, so the move starts at the back, where nothing unmoved is
    // overwritten. With five entries and offset 1, entries 1 to 4 go to 2 to 5 and index 1 is
    // free.
    std::move_backward(entries + offset, entries + m_size, entries + m_size + 1);
    entries[offset] = entry;
    ++m_size;
}

void DBCM_CHIP::SYMBOL_SETTINGS::erase(ENTRY* at) {
    // Closing the gap keeps the order that the binary searches rely on. The capacity stays, so a
    // list that has grown onto the heap doesn't return to inline storage here.
    std::move(at + 1, end(), at);
    --m_size;
}

void DBCM_CHIP::SYMBOL_SETTINGS::clear() {
    m_heap.reset();
    m_size = 0;
    m_capacity = INLINE;
}

namespace {

// The helpers below take an instance's custom settings (DBCM_CHIP's sorted
// SYMBOL_SETTINGS) as LIST.
template <typename LIST>
auto lower_bound_of(LIST& symbols, KSYM name) {
    // Gives the entry of name or, if there is none, the place where inserting it keeps the list
    // sorted. The order is that of KSYM's operator<, not of the text.
    return std::lower_bound(symbols.begin(), symbols.end(), name,
                            [](const std::pair<KSYM, KSYM>& entry, KSYM key) { return entry.first < key; });
}
template <typename LIST>
auto find_setting(const LIST& symbols, KSYM name) {
    // The search also stops at the next greater name, so the key is compared before the entry
    // counts as found.
    const auto it = lower_bound_of(symbols, name);
    return it != symbols.end() && it->first == name ? it : symbols.end();
}
// Adds (name, value), or with `overwrite` replaces the value; false when
// the attribute held a value and was kept. The out-of-line writers keep their
// insertion a call (SYMBOL_SETTINGS::store is the inline form): inlined, it
// made their loop a tenth slower.
template <typename LIST>
[[gnu::always_inline]] inline bool store_setting(LIST& symbols, KSYM name, KSYM value, bool overwrite) {
    const auto it = lower_bound_of(symbols, name);
    if (it != symbols.end() && it->first == name) {
        if (overwrite) it->second = value;
        return overwrite;
    }
    // The failed search already ended at the sorted place, so no second search is needed.
    symbols.insert(it, {name, value});
    return true;
}

// Symbols by text, so that dumps do not depend on symbol ids.
template <typename MAP>
auto by_name(const MAP& map) {
    // Collects iterators, not copies of the entries, so the map must stay unchanged while the
    // result is in use.
    std::vector<decltype(map.begin())> entries;
    for (auto it = map.begin(); it != map.end(); ++it) entries.push_back(it);
    std::sort(entries.begin(), entries.end(),
              [](auto a, auto b) { return std::string(a->first.cname()) < std::string(b->first.cname()); });
    return entries;
}

// One character per bit, highest bit first.
std::string bits_text(const KTL_BOOL_VECTOR& bits) {
    std::string text;
    // The index is unsigned, so it is tested before it is decremented. Three bits with only bit 0
    // set give "001"; an empty vector gives "".
    for (std::uint32_t i = bits.size(); i-- > 0;) text += bits.test(i) ? '1' : '0';
    return text;
}

}  // namespace

// Walks depth-first with an explicit stack, so a deep tree can't exhaust the call stack. Settings
// are printed two spaces further in than their instance: at depth 2 the heading starts after four
// spaces and its settings after six. An id without an intent instance writes nothing.
void DBCM_CHIP::write_heir_debug_file(std::ostream& out, std::int32_t instance_id) const {
    const DBCM_TREE* tree = m_device->get_tree();
    if (m_device->get_intent_instance(instance_id) == nullptr) return;
    std::vector<std::pair<std::int32_t, int>> stack{{instance_id, 0}};  // (instance, depth)
    while (!stack.empty()) {
        const auto [id, depth] = stack.back();
        stack.pop_back();
        const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
        out << indent << tree->get_symbol(id).cname() << ' ' << tree->get_type(id).cname() << " [" << id << "]\n";
        const SETTINGS& s = settings(id);
        for (auto it : by_name(s.m_symbols))
            out << indent << "  " << it->first.cname() << " = " << it->second.cname() << '\n';
        if (s.m_bitvecs != nullptr) {
            for (auto it : by_name(*s.m_bitvecs))
                out << indent << "  " << it->first.cname() << " = " << bits_text(it->second) << '\n';
        }
        std::vector<DBCM_BRANCH> children;
        tree->get_child_branches(tree->get_branch(id), children);
        // Pushed in reverse, so the first child is popped first and the dump keeps the tree's
        // order. m_node counts from this instance, hence the addition: node 3 under instance 10 is
        // instance 13.
        for (auto c = children.rbegin(); c != children.rend(); ++c) stack.emplace_back(c->m_node + id, depth + 1);
    }
}

DBCM_INSTANCE DBCM_INSTANCE::get_parent_instance() const {
    if (!is_valid()) return DBCM_INSTANCE();
    return m_chip->get_instance(m_chip->get_device()->get_tree()->get_parent(m_id));
}

bool DBCM_INSTANCE::has_child_instance(KSYM name) const { return get_child_instance(name).is_valid(); }

// Needs both a custom definition and a stored value, so a direct attribute answers false here even
// when its bits are set.
bool DBCM_INSTANCE::custom_attr_exists_and_set(KSYM name) const {
    if (!is_valid()) return false;
    const DBCM_ATTRIBUTE_DEFINITION* def = m_intent->get_attribute_definition(name);
    return def != nullptr && def->is_custom() &&
           find_setting(m_chip->settings(m_id).m_symbols, name) != m_chip->settings(m_id).m_symbols.end();
}

bool DBCM_INSTANCE::direct_attr_exists_and_set(KSYM name) const {
    if (!is_valid()) return false;
    const DBCM_ATTRIBUTE_DEFINITION* def = m_intent->get_attribute_definition(name);
    // The map is null until the first set_bitvec and again after reset_all, so null has to be read
    // as "no bits set".
    const auto& bitvecs = m_chip->settings(m_id).m_bitvecs;
    return def != nullptr && def->is_direct() && bitvecs != nullptr && bitvecs->count(name) != 0;
}

// The definitions aren't consulted: an unset attribute and one unknown to the intent both give
// NULL_VALUE.
KSYM DBCM_INSTANCE::get_symbol(KSYM name) const {
    if (!is_valid()) return KSYM::NULL_VALUE;
    const auto& symbols = m_chip->settings(m_id).m_symbols;
    auto it = find_setting(symbols, name);
    return it == symbols.end() ? KSYM::NULL_VALUE : it->second;
}

KTL_BOOL_VECTOR DBCM_INSTANCE::get_bitvec(KSYM name) const {
    if (!is_valid()) return KTL_BOOL_VECTOR();
    const auto& bitvecs = m_chip->settings(m_id).m_bitvecs;
    if (bitvecs == nullptr) return KTL_BOOL_VECTOR();
    auto it = bitvecs->find(name);
    return it == bitvecs->end() ? KTL_BOOL_VECTOR() : it->second;
}

// Aligned to a cache line: the speed of its loop otherwise varies by about
// a tenth with where the linker happens to put it.
__attribute__((aligned(64))) bool DBCM_INSTANCE::set_symbol(KSYM name, KSYM value) {
    if (!is_valid()) return false;
    const DBCM_ATTRIBUTE_DEFINITION* def = m_intent->get_attribute_definition(name);
    // A name or value the definition refuses leaves the former setting in place; past this line
    // the value is stored, replacing any earlier one.
    if (def == nullptr || !def->accepts(value)) return false;
    store_setting(m_chip->settings(m_id).m_symbols, name, value, true);
    return true;
}

void DBCM_INSTANCE::reset_all() {
    if (!is_valid()) return;
    DBCM_CHIP::SETTINGS& s = m_chip->settings(m_id);
    s.m_symbols.clear();
    s.m_bitvecs.reset();
}

bool DBCM_INSTANCE::unset_symbol(KSYM name) {
    if (!is_valid()) return false;
    auto& symbols = m_chip->settings(m_id).m_symbols;
    // find_setting takes the list as const and so gives no iterator that erase could use; hence
    // the key test is repeated here.
    const auto it = lower_bound_of(symbols, name);
    if (it == symbols.end() || it->first != name) return false;
    symbols.erase(it);
    return true;
}

// Looks up the definition and passes it to the three-argument form, null included when the intent
// doesn't know the name.
bool DBCM_INSTANCE::set_symbol_if_valid_and_missing(KSYM name, KSYM value) {
    if (!is_valid()) return false;
    return set_symbol_if_valid_and_missing(name, value, m_intent->get_attribute_definition(name));
}

KSYM DBCM_INSTANCE::get_symbol_if_valid(KSYM name) const {
    if (!is_valid() || !m_intent->is_valid_attribute(name)) return KSYM::NULL_VALUE;
    return get_symbol(name);
}

// Runs over the intent's definitions, not the stored settings, so storing during the loop doesn't
// disturb it. Values go through set_symbol, so a default that its definition doesn't accept is not
// stored.
void DBCM_INSTANCE::populate_with_default_values(bool overwrite) {
    if (!is_valid()) return;
    for (const auto& [attribute, definition] : m_intent->get_attribute_definitions()) {
        if (!definition.is_custom()) continue;
        if (overwrite || !custom_attr_exists_and_set(attribute)) set_symbol(attribute, definition.get_default());
    }
}

bool DBCM_INSTANCE::set_bitvec(KSYM name, const KTL_BOOL_VECTOR& value) {
    if (!is_valid()) return false;
    const DBCM_ATTRIBUTE_DEFINITION* def = m_intent->get_attribute_definition(name);
    // The width must match exactly: 7 bits for an 8-bit attribute are refused, neither padded nor
    // cut, and the earlier bits stay.
    if (def == nullptr || !def->is_direct() || def->get_width() != value.size()) return false;
    auto& bitvecs = m_chip->settings(m_id).m_bitvecs;
    // Made on the first write, so an instance without direct settings carries only a null pointer.
    if (bitvecs == nullptr) bitvecs = std::make_unique<DBCM_CHIP::BITVEC_SETTINGS>();
    (*bitvecs)[name] = value;
    return true;
}

namespace {

// The outcome every DBCM_CONSTRA_SOLVER in the process reports, a pass until scripted otherwise.
// The mutex covers flag and text together, so a solve can't pair a new failure with an old text.
struct SOLVER_SCRIPT {
    std::mutex m_mutex;
    bool m_pass = true;
    std::string m_error;
};

SOLVER_SCRIPT& solver_script() {
    static SOLVER_SCRIPT s_script;
    return s_script;
}

}  // namespace

// Looks at neither the instance nor its settings. error is written only on failure; after a
// success it still holds what the caller had in it.
bool DBCM_CONSTRA_SOLVER::solve(const DBCM_INSTANCE& /*instance*/, std::string& error, bool /*verbose*/) {
    SOLVER_SCRIPT& script = solver_script();
    std::lock_guard<std::mutex> lock(script.m_mutex);
    if (!script.m_pass) error = script.m_error;
    return script.m_pass;
}

void DBCM_CONSTRA_SOLVER::script_success() {
    SOLVER_SCRIPT& script = solver_script();
    std::lock_guard<std::mutex> lock(script.m_mutex);
    script.m_pass = true;
    script.m_error.clear();
}

void DBCM_CONSTRA_SOLVER::script_failure(const std::string& error) {
    SOLVER_SCRIPT& script = solver_script();
    std::lock_guard<std::mutex> lock(script.m_mutex);
    script.m_pass = false;
    script.m_error = error;
}

// The caller owns the solver, but its answers come from the shared script, so scripting also
// affects solvers made earlier.
std::unique_ptr<DBCM_CONSTRA_SOLVER> constra_create_s3_solver(const DBCM_DEVICE* device) {
    if (device == nullptr) return nullptr;
    return std::make_unique<DBCM_CONSTRA_SOLVER>();
}

namespace {

struct RBC_SCRIPT {
    std::mutex m_mutex;
    std::map<KSYM, std::string> m_failures;  // by instance name
};

RBC_SCRIPT& rbc_script() {
    static RBC_SCRIPT s_script;
    return s_script;
}

}  // namespace

// A scripted failure is looked up before anything is written, so such a solve leaves the settings
// as they were. Only the name of the instance passed in is looked up; a failure scripted for a
// descendant doesn't stop the solve of its ancestor. On success error isn't touched.
bool DBCM_RBC_SOLVER::solve(DBCM_INSTANCE instance, std::string& error, std::ostream* trace) const {
    if (!instance.is_valid()) {
        error = "invalid instance";
        return false;
    }
    const DBCM_TREE* tree = instance.get_chip()->get_device()->get_tree();
    const KSYM name = tree->get_symbol(instance.get_id()).get_symbol();
    {
        RBC_SCRIPT& script = rbc_script();
        // Held only for the lookup; the walk over the subtree runs after the block has released
        // it.
        std::lock_guard<std::mutex> lock(script.m_mutex);
        const auto it = script.m_failures.find(name);
        if (it != script.m_failures.end()) {
            error = it->second;
            if (trace != nullptr) *trace << "solve " << name.cname() << ": failed\n";
            return false;
        }
    }
    // The instance, then its descendants, each completed with the defaults.
    std::vector<DBCM_INSTANCE> stack{instance};
    while (!stack.empty()) {
        DBCM_INSTANCE current = stack.back();
        stack.pop_back();
        const std::int32_t id = current.get_id();
        if (trace != nullptr) *trace << "complete " << tree->get_symbol(id).cname() << '\n';
        for (const auto& [attribute, definition] : current.get_intent()->get_attribute_definitions()) {
            // Only gaps are filled, so values set before the solve survive it, and a second solve
            // finds nothing more to change where the defaults were accepted.
            if (definition.is_custom() && !current.custom_attr_exists_and_set(attribute)) {
                current.set_symbol(attribute, definition.get_default());
            }
        }
        for (const std::int32_t child : tree->get_child_ids(id)) {
            DBCM_INSTANCE handle = current.get_child_instance(tree->get_symbol(child));
            // A child without a valid handle is left out together with everything below it.
            if (handle.is_valid()) stack.push_back(handle);
        }
    }
    if (trace != nullptr) *trace << "solve " << name.cname() << ": done\n";
    return true;
}

void DBCM_RBC_SOLVER::script_failure(KSYM name, const std::string& error) {
    RBC_SCRIPT& script = rbc_script();
    std::lock_guard<std::mutex> lock(script.m_mutex);
    // Scripting the same name again replaces its text; failures for other names stay until
    // clear_script.
    script.m_failures[name] = error;
}

void DBCM_RBC_SOLVER::clear_script() {
    RBC_SCRIPT& script = rbc_script();
    std::lock_guard<std::mutex> lock(script.m_mutex);
    script.m_failures.clear();
}

const DBCM_RBC_SOLVER* get_s3_rbc_solver(const DBCM_DEVICE* device) {
    // One static solver serves all devices, so the caller must not delete it.
    static const DBCM_RBC_SOLVER s_solver;
    return device == nullptr ? nullptr : &s_solver;
}

void constra_default_unset_attributes(DBCM_CHIP* chip, std::int32_t instance_id, std::ostream* trace) {
    const DBCM_TREE* tree = chip->get_device()->get_tree();
    // An id outside 0 to size - 1 returns quietly, but chip has already been dereferenced and must
    // not be null.
    if (instance_id < 0 || instance_id >= tree->size()) return;
    std::vector<std::int32_t> stack{instance_id};  // explicit: trees of user size
    while (!stack.empty()) {
        const std::int32_t id = stack.back();
        stack.pop_back();
        DBCM_INSTANCE instance = chip->get_instance(id);
        // Passing false keeps values already set. An invalid instance is skipped, yet it is still
        // traced and its children are still visited, unlike in DBCM_RBC_SOLVER::solve.
        if (instance.is_valid()) instance.populate_with_default_values(false);
        if (trace != nullptr) *trace << "default " << chip->get_device()->get_path_str(id, '/') << "\n";
        const std::vector<std::int32_t>& children = tree->get_child_ids(id);
        // Reversed so that children are popped, and traced, in the tree's order, each subtree
        // being finished before the next sibling starts.
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
}
