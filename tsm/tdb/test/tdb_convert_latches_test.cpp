// Latch conversion on small timing netlists built over atoms: a hard latch
// gets its buried loop node once, a LUT loop becomes a latch node with its
// enable as clock, set/reset latches follow their setting, the summary
// messages count the whole log; then the delays of both kinds per corner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "platform/cfg/cfg.h"
#include "platform/fac/kcu_facade_util.h"
#include "platform/hdb/hdb_option.h"
#include "platform/msg/msg.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "suite/cut/cut_lcell_util.h"
#include "tsm/tdb/tdb_convert_latches.h"
#include "tsm/tdb/tdb_latch_recognition.h"
#include "tsm/tdb/test/tdb_atom_fixture.h"

namespace {

constexpr int U = -2147483647;

// A combinational logic cell whose LUT function the test chooses.
class LUT_ATOM : public tdb_test::WYS_ATOM {
  public:
    LUT_ATOM() : WYS_ATOM(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM) {}
    bool is_lcell_comb() const override { return true; }
    bool is_oterm_registered(const CDB_ATOM_OTERM*) const override { return false; }
    CDB_LUTMASK get_lutmask_at_oterm(const CDB_ATOM_OTERM*) override { return m_mask; }
    CDB_LUTMASK m_mask;
};

struct FOUR {
    int max_rise, min_rise, max_fall, min_fall;
    bool operator==(const FOUR&) const = default;
};
FOUR four(const TDB_EDGE* edge, const TDB_CORNER* corner) {
    FOUR f{};
    edge->get_4_delays(f.max_rise, f.min_rise, f.max_fall, f.min_fall, corner);
    return f;
}
void set_four(TDB_EDGE* edge, const FOUR& f, TDB_CORNER* corner) {
    edge->set_4_delays(f.max_rise, f.min_rise, f.max_fall, f.min_fall, corner);
}
std::ostream& operator<<(std::ostream& out, const FOUR& f) {
    return out << f.max_rise << "/" << f.min_rise << "/" << f.max_fall << "/" << f.min_fall;
}

std::vector<unsigned> posted_ids() {
    std::vector<unsigned> ids;
    for (const MSG_CAPTURED_MESSAGE& m : msg_capture_messages()) ids.push_back(m.id);
    msg_capture_clear();
    return ids;
}
int count_of(const std::vector<MSG_CAPTURED_MESSAGE>& messages, unsigned id) {
    for (const MSG_CAPTURED_MESSAGE& m : messages) {
        if (m.id == id) return std::stoi(m.user_text.substr(m.user_text.find_first_of("0123456789")));
    }
    return -1;
}

constexpr unsigned ID_COMB = 335093, ID_TRUE = 20434, ID_UNSUPPORTED = 335091, ID_NOT_SUPPORTED = 335095;

class TdbConvertLatches : public tdb_test::TDB_ATOM_FIXTURE {
  protected:
    TdbConvertLatches() {
        m_echo = msg_set_stderr_echo(false);
        msg_capture_clear();
        tdb.set_dev_family_enum(DEV_FAMILY_WYVERNEL);
        tdb_convert_latches_target_family = DEV_FAMILY_WYVERNEL;  // as a conversion run sets it
        corner = tdb.get_current_internal_corner();
        saved = tdb_convert_latches_settings();
    }
    ~TdbConvertLatches() override {
        tdb_convert_latches_settings() = saved;
        cut_clear_atom_latch_info(lut);
        msg_set_stderr_echo(m_echo);
    }

