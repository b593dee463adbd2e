// The project-database service and state (stand-in).
#include "platform/pdb/kdb_service.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/fio/fio_open.h"
#include "platform/msg/msg.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* TYPE_RECORD_EXTENSION = ".kdbtype";
constexpr const char* TYPE_RECORD_KEY = "type=";
// The longest record read: the key, a type name and the line end.
constexpr std::size_t MAX_TYPE_RECORD_BYTES = 4096;

// Whether `name` matches `pattern`, where "*" matches any run of characters.
bool kdb_name_matches(const std::string& pattern, const std::string& name) {
    std::size_t p = 0, n = 0, star = std::string::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && pattern[p] == name[n]) {
            ++p;
            ++n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

void kdb_post_error(const std::string& text) {
    auto* msg = new MSG_E;
    msg->set_text(text + "/EKDB_SERVICE");
    msg_post(msg, nullptr);
}

// A type is a non-empty run of letters, digits and "_".
bool kdb_valid_type(const std::string& type) {
    return !type.empty() && std::all_of(type.begin(), type.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

}  // namespace

std::string gen_generate_pdb_filename(const std::string& name, const std::string& suffix, const char* /*folder*/) {
    return suffix.empty() ? name : name + "_" + suffix;
}

// ---------------------------------------------------------------- service
KDB_SERVICE::KDB_SERVICE(std::string root_directory) : m_root(std::move(root_directory)) {}

KDB_SERVICE::~KDB_SERVICE() = default;

bool KDB_SERVICE::has_handler(const std::string& type) const { return get_handler(type) != nullptr; }

KDB_MODEL_HANDLER* KDB_SERVICE::get_handler(const std::string& type) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_handlers.find(type);
    return it == m_handlers.end() ? nullptr : it->second.get();
}

void KDB_SERVICE::register_handler(KDB_MODEL_HANDLER* handler, bool /*replace*/, void* /*user_data*/) {
    if (handler == nullptr) return;
    std::unique_ptr<KDB_MODEL_HANDLER> owned(handler);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handlers[handler->name_of_handled_type()] = std::move(owned);
}

std::string KDB_SERVICE::snapshot_directory(const KDB_PATH& path) const {
    return (fs::path(m_root) / path.get_element(KDB_PATH::SNAPSHOT_ELEMENT)).string();
}

std::string KDB_SERVICE::get_model_file(const KDB_PATH& path, const KDB_MODEL_HANDLER& handler) const {
    return (fs::path(snapshot_directory(path)) / (path.get_name() + "." + handler.get_type_extension())).string();
}

KDB_MODEL* KDB_SERVICE::create_model(const KDB_PATH& path, const std::string& type, const int& /*options*/) {
    KDB_MODEL_HANDLER* handler = get_handler(type);
    return handler != nullptr ? handler->create_new_model(path) : nullptr;
}

std::string KDB_SERVICE::stored_type(const KDB_PATH& path) const {
    const fs::path record = fs::path(snapshot_directory(path)) / (path.get_name() + TYPE_RECORD_EXTENSION);
    std::error_code ec;
    if (!fs::is_regular_file(record, ec)) return std::string();
    // The record is one short line: no more than a type name's room is read,
    // so a record grown without bound is refused, not read into memory.
    std::string content;
    if (std::FILE* in = fio_fopen_regular(record.c_str())) {
        char buffer[MAX_TYPE_RECORD_BYTES + 1];
        content.assign(buffer, std::fread(buffer, 1, sizeof buffer, in));
        std::fclose(in);
    }
    const std::string key = TYPE_RECORD_KEY;
    std::string type;
    if (content.size() > key.size() + 1 && content.compare(0, key.size(), key) == 0 && content.back() == '\n') {
        type = content.substr(key.size(), content.size() - key.size() - 1);
    }
    if (!kdb_valid_type(type)) {
        kdb_post_error("Project database model record " + record.string() + " line 1 is not \"type=<type>\"");
        return std::string();
    }
    return type;
}

KDB_MODEL* KDB_SERVICE::load_model(const KDB_PATH& path, void* /*filter*/, bool /*read_only*/) {
    if (path.get_name().empty()) return nullptr;
    const std::string type = stored_type(path);
    if (type.empty()) return nullptr;
    KDB_MODEL_HANDLER* handler = get_handler(type);
    if (handler == nullptr) return nullptr;
    const KDB_FILE file(get_model_file(path, *handler));
    if (!file.exists()) return nullptr;
    return handler->read_model_from_file(path, file);
}

std::vector<std::string> KDB_SERVICE::matching_names(const KDB_PATH& pattern) const {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(snapshot_directory(pattern), ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& file = it->path();
        if (file.extension() != TYPE_RECORD_EXTENSION) continue;
        const std::string name = file.stem().string();
        if (kdb_name_matches(pattern.get_name(), name)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void KDB_SERVICE::list_models(const KDB_PATH& pattern, std::vector<KDB_MODEL*>& models, bool read_only) {
    for (const std::string& name : matching_names(pattern)) {
        KDB_PATH path = pattern;
        path.set_name(name);
        if (KDB_MODEL* model = load_model(path, nullptr, read_only)) models.push_back(model);
    }
}

bool KDB_SERVICE::write_model(KDB_MODEL* model, bool* success, bool bak) {
    bool written = false;
    if (model != nullptr) {
        if (KDB_MODEL_HANDLER* handler = get_handler(model->get_type())) {
            const KDB_PATH& path = model->get_path();
            const KDB_FILE file(get_model_file(path, *handler));
            written = handler->write_model_to_file(model, file, bak);
            if (written) {
                // The type record goes last: a model is stored once both exist.
                const fs::path record = fs::path(snapshot_directory(path)) / (path.get_name() + TYPE_RECORD_EXTENSION);
                const fs::path temporary = record.string() + ".tmp";
                {
                    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
                    out << TYPE_RECORD_KEY << model->get_type() << '\n';
                    out.close();
                    written = static_cast<bool>(out);
                }
                std::error_code ec;
                if (written) fs::rename(temporary, record, ec);
                if (!written || ec) {
                    fs::remove(temporary, ec);
                    kdb_post_error("Cannot write project database model record " + record.string());
                    written = false;
                }
            }
        }
    }
    if (success != nullptr) *success = written;
    return written;
}

void KDB_SERVICE::release_model(KDB_MODEL* /*model*/) {}

void KDB_SERVICE::delete_models(const KDB_PATH& pattern, bool /*keep_backups*/) {
    const fs::path folder = snapshot_directory(pattern);
    for (const std::string& name : matching_names(pattern)) {
        KDB_PATH path = pattern;
        path.set_name(name);
        const std::string type = stored_type(path);
        std::error_code ec;
        fs::remove(folder / (name + TYPE_RECORD_EXTENSION), ec);
        if (KDB_MODEL_HANDLER* handler = type.empty() ? nullptr : get_handler(type)) {
            fs::remove(get_model_file(path, *handler), ec);
        }
    }
}

bool KDB_SERVICE::model_exists(const KDB_PATH& path) const {
    const std::string type = stored_type(path);
    KDB_MODEL_HANDLER* handler = type.empty() ? nullptr : get_handler(type);
    return handler != nullptr && KDB_FILE(get_model_file(path, *handler)).exists();
}

// ---------------------------------------------------------------- state
KDB_BASIC_STATE::KDB_BASIC_STATE(KDB_PATH path, bool models_are_owned_by_snapshot)
    : m_path(std::move(path)), m_owned_by_snapshot(models_are_owned_by_snapshot) {}

KDB_BASIC_STATE::~KDB_BASIC_STATE() = default;

KDB_MODEL* KDB_BASIC_STATE::get_or_create_model(KDB_SERVICE* service, const std::string& name, const std::string& type,
                                                const int& options, bool read) {
    if (KDB_MODEL* held = find_model(name)) return held;
    if (service == nullptr) return nullptr;
    KDB_PATH path = m_path;
    path.set_name(name);
    KDB_MODEL* model = read ? service->load_model(path, nullptr, false) : nullptr;
    if (model != nullptr && model->get_type() != type) {
        delete model;
        model = nullptr;
    }
    if (model == nullptr) model = service->create_model(path, type, options);
    if (model != nullptr) add_model(model);
    return model;
}

void KDB_BASIC_STATE::add_model(KDB_MODEL* model) {
    if (model == nullptr) return;
    std::unique_ptr<KDB_MODEL> owned(model);
    for (std::unique_ptr<KDB_MODEL>& held : m_models) {
        if (held.get() == model) {
            owned.release();
            return;
        }
        if (held->get_name() == model->get_name()) {
            held = std::move(owned);
            return;
        }
    }
    m_models.push_back(std::move(owned));
}

void KDB_BASIC_STATE::remove_model(const std::string& name) {
    auto it = std::find_if(m_models.begin(), m_models.end(),
                           [&](const std::unique_ptr<KDB_MODEL>& held) { return held->get_name() == name; });
    if (it == m_models.end()) return;
    std::unique_ptr<KDB_MODEL> model = std::move(*it);
    m_models.erase(it);
    if (m_owned_by_snapshot) m_snapshot_models.push_back(std::move(model));
}

KDB_MODEL* KDB_BASIC_STATE::find_model(const std::string& name) const {
    for (const std::unique_ptr<KDB_MODEL>& held : m_models) {
        if (held->get_name() == name) return held.get();
    }
    return nullptr;
}
