// The JD common clock translator: the clock helper that the JD spine and
// periphery-to-core modules embed by value (and the BR creators use for port
// mapping). It holds the die's routing graph and placement information (not
// owned; null until initialize_serial_data) and the BCM symbols FALSE and
// TRUE, and offers the power helpers that every clock element's translation
// uses:
//
//     CLK_JD_COMMON_TRANSLATOR common;
//     common.initialize_serial_data();          // binds the current device's die
//     DBCM_INSTANCE gate = chip->get_instance(id);
//     common.powerdown(gate);                   // idle first ...
//     common.powerup(gate);                     // ... powered up once in use
//
// powerup / powerdown write what the instance's definition has: powermode_dc
// = POWERUP / POWERDOWN, and powerdown_mode = FALSE / TRUE where that value
// is legal for it, else POWER_UP / POWER_DOWN. An instance with neither
// attribute is left as it is. Copying the object copies two pointers and two
// symbols; after set-up no operation changes it.
//
// Port mapping ties a clock atom's terminal to the block port its routing
// reaches: from the routing element of the atom's own port, the walk stays
// in top-level graph 1 of the configuration's routing store and asks the
// routing graph for the BLC port name of the element at its end (an input:
// the top of the routing feeding it, mapped at most once; an output: every
// BLC sink of the tree it drives, in post order). Unconnected inputs,
// outputs without fanout and elements the routing-id cache lacks map
// nothing.
//
//     common.port_map_atom(*node, port_map_db, config, chip, true);   // top-level maps
//
// The clock-element translations (clock burst, divider, gate, row clock mux
// and 5:1 mux) decide from the configuration's atoms or the routing whether
// an element is used, then power it up and set its selects, or power it
// down with its idle values.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "db/u2b2_clk/u2b2_clk_ksym_auto.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/ksym/ksym.h"

class CDB_ATOM_NODE;  // named by the netlist's nodes
#include "suite/u2b2/u2b2_netlist.h"

class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;
class DYGR_PLACE_INFO;
class DYGR_ROUTE_INFO;
class U2B2_CONFIG;
class U2B2_PORT_MAP_DB;

class CLK_JD_COMMON_TRANSLATOR {
  public:
    CLK_JD_COMMON_TRANSLATOR();

    // Binds the current device's routing graph and placement information
    // where not yet bound; missing ones are internal errors
    // ("m_route_info && m_route_info->is_data_loaded()",
    // "m_place_info && m_place_info->is_data_loaded()").
    void initialize_serial_data();
    const DYGR_ROUTE_INFO* get_route_info() const { return m_route_info; }
    const DYGR_PLACE_INFO* get_place_info() const { return m_place_info; }

    // The definitions of the attributes the clock elements' translations
    // write, per intent, found once for a translation that writes many
    // instances of a few intents, with the answers to whether they take the
    // values last written (kept in a small table by intent, a later intent
    // taking an earlier one's place). It lives for one translation: the
    // intents must outlive it.
    class DEFINITIONS {
      public:
        enum ATTRIBUTE : int { POWERMODE_DC, POWERDOWN_MODE, SEL, CLKGATE_DFT, CLKGATE_CFG, COUNT };
        // Sets attribute `attribute` (named `name`) of `instance` as
        // DBCM_INSTANCE::set_symbol does.
        bool set(DBCM_INSTANCE& instance, ATTRIBUTE attribute, KSYM name, KSYM value) {
            const DBCM_INTENT* intent = instance.get_intent();
            return intent != nullptr && entry(intent).accepts(attribute, value) &&
                   instance.set_accepted_symbol(name, value);
        }
        // Writes `instance`'s power: powermode_dc = `dc` where the intent
        // takes it, and where the intent has powerdown_mode, `legal` if it
        // takes that, else `fallback` if it takes that. One look-up of the
        // intent's entry for the whole write.
        void write_power(DBCM_INSTANCE& instance, KSYM dc, KSYM legal, KSYM fallback) {
            const DBCM_INTENT* intent = instance.get_intent();
            if (intent == nullptr) return;  // no instance: nothing to write
            ENTRY& e = entry(intent);
            if (e.accepts(POWERMODE_DC, dc)) instance.set_accepted_symbol(U2B2_CLK_SYMBOLS::BCM::powermode_dc, dc);
            if (e.m_definitions[POWERDOWN_MODE] != nullptr) {
                const KSYM mode = e.accepts(POWERDOWN_MODE, legal) ? legal : fallback;
                if (e.accepts(POWERDOWN_MODE, mode)) {
                    instance.set_accepted_symbol(U2B2_CLK_SYMBOLS::BCM::powerdown_mode, mode);
                }
            }
        }

      private:
        // An intent's definitions, and per attribute the last two values
        // asked about with the answers.
        struct ENTRY {
            const DBCM_INTENT* m_intent = nullptr;
            std::array<const DBCM_ATTRIBUTE_DEFINITION*, COUNT> m_definitions;  // set with m_intent
            struct CHECKED {
                KSYM m_values[2];
                bool m_accepted[2];
                std::uint8_t m_next;
            };
            std::array<CHECKED, COUNT> m_checked;

