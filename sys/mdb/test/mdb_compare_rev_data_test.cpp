// The revision comparison's data: the summary reader's line rules, the
// Results tree built from each kind of summary, the CSV writer (golden file,
// read back with Python's csv module) and the export step's outcomes.
#include "sys/mdb/mdb_compare_rev_data.h"

#include "platform/acf/acf_manager.h"
#include "platform/acf/acf_project_file.h"
#include "platform/fio/test/fio_hostile_files.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg.h"

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QSortFilterProxyModel>
#include <QtTest/QAbstractItemModelTester>
#include <QtWidgets/QTreeView>

#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

using LINES = std::vector<std::pair<std::string, std::string>>;

LINES read_lines(std::string const& text) {
    std::istringstream in(text);
    LINES lines;
    mdb_read_summary(in, [&](std::string_view key, std::string_view value) { lines.emplace_back(key, value); });
    return lines;
}

TEST(MdbSummaryReader, LineRules) {
    std::string const l255 = "k :" + std::string(252, 'v');
    std::string const l300 = "k :" + std::string(297, 'w');
    struct ROW {
        const char* name;
        std::string text;
        LINES expected;
    };
    std::vector<ROW> const rows = {
        {"blank before colon", "Family : Brava\n", {{"Family", " Brava"}}},
        {"no blank drops last letter", "Family: Brava\n", {{"Famil", " Brava"}}},
        {"value keeps later colons", "Started : 12:30:05\n", {{"Started", " 12:30:05"}}},
        {"colon first gives empty key", ":x\n", {{"", "x"}}},
        {"blank, indented and colonless lines", "\n\n   a : 1\nno colon\n\t\n", {{"a", " 1"}}},
        {"last line without newline", "a : 1\nb : 2", {{"a", " 1"}, {"b", " 2"}}},
        {"255 characters whole, reading goes on", l255 + "\nb : 2\n", {{"k", l255.substr(3)}, {"b", " 2"}}},
        {"300 characters cut, rest not read", l300 + "\nb : 2\n", {{"k", l300.substr(3, 252)}}},
        {"keys differing in case", "a : 1\nA : 2\n", {{"a", " 1"}, {"A", " 2"}}},
    };
    for (ROW const& row : rows) EXPECT_EQ(read_lines(row.text), row.expected) << row.name;
}

class MdbCompareTree : public ::testing::Test {
  protected:
    void add_revision(QString const& name) {
        m_model.setHorizontalHeaderItem(0, new QStandardItem());
        m_model.setHorizontalHeaderItem(m_model.columnCount(), new QStandardItem(name));
    }
    std::string file(std::string const& name, std::string const& text) { return m_dir.write(name, text); }
    // Each row as "title|cell1|cell2..." in display order, indented per level.
    std::vector<std::string> dump() {
        std::vector<std::string> rows;
        for (QModelIndex index = m_model.index(0, 0); index.isValid(); index = m_model.get_next(index)) {
            QStandardItem* item = m_model.itemFromIndex(index);
            QStandardItem* owner = item->parent() != nullptr ? item->parent() : m_model.invisibleRootItem();
            std::string line(static_cast<std::size_t>(m_model.get_level(index)) * 2, ' ');
            line += item->text().toStdString();
            for (int column = 1; column < m_model.columnCount(); ++column) {
                QStandardItem* cell = owner->child(index.row(), column);
                line += "|" + (cell != nullptr ? cell->text().toStdString() : std::string("-"));
            }
            rows.push_back(line);
        }
        return rows;
    }
    FIO_TEMP_DIR m_dir{"mdb_compare_tree"};
    MDB_COMPARE_REV_TREE_MODEL m_model;
};

TEST_F(MdbCompareTree, KeyedSectionsMergeKeysAcrossRevisions) {
    add_revision("r1");
    mdb_load_keyed_summary(&m_model, file("r1.fit.summary", "Status : ok\nstatus : low\nLEs : 10\nLEs : 12\n"),
                           REV_FITTER_ROW_TITLE);
    // A file without colon lines creates no section.
    mdb_load_keyed_summary(&m_model, file("r1.syn.summary", "nothing here\n"), REV_MAP_ROW_TITLE);
    mdb_load_keyed_summary(&m_model, m_dir.at("missing.summary"), REV_MERGE_ROW_TITLE);
    add_revision("r2");
    mdb_load_keyed_summary(&m_model, file("r2.fit.summary", "LEs : 20\nPins : 3\n"), "FITTER");
    std::vector<std::string> const expected = {"Fitter|-|-", "  Status| ok|-", "  status| low|-", "  LEs| 12| 20",
                                               "  Pins|-| 3"};
    EXPECT_EQ(dump(), expected);
}

