// The parse locator: the option walk, the completeness check and the text form.
#include "ddb/asmmdb/asmmdb_parse_locator.h"

#include <iostream>
#include <memory>
#include <sstream>

#include "ddb/asmmdb/asmmdb_check.h"
#include "platform/mem/mem_initializer.h"

// Turns one option string into the inputs and switches of a run. A create function builds the
// locator and hands the string to initialize, which splits it at white space into m_tokens and
// walks them with m_cursor. Each option word is looked up in m_options, and its handler takes the
// words it needs through value or values, which move that same cursor. What is left in m_pending
// after the walk decides whether a needed option is missing.
#define ASMMDB_SOURCE_UNIT "ddb/asmmdb/asmmdb_parse_locator"

namespace {
MEM_INITIALIZER s_mem_initializer("ASMMDB");

// Tests the first two characters only: "-1" and "-" can be values, while a bare "--" counts as an
// option.
bool is_option(const std::string& token) { return token.compare(0, 2, "--") == 0; }

// The values "a" and "b" under the name x print as x = { a, b} and an empty list prints as x = {
// }.
void print_list(std::ostream& os, const char* name, const std::vector<std::string>& values) {
    os << name << " = { ";
    for (std::size_t i = 0; i < values.size(); ++i) os << (i == 0 ? "" : ", ") << values[i];
    os << "}\n";
}
}  // namespace

void ASMMDB_PARSE_LOCATOR::initialize(std::string options) {
    using P = ASMMDB_PARSE_LOCATOR;
    struct ROW {
        const char* name;
        HANDLER handler;
        bool required;
        FAMILY family;
    };
    // The family column matters only for a required row. An option of another family is still
    // accepted and stored, it is just not asked for.
    static const ROW k_TABLE[] = {
        {"--device", &P::parse_device, true, FAMILY_ANY},
        {"--family", &P::parse_family, true, FAMILY_ANY},
        {"--devprog_json", &P::parse_devprog_json, true, FAMILY_OLDER},
        {"--bcm2bits_blocks", &P::parse_bcm2bits_blocks, true, FAMILY_ANY},
        {"--functional_rbas", &P::parse_functional_rbas, true, FAMILY_OLDER},
        {"--block_rba", &P::parse_block_rba, true, FAMILY_OLDER},
        {"--attributes_xml", &P::parse_attributes_xml, true, FAMILY_OLDER},
        {"--borrow_rba", &P::parse_borrow_rba, true, FAMILY_OLDER},
        {"--interblock_rbas", &P::parse_interblock_rba, true, FAMILY_OLDER},
        {"--asmm_ddb", &P::parse_asmm_ddb, false, FAMILY_ANY},
        {"--asmm_bin", &P::parse_asmm_bin, false, FAMILY_ANY},
        {"--dbcm_ddb", &P::parse_dbcm_ddb, true, FAMILY_ANY},
        {"--icd_device_name", &P::parse_icd_device_name, true, FAMILY_ANY},
        {"--icd_version", &P::parse_icd_version, true, FAMILY_ANY},
        {"--block_bits_info", &P::parse_block_bits_info, true, FAMILY_NEWER},
        {"--lsm", &P::parse_lsm, true, FAMILY_NEWER},
        {"--sof_description", &P::parse_sof_description, true, FAMILY_NEWER},
        {"--swizzle", &P::parse_swizzle, false, FAMILY_NEWER},
        {"--debug", &P::parse_debug, false, FAMILY_NEWER},
    };
    m_cursor = 0;
    for (const ROW& row : k_TABLE) {
        m_options[row.name] = std::make_tuple(row.handler, row.required, row.family);
        m_pending.insert(row.name);
    }
    std::istringstream words(options);
    for (std::string word; words >> word;) m_tokens.push_back(word);

    while (std::size_t(m_cursor) < m_tokens.size()) {
        const std::string token = m_tokens[std::size_t(m_cursor)];
        if (!is_option(token)) {
            std::cerr << "Unknown Token:" << token << "\n";
            ASMMDB_FAIL("Illegal Usage");
        }
        auto const option = m_options.find(token);
        if (option == m_options.end()) {
            std::cerr << "Unknown Option:" << token << "\n";
            ASMMDB_FAIL("Illegal Usage");
        }
        // The cursor must stand behind the option word before the handler runs, because value and
        // values read from the cursor on. A second word after a one-value option comes back to
        // this loop and ends as an unknown token.
        ++m_cursor;
        (this->*std::get<0>(option->second))();
        // An option given twice runs its handler twice and the later value stays, except for the
        // two output options, which output refuses.
        m_pending.erase(token);
    }

    std::vector<std::string> missing;
    // Runs after the whole walk because --family may be the last option. Without --family the name
    // is empty and counts as older, so --family is listed together with the older options that
    // were not given.
    for (const std::string& name : m_pending) {
        const auto& [handler, required, family] = m_options[name];
        if (required && (family == FAMILY_ANY || family == (is_newer_family() ? FAMILY_NEWER : FAMILY_OLDER)))
            missing.push_back(name);
    }
    if (!missing.empty()) {
        for (const std::string& name : missing) std::cerr << name << " ";
        std::cerr << "\n";
        for (const std::string& name : missing) std::cerr << "Missing: " << name << "\n";
        std::cerr << std::flush;
        ASMMDB_FAIL("Illegal Usage");
    }
}

