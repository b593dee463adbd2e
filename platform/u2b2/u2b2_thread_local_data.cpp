// The translation core's per-thread data (see u2b2_thread_local_data.h).
#include "platform/u2b2/u2b2_thread_local_data.h"

namespace {
thread_local U2B2_THREAD_LOCAL_DATA* t_data = nullptr;
}  // namespace

U2B2_THREAD_LOCAL_DATA* u2b2_get_thread_local_data() { return t_data; }

void u2b2_set_thread_local_data(U2B2_THREAD_LOCAL_DATA* data) { t_data = data; }