TEST_F(MdbCompareTree, TimingGroupsPerRevisionAndSharedStaGroups) {
    std::string const tan =
        "Slack : 1\nType : Clock A\nFmax : 100\nType : Empty\nType : Clock B\nFmax : 90\n"
        "Typed : Last\n";
    std::string const sta = "Type  : Setup\nSlack : 0.1\nType  : Hold\nSlack : 0.2\n";
    add_revision("r1");
    mdb_load_timing_summary(&m_model, file("r1.tan.summary", tan));
    mdb_load_sta_timing_summary(&m_model, file("r1.sta.summary", sta));
    add_revision("r2");
    mdb_load_timing_summary(&m_model, file("r2.tan.summary", "Type : Clock A\nFmax : 110\n"));
    mdb_load_sta_timing_summary(&m_model, file("r2.sta.summary", "Type  : Hold\nSlack : 0.3\n"));
    // The key before the first group is skipped, the empty middle group stays,
    // the trailing group line leaves no row; sta groups of equal title are shared.
    // Group titles are the lines' values, so they keep the blank after the colon.
    std::vector<std::string> const expected = {
        "Classic Timing Analyzer|-|-",
        "   Clock A|-|-",
        "    Fmax| 100|-",
        "   Empty|-|-",
        "   Clock B|-|-",
        "    Fmax| 90|-",
        "   Clock A|-|-",
        "    Fmax|-| 110",
        "Timing Analyzer|-|-",
        "   Setup|-|-",
        "    Slack| 0.1|-",
        "   Hold|-|-",
        "    Slack| 0.2| 0.3",
    };
    EXPECT_EQ(dump(), expected);
}

// Every summary loader over the paths no reader may hang or grow on, and
// over damaged copies of a good file: what is no regular file is refused
// before a byte is read (false, the reason naming the file) and adds
// nothing; any regular file is read within its line rule. Each ends within
// 64 MiB (a read that hung would end at the test's timeout), and the good
// file then reads as before.
TEST_F(MdbCompareTree, BadFilesEndQuicklyAndAddNothing) {
    std::string const pristine = "Type  : Setup\nFitter Status : Successful\nLEs : 10\nPins : 3\n";
    auto load = [&](int kind, std::string const& path, std::string* why) {
        if (kind == 0) return mdb_load_keyed_summary(&m_model, path, REV_FITTER_ROW_TITLE, why);
        if (kind == 1) return mdb_load_timing_summary(&m_model, path, why);
        return mdb_load_sta_timing_summary(&m_model, path, why);
    };
    add_revision("r1");
    for (int kind = 0; kind < 3; ++kind) ASSERT_TRUE(load(kind, file("good.summary", pristine), nullptr));
    std::vector<std::string> const loaded = dump();
    ASSERT_EQ(loaded.size(), 15u);

    struct ROW {
        std::string what;
        std::string path;
        std::string refusal;  // why the open refuses it; "" for a file that is read
    };
    FIO_HOSTILE_FILES const hostile(m_dir.at("hostile"));
    std::vector<ROW> rows;
    for (FIO_HOSTILE_FILE const& f : hostile.all()) rows.push_back({f.what, f.path, f.open_refusal});
    rows.push_back({"a missing file", m_dir.at("missing.summary"), "No such file or directory"});
    rows.push_back({"an empty file", file("empty.summary", ""), ""});
    rows.push_back({"a cut file", file("cut.summary", pristine.substr(0, pristine.size() / 2)), ""});
    std::string flipped = pristine;
    flipped[flipped.find(':')] ^= 0x40;
    rows.push_back({"a flipped byte", file("flipped.summary", flipped), ""});
    std::string random(4096, '\0');
    unsigned seed = 12345;
    for (char& c : random) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
    rows.push_back({"random bytes", file("random.summary", random), ""});

    auto peak_kb = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    };
    for (ROW const& row : rows) {
        for (int kind = 0; kind < 3; ++kind) {
            SCOPED_TRACE(row.what + ", loader " + std::to_string(kind));
            long const peak_before = peak_kb();
            std::string why = "unset";
            bool const read = load(kind, row.path, &why);
            EXPECT_LT(peak_kb() - peak_before, 64L << 10);
            EXPECT_EQ(read, row.refusal.empty());
            if (!row.refusal.empty()) {
                EXPECT_EQ(why, row.path + ": " + row.refusal);
                // Nothing of a refused file: no section, no row, no cell.
                EXPECT_EQ(dump(), loaded);
            }
        }
    }
    MDB_COMPARE_REV_TREE_MODEL again;
    again.setHorizontalHeaderItem(0, new QStandardItem());
    again.setHorizontalHeaderItem(1, new QStandardItem("r1"));
    EXPECT_TRUE(mdb_load_keyed_summary(&again, m_dir.at("good.summary"), REV_FITTER_ROW_TITLE));
    EXPECT_EQ(again.item(0, 0)->rowCount(), 4);
}

