// Plain value types of the waveform and table models, shared by the delay
// calculation and the libraries that store its models.
//
//   KSPC_WAVE_POINT    one sample of a waveform: a time and a value
//   KSPC_DELAY_SLEW    a delay and a slew
//   KSPC_SCALE_FACTOR  four factors, one per (min/max, rise/fall)
//   KSPC_PI_MODEL      a driving-point pi model: c2 at the driving point, then
//                      r, then c1 behind r
//   KSPC_PI_MODEL_PAIR a rise model and a fall model
//
// The types carry no units of their own: each caller says which it uses (the
// delay calculation keeps pi models in pF and kOhm, its clients in F and Ohm).
#pragma once

struct KSPC_WAVE_POINT {
    float time = 0.0f;
    float value = 0.0f;
    bool operator==(const KSPC_WAVE_POINT&) const = default;
};

struct KSPC_DELAY_SLEW {
    float delay = 0.0f;
    float slew = 0.0f;
    bool operator==(const KSPC_DELAY_SLEW&) const = default;
};

struct KSPC_SCALE_FACTOR {
    double max_rise = 1.0;
    double min_rise = 1.0;
    double max_fall = 1.0;
    double min_fall = 1.0;
    bool operator==(const KSPC_SCALE_FACTOR&) const = default;
};

// The capacitance seen at the driving point is c2; c1 hangs behind the
// resistance r. A net whose r is 0 is the single capacitance c1 + c2.
struct KSPC_PI_MODEL {
    float c1 = 0.0f;
    float c2 = 0.0f;
    float r = 0.0f;
    bool operator==(const KSPC_PI_MODEL&) const = default;
};

struct KSPC_PI_MODEL_PAIR {
    KSPC_PI_MODEL rise;
    KSPC_PI_MODEL fall;
    bool operator==(const KSPC_PI_MODEL_PAIR&) const = default;
};
