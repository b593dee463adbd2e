// The dump request's text file: opening with a head, closing with a tail.
#include "platform/dump/dump.h"

bool text_prologue(const CDB_DUMP_STRUCT* request, std::ofstream& file, std::ios::openmode mode) {
    if (request == nullptr || request->m_text_file_name.empty()) return false;
    if (file.is_open()) file.close();
    file.open(request->m_text_file_name, mode | std::ios::out);
    if (!file.is_open()) return false;
    file << "/* BEGIN DUMP */\n";
    return true;
}

void text_epilogue(std::ofstream& file) {
    if (!file.is_open()) return;
    file << "/* END DUMP */\n";
    file.flush();
}
