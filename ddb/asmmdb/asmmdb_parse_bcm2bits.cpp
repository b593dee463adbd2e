// The bcm2bits reader.
#include "ddb/asmmdb/asmmdb_parse_bcm2bits.h"

#include <algorithm>
#include <climits>

#include "ddb/asmmdb/asmmdb_check.h"
#include "ddb/asmmdb/asmmdb_name_convert.h"
#include "platform/gen/gen_string.h"

// Feeds a listener with the attributes and bits of each configured block, taken from a database
// interface rather than from the input stream. For each block, parse announces the attributes,
// then the bits, then for "cs_css" an extra option bit context, and last calls parse_a2b to
// describe how attribute values map to bit patterns. Flat names are used to query the database and
// hierarchical ones are passed to the listener, so names are converted back and forth throughout.
#define ASMMDB_SOURCE_UNIT "ddb/asmmdb/asmmdb_parse_bcm2bits"

using namespace ASMMDB_LISTENERS;

namespace {

// The pointers lead into the given strings, so that vector must outlive the result and stay
// unchanged. Callers keep it in a local variable for the length of the listener call.
std::vector<const char*> c_strings(const std::vector<std::string>& texts) {
    std::vector<const char*> out;
    out.reserve(texts.size());
    for (const std::string& text : texts) out.push_back(text.c_str());
    return out;
}

// Matches "lender" anywhere in the flat name, with case mattering.
bool is_lender(const std::string& flat) { return flat.find("lender") != std::string::npos; }

// The values an enumerated attribute is declared with: flat value names
// shortened to their last level, except for the lender attributes.
std::vector<std::string> values_of(const ASMMDB_BCM2BITS_PROXY::DB& db, const std::string& flat) {
    const std::vector<std::string>& values = db.m_db->get_value_names(flat);
    return is_lender(flat) ? values : db.m_convert->flat_to_hier_values(values);
}

// The index of a "cs_css" bit: the number after its first "[" read as a
// formatted stream reads it, which must be followed by more text.
long long option_index(const std::string& name) {
    const std::size_t open = name.find('[');
    // A name without "[" is read from its start. "x[12]" leaves "12]" and gives 12.
    const std::string text = open == std::string::npos ? name : name.substr(open + 1);
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    std::size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i++] - '0');
        ++digits;
        // Checked at each digit so the sum can't grow until it overflows. INT_MAX + 1 is let
        // through here because "-2147483648" needs it; the check after the loop rejects it when
        // positive.
        ASMMDB_CHECK(value <= INT_MAX + 1LL, "iss.good()");
    }
    if (negative) value = -value;
    // The number must not end the text: "x[12]" passes, while "x[12" and "x[]" fail.
    ASMMDB_CHECK(digits > 0 && i < text.size() && value >= INT_MIN && value <= INT_MAX, "iss.good()");
    return value;
}

}  // namespace

ASMMDB_PARSE_BCM2BITS::ASMMDB_PARSE_BCM2BITS(std::vector<std::string> blocks, std::string family, std::string device)
    : m_blocks(std::move(blocks)),
      m_manager(std::make_unique<BCM2BITS_FACTORY_MANAGER>()),
      m_family(std::move(family)),
      m_device(std::move(device)) {
    // Done once here, so that every block is looked up with the same form of family and device;
    // block names are used as given.
    stl_toupper(m_family);
    stl_toupper(m_device);
}

