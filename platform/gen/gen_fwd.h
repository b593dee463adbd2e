// Forward declarations of the general helpers stand-in (platform/gen).
#pragma once

class GEN_PROFILE_BINS;
class GEN_PROFILE_BIN_SCOPE;
struct GEN_PROFILE_BIN_RECORD;
class GEN_STOPWATCH;
struct GEN_NUMBER_RULES;
enum class GEN_NUMBER_STATUS;
template <class T>
struct GEN_NUMBER;