TEST_F(MdbCompareTree, FindChildTakesFirstRowAndKeepsFoundWhenMissing) {
    QStandardItem* parent = m_model.append_child(nullptr, "p", true);
    bool found = true;
    EXPECT_EQ(m_model.find_child(parent, "x", found), nullptr);
    EXPECT_FALSE(found);  // a parent without children
    QStandardItem* first = m_model.append_child(parent, "x", false);
    QStandardItem* second = m_model.append_child(parent, "x", false);
    found = false;
    EXPECT_EQ(m_model.find_child(parent, "x", found), first);
    EXPECT_TRUE(found);
    found = true;
    EXPECT_EQ(m_model.find_child(parent, "X", found), nullptr);
    EXPECT_TRUE(found);  // left as given
    QStandardItem* third = m_model.append_child(parent, "y", false);
    m_model.remove_row_if_no_child(first);
    found = false;
    EXPECT_EQ(m_model.find_child(parent, "x", found), second);
    // The rows below the removed one moved up: a key found by its bytes is
    // given its new row.
    EXPECT_EQ(m_model.find_or_append_row(parent, "x"), 0);
    EXPECT_EQ(m_model.find_or_append_row(parent, "y"), 1);
    EXPECT_EQ(m_model.find_or_append_row(parent, "z"), 2);
    EXPECT_EQ(parent->child(1, 0), third);
}

// The title index over many rows: removals move the rows below, growing
// keeps every title, and a title is found by its text or by its Latin-1
// bytes alike.
TEST_F(MdbCompareTree, TitleIndexAcrossRemovalsAndGrowth) {
    QStandardItem* const parent = m_model.append_child(nullptr, "p", true);
    auto key = [](int i) { return "k" + std::to_string(i); };
    for (int i = 0; i < 300; ++i) EXPECT_EQ(m_model.find_or_append_row(parent, key(i)), i);
    for (int i = 0; i < 10; ++i) m_model.remove_row_if_no_child(parent->child(0, 0));
    for (int i = 300; i < 700; ++i) m_model.find_or_append_row(parent, key(i));
    for (int i = 10; i < 700; i += 23) EXPECT_EQ(m_model.find_or_append_row(parent, key(i)), i - 10) << i;
    EXPECT_EQ(m_model.find_or_append_row(parent, key(3)), 690);  // removed: appended again
    QStandardItem* const sized = m_model.append_child(parent, QString::fromUtf8("Gr\u00f6\u00dfe"), false);
    QStandardItem* const euro = m_model.append_child(parent, QString::fromUtf8("\u20ac"), false);
    bool found = false;
    EXPECT_EQ(m_model.find_child(parent, QString::fromUtf8("\u20ac"), found), euro);
    EXPECT_EQ(m_model.find_or_append_row(parent,
                                         "Gr\xf6\xdf"
                                         "e"),
              sized->row());
    int const upper = m_model.find_or_append_row(parent, "K5");  // case counts: a row of its own
    EXPECT_EQ(upper, parent->rowCount() - 1);
}

