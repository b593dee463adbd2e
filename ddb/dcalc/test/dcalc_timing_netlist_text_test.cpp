// The record text of a timing netlist: what a saved file holds and what a
// netlist of the same model reads back from it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_netlist_parser.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "ddb/dcalc/test/dcalc_liberty_test_util.h"
#include "ddb/dcalc/test/dcalc_read_error_test_util.h"
#include "platform/fio/test/fio_hostile_files.h"
#include "ddb/dcalc/test/dcalc_timing_netlist_test_model.h"
#include "platform/msg/msg.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "tsm/tdb/tdb_re_hop_delays.h"

namespace {

// Checks the text form of a timing netlist in both directions. Netlists made from one fixture
// share its model, so pin and instance ids mean the same in the netlist that saves and the one
// that loads. Saving is checked by parsing the file back into records or searching its raw text,
// and loading by comparing the tables of the new netlist with the old. The later tests feed
// written files to load_netlist and separate three outcomes: records that are skipped or only
// warned about, content that throws a read error and leaves the netlist as it was, and a missing
// file that makes the call return false.
constexpr const char* UNIT = "ddb/dcalc/dcalc_bcm_timing_netlist";
constexpr float X = DCALC_TIMING_DATA_INVALID_VALUE;

// The arguments are in the order of the slew fields in a PORTS record: max rise, min rise, max
// fall, min fall. The members are assigned by name because this is not the order in which TDB_SLEW
// is usually initialised.
TDB_SLEW slew(float max_rise, float min_rise, float max_fall, float min_fall) {
    TDB_SLEW s;
    s.max_rise = max_rise, s.min_rise = min_rise, s.max_fall = max_fall, s.min_fall = min_fall;
    return s;
}

// The slew the netlist holds for a pin in a corner, as max rise, min rise,
// max fall, min fall; empty when it holds none.
std::vector<float> held_slew(const DCALC_TIMING_NETLIST_IMPL& netlist, DCALC_PORT_ID pin, int corner) {
    // The table is const and searched with find, so asking for a pin without a slew cannot add an
    // entry. Two netlists that both hold none compare equal as empty vectors.
    const auto& table = netlist.m_corners[static_cast<std::size_t>(corner)].m_slews;
    const auto it = table.find(pin);
    if (it == table.end()) return {};
    return {it->second.get(DCALC_MAX, DCALC_RISE), it->second.get(DCALC_MIN, DCALC_RISE),
            it->second.get(DCALC_MAX, DCALC_FALL), it->second.get(DCALC_MIN, DCALC_FALL)};
}

}  // namespace

