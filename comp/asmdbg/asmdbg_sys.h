// What every unit of the assembler debug flows shares: the internal-error
// check with the library's module tag, and the load-time registrations each
// unit makes (its memory-accounting scope and the pin-property symbol table).
//
//     namespace { ASMDBG_UNIT_REGISTRATION const s_registration("ASMDBG"); }
//     ASMDBG_CHECK(netlist != nullptr, "atom_netlist != NULL", "comp/asmdbg/asmdbg_main");
#pragma once

#include "platform/ksym/ksym.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_internal_error.h"

#include <vector>

#define ASMDBG_CHECK(condition, text, unit)                                               \
    do {                                                                                  \
        if (!(condition)) MSG_INTERNAL_ERROR::report((text), "ASMDBG", (unit), __LINE__); \
    } while (0)

// The pin-property symbol table: the namespace "Properties" with twelve
// symbols, then a namespace per symbol with its own symbols, all interned
// in this order. Interning is idempotent, so each unit registers it again.
struct ASMDBG_PIN_PROPERTY_SYMBOLS {
    ASMDBG_PIN_PROPERTY_SYMBOLS() {
        struct ROW {
            const char* m_property;
            std::vector<const char*> m_members;
        };
        static const ROW s_rows[] = {
            {"adc_noise_tolerant_non_user", {"user_pin_type", "non_user_pin_type"}},
            {"adc_noise_tolerant_user", {"user_pin_type"}},
            {"adc_pin_coupling_factor", {"io_std_internal_name", "current_strength", "termination", "property"}},
            {"adc_pin_type", {"pin_aux"}},
            {"lvds_pkg_properties", {"property"}},
            {"lvds_ii_and_ti_rise", {"io_std", "drive_strength", "termination", "slew_rate", "property"}},
            {"lvds_max_ssn_total", {"property", "iobank"}},
            {"lvds_rx_fvid_factor", {"vid", "property"}},
            {"lvds_rx_sw_pre", {"slew_rate"}},
            {"lvds_rx_sw_ssn_nor", {"iobank", "property"}},
            {"lvds_rx_sw_xtalk_nor", {"slew_rate"}},
            {"lvds_tx_tj_nor", {"iobank", "property"}},
        };
        m_properties = KSYM::use_namespace("Properties");
        for (ROW const& row : s_rows) m_symbols.push_back(KSYM::use(m_properties, row.m_property));
        for (size_t i = 0; i < std::size(s_rows); ++i) {
            KSYM const ns = KSYM::use_namespace(m_symbols[i].cname());
            m_namespaces.push_back(ns);
            for (const char* member : s_rows[i].m_members) m_members.push_back(KSYM::use(ns, member));
        }
    }
    KSYM m_properties;
    std::vector<KSYM> m_symbols;
    std::vector<KSYM> m_namespaces;
    std::vector<KSYM> m_members;
};

// One unit's load-time registrations.
struct ASMDBG_UNIT_REGISTRATION {
    explicit ASMDBG_UNIT_REGISTRATION(const char* module_tag) : m_memory(module_tag) {}
    MEM_INITIALIZER m_memory;
    ASMDBG_PIN_PROPERTY_SYMBOLS m_symbols;
};
