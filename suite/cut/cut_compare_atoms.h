// Atom comparison: whether two or more atoms are alike parameter by
// parameter. A subclass narrows the comparison by answering false for the
// parameters (or input ports) that may differ; the base lets every one take
// part.
//
//     class MY_COMPARATOR : public CUT_COMPARE_ATOMS { ... is_valid_for_compare overrides ... };
//     if (comparator.are_atoms_equivalent(atoms, CUT_COMPARE_CHECK_SETTINGS, nullptr)) ...
//
// A settings comparison reads every parameter of the current parameter
// accessor (cga_current_interface) that takes part for the first atom's type:
// the atoms are equivalent when each such parameter is absent on all of them
// or present with one value on all of them, and the subclass's own check
// (are_atoms_equivalent_custom) agrees.
//
// Header-only: it reads atoms, so the core platform library does not link
// the atom netlist.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_node.h"
#include "platform/cga/cga_interface.h"
#include "platform/dev/dbs_translator.h"

class CUT_MSGR;

// What a port comparison looks at.
enum CUT_COMPARE_CHECK_TYPE : int { CUT_COMPARE_CHECK_CONNECTIVITY = 0, CUT_COMPARE_CHECK_SETTINGS = 1 };

class CUT_COMPARE_ATOMS {
  public:
    // `debug_setting` names the on/off setting of the comparison's debug
    // lines; the texts head the lines of a report (null: none).
    CUT_COMPARE_ATOMS(const char* debug_setting, const char* text1, const char* text2, const char* text3,
                      const char* text4, const char* text5)
        : m_debug_setting(debug_setting != nullptr ? debug_setting : "") {
        for (const char* text : {text1, text2, text3, text4, text5}) m_texts.emplace_back(text != nullptr ? text : "");
    }
    virtual ~CUT_COMPARE_ATOMS() = default;

    virtual bool is_valid_for_compare(CDB_ATOM_TYPE, CGA_BITVEC_DATA_ENUM) { return true; }
    virtual bool is_valid_for_compare(CDB_ATOM_TYPE, CGA_BOOL_DATA_ENUM) { return true; }
    virtual bool is_valid_for_compare(CDB_ATOM_TYPE, CGA_ENUM_DATA_ENUM) { return true; }
    virtual bool is_valid_for_compare(CDB_ATOM_TYPE, CGA_INT_DATA_ENUM) { return true; }
    virtual bool is_valid_for_compare(CDB_ATOM_TYPE, CGA_STRING_DATA_ENUM) { return true; }
    virtual bool is_valid_for_compare(CDB_ATOM_TYPE, CGA_TIME_DATA_ENUM) { return true; }
    virtual bool is_valid_for_compare(CDB_ATOM_TYPE, CGA_UINT_DATA_ENUM) { return true; }
    virtual bool is_valid_for_compare(CDB_ATOM_TYPE, CGA_FLAG_DATA_ENUM) { return true; }
    virtual bool is_valid_for_compare(CDB_ATOM_TYPE, CGA_HDBID_DATA_ENUM) { return true; }
    virtual bool is_valid_for_compare(CDB_ATOM_TYPE, DB_INPUT_PORT_TYPE, unsigned short, CUT_COMPARE_CHECK_TYPE) {
        return true;
    }
    virtual bool are_atoms_equivalent_custom(std::vector<CDB_ATOM_NODE*>&, CUT_MSGR*) { return true; }

