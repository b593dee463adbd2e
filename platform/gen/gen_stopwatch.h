// GEN_STOPWATCH: a wall-clock stopwatch of the general utilities.
//
// A stopwatch runs from its construction or its last `start()`. Reading it
// never stops it. A lap is the time since the previous lap (or since the start
// for the first one); taking a lap text starts the next lap.
//
//     GEN_STOPWATCH watch;
//     watch.start();
//     ...
//     msg_vdebug_impl(2, "Done generating aggregate data: %s", watch.lap_str().c_str());
//
// The lap text reads "<lap> s (total <total> s)" with three decimals, for
// example "0.125 s (total 2.500 s)". Times come from the steady clock.
#pragma once

#include <chrono>
#include <string>

#include "platform/gen/gen_fwd.h"

class GEN_STOPWATCH {
  public:
    GEN_STOPWATCH() { start(); }

    // (Re)starts the stopwatch and its lap.
    void start();
    // Seconds since the start.
    double elapsed_seconds() const;
    // Seconds since the previous lap (or the start); starts the next lap.
    double lap_seconds();
    // The lap's text (see above); starts the next lap.
    std::string lap_str();

  private:
    using CLOCK = std::chrono::steady_clock;
    CLOCK::time_point m_start;
    CLOCK::time_point m_lap_start;
};
