// DCALC_TOOL_OBJECT_NETLIST ("NETLIST"): the tool object over one timing
// netlist (dcalc_timing_netlist_impl.h), a block model placed in one or more
// timing corners. Its commands query the netlist's structure (pins,
// instances, modes, connectivity), program it (settings, modes, input slews,
// extra loads), register pins, annotate timing into a timing-arcs object,
// query single edge delays and unateness, and write reports and dumps.
//
// Ownership. The netlist is shared: the netlist-manager object that made it
// and every tool object made over it (this object, and the instance, pin,
// arc and timing-arcs objects its commands create) each hold a
// DCALC_TOOL_NETLIST_REF, so a later command of the manager that replaces
// its current netlist frees nothing that another object still reads.
// Whoever makes the shared pointer makes it keep alive what the netlist
// reads (its models), for example through a deleter or an aliasing pointer
// that also holds their owner. Where those models may still be released
// under the netlist, the maker adds a lease: a weak pointer that expires when
// they go. An object whose netlist is gone (a null netlist, or an expired
// lease) refuses every command of its class with the error
// "Object %s refers to a netlist that no longer exists" and yields no object.
//
//     auto netlist = std::make_shared<DCALC_TIMING_NETLIST_IMPL>(per_corner, corner);
//     DCALC_TOOL_OBJECT* object = new DCALC_TOOL_OBJECT_NETLIST(netlist);   // the command's result
//
// The block types of get_edge_delays are its valid values, read from the
// netlist once, when the commands are declared. Pin and instance names have
// no such list (a block has as many as it has instances): get_pin,
// register_pin and get_instance look a name up in the model and refuse an
// unknown one with one line, "Port "<name>" was not found" or "Instance
// <name> was not found".
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_fwd.h"
#include "ddb/dcalc/dcalc_tool_object.h"
#include "platform/kspc/kspc_fwd.h"

class DCALC_TIMING_NETLIST_IMPL;
class DCALC_PER_CORNER_TIMING_MODULES;

// A tool object's share of a netlist.
class DCALC_TOOL_NETLIST_REF {
  public:
    DCALC_TOOL_NETLIST_REF() = default;
    explicit DCALC_TOOL_NETLIST_REF(std::shared_ptr<DCALC_TIMING_NETLIST_IMPL> netlist,
                                    std::optional<std::weak_ptr<const void>> lease = std::nullopt)
        : m_netlist(std::move(netlist)), m_lease(std::move(lease)) {}

    // The netlist, or null once it is gone.
    DCALC_TIMING_NETLIST_IMPL* get() const {
        if (m_lease && m_lease->expired()) return nullptr;
        return m_netlist.get();
    }
    bool is_gone() const { return get() == nullptr; }
    const std::shared_ptr<DCALC_TIMING_NETLIST_IMPL>& shared() const { return m_netlist; }

    // The netlist, or null once it is gone, with the refusal of the command
    // of `object_id` recorded on the call.
    DCALC_TIMING_NETLIST_IMPL* get_or_refuse(DCALC_TOOL_COMMAND_CALL& call, const std::string& object_id) const;

  private:
    std::shared_ptr<DCALC_TIMING_NETLIST_IMPL> m_netlist;
    std::optional<std::weak_ptr<const void>> m_lease;
};

class DCALC_TOOL_OBJECT_NETLIST : public DCALC_TOOL_OBJECT {
  public:
    // The netlist must be fully built: declaring the commands reads its block types.
    explicit DCALC_TOOL_OBJECT_NETLIST(std::shared_ptr<DCALC_TIMING_NETLIST_IMPL> netlist,
                                       std::optional<std::weak_ptr<const void>> lease = std::nullopt);
    explicit DCALC_TOOL_OBJECT_NETLIST(DCALC_TOOL_NETLIST_REF netlist);
    ~DCALC_TOOL_OBJECT_NETLIST() override;