bool ASMMDB_PARSE_BCM2BITS::parse(ASMMDB_IPARSE_LISTENER<const char*>* listener, std::istream* stream,
                                  std::string* error) {
    for (const std::string& block : m_blocks) {
        ASMMDB_BCM2BITS_PROXY::DB db;
        db.m_block = block;
        db.m_db = m_manager->get_db_interface(block, m_family, m_device);
        ASMMDB_CHECK(db.m_db != nullptr, "db_interface != NULL");
        db.m_convert = asmmdb_get_name_convert();
        // The position in these two lists is the index the listener receives, so it counts from 0
        // anew for each block.
        db.m_attributes = db.m_convert->flat_to_hier_names(block, db.m_db->get_attribute_names());
        db.m_bits = db.m_convert->flat_to_hier_names(block, db.m_db->get_bit_names());

        listener->begin_context_bcm_attribute(block.c_str());
        for (std::size_t i = 0; i < db.m_attributes.size(); ++i) {
            const std::string& attribute = db.m_attributes[i];
            const std::string flat = db.m_convert->hier_to_flat_name(attribute);
            const int kind = db.m_db->get_attribute_type(flat);
            if (kind == 0) {
                // Kept in a named variable because c_strings() only points into it.
                const std::vector<std::string> values = values_of(db, flat);
                listener->add_bcm_attribute(attribute.c_str(), c_strings(values), int(i));
            } else if (kind == 1 || kind == 2) {
                listener->add_bcm_attribute(attribute.c_str(), db.m_db->get_bit_width(flat), int(i));
            } else {
                ASMMDB_FAIL("Illegal Usage");
            }
        }
        listener->end_context();

        const bool option_block = block == "cs_css";
        listener->begin_context_bcm_bit(block.c_str());
        for (std::size_t j = 0; j < db.m_bits.size(); ++j) listener->add_bcm_bit(db.m_bits[j].c_str(), int(j));
        listener->end_context();

        if (option_block && !db.m_bits.empty()) {
            // Start values that any real index replaces. They would give a meaningless width for
            // an empty list, which the condition above rules out.
            long long low = LLONG_MAX, high = LLONG_MIN;
            for (const std::string& bit : db.m_bits) {
                const long long index = option_index(bit);
                low = std::min(low, index);
                high = std::max(high, index);
            }
            // Computed in long long, as the distance between two int indexes may not fit an int.
            const long long width = high - low + 1;
            ASMMDB_CHECK(width <= INT_MAX, "iss.good()");
            if (width > 0) {
                // The context needs the width up front, so the bits are walked twice: first for
                // the range, then to place them. Indexes 4 to 7 give width 4 and positions 0 to 3.
                listener->begin_context_rba_bit(OPTION, "cs_css", std::vector<std::pair<int, int>>{{0, int(width)}});
                // The bit of index n takes position n - m, inside 0 to w - 1.
                for (const std::string& bit : db.m_bits)
                    listener->add_rba_cff_bit(OPTION, "cs_css", "unknown", bit.c_str(), int(option_index(bit) - low), 0,
                                              false);
                listener->end_context();
            }
        }
        parse_a2b(*db.m_self, listener, stream, error);
    }
    return true;
}

// Sends one a2b section for the block: each attribute with its bits first, then its values. The
// stream and error arguments are not used.
void ASMMDB_PARSE_BCM2BITS::parse_a2b(const ASMMDB_BCM2BITS_PROXY::DB& db,
                                      ASMMDB_IPARSE_LISTENER<const char*>* listener, std::istream*, std::string*) {
    listener->a2b_begin(db.m_block.c_str());
    for (const std::string& attribute : db.m_attributes) {
        const std::string flat = db.m_convert->hier_to_flat_name(attribute);
        const std::vector<std::string> bits =
            db.m_convert->flat_to_hier_names(db.m_block, db.m_db->get_attribute_bit_names(flat));
        listener->a2b_add_attribute(attribute.c_str(), c_strings(bits));
        const int kind = db.m_db->get_attribute_type(flat);
        if (kind == 0) {
            const bool lender = is_lender(flat);
            const std::vector<std::string>& declared = db.m_db->get_value_names(flat);
            std::vector<IASMMDB::BIT_VALUE> pattern;
            for (const std::string& value : values_of(db, flat)) {
                // Values of ordinary attributes were shortened by values_of(), so they are turned
                // back into flat names for the lookup. Lender values were never shortened, so a
                // declared one is used as it stands.
                std::string flat_value = db.m_convert->hier_to_flat_value(attribute, value);
                if (lender && std::find(declared.begin(), declared.end(), value) != declared.end()) flat_value = value;
                // One buffer serves all the values, so it must be emptied before each or the
                // patterns would run together.
                pattern.clear();
                for (std::uint32_t code : db.m_db->get_value_bit_codes(flat, flat_value)) {
                    // The code is used as an index into m_bit_values, so it must be 0 to 4.
                    ASMMDB_CHECK(code <= 4, "code <= 4");
                    pattern.push_back(IASMMDB::BIT_VALUE(db.m_bit_values[code]));
                }
                listener->a2b_add_value_custom(attribute.c_str(), value.c_str(), pattern);
            }
        } else if (kind == 1) {
            // A direct attribute has no named values: the listener gets its width and bit indexes
            // instead of a pattern per value.
            listener->a2b_add_value_direct(attribute.c_str(), db.m_db->get_bit_width(flat),
                                           db.m_db->get_direct_bit_indexes(flat));
        } else {
            ASMMDB_FAIL("Should not reach here");
        }
    }
    listener->a2b_end();
}

// The caller owns the returned parser and has to delete it. The block list is copied, so the
// caller's vector need not outlive the call.
ASMMDB_IPARSE* ASMMDB_PARSE_BCM2BITS_FACTORY::create_parser_bcm2bits(std::string family, std::string device,
                                                                     const std::vector<std::string>& blocks) {
    return new ASMMDB_PARSE_BCM2BITS(blocks, std::move(family), std::move(device));
}
