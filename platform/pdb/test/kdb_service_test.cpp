// The project-database service stand-in: model files and their type
// records, name patterns, and a damaged type record.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg.h"
#include "platform/pdb/kdb_service.h"

namespace fs = std::filesystem;

namespace {

// Stores a model as an empty file; reads any file back as a model.
class FILE_HANDLER : public KDB_MODEL_HANDLER {
  public:
    const std::string& name_of_handled_type() const override { return m_type; }
    const std::string& get_type_extension() const override { return m_extension; }
    KDB_MODEL* create_new_model(const KDB_PATH& path) override { return new KDB_MODEL(path, m_type); }
    KDB_MODEL* read_model_from_file(const KDB_PATH& path, const KDB_FILE&) override {
        return new KDB_MODEL(path, m_type);
    }
    bool write_model_to_file(KDB_MODEL*, const KDB_FILE& file, bool) override {
        file.touch();
        return file.exists();
    }

  private:
    std::string m_type = "plain";
    std::string m_extension = "pln";
};

class KdbService : public ::testing::Test {
  protected:
    KdbService() {
        m_service.register_handler(new FILE_HANDLER, false, nullptr);
        m_base.set_element(KDB_PATH::SNAPSHOT_ELEMENT, "snapshot_1");
    }
    // Works on a copy, so m_base keeps no model name and can serve every call. The name may also
    // be a pattern such as "net.*".
    KDB_PATH path(const std::string& name) const {
        KDB_PATH p = m_base;
        p.set_name(name);
        return p;
    }
    // A failed ASSERT_TRUE returns from this helper only; the calling test carries on.
    void store(const std::string& name) {
        std::unique_ptr<KDB_MODEL> model(m_service.create_model(path(name), "plain", 2));
        bool written = false;
        ASSERT_TRUE(m_service.write_model(model.get(), &written, false));
        EXPECT_TRUE(written);
    }

    // Declared before m_service because members are built in order: the service takes this
    // directory's path, and the directory outlives it.
    FIO_TEMP_DIR m_root{"kdb_service"};
    KDB_SERVICE m_service{m_root.string()};
    KDB_PATH m_base;
};

}  // namespace

TEST_F(KdbService, PatternsSelectStoredModels) {
    // "netx" and "net" tell the patterns apart: "net.*" needs the dot and matches neither, while
    // "net*" matches both.
    for (const char* name : {"net", "net.a", "net.b", "netx", "other"}) store(name);
    EXPECT_EQ(m_service.get_model_file(path("net"), FILE_HANDLER()), (m_root / "snapshot_1" / "net.pln").string());
    struct CASE {
        const char* pattern;
        std::vector<std::string> names;
    };
    const CASE cases[] = {
        {"net.*", {"net.a", "net.b"}},
        {"net*", {"net", "net.a", "net.b", "netx"}},
        {"*t.b", {"net.b"}},
        {"net", {"net"}},
        {"none*", {}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.pattern);
        // Compares whole vectors, so the order of the names counts as well as their presence.
        EXPECT_EQ(m_service.list_model_names(path(c.pattern)), c.names);
    }
    std::vector<KDB_MODEL*> models;
    m_service.list_models(path("net.*"), models, false);
    // An ASSERT, because the next line indexes the first element.
    ASSERT_EQ(models.size(), 2u);
    EXPECT_EQ(models[0]->get_name(), "net.a");
    // The test deletes the models that list_models handed out.
    for (KDB_MODEL* model : models) delete model;

    m_service.delete_models(path("net.*"), false);
    EXPECT_EQ(m_service.list_model_names(path("*")), (std::vector<std::string>{"net", "netx", "other"}));
    EXPECT_FALSE(m_service.model_exists(path("net.a")));
    EXPECT_TRUE(m_service.model_exists(path("net")));
}

TEST_F(KdbService, ADamagedTypeRecordIsAnErrorAndNoModel) {
    store("net");
    const fs::path record = m_root / "snapshot_1" / "net.kdbtype";
    // The last record is far past a type name's room: refused unread.
    const std::string endless = "type=" + std::string(std::size_t(1) << 20, 'a') + "\n";
    for (const std::string& content : {std::string("type=plain"), std::string("kind=plain\n"),
                                       std::string("type=pl ain\n"), std::string("type=\n"), std::string(), endless}) {
        // Cut to 16 characters so that a failure in the 1 MiB case does not flood the output.
        SCOPED_TRACE(content.substr(0, 16));
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the record before load_model reads it.
        std::ofstream(record, std::ios::binary | std::ios::trunc) << content;
        // Without this, messages from earlier rounds would count towards the single one expected
        // below.
        msg_capture_clear();
        EXPECT_EQ(m_service.load_model(path("net"), nullptr, false), nullptr);
        const std::vector<MSG_CAPTURED_MESSAGE> messages = msg_capture_messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].text.find(record.string() + " line 1"), std::string::npos);
    }
    // This record is well formed, unlike those above, but the fixture registers a handler for
    // "plain" only.
    std::ofstream(record, std::ios::binary | std::ios::trunc) << "type=unknown\n";
    EXPECT_EQ(m_service.load_model(path("net"), nullptr, false), nullptr);  // no handler
}

TEST_F(KdbService, StateHoldsModelsByTheirCurrentNames) {
    store("net");
    KDB_BASIC_STATE state(m_base, false);
    const int options = 2;
    KDB_MODEL* read = state.get_or_create_model(&m_service, "net", "plain", options, true);
    ASSERT_NE(read, nullptr);
    // The second request must return the same pointer, which shows that the state keeps the model
    // instead of reading it again.
    EXPECT_EQ(state.get_or_create_model(&m_service, "net", "plain", options, true), read);
    // Nothing was stored under "new", so this call takes the creating path, whereas "net" had a
    // file.
    KDB_MODEL* fresh = state.get_or_create_model(&m_service, "new", "plain", options, true);
    ASSERT_NE(fresh, nullptr);
    // The rename goes through the model and the state is not told, so finding "renamed" below
    // proves that lookup uses the model's present name, not the one it was requested under.
    read->set_path(path("renamed"));
    EXPECT_EQ(state.find_model("renamed"), read);
    state.remove_model("renamed");
    EXPECT_EQ(state.find_model("renamed"), nullptr);
    // Removing one model must leave the other in place, still at the same address.
    EXPECT_EQ(state.find_model("new"), fresh);
}
