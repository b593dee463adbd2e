// Forward declarations of the thread and loading layer: its opaque handles.
#pragma once

struct THR_MUTEX;
struct THR_RW_SEMAPHORE;
struct THR_THREAD;
struct THR_DRL_LIBRARY;