// Keys in the last file's order, out of it, repeated, new and missing: each
// value lands in its key's row, and a checked model, a sorting proxy and a
// view follow every load.
TEST_F(MdbCompareTree, LoadedCellsReachProxyAndView) {
    QAbstractItemModelTester const tester(&m_model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSortFilterProxyModel proxy;
    proxy.setRecursiveFilteringEnabled(true);
    proxy.setSourceModel(&m_model);
    proxy.sort(3, Qt::DescendingOrder);
    QTreeView view;
    view.setModel(&proxy);
    view.expandAll();
    add_revision("r1");
    mdb_load_keyed_summary(&m_model, file("r1.fit.summary", "a : 1\nb : 2\nc : 3\n"), REV_FITTER_ROW_TITLE);
    add_revision("r2");
    mdb_load_keyed_summary(&m_model, file("r2.fit.summary", "c : 6\na : 4\nd : 7\na : 5\n"), REV_FITTER_ROW_TITLE);
    add_revision("r3");
    mdb_load_keyed_summary(&m_model, file("r3.fit.summary", "a : 8\nb : 9\nc : 0\nd : 1\n"), REV_FITTER_ROW_TITLE);
    std::vector<std::string> const expected = {"Fitter|-|-|-", "  a| 1| 5| 8", "  b| 2|-| 9", "  c| 3| 6| 0",
                                               "  d|-| 7| 1"};
    EXPECT_EQ(dump(), expected);
    // The proxy follows: the rows under the section by r3's value, highest first.
    QModelIndex const section = proxy.index(0, 0);
    ASSERT_EQ(proxy.rowCount(section), 4);
    std::vector<std::string> sorted;
    for (int row = 0; row < 4; ++row)
        sorted.push_back(proxy.index(row, 0, section).data().toString().toStdString() + "=" +
                         proxy.index(row, 2, section).data().toString().toStdString() + "/" +
                         proxy.index(row, 3, section).data().toString().toStdString());
    EXPECT_EQ(sorted, (std::vector<std::string>{"b=/ 9", "a= 5/ 8", "d= 7/ 1", "c= 6/ 0"}));
}

// The model frees its rows itself, column by column: nested groups, cells
// that have children of their own and a view still attached all go with it.
TEST_F(MdbCompareTree, TeardownWithViewAttached) {
    auto model = std::make_unique<MDB_COMPARE_REV_TREE_MODEL>();
    model->setHorizontalHeaderItem(0, new QStandardItem());
    for (std::string const rev : {"r1", "r2"}) {
        model->setHorizontalHeaderItem(model->columnCount(), new QStandardItem(QString::fromStdString(rev)));
        mdb_load_keyed_summary(model.get(), file(rev + ".fit.summary", "LEs : 1\nPins : 2\n"), REV_FITTER_ROW_TITLE);
        mdb_load_timing_summary(model.get(), file(rev + ".tan.summary", "Type : Clock\nFmax : 9\n"));
    }
    QStandardItem* const pins = model->item(0)->child(1, 1);
    ASSERT_NE(pins, nullptr);
    pins->appendRow(new QStandardItem("below a cell"));
    QModelIndex const group = model->index(0, 0, model->index(1, 0));
    QPersistentModelIndex const deep(model->index(0, 1, group));
    ASSERT_TRUE(deep.isValid());
    QTreeView view;
    view.setModel(model.get());
    view.expandAll();
    model.reset();
    EXPECT_FALSE(deep.isValid());
    EXPECT_EQ(view.model(), nullptr);
}

// A Results tree holding a revision named with a comma, a value with a comma
// and quotes, a value with a quote only, a line break, and a missing cell.
void fill_csv_fixture(MDB_COMPARE_REV_TREE_MODEL& model) {
    model.setHorizontalHeaderItem(0, new QStandardItem());
    model.setHorizontalHeaderItem(1, new QStandardItem("rev,a"));
    model.setHorizontalHeaderItem(2, new QStandardItem("rev_b"));
    QStandardItem* section = model.append_child(nullptr, "Analysis & Synthesis", true);
    QStandardItem* family = model.append_child(section, "Family", false);
    family->parent()->setChild(family->row(), 1, new QStandardItem(" Brava, \"II\""));
    family->parent()->setChild(family->row(), 2, new QStandardItem(" 5\" pins"));
    QStandardItem* notes = model.append_child(section, "Notes", false);
    notes->parent()->setChild(notes->row(), 2, new QStandardItem("two\nlines"));
}

TEST(MdbCompareCsv, GoldenFileReadsBackWithPythonCsv) {
    MDB_COMPARE_REV_TREE_MODEL model;
    fill_csv_fixture(model);
    QString text;
    QTextStream out(&text);
    mdb_write_csv(&model, out);
    std::ifstream golden(std::string(MDB_TEST_GOLDEN_DIR) + "/compare_revisions.csv", std::ios::binary);
    ASSERT_TRUE(golden.is_open());
    std::stringstream expected;
    expected << golden.rdbuf();
    EXPECT_EQ(text.toStdString(), expected.str());

    FIO_TEMP_DIR dir("mdb_compare_csv");
    std::string const csv = dir.write("out.csv", text.toStdString());
    std::string const script = dir.write("check.py",
                                         "import csv, sys\n"
                                         "rows = list(csv.reader(open(sys.argv[1], newline='')))\n"
                                         "assert rows[0] == ['', 'rev,a', 'rev_b', ''], rows[0]\n"
                                         "assert rows[1] == ['Analysis & Synthesis'], rows[1]\n"
                                         "assert rows[2] == ['Family', ' Brava, \"II\"', ' 5\" pins', ''], rows[2]\n"
                                         "assert rows[3] == ['Notes', '', 'two\\nlines', ''], rows[3]\n"
                                         "assert len(rows) == 4\n");
    std::string const command = "python3 '" + script + "' '" + csv + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST(MdbCompareCsv, ExportOutcomes) {
    MDB_COMPARE_REV_TREE_MODEL model;
    fill_csv_fixture(model);
    FIO_TEMP_DIR dir("mdb_compare_export");
    auto posted = [] {
        std::vector<unsigned> ids;
        for (MSG_CAPTURED_MESSAGE const& message : msg_capture_messages()) ids.push_back(message.id);
        return ids;
    };
    msg_capture_clear();
    EXPECT_TRUE(mdb_export_compare_csv(&model, dir.at("untitled")));
    EXPECT_TRUE(fs::exists(dir.at("untitled.csv")));
    EXPECT_EQ(posted(), std::vector<unsigned>{296055u});

    msg_capture_clear();
    EXPECT_TRUE(mdb_export_compare_csv(&model, dir.at("keep.txt")));
    EXPECT_TRUE(fs::exists(dir.at("keep.txt")));

    // A link to a device (one where writes fail) is refused: reported, not praised.
    std::error_code error;
    fs::create_symlink("/dev/full", dir.at("x.csv"), error);
    if (!error) {
        msg_capture_clear();
        EXPECT_FALSE(mdb_export_compare_csv(&model, dir.at("x.csv")));
        EXPECT_EQ(posted(), std::vector<unsigned>{296052u});
    }

    // A path that cannot be written: refused, posted with the reason, and
    // nothing left behind; a FIFO is refused without waiting for a reader.
    ASSERT_EQ(::mkfifo(dir.at("pipe.csv").c_str(), 0600), 0);
    fs::create_symlink("/dev/null", dir.at("null.csv"));
    fs::create_directories(dir.at("folder.csv"));
    struct ROW {
        const char* what;
        std::string path;
        std::string reason;
    };
    ROW const rows[] = {
        {"a missing folder", dir.at("no_such_folder/a.csv"), "No such file or directory"},
        {"a folder", dir.at("folder.csv"), "it is a directory, not a regular file"},
        {"a FIFO", dir.at("pipe.csv"), "it is not a regular file"},
        {"a link to a device", dir.at("null.csv"), "it is not a regular file"},
    };
    for (ROW const& row : rows) {
        msg_capture_clear();
        std::string why;
        EXPECT_FALSE(mdb_export_compare_csv(&model, row.path, &why)) << row.what;
        std::string const expected = "Can't create or overwrite file " + row.path + ": " + row.reason;
        EXPECT_EQ(why, expected) << row.what;
        ASSERT_EQ(msg_capture_messages().size(), 1u) << row.what;
        EXPECT_EQ(msg_capture_messages()[0].id, 296052u) << row.what;
        EXPECT_EQ(msg_capture_messages()[0].user_text, expected) << row.what;
    }
    EXPECT_FALSE(fs::exists(dir.at("no_such_folder")));
    EXPECT_TRUE(fs::is_fifo(dir.at("pipe.csv")));
    EXPECT_TRUE(fs::is_empty(dir.at("folder.csv")));
}

}  // namespace

namespace {

// A project of three revisions: r1 with an output folder holding its fitter
// summary, r2 with settings but no results, r3 without settings.
class MdbCompareProject : public ::testing::Test {
  public:
    void SetUp() override {
        ACF_REVISION_MANAGER* acf = ACF_MANAGER::get_acf_manager();
        acf->close_project();
        fs::create_directory(m_dir / "out");
        m_dir.write("out/r1.fit.summary", "Fitter Status : Successful\n");
        m_dir.write("r1.ksf", "FAMILY=Jadeon\nPROJECT_OUTPUT_DIRECTORY=" + m_dir.at("out") +
                                  "\nMY_SETTING = a\n@instance MY_SETTING -to \"pin\" = b\n");
        m_dir.write("r2.ksf", "FAMILY=Jadeon\nMY_SETTING = c\n");
        std::string error;
        ASSERT_TRUE(acf_write_project_file(m_dir.at("top.kpf"), ACF_PROJECT_FILE{{"r1", "r2", "r3"}, "r1"}, error));
        ASSERT_TRUE(acf->open_project(m_dir.string(), "top", "", false, true, true, true, true, true));
        msg_capture_clear();
    }
    void TearDown() override {
        ACF_MANAGER::get_acf_manager()->set_refuse_locks_for_test(false);
        ACF_MANAGER::get_acf_manager()->close_project();
    }
    static std::vector<std::string> headers(MDB_COMPARE_REV_TREE_MODEL const& model) {
        std::vector<std::string> names;
        for (int column = 0; column < model.columnCount(); ++column)
            names.push_back(model.horizontalHeaderItem(column)->text().toStdString());
        return names;
    }
    FIO_TEMP_DIR m_dir{"mdb_compare_project"};
};

TEST_F(MdbCompareProject, ColumnsFollowResultsAndSettings) {
    MDB_COMPARE_REV_TREE_MODEL results;
    mdb_load_project_summary(&results);
    EXPECT_EQ(headers(results), (std::vector<std::string>{"", "r1"}));
    ASSERT_EQ(results.rowCount(), 1);
    EXPECT_EQ(results.item(0)->text().toStdString(), REV_FITTER_ROW_TITLE);
    ASSERT_EQ(msg_capture_messages().size(), 1u);  // once for r2 and r3
    EXPECT_EQ(msg_capture_messages()[0].id, 296053u);

    MDB_COMPARE_REV_TREE_MODEL assignments;
    mdb_load_project_assignments(&assignments);
    EXPECT_EQ(headers(assignments), (std::vector<std::string>{"", "r1", "r2"}));
    // The device category and the instance assignment are left out.
    std::vector<std::string> rows;
    for (QModelIndex index = assignments.index(0, 0); index.isValid(); index = assignments.get_next(index)) {
        QStandardItem* item = assignments.itemFromIndex(index);
        std::string line = item->text().toStdString();
        if (item->parent() != nullptr)
            for (int column = 1; column < assignments.columnCount(); ++column) {
                QStandardItem* cell = item->parent()->child(index.row(), column);
                line += "|" + (cell != nullptr ? cell->text().toStdString() : std::string("-"));
            }
        rows.push_back(line);
    }
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), "MY_SETTING|a|c");
    for (std::string const& row : rows) EXPECT_EQ(row.find("FAMILY"), std::string::npos) << row;
}

TEST_F(MdbCompareProject, RefusedLockLoadsAndPostsNothing) {
    ACF_MANAGER::get_acf_manager()->set_refuse_locks_for_test(true);
    MDB_COMPARE_REV_TREE_MODEL results;
    mdb_load_project_summary(&results);
    EXPECT_EQ(results.columnCount(), 0);
    EXPECT_TRUE(msg_capture_messages().empty());
    MDB_COMPARE_REV_TREE_MODEL assignments;
    mdb_load_project_assignments(&assignments);
    EXPECT_EQ(headers(assignments), (std::vector<std::string>{"", "r1", "r2"}));
    EXPECT_EQ(assignments.rowCount(), 0);
}

}  // namespace