TEST(DcalcNetlistText, SavedRecordsAndTheirEncodings) {
    DCALC_NETLIST_FIXTURE f(3);
    auto netlist = f.make_netlist();
    netlist->register_pin(f.pin("top/in"), DCALC_INPUT);
    netlist->register_pin(f.pin("top/out"), DCALC_INOUT);
    // A default-constructed direction is neither input nor output; it is written as BURIED.
    netlist->register_pin(f.pin("top/u2/a"), DCALC_PORT_DIRECTION{});
    for (int c = 0; c < 3; ++c) netlist->set_slew(f.pin("top/in"), slew(0.4f, 0.1f, 0.5f, 0.2f), c);
    // Only corner 0 gets a slew for this pin, so its record ends after four slew fields, while
    // that of top/in carries twelve.
    netlist->set_slew(f.pin("top/out"), slew(0.25f, 0.125f, 0.375f, 0.0625f), 0);
    netlist->set_skip_source_net_delay(true);
    netlist->unregister_clock_pin(f.pin("top/u1/b"));
    netlist->unregister_clock_data(f.pin("top/u1/b"), f.pin("top/u1/a"));
    netlist->set_bcm_attribute(dcalc_bcm_sym("speed"), dcalc_bcm_sym("slow"), f.inst("top/u1"));
    // Bit vectors are written as sixteen hexadecimal digits with leading zeros, so 255 becomes
    // 00000000000000FF.
    netlist->set_bcm_attribute(dcalc_bcm_sym("ctl"), std::uint64_t{255}, f.inst("top/u1"));
    netlist->add_debug_info({"a", "b"});

    FIO_TEMP_DIR dir;
    ASSERT_TRUE(netlist->save_netlist(dir.at("netlist.txt").c_str()));
    DCALC_NETLIST_PARSER read;
    ASSERT_TRUE(read.parse_file(dir.at("netlist.txt")));
    using RECORDS = std::vector<DCALC_NETLIST_PARSER::RECORD>;
    // Copies the parser's records for a keyword into a plain vector, so that they can be sorted
    // and compared with a literal. A keyword that does not occur gives an empty vector.
    const auto records = [&read](const char* keyword) {
        const auto data = read.get_data(keyword);
        return RECORDS(data.begin(), data.end());
    };
    EXPECT_EQ(records("NETLIST_TYPE"), (RECORDS{{"lab"}}));
    EXPECT_EQ(records("CORNER"), RECORDS{}) << "corners without a key pair write none";
    RECORDS ports = records("PORTS");
    // Sorting keeps the comparison independent of the order in which the registered pins are
    // written.
    std::sort(ports.begin(), ports.end());
    // Slews are written with six decimals in exponent form, so 0.4f reads 4.000000e-01 and the
    // rounding of the float does not show.
    const std::vector<std::string> in_slew = {"4.000000e-01", "1.000000e-01", "5.000000e-01", "2.000000e-01"};
    DCALC_NETLIST_PARSER::RECORD in = {"top/in", "IN"};
    for (int c = 0; c < 3; ++c) in.insert(in.end(), in_slew.begin(), in_slew.end());
    // An INOUT pin has no direction word: its slew fields follow the name directly, so a reader
    // must tell a direction from a number in the second field.
    EXPECT_EQ(ports, (RECORDS{in,
                              {"top/out", "2.500000e-01", "1.250000e-01", "3.750000e-01", "6.250000e-02"},
                              {"top/u2/a", "BURIED"}}));
    // A switch that is on is one record without fields, and a switch that is off leaves no record
    // at all. The two expectations differ by that one empty record.
    EXPECT_EQ(records("SKIP_SOURCE_NET_DELAY"), (RECORDS{{}}));
    EXPECT_EQ(records("DISABLE_TRAVERSAL_THROUGH_INPUT_PINS"), RECORDS{});
    EXPECT_EQ(records("UNREG"), (RECORDS{{"top/u1/b"}}));
    EXPECT_EQ(records("UNREG_CLOCK_DATA"), (RECORDS{{"top/u1/b", "top/u1/a"}}));
    EXPECT_EQ(records("ATTRIBUTE_VALUES"), (RECORDS{{"top/u1/speed", "slow"}}));
    EXPECT_EQ(records("ATTRIBUTE_BITVECS"), (RECORDS{{"top/u1/ctl", "00000000000000FF"}}));
    EXPECT_EQ(records("DEBUG_INFO"), (RECORDS{{"a", "b"}}));
    EXPECT_NE(FIO_TEMP_DIR::read_file(dir.at("netlist.txt")).find("\nSKIP_SOURCE_NET_DELAY\n"), std::string::npos)
        << "a record without fields has no comma";
}

