// The graphical shell's frame windows and frame manager, as the dialogs of
// the project plug-in use them.
//
// The shell's frame manager opens files and creates new documents in frame
// windows; a frame window starts the shell's flows. In this host there is
// no shell behind them: each request is recorded, in order, for the tests
// and the host program to read, and answered as the test said.
//
//     KUI_FRAME_MGR* frames = KUI_FRAME_MGR::get_frame_mgr();   // null when the test took it away
//     frames->open_file(QString::fromLocal8Bit(name.c_str()), false, false, true);
//
// GUI thread only.
#pragma once

#include "platform/fio/fio_file_types.h"

#include <QString>

class QMdiSubWindow;

#include <string>
#include <vector>

// Every request recorded since the last clear, in order, one text each:
// "open_file <name> 0 0 1", "create_new 190 0 0", "start_flow 33 <argument> 1 0 1".
std::vector<std::string> kui_recorded_requests();
void kui_clear_recorded_requests();
// Records one request (the shell's services of kui_app.h and afcq_util.h too).
void kui_record_request(std::string request);

// A frame window of the shell.
class KUI_FRAME_WND {
  public:
    KUI_FRAME_WND() = default;
    explicit KUI_FRAME_WND(QString file_name) : m_file_name(std::move(file_name)) {}
    virtual ~KUI_FRAME_WND() = default;

    QString const& get_file_name() const { return m_file_name; }
    // Starts flow `flow` with `argument` and returns at once (recorded).
    void start_flow(int flow, QString const& argument, bool flag1, bool flag2, bool flag3);
    // The window's state flags (2: a window that activates itself).
    int get_state_flags() const { return m_state_flags; }
    void set_state_flags(int flags) { m_state_flags = flags; }
    // Brings `window` to the front (recorded "activate_widget <its file name>").
    void activate_widget(KUI_FRAME_WND* window);
    // Brings this window's MDI sub-window `sub` forward inside `main_frame`
    // (recorded "activate_mdi_window <main's file name> <this file name> <1 when sub>").
    void activate_mdi_window(KUI_FRAME_WND* main_frame, QMdiSubWindow* sub);

  private:
    QString m_file_name;
    int m_state_flags = 0;
};

// One kind of document the frame manager makes: its flags (2: offered for
// new files) and its file type (0: none).
struct KUI_FRAME_INFO {
    int flags = 0;
    FIO_FILE_TYPE file_type = 0;
};
inline constexpr int KUI_FRAME_INFO_NEW_FILE = 2;

// The shell's frame manager.
class KUI_FRAME_MGR {
  public:
    // The process's frame manager; null after set_available_for_test(false).
    static KUI_FRAME_MGR* get_frame_mgr();
    static void set_available_for_test(bool available);

    // Opens `file_name` in a frame window (recorded); true.
    bool open_file(QString const& file_name, bool flag1, bool flag2, bool flag3);
    // Creates a new document of file type `file_type` (recorded); true.
    bool create_new(int file_type, bool flag1, bool flag2);
    // The kinds, in the manager's order: get_frame_info_order(0) up to
    // get_size() - 1; null outside.
    int get_size() const;
    KUI_FRAME_INFO* get_frame_info_order(int index);
    // Creates a new document of `kind` (recorded "create_new_kind <index>
    // <file type> <flag1> <flag2>").
    bool create_new(KUI_FRAME_INFO* kind, bool flag1, bool flag2);
    // Test API: the kinds from now on (the default list: 29, 30, 36 and 37
    // offered, 226 not offered, a kind without file type).
    void set_kinds_for_test(std::vector<KUI_FRAME_INFO> kinds);

  private:
    std::vector<KUI_FRAME_INFO> m_kinds = {{2, 29}, {2, 30}, {2, 36}, {2, 37}, {0, 226}, {2, 0}};
};
