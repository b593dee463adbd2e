// The project plug-in's engines over a project of --size global assignments
// (default 100,000), each against its lower bound in the same run:
//
// - generate_tcl_file writing the script, against writing the same
//   set-command lines with a plain std::ofstream;
// - the removal by category clearing the assignments of one category,
//   against erasing the same records from a plain std::vector;
// - the Advanced Archive Settings dialog listing a subset of --size files
//   (default 50,000), against appending the same rows to a plain
//   QStandardItemModel (the dialog keeps a set of case-folded names beside
//   its model: one lookup per file, not a scan of the model);
// - the revision comparison loading the Results tree of 16 revisions whose
//   summaries hold --size keys each (default 5,000), against reading the
//   same lines into a plain std::unordered_map, and write_csv of that tree
//   against writing the same fields with a plain std::ofstream.
// - the IP upgrade dialog (shown, offscreen) reloading --size IP records
//   (default 2,000, a tenth of them sub-IPs) into its list, and a text
//   filter over the loaded list, each against building the same seven-column
//   rows (texts, tooltips, flags and data roles) in a plain QStandardItemModel.
// - the IP regeneration dialog (shown, offscreen) filling its tree from
//   --size IP records (default 2,000, half of them sub-IPs of systems,
//   listed before their parents), against building the same nine-column
//   rows, the sub-IPs under their parents, in a plain QStandardItemModel.
// - the design-rule-check rules view populating --size rule records (default
//   10,000) under a text filter, against filling a plain QStandardItemModel
//   with the same seven texts; and its command text over those rows, against
//   concatenating the same commands in one std::string.
//
// main makes an offscreen QApplication for the dialog.
#include "bench/dd_bench.h"
#include "platform/acf/acf_manager.h"
#include "platform/shell/afm_archive_manager.h"
#include "platform/shell/da_drc_service.h"
#include "platform/tcl/atcl.h"
#include "sys/mdb/mdb_advanced_archive_dlg.h"
#include "sys/mdb/mdb_compare_rev_data.h"
#include "sys/mdb/mdb_da_drc_rules_treeview.h"
#include "platform/shell/afcq_widgets.h"
#include "platform/shell/ipman_ip_info.h"
#include "sys/mdb/mdb_gtf_engine.h"
#include "sys/mdb/mdb_ip_regen_dlg.h"
#include "sys/mdb/mdb_ip_upgrade_dlg.h"
#include "sys/mdb/mdb_ras_engine.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QStandardItemModel>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A scratch project "top" of `n` global assignments of the "Other" category.
class BENCH_PROJECT {
  public:
    explicit BENCH_PROJECT(std::size_t n) {
        std::string name = (fs::temp_directory_path() / "bench_project_ui_XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr) std::abort();
        m_dir = name;
        std::ofstream ksf(m_dir / "top.ksf");
        ksf << "FAMILY=Jadeon\n";
        for (std::size_t i = 0; i < n; ++i) ksf << "BENCH_VARIABLE_" << i << "=" << i << "\n";
    }
    ~BENCH_PROJECT() {
        ACF_MANAGER::get_acf_manager()->close_project();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    void open() const {
        ACF_REVISION_MANAGER* const acf = ACF_MANAGER::get_acf_manager();
        acf->close_project();
        if (!acf->open_project(m_dir.string(), "top", "top", false, true, true, true, true, true)) std::abort();
    }
    fs::path const& dir() const { return m_dir; }

  private:
    fs::path m_dir;
};

void BM_generate_tcl_file(benchmark::State& state) {
    std::size_t const n = dd_bench_size(100000);
    BENCH_PROJECT project(n);
    project.open();
    std::string const out = (project.dir() / "top.tcl").string();
    for (auto _ : state) {
        MDB_GTF_ENGINE engine(out, false);
        if (engine.generate_tcl_file() != MDB_GTF_SUCCESS) state.SkipWithError("generation failed");
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_plain_ofstream_lines(benchmark::State& state) {
    std::size_t const n = dd_bench_size(100000);
    BENCH_PROJECT project(n);
    project.open();
    std::vector<ACF_ASSIGNMENT*> all;
    ACF_MANAGER::get_acf_manager()->get_assignment_coll(nullptr, all, true);
    std::vector<std::string> commands;
    for (ACF_ASSIGNMENT const* a : all) {
        std::string command;
        a->get_variable_tcl_set_command(command, nullptr);
        commands.push_back(std::move(command));
    }
    std::string const out = (project.dir() / "plain.tcl").string();
    for (auto _ : state) {
        std::ofstream file(out, std::ios::out | std::ios::trunc);
        for (std::string const& command : commands) file << '\t' << command << '\n';
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_remove_by_category(benchmark::State& state) {
    std::size_t const n = dd_bench_size(100000);
    BENCH_PROJECT project(n);
    MDB_RAS_SELECTION selection;
    selection.fill(ACF_FILE_CATEGORY_NOT_SELECTED);
    selection[ACF_FILE_CATEGORY_OTHER + 1] = ACF_FILE_CATEGORY_OTHER;
    for (auto _ : state) {
        state.PauseTiming();
        project.open();
        state.ResumeTiming();
        MDB_RAS_ENGINE().remove_assignment_one_file_mode(selection, true, true);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

struct BENCH_RECORD {
    std::string name;
    std::string value;
    int category;
};

void BM_plain_vector_erase(benchmark::State& state) {
    std::size_t const n = dd_bench_size(100000);
    std::vector<BENCH_RECORD> base;
    base.push_back({"FAMILY", "Jadeon", 0});
    for (std::size_t i = 0; i < n; ++i)
        base.push_back({"BENCH_VARIABLE_" + std::to_string(i), std::to_string(i), ACF_FILE_CATEGORY_OTHER});
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<BENCH_RECORD> records = base;
        state.ResumeTiming();
        std::erase_if(records, [](BENCH_RECORD const& r) { return r.category == ACF_FILE_CATEGORY_OTHER; });
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// A scratch folder of `n` small files, and the archive manager's one set
// whose one subset stands for them.
class BENCH_ARCHIVE_FILES {
  public:
    explicit BENCH_ARCHIVE_FILES(std::size_t n) {
        std::string name = (fs::temp_directory_path() / "bench_archive_XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr) std::abort();
        m_dir = name;
        for (std::size_t i = 0; i < n; ++i) {
            m_files.push_back((m_dir / ("design_file_" + std::to_string(i) + ".v")).string());
            std::ofstream(m_files.back()) << "module m; endmodule\n";
        }
        afm_set_archive_contents({AFM_FILE_SET("all", "All", true, {"files"})},
                                 {AFM_FILE_SUBSET("files", "Files", "every file", m_files)});
    }
    ~BENCH_ARCHIVE_FILES() {
        afm_set_archive_contents({}, {});
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    std::vector<std::string> const& files() const { return m_files; }

  private:
    fs::path m_dir;
    std::vector<std::string> m_files;
};

void BM_advanced_archive_listing(benchmark::State& state) {
    std::size_t const n = dd_bench_size(50000);
    BENCH_ARCHIVE_FILES files(n);
    for (auto _ : state) {
        MDB_ADVANCED_ARCHIVE_DLG dialog(nullptr, -1, nullptr);
        if (std::size_t(dialog.get_file_list_model()->rowCount()) != n) state.SkipWithError("files missing");
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_plain_item_model_rows(benchmark::State& state) {
    std::size_t const n = dd_bench_size(50000);
    BENCH_ARCHIVE_FILES files(n);
    for (auto _ : state) {
        QStandardItemModel model;
        model.setColumnCount(2);
        for (std::string const& file : files.files())
            model.appendRow({new QStandardItem(QString::fromLocal8Bit(file.c_str())), new QStandardItem("1")});
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// `n` top-level IP records of every state, a tenth of them sub-IPs.
std::vector<IPMAN_IP_INFO> bench_ip_infos(std::size_t n) {
    std::vector<IPMAN_IP_INFO> infos(n);
    for (std::size_t i = 0; i < n; ++i) {
        IPMAN_IP_INFO& ip = infos[i];
        ip.m_entity_name = "u_ip_" + std::to_string(i);
        ip.m_component_name = "component_" + std::to_string(i % 97);
        ip.m_tool_name = "ip_tool";
        ip.m_version = "23." + std::to_string(i % 4);
        ip.m_ip_state = static_cast<int>(i % 10);
        ip.m_ip_flow = static_cast<int>(3 + i % 3);
        ip.m_generation_file = "ip/u_ip_" + std::to_string(i) + ".ip";
        ip.m_source_file = ip.m_generation_file;
        if (i % 10 == 9) ip.m_parent_entity_name = "u_sys";
    }
    return infos;
}

void BM_ip_upgrade_reload(benchmark::State& state) {
    std::size_t const n = dd_bench_size(2000);
    IPMAN_IP_INFO_MANAGER::set_ip_infos_for_test(bench_ip_infos(n));
    MDB_IP_UPGRADE_DLG dialog(nullptr);
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.show();  // on screen: the columns fit the rows shown
    for (auto _ : state) {
        dialog.reload();
        benchmark::DoNotOptimize(dialog.filter_model()->rowCount());
    }
    state.SetItemsProcessed(state.iterations() * n);
    IPMAN_IP_INFO_MANAGER::reset_for_test();
}

// Filters the loaded list down to the entities holding "7" and back.
void BM_ip_upgrade_text_filter(benchmark::State& state) {
    std::size_t const n = dd_bench_size(2000);
    IPMAN_IP_INFO_MANAGER::set_ip_infos_for_test(bench_ip_infos(n));
    MDB_IP_UPGRADE_DLG dialog(nullptr);
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.show();
    dialog.reload();
    for (auto _ : state) {
        dialog.filter_line_edit()->setText("u_ip_7");
        benchmark::DoNotOptimize(dialog.filter_model()->rowCount());
        dialog.filter_line_edit()->setText("");
    }
    state.SetItemsProcessed(state.iterations() * n);
    IPMAN_IP_INFO_MANAGER::reset_for_test();
}

// The same seven-column rows appended to a plain model: each item with its
// text, tooltip, flags and the data roles the dialog gives it.
void BM_plain_ip_rows(benchmark::State& state) {
    std::size_t const n = dd_bench_size(2000);
    std::vector<IPMAN_IP_INFO> const infos = bench_ip_infos(n);
    auto make = [](QString const& text) {
        auto* item = new QStandardItem(text);
        item->setData(QString(), Qt::ToolTipRole);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        return item;
    };
    for (auto _ : state) {
        QStandardItemModel model;
        model.setColumnCount(7);
        for (std::size_t i = 0; i < infos.size(); ++i) {
            IPMAN_IP_INFO const& ip = infos[i];
            if (!ip.m_parent_entity_name.empty() && ip.m_parent_entity_name != IPMAN_NA_STR) continue;
            QList<QStandardItem*> row{make(QString::fromUtf8(ip.m_entity_name.c_str())),
                                      make(QString()),
                                      make(QString()),
                                      make(QString::fromUtf8(ip.m_component_name.c_str())),
                                      make(QString::fromUtf8(ip.m_version.c_str())),
                                      make(QString()),
                                      make(QString())};
            row[1]->setData(ip.m_ip_state, MDB_IP_UPGRADE_ROLE_STATE);
            row[1]->setData(ip.m_ip_flow, MDB_IP_UPGRADE_ROLE_FLOW);
            row[1]->setData(ip.m_no_longer_supported, MDB_IP_UPGRADE_ROLE_UNSUPPORTED);
            row[2]->setData(true, MDB_IP_UPGRADE_ROLE_AUTO_UPGRADE);
            row[2]->setData(QString::fromUtf8(ip.m_tool_name.c_str()), MDB_IP_UPGRADE_ROLE_TOOL_NAME);
            row[2]->setData(true, MDB_IP_UPGRADE_ROLE_AUTO_UPGRADE_ENABLED);
            row[6]->setData(int(MDB_IP_UPGRADE_RESULT_STATUS_NONE), MDB_IP_UPGRADE_ROLE_STATUS);
            for (QStandardItem* item : row) {
                item->setData(static_cast<int>(i), MDB_IP_UPGRADE_ROLE_IP_INDEX);
                if (ip.m_ip_state <= 5) item->setData(QColor(Qt::red), Qt::ForegroundRole);
            }
            model.appendRow(row);
        }
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// `n` records: the second half top-level, a half of those systems; the first
// half sub-IPs, each of one of the systems, so every sub-IP comes before its
// parent.
std::list<IPMAN_IP_INFO> bench_regen_infos(std::size_t n) {
    std::size_t const top = n - n / 2;
    std::size_t const systems = std::max<std::size_t>(top / 2, 1);
    std::list<IPMAN_IP_INFO> infos;
    for (std::size_t i = 0; i < n; ++i) {
        IPMAN_IP_INFO ip;
        ip.m_tool_name = "ip_tool";
        ip.m_version = "23." + std::to_string(i % 4);
        ip.m_ip_state = static_cast<int>(i % 10);
        ip.m_ip_flow = static_cast<int>(3 + i % 6);
        ip.m_description = "IP number " + std::to_string(i);
        if (i < n / 2) {
            ip.m_entity_name = "u_sub_" + std::to_string(i);
            ip.m_component_name = "component_" + std::to_string(i % 97);
            ip.m_parent_entity_name = "u_top_" + std::to_string(i % systems);
        } else {
            std::size_t const t = i - n / 2;
            ip.m_entity_name = "u_top_" + std::to_string(t);
            if (t < systems) {
                ip.m_tool_name = IPMAN_KSYS_STR;
                ip.m_generator = IPMAN_KSYS_STR;
            } else {
                ip.m_component_name = "component_" + std::to_string(t % 97);
            }
        }
        ip.m_generation_file = "ip/" + ip.m_entity_name + ".ip";
        ip.m_source_file = ip.m_generation_file;
        infos.push_back(ip);
    }
    return infos;
}

void BM_ip_regen_fill(benchmark::State& state) {
    std::size_t const n = dd_bench_size(2000);
    std::list<IPMAN_IP_INFO> const infos = bench_regen_infos(n);
    MDB_IP_REGEN_DLG dialog(nullptr);
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.show();  // on screen: the columns fit the rows shown
    for (auto _ : state) {
        state.PauseTiming();
        dialog.tree_model()->removeRows(0, dialog.tree_model()->rowCount());
        state.ResumeTiming();
        dialog.fill_ip_info_to_tree(infos);
        benchmark::DoNotOptimize(dialog.filter_model()->rowCount());
    }
    if (std::size_t(dialog.tree_model()->rowCount()) != n - n / 2) state.SkipWithError("rows missing");
    state.SetItemsProcessed(state.iterations() * n);
}

// The same nine-column rows in a plain model: texts, flags and the data
// roles the dialog gives them, each sub-IP appended under its parent's row
// (found through a hash of entity names).
void BM_plain_regen_rows(benchmark::State& state) {
    std::size_t const n = dd_bench_size(2000);
    std::list<IPMAN_IP_INFO> const infos = bench_regen_infos(n);
    auto make = [](QString const& text) {
        auto* item = new QStandardItem(text);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        return item;
    };
    auto row_of = [&](IPMAN_IP_INFO const& ip) {
        QString const source = QString::fromUtf8(ip.m_source_file.c_str());
        QList<QStandardItem*> row{make(QString::fromUtf8(ip.m_entity_name.c_str())),
                                  make(QString::fromUtf8(ip.m_component_name.c_str())),
                                  make(QString::fromUtf8(ip.m_version.c_str())),
                                  make(QString()),
                                  make(QString()),
                                  make(QString()),
                                  make(source),
                                  make(QString()),
                                  make(QString())};
        row[0]->setData(QString::fromUtf8(ip.m_generator.c_str()), MDB_IP_REGEN_ROLE_EDITOR_KIND);
        row[0]->setData(source, MDB_IP_REGEN_ROLE_SOURCE_FILE);
        row[1]->setData(QString::fromUtf8(ip.m_tool_name.c_str()), MDB_IP_REGEN_ROLE_IP_TOOL_NAME);
        row[5]->setData(QString::fromUtf8(ip.m_description.c_str()), MDB_IP_REGEN_ROLE_DESCRIPTION);
        row[6]->setData(QString::fromUtf8(ip.m_generation_file.c_str()), MDB_IP_REGEN_ROLE_GENERATION_FILE);
        row[6]->setToolTip(source);
        row[7]->setData(ip.m_ip_state, MDB_IP_REGEN_ROLE_STAGE);
        row[7]->setData(ip.m_ip_flow, MDB_IP_REGEN_ROLE_FLOW);
        row[7]->setData(0, MDB_IP_REGEN_ROLE_EDITOR_BLOCKED);
        row[7]->setData(1, MDB_IP_REGEN_ROLE_SUPPORTED);
        row[8]->setData(0, MDB_IP_REGEN_ROLE_AUTO_UPGRADE);
        row[8]->setData(QString::fromUtf8(ip.m_tool_name.c_str()), MDB_IP_REGEN_ROLE_TOOL_NAME);
        if (ip.m_ip_state < 5)
            for (QStandardItem* item : row) item->setForeground(QColor(Qt::red));
        return row;
    };
    for (auto _ : state) {
        QStandardItemModel model;
        model.setColumnCount(9);
        std::unordered_map<std::string, QStandardItem*> cells;
        for (IPMAN_IP_INFO const& ip : infos) {
            if (ip.m_parent_entity_name != IPMAN_NA_STR) continue;
            QList<QStandardItem*> row = row_of(ip);
            cells.emplace(ip.m_entity_name, row.first());
            model.appendRow(row);
        }
        for (IPMAN_IP_INFO const& ip : infos) {
            if (ip.m_parent_entity_name == IPMAN_NA_STR) continue;
            auto const parent = cells.find(ip.m_parent_entity_name);
            if (parent != cells.end()) parent->second->appendRow(row_of(ip));
        }
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

namespace {

constexpr int BENCH_REVISIONS = 16;

// 16 revisions' "fit.summary" files of `n` keys each, the keys shared.
class BENCH_SUMMARIES {
  public:
    explicit BENCH_SUMMARIES(std::size_t n) {
        std::string name = (fs::temp_directory_path() / "bench_compare_rev_XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr) std::abort();
        m_dir = name;
        for (int r = 0; r < BENCH_REVISIONS; ++r) {
            m_paths.push_back((m_dir / ("rev_" + std::to_string(r) + ".fit.summary")).string());
            std::ofstream out(m_paths.back());
            for (std::size_t i = 0; i < n; ++i) out << "Resource count " << i << " : " << i * (r + 1) << " / 9000\n";
        }
    }
    ~BENCH_SUMMARIES() {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    std::vector<std::string> const& paths() const { return m_paths; }
    fs::path const& dir() const { return m_dir; }
    void load(MDB_COMPARE_REV_TREE_MODEL& model) const {
        model.setHorizontalHeaderItem(0, new QStandardItem());
        // As mdb_load_project_summary does, knowing the revisions with results.
        model.reserve_columns(1 + BENCH_REVISIONS);
        for (int r = 0; r < BENCH_REVISIONS; ++r) {
            model.setHorizontalHeaderItem(r + 1, new QStandardItem(QString("rev_%1").arg(r)));
            mdb_load_keyed_summary(&model, m_paths[r], REV_FITTER_ROW_TITLE);
        }
    }

  private:
    fs::path m_dir;
    std::vector<std::string> m_paths;
};

void BM_compare_results_tree(benchmark::State& state) {
    std::size_t const n = dd_bench_size(5000);
    BENCH_SUMMARIES summaries(n);
    for (auto _ : state) {
        MDB_COMPARE_REV_TREE_MODEL model;
        summaries.load(model);
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * n * BENCH_REVISIONS);
}

void BM_plain_unordered_map_summary(benchmark::State& state) {
    std::size_t const n = dd_bench_size(5000);
    BENCH_SUMMARIES summaries(n);
    for (auto _ : state) {
        std::unordered_map<std::string, std::vector<std::string>> table;
        for (int r = 0; r < BENCH_REVISIONS; ++r) {
            std::ifstream in(summaries.paths()[r]);
            std::string line;
            while (std::getline(in, line)) {
                std::size_t const colon = line.find(':');
                if (colon == std::string::npos || colon == 0) continue;
                std::vector<std::string>& cells = table[line.substr(0, colon - 1)];
                cells.resize(BENCH_REVISIONS);
                cells[r] = line.substr(colon + 1);
            }
        }
        benchmark::DoNotOptimize(table.size());
    }
    state.SetItemsProcessed(state.iterations() * n * BENCH_REVISIONS);
}

void BM_compare_write_csv(benchmark::State& state) {
    std::size_t const n = dd_bench_size(5000);
    BENCH_SUMMARIES summaries(n);
    MDB_COMPARE_REV_TREE_MODEL model;
    summaries.load(model);
    QString const out = QString::fromStdString((summaries.dir() / "out.csv").string());
    for (auto _ : state) {
        QFile file(out);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) state.SkipWithError("cannot write");
        QTextStream stream(&file);
        mdb_write_csv(&model, stream);
    }
    state.SetItemsProcessed(state.iterations() * n * BENCH_REVISIONS);
}

void BM_plain_ofstream_fields(benchmark::State& state) {
    std::size_t const n = dd_bench_size(5000);
    BENCH_SUMMARIES summaries(n);
    std::string const out = (summaries.dir() / "out.csv").string();
    for (auto _ : state) {
        std::ofstream stream(out, std::ios::trunc);
        stream << ",";
        for (int r = 0; r < BENCH_REVISIONS; ++r) stream << "rev_" << r << ",";
        stream << std::endl << REV_FITTER_ROW_TITLE << std::endl;
        for (std::size_t i = 0; i < n; ++i) {
            stream << "Resource count " << i << ",";
            for (int r = 0; r < BENCH_REVISIONS; ++r) stream << " " << i * (r + 1) << " / 9000,";
            stream << std::endl;
        }
    }
    state.SetItemsProcessed(state.iterations() * n * BENCH_REVISIONS);
}

// ---------------------------------------------------------------- design-rule-check rules

// One rule and one record per row: two user parameters, a severity, a
// category and tags; the records of one snapshot.
void bench_drc_service(std::size_t n) {
    drc_service_clear();
    flow_set_stage_of_snapshot("final", "Finalize");
    drc_service_add_category("timing", "Timing Closure", "Paths that miss timing");
    drc_service_add_rule_set("sets:final_kacv", "velmora");
    for (std::size_t i = 0; i < n; ++i) {
        QString const id = QString::number(i);
        drc_service_add_rule("rules:R" + id, {{"name", "RULE_" + id},
                                              {"short_description", "Rule number " + id},
                                              {"description", "The rule checking thing " + id},
                                              {"severity", "high"},
                                              {"category", "timing"},
                                              {"tags", QStringList{"timing", "clock"}}});
        drc_service_add_rule_record("rec:" + id, "sets:final_kacv", "velmora", "final",
                                    {{"rule", "rules:R" + id},
                                     {"enable", i % 2 == 0},
                                     {"severity", i % 3 == 0 ? "critical" : "high"},
                                     {"check_operation_parameters", QStringList{"max_fanout", "ratio"}},
                                     {"check_operation_parameters:max_fanout", int(i % 100)},
                                     {"check_operation_parameters:max_fanout:is_user", true},
                                     {"check_operation_parameters:ratio", 0.001 * double(i)},
                                     {"check_operation_parameters:ratio:is_user", true}});
    }
}

// The view requires an interpreter that provides "drc" when it is built.
bool bench_drc_prepare(std::size_t n) {
    if (atcl_get_interpreter() == nullptr) atcl_create_interpreter();
    atcl_tcl_eval(atcl_get_interpreter(), "package provide drc 1.0", true);
    bench_drc_service(n);
    return true;
}

struct BENCH_DRC_VIEW {
    explicit BENCH_DRC_VIEW(std::size_t n) : ready(bench_drc_prepare(n)) {
        view.m_apps = QStringList{"velmora"};
        view.edit_filter("RULE_1*", 0);
    }
    bool ready;
    MDB_DA_DRC_RULES_TREEVIEW view;
};

void BM_drc_populate_rules(benchmark::State& state) {
    std::size_t const n = dd_bench_size(10000);
    BENCH_DRC_VIEW bench(n);
    for (auto _ : state) {
        bench.view.populate_rules("final");
        benchmark::DoNotOptimize(bench.view.get_proxy()->rowCount());
        // The stand-in service records its lookups; that record is not the view's cost.
        state.PauseTiming();
        drc_service_clear_calls();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
    drc_service_clear();
}

// The same seven texts per row in a plain model.
void BM_plain_drc_rows(benchmark::State& state) {
    std::size_t const n = dd_bench_size(10000);
    std::vector<QStringList> rows;
    for (std::size_t i = 0; i < n; ++i) {
        QString const id = QString::number(i);
        rows.push_back({"RULE_" + id, "Rule number " + id,
                        QString("Max_Fanout: %1; \nRatio: %2").arg(i % 100).arg(0.001 * double(i)),
                        i % 3 == 0 ? "Critical" : "High", "Timing Closure", "timing, clock", "Finalize"});
    }
    for (auto _ : state) {
        QStandardItemModel model;
        model.setColumnCount(7);
        for (QStringList const& texts : rows) {
            QList<QStandardItem*> row;
            for (QString const& text : texts) row.append(new QStandardItem(text));
            model.appendRow(row);
        }
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_drc_get_tcl_command(benchmark::State& state) {
    std::size_t const n = dd_bench_size(10000);
    BENCH_DRC_VIEW bench(n);
    bench.view.populate_rules("final");
    for (auto _ : state) benchmark::DoNotOptimize(bench.view.get_tcl_command());
    state.SetItemsProcessed(state.iterations() * n);
    drc_service_clear();
}

// The same commands concatenated from ready texts.
void BM_plain_drc_command_concat(benchmark::State& state) {
    std::size_t const n = dd_bench_size(10000);
    struct ROW {
        std::string id, enable, severity, fanout, ratio;
    };
    std::vector<ROW> rows;
    for (std::size_t i = 0; i < n; ++i)
        rows.push_back({"rec:" + std::to_string(i), i % 2 == 0 ? "true" : "false", i % 3 == 0 ? "critical" : "",
                        std::to_string(i % 100),
                        QString::number(0.001 * double(i), 'g', QLocale::FloatingPointShortest).toStdString()});
    for (auto _ : state) {
        std::string command;
        for (ROW const& row : rows) {
            std::string const prefix = "drc::set_property -object " + row.id + " ";
            command += prefix + "-name enable -value " + row.enable + "; ";
            if (!row.severity.empty()) command += prefix + "-name severity -value " + row.severity + "; ";
            command += prefix + "-name check_operation_parameters:max_fanout -value {" + row.fanout + "}; ";
            command += prefix + "-name check_operation_parameters:ratio -value {" + row.ratio + "}; ";
        }
        benchmark::DoNotOptimize(command);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_drc_populate_rules)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_plain_drc_rows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_drc_get_tcl_command)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_plain_drc_command_concat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ip_upgrade_reload)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ip_upgrade_text_filter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_plain_ip_rows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ip_regen_fill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_plain_regen_rows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_advanced_archive_listing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_plain_item_model_rows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_generate_tcl_file)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_plain_ofstream_lines)->Unit(benchmark::kMillisecond);
// Each run reopens the project (not timed): a fixed count keeps the untimed part bounded.
BENCHMARK(BM_remove_by_category)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_plain_vector_erase)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_compare_results_tree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_plain_unordered_map_summary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_compare_write_csv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_plain_ofstream_fields)->Unit(benchmark::kMillisecond);

// The leak checker (sanitizer builds) ignores what the Qt offscreen platform
// makes and never frees at exit (as the plug-in's tests do).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libqoffscreen.so\nleak:QScreen::QScreen\nleak:QGuiApplicationPrivate::createPlatformIntegration\n";
}

int main(int argc, char** argv) {
    if (!dd_bench_detail::take_size_option(&argc, argv)) return 1;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qt_argc = 1;
    QApplication app(qt_argc, argv);
    return dd_bench_detail::run_benchmarks(&argc, argv);
}
