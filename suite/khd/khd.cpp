// The design-database stand-in: designs, snapshots and their stored form.
#include "suite/khd/khd.h"

#include "db/cdb_atom/cdb_atom_blackbox.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "platform/acf/acf_manager.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dstr.h"
#include "suite/khd/khd_netlist_store.h"
#include "platform/msg/msg.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string khd_trim(std::string const& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return std::string();
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

bool khd_parse_int(std::string const& text, long long& out) {
  auto const [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

std::vector<std::string> khd_split_tabs(std::string const& s, size_t fields) {
  std::vector<std::string> parts;
  size_t pos = 0;
  while (parts.size() + 1 < fields) {
    size_t const tab = s.find('\t', pos);
    if (tab == std::string::npos) break;
    parts.push_back(s.substr(pos, tab - pos));
    pos = tab + 1;
  }
  parts.push_back(s.substr(pos));
  return parts;
}

// Replaces `path` with `text` once the whole text is written.
bool khd_write_file(std::string const& path, std::string const& text) {
  std::string const tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc | std::ios::binary);
    if (!out) return false;
    out << text;
    if (!out.flush()) return false;
  }
  std::error_code ec;
  fs::rename(tmp, path, ec);
  if (ec) fs::remove(tmp, ec);
  return !ec;
}

// Gives a read netlist, and the child netlists below its blackboxes, the
// design name space (a name space is not part of a stored netlist).
void khd_attach_namespace(CDB_ATOM_NETLIST* netlist, HDB_NAMESPACE* name_space, int depth = 0) {
  if (netlist == nullptr || depth > 64) return;
  if (!netlist->uses_namespace()) netlist->set_namespace(name_space);
  for (CDB_ATOM_NODE* node : netlist->get_blackboxes()) {
    auto* blackbox = dynamic_cast<CDB_ATOM_BLACKBOX*>(node);
    if (blackbox != nullptr) khd_attach_namespace(blackbox->get_child_netlist(), name_space, depth + 1);
  }
}

}  // namespace

// ---------------------------------------------------------------- source files
const char* khd_get_first_extension(int source_file_type) {
  switch (source_file_type) {
    case HDB_SOURCE_FILE_TYPE_VERILOG: return "v";
    case HDB_SOURCE_FILE_TYPE_MIF: return "mif";
    case HDB_SOURCE_FILE_TYPE_HEX: return "hex";
    case HDB_SOURCE_FILE_TYPE_SETTINGS: return acf_get_settings_file_extension();
  }
  return "";
}

std::string KHD_SOURCE_FILE::get_fullpath(std::string const& project_dir, bool& found) const {
  fs::path p(get_full_path());
  if (p.is_relative() && !project_dir.empty()) p = fs::path(project_dir) / p;
  std::error_code ec;
  found = !get_full_path().empty() && fs::is_regular_file(p, ec);
  return p.lexically_normal().string();
}

// ---------------------------------------------------------------- partitions
const KHD_PARTITION_STATE_NAME KHD_PARTITION::s_unspecified{"unspecified"};

KHD_PARTITION_STATE::KHD_PARTITION_STATE(HDB_NAMESPACE* name_space) : m_namespace(name_space) {}

KHD_PARTITION_STATE::~KHD_PARTITION_STATE() = default;

void KHD_PARTITION_STATE::set_atom_netlist(std::unique_ptr<CDB_ATOM_NETLIST> netlist) {
  m_netlist = std::move(netlist);
}

KHD_PARTITION::KHD_PARTITION(std::string path, HDB_NAMESPACE* name_space)
    : m_path(std::move(path)), m_unspecified(name_space) {}

KHD_PARTITION_STATE* KHD_PARTITION::get_state(KHD_PARTITION_STATE_NAME const& name) {
  return std::string(name.m_name != nullptr ? name.m_name : "") == s_unspecified.m_name ? &m_unspecified : nullptr;
}

// ---------------------------------------------------------------- database
KHD_DATABASE::KHD_DATABASE(KHD_DESIGN* design, std::string directory)
    : m_design(design), m_directory(std::move(directory)) {
  clear_contents();
}

KHD_DATABASE::~KHD_DATABASE() {
  // Partitions (and their netlists) go before the name space they name.
  m_partitions.clear();
  m_view.reset();
}

void KHD_DATABASE::clear_contents() {
  m_partitions.clear();
  m_view.reset();
  m_source_files.clear();
  m_namespace.reset(HDB_NAMESPACE::create("", ""));
}

void KHD_DATABASE::post_error(std::string const& text) const {
  auto* msg = new MSG_E;
  msg->set_text(text + "/EKHD_DATABASE");
  msg_post(msg, nullptr);
}

