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

// The two ways a driver's input loading is asked for (1 and 2).
enum KSPC_DRIVER_MODE : int { KSPC_DRIVER_MODE_1 = 1, KSPC_DRIVER_MODE_2 = 2 };

// A load seen by a driver: a resistance (ohms) and a capacitance (farads).
struct KSPC_RC_LOAD {
    double r = 0.0;
    double c = 0.0;
};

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

    // Loads the switch models' timing data for a speed grade, timing model
    // and timing-model kind (the built-in models have one set of data).
    void alloc_and_load_data(int speed, int timing_model, int kind);
    bool is_data_loaded() const { return m_data_loaded; }
    // The input loading of switch model `id` driven in `mode`, as a rising
    // and a falling load: pure capacitances (r 0) from the model's table
    // entry; zeros for an id that names no model or before the data is loaded.
    void get_input_loading_for_kspc_driver(short id, KSPC_DRIVER_MODE mode, KSPC_RC_LOAD& rise,
                                           KSPC_RC_LOAD& fall) const;

  private:
    std::vector<std::string> m_corner_map;
    bool m_data_loaded = false;
};
