#include "platform/acf/acf_manager.h"

#include "platform/fio/fio_text_file.h"
#include "platform/msg/msg.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

struct ACF_NAME_ROW {
    int variable;
    const char* name;
};
constexpr ACF_NAME_ROW s_names[] = {
    {ACF_VARIABLE_CREATED_FROM, "CREATED_FROM"},
    {ACF_VARIABLE_FAMILY, "FAMILY"},
    {ACF_VARIABLE_SYNTHESIS_SEED, "SYNTHESIS_SEED"},
    {ACF_VARIABLE_DEVICE, "DEVICE"},
    {ACF_VARIABLE_ROUTING_BACK_ANNOTATION_MODE, "ROUTING_BACKANNOTATION_MODE"},
};

std::string acf_trim(std::string const& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

void acf_post_error(std::string const& text) {
    auto* msg = new MSG_E;
    msg->set_text(text + "/EACF_PROJECT_OPEN");
    msg_post(msg, nullptr);
}

std::atomic<bool> s_unavailable{false};

}  // namespace

std::string acf_get_variable_name(ACF_VARIABLE_TYPE_ENUM variable) {
    for (auto const& row : s_names)
        if (row.variable == variable) return row.name;
    return std::to_string(int(variable));
}

const char* acf_get_settings_file_extension() { return "ksf"; }

ACF_REVISION_MANAGER::ACF_REVISION_MANAGER() = default;
ACF_REVISION_MANAGER::~ACF_REVISION_MANAGER() = default;

std::string ACF_REVISION_MANAGER::get_settings_file_path() const {
    if (!m_open) return std::string();
    return (std::filesystem::path(m_dir) / (m_revision + "." + acf_get_settings_file_extension())).string();
}

ACF_REVISION_MANAGER::READ ACF_REVISION_MANAGER::read_file(std::string const& path,
                                                           std::map<std::string, std::string>& values) {
    FIO_TEXT_FILE file(path);
    if (!file.is_open()) {
        if (file.state() == FIO_TEXT_FILE::STATE::MISSING) return READ::MISSING;
        acf_post_error(file.error());
        return READ::FAILED;
    }
    std::string_view line;
    while (file.read_line(line)) {
        std::string const t = acf_trim(std::string(line));
        if (t.empty() || t[0] == '#') continue;
        size_t const eq = t.find('=');
        if (eq == std::string::npos || acf_trim(t.substr(0, eq)).empty() ||
            file.control_byte() != FIO_TEXT_FILE::npos) {
            // The file is read again for each update: a line is reported once
            // while the project stays open, unless it changes.
            if (m_reported_lines.emplace(file.line_number(), std::hash<std::string_view>{}(line)).second)
                std::fprintf(stderr, "%s:%zu: not a variable=value line, skipped\n", path.c_str(), file.line_number());
            continue;
        }
        // A numbered variable that has a settings name is kept under its name.
        std::string name = acf_trim(t.substr(0, eq));
        if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos && name.size() < 10)
            name = acf_get_variable_name(ACF_VARIABLE_TYPE_ENUM(std::stoi(name)));
        values[name] = acf_trim(t.substr(eq + 1));
    }
    if (!file.ok()) {
        acf_post_error(file.error());
        return READ::FAILED;
    }
    return READ::OK;
}

bool ACF_REVISION_MANAGER::open_project(std::string const& project_dir, std::string const& project_name,
                                        std::string const& revision, bool, bool, bool, bool, bool, bool) {
    close_project();
    std::string const dir = project_dir.empty() ? std::string(".") : project_dir;
    std::string const rev = revision.empty() ? project_name : revision;
    std::error_code ec;
    std::map<std::string, std::string> values;
    m_reported_lines.clear();
    bool ok = !project_name.empty() && std::filesystem::is_directory(dir, ec);
    std::string const file = (std::filesystem::path(dir) / (rev + "." + acf_get_settings_file_extension())).string();
    READ read = READ::MISSING;
    if (ok) {
        read = read_file(file, values);
        ok = read == READ::OK;
    }
    // The bypass opens a project whose settings file is missing; a file that
    // exists and cannot be read is never bypassed, so that a later store() does
    // not replace it with an empty one.
    if (!ok && (!m_bypass || read == READ::FAILED)) {
        acf_post_error("Can't open project " + project_name + " -- settings file " + file + " cannot be read");
        return false;
    }
    m_open = true;
    m_dir = dir;
    m_project = project_name;
    m_revision = rev;
    m_values = std::move(values);
    return true;
}