    // A LUT latch: lut(DATAA = E from ff_a, DATAB = D from ff_b, DATAC = its
    // own output) with the function `mask`; pins and cell edges as the
    // netlist builder makes them.
    void build_lut_latch(CDB_LUTMASK mask) {
        lut = new LUT_ATOM;
        lut->m_mask = mask;
        cdb_atom_test::add_named_atom(netlist, *ns, lut, "lut");
        in_e = cdb_atom_test::add_input(lut, DB_DATA_A);
        in_d = cdb_atom_test::add_input(lut, DB_DATA_B);
        in_f = cdb_atom_test::add_input(lut, DB_DATA_C);
        out = lut->create_output_term(DB_OPORT_COMBOUT);
        lut->set_output_term_by_type(out, DB_OPORT_COMBOUT, 0);
        CDB_ATOM_OTERM* q_b = cdb_atom_test::out(ff_b);
        q_a->insert_fanout(in_e);
        q_b->insert_fanout(in_d);
        out->insert_fanout(in_f);

        TDB_NODE* src_e = tdb.create_node(TDB_NODE_OBJ_REG, q_a);
        TDB_NODE* src_d = tdb.create_node(TDB_NODE_OBJ_REG, q_b);
        pin_e = tdb.create_node(in_e);
        pin_d = tdb.create_node(in_d);
        pin_f = tdb.create_node(in_f);
        node = tdb.create_node(TDB_NODE_OBJ_COMB, out);
        tdb.create_edge_internal(src_e, pin_e, TDB_EDGE_FANIN_ASYNCH, -1);
        tdb.create_edge_internal(src_d, pin_d, TDB_EDGE_FANIN_ASYNCH, -1);
        net_f = tdb.create_edge_internal(node, pin_f, TDB_EDGE_FANIN_ASYNCH, -1);
        cell_e = tdb.create_edge_internal(pin_e, node, TDB_EDGE_FANIN_ASYNCH, -1);
        cell_d = tdb.create_edge_internal(pin_d, node, TDB_EDGE_FANIN_ASYNCH, -1);
        cell_f = tdb.create_edge_internal(pin_f, node, TDB_EDGE_FANIN_ASYNCH, -1);
        set_four(cell_e, {40, 10, 45, 12}, corner);
        node_id = node->m_id;
    }

    // A hard latch on ff_a (or `atom`): latch node N -> X (level-sensitive), a clock
    // edge, a data edge from D (ff_b's output node) and D's TDQ edge to X.
    void build_true_latch(CDB_ATOM_NODE* atom = nullptr) {
        latch_atom = atom != nullptr ? atom : ff_a;
        hard = tdb.create_node(TDB_NODE_OBJ_COMB, cdb_atom_test::out(latch_atom));
        hard->set_flags(TDB_LATCH_FLAG);
        TDB_NETLIST_CELL* cell = tdb.get_cell_from_tdb_node(hard);
        hard_out = tdb.create_node(TDB_NODE_OBJ_COMB, nullptr, cell->get_cell_id(), false, -1);
        tdb.register_node_with_cell(hard_out, cell);
        data_src = tdb.create_node(TDB_NODE_OBJ_REG, nullptr, -1, false, -1);
        TDB_NODE* clk = tdb.create_node(TDB_NODE_OBJ_COMB, nullptr, -1, false, -1);
        tco = tdb.create_edge_internal(hard, hard_out, TDB_EDGE_FANIN_ASYNCH, -1);
        tco->set_flags(TDB_EDGE_LEVEL_SENSITIVE_FLAG);
        tdb.create_edge_internal(clk, hard, TDB_EDGE_FANIN_CLOCK, -1);
        data = tdb.create_edge_internal(data_src, hard, TDB_EDGE_FANIN_SYNCH, -1);
        data->set_flags(TDB_EDGE_LEVEL_SENSITIVE_FLAG);
        tdq = tdb.create_edge_internal(data_src, hard_out, TDB_EDGE_FANIN_ASYNCH, -1);
        tdq->set_flags(TDB_EDGE_TDQ_FLAG);
        hard_id = hard->m_id;
    }

