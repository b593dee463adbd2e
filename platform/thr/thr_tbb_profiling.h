// TBB's profiling header, read with Qt's keyword macro `emit` set aside.
//
// TBB names members `emit` (tbb/profiling.h, which every TBB header
// includes), and a Qt program that includes <QObject> before one of the
// installed headers has `emit` defined as a macro that expands to nothing.
// An installed header includes this one before its first TBB header: the
// profiling header is then read here, without the macro, and its include
// guard keeps the later TBB headers from reading it again.
//
//     #include "platform/thr/thr_tbb_profiling.h"
//     #include <tbb/parallel_for.h>
#pragma once

#pragma push_macro("emit")
#undef emit
#include <tbb/profiling.h>
#pragma pop_macro("emit")