std::vector<int> KHD_DATABASE::get_snapshots() const {
  std::vector<int> snapshots;
  std::ifstream in(fs::path(m_directory) / "design.khd");
  std::string line;
  while (std::getline(in, line)) {
    std::string const t = khd_trim(line);
    long long n = 0;
    if (t.rfind("snapshot=", 0) == 0 && khd_parse_int(t.substr(9), n) && n > 0) snapshots.push_back(int(n));
  }
  return snapshots;
}

void KHD_DATABASE::set_compiled_for(std::string const& revision, DEV_FAMILY_ENUM family,
                                    std::string const& device_name) {
  m_view = std::make_unique<KHD_DESIGN_VIEW>();
  m_view->m_namespace = std::make_unique<CMP_REVISION_NAMESPACE>(revision);
  std::string const family_name = dstr_get_user_string(family);
  if (!family_name.empty()) m_view->m_namespace->get_option_interface()->set_option(ACF_VARIABLE_FAMILY, family_name);
  m_view->m_chip_entry = std::make_unique<CDB_CHIP_DB_ENTRY>(revision, device_name);
  m_view->m_chip_entry->set_user_family_enum(family);
  m_view->m_chip_entry->set_base_family_enum(DEV_FAMILY_MANAGER::get_base_family_enum(family));
  m_view->m_chip_entry->set_atom_netlist(get_partition("|")->get_state(KHD_PARTITION::s_unspecified)->get_atom_netlist());
}

CDB_CHIP_DB_ENTRY* KHD_DATABASE::get_chip_entry() const {
  if (!m_view) return nullptr;
  CDB_CHIP_DB_ENTRY* chip = m_view->get_chip_entry();
  auto const top = m_partitions.find("|");
  chip->set_atom_netlist(top != m_partitions.end()
                             ? top->second->get_state(KHD_PARTITION::s_unspecified)->get_atom_netlist()
                             : nullptr);
  return chip;
}

KHD_SOURCE_FILE* KHD_DATABASE::add_source_file(std::string path, int type) {
  m_namespace->get_source_components()->add_source_file(path, false);
  m_source_files.push_back(std::make_unique<KHD_SOURCE_FILE>(std::move(path), type));
  return m_source_files.back().get();
}

KHD_PARTITION* KHD_DATABASE::get_partition(std::string const& path) {
  auto& slot = m_partitions[path];
  if (!slot) slot = std::make_unique<KHD_PARTITION>(path, m_namespace.get());
  return slot.get();
}

