// The data side of the revision comparison: the summary-file reader, the
// comparison tree model and its comma-separated writer.
//
// Summary files are read line by line with `mdb_read_summary`
// (sys/mdb/mdb_summary_reader.h).
//
// MDB_COMPARE_REV_TREE_MODEL is a tree model whose column 0 holds row titles
// and whose further columns hold one revision each. Beside each parent it
// keeps an index from a child's title to its first child row with that
// title, so that `find_child` costs one lookup; rows are appended and
// removed only through the model's members, which keep the index.
//
//     MDB_COMPARE_REV_TREE_MODEL model;
//     model.setHorizontalHeaderItem(0, new QStandardItem());
//     model.setHorizontalHeaderItem(1, new QStandardItem("rev_a"));
//     mdb_load_keyed_summary(&model, "/p/rev_a.fit.summary", REV_FITTER_ROW_TITLE);
//     QTextStream out(&file);
//     mdb_write_csv(&model, out);
#pragma once

#include "platform/shell/afcq_widgets.h"
#include "sys/mdb/mdb_summary_reader.h"

#include <QtCore/QString>
#include <QtCore/QTextStream>
#include <QtGui/QStandardItem>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

extern const char* const REV_MAP_SUMMARY_EXT;
extern const char* const REV_MERGE_SUMMARY_EXT;
extern const char* const REV_FITTER_SUMMARY_EXT;
extern const char* const REV_TIMING_SUMMARY_EXT;
extern const char* const REV_STA_TIMING_SUMMARY_EXT;
extern const char* const REV_MAP_ROW_TITLE;
extern const char* const REV_MERGE_ROW_TITLE;
extern const char* const REV_FITTER_ROW_TITLE;
extern const char* const REV_TIMING_ROW_TITLE;
extern const char* const REV_STA_TIMING_ROW_TITLE;

class MDB_COMPARE_REV_TREE_MODEL : public AFCQ_TREE_MODEL {
    Q_OBJECT

  public:
    explicit MDB_COMPARE_REV_TREE_MODEL(QObject* parent = nullptr);
    ~MDB_COMPARE_REV_TREE_MODEL() override;

    // The first child of `parent` (the top level for null) in column 0 whose
    // text equals `title` exactly; `found` is set to true on a hit and is
    // left as given otherwise. A parent without children gives null with
    // `found` false.
    QStandardItem* find_child(QStandardItem* parent, QString const& title, bool& found);
    // Appends a row titled `title` under `parent` (the top level for null),
    // selectable and enabled, with the expanded-row icon when `with_icon`.
    QStandardItem* append_child(QStandardItem* parent, QString const& title, bool with_icon);
    // The top-level row titled `title` ignoring case, appended when missing.
    QStandardItem* find_or_append_section(QString const& title);
    // Puts `value` into `row`'s cell of the last column.
    void set_last_column_value(QStandardItem* row, QString const& value);
    // Removes `item`'s row when it exists and has no child rows.
    void remove_row_if_no_child(QStandardItem* item);
    // The model will hold `columns` columns once loaded: the sections,
    // groups and categories appended from now on are given that many at
    // once. A QStandardItem keeps its children in one row-by-column list and
    // each child remembers its place in it; adding a column moves every
    // child, and each one's next lookup (its row, its index, its deletion)
    // then searches for it, which over thousands of key rows and a column
    // per revision costs time quadratic in the rows.
    void reserve_columns(int columns) { m_reserved_columns = columns; }

    // The row of `title` (as Latin-1 bytes) under `parent`, appended when
    // missing: find_child and append_child without making the title's text
    // for a row that exists.
    int find_or_append_row(QStandardItem* parent, std::string_view latin1_title);
    // Puts `value` into the cell of `row` and `column` under `parent`.
    void set_value(QStandardItem* parent, int row, int column, QString const& value);

  private:
    // A child row: its column-0 item and its row.
    struct CHILD {
        QStandardItem* item = nullptr;
        int row = 0;
    };
    // Title -> first child row with that title: an open table of hashes
    // beside the titles' code units kept one after another, so that a
    // lookup reads the table and one title in place. A title is found by
    // its text or by its Latin-1 bytes (hashed and compared by code unit).
    class TITLES {
      public:
        CHILD* find(QString const& title);
        CHILD* find(QLatin1String title);
        // Adds `title` unless present.
        void try_emplace(QString const& title, CHILD child);
        void erase(QString const& title);