    TDB_NODE* N() const { return tdb.get_node(node_id); }
    TDB_EDGE* edge_between(const TDB_NODE* src, const TDB_NODE* dst) const {
        for (TDB_EDGE_ITER it = dst->begin_all_fanin(&tdb); !it.at_end(); ++it) {
            if ((*it)->get_src_node(&tdb) == src) return *it;
        }
        return nullptr;
    }
    TDB_CONVERT_LATCHES_OPERATION_ENUM op(int id) const {
        return tdb.m_convert_latches_log->get_operation_for(static_cast<unsigned>(id));
    }

    static CDB_LUTMASK enable_mux() {  // DATAA ? DATAB : DATAC
        std::uint64_t v = 0;
        for (unsigned j = 0; j < 8; ++j) {
            if ((j & 1) ? (j >> 1) & 1 : (j >> 2) & 1) v |= 1ull << j;
        }
        return CDB_LUTMASK(3, v);
    }

    bool m_echo = false;
    TDB_CORNER* corner = nullptr;
    TDB_CONVERT_LATCHES_SETTINGS saved{};
    LUT_ATOM* lut = nullptr;
    CDB_ATOM_ITERM *in_e = nullptr, *in_d = nullptr, *in_f = nullptr;
    CDB_ATOM_OTERM* out = nullptr;
    TDB_NODE *pin_e = nullptr, *pin_d = nullptr, *pin_f = nullptr, *node = nullptr;
    TDB_EDGE *net_f = nullptr, *cell_e = nullptr, *cell_d = nullptr, *cell_f = nullptr;
    int node_id = -1;
    CDB_ATOM_NODE* latch_atom = nullptr;
    TDB_NODE *hard = nullptr, *hard_out = nullptr, *data_src = nullptr;
    TDB_EDGE *tco = nullptr, *data = nullptr, *tdq = nullptr;
    int hard_id = -1;
};

}  // namespace

TEST_F(TdbConvertLatches, HardLatchGetsOneBuriedLoopNodeAndIsCountedEachRun) {
    build_true_latch();
    const int nodes_before = tdb.get_num_nodes();
    tdb.m_structure_changed = false;
    tdb_convert_latches(&tdb, {ff_a, nullptr, ram}, true);
    EXPECT_EQ(op(hard_id), TDB_CONVERT_LATCHES_TRUE_LATCH_CONVERTED);
    EXPECT_EQ(tdb.get_num_nodes(), nodes_before + 1);
    EXPECT_TRUE(tdb.m_structure_changed);
    EXPECT_EQ(posted_ids(), (std::vector<unsigned>{ID_TRUE}));

    // B -> N is the cut, level-sensitive asynch feedback, X -> B feeds it.
    const TDB_EDGE* feedback =
        tdb.m_convert_latches_log->get_latch_microparameters(&tdb, tdb.get_node(hard_id)).m_feedback_edge;
    const TDB_NODE* buried = feedback->get_src_node(&tdb);
    EXPECT_NE(buried->get_string_name(&tdb).find("ff_a~.latch_buried"), std::string::npos)
        << buried->get_string_name(&tdb);
    const TDB_EDGE* to_buried = edge_between(tdb.get_node(hard_out->m_id), buried);
    ASSERT_NE(to_buried, nullptr);
    for (const TDB_EDGE* e : {feedback, to_buried}) {
        EXPECT_TRUE(e->test_flags(TDB_EDGE_CUT_FLAG) && e->test_flags(TDB_EDGE_LEVEL_SENSITIVE_FLAG));
        EXPECT_EQ(e->get_fanin_type(), TDB_EDGE_FANIN_ASYNCH);
        EXPECT_EQ(e->get_unateness(), CDB_POS_UNATE);
    }

    tdb_convert_latches(&tdb, {ff_a}, true);
    EXPECT_EQ(op(hard_id), TDB_CONVERT_LATCHES_TRUE_LATCH_ALREADY_CONVERTED);
    EXPECT_EQ(tdb.get_num_nodes(), nodes_before + 1);
    const auto messages = msg_capture_messages();
    EXPECT_EQ(count_of(messages, ID_TRUE), 1);
    msg_capture_clear();

    // Switched off: nothing changes, nothing is posted, the flag stays.
    cfg_set_value("tdb_disable_convert_latches", "on");
    tdb.m_structure_changed = false;
    tdb_convert_latches(&tdb, {ff_a}, true);
    cfg_clear_value("tdb_disable_convert_latches");
    EXPECT_FALSE(tdb.m_structure_changed);
    EXPECT_TRUE(posted_ids().empty());
}

