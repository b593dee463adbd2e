// Conversion between the two spellings of configuration-attribute names.
//
// The configuration model names an attribute hierarchically: instance and
// attribute names separated by "/", bus indexes in brackets (a[3]/b). The
// bit-mapping tables name it flat, in one identifier-like word: "__" between
// path levels and "_" around an index (a_3___b). Values are written plainly
// in the configuration model and, in the flat tables, as upper-case words
// carrying their attribute's path (A__B__FAST).
//
// One process-wide converter exists; it has no state beyond the flag of the
// workaround banner printed for the auxiliary bottom blocks.
//
//     const ASMMDB_ITYPE_NAME_CONVERT& convert = *asmmdb_get_name_convert();
//     convert.hier_to_flat_name("a[2]/b");            // "a_2___b"
//     convert.flat_to_hier_name("io_aux_bot", "a_2___b");   // "a[2]/b"
//     convert.hier_to_flat_value("x/y", "Fast");      // "X__FAST"
#pragma once

#include <string>
#include <vector>

class ASMMDB_ITYPE_NAME_CONVERT {
  public:
    virtual ~ASMMDB_ITYPE_NAME_CONVERT() = default;
    virtual std::string hier_to_flat_name(const std::string& name) const = 0;
    virtual std::string flat_to_hier_name(const std::string& block_type, const std::string& flat) const = 0;
    virtual std::vector<std::string> flat_to_hier_names(const std::string& block_type,
                                                        const std::vector<std::string>& flats) const = 0;
    virtual std::string hier_to_flat_value(const std::string& name, const std::string& value) const = 0;
    virtual std::string flat_to_hier_value(const std::string& value) const = 0;
    virtual std::vector<std::string> flat_to_hier_values(const std::vector<std::string>& values) const = 0;
};

class ASMMDB_TYPE_NAME_CONVERT : public ASMMDB_ITYPE_NAME_CONVERT {
  public:
    // Brackets after the last "/" are kept: a/b[3]/c[1] gives a__b_3___c[1].
    std::string hier_to_flat_name(const std::string& name) const override;
    // "__" becomes "/" (a third "_" before it stays on the left); only the
    // block types "hssi_aux_bot" and "io_aux_bot" get their index brackets back.
    std::string flat_to_hier_name(const std::string& block_type, const std::string& flat) const override;
    std::vector<std::string> flat_to_hier_names(const std::string& block_type,
                                                const std::vector<std::string>& flats) const override;
    // The on/off words stay as they are; any other value gets the upper-cased
    // path of its attribute's parent in front.
    std::string hier_to_flat_value(const std::string& name, const std::string& value) const override;
    // The text after the last "__"; the case stays.
    std::string flat_to_hier_value(const std::string& value) const override;
    std::vector<std::string> flat_to_hier_values(const std::vector<std::string>& values) const override;
};

// The process-wide converter, built on first use.
const ASMMDB_ITYPE_NAME_CONVERT* asmmdb_get_name_convert();
