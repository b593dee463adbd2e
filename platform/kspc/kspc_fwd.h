// Forward declarations of the waveform and table models.
#pragma once

struct KSPC_WAVE_POINT;
struct KSPC_DELAY_SLEW;
struct KSPC_SCALE_FACTOR;
struct KSPC_PI_MODEL;
struct KSPC_PI_MODEL_PAIR;
class KSPC_WAVEFORM;
class KSPC_NLDM_TABLE;