TEST_F(TdbConvertLatches, HardLatchDelaysGiveOpeningSetupAndLoopDelay) {
    build_true_latch();
    tdb_convert_latches(&tdb, {ff_a}, false);
    set_four(tco, {100, 0, 120, 0}, corner);
    set_four(data, {300, -50, 310, -40}, corner);
    set_four(tdq, {250, 5, 260, 6}, corner);
    TDB_EDGE* feedback =
        tdb.m_convert_latches_log->get_latch_microparameters(&tdb, tdb.get_node(hard_id)).m_feedback_edge;
    tdb_update_converted_latches(&tdb, corner, {ff_a});
    EXPECT_EQ(four(data, corner), (FOUR{150, -50, 140, -40}));
    EXPECT_EQ(four(tdq, corner), (FOUR{0, 0, 0, 0}));
    EXPECT_EQ(four(feedback, corner), (FOUR{150, 150, 170, 170}));
    EXPECT_EQ(tdb.m_convert_latches_log->get_latch_microparameters(&tdb, tdb.get_node(hard_id)).get_loop_delay(corner),
              170);

    // Again in the same corner: the data edge is done, the loop is 0.
    tdb_update_converted_latches(&tdb, corner, {ff_a});
    EXPECT_EQ(four(data, corner), (FOUR{150, -50, 140, -40}));
    EXPECT_EQ(four(feedback, corner), (FOUR{0, 0, 0, 0}));

    // An unset TDQ maximum makes the opening and loop of that transition
    // unset: it never wins over a set loop, and nothing wraps.
    set_four(data, {300, -50, 310, -40}, corner);
    set_four(tdq, {U, 5, 260, 6}, corner);
    tdb_update_converted_latches(&tdb, corner, {ff_a});
    EXPECT_EQ(four(data, corner), (FOUR{U, -50, 140, -40}));
    EXPECT_EQ(four(feedback, corner), (FOUR{0, 0, 170, 170}));
}

TEST_F(TdbConvertLatches, LutLoopBecomesALatchWithItsEnableAsClock) {
    build_lut_latch(enable_mux());
    tdb_convert_latches(&tdb, {lut}, true);
    ASSERT_EQ(op(node_id), TDB_CONVERT_LATCHES_LUT_LATCH_CONVERTED);
    EXPECT_EQ(posted_ids(), (std::vector<unsigned>{ID_COMB}));
    TDB_NODE* latch = N();
    EXPECT_TRUE(latch->test_flags(TDB_LATCH_FLAG));
    EXPECT_FALSE(latch->test_flags(TDB_REG_FLAG));
    EXPECT_TRUE(latch->get_info() == nullptr || latch->get_info()->get_oterm() == nullptr);  // moved out
    EXPECT_TRUE(cell_f->test_flags(TDB_EDGE_CUT_FLAG));
    EXPECT_TRUE(net_f->test_flags(TDB_EDGE_CUT_FLAG));  // the pin fans out to the latch only
    EXPECT_EQ(cell_e->get_fanin_type(), TDB_EDGE_FANIN_CLOCK);
    EXPECT_EQ(cell_d->get_fanin_type(), TDB_EDGE_FANIN_SYNCH);
    EXPECT_EQ(cell_f->get_fanin_type(), TDB_EDGE_FANIN_ASYNCH);
    // The mask's enable is high, the edge's polarity inverted: positive
    // unate; its folded delays keep the rise and fall of a positive edge.
    EXPECT_EQ(cell_e->get_unateness(), CDB_POS_UNATE);
    EXPECT_EQ(four(cell_e, corner), (FOUR{40, 10, 45, 12}));

    // Again: logged as already converted and counted with the same total.
    tdb_convert_latches(&tdb, {lut}, true);
    EXPECT_EQ(op(node_id), TDB_CONVERT_LATCHES_LUT_LATCH_ALREADY_CONVERTED);
    EXPECT_EQ(count_of(msg_capture_messages(), ID_COMB), 1);
    msg_capture_clear();

    // An unsupported family: a warning, no LUT loop is considered.
    tdb.set_dev_family_enum(DEV_FAMILY_GENERIC);
    tdb_convert_latches(&tdb, {lut}, true);
    EXPECT_EQ(posted_ids(), (std::vector<unsigned>{ID_NOT_SUPPORTED, ID_COMB}));
}

