// The assembler's description readers from a user's program, through the
// module's public headers alone: reads a functional RBA file and prints one
// line per event its reader delivers (the debug printer over the names the
// adapter interns).
//
//     asmmdb_read_example <functional.rba>
//
// Exit 0 when the file was read; 1 when it was not, the read error posted on
// the standard error; 2 on a wrong command line.
#include <iostream>
#include <memory>

#include "ddb/asmmdb/asmmdb.h"
#include "ddb/asmmdb/asmmdb_parse_rba.h"
#include "platform/msg/msg_read_error.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: asmmdb_read_example <functional.rba>\n";
        return 2;
    }
    std::unique_ptr<ASMMDB_ISYMBOLS> symbols(db_asmm_create_symbols());
    ASMMDB_LISTENERS::ASMMDB_PARSE_DEBUG<ASMMDB_SYMBOL> printer(std::cout, symbols.get());
    ASMMDB_LISTENERS::ASMMDB_PARSE_CSTR_TO_SYM adapter(*symbols, &printer);

    ASMMDB_PARSE_RBA_FACTORY readers;
    std::unique_ptr<ASMMDB_IPARSE> reader(readers.create_parser_rba_functional());
    ASMMDB_PARSE_CONTROL control;
    control.add_file_source("functional rba", argv[1], reader.get());
    control.set_parse_listener(&adapter);
    try {
        control.execute();
    } catch (const MSG_READ_ERROR_EXCEPTION&) {
        return 1;  // the control has posted why
    }
    return 0;
}
