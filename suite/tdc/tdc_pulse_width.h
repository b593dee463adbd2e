// The clock pulse-width requirement of a hyper-register (the atom's
// pulse-width parameter, id 72). The values 0 to 2 are the three pulse
// widths of a pulse generator; 3 is what a register used as a latch needs.
// A register clocked through a delay chain names the chain's delay instead:
// TDC_PULSE_WIDTH_1, _2 and _3 (1, 2 and 4) are its three nominal delays.
#pragma once

enum TDC_PULSE_WIDTH_ENUM : int {
    TDC_PULSE_WIDTH_SHORT = 0,
    TDC_PULSE_WIDTH_MEDIUM = 1,
    TDC_PULSE_WIDTH_LONG = 2,
    TDC_PULSE_WIDTH_LATCH = 3,
    TDC_PULSE_WIDTH_1 = 1,
    TDC_PULSE_WIDTH_2 = 2,
    TDC_PULSE_WIDTH_3 = 4,
};

// The value's name for messages ("SHORT", "MEDIUM", "LONG", "LATCH",
// "WIDTH_3"); "UNKNOWN" for any other value.
inline const char* tdc_pulse_width_name(TDC_PULSE_WIDTH_ENUM width) {
    switch (width) {
        case TDC_PULSE_WIDTH_SHORT:
            return "SHORT";
        case TDC_PULSE_WIDTH_MEDIUM:
            return "MEDIUM";
        case TDC_PULSE_WIDTH_LONG:
            return "LONG";
        case TDC_PULSE_WIDTH_LATCH:
            return "LATCH";
        case TDC_PULSE_WIDTH_3:
            return "WIDTH_3";
    }
    return "UNKNOWN";
}
