// The translation core's per-thread data: what the configuration
// translators running on a thread translate, today the current chip (the
// configuration-model instances being set).
//
// The core sets it on each of its worker threads before it calls a module
// and clears it after; a test sets it on its own thread:
//
//     U2B2_THREAD_LOCAL_DATA data{&chip};
//     u2b2_set_thread_local_data(&data);
//     DBCM_CHIP* current = u2b2_get_thread_local_data()->m_chip;
//     u2b2_set_thread_local_data(nullptr);
//
// The data is not owned; another thread never sees it.
#pragma once

class DBCM_CHIP;

struct U2B2_THREAD_LOCAL_DATA {
    DBCM_CHIP* m_chip = nullptr;
};

// This thread's data; null until it is set on this thread.
U2B2_THREAD_LOCAL_DATA* u2b2_get_thread_local_data();
// Makes `data` (not owned; null: none) this thread's data.
void u2b2_set_thread_local_data(U2B2_THREAD_LOCAL_DATA* data);
