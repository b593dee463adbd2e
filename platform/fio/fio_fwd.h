// Forward declarations of the file layer stand-in (platform/fio).
#pragma once

class FIO_PATH;
class FIO_FILE_SYSTEM;
struct FIO_STATUS;