void ACF_REVISION_MANAGER::close_project() {
    m_open = false;
    m_opened_by_caller = false;
    m_dir.clear();
    m_project.clear();
    m_revision.clear();
    m_values.clear();
    m_reported_lines.clear();
}

bool ACF_REVISION_MANAGER::is_read_only() const {
    if (!m_open) return false;
    std::string const path = get_settings_file_path();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return false;
    // A file without any write permission is read-only for everyone, the
    // super-user included; otherwise the caller's access decides.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 0222) == 0) return true;
    return ::access(path.c_str(), W_OK) != 0;
}

bool ACF_REVISION_MANAGER::read_lock(bool wait) {
    if (m_refuse_locks) {
        ++m_lock_counts.refused;
        return false;
    }
    if (wait) {
        m_lock.lock_shared();
    } else if (!m_lock.try_lock_shared()) {
        ++m_lock_counts.refused;
        return false;
    }
    ++m_readers;
    ++m_lock_counts.read_taken;
    return true;
}

void ACF_REVISION_MANAGER::read_unlock() {
    // Releasing a shared lock nobody holds would break the lock itself.
    int readers = m_readers.load();
    do {
        if (readers == 0) return;
    } while (!m_readers.compare_exchange_weak(readers, readers - 1));
    ++m_lock_counts.read_released;
    m_lock.unlock_shared();
}

bool ACF_REVISION_MANAGER::write_lock(bool wait) {
    if (m_refuse_locks) {
        ++m_lock_counts.refused;
        return false;
    }
    if (wait) {
        m_lock.lock();
    } else if (!m_lock.try_lock()) {
        ++m_lock_counts.refused;
        return false;
    }
    m_write_locked = true;
    ++m_lock_counts.write_taken;
    return true;
}

ACF_REVISION_MANAGER::LOCK_COUNTS ACF_REVISION_MANAGER::get_lock_counts() const {
    return {m_lock_counts.read_taken.load(), m_lock_counts.read_released.load(), m_lock_counts.write_taken.load(),
            m_lock_counts.write_released.load(), m_lock_counts.refused.load()};
}

void ACF_REVISION_MANAGER::reset_lock_counts() {
    for (auto* counter : {&m_lock_counts.read_taken, &m_lock_counts.read_released, &m_lock_counts.write_taken,
                          &m_lock_counts.write_released, &m_lock_counts.refused})
        counter->store(0);
}

void ACF_REVISION_MANAGER::write_unlock(bool) {
    if (!m_write_locked) return;
    m_write_locked = false;
    ++m_lock_counts.write_released;
    m_lock.unlock();
}

const char* ACF_REVISION_MANAGER::get_value(ACF_MGR_INPUT_PARAMETERS const& input) const {
    if (!m_open) return nullptr;
    auto it = m_values.find(acf_get_variable_name(input.get_variable_type()));
    if (it == m_values.end()) it = m_values.find(std::to_string(int(input.get_variable_type())));
    return it != m_values.end() ? it->second.c_str() : nullptr;
}

void ACF_REVISION_MANAGER::set_value(ACF_VARIABLE_TYPE_ENUM variable, std::string const& value) {
    if (!m_open) return;
    std::string const name = acf_get_variable_name(variable);
    m_values.erase(std::to_string(int(variable)));
    if (value.empty())
        m_values.erase(name);
    else
        m_values[name] = value;
}

bool ACF_REVISION_MANAGER::reread() {
    if (!m_open) return false;
    std::map<std::string, std::string> values;
    if (read_file(get_settings_file_path(), values) != READ::OK) return false;
    m_values = std::move(values);
    return true;
}

bool ACF_REVISION_MANAGER::store(bool, bool) {
    if (!m_open || is_read_only()) return false;
    std::string const path = get_settings_file_path();
    std::string const tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        if (!out) return false;
        for (auto const& [name, value] : m_values) out << name << '=' << value << '\n';
        if (!out.flush()) return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    ++m_store_count;
    return true;
}

bool ACF_REVISION_MANAGER::write_revision_file_using_file_category_model() { return store(false, false); }

ACF_REVISION_MANAGER* ACF_MANAGER::get_acf_manager() {
    static ACF_REVISION_MANAGER* s_manager = new ACF_REVISION_MANAGER;
    return s_unavailable.load() ? nullptr : s_manager;
}

void ACF_MANAGER::set_unavailable_for_test(bool unavailable) { s_unavailable.store(unavailable); }