TEST(DcalcNetlistText, LoadRestoresRegistrationSlewsSwitchesAndSettings) {
    DCALC_NETLIST_FIXTURE f(3);
    auto saved = f.make_netlist();
    saved->register_pin(f.pin("top/in"), DCALC_INPUT);
    saved->register_pin(f.pin("top/out"), DCALC_INOUT);
    saved->set_slew(f.pin("top/in"), slew(0.4f, 0.1f, 0.5f, 0.2f), 0);  // corner 0 only
    saved->set_slew(f.pin("top/out"), slew(0.25f, 0.125f, 0.375f, 0.0625f), 0);
    // Both fall values are unset, which set_slew accepts. In the file the corner still has to fill
    // its four places, or the fields of corner 2 would be read as those of corner 1.
    saved->set_slew(f.pin("top/out"), slew(0.3f, 0.2f, X, X), 1);  // not restored
    saved->set_slew(f.pin("top/out"), slew(0.35f, 0.25f, 0.45f, 0.3f), 2);
    saved->set_skip_source_net_delay(true);
    saved->unregister_clock_pin(f.pin("top/u1/b"));
    saved->unregister_clock_data(f.pin("top/u1/b"), f.pin("top/u1/a"));
    saved->set_bcm_attribute(dcalc_bcm_sym("speed"), dcalc_bcm_sym("slow"), f.inst("top/u1"));
    saved->set_bcm_attribute(dcalc_bcm_sym("ctl"), std::uint64_t{2}, f.inst("top/u1"));
    saved->add_debug_info({"a", "b"});
    // The four values differ so that the search below can tell the field order. In the file the
    // minimum follows its maximum for each edge, which gives 1, 3, 2, 4, in farads as the client
    // passed them.
    TDB_CAP cap;
    cap.max_rise = 1e-12f, cap.max_fall = 2e-12f, cap.min_rise = 3e-12f, cap.min_fall = 4e-12f;
    saved->set_output_cap(f.pin("top/out"), cap, 0);
    KSPC_PI_MODEL_PAIR pi;
    pi.rise = {1e-15f, 2e-15f, 100.0f};
    pi.fall = {3e-15f, 4e-15f, 200.0f};
    saved->set_output_pi_model(f.pin("top/out"), pi, 0);

    FIO_TEMP_DIR dir;
    const std::string file = dir.at("netlist.txt");
    ASSERT_TRUE(saved->save_netlist(file.c_str()));
    EXPECT_NE(
        FIO_TEMP_DIR::read_file(file).find("OUTPUT_CAPS,top/out,1.000000e-12,3.000000e-12,2.000000e-12,4.000000e-12"),
        std::string::npos);
    // PI models are written under the net, not the pin, so the expected key is built from the net
    // id that the model gives for top/out.
    const std::string net = std::to_string(f.model->get_pin_instance(f.pin("top/out"))->m_net_id);
    // The newline at the end of the searched text shows that the record stops after six values,
    // three for rise and three for fall.
    EXPECT_NE(FIO_TEMP_DIR::read_file(file).find(
                  "OUTPUT_PI_MODELS,NET_" + net +
                  ",1.000000e-15,2.000000e-15,1.000000e+02,3.000000e-15,4.000000e-15,2.000000e+02\n"),
              std::string::npos);

    auto loaded = f.make_netlist();
    // The pin is registered as an output before the load and the file says IN. Loading must add to
    // the existing direction, giving INOUT, and not replace it.
    loaded->register_pin(f.pin("top/in"), DCALC_OUTPUT);  // directions merge
    ASSERT_TRUE(loaded->load_netlist(file.c_str()));
    EXPECT_EQ(loaded->m_registered_pins[f.pin("top/in")], DCALC_INOUT);
    EXPECT_EQ(loaded->m_registered_pins[f.pin("top/out")], DCALC_INOUT);
    // One of the two pins was registered before the load and also stands in the file; it must
    // still count once.
    EXPECT_EQ(loaded->m_registered_pins.size(), 2u);
    // A record that stops after corner 0 gives every corner corner 0's slew.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(held_slew(*loaded, f.pin("top/in"), c), held_slew(*saved, f.pin("top/in"), 0));
    // This record reaches corner 2, so corner 0 is not spread over the others: corner 1 stays
    // empty although corner 0 has a slew.
    EXPECT_EQ(held_slew(*loaded, f.pin("top/out"), 0), held_slew(*saved, f.pin("top/out"), 0));
    EXPECT_EQ(held_slew(*loaded, f.pin("top/out"), 1), std::vector<float>{}) << "a slew with the marker is skipped";
    EXPECT_EQ(held_slew(*loaded, f.pin("top/out"), 2), held_slew(*saved, f.pin("top/out"), 2));
    EXPECT_TRUE(loaded->m_skip_source_net_delay);
    EXPECT_FALSE(loaded->m_disable_traversal_through_input_pins);
    EXPECT_TRUE(loaded->m_clock_pins.exists(f.pin("top/u1/b")));
    // The pair is ordered, clock pin first and data pin second, and holds plain integer ids.
    EXPECT_TRUE(loaded->m_clock_data_pairs.exists({f.pin_id("top/u1/b"), f.pin_id("top/u1/a")}));
    EXPECT_EQ(loaded->get_bcm_attribute(dcalc_bcm_sym("speed"), f.inst("top/u1")), dcalc_bcm_sym("slow"));
    std::vector<std::pair<KSYM, std::uint64_t>> bits;
    loaded->get_bitvec_attribute_values(f.inst("top/u1"), bits);
    // Reading the value back as 2 covers the way through the sixteen-digit text.
    EXPECT_EQ(bits, (std::vector<std::pair<KSYM, std::uint64_t>>{{dcalc_bcm_sym("ctl"), 2}}));
    EXPECT_TRUE(loaded->m_corners[0].m_output_caps.empty()) << "loads are written, never read";
    EXPECT_TRUE(loaded->m_corners[0].m_output_pi_models.empty());

    // The debug records are kept and saved again.
    const std::string again = dir.at("again.txt");
    // Saving the loaded netlist is how the test sees that the debug records were kept, since it
    // compares them in the second file.
    ASSERT_TRUE(loaded->save_netlist(again.c_str()));
    DCALC_NETLIST_PARSER read;
    read.parse_file(again);
    ASSERT_EQ(read.get_data("DEBUG_INFO").size(), 1u);
    EXPECT_EQ(read.get_data("DEBUG_INFO")[0], (DCALC_NETLIST_PARSER::RECORD{"a", "b"}));
}

