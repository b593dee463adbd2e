// The shell's archive manager and in-process flow layer (see
// afm_archive_manager.h).
#include "platform/shell/afm_archive_manager.h"

#include "platform/shell/kui_frame.h"

#include <fstream>

namespace {

// Keeps one archive manager and a few switches that decide how it and the flow calls answer.
// Contents set by a caller are moved into the manager, which then looks subsets up by id and hands
// out pointers into its own storage. A flow request is turned into one line of text and recorded,
// and the preset answer is returned.
bool s_available = true;
int s_flow_answer = 0;
bool s_flow_writes_target = false;

AFM_ARCHIVE_MANAGER& afm_manager() {
    static AFM_ARCHIVE_MANAGER s_manager;
    return s_manager;
}

// {"a", "b"} gives "[a,b]" and no words give "[]".
std::string afm_join(std::vector<std::string> const& words) {
    std::string text;
    for (std::string const& word : words) text += (text.empty() ? "" : ",") + word;
    return "[" + text + "]";
}

}  // namespace

std::vector<AFM_FILE_SUBSET*> AFM_FILE_SET::get_file_subsets() const {
    std::vector<AFM_FILE_SUBSET*> subsets;
    // Ids are resolved on each call, so a set may name a subset that the manager lacks; it is left
    // out without an error.
    for (std::string const& id : m_subset_ids)
        if (AFM_FILE_SUBSET* subset = afm_manager().get_file_subset(id)) subsets.push_back(subset);
    return subsets;
}

// Availability gates this accessor alone: contents can be set while the manager is reported as
// missing.
AFM_ARCHIVE_MANAGER* AFM_ARCHIVE_MANAGER::get_instance() { return s_available ? &afm_manager() : nullptr; }

AFM_FILE_SUBSET* AFM_ARCHIVE_MANAGER::get_file_subset(std::string const& id) const {
    // With duplicate ids the first subset in the contents' order wins.
    for (AFM_FILE_SUBSET* subset : m_subset_pointers)
        if (subset->get_id() == id) return subset;
    return nullptr;
}

bool AFM_ARCHIVE_MANAGER::get_files_to_archive(AFM_FILE_SUBSET const* subset, std::vector<std::string>& files) const {
    if (subset == nullptr || subset->get_files().empty()) return false;
    // Appending lets a caller collect several subsets in one list; a file named by two of them
    // appears twice.
    files.insert(files.end(), subset->get_files().begin(), subset->get_files().end());
    return true;
}

bool AFM_ARCHIVE_MANAGER::is_velmora_map_required(std::vector<AFM_FILE_SUBSET*> const& subsets) const {
    for (AFM_FILE_SUBSET const* subset : subsets)
        if (subset != nullptr && subset->needs_velmora_map()) return true;
    return false;
}

void AFM_ARCHIVE_MANAGER::set_contents(std::vector<AFM_FILE_SET> sets, std::vector<AFM_FILE_SUBSET> subsets) {
    m_sets = std::move(sets);
    m_subsets = std::move(subsets);
    m_set_pointers.clear();
    m_subset_pointers.clear();
    // The pointers aim at the vectors' elements, so they are taken only after both moves. Anything
    // that later grows or reorders m_sets or m_subsets must rebuild them.
    for (AFM_FILE_SET& set : m_sets) m_set_pointers.push_back(&set);
    for (AFM_FILE_SUBSET& subset : m_subsets) m_subset_pointers.push_back(&subset);
}

void afm_set_archive_contents(std::vector<AFM_FILE_SET> sets, std::vector<AFM_FILE_SUBSET> subsets) {
    afm_manager().set_contents(std::move(sets), std::move(subsets));
}

void afm_set_archive_manager_available(bool available) { s_available = available; }

int flow_execute(std::string const& app_name, std::string const& target, std::vector<std::string> const& strings,
                 std::vector<bool> const* bools, bool flag, int number1, int number2) {
    std::vector<std::string> bool_words;
    if (bools != nullptr)
        for (bool const b : *bools) bool_words.push_back(b ? "1" : "0");
    // Strings {"a", "b"}, null bools, a true flag and the numbers 1 and 2 end the line with "[a,b]
    // null 1 1 2". An empty bool list is recorded as "[]", apart from null.
    kui_record_request("flow_execute " + app_name + " " + target + " " + afm_join(strings) + " " +
                       (bools != nullptr ? afm_join(bool_words) : std::string("null")) + " " + (flag ? "1" : "0") +
                       " " + std::to_string(number1) + " " + std::to_string(number2));
    // Opening for output truncates, so an existing target is emptied, whatever answer is returned.
    if (s_flow_writes_target) std::ofstream(target, std::ios::binary).flush();
    return s_flow_answer;
}

namespace {
// Independent of flow_execute, which neither reads nor sets it.
bool s_flow_active = false;
}  // namespace

bool flow_is_active() { return s_flow_active; }

void fstr_set_flow_active_for_test(bool active) { s_flow_active = active; }

void fstr_set_flow_execute_answer(int answer, bool writes_target) {
    s_flow_answer = answer;
    s_flow_writes_target = writes_target;
}