TEST_F(TdbConvertLatches, LegacyModeKeepsTheEnableDelaysAndInvertsItsPolarity) {
    // Legacy mode: the enable edge keeps its delays and is negative unate.
    tdb_convert_latches_settings().m_sta_legacy_latch_mode = true;
    build_lut_latch(enable_mux());
    tdb_convert_latches(&tdb, {lut}, false);
    EXPECT_EQ(cell_e->get_unateness(), CDB_NEG_UNATE);
    EXPECT_EQ(four(cell_e, corner), (FOUR{40, 10, 45, 12}));
}

TEST_F(TdbConvertLatches, SetResetLatchWithoutEnableIsLoggedUnsupported) {
    // (S | F) & !R: R on DATAA, S on DATAB, F on DATAC.
    std::uint64_t v = 0;
    for (unsigned j = 0; j < 8; ++j) {
        if ((((j >> 1) & 1) || ((j >> 2) & 1)) && !(j & 1)) v |= 1ull << j;
    }
    build_lut_latch(CDB_LUTMASK(3, v));
    tdb_convert_latches(&tdb, {lut}, true);
    EXPECT_EQ(op(node_id), TDB_CONVERT_LATCHES_UNSUPPORTED_LATCH);
    EXPECT_FALSE(N()->test_flags(TDB_LATCH_FLAG));
    EXPECT_EQ(count_of(msg_capture_messages(), ID_UNSUPPORTED), 1);
    msg_capture_clear();

    tdb_convert_latches_settings().m_disable_sr_latch_conversion = false;
    tdb_convert_latches(&tdb, {lut}, false);
    EXPECT_EQ(op(node_id), TDB_CONVERT_LATCHES_LUT_LATCH_CONVERTED);
    EXPECT_TRUE(N()->clock_edges_empty(&tdb));                   // no enable, no clock edge
    EXPECT_EQ(cell_e->get_fanin_type(), TDB_EDGE_FANIN_ASYNCH);  // reset and set stay asynch
    EXPECT_EQ(cell_d->get_fanin_type(), TDB_EDGE_FANIN_ASYNCH);
}

