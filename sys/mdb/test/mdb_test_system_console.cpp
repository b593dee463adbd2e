// A stand-in system console for the plug-in's tests: writes its working
// folder and then its arguments, one a line, to the file named by
// MDB_TEST_CONSOLE_LOG (written beside it and renamed, so a reader sees it
// whole).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    const char* const log = std::getenv("MDB_TEST_CONSOLE_LOG");
    if (log == nullptr || *log == '\0') return 1;
    std::string const part = std::string(log) + ".part";
    {
        std::ofstream out(part, std::ios::trunc);
        out << std::filesystem::current_path().string() << '\n';
        for (int i = 1; i < argc; ++i) out << argv[i] << '\n';
        if (!out.flush()) return 1;
    }
    return std::rename(part.c_str(), log) == 0 ? 0 : 1;
}