std::string ASMMDB_PARSE_LOCATOR::value() {
    const bool present = std::size_t(m_cursor) < m_tokens.size() && !is_option(m_tokens[std::size_t(m_cursor)]);
    ASMMDB_CHECK(present, "arg != NULL");
    return m_tokens[std::size_t(m_cursor++)];
}

// The list may be empty, and the option still counts as given.
std::vector<std::string> ASMMDB_PARSE_LOCATOR::values() {
    std::vector<std::string> list;
    while (std::size_t(m_cursor) < m_tokens.size() && !is_option(m_tokens[std::size_t(m_cursor)]))
        list.push_back(m_tokens[std::size_t(m_cursor++)]);
    return list;
}

void ASMMDB_PARSE_LOCATOR::output(OUTPUT_TYPE type, std::string& target) {
    // Both output options come through here, so the second one is refused even when it repeats the
    // first.
    if (m_output_type != OUTPUT_NONE) {
        std::cerr << "Only write to either ddb or binary file\n";
        ASMMDB_FAIL("Illegal Usage");
    }
    target = value();
    m_output_type = type;
}

std::ostream& ASMMDB_PARSE_LOCATOR::print(std::ostream& os) const {
    os << "{\n";
    os << "device = " << m_device << "\n";
    os << "family = " << m_family << "\n";
    os << "bcm2bits_blocks = { ";
    for (const std::string& block : m_bcm2bits_blocks) os << block << " ";
    os << "}\n";
    // Only the inputs of the given family are printed.
    if (!is_newer_family()) {
        os << "devprog_json = " << m_devprog_json << "\n";
        print_list(os, "functional_rbas", m_functional_rbas);
        os << "block_rba = " << m_block_rba << "\n";
        os << "attributes_xml = " << m_attributes_xml << "\n";
        os << "borrow_rba = " << m_borrow_rba << "\n";
        print_list(os, "interblock_rbas", m_interblock_rbas);
    } else {
        os << "sof_description = " << m_sof_description << "\n";
        os << "swizzle = " << m_swizzle << "\n";
        print_list(os, "block_bits_info", m_block_bits_information);
        os << "lsm = " << m_lsm << "\n";
    }
    os << "asmm_ddb = " << m_asmm_ddb << "\n";
    os << "asmm_bin = " << m_asmm_bin << "\n";
    os << "dbcm_ddb = " << m_dbcm_ddb << "\n";
    os << "icd_device_name = " << m_icd_device_name << "\n";
    os << "icd_version = " << m_icd_version << "\n";
    return os << "}\n";
}

std::ostream& operator<<(std::ostream& os, const ASMMDB_IPARSE_LOCATOR& locator) {
    // The cast is unchecked, so the locator must be an ASMMDB_PARSE_LOCATOR.
    return static_cast<const ASMMDB_PARSE_LOCATOR&>(locator).print(os);
}

ASMMDB_IPARSE_LOCATOR* db_asmm_create_parse_locator(int argc, const char* const* argv) {
    std::string options;
    // Starts behind the program name. The joined text is split again at white space, so an
    // argument that holds blanks becomes several words.
    for (int i = 1; i < argc; ++i) options += std::string(argv[i]) + " ";
    return db_asmm_create_parse_locator(options);
}

ASMMDB_IPARSE_LOCATOR* db_asmm_create_parse_locator(const std::string& options) {
    auto locator = std::make_unique<ASMMDB_PARSE_LOCATOR>();
    locator->initialize(options);
    return locator.release();
}