TEST_F(TdbConvertLatches, LutLatchRefusals) {
    // No feedback function, a registered output, a description that
    // disagrees with the atom's: the node stays as it was, unlogged.
    build_lut_latch(CDB_LUTMASK(3, 0x66));  // DATAA ^ DATAB
    tdb_convert_latches(&tdb, {lut}, false);
    EXPECT_EQ(op(node_id), TDB_CONVERT_LATCHES_NO_OPERATION);
    EXPECT_FALSE(N()->test_flags(TDB_LATCH_FLAG));

    lut->m_mask = enable_mux();
    TDB_EDGE* fb = nullptr;
    TDB_LATCH_INPUT_INFO s(TDB_LATCH_INPUT_INFO::SET), r(TDB_LATCH_INPUT_INFO::RESET), e(TDB_LATCH_INPUT_INFO::ENABLE);
    CDB_ATOM_LATCH_INFO info;
    info.set_full_latch_info(dsym_get_max_enum<DB_INPUT_PORT_TYPE>(), dsym_get_max_enum<DB_INPUT_PORT_TYPE>(),
                             DB_DATA_A, DB_DATA_C, DB_OPORT_COMBOUT, false, dsym_get_max_enum<DB_INPUT_PORT_TYPE>(),
                             false, false);
    EXPECT_FALSE(tdb_confirm_latch(N(), info, &tdb, false, &fb, &s, &r, &e));  // the atom holds none
    cut_set_atom_latch_info(lut, info);
    EXPECT_TRUE(tdb_confirm_latch(N(), info, &tdb, false, &fb, &s, &r, &e));
    EXPECT_EQ(fb, cell_f);
    EXPECT_EQ(e.m_input_edge, cell_e);
    // The description names DATAB as enable: the LUT's enable does not match it.
    CDB_ATOM_LATCH_INFO other = info;
    other.set_full_latch_info(dsym_get_max_enum<DB_INPUT_PORT_TYPE>(), dsym_get_max_enum<DB_INPUT_PORT_TYPE>(),
                              DB_DATA_B, DB_DATA_C, DB_OPORT_COMBOUT, false, dsym_get_max_enum<DB_INPUT_PORT_TYPE>(),
                              false, false);
    cut_set_atom_latch_info(lut, other);
    TDB_LATCH_INPUT_INFO s2(TDB_LATCH_INPUT_INFO::SET), r2(TDB_LATCH_INPUT_INFO::RESET),
        e2(TDB_LATCH_INPUT_INFO::ENABLE);
    EXPECT_FALSE(tdb_confirm_latch(N(), other, &tdb, false, &fb, &s2, &r2, &e2));

    // Trusted description (readback and writeback with the project switch):
    // its enable port decides even against the LUT function.
    CDB_ATOM_LATCH_INFO trusted;
    trusted.set_full_latch_info(dsym_get_max_enum<DB_INPUT_PORT_TYPE>(), dsym_get_max_enum<DB_INPUT_PORT_TYPE>(),
                                DB_DATA_B, DB_DATA_C, DB_OPORT_COMBOUT, false, dsym_get_max_enum<DB_INPUT_PORT_TYPE>(),
                                true, true);
    cut_set_atom_latch_info(lut, trusted);
    HDB_OPTION_INTERFACE options;
    KCU_FACADE facade(&options);
    KCU_FACADE_UTIL::get_instance().set_facade(&facade);
    options.set_option(ACF_VARIABLE_LATCH_CONVERSION_SWITCH_340, "off");
    tdb_convert_latches(&tdb, {lut}, false);
    EXPECT_EQ(op(node_id), TDB_CONVERT_LATCHES_NO_OPERATION);  // not trusted: the LUT's enable disagrees
    options.set_option(ACF_VARIABLE_LATCH_CONVERSION_SWITCH_336, "on");
    tdb_convert_latches(&tdb, {lut}, false);
    KCU_FACADE_UTIL::get_instance().set_facade(nullptr);
    EXPECT_EQ(op(node_id), TDB_CONVERT_LATCHES_LUT_LATCH_CONVERTED);
    EXPECT_EQ(cell_d->get_fanin_type(), TDB_EDGE_FANIN_CLOCK);
    EXPECT_EQ(cell_e->get_fanin_type(), TDB_EDGE_FANIN_SYNCH);
}