TEST(DcalcNetlistText, HandWrittenFilesAndTheirFaults) {
    DCALC_NETLIST_FIXTURE f;
    FIO_TEMP_DIR dir;
    // Writes the text to a file and loads it into a new netlist, so nothing carries over between
    // calls. The stream is a temporary that closes at the end of its statement, which puts the
    // text on disk before load_netlist opens the file. The netlist returned uses the models of the
    // fixture f and must not outlive it.
    const auto load = [&](const std::string& text) {
        const std::string file = dir.at("hand.txt");
        std::ofstream(file) << text;
        auto netlist = f.make_netlist();
        EXPECT_TRUE(netlist->load_netlist(file.c_str()));
        return netlist;
    };
    // Keywords are read by kind, not by line order; an ATTRIBUTE_VALUES of
    // three fields is skipped, an unknown instance only warns.
    testing::internal::CaptureStdout();
    auto netlist = load(
        "UNREG,top/u1/b\n"
        "PORTS,top/out,OUT\n"
        "ATTRIBUTE_VALUES,top/u1/speed,slow,extra\n"
        "ATTRIBUTE_VALUES,top/gone/speed,slow\n"
        "DISABLE_TRAVERSAL_THROUGH_INPUT_PINS\n");
    // Ends the capture started before the load. The whole output is compared further down, so the
    // skipped three-field record must not print anything either.
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(netlist->m_registered_pins[f.pin("top/out")], DCALC_OUTPUT);
    EXPECT_TRUE(netlist->m_clock_pins.exists(f.pin("top/u1/b")));
    // The switch stays off on the wyvernel families.
    EXPECT_EQ(netlist->m_disable_traversal_through_input_pins, !netlist->m_is_wyvernel);
    // The only record for u1 with an attribute had three fields, so the instance must count as not
    // configured.
    EXPECT_FALSE(netlist->is_configured(f.inst("top/u1")));
    EXPECT_EQ(printed,
              "[WARNING] Could not set attribute: speed to slow on instance top/gone. It is possible that the "
              "attribute no longer exists.\n");
}

