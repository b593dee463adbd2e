// The process's report database, as the dialogs that read reports use it.
//
// - The database is pointed at one snapshot of a revision by its path
//   (set_kdb_path), after which reports are read from there. Each path set
//   is recorded for the tests.
// - A report (RDB_REPORT) of a revision and a report type holds a tree of
//   objects under its main folder: folders (kind 1) hold objects in order,
//   tables (kind 4) hold rows of cells, each cell a byte text. Objects are
//   owned by their folder, the main folder by its report, reports by the
//   database. Pointers stay valid until the report is replaced or the
//   database is reset.
// - Nothing reads report files here: tests build the reports in C++.
//
//     auto report = std::make_unique<RDB_REPORT>("Top");
//     RDB_TABLE_OBJECT* table = report->get_main_folder()->add_folder("IP Ports Diff")->add_table("u0");
//     table->add_row({"Port", "Status"});
//     RDB_REPORT::set_report_for_test("top", RDB_REPORT_TYPE(1, 0), std::move(report));
//     RDB_REPORT* found = RDB_REPORT::get_report("top", RDB_REPORT_TYPE(1, 0));
//
// set_kdb_path is thread-safe; the report objects are GUI-thread only.
#pragma once

#include "platform/pdb/kdb_model.h"

#include <memory>
#include <string>
#include <vector>

// Kinds of report objects (RDB_OBJECT::get_kind).
enum RDB_OBJECT_KIND : int {
    RDB_OBJECT_KIND_FOLDER = 1,
    RDB_OBJECT_KIND_TABLE = 4,
};

// The type of a report: its label value and its snapshot value.
class RDB_REPORT_TYPE {
  public:
    RDB_REPORT_TYPE(int label, int snapshot) : m_label(label), m_snapshot(snapshot) {}
    int get_label() const { return m_label; }
    int get_snapshot() const { return m_snapshot; }
    friend bool operator==(const RDB_REPORT_TYPE&, const RDB_REPORT_TYPE&) = default;

  private:
    int m_label;
    int m_snapshot;
};

class RDB_OBJECT {
  public:
    explicit RDB_OBJECT(std::string name) : m_name(std::move(name)) {}
    virtual ~RDB_OBJECT();
    RDB_OBJECT(const RDB_OBJECT&) = delete;
    RDB_OBJECT& operator=(const RDB_OBJECT&) = delete;
    const std::string& get_name() const { return m_name; }
    virtual int get_kind() const = 0;

  private:
    std::string m_name;
};

// One cell of a table row.
class RDB_CELL_OBJECT {
  public:
    explicit RDB_CELL_OBJECT(std::string text) : m_text(std::move(text)) {}
    virtual ~RDB_CELL_OBJECT();
    virtual const std::string& get_text() const { return m_text; }

  private:
    std::string m_text;
};

class RDB_ROW_OBJECT {
  public:
    using CELLS = std::vector<std::unique_ptr<RDB_CELL_OBJECT>>;
    explicit RDB_ROW_OBJECT(const std::vector<std::string>& texts);
    CELLS::const_iterator begin() const { return m_cells.begin(); }
    CELLS::const_iterator end() const { return m_cells.end(); }
    size_t size() const { return m_cells.size(); }

  private:
    CELLS m_cells;
};

class RDB_TABLE_OBJECT : public RDB_OBJECT {
  public:
    using ROWS = std::vector<RDB_ROW_OBJECT>;
    explicit RDB_TABLE_OBJECT(std::string name) : RDB_OBJECT(std::move(name)) {}
    ~RDB_TABLE_OBJECT() override;
    int get_kind() const override { return RDB_OBJECT_KIND_TABLE; }
    ROWS::const_iterator begin() const { return m_rows.begin(); }
    ROWS::const_iterator end() const { return m_rows.end(); }
    // Appends a row of these cell texts.
    void add_row(const std::vector<std::string>& texts) { m_rows.emplace_back(texts); }

  private:
    ROWS m_rows;
};

class RDB_FOLDER_OBJECT : public RDB_OBJECT {
  public:
    using CHILDREN = std::vector<std::unique_ptr<RDB_OBJECT>>;
    explicit RDB_FOLDER_OBJECT(std::string name) : RDB_OBJECT(std::move(name)) {}
    ~RDB_FOLDER_OBJECT() override;
    int get_kind() const override { return RDB_OBJECT_KIND_FOLDER; }
    // The direct children, in order.
    virtual CHILDREN::const_iterator begin() const { return m_children.begin(); }
    virtual CHILDREN::const_iterator end() const { return m_children.end(); }
    // The first object of that name (byte-exact) below this folder, depth
    // first in child order; null when none. The folder itself is not looked at.
    RDB_OBJECT* find_object_recursively(const std::string& name) const;

    RDB_FOLDER_OBJECT* add_folder(const std::string& name);
    RDB_TABLE_OBJECT* add_table(const std::string& name);

  private:
    CHILDREN m_children;
};

class RDB_REPORT {
  public:
    // A report whose main folder has that name.
    explicit RDB_REPORT(const std::string& main_folder_name);
    // A report without a main folder.
    RDB_REPORT();
    ~RDB_REPORT();

    static void set_kdb_path(const KDB_PATH& path);
    // The report of `revision` of that type; null when the database has none.
    static RDB_REPORT* get_report(const char* revision, const RDB_REPORT_TYPE& type);
    RDB_FOLDER_OBJECT* get_main_folder() const { return m_main_folder.get(); }

    // Test API: every path set, in order; the report of a revision and type
    // (null removes it); and a fresh start (paths and reports).
    static std::vector<KDB_PATH> get_kdb_paths_for_test();
    static void set_report_for_test(const std::string& revision, const RDB_REPORT_TYPE& type,
                                    std::unique_ptr<RDB_REPORT> report);
    static void reset_for_test();

  private:
    std::unique_ptr<RDB_FOLDER_OBJECT> m_main_folder;
};
