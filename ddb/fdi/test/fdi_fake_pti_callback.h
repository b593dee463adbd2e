// Test support: the timing analyser's side of the delay estimator, answering
// from the synthetic die. Every wire gets an analyser wire class from its
// kind, length and direction (numbered in the order the die's elements are
// first met); logic-cell pins and clock muxes get none. Delays are made-up
// but deterministic: a tap's wire delay grows with its fanout index, a
// driver's with the destination class. Connections between a gid and a
// non-fanout, or from a gid without a class, are not modelled (false).
// Read-only after construction, so safe for concurrent calls.
//
//     FDI_TEST_DEVICE test;
//     FDI_FAKE_PTI_CALLBACK pti(test.route_info());
//     pti.set_callback_pointer(&pti);
#pragma once

#include <atomic>
#include <map>
#include <tuple>
#include <vector>

#include "ddb/fdi/fdi_delay_estimator_interface.h"
#include "platform/dygr/dygr_route_info.h"

class FDI_FAKE_PTI_CALLBACK : public FDI_PTI_CALLBACK_INTERFACE {
  public:
    static constexpr float PS = 1e-12f;

    struct CLASS {
        DEV_ELEMENT_ENUM kind = DEV_ELEMENT_ENUM(0);
        int length = 0;
        int fanouts = 0;                 // the most fanouts any element of the class has
        int total = 0;                   // elements of the class
        unsigned example = 0xFFFFFFFFu;  // an element with `fanouts` fanouts
    };

    explicit FDI_FAKE_PTI_CALLBACK(const DYGR_ROUTE_INFO& ri) : m_ri(ri) {
        std::map<std::tuple<int, int, int>, int> ids;
        m_class_of.assign(ri.get_num_elements(), -1);
        for (std::size_t id = 0; id < ri.get_num_elements(); ++id) {
            const unsigned gid = dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id));
            if (ri.get_role(gid) != DYGR_ROLE_WIRE) continue;
            const DYGR_ROUTE_ELEMENT* re = ri.get_route_element(gid);
            const DYGR_ROUTE_NODE node = re->get_route_node();
            const int dir = re->get_x() == node.get_x() && re->get_y() == node.get_y() ? 1 : -1;
            const auto key = std::make_tuple(static_cast<int>(re->get_element_enum()), node.get_length(), dir);
            auto it = ids.find(key);
            if (it == ids.end()) {
                it = ids.emplace(key, static_cast<int>(m_classes.size())).first;
                m_classes.push_back(CLASS{re->get_element_enum(), node.get_length(), 0, 0, gid});
            }
            CLASS& c = m_classes[static_cast<std::size_t>(it->second)];
            ++c.total;
            const int n = static_cast<int>(re->get_fanout_size());
            if (n > c.fanouts) {
                c.fanouts = n;
                c.example = gid;
            }
            m_class_of[id] = it->second;
        }
    }

    static float wire_ps(int wc, int length, int fanout) {
        return 10.0f + 5.0f * static_cast<float>(length) + 3.0f * static_cast<float>(fanout) +
               static_cast<float>(wc % 3);
    }
    static float driver_ps(int wc) { return 20.0f + static_cast<float>(wc % 7); }
    static void fill(TDB_RE_HOP& hop, float ps) {
        hop.m_max_rise_delay = ps * PS;
        hop.m_max_fall_delay = ps * 1.1f * PS;
        hop.m_min_rise_delay = ps * 0.8f * PS;
        hop.m_min_fall_delay = ps * 0.9f * PS;
    }

    int class_of(unsigned gid) const {
        const std::size_t id = gid & ~DYGR_DIE_INFO_BODY::DYGR_ROUTE_INFO_ELEMENT_MASK;
        return id < m_class_of.size() ? m_class_of[id] : -1;
    }
    const std::vector<CLASS>& classes() const { return m_classes; }

    void* get_routing_annotator(DEV_FAMILY_ENUM, DEV_SPEED_ENUM, dat_timing_models, DEV_TIMING_MODEL_ENUM) override {
        ++m_annotators;
        return this;
    }
    void release_routing_annotator(void*) override { --m_annotators; }
    bool pti_gid_to_gid_delay(void*, TDB_RE_HOP& wire, TDB_RE_HOP& driver, unsigned from, unsigned to,
                              unsigned) override {
        const int wc = class_of(from);
        if (wc < 0) return false;
        const DYGR_ROUTE_ELEMENT* re = m_ri.get_route_element(from);
        const int i = re->find_fanout_edge(to);
        if (i < 0) return false;
        fill(wire, wire_ps(wc, m_classes[static_cast<std::size_t>(wc)].length, i));
        const int dc = class_of(to);
        fill(driver, dc < 0 ? 15.0f : driver_ps(dc));
        return true;
    }
    int pti_wire_class(void*, unsigned gid, unsigned) override { return class_of(gid); }
    int pti_wire_class_count(void*, bool) override { return static_cast<int>(m_classes.size()); }
    void pti_wire_class_details(void*, int wc, DEV_ELEMENT_ENUM& kind, int& driver_type, int& fanout_count,
                                int& total) override {
        const CLASS& c = m_classes.at(static_cast<std::size_t>(wc));
        kind = c.kind;
        driver_type = 1 + wc % 5;
        fanout_count = c.fanouts;
        total = c.total;
    }
    bool pti_wire_class_fanout_delay(void*, TDB_RE_HOP& wire, TDB_RE_HOP& driver, int wc, int fanout,
                                     int dst_wc) override {
        const CLASS& c = m_classes.at(static_cast<std::size_t>(wc));
        if (fanout < 0 || fanout >= c.fanouts) return false;
        fill(wire, wire_ps(wc, c.length, fanout));
        fill(driver, dst_wc < 0 ? 15.0f : driver_ps(dst_wc));
        return true;
    }
    void pti_avg_driver_delay(void*, TDB_RE_HOP& out, int wc) override { fill(out, driver_ps(wc)); }
    void pti_fanout_delay(void*, TDB_RE_HOP& out, const std::vector<PTI_FANOUT_INFO>& loads, int wc,
                          int fanout) override {
        const CLASS& c = m_classes.at(static_cast<std::size_t>(wc));
        fill(out, driver_ps(wc) + wire_ps(wc, c.length, fanout) + static_cast<float>(loads.size()));
    }
    int pti_load_model(void*, int a, int b) override { return a + b; }
    void pti_fanout_wire_classes(void*, int wc, std::vector<int>* out, int fanout) override {
        const CLASS& c = m_classes.at(static_cast<std::size_t>(wc));
        if (fanout < 0 || fanout >= c.fanouts) return;
        const unsigned to =
            m_ri.get_route_element(c.example)->get_fanout_incl_purely_redundant_edges(static_cast<unsigned>(fanout));
        out->push_back(class_of(to));
    }

    std::atomic<int> m_annotators{0};

  private:
    const DYGR_ROUTE_INFO& m_ri;
    std::vector<int> m_class_of;
    std::vector<CLASS> m_classes;
};
