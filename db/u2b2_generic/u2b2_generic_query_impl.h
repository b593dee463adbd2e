// The five questions the translator asks of one map's mapping database:
//
//   query_attribute        the setting that realises a parameter value at a location
//   query_port             the configuration port one bit of an atom port maps to
//   query_register         the register one bit of an atom port maps to
//   query_blocks           the block paths of a top-level block
//   query_unused_settings  the settings that turn a top block's unused locations off
//
// QUERY_IMPL_IOSS answers by lookups in a DATABASE_IMPL_IOSS and hands out
// pointers into it, valid while the database lives. QUERY_IMPL_CDFI answers
// from selects on a DATABASE_IMPL_CDFI's SQLite copy, filling what the tables
// leave out by fixed inference rules; its answers live in thread-local slots,
// one per operation, shared by every SQLite-form query object of the thread
// and valid until the same operation answers again in that thread. Null is
// no answer. Contradicting tables and required mappings that are absent are
// internal errors; `skip_missing` turns missing parameter and port rows into
// no answer.
//
//     const FULL_BCM_SETTING* s = query->query_attribute(db, top, "X1Y1", param, "UINT", value);
//     if (s != nullptr) apply(*s);
//
// The SQLite form prepares its selects anew on every call; nothing is kept
// between calls. No lock is taken.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "db/u2b2_generic/u2b2_generic_database_impl.h"
#include "platform/ksym/ksym.h"
#include "platform/ksym/ksym_path.h"
#include "platform/u2b2/u2b2_port_map_type.h"

namespace U2B2_GENERIC {

// The register a port bit maps to (the answer of query_register).
class REGISTER_INFO {
  public:
    std::uint32_t register_map_type = 0;  // 1 or 2
    PATH_AND_NAME register_name;
    std::string sta_name;
    std::string data_clk_port_accessor;
    std::uint32_t data_clk_port_index = 0;
    PATH_AND_NAME data_clk_register_name;
};

using UNUSED_SETTINGS = std::map<std::string, std::vector<FULL_BCM_SETTING>>;

class QUERY {
  public:
    explicit QUERY(bool skip_missing) : m_skip_missing(skip_missing) {}
    virtual ~QUERY() = default;
    QUERY(const QUERY&) = delete;
    QUERY& operator=(const QUERY&) = delete;

    // `atom_param_value` is not changed.
    virtual const FULL_BCM_SETTING* query_attribute(const DATABASE* db, const KSYM& top_block,
                                                    const std::string& blc_path, const KSYM& atom_param,
                                                    const std::string& atom_param_type,
                                                    std::string& atom_param_value) = 0;
    virtual const PATH_AND_NAME* query_port(const DATABASE* db, const KSYM& top_block, const std::string& blc_path,
                                            const KSYM& atom_port, std::uint16_t index,
                                            U2B2_PORT_MAP_TYPE_ENUM type) = 0;
    virtual const REGISTER_INFO* query_register(const DATABASE* db, const KSYM& top_block, const std::string& blc_path,
                                                const KSYM& atom_port, std::uint16_t index) = 0;
    virtual const std::vector<KSYM_PATH>* query_blocks(const DATABASE* db, const KSYM& top_block) = 0;
    virtual const UNUSED_SETTINGS* query_unused_settings(const DATABASE* db, const KSYM& top_block) = 0;

    bool skip_missing() const { return m_skip_missing; }

  protected:
    bool m_skip_missing;
};

class QUERY_IMPL_IOSS final : public QUERY {
  public:
    using QUERY::QUERY;
    const FULL_BCM_SETTING* query_attribute(const DATABASE* db, const KSYM& top_block, const std::string& blc_path,
                                            const KSYM& atom_param, const std::string& atom_param_type,
                                            std::string& atom_param_value) override;
    const PATH_AND_NAME* query_port(const DATABASE* db, const KSYM& top_block, const std::string& blc_path,
                                    const KSYM& atom_port, std::uint16_t index, U2B2_PORT_MAP_TYPE_ENUM type) override;
    // The archive form holds no register maps: never an answer.
    const REGISTER_INFO* query_register(const DATABASE* db, const KSYM& top_block, const std::string& blc_path,
                                        const KSYM& atom_port, std::uint16_t index) override;
    const std::vector<KSYM_PATH>* query_blocks(const DATABASE* db, const KSYM& top_block) override;
    const UNUSED_SETTINGS* query_unused_settings(const DATABASE* db, const KSYM& top_block) override;
};

class QUERY_IMPL_CDFI final : public QUERY {
  public:
    using PARAM_ROW = std::tuple<std::string, std::string, std::string, std::string, std::string>;
    using PORT_ROW = std::tuple<unsigned, bool, std::string>;
    using REGISTER_ROW = std::tuple<unsigned, unsigned, std::string, std::string, std::string, unsigned, std::string>;
    using BCM_BLC_ROW = std::tuple<KSYM_PATH, std::string>;

    using QUERY::QUERY;
    const FULL_BCM_SETTING* query_attribute(const DATABASE* db, const KSYM& top_block, const std::string& blc_path,
                                            const KSYM& atom_param, const std::string& atom_param_type,
                                            std::string& atom_param_value) override;
    // Timing port maps only: another kind is an internal error.
    const PATH_AND_NAME* query_port(const DATABASE* db, const KSYM& top_block, const std::string& blc_path,
                                    const KSYM& atom_port, std::uint16_t index, U2B2_PORT_MAP_TYPE_ENUM type) override;
    const REGISTER_INFO* query_register(const DATABASE* db, const KSYM& top_block, const std::string& blc_path,
                                        const KSYM& atom_port, std::uint16_t index) override;
    const std::vector<KSYM_PATH>* query_blocks(const DATABASE* db, const KSYM& top_block) override;
    const UNUSED_SETTINGS* query_unused_settings(const DATABASE* db, const KSYM& top_block) override;

    // The selects; each appends its rows, in the order SQLite returns them.
    void find_param_mappings_by_name(const DATABASE_IMPL_CDFI* db, const KSYM& atom_param,
                                     std::vector<PARAM_ROW>& out) const;
    void find_port_mappings_by_name(const DATABASE_IMPL_CDFI* db, const KSYM& atom_port,
                                    std::vector<PORT_ROW>& out) const;
    void find_register_info_by_name(const DATABASE_IMPL_CDFI* db, const KSYM& atom_port,
                                    std::vector<REGISTER_ROW>& out) const;
    void find_bcm_blc(const DATABASE_IMPL_CDFI* db, const KSYM& top_block, std::vector<BCM_BLC_ROW>& out) const;
    // The single block path of the BLC path; none or several is an internal error.
    KSYM_PATH find_bcm_path(const DATABASE_IMPL_CDFI* db, const KSYM& top_block, const std::string& blc_path) const;
};

}  // namespace U2B2_GENERIC
