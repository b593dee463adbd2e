// The shell's notifications: named messages (looked up once by name,
// ntfq_get_message) that the shell sends to every live notification target
// (NTFQ_NOTIFY_TARGET). A target class declares a map of (message id,
// handler) entries ending with an empty entry, chained to its base's map;
// a message goes to the first handler for its id, walking from the target's
// own map to the bases'.
//
//     class MY_DLG : public QDialog, public NTFQ_NOTIFY_TARGET {
//         const NTFQ_NOTIFY_MAP* get_notify_map() const override { return &s_map; }
//         bool on_close(unsigned long, bool) { close(); return true; }
//     };
//     // entries: {ntfq_get_message("NTFQ_MSG_POST_NOTIFY_PROJECT_CLOSE"),
//     //            &ntfq_member_handler<MY_DLG, &MY_DLG::on_close>}, ..., {0, nullptr}
//
// The shell sends in the GUI thread; ntfq_send_message_for_test does so for
// tests. Message names are interned: the same name gives the same id in
// every library, ids start at 1.
//
// Besides, the shell's numbered notices to its windows: a sender broadcasts a notice number
// with an argument, and every window that listens refreshes itself.
//
// There are no listening windows here: each broadcast is recorded with the
// frame manager's requests (kui_recorded_requests, kui_frame.h) as
// "ntfq_broadcast_notify <notice> <argument>".
//
//     ntfq_broadcast_notify(NTFQ_MSG_ACF_ASSIGNMENTS_CHANGED, 0);
//
// GUI thread only.
#pragma once

enum NTFQ_MSG_ENUM : int {
    // The project's assignments changed (a revision was added or removed).
    NTFQ_MSG_ACF_ASSIGNMENTS_CHANGED = 3,
};

void ntfq_broadcast_notify(int notice, int argument);

class NTFQ_NOTIFY_TARGET;

// A handler gets the target it was found for; ntfq_member_handler makes one
// of a member function of the target's own class.
using NTFQ_NOTIFY_HANDLER = bool (*)(NTFQ_NOTIFY_TARGET* target, unsigned long param, bool flag);

struct NTFQ_NOTIFY_MAP_ENTRY {
    unsigned long m_message_id;
    NTFQ_NOTIFY_HANDLER m_handler;
};

struct NTFQ_NOTIFY_MAP {
    const NTFQ_NOTIFY_MAP* m_base_map;
    const NTFQ_NOTIFY_MAP_ENTRY* m_entries;  // ends with an entry of id 0
};

class NTFQ_NOTIFY_TARGET {
  public:
    NTFQ_NOTIFY_TARGET();
    virtual ~NTFQ_NOTIFY_TARGET();
    NTFQ_NOTIFY_TARGET(const NTFQ_NOTIFY_TARGET&) = delete;
    NTFQ_NOTIFY_TARGET& operator=(const NTFQ_NOTIFY_TARGET&) = delete;

    virtual const NTFQ_NOTIFY_MAP* get_notify_map() const;
    static const NTFQ_NOTIFY_MAP* get_base_notify_map();

    // Runs the handler of `message_id`; false when the map has none.
    bool notify(unsigned long message_id, unsigned long param, bool flag);

  private:
    static const NTFQ_NOTIFY_MAP_ENTRY s_entries[];
    static const NTFQ_NOTIFY_MAP s_notify_map;
};

// The handler that runs member `M` of the target, a `T`:
//     {id, &ntfq_member_handler<MY_DLG, &MY_DLG::on_close>}
template <class T, bool (T::*M)(unsigned long, bool)>
bool ntfq_member_handler(NTFQ_NOTIFY_TARGET* target, unsigned long param, bool flag) {
    return (static_cast<T*>(target)->*M)(param, flag);
}

// The id of the message `name` (interned; 0 for a null or empty name).
unsigned long ntfq_get_message(const char* name);

// Test API: sends message `name` to every live target, in order of creation;
// how many handled it.
int ntfq_send_message_for_test(const char* name, unsigned long param = 0, bool flag = false);