bool KHD_DATABASE::load(KHD_SNAPSHOT snapshot) {
  std::vector<int> const snapshots = get_snapshots();
  int number = snapshot.m_number;
  if (snapshot.m_latest) number = snapshots.empty() ? 0 : *std::max_element(snapshots.begin(), snapshots.end());
  if (number <= 0 || std::find(snapshots.begin(), snapshots.end(), number) == snapshots.end()) {
    post_error("Can't load the design database in " + m_directory + " -- no compiled snapshot" +
               (snapshot.m_latest ? std::string() : " " + std::to_string(snapshot.m_number)));
    return false;
  }
  std::string const base = (fs::path(m_directory) / ("snapshot_" + std::to_string(number))).string();
  std::ifstream in(base + ".khd");
  if (!in) {
    post_error("Can't read the design database snapshot " + base + ".khd");
    return false;
  }
  clear_contents();
  std::string revision, family, device, line;
  std::vector<std::pair<int, std::string>> options;
  std::vector<int> statuses;
  std::vector<std::pair<std::string, std::string>> partitions;
  int number_of_line = 0;
  auto malformed = [&] {
    clear_contents();
    post_error("Can't read the design database snapshot " + base + ".khd -- line " + std::to_string(number_of_line) +
               " is malformed");
    return false;
  };
  while (std::getline(in, line)) {
    ++number_of_line;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (khd_trim(line).empty() || khd_trim(line)[0] == '#') continue;
    size_t const eq = line.find('=');
    if (eq == std::string::npos) return malformed();
    std::string const key = khd_trim(line.substr(0, eq));
    std::string const value = line.substr(eq + 1);
    long long n = 0;
    if (key == "revision") {
      revision = khd_trim(value);
    } else if (key == "family") {
      family = khd_trim(value);
    } else if (key == "device") {
      device = khd_trim(value);
    } else if (key == "compile_status") {
      if (!khd_parse_int(khd_trim(value), n)) return malformed();
      statuses.push_back(int(n));
    } else if (key == "option") {
      auto const f = khd_split_tabs(value, 2);
      if (f.size() != 2 || !khd_parse_int(f[0], n)) return malformed();
      options.emplace_back(int(n), f[1]);
    } else if (key == "source_file") {
      auto const f = khd_split_tabs(value, 4);
      long long stamp = 0;
      if (f.size() != 4 || !khd_parse_int(f[0], n) || !khd_parse_int(f[2], stamp) || f[3].empty())
        return malformed();
      KHD_SOURCE_FILE* sf = add_source_file(f[3], int(n));
      sf->set_md5_digest(f[1] == "-" ? std::string() : f[1]);
      sf->set_time_stamp(std::time_t(stamp));
    } else if (key == "partition") {
      auto const f = khd_split_tabs(value, 2);
      if (f.size() != 2 || f[0].empty()) return malformed();
      partitions.emplace_back(f[0], f[1]);
    }
    // Other keys belong to later formats and are passed over.
  }
  DEV_FAMILY_ENUM const compiled_family = DEV_FAMILY_MANAGER::get_family_enum_by_string(family);
  if (revision.empty() || device.empty() || compiled_family == DEV_FAMILY_INVALID) {
    clear_contents();
    post_error("Can't read the design database snapshot " + base +
               ".khd -- it names no revision, no device or no known device family");
    return false;
  }
  for (auto const& [path, archive] : partitions) {
    KHD_PARTITION* partition = get_partition(path);
    if (archive == "-") continue;
    std::unique_ptr<CDB_ATOM_NETLIST> netlist = khd_read_netlist(base + "_p" + archive);
    if (!netlist) {
      clear_contents();
      return false;
    }
    khd_attach_namespace(netlist.get(), m_namespace.get());
    partition->get_state(KHD_PARTITION::s_unspecified)->set_atom_netlist(std::move(netlist));
  }
  set_compiled_for(revision, compiled_family, device);
  for (auto const& [variable, value] : options)
    m_view->m_namespace->get_option_interface()->set_option(ACF_VARIABLE_TYPE_ENUM(variable), value);
  for (int status : statuses) m_view->m_namespace->set_compile_status(status, true);
  m_current_snapshot = number;
  return true;
}

bool KHD_DATABASE::commit() {
  std::error_code ec;
  fs::create_directories(m_directory, ec);
  if (ec || !fs::is_directory(m_directory, ec)) {
    post_error("Can't write the design database -- directory " + m_directory + " cannot be made");
    return false;
  }
  std::vector<int> snapshots = get_snapshots();
  int const number = snapshots.empty() ? 1 : *std::max_element(snapshots.begin(), snapshots.end()) + 1;
  std::string const base = (fs::path(m_directory) / ("snapshot_" + std::to_string(number))).string();

  std::ostringstream text;
  text << "# design database snapshot " << number << "\n";
  if (m_view) {
    CDB_CHIP_DB_ENTRY const* chip = m_view->get_chip_entry();
    text << "revision=" << m_view->get_revision_namespace()->get_name() << "\n";
    text << "family=" << dstr_get_user_string(chip->get_user_family_enum()) << "\n";
    text << "device=" << chip->get_device_name() << "\n";
    for (int status : {CMP_COMPILE_STATUS_SYNTHESIS, CMP_COMPILE_STATUS_FIT})
      if (m_view->get_revision_namespace()->test_compile_status(status)) text << "compile_status=" << status << "\n";
    for (int variable : {int(ACF_VARIABLE_CREATED_FROM), int(ACF_VARIABLE_SYNTHESIS_SEED)}) {
      auto const* value = m_view->get_revision_namespace()->get_option_interface()->find_option(
          ACF_VARIABLE_TYPE_ENUM(variable));
      if (value != nullptr) text << "option=" << variable << "\t" << value->m_text.get_value() << "\n";
    }
  }
  for (auto const& sf : m_source_files)
    text << "source_file=" << sf->get_type() << "\t" << (sf->get_md5_digest().empty() ? "-" : sf->get_md5_digest())
         << "\t" << static_cast<long long>(sf->get_time_stamp()) << "\t" << sf->get_full_path() << "\n";
  int k = 0;
  for (auto const& [path, partition] : m_partitions) {
    CDB_ATOM_NETLIST const* netlist = partition->get_state(KHD_PARTITION::s_unspecified)->get_atom_netlist();
    if (netlist == nullptr) {
      text << "partition=" << path << "\t-\n";
      continue;
    }
    if (!khd_write_netlist(base + "_p" + std::to_string(k), *netlist)) return false;
    text << "partition=" << path << "\t" << k << "\n";
    ++k;
  }
  if (!khd_write_file(base + ".khd", text.str())) {
    post_error("Can't write the design database snapshot " + base + ".khd");
    return false;
  }
  snapshots.push_back(number);
  std::ostringstream index;
  for (int s : snapshots) index << "snapshot=" << s << "\n";
  if (!khd_write_file((fs::path(m_directory) / "design.khd").string(), index.str())) {
    post_error("Can't write the design database index in " + m_directory);
    return false;
  }
  m_current_snapshot = number;
  return true;
}