// Files that cannot be read to an end, records that do not fit the model and
// damaged values: each is the read failure naming the file (the records keep
// no line), and the netlist keeps nothing of the file, not even its good
// first record.
TEST(DcalcNetlistText, HostileAndDamagedFilesAreRefusedWhole) {
    DCALC_NETLIST_FIXTURE f;
    FIO_TEMP_DIR dir;
    struct CASE {
        std::string what;
        std::string path;
        std::string error;  // after "Cannot read <path> at line "
    };
    std::vector<CASE> cases;
    const FIO_HOSTILE_FILES hostile(dir.at("hostile"));
    for (const FIO_HOSTILE_FILE& h : hostile.all()) {
        const std::string error = h.open_refusal.empty() ? "1: line longer than 1048576 bytes" : "0: " + h.open_refusal;
        cases.push_back({h.what, h.path, error});
    }
    const auto file = [&](const std::string& name, const std::string& records) {
        const std::string path = dir.at(name);
        std::ofstream(path) << "PORTS,top/out,OUT\nUNREG,top/u1/b\n" << records;
        return path;
    };
    // The number faults each break a different rule: 1e-1O ends in a letter and not a zero, 1e39
    // is beyond the largest float of about 3.4e38, and nan parses as a float but is not finite.
    const struct {
        const char* what;
        const char* records;
        const char* error;
    } faults[] = {
        {"a port without fields", "PORTS\n", "INVALID PORT DEFINITION IN NETLIST"},
        {"an unknown pin", "PORTS,top/none\n",
         "Could not register pin top/none. It is possible that the pin no longer exists"},
        {"an unknown clock pin", "UNREG,top/none\n",
         "Could not unregister pin top/none. It is possible that the pin no longer exists"},
        {"an unknown clock/data pin", "UNREG_CLOCK_DATA,top/in,top/none\n",
         "Could not unregister clock/data top/in top/none"},
        {"a slew that is no whole number", "PORTS,top/in,IN,2e-10,1e-1O,2e-10,1e-10\n",
         "the value \"1e-1O\" is not a number"},
        {"a slew past single precision", "PORTS,top/in,IN,1e39,1e-10,2e-10,1e-10\n",
         "the value \"1e39\" is not a number"},
        {"a slew that is not finite", "PORTS,top/in,IN,nan,1e-10,2e-10,1e-10\n", "the value \"nan\" is not a number"},
        {"a slew whose minimum exceeds its maximum", "PORTS,top/in,IN,1e-10,2e-10,2e-10,1e-10\n",
         "SUPPLIED SLEW RATES FOR PORT: top/in DO NOT SATISFY MAX AND MIN CONDITIONS"},
        {"a bit vector that is not hexadecimal", "ATTRIBUTE_BITVECS,top/u1/ctl,00G2\n",
         "the bit vector \"00G2\" is not a hexadecimal number of 64 bits"},
    };
    // Each fault is the third line of its file: the error names that line.
    for (const auto& fault : faults)
        cases.push_back({fault.what, file("fault" + std::to_string(cases.size()) + ".txt", fault.records),
                         std::string("3: ") + fault.error});
    // A refused record on the first line names line 1.
    const std::string first = dir.at("first.txt");
    // Here the good record comes after the refused one, so it must not be applied by a reader that
    // carries on past the fault.
    std::ofstream(first) << "PORTS,top/none\nPORTS,top/out,OUT\n";
    cases.push_back({"a refused first line", first,
                     "1: Could not register pin top/none. It is possible that the pin no longer exists"});
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case loads into a new netlist, so a trace left by one file cannot hide or cause a
        // failure in the next.
        auto target = f.make_netlist();
        // The count is taken before the load and compared afterwards, so the check does not assume
        // that a new netlist has no registered pins.
        const auto registered = target->m_registered_pins.size();
        EXPECT_EQ(dcalc_test_read_error([&] { target->load_netlist(c.path.c_str()); }),
                  dcalc_test_read_failed(c.path, c.error));
        EXPECT_EQ(target->m_registered_pins.size(), registered);
        // The UNREG record in front of each fault would have put this pin into m_clock_pins if
        // records were applied as they are read.
        EXPECT_FALSE(target->m_clock_pins.exists(f.pin("top/u1/b")));
    }
}

TEST(DcalcNetlistText, FilesThatCannotBeOpenedFail) {
    DCALC_NETLIST_FIXTURE f;
    auto netlist = f.make_netlist();
    FIO_TEMP_DIR dir;
    const std::string missing = dir.at("missing.txt");
    // Clears messages left by earlier code, so that the count of one below covers this load alone.
    msg_capture_clear();
    // A missing file is not an exception as damaged content is: the call returns false and leaves
    // one message for the user.
    EXPECT_FALSE(netlist->load_netlist(missing.c_str()));
    const auto messages = msg_capture_messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].user_text, "Cannot read " + missing + ": can't open file: " + missing);

    // Captures what the two failing writes print to keep it out of the test output; the text is
    // dropped and only the return values are checked.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(netlist->save_netlist(dir.at("no/such/folder.txt").c_str()));
    EXPECT_FALSE(netlist->dump_netlist(dir.at("no/such/folder.txt").c_str()));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(netlist->dump_netlist(dir.at("dumped.txt").c_str()));
    // A netlist with nothing registered or set still writes its type, and nothing else.
    EXPECT_EQ(FIO_TEMP_DIR::read_file(dir.at("dumped.txt")), "NETLIST_TYPE,lab\n");
}