    // The netlist's unique id; empty once the netlist is gone.
    std::string get_name() const override;
    const char* get_object_type() const override { return "NETLIST"; }
    DCALC_TOOL_OBJECT* process_derived_cmd(DCALC_TOOL_COMMAND_CALL& call,
                                           DCALC_OBJECT_CONTEXT_TRACKER* tracker) override;
    void add_derived_command_options() override;
    // The netlist's commands, one row each (dcalc_tool_command_table.h).
    static const DCALC_TOOL_COMMAND_LIST& command_table();

    const DCALC_TOOL_NETLIST_REF& get_netlist() const { return m_netlist; }
    // A command of timing arcs sent to the netlist: annotate_timing returns
    // the arcs, and returned the netlist itself when it made none.
    std::string undeclared_command_hint(const std::string& name) const override;

  private:
    void set_valid_cmd_arguments();
    DCALC_TOOL_OBJECT* add_setting(DCALC_TOOL_COMMAND_CALL& call, DCALC_TIMING_NETLIST_IMPL& netlist);
    DCALC_TOOL_OBJECT* edge_query(DCALC_TOOL_COMMAND_CALL& call, const DCALC_TIMING_NETLIST_IMPL& netlist);
    DCALC_TOOL_OBJECT* annotate_timing(DCALC_TOOL_COMMAND_CALL& call, DCALC_TIMING_NETLIST_IMPL& netlist);

    DCALC_TOOL_NETLIST_REF m_netlist;
    // The last annotate_timing made no arc (and so returned this object),
    // with so many pins registered.
    bool m_annotated_nothing = false;
    std::size_t m_registered_when_annotated = 0;
};

// Sorts arcs by source pin name, then destination pin name (full names,
// byte-wise), then timing type; not stable.
void sort_timing_arcs(const DCALC_TIMING_NETLIST_IMPL& netlist, std::vector<DCALC_TIMING_ARC>& arcs);

// Per waveform on standard output: "<label> kspc slew: <20-80 % slew / 0.6>"
// and the waveform's dump.
void print_waveform_vec(const char* label, const std::vector<KSPC_WAVEFORM>& waveforms, float vcc);

// The numbers typed into the tool's commands, read by one reader: the whole
// word a number (no prefix, no trailing bytes, "nan" and "inf" are none),
// within the range the command takes. A refusal keeps the command's own text
// first and adds what is taken (the texts below).
//
// A value for the calculation: the word in `m_unit`, times `m_to_model` in
// the model's unit (ns or pF), finite and within the bounds of the delay
// calculation (dcalc_bounds.h), and not below 0 with `non_negative` (a load,
// a slew, a transition). False, with `value` unchanged, for anything else.
struct DCALC_TOOL_QUANTITY {
    const char* m_unit;
    double m_to_model;
    const char* m_model_unit;
};
inline constexpr DCALC_TOOL_QUANTITY DCALC_TOOL_PF{"pF", 1.0, "pF"};
inline constexpr DCALC_TOOL_QUANTITY DCALC_TOOL_NS{"ns", 1.0, "ns"};
inline constexpr DCALC_TOOL_QUANTITY DCALC_TOOL_SECONDS{"s", 1e9, "ns"};
bool dcalc_tool_read_value(const char* text, const DCALC_TOOL_QUANTITY& quantity, bool non_negative, float& value);
// What the value reader takes, for a refusal to say: "a number in s from 0
// to 1 s (1e9 ns, the most the calculation takes)".
std::string dcalc_tool_value_text(const DCALC_TOOL_QUANTITY& quantity, bool non_negative);

// A count, an index or an id: a whole number in base 10 from `low` to
// `high`. False, with `value` unchanged, for anything else.
bool dcalc_tool_read_whole(const char* text, long low, long high, long& value);
// ": a whole number is needed, from <low> to <high>".
std::string dcalc_tool_whole_text(long low, long high);

// The most passes annotate_timing's iter_count asks for.
inline constexpr long DCALC_TOOL_MAX_PASSES = 1000;

// The model of the netlist's first corner; null, with the call's error "The
// netlist has no timing corner", for a netlist without corners (a netlist
// loaded from a file that holds only its type has none).
const DCALC_PER_CORNER_TIMING_MODULES* dcalc_tool_first_corner(DCALC_TOOL_COMMAND_CALL& call,
                                                               const DCALC_TIMING_NETLIST_IMPL& netlist);