// ---------------------------------------------------------------- design and root
KHD_DESIGN::KHD_DESIGN(std::string name, std::string database_directory)
    : m_name(std::move(name)), m_database(std::make_unique<KHD_DATABASE>(this, std::move(database_directory))) {}

KHD_ROOT& KHD_ROOT::get() {
  static KHD_ROOT* s_root = [] {
    cmp_facade_add_destroy_hook([](CMP_FACADE* facade) { KHD_ROOT::get().forget_facade(facade); });
    return new KHD_ROOT;
  }();
  return *s_root;
}

void KHD_ROOT::forget_facade(CMP_FACADE* facade) {
  if (facade == nullptr || facade != m_facade) return;
  m_facade = nullptr;
}

bool KHD_ROOT::bind_facade(CMP_FACADE* facade) {
  if (facade == nullptr) return false;
  if (facade == m_facade && m_design) return true;
  m_facade = facade;
  m_design = std::make_unique<KHD_DESIGN>("", (fs::path(facade->get_project_full_path()) / "db").string());
  return true;
}

bool KHD_ROOT::has_design(std::string const& name) const { return m_design && m_design->get_name() == name; }

KHD_DESIGN* KHD_ROOT::get_design(std::string const& name) const {
  return has_design(name) ? m_design.get() : nullptr;
}

void KHD_ROOT::reset() {
  if (m_facade != nullptr && m_design && m_facade->get_chip_entry() == m_design->get_database()->get_chip_entry())
    m_facade->set_chip_entry(nullptr);
  m_design.reset();
  m_facade = nullptr;
}

// ---------------------------------------------------------------- utilities
KHD_DATABASE_UTILS KHD_DATABASE_UTILS::for_facade(CMP_FACADE* facade) {
  KHD_ROOT& root = KHD_ROOT::get();
  return KHD_DATABASE_UTILS(facade != nullptr && facade == root.get_facade() ? root.get_design("") : nullptr);
}

bool KHD_DATABASE_UTILS::load_design(KHD_DATABASE* database, KHD_SNAPSHOT snapshot, int, KHD_LOAD_SETTING) {
  if (database == nullptr) return false;
  if (!database->load(snapshot)) return false;
  // The loaded design's device becomes the process's device when none is current.
  if (DMGR_UTILITY::get_current_device() == nullptr && database->get_chip_entry() != nullptr)
    DMGR_UTILITY::create_device(database->get_chip_entry()->get_part_enum());
  KHD_ROOT& root = KHD_ROOT::get();
  if (root.get_facade() != nullptr && root.get_design("") != nullptr &&
      root.get_design("")->get_database() == database)
    root.get_facade()->set_chip_entry(database->get_chip_entry());
  return true;
}

bool KHD_DATABASE_UTILS::set_current_snapshot(KHD_SNAPSHOT snapshot, bool load_if_needed, bool) {
  if (m_design == nullptr) return false;
  KHD_DATABASE* db = m_design->get_database();
  std::vector<int> const snapshots = db->get_snapshots();
  int const wanted = snapshot.m_latest ? (snapshots.empty() ? 0 : *std::max_element(snapshots.begin(), snapshots.end()))
                                       : snapshot.m_number;
  if (wanted != 0 && wanted == db->get_current_snapshot()) return true;
  return load_if_needed && load_design(db, snapshot, 0, KHD_LOAD_SETTING());
}

bool KHD_DATABASE_UTILS::commit_design(bool) { return m_design != nullptr && m_design->get_database()->commit(); }

bool khd_reread_instance_asgns_from_ksf(const char*, int, HDB_NAMESPACE* name_space) {
  ACF_REVISION_MANAGER* acf = ACF_MANAGER::get_acf_manager();
  return name_space != nullptr && acf != nullptr && acf->is_project_open() && acf->reread();
}

CDB_ATOM_NETLIST* khd_get_current_root_netlist() {
  KHD_DESIGN* design = KHD_ROOT::get().get_design("");
  if (design == nullptr) return nullptr;
  return design->get_partition("|")->get_state(KHD_PARTITION::s_unspecified)->get_atom_netlist();
}
