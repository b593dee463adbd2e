// The configuration-translation driver's data of the calling thread
// (stand-in): the chip being translated. Null until the driver (or a test)
// sets it for the thread.
//
//     U2B2_THREAD_LOCAL_DATA data{&chip};
//     u2b2_set_thread_local_data(&data);
//     u2b2_get_thread_local_data()->m_chip;     // &chip
//     u2b2_set_thread_local_data(nullptr);
#pragma once

class DBCM_CHIP;

struct U2B2_THREAD_LOCAL_DATA {
    DBCM_CHIP* m_chip = nullptr;
};

// The calling thread's data (not owned); null when none is set.
U2B2_THREAD_LOCAL_DATA* u2b2_get_thread_local_data();
void u2b2_set_thread_local_data(U2B2_THREAD_LOCAL_DATA* data);
