// DCALC_NETLIST_PARSER: the store, reader and writer of the library's record
// text.
//
// Model
// -----
// Every line of the text is one record: a keyword, then comma-separated
// fields. The store files the records by keyword; it knows no keyword itself,
// each user fixes its own keywords and checks the fields it reads.
// - Keywords are ordered byte-wise and are case-sensitive.
// - Within a keyword, records keep the order in which they were added;
//   nothing is merged, replaced or removed. A record may have no field.
// - The store owns copies of all texts.
// - Every record keeps the number of the line it was read from (1 for the
//   first line; 0 for a record added by code), so that a user of the store
//   can name the line of a record it refuses (get_lines).
//
// Text form
// ---------
// A line ends at a line feed (the last one may lack it; a carriage return or
// a NUL byte read from a file is an ordinary character). A file is read only
// when it is a regular file, and a line may hold at most 1 MiB. "#" starts a comment
// to the end of the line. Spaces (' ' only) are stripped from both ends of
// what is left. The line is split at
// every comma and empty pieces are dropped; fields keep their inner spaces.
// The first piece is the keyword. A line with no piece is skipped. There is
// no quoting: a field holds no comma, "#" or line feed and is never empty.
//
// Writing walks the keywords in byte order and each keyword's records in
// insertion order, one line "KEYWORD,field,field" each, so a written text
// reads back to the same store as long as every field obeys the text form.
//
//     DCALC_NETLIST_PARSER records;
//     records.push_line("MODULE", {"lab", "3"});
//     records.dump_to_file("lab.txt");
//     DCALC_NETLIST_PARSER read;
//     read.parse_file("lab.txt");                            // refused: the read error, thrown
//     for (const auto& fields : read.get_data("MODULE")) ...; // {"lab", "3"}
//     read.get_lines("MODULE");                              // {1}
//
// A store is used by one thread at a time.
#pragma once

#include <iosfwd>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ddb/dcalc/dcalc_fwd.h"

class DCALC_NETLIST_PARSER {
  public:
    using RECORD = std::vector<std::string>;
    using RECORDS = std::vector<RECORD>;

    // Reads the file to its end, adding its records; true. A file it cannot
    // read to its end adds nothing and is the read error (dcalc_read_failed,
    // thrown): one that cannot be opened or is no regular file (a folder, a
    // FIFO, a device) at line 0 with "can't open file: <path>: <why>", a line
    // longer than 1 MiB or a failed read at its line.
    bool parse_file(const std::string& path);
    // Reads from the stream's position to its end, adding its records; true.
    bool parse_stream(std::istream& in);
    // Splits one line (comment already cut, spaces stripped) at commas and
    // files the record under its first piece; null, empty or only commas adds
    // nothing.
    void push_unparsed_line(const char* line);
    // Appends a record of exactly these fields.
    void push_line(const std::string& keyword, const RECORD& fields);
    void push_line(const std::string& keyword, RECORD&& fields);

    // The records of the keyword in the order added (empty when none); valid
    // until the store changes.
    std::span<const RECORD> get_data(std::string_view keyword) const;
    // The line of each record of get_data(keyword), in the same order.
    std::span<const int> get_lines(std::string_view keyword) const;

    bool dump_to_stream(std::ostream& out) const;
    // Creates (truncates) the file and writes every record; false when it
    // cannot be opened, written or closed, with the system's reason in
    // `failure` when given (DCALC_OUTPUT_FILE).
    bool dump_to_file(const std::string& path, std::string* failure = nullptr) const;
    // "DCALC Netlist info:" and every record as "\t<line>", as debug lines of level 2.
    bool dump_to_debug() const;

  private:
    struct FILED {
        RECORDS m_records;
        std::vector<int> m_lines;  // the line of each record
    };
    // Cuts the comment and the spaces at both ends of one line of text and
    // files what is left.
    void add_text_line(std::string_view line, int line_number);
    void split_line(std::string_view text, int line_number);
    void file_record(const std::string& keyword, RECORD&& fields, int line_number);
    // Appends every record of `other`, which is left empty.
    void append(DCALC_NETLIST_PARSER&& other);

    std::map<std::string, FILED, std::less<>> m_records;
};
