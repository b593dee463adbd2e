// The small records of a stored design: the first byte picks the reader
// (even: the database-information file ".db_info", odd: the type record
// "<model>.kdbtype" of the project database), the rest is the file.
//
// The database-information file is read for its consistency and its version
// index; a consistent file names a version index with a release text. The
// type record is read by the project-database service as it finds a model
// by its path: the record names the type whose handler reads the model file
// beside it (the harness registers two handlers, and a model file for each);
// a record the service refuses posts its error and finds no model.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_harness.h"
#include "platform/dbm/dbm_info.h"
#include "platform/pdb/kdb_model.h"
#include "platform/pdb/kdb_model_handler.h"
#include "platform/pdb/kdb_service.h"

namespace {

// A handler that reads any model file as an empty model of its type.
class RECORD_HANDLER : public KDB_MODEL_HANDLER {
  public:
    RECORD_HANDLER(std::string type, std::string extension)
        : m_type(std::move(type)), m_extension(std::move(extension)) {}
    const std::string& name_of_handled_type() const override { return m_type; }
    const std::string& get_type_extension() const override { return m_extension; }
    KDB_MODEL* create_new_model(const KDB_PATH& path) override { return new KDB_MODEL(path, m_type); }
    KDB_MODEL* read_model_from_file(const KDB_PATH& path, const KDB_FILE& file) override {
        return file.exists() ? new KDB_MODEL(path, m_type) : nullptr;
    }
    bool write_model_to_file(KDB_MODEL*, const KDB_FILE&, bool) override { return false; }

  private:
    std::string m_type;
    std::string m_extension;
};

struct SERVICE {
    std::filesystem::path root = FUZZ::scratch_dir() / "db";
    KDB_SERVICE service{root.string()};
    KDB_PATH path;
    SERVICE() {
        path.set_element(KDB_PATH::SNAPSHOT_ELEMENT, "snapshot_1");
        path.set_name("top");
        std::filesystem::create_directories(root / "snapshot_1");
        service.register_handler(new RECORD_HANDLER("tdb", "tdb"), false, nullptr);
        service.register_handler(new RECORD_HANDLER("routing_model", "cdb"), false, nullptr);
        FUZZ::write_file(root / "snapshot_1" / "top.tdb", "model");
        FUZZ::write_file(root / "snapshot_1" / "top.cdb", "model");
    }
    std::filesystem::path record() const { return root / "snapshot_1" / "top.kdbtype"; }
};

void check_db_info(const std::string& file) {
    const bool consistent = DBM_INFO::is_version_consistent(file, false, false);
    const int index = DBM_INFO::get_version_index(file);
    if (consistent && (index <= 0 || ver_get_version_string(index).empty()))
        FUZZ::fault("a consistent database-information file without a known version index");
    if (index < -1 || index == 0) FUZZ::fault("a version index that is neither -1 nor positive");
}

void check_type_record(SERVICE& s) {
    std::unique_ptr<KDB_MODEL> model(s.service.load_model(s.path, nullptr, true));
    if (model && model->get_type() != "tdb" && model->get_type() != "routing_model")
        FUZZ::fault("a model found of a type no handler reads");
    if ((model != nullptr) != s.service.model_exists(s.path)) FUZZ::fault("a model found that does not exist");
    KDB_PATH pattern = s.path;
    pattern.set_name("*");
    std::vector<KDB_MODEL*> models;
    s.service.list_models(pattern, models, true);
    for (KDB_MODEL* listed : models) delete listed;
    if (models.size() != (model ? 1u : 0u)) FUZZ::fault("listing found other models than the lookup");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    static SERVICE s_service;
    if (size == 0) return 0;
    if ((data[0] & 1) == 0) {
        const std::string file = (FUZZ::scratch_dir() / ".db_info").string();
        FUZZ::write_file(file, data + 1, size - 1);
        FUZZ::refusable([&] { check_db_info(file); });
    } else {
        FUZZ::write_file(s_service.record(), data + 1, size - 1);
        FUZZ::refusable([&] { check_type_record(s_service); });
    }
    return 0;
}