TEST_F(TdbConvertLatches, LutLatchLoopDelaySumsTheLoopAndSkipsUnsetValues) {
    build_lut_latch(enable_mux());
    tdb_convert_latches(&tdb, {lut}, false);
    ASSERT_EQ(op(node_id), TDB_CONVERT_LATCHES_LUT_LATCH_CONVERTED);
    // The loop: cell_f (pin -> latch), net_f (new output node -> pin), and
    // the new cell edge latch -> output node.
    const TDB_NODE* out_node = net_f->get_src_node(&tdb);
    ASSERT_NE(out_node, N());
    TDB_EDGE* to_out = edge_between(N(), out_node);
    ASSERT_NE(to_out, nullptr);
    set_four(cell_f, {100, 90, 110, 95}, corner);
    set_four(net_f, {20, 15, 25, U}, corner);
    set_four(to_out, {300, 250, 310, 260}, corner);
    tdb_update_converted_latches(&tdb, corner, {lut});
    EXPECT_EQ(four(cell_f, corner), (FOUR{420, 355, 445, 355}));
    // The next update starts from the stored loop delay.
    tdb_update_converted_latches(&tdb, corner, {lut});
    EXPECT_EQ(four(cell_f, corner), (FOUR{740, 620, 780, 615}));

    // An odd number of inverting edges in the loop cannot be a latch.
    net_f->set_unateness(&tdb, CDB_NEG_UNATE);
    MSG_EXPECT_INTERNAL_ERROR(tdb_update_converted_latches(&tdb, corner, {lut}), "TDB", "!is_inverted");
    to_out->set_unateness(&tdb, CDB_NEG_UNATE);
    tdb_update_converted_latches(&tdb, corner, {lut});
    EXPECT_EQ(four(cell_f, corner).max_rise, 1060);

    // Legacy mode folds the loop into the data and asynch edges instead.
    tdb_convert_latches_settings().m_sta_legacy_latch_mode = true;
    tdb_convert_latches_settings().m_hold_reduction = 20;
    set_four(cell_e, {40, 10, 45, 12}, corner);
    set_four(cell_f, {100, 90, 110, 95}, corner);
    set_four(cell_d, {200, 30, 210, 35}, corner);
    set_four(net_f, {20, 15, 25, 5}, corner);
    tdb_update_converted_latches(&tdb, corner, {lut});
    const int loop = 45 + 110 + 25;  // clock, feedback and the pin's net edge, larger transition
    EXPECT_EQ(four(cell_f, corner), (FOUR{100 + loop, 110, 110 + loop, 115}));
    EXPECT_EQ(four(cell_d, corner), (FOUR{200 + loop, 50, 210 + loop, 55}));
    EXPECT_EQ(four(cell_e, corner), (FOUR{40, 10, 45, 12}));  // the clock edge stays
    set_four(cell_d, {200, U, 210, 35}, corner);
    MSG_EXPECT_INTERNAL_ERROR(tdb_update_converted_latches(&tdb, corner, {lut}), "TDB", "!any_illegal()");
}

TEST_F(TdbConvertLatches, EnableEnableDescriptionForcesBlindConversionWithOneBanner) {
    // The LUT function holds no latch; the description's enable decides.
    build_lut_latch(CDB_LUTMASK(3, 0x66));
    constexpr DB_INPUT_PORT_TYPE none = dsym_get_max_enum<DB_INPUT_PORT_TYPE>();
    CDB_ATOM_LATCH_INFO info;
    info.set_full_latch_info(none, none, DB_DATA_B, DB_DATA_C, DB_OPORT_COMBOUT, false, DB_DATA_D, false, false);
    cut_set_atom_latch_info(lut, info);
    cfg_set_value("msg_debug_level", "2");
    msg_debug_capture_clear();
    int banners = 0;
    for (int i = 0; i < 3; ++i) {
        TDB_EDGE* fb = nullptr;
        TDB_LATCH_INPUT_INFO s(TDB_LATCH_INPUT_INFO::SET), r(TDB_LATCH_INPUT_INFO::RESET),
            e(TDB_LATCH_INPUT_INFO::ENABLE);
        EXPECT_TRUE(tdb_confirm_latch(N(), info, &tdb, false, &fb, &s, &r, &e));
        EXPECT_EQ(e.m_input_edge, cell_d);
        EXPECT_FALSE(e.m_mask_high);
    }
    for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
        if (line.text == "****** HACK WARNING ******") ++banners;
        if (line.text.find("\tDescription: ") == 0) {
            EXPECT_EQ(line.text, "\tDescription: Force blind conversion of latch with enableenable, ignoring lutmask.");
        }
    }
    cfg_clear_value("msg_debug_level");
    EXPECT_EQ(banners, 1);
}

