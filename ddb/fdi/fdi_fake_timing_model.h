// The fake timing model: fixed delays for a device that has no sampled
// model file.
//
// Every hop of a path costs s_fake_delay (123 ps), or, with the setting
// fdi_use_fake_wiretype_delays (default on), a fixed delay per wire type;
// cell delays come from a fixed table per cell-delay type. The wire classes
// are those of a die-wide classification of the current device made when
// the model is built. The loader makes one when a model file is missing and
// fdi_fake_model_on_missing_file is on; tools make one directly:
//
//     std::unique_ptr<FDI_TIMING_MODEL> fake(FDI_TIMING_MODEL::load_fake_timing_model(device, kind, corner));
//     fake->is_fake_model();          // true
//     fake->get_delay(path);          // 123 ps per hop
//
// A fake model is complete once constructed and only read afterwards.
#pragma once

#include <memory>
#include <vector>

#include "ddb/fdi/fdi_family_info.h"
#include "ddb/fdi/fdi_timing_model.h"

class FDI_FAKE_TIMING_MODEL : public FDI_TIMING_MODEL {
  public:
    FDI_FAKE_TIMING_MODEL();
    ~FDI_FAKE_TIMING_MODEL() override;

    void init_fake_delay_for_wire_type();
    const FDI_DELAY& get_fake_delay_for_wire_type(DEV_ELEMENT_ENUM wire_type) const;

    bool write_to_file(const std::string& path) const override;
    FDI_DELAY get_delay(const FDI_PATH& path) const override;
    FDI_DELAY get_typical_special_columns_delay(SPECIAL_COLUMN_WIRES wires, SPECIAL_COLUMN_WIRES_DELAY_OPTIONS option,
                                                bool placer) const override;
    FDI_DELAY get_typical_special_column_buffer_intrinsic_delay(
        SPECIAL_COLUMN_WIRES wires, SPECIAL_COLUMN_WIRES_DELAY_OPTIONS option) const override;
    FDI_DELAY get_typical_delay(const FDI_WIRE_DESCRIPTION& wire, const FDI_WIRE_DESCRIPTION& other) const override;
    FDI_DELAY compute_gid_to_gid_delta(unsigned from, unsigned to, unsigned fanin, unsigned unused,
                                       bool flag) const override;
    FDI_DELAY get_gid_to_gid_delta(unsigned from, unsigned to, int direction_index) const override;
    using FDI_TIMING_MODEL::get_gid_to_gid_delta;
    FDI_CELL_DELAY get_cell_delay(FDI_CELL_DELAY_TYPE type, FDI_CELL_DELAY_SUBTYPE subtype) const override;
    bool is_ddb_fully_sampled() const override { return true; }
    bool is_fake_model() const override { return true; }
    FDI_DELAY get_wire_class_delay(int wcid) const override;
    int get_wire_class_for_gid(unsigned gid) const override;
    int get_max_wire_class_id() const override;
    FDI_DELAY get_re_to_re_switch_delay(DEV_ELEMENT_ENUM src, DEV_ELEMENT_ENUM dst) const override;
    const FDI_DELAY& get_element_delay(DEV_ELEMENT_ENUM kind) const override;

    // A fake model has no lookahead data: its own (non-constant) forms
    // answer null; the constant ones of the interface stay undefined.
    using FDI_TIMING_MODEL::get_lookahead_local_data;
    using FDI_TIMING_MODEL::get_lookahead_local_map;
    virtual std::vector<int>* get_lookahead_local_map();
    virtual std::vector<float>* get_lookahead_local_data();

    // 123 ps in every value, set when the library is loaded.
    static FDI_DELAY s_fake_delay;

    bool m_use_fake_wiretype_delays = false;
    std::vector<std::unique_ptr<FDI_DELAY>> m_fake_delay_for_wire_type;
    FDI_FAKE_DIE_INFO m_fake_die_info;
    bool m_adjust_fake_re_delays_by_pos = false;
};
