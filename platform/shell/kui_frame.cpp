// The shell's frame windows and frame manager (see kui_frame.h).
#include "platform/shell/kui_frame.h"

#include "platform/mem/mem_initializer.h"

#include <atomic>

namespace {

MEM_INITIALIZER s_mem_initializer("SHELL");

std::vector<std::string>& kui_requests() {
    static std::vector<std::string> s_requests;
    return s_requests;
}

std::atomic<bool> s_frame_mgr_available{true};

const char* kui_flag(bool flag) { return flag ? "1" : "0"; }

}  // namespace

std::vector<std::string> kui_recorded_requests() { return kui_requests(); }
void kui_clear_recorded_requests() { kui_requests().clear(); }
void kui_record_request(std::string request) { kui_requests().push_back(std::move(request)); }

void KUI_FRAME_WND::start_flow(int flow, QString const& argument, bool flag1, bool flag2, bool flag3) {
    kui_requests().push_back("start_flow " + std::to_string(flow) + " " + argument.toStdString() + " " +
                             kui_flag(flag1) + " " + kui_flag(flag2) + " " + kui_flag(flag3));
}

void KUI_FRAME_WND::activate_widget(KUI_FRAME_WND* window) {
    kui_requests().push_back("activate_widget " + (window != nullptr ? window->get_file_name().toStdString() : ""));
}

void KUI_FRAME_WND::activate_mdi_window(KUI_FRAME_WND* main_frame, QMdiSubWindow* sub) {
    kui_requests().push_back("activate_mdi_window " +
                             (main_frame != nullptr ? main_frame->get_file_name().toStdString() : "") + " " +
                             m_file_name.toStdString() + " " + kui_flag(sub != nullptr));
}

KUI_FRAME_MGR* KUI_FRAME_MGR::get_frame_mgr() {
    static KUI_FRAME_MGR s_frame_mgr;
    return s_frame_mgr_available.load() ? &s_frame_mgr : nullptr;
}

void KUI_FRAME_MGR::set_available_for_test(bool available) { s_frame_mgr_available.store(available); }

bool KUI_FRAME_MGR::open_file(QString const& file_name, bool flag1, bool flag2, bool flag3) {
    kui_requests().push_back("open_file " + file_name.toStdString() + " " + kui_flag(flag1) + " " + kui_flag(flag2) +
                             " " + kui_flag(flag3));
    return true;
}

bool KUI_FRAME_MGR::create_new(int file_type, bool flag1, bool flag2) {
    kui_requests().push_back("create_new " + std::to_string(file_type) + " " + kui_flag(flag1) + " " + kui_flag(flag2));
    return true;
}

int KUI_FRAME_MGR::get_size() const { return static_cast<int>(m_kinds.size()); }

KUI_FRAME_INFO* KUI_FRAME_MGR::get_frame_info_order(int index) {
    return index >= 0 && index < get_size() ? &m_kinds[static_cast<size_t>(index)] : nullptr;
}

bool KUI_FRAME_MGR::create_new(KUI_FRAME_INFO* kind, bool flag1, bool flag2) {
    long const index = kind != nullptr && kind >= m_kinds.data() && kind < m_kinds.data() + m_kinds.size()
                           ? static_cast<long>(kind - m_kinds.data())
                           : -1;
    kui_requests().push_back("create_new_kind " + std::to_string(index) + " " +
                             std::to_string(kind != nullptr ? kind->file_type : 0) + " " + kui_flag(flag1) + " " +
                             kui_flag(flag2));
    return true;
}

void KUI_FRAME_MGR::set_kinds_for_test(std::vector<KUI_FRAME_INFO> kinds) { m_kinds = std::move(kinds); }