TEST_F(TdbConvertLatches, FeedbackPinSearchLooksTenLevelsIntoTheCell) {
    build_lut_latch(enable_mux());
    tdb.delete_edge(net_f);
    TDB_NETLIST_CELL* cell = tdb.get_cell_from_tdb_node(N());
    // node -> n1 -> ... -> n_depth -> pin_f through term-less nodes of the cell.
    const auto chain = [&](int depth) {
        TDB_NODE* prev = N();
        std::vector<TDB_EDGE*> edges;
        for (int i = 0; i < depth; ++i) {
            TDB_NODE* next = tdb.create_node(TDB_NODE_OBJ_COMB, nullptr, cell->get_cell_id(), false, -1);
            tdb.register_node_with_cell(next, cell);
            edges.push_back(tdb.create_edge_internal(prev, next, TDB_EDGE_FANIN_ASYNCH, -1));
            prev = next;
        }
        edges.push_back(tdb.create_edge_internal(prev, tdb.get_node(pin_f->m_id), TDB_EDGE_FANIN_ASYNCH, -1));
        return edges;
    };
    std::vector<TDB_EDGE*> ten = chain(10);
    EXPECT_EQ(tdb_find_feedback_ipin(N(), in_f, cell, &tdb, 0), tdb.get_node(pin_f->m_id));
    EXPECT_EQ(tdb_find_feedback_ipin(N(), in_f, nullptr, &tdb, 0), nullptr);
    ten.front()->set_flags(TDB_EDGE_CUT_FLAG);  // a cut edge leads nowhere
    EXPECT_EQ(tdb_find_feedback_ipin(N(), in_f, cell, &tdb, 0), nullptr);
    chain(11);
    EXPECT_EQ(tdb_find_feedback_ipin(N(), in_f, cell, &tdb, 0), nullptr);
}

TEST_F(TdbConvertLatches, DebugLinesTraceBothKindsOfLatch) {
    CDB_ATOM_NODE* ff_c = cdb_atom_test::add_named_atom(netlist, *ns, tdb_test::make_ff(), "ff_c");
    build_true_latch(ff_c);
    build_lut_latch(enable_mux());
    tdb_convert_latches_settings().m_debug_convert_latches = true;
    cfg_set_value("msg_debug_level", "2");
    msg_debug_capture_clear();
    tdb_convert_latches(&tdb, {ff_c, lut}, true);
    tdb_update_converted_latches(&tdb, corner, {ff_c, lut});
    tdb_convert_latches(&tdb, {ff_c, lut}, true);
    cfg_clear_value("msg_debug_level");
    std::vector<std::string> lines;
    for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
        if (line.module_tag == "TDB") lines.push_back(line.text);
    }
    const auto has = [&](const std::string& start) {
        for (const std::string& line : lines) {
            if (line.rfind(start, 0) == 0) return true;
        }
        return false;
    };
    for (const char* start :
         {"Converting latches", "TRUE LATCH: Converting [", "TRUE LATCH: Created buried node [", "Comb Node ",
          "  - feedback ipin: ", " - enable input", "   - mask(0, high)", "   - edge(",
          "LATCHES: tdb_adjust_delays_for_latch_clock_edge about to set rr/rf/fr/ff min ", "TRUE LATCH: Updating [",
          "TRUE LATCH: Calculated longest loop delay ", "LATCHES: compute_and_store_loop_delay about to set max rise ",
          "TRUE LATCH: Already converted: [", "Found 1 comb latches that were already converted.",
          "Found 1 true latches that were already converted."}) {
        EXPECT_TRUE(has(start)) << start;
    }
}
