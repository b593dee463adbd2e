// The routing-constraints library stand-in.
#include "platform/rcio/rcf_drl_rcf_wrapper.h"

#include "db/cdb_atom/cdb_atom_netlist.h"
#include "platform/khd/cdb_chip_db_entry.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Builds a short routing-constraints text in memory and writes it to disk, behind C entry points
// that make, delete and count wrappers. Data flows from setup, which supplies the chip entry,
// through prepare_routing_constraints, which stores the text in m_prepared, to the write, which
// uses that text and its path argument alone. The counter is shared by all wrappers and is atomic
// because they may live on different threads.
std::atomic<int> s_live_wrappers{0};

class RCIO_WRAPPER : public RCF_DRL_RCF_WRAPPER {
 public:
  RCIO_WRAPPER() { ++s_live_wrappers; }
  ~RCIO_WRAPPER() override { --s_live_wrappers; }
  RCIO_WRAPPER(const RCIO_WRAPPER&) = delete;
  RCIO_WRAPPER& operator=(const RCIO_WRAPPER&) = delete;

  // Only the pointer is kept, so the chip entry must outlive the later calls that read it.
  void setup(const CDB_CHIP_DB_ENTRY* chip_entry, int) override { m_chip = chip_entry; }

  std::string get_default_file_name() const override {
    std::string const chip = m_chip != nullptr && m_chip->get_chip() != nullptr ? m_chip->get_chip()->get_name() : "";
    // A chip named "top" gives "top.rcf"; without a chip or with an empty name the result is
    // "routing.rcf".
    return (chip.empty() ? std::string("routing") : chip) + ".rcf";
  }

  bool prepare_routing_constraints(const CDB_ATOM_NETLIST* netlist, int vkm, int) override {
    // A refused call leaves the text of an earlier successful call in place.
    if (m_chip == nullptr || netlist == nullptr) return false;
    std::ostringstream out;
    out << "# routing constraints\n";
    out << "chip=" << (m_chip->get_chip() != nullptr ? m_chip->get_chip()->get_name() : "") << "\n";
    out << "device=" << m_chip->get_device_name() << "\n";
    out << "atoms=" << netlist->get_node_list().size() << "\n";
    out << "vkm=" << (vkm != 0 ? 1 : 0) << "\n";
    m_prepared = out.str();
    return true;
  }

  bool write_all_routing_constraints_to_file(const std::string& path, bool, int, const CDB_ATOM_NETLIST*,
                                             int) override {
    if (m_prepared.empty() || path.empty()) return false;
    std::string const tmp = path + ".tmp";
    {
      std::ofstream out(tmp, std::ios::trunc);
      if (!out) return false;
      out << m_prepared;
      // Flushing here brings out buffered write errors, such as a full disk, while the target is
      // still untouched; the inner scope then closes the stream before the rename.
      if (!out.flush()) return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) std::filesystem::remove(tmp, ec);
    return !ec;
  }

  void record_file(int, const std::string& path) override { m_recorded.push_back(path); }
  std::vector<std::string> get_recorded_files() const override { return m_recorded; }

 private:
  const CDB_CHIP_DB_ENTRY* m_chip = nullptr;
  std::string m_prepared;
  std::vector<std::string> m_recorded;
};

}  // namespace

extern "C" RCF_DRL_RCF_WRAPPER* rcf_drl_rcf_wrapper_factory() { return new RCIO_WRAPPER; }

extern "C" void rcf_drl_rcf_wrapper_delete(RCF_DRL_RCF_WRAPPER* wrapper) { delete wrapper; }

extern "C" int rcf_drl_rcf_wrapper_live_count() { return s_live_wrappers.load(); }