    // Whether the atoms are alike for the check (see above); fewer than two
    // atoms are. `msgr` receives no report here and may be null.
    bool are_atoms_equivalent(std::vector<CDB_ATOM_NODE*>& atoms, CUT_COMPARE_CHECK_TYPE check, CUT_MSGR* msgr) {
        if (atoms.size() < 2) return true;
        if (check == CUT_COMPARE_CHECK_SETTINGS) {
            const CGA_INTERFACE* cga = cga_current_interface();
            if (cga == nullptr) return false;
            const auto same_bits = [](const KTL_BOOL_VECTOR& a, const KTL_BOOL_VECTOR& b) {
                if (a.size() != b.size()) return false;
                for (std::uint32_t i = 0; i < a.size(); ++i) {
                    if (a.test(i) != b.test(i)) return false;
                }
                return true;
            };
            const bool alike =
                same_kind<CGA_ENUM_DATA_ENUM, KTL_ENUM_BASE>(
                    atoms, CGA_DETAIL::DATA_KIND::ENUM,
                    [&](const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id, KTL_ENUM_BASE* value) {
                        return cga->get_enum_data(atom, id, value);
                    },
                    [](const KTL_ENUM_BASE& a, const KTL_ENUM_BASE& b) { return a.get_value() == b.get_value(); }) &&
                same_kind<CGA_BITVEC_DATA_ENUM, KTL_BOOL_VECTOR>(
                    atoms, CGA_DETAIL::DATA_KIND::BITVEC,
                    [&](const CDB_ATOM_NODE* atom, CGA_BITVEC_DATA_ENUM id, KTL_BOOL_VECTOR* value) {
                        return cga->get_bitvec_data(atom, id, value);
                    },
                    same_bits) &&
                same_kind<CGA_UINT_DATA_ENUM, unsigned>(
                    atoms, CGA_DETAIL::DATA_KIND::UINT,
                    [&](const CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM id, unsigned* value) {
                        return cga->get_uint_data(atom, id, value);
                    },
                    [](unsigned a, unsigned b) { return a == b; }) &&
                same_kind<CGA_BOOL_DATA_ENUM, bool>(
                    atoms, CGA_DETAIL::DATA_KIND::BOOL,
                    [&](const CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM id, bool* value) {
                        return cga->get_bool_data(atom, id, value);
                    },
                    [](bool a, bool b) { return a == b; }) &&
                same_kind<CGA_INT_DATA_ENUM, int>(
                    atoms, CGA_DETAIL::DATA_KIND::INT,
                    [&](const CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM id, int* value) {
                        return cga->get_int_data(atom, id, value);
                    },
                    [](int a, int b) { return a == b; }) &&
                same_kind<CGA_STRING_DATA_ENUM, std::string>(
                    atoms, CGA_DETAIL::DATA_KIND::STRING,
                    [&](const CDB_ATOM_NODE* atom, CGA_STRING_DATA_ENUM id, std::string* value) {
                        return cga->get_string_data(atom, id, value);
                    },
                    [](const std::string& a, const std::string& b) { return a == b; }) &&
                same_kind<CGA_FLAG_DATA_ENUM, KTL_BOOL_VECTOR>(
                    atoms, CGA_DETAIL::DATA_KIND::FLAG,
                    [&](const CDB_ATOM_NODE* atom, CGA_FLAG_DATA_ENUM id, KTL_BOOL_VECTOR* value) {
                        return cga->get_flag_data(atom, id, value);
                    },
                    same_bits) &&
                same_kind<CGA_HDBID_DATA_ENUM, unsigned>(
                    atoms, CGA_DETAIL::DATA_KIND::HDBID,
                    [&](const CDB_ATOM_NODE* atom, CGA_HDBID_DATA_ENUM id, unsigned* value) {
                        return cga->get_hdbid_data(atom, id, value);
                    },
                    [](unsigned a, unsigned b) { return a == b; }) &&
                same_kind<CGA_TIME_DATA_ENUM, BIG_TIME>(
                    atoms, CGA_DETAIL::DATA_KIND::TIME,
                    [&](const CDB_ATOM_NODE* atom, CGA_TIME_DATA_ENUM id, BIG_TIME* value) {
                        return cga->get_time_data(atom, id, value);
                    },
                    [](const BIG_TIME& a, const BIG_TIME& b) { return a == b; });
            if (!alike) return false;
        }
        return are_atoms_equivalent_custom(atoms, msgr);
    }

    const std::string& get_debug_setting() const { return m_debug_setting; }

  protected:
    DBS_TRANSLATOR m_translator;

  private:
    // Every parameter of one kind that takes part: absent everywhere, or
    // present everywhere with the first atom's value.
    template <typename ID, typename VALUE, typename READ, typename SAME>
    bool same_kind(const std::vector<CDB_ATOM_NODE*>& atoms, CGA_DETAIL::DATA_KIND kind, READ&& read, SAME&& same) {
        const CDB_ATOM_TYPE type = atoms.front()->get_atom_type();
        for (const CGA_DETAIL::ANY_ROW& row : CGA_DETAIL::s_rows) {
            if (row.m_kind != kind) continue;
            const ID id = static_cast<ID>(row.m_value);
            if (!is_valid_for_compare(type, id)) continue;
            VALUE first{};
            const bool first_has = read(atoms.front(), id, &first);
            for (std::size_t i = 1; i < atoms.size(); ++i) {
                VALUE value{};
                const bool has = read(atoms[i], id, &value);
                if (has != first_has || (has && !same(first, value))) return false;
            }
        }
        return true;
    }

  private:
    std::string m_debug_setting;
    std::vector<std::string> m_texts;
};