      private:
        static constexpr std::uint32_t EMPTY = 0xffffffffu;
        static constexpr std::uint32_t ERASED = 0xfffffffeu;
        struct BUCKET {
            std::uint64_t hash = 0;
            std::uint32_t entry = EMPTY;
        };
        struct ENTRY {
            std::size_t text = 0;  // the title's first code unit in m_text
            int size = 0;
            CHILD child;
            bool live = true;
        };
        template <typename UNIT>
        CHILD* find_units(UNIT const* units, int size);
        // Whether entry `at` is live and holds the title.
        template <typename UNIT>
        bool entry_is(std::uint32_t at, UNIT const* units, int size) const;
        template <typename UNIT>
        BUCKET* bucket_of(std::uint64_t hash, UNIT const* units, int size);
        void insert(std::uint64_t hash, char16_t const* units, int size, CHILD child);
        void grow();

        std::vector<BUCKET> m_slots;
        std::vector<ENTRY> m_entries;
        std::vector<char16_t> m_text;
        std::size_t m_used = 0;    // slots live or erased
        std::uint32_t m_next = 0;  // the entry after the last one found or added
    };

    QStandardItem* parent_or_root(QStandardItem* parent) const;
    CHILD append_row(QStandardItem* owner, QString const& title, bool with_icon);

    // The row of `item` under its parent: from the index when it is the
    // first row of its title, else asked of the item.
    int row_of(QStandardItem* item);
    // The index of `owner`'s children, null when it has none (the last one
    // asked is remembered: a summary's lines go to one parent after another).
    TITLES* titles_of(QStandardItem* owner);

    // For each parent item, the first child row of each title. Each entry
    // keeps its row: QStandardItem::row() searches its parent's children
    // outward from the last row it knew, and adding a revision's column
    // moves every child of a section in that list, so asking each key row
    // for its row would cost a scan per key and revision.
    std::unordered_map<QStandardItem*, TITLES> m_child_index;
    QStandardItem* m_last_owner = nullptr;
    TITLES* m_last_titles = nullptr;
    int m_reserved_columns = 0;
    // Every appended row and cell starts as a copy of this item.
    std::unique_ptr<QStandardItem> m_cell_prototype;
};

// The summary loaders. A file that cannot be opened as a regular file (a
// missing file, a folder, a FIFO, a device) adds nothing and creates no
// section: the loader answers false with "<path>: <reason>" in `why`.
//
// Reads one "syn.summary", "merge.summary" or "fit.summary" file into the
// last column, under the section `section_title`.
bool mdb_load_keyed_summary(MDB_COMPARE_REV_TREE_MODEL* model, std::string const& path, QString const& section_title,
                            std::string* why = nullptr);
// Reads one "tan.summary" file: each revision appends its own groups.
bool mdb_load_timing_summary(MDB_COMPARE_REV_TREE_MODEL* model, std::string const& path, std::string* why = nullptr);
// Reads one "sta.summary" file: groups with the same title are shared.
bool mdb_load_sta_timing_summary(MDB_COMPARE_REV_TREE_MODEL* model, std::string const& path,
                                 std::string* why = nullptr);

// Writes `model` as comma-separated text: the header line with a leading
// ",", a heading line per row with children, and per data row each cell
// followed by "," (a cell without an item as an empty field). A field with
// a comma, a double quote or a line break is quoted and its inner quotes are
// doubled.
void mdb_write_csv(MDB_COMPARE_REV_TREE_MODEL* model, QTextStream& out);
// The text of one field as written by mdb_write_csv.
QString mdb_csv_field(QString const& text);

// The export step: `chosen` gets the CSV extension when it has none, the
// file is replaced with `model`'s text, and the outcome is posted: the
// export message, or the can't-write message naming the file and why
// ("<path>: Permission denied"). A path that is there but no regular file (a
// folder, a FIFO, a device) is refused before it is opened. The text goes to
// a new file beside the old one that replaces it once complete, so a failed
// export leaves any earlier file as it was and no partial one. Returns true
// when the file was written; otherwise `why` (when given) holds the posted
// message's text.
bool mdb_export_compare_csv(MDB_COMPARE_REV_TREE_MODEL* model, std::string const& chosen, std::string* why = nullptr);

// The settings file of `revision`: the project file's path with the revision
// as base name and the settings-file extension.
std::string mdb_revision_settings_path(std::string const& revision);
// Fills `results` with a column per revision that has at least one summary
// file, under the project manager's revision write lock; posts the
// missing-results message once when any revision has none. A refused lock
// loads and posts nothing.
void mdb_load_project_summary(MDB_COMPARE_REV_TREE_MODEL* results);
// Fills `assignments` with a column per revision that has a settings file:
// its global assignments by category, categories 0 and 24 left out.
void mdb_load_project_assignments(MDB_COMPARE_REV_TREE_MODEL* assignments);
