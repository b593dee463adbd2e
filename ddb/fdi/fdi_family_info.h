// The routing-wire family information and the die-wide wire classification.
//
// FDI_FAMILY_INFO is one process-wide object, shared through a shared
// pointer by every timing-model body: the family of the current device, the
// flags its settings give (parasitic data only, LAB-line fragging, the fake
// routing-data flow) and the family's rules about wires (route types,
// directions, preferred lengths, lengths and load positions, drivers).
//
// FDI_FAKE_DIE_INFO classifies every routing element of the current die into
// wire classes by (element kind, length, first driver, direction); the
// classes are sorted by kind, so the classes of one kind form one contiguous
// range of wire-class ids. Its tables are what the sampling constructor of a
// body takes.
//
//     std::shared_ptr<FDI_FAMILY_INFO> family = FDI_FAMILY_INFO::get_instance(false, false);
//     FDI_FAKE_DIE_INFO die(false, false, false, false);
//     int wcid = die.get_wireclass_id(gid);
//
// The synthetic die gives these rules (the family's own rules belong to the
// device data this system does not carry): a kind is a core horizontal or
// vertical wire by its category (element datum 20: 4 or 5); no kind is
// bidirectional and no wire crosses a gap; a wire's length is the tiles it
// covers and a fanout's load position is the distance in tiles from the
// wire's start to the fanout's tile, at most the length; the driver of a
// switch is the routing switch numbered by the kind of the element driven.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "ddb/dspf/dspf_net.h"
#include "ddb/fdi/fdi_types.h"
#include "platform/dev/dev_fwd.h"
#include "platform/dygr/dygr_route_info.h"
#include "tsm/tdb/tdb_timing_model.h"

class DEV_BASIC_INFO;

class FDI_FAMILY_INFO {
  public:
    // The process-wide object: made when there is none, reused, or refreshed
    // from the current device and the settings when `reload` is set.
    static std::shared_ptr<FDI_FAMILY_INFO> get_instance(bool reload, bool load_dspf);

    FDI_FAMILY_INFO();
    virtual ~FDI_FAMILY_INFO() = default;

    DEV_FAMILY_ENUM get_family() const { return m_family; }
    bool is_28nm_family() const;
    bool is_20nm_family() const;
    bool is_10nm_family() const;
    static float get_fdi_resolution(DEV_FAMILY_ENUM family);
    // 0 for a 28nm family; otherwise 1 for speed grades 47 and 48, else 0.
    static dat_timing_models get_fitter_timing_model(DEV_FAMILY_ENUM family, DEV_SPEED_ENUM speed);

    bool is_fdim_connection(DEV_ELEMENT_ENUM src, DEV_ELEMENT_ENUM dst, const FDI_DRIVER_TYPE_WRAPPER& driver) const;
    DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_TYPE find_scaling_factor_route_type(DEV_ELEMENT_ENUM kind) const;
    DEV_DIRECTION_ENUM get_default_direction(DEV_ELEMENT_ENUM kind, bool positive) const;
    // The preferred length of a kind (element datum 22), -1 for none.
    virtual int get_preferred_length_override(DEV_ELEMENT_ENUM kind) const;

    // The driver of the switch from `gid` into its fanout number i.
    FDI_DRIVER_TYPE_WRAPPER get_load_driver_type(unsigned gid, int fanout_index, const void* timing_node,
                                                 bool flag) const;
    // The same when the caller knows the gid of fanout number i (`to_gid`).
    FDI_DRIVER_TYPE_WRAPPER get_load_driver_type(unsigned gid, int fanout_index, unsigned to_gid) const;
    FDI_DRIVER_TYPE_WRAPPER get_load_driver_type_dspf(unsigned gid, int fanout_index, const DSPF_NET& net) const;
    // The parasitic net of `gid`: none here (no circuit database is attached).
    DSPF_NET get_dspf_net(unsigned gid) const;
    bool is_dspf_modeled_node(unsigned gid) const;

    int get_length(unsigned gid, const void* timing_node) const;
    // The load position of fanout i along the wire; -1 when it has none.
    int get_load(unsigned gid, int fanout_index, const void* timing_node) const;
    bool is_core_vertical_wire(unsigned gid) const;
    bool is_core_horizontal_wire(unsigned gid) const;
    bool is_core_vertical_wire(DEV_ELEMENT_ENUM kind) const;
    bool is_core_horizontal_wire(DEV_ELEMENT_ENUM kind) const;
    bool is_wire_type_bidirectional(DEV_ELEMENT_ENUM kind) const;
    bool is_gap_crossing_wire(unsigned gid, const std::vector<int>& columns) const;
    void fdi_identify_all_logical_load_positions_for_core_horizontal_wire(unsigned gid,
                                                                          std::vector<short>& positions) const;
    void fdi_identify_all_logical_load_positions_for_core_vertical_wire(unsigned gid,
                                                                        std::vector<short>& positions) const;
    void fdi_identify_all_logical_load_positions_for_non_core_wire(unsigned gid, std::vector<short>& positions,
                                                                   bool flag) const;
    std::int16_t get_load_position_phys_based(unsigned from_gid, unsigned to_gid, int fanout_index, bool flag,
                                              int option, const std::vector<short>* fanout_logical_positions,
                                              bool flag2) const;

    bool uses_dspf_data_only() const { return m_use_dspf_data_only; }
    bool is_labline_fragging_supported() const { return m_labline_fragging; }
    bool m_fake_routing_data_flow = false;

  private:
    // The load position of `to`, a fanout of wire `gid`; -1 when `gid` is no wire.
    int load_of(const DYGR_ROUTE_INFO& ri, unsigned gid, unsigned to) const;
    void refresh();
    const DYGR_ROUTE_INFO* route_info() const;
    bool kind_has_category(DEV_ELEMENT_ENUM kind, int category) const;

    const DEV_BASIC_INFO* m_basic_info = nullptr;
    DEV_FAMILY_ENUM m_family = DEV_FAMILY_INVALID;
    bool m_use_dspf_data_only = false;
    bool m_labline_fragging = false;
    bool m_force_general_load_pos_detection = true;
};

class FDI_FAKE_DIE_INFO {
  public:
    // Classifies the current die's routing elements; the first three flags
    // are kept as options; with the fourth set the wire classes are not
    // determined (the fake model's form).
    FDI_FAKE_DIE_INFO(bool option_a, bool option_b, bool option_c, bool skip_classification);
    ~FDI_FAKE_DIE_INFO();
    FDI_FAKE_DIE_INFO(const FDI_FAKE_DIE_INFO&) = delete;
    FDI_FAKE_DIE_INFO& operator=(const FDI_FAKE_DIE_INFO&) = delete;

    // The wire-class id of `gid`; -1 when there are no classes.
    int get_wireclass_id(unsigned gid) const;

    std::vector<FDI_WIRE_CLASSIFICATION> m_wire_classifications;
    std::vector<int> m_gid_index_to_wc_map;
    // One fragging class per wire class (its base), with the same gid map.
    std::vector<FDI_WIRE_FRAGGING_CLASSIFICATION> m_wire_fragging_classifications;
    std::vector<int> m_gid_index_to_wf_wc_id_map;
    std::size_t m_num_elements = 0;
    int m_max_length = 0;

  private:
    void determine_wire_classes();

    const DYGR_DIE_INFO* m_die_info = nullptr;
    bool m_options[3] = {false, false, false};
};