            bool accepts(ATTRIBUTE attribute, KSYM value) {
                CHECKED& c = m_checked[attribute];
                if (c.m_values[0] == value) return c.m_accepted[0];
                if (c.m_values[1] == value) return c.m_accepted[1];
                return check(attribute, value);
            }
            bool check(ATTRIBUTE attribute, KSYM value);
        };
        ENTRY& entry(const DBCM_INTENT* intent) {
            ENTRY& e = m_entries[(reinterpret_cast<std::uintptr_t>(intent) * 0x9E3779B97F4A7C15ull) >> 60];
            if (e.m_intent != intent) fill(e, intent);
            return e;
        }
        static void fill(ENTRY& entry, const DBCM_INTENT* intent);
        std::array<ENTRY, 16> m_entries;
    };

    void powerup(DBCM_INSTANCE& instance) const;
    void powerdown(DBCM_INSTANCE& instance) const;
    // The same with the definitions of a translation.
    void powerup(DBCM_INSTANCE& instance, DEFINITIONS& definitions) const {
        definitions.write_power(instance, U2B2_CLK_SYMBOLS::BCM::POWERUP, m_false, U2B2_CLK_SYMBOLS::BCM::POWER_UP);
    }
    void powerdown(DBCM_INSTANCE& instance, DEFINITIONS& definitions) const {
        definitions.write_power(instance, U2B2_CLK_SYMBOLS::BCM::POWERDOWN, m_true, U2B2_CLK_SYMBOLS::BCM::POWER_DOWN);
    }
    // The same as powerup.
    void p2c_powerup(DBCM_INSTANCE& instance) const;
    // Powers a periphery-to-core clock block down: the block, its row clock
    // muxes mp2c_mux_top and mp2c_mux_bot, and its test block cc_dcm_test,
    // whose 4:1 mux is switched off through clkmux_dft = CLKOFF or, without
    // that attribute, through its burstout_int child (dcm41_sel = CLKIN0,
    // powered down). A test block with neither is the internal error
    // "Unable to configure the 4:1 mux in the cc_dcm_test".
    void p2c_powerdown(DBCM_INSTANCE& instance) const;

    // Port mapping (top_level: port-map type 1, else 0, timing).
    void port_map_iterm(const CDB_ATOM_ITERM* iterm, U2B2_PORT_MAP_DB* port_map_db, const U2B2_CONFIG* config,
                        const DBCM_CHIP* chip, bool top_level) const;
    void port_map_oterm(const CDB_ATOM_OTERM* oterm, U2B2_PORT_MAP_DB* port_map_db, const U2B2_CONFIG* config,
                        const DBCM_CHIP* chip, bool top_level) const;
    // The clock ports of the atom, chosen by its location element: a gate
    // and a burst map INCLK, ENABLE and OUTCLK, a divider INCLK and its
    // three outputs; other atoms nothing.
    void port_map_atom(const U2B2_NETLIST::NODE& node, U2B2_PORT_MAP_DB* port_map_db, const U2B2_CONFIG* config,
                       const DBCM_CHIP* chip, bool top_level) const;

    // Clock elements. `block_id` is the placement block of the element, as
    // atoms placed there report it as their location index.
    void translate_clkburst(const U2B2_CONFIG* config, std::uint32_t block_id, DBCM_INSTANCE& block) const;
    void translate_clkdiv(std::uint32_t block_id, DBCM_INSTANCE& block) const;
    // True when a clock-gate atom of the configuration sits at `block_id`.
    bool translate_clkgate(const U2B2_CONFIG* config, std::uint32_t block_id, DBCM_INSTANCE& gate) const;
    // The configuration's clock-gate atoms by block, for a translation that
    // asks about many blocks: per block that holds any, the first in
    // ascending id (the one translate_clkgate finds there), in the order met.
    using GATE_ATOMS = std::vector<std::pair<std::uint32_t, U2B2_NETLIST::U2B2_AUTO_PTR<U2B2_NETLIST::NODE>>>;
    static GATE_ATOMS gate_atoms_by_block(const U2B2_CONFIG* config);
    // translate_clkgate with the block's gate atom already found (null for none).
    bool translate_clkgate(const U2B2_NETLIST::NODE* atom, DBCM_INSTANCE& gate) const;
    bool translate_clkgate(const U2B2_NETLIST::NODE* atom, DBCM_INSTANCE& gate, DEFINITIONS& definitions) const;
    void translate_p2c_clkgate(const U2B2_CONFIG* config, std::uint32_t block_id, DBCM_INSTANCE& block) const;
    // True when the mux's routing element is used; a used mux powers `parent` up.
    bool translate_rowclkmux(const U2B2_CONFIG* config, std::uint32_t mux_gid, DBCM_INSTANCE& mux,
                             DBCM_INSTANCE& parent) const;
    void translate_rowclkmux_input(int input, DBCM_INSTANCE& mux) const;
    bool translate_clkmux51(const U2B2_CONFIG* config, std::uint32_t mux_gid, DBCM_INSTANCE& mux,
                            DBCM_INSTANCE& parent) const;

  private:
    // translate_clkgate after its clkgate_dft write.
    bool configure_clkgate(const U2B2_NETLIST::NODE* atom, DBCM_INSTANCE& gate, DEFINITIONS& definitions) const;
    // The input number (0 to 3) of the mux whose used routing element is
    // `mux_gid`, from the name of the element driving it.
    int find_mux_input(const U2B2_CONFIG* config, std::uint32_t mux_gid) const;
    const DYGR_ROUTE_INFO* m_route_info = nullptr;
    const DYGR_PLACE_INFO* m_place_info = nullptr;
    KSYM m_false;
    KSYM m_true;
};
