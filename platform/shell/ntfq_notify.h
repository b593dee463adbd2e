// The shell's notices to its windows: a sender broadcasts a notice number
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
