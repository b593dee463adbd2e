// Forward declarations of the memory service stand-in (platform/mem).
#pragma once

class MEM_INITIALIZER;
