// KSPC_ENGINE: the circuit-model engine's switch models and its corner map.
//
// Model
// -----
// The engine names the switch models of the device's routing multiplexers:
// a small built-in list, model i at id i (signed 16-bit). The corner map
// (which timing corners the engine's models describe) is loaded on demand;
// readers that only name switch models may leave it unloaded.
//
//     KSPC_ENGINE engine;
//     engine.load_corner_map();
//     short id = engine.get_switch_model_id("SM_MUX4");     // 2
//     std::string name;
//     engine.get_switch_model_name(id, name);                 // "SM_MUX4"
//
// An engine is a value: it is copied and held by value. Queries are const
// and may run in any thread; load_corner_map changes the engine.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class KSPC_ENGINE {
  public:
    // Loads the corner map (again, when loaded before).
    void load_corner_map();
    bool is_corner_map_loaded() const { return !m_corner_map.empty(); }
    // The timing corners of the loaded corner map, by name; empty when not loaded.
    const std::vector<std::string>& get_corner_map() const { return m_corner_map; }

    // The number of switch models; ids run from 0 below it.
    static short get_num_switch_models();
    // The name of switch model `id` into `name`; "" for an id that names none.
    void get_switch_model_name(short id, std::string& name) const;
    // The id of the switch model of that name (exact text); -1 when none has it.
    short get_switch_model_id(std::string_view name) const;

  private:
    std::vector<std::string> m_corner_map;
};
