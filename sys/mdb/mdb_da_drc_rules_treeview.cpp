// The design-rule-check rules tree view and its delegate (see
// mdb_da_drc_rules_treeview.h).
#include "sys/mdb/mdb_da_drc_rules_treeview.h"

#include "platform/gen/gen_string.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/shell/afcq_util.h"
#include "platform/shell/da_drc_service.h"
#include "platform/tcl/atcl.h"
#include "platform/thr/thr.h"
#include "sys/mdb/mdb_check.h"
#include "sys/mdb/mdb_guard.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QStringBuilder>
#include <QUrl>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#define MDB_SOURCE_UNIT "sys/mdb/mdb_da_drc_rules_treeview"

namespace {

MEM_INITIALIZER s_mem_initializer("MDB");

const QString s_entry_separator = QStringLiteral("; \n");
const QString s_value_separator = QStringLiteral(": ");
const QString s_blank = QStringLiteral(" ");
const QString s_no_text = QStringLiteral("");  // empty, not null
const QString s_parameters = QStringLiteral("check_operation_parameters");
// The property names, made once: each lookup would build its key otherwise.
const QString s_rule = QStringLiteral("rule");
const QString s_name = QStringLiteral("name");
const QString s_enable = QStringLiteral("enable");
const QString s_short_description = QStringLiteral("short_description");
const QString s_description = QStringLiteral("description");
const QString s_severity = QStringLiteral("severity");
const QString s_category = QStringLiteral("category");
const QString s_tags = QStringLiteral("tags");

// Whether braces around `text` give back `text` unchanged: braces balanced
// (a backslash-escaped brace does not count), no backslash at the end, no
// backslash-newline (which Tcl replaces by a blank even inside braces).
bool is_brace_safe(std::string const& text) {
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char const c = text[i];
        if (c == '\\') {
            if (i + 1 == text.size() || text[i + 1] == '\n') return false;
            ++i;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth < 0) {
            return false;
        }
    }
    return depth == 0;
}

bool is_tcl_special(unsigned char c) {
    return c <= ' ' || c == 0x7f || c == '{' || c == '}' || c == '[' || c == ']' || c == '$' || c == ';' || c == '"' ||
           c == '\\';
}

std::string backslash_escaped(std::string const& text) {
    std::string word;
    word.reserve(text.size() * 2);
    for (char const ch : text) {
        auto const c = static_cast<unsigned char>(ch);
        if (c == '\n') {
            word += "\\n";
        } else if (c == '\t') {
            word += "\\t";
        } else if (c == '\r') {
            word += "\\r";
        } else if (c < ' ' || c == 0x7f) {
            // Three octal digits: Tcl reads no more, whatever follows.
            char octal[5];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            word += octal;
        } else {
            if (is_tcl_special(c)) word += '\\';
            word += ch;
        }
    }
    return word;
}

std::string braced_word(std::string const& text) {
    if (is_brace_safe(text)) return "{" + text + "}";
    return backslash_escaped(text);
}

// Appends `text` as braced_word writes it: straight from its code units
// when they are ASCII without braces or backslashes (numbers, most names),
// which braces keep whole as they are.
void append_braced(std::string& word, QString const& text) {
    for (QChar const ch : text) {
        ushort const unit = ch.unicode();
        if (unit >= 0x80 || unit == '{' || unit == '}' || unit == '\\') {
            word += braced_word(text.toUtf8().toStdString());
            return;
        }
    }
    std::size_t const start = word.size();
    word.resize(start + static_cast<std::size_t>(text.size()) + 2);
    char* out = &word[start];
    *out++ = '{';
    for (QChar const ch : text) *out++ = static_cast<char>(ch.unicode());
    *out = '}';
}

std::string bare_or_braced_word(std::string const& text) {
    if (text.empty()) return "{}";
    for (char const c : text)
        if (is_tcl_special(static_cast<unsigned char>(c))) return braced_word(text);
    return text;
}

// The shortest text that reads back to `value`, as QString::number(value,
// 'g', QLocale::FloatingPointShortest) writes it. For 1e-4 <= |value| < 1e6
// that is the shortest digits without an exponent, which to_chars makes
// without the locale's formatting; any other value goes to QString::number.
QString shortest_real_text(double value) {
    double const magnitude = std::fabs(value);
    if (magnitude >= 1e-4 && magnitude < 1e6) {
        char text[40];
        auto const written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
        if (written.ec == std::errc()) return QString::fromLatin1(text, static_cast<int>(written.ptr - text));
    }
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// A real as the Parameter cell shows it (six significant digits), given the
// text the command reads back (`shortest`, the shortest that reads back to
// `value`): that same text when it has at most six significant digits and
// 1e-4 <= |value| < 1e6, where both forms put the same digits at the same
// place without an exponent.
QString six_digit_text(double value, QString const& shortest) {
    double const magnitude = std::fabs(value);
    if (std::isfinite(value) && magnitude >= 1e-4 && magnitude < 1e6) {
        int digits = 0;
        bool plain = true;
        for (QChar const ch : shortest) {
            ushort const unit = ch.unicode();
            if (unit >= '0' && unit <= '9') {
                if (unit != '0' || digits > 0) ++digits;
            } else if (unit != '.' && unit != '-') {
                plain = false;
                break;
            }
        }
        if (plain && digits <= 6) return shortest;
    }
    return QString::number(value, 'g', 6);
}

// The lower-case last part of a rule's name, in UTF-8, as the help pages are
// named: straight from the name's code units when they are ASCII.
std::string lower_case_name(DA::DRC_OBJECT_ID const& rule) {
    QString const& full = rule.get_full_name();
    int const first = full.lastIndexOf(QLatin1Char(':')) + 1;
    std::string name;
    name.reserve(static_cast<std::size_t>(full.size() - first));
    for (int i = first; i < full.size(); ++i) {
        ushort const unit = full.at(i).unicode();
        if (unit >= 0x80) return rule.get_name().toLower().toUtf8().toStdString();
        name += static_cast<char>(unit >= 'A' && unit <= 'Z' ? unit - 'A' + 'a' : unit);
    }
    return name;
}

bool get_property(DA::DRC_OBJECT_ID const& id, QString const& name, QVariant& value) {
    return DA::DRC_SERVICE::get_property(id, name, value);
}

std::string parameter_settings(QString const& parameters, std::string const& prefix);
std::string object_prefix(QString const& record);

}  // namespace

std::vector<MDB_DA_DRC_COLUMN_STRUCT> const mdb_da_drc_rules_column_info = {
    {"Name", "This field specifies the name of the rule", "Specifies the name of the rule", "name", true},
    {"Description", "This field specifies the description of the rule", "Specifies the description of the rule",
     "description", true},
    {"Parameter", "This field specifies the value of the parameters", "Specifies the value of the parameters",
     "parameter", true},
    {"Severity", "This field specifies the severity level of the rule", "Specifies the severity level of the rule",
     "severity", true},
    {"Category", "This field specifies the category of the rule", "Specifies the category of the rule", "category",
     true},
    {"Tags", "This field specifies the tags of the rule", "Specifies the tags of the rule", "Tags", true},
    {"Stage", "This field specifies the stage of the rule", "Specifies the stage of the rule", "stage", false},
};

namespace {

// The text of `value` without a copy when it holds one, else made in `made`.
QString const& text_of(QVariant const& value, QString& made) {
    if (value.userType() == QMetaType::QString) return *static_cast<QString const*>(value.constData());
    made = value.toString();
    return made;
}

}  // namespace

// What get_tcl_command writes for one row, taken from its cells: the Tcl
// words are made once, and the severities are read from the service each
// time (they may change there).
struct MDB_DA_DRC_RULES_TREEVIEW::ROW_COMMANDS {
    struct ROW {
        bool named = false;  // a row without a Name cell writes nothing
        bool checked = false;
        bool stale = false;  // a cell changed since: made again before use
        DA::DRC_OBJECT_ID rule;
        DA::DRC_OBJECT_ID record;
        QString severity;              // the Severity cell's text in lower case
        std::string prefix;            // "drc::set_property -object <record> "
        std::string severity_setting;  // made when first written
        QString parameters_source;     // the Parameter cell's user-role text
        std::string parameters;        // its settings
    };
    std::vector<ROW> rows;
    // Whether `rows` stands for the model's rows, one for one.
    bool valid = false;

    // Row `row` of `model` as its cells give it; `kept` keeps its parameter
    // settings when the Parameter cell still holds their text.
    static ROW make(QStandardItemModel const& model, int row, ROW const* kept) {
        ROW made;
        QStandardItem const* const name = model.item(row, MDB_DA_DRC_RULES_NAME);
        if (name == nullptr) return made;
        made.named = true;
        QString const record_text = name->data(MDB_DA_DRC_RECORD_ROLE).toString();
        made.prefix = object_prefix(record_text);
        made.checked = name->checkState() == Qt::Checked;
        made.rule = DA::DRC_OBJECT_ID(name->data(MDB_DA_DRC_RULE_ROLE).toString());
        made.record = DA::DRC_OBJECT_ID(record_text);
        QStandardItem const* const severity = model.item(row, MDB_DA_DRC_RULES_SEVERITY);
        made.severity = severity != nullptr ? severity->text().toLower() : QString();
        QStandardItem const* const cell = model.item(row, MDB_DA_DRC_RULES_PARAMETER);
        if (cell == nullptr) return made;
        made.parameters_source = cell->data(Qt::UserRole).toString();
        if (kept != nullptr && kept->named && kept->parameters_source == made.parameters_source)
            made.parameters = kept->parameters;
        else
            made.parameters = parameter_settings(made.parameters_source, made.prefix);
        return made;
    }

    static void append(std::string& command, ROW& row) {
        if (!row.named) return;
        command += row.prefix;
        command += row.checked ? std::string_view("-name enable -value true; ")
                               : std::string_view("-name enable -value false; ");
        QVariant rule_severity, record_severity;
        if (get_property(row.rule, s_severity, rule_severity) &&
            get_property(row.record, s_severity, record_severity)) {
            QString rule_text, record_text;
            if (row.severity != text_of(rule_severity, rule_text) ||
                text_of(record_severity, record_text) != row.severity) {
                if (row.severity_setting.empty())
                    row.severity_setting =
                        row.prefix + "-name severity -value " + mdb_da_drc_tcl_word(row.severity) + "; ";
                command += row.severity_setting;
            }
        }
        command += row.parameters;
    }
};

void capitalize_first_letter(QString& text, QString const& separator, bool lower) {
    auto change = [lower](QString& part) {
        if (part.isEmpty()) return;
        part[0] = lower ? part[0].toLower() : part[0].toUpper();
    };
    if (separator.isEmpty()) {
        change(text);
        return;
    }
    // Without empty parts the text keeps its length: only the first letters change.
    QString const doubled = separator + separator;
    if (!text.startsWith(separator) && !text.endsWith(separator) && !text.contains(doubled)) {
        int const step = separator.size();
        for (int at = 0; at < text.size(); at = text.indexOf(separator, at) + step) {
            text[at] = lower ? text[at].toLower() : text[at].toUpper();
            if (text.indexOf(separator, at) < 0) break;
        }
        return;
    }
    QStringList parts = text.split(separator, Qt::SkipEmptyParts);
    for (QString& part : parts) change(part);
    text = parts.join(separator);
}

std::string mdb_da_drc_tcl_braced(QString const& text) { return braced_word(text.toUtf8().toStdString()); }

std::string mdb_da_drc_tcl_word(QString const& text) { return bare_or_braced_word(text.toUtf8().toStdString()); }

MDB_DA_DRC_RULES_TREEVIEW_MODEL::~MDB_DA_DRC_RULES_TREEVIEW_MODEL() = default;

MDB_DA_DRC_RULES_ITEM::~MDB_DA_DRC_RULES_ITEM() = default;

MDB_DA_DRC_RULES_NAME_ITEM::~MDB_DA_DRC_RULES_NAME_ITEM() = default;

MDB_DA_DRC_MULTIPLE_FILTERS::~MDB_DA_DRC_MULTIPLE_FILTERS() = default;

bool MDB_DA_DRC_MULTIPLE_FILTERS::filterAcceptsRow(int source_row, QModelIndex const& source_parent) const {
    int const column = filterKeyColumn();
    QString const text = sourceModel()->index(source_row, column, source_parent).data(Qt::DisplayRole).toString();
    if (column == MDB_DA_DRC_RULES_SEVERITY || column == MDB_DA_DRC_RULES_CATEGORY) {
        QRegularExpression const whole(QRegularExpression::anchoredPattern(m_list_filter_expression.pattern()),
                                       m_list_filter_expression.patternOptions());
        return whole.match(text).hasMatch();
    }
    if (column == MDB_DA_DRC_RULES_TAGS) {
        if (m_list_filter_expression.pattern().isEmpty()) return true;
        return QRegularExpression(m_list_filter_expression.pattern()).match(text).hasMatch();
    }
    if (m_text_filter_expression.pattern().isEmpty()) return true;
    int const plain = plain_match(text);
    if (plain >= 0) return plain == 1;
    return m_text_filter_expression.match(text).hasMatch();
}

int MDB_DA_DRC_MULTIPLE_FILTERS::plain_match(QString const& text) const {
    QString const pattern = m_text_filter_expression.pattern();
    QRegularExpression::PatternOptions const options = m_text_filter_expression.patternOptions();
    if (!m_plain.made || m_plain.options != options || m_plain.pattern != pattern) {
        m_plain = PLAIN_PATTERN();
        m_plain.made = true;
        m_plain.pattern = pattern;
        m_plain.options = options;
        // Letters, digits and a few marks stand for themselves in an
        // expression; with no other option than the case, so do the parts.
        auto literal = [](QChar ch) {
            ushort const unit = ch.unicode();
            return (unit >= 'a' && unit <= 'z') || (unit >= 'A' && unit <= 'Z') || (unit >= '0' && unit <= '9') ||
                   unit == '_' || unit == '-' || unit == ' ' || unit == ':' || unit == ',';
        };
        m_plain.plain =
            options == QRegularExpression::NoPatternOption || options == QRegularExpression::CaseInsensitiveOption;
        for (QString const& part : pattern.split(QStringLiteral(".*"))) {
            if (!m_plain.plain) break;
            m_plain.plain = std::all_of(part.begin(), part.end(), literal);
            if (!part.isEmpty()) m_plain.parts.push_back(part);
        }
    }
    if (!m_plain.plain) return -1;
    // ".*" spans any ASCII text without a control character (a line break
    // would end it); other texts go to the expression, whose case folding
    // reaches beyond ASCII.
    for (QChar const ch : text)
        if (ch.unicode() < 0x20 || ch.unicode() >= 0x7f) return -1;
    Qt::CaseSensitivity const sensitivity =
        options == QRegularExpression::CaseInsensitiveOption ? Qt::CaseInsensitive : Qt::CaseSensitive;
    int at = 0;
    for (QString const& part : m_plain.parts) {
        int const found = text.indexOf(part, at, sensitivity);
        if (found < 0) return 0;
        at = found + part.size();
    }
    return 1;
}

namespace {

// Fits the view's columns again each time it is shown: a fit measures the
// rows on screen, and before the view is shown its viewport holds a row or
// two, so that the rows filled in before the dialog opens would be cut.
class MDB_DA_DRC_FIT_ON_SHOW : public QObject {
  public:
    explicit MDB_DA_DRC_FIT_ON_SHOW(MDB_DA_DRC_RULES_TREEVIEW* view) : QObject(view), m_view(view) {
        view->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_view && event->type() == QEvent::Show) m_view->resize_all_columns_to_content();
        return false;
    }

  private:
    MDB_DA_DRC_RULES_TREEVIEW* m_view;
};

}  // namespace

MDB_DA_DRC_RULES_TREEVIEW::MDB_DA_DRC_RULES_TREEVIEW(QWidget* parent)
    : AFCQ_TREE_VIEW(parent, 0), m_commands(std::make_unique<ROW_COMMANDS>()) {
    // A changed cell makes its row's command again; any other change of the
    // rows drops them all.
    afcq_safe_connect(&m_model, SIGNAL(dataChanged(QModelIndex, QModelIndex, QVector<int>)), this,
                      SLOT(row_cells_changed(QModelIndex, QModelIndex)));
    for (char const* signal :
         {SIGNAL(rowsInserted(QModelIndex, int, int)), SIGNAL(rowsRemoved(QModelIndex, int, int)),
          SIGNAL(rowsMoved(QModelIndex, int, int, QModelIndex, int)), SIGNAL(columnsInserted(QModelIndex, int, int)),
          SIGNAL(columnsRemoved(QModelIndex, int, int)), SIGNAL(columnsMoved(QModelIndex, int, int, QModelIndex, int)),
          SIGNAL(layoutChanged(QList<QPersistentModelIndex>, QAbstractItemModel::LayoutChangeHint)),
          SIGNAL(modelReset())})
        afcq_safe_connect(&m_model, signal, this, SLOT(rows_changed()));
    setup_header();
    setItemDelegate(new MDB_DA_DRC_RULES_TREEVIEW_ITEM_DELEGATE(this));
    // A child of the view: a constructor that stops below still frees it.
    m_proxy = new MDB_DA_DRC_MULTIPLE_FILTERS;
    m_proxy->setParent(this);
    m_proxy->setSourceModel(&m_model);
    setModel(m_proxy);
    setSortingEnabled(true);
    set_style(1);
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked);
    setAlternatingRowColors(true);
    setUniformRowHeights(false);
    header()->setSectionsMovable(false);
    // A column fits the rows on screen: measuring the texts of a thousand
    // rows per column (the default) made the fit most of a fill's time.
    header()->setResizeContentsPrecision(0);
    new MDB_DA_DRC_FIT_ON_SHOW(this);

    Tcl_Interp* const tcl_interp = atcl_get_interpreter();
    MDB_CHECK(tcl_interp != nullptr, "tcl_interp != 0");
    if (atcl_package_require(tcl_interp, "drc", nullptr, true, true) == 1)
        msg_vdebug_impl(MSG_D_LEVEL_2, "unable to load DRC Tcl Package");

    afcq_safe_connect(this, SIGNAL(clicked(QModelIndex)), this, SLOT(treeview_is_clicked(QModelIndex)));
}

MDB_DA_DRC_RULES_TREEVIEW::~MDB_DA_DRC_RULES_TREEVIEW() {
    setModel(nullptr);
    delete m_proxy;
}

void MDB_DA_DRC_RULES_TREEVIEW::setup_header() {
    m_model.setColumnCount(static_cast<int>(mdb_da_drc_rules_column_info.size()));
    QStringList labels;
    for (auto const& column : mdb_da_drc_rules_column_info) labels.append(column.header);
    m_model.setHorizontalHeaderLabels(labels);
    for (int i = 0; i < static_cast<int>(mdb_da_drc_rules_column_info.size()); ++i)
        if (!mdb_da_drc_rules_column_info[i].visible) setColumnHidden(i, true);
}

void MDB_DA_DRC_RULES_TREEVIEW::reset_model() {
    m_model.clear();
    setup_header();
}

void MDB_DA_DRC_RULES_TREEVIEW::resize_all_columns_to_content() {
    for (int i = 0; i <= MDB_DA_DRC_RULES_STAGE; ++i) resizeColumnToContents(i);
}

QString MDB_DA_DRC_RULES_TREEVIEW::convert_parameter_value_to_string(QVariant const& value) {
    switch (value.userType()) {
        case QMetaType::Bool:
            return value.toBool() ? "True" : "False";
        case QMetaType::Int:
            return QString::number(value.toInt());
        case QMetaType::Double:
        case QMetaType::Float:
            return QString::number(value.toDouble(), 'g', 6);
        case QMetaType::QChar:
        case QMetaType::QString:
        case QMetaType::QStringList:
            return value.toString();
        default:
            return QString();
    }
}

void MDB_DA_DRC_RULES_TREEVIEW::populate_rules(QString const& snapshot, bool use_default) {
    // The old rows go and the new ones come in with the model's signals
    // blocked, inside one reset that the proxy and the view see: followed
    // signal by signal, the proxy would map (and move) its rows once per
    // inserted row. The row commands, which follow the model's signals, are
    // dropped here and set at the end.
    struct RESET {
        explicit RESET(MDB_DA_DRC_RULES_TREEVIEW& view) : view(view) {
            view.m_model.begin_reset();
            view.m_model.blockSignals(true);
            view.rows_changed();
        }
        ~RESET() {
            view.m_model.blockSignals(false);
            view.m_model.end_reset();
            for (int i = 0; i < static_cast<int>(mdb_da_drc_rules_column_info.size()); ++i)
                view.setColumnHidden(i, !mdb_da_drc_rules_column_info[i].visible);
        }
        MDB_DA_DRC_RULES_TREEVIEW& view;
    };
    std::optional<RESET> reset(std::in_place, *this);
    reset_model();
    MDB_CHECK(m_apps.size() == 1 && !snapshot.isEmpty(), "m_apps.size() == 1 && !snapshot.isEmpty()");
    QList<DA::DRC_OBJECT_ID> ids;
    DA::DRC_SERVICE::get_rule_record_ids_by_filter(ids, m_apps, QStringList{snapshot}, QString(), true);
    if (ids.isEmpty()) return;

    QString const separator = DA::DRC_SERVICE::get_property_path_separator();
    QString const enable_default = s_enable + separator + "default";
    QString const stage = QString::fromUtf8(flow_get_stage_from_snapshot(snapshot.toLocal8Bit().toStdString()).c_str());
    // One row's cells, handed to the model row by row.
    QList<QStandardItem*> cells;
    cells.reserve(MDB_DA_DRC_RULES_STAGE + 1);
    for (int i = 0; i <= MDB_DA_DRC_RULES_STAGE; ++i) cells.append(nullptr);
    std::vector<ROW_COMMANDS::ROW> commands;
    commands.reserve(static_cast<size_t>(ids.size()));
    // The cells share their flags with these and keep the roles they set.
    QStandardItem name_prototype;
    name_prototype.setCheckable(true);
    QStandardItem const cell_prototype;
    // The texts of each parameter name, made once for all records.
    struct PARAMETER_TEXTS {
        QString path, default_path, is_user_path;
        QString shown_name;     // as the Parameter cell shows it
        QString entry_prefix;   // shown_name, the separator and a blank
        std::string name_word;  // the setting's name as the command writes it
        bool direct = false;    // an entry of this name reads back as written
    };
    QHash<QString, PARAMETER_TEXTS> parameter_texts;
    auto parameter_texts_of = [&](QString const& parameter) -> PARAMETER_TEXTS const& {
        auto it = parameter_texts.constFind(parameter);
        if (it != parameter_texts.constEnd()) return it.value();
        PARAMETER_TEXTS texts;
        texts.path = s_parameters + separator + parameter;
        texts.default_path = texts.path + separator + "default";
        texts.is_user_path = texts.path + separator + "is_user";
        texts.shown_name = parameter;
        capitalize_first_letter(texts.shown_name, "_", false);
        texts.entry_prefix = texts.shown_name + separator + " ";
        QString written = texts.shown_name;
        capitalize_first_letter(written, "_", true);
        texts.name_word = mdb_da_drc_tcl_word(s_parameters + ":" + written);
        texts.direct = separator == QLatin1String(":") && !texts.shown_name.contains(s_value_separator) &&
                       !texts.shown_name.contains(s_entry_separator);
        return parameter_texts.insert(parameter, texts).value();
    };
    // The service's categories, asked once per key: many rules share one.
    struct CATEGORY_TEXTS {
        bool known = false;
        QString name, description;
    };
    QHash<QString, CATEGORY_TEXTS> categories;
    // The texts of small integers, made once: parameters mostly hold such.
    struct {
        std::array<QString, 1024> texts;
        QString of(int value) {
            if (value < 0 || value >= static_cast<int>(texts.size())) return QString::number(value);
            QString& text = texts[static_cast<std::size_t>(value)];
            if (text.isNull()) text = QString::number(value);
            return text;
        }
    } integer_texts;
    // The texts of the last severity and tags seen: neighbouring rules
    // mostly share them, and then their rows share one copy. Each severity's
    // texts are made once per fill (a few severities take turns).
    struct SEVERITY_TEXTS {
        QString shown, lower;
    };
    QHash<QString, SEVERITY_TEXTS> severity_texts;
    struct {
        bool made = false;
        QString read, shown, lower;
    } last_severity;
    struct {
        bool made = false;
        QStringList list;
        QString joined;
    } last_tags;
    // Every row's cells are made before any is filled, one row after another:
    // side by side in memory rather than among the texts of their rows, they
    // are filled, and freed with the next fill, in the order they lie.
    struct MADE_CELLS {
        std::vector<QStandardItem*> cells;
        std::size_t next = 0;
        QStandardItem* take() { return cells[next++]; }
        ~MADE_CELLS() {
            for (std::size_t i = next; i < cells.size(); ++i) delete cells[i];
        }
    } made;
    made.cells.reserve(static_cast<std::size_t>(ids.size()) * (MDB_DA_DRC_RULES_STAGE + 1));
    for (int row = 0; row < ids.size(); ++row) {
        made.cells.push_back(new MDB_DA_DRC_RULES_NAME_ITEM(
            name_prototype,
            {Qt::DisplayRole, Qt::CheckStateRole, MDB_DA_DRC_RECORD_ROLE, MDB_DA_DRC_RULE_ROLE, MDB_DA_DRC_HELP_ROLE}));
        for (int i = 1; i <= MDB_DA_DRC_RULES_STAGE; ++i)
            made.cells.push_back(new MDB_DA_DRC_RULES_ITEM(
                cell_prototype,
                {Qt::DisplayRole, i == MDB_DA_DRC_RULES_PARAMETER ? int(Qt::UserRole) : int(Qt::ToolTipRole)}));
    }
    for (DA::DRC_OBJECT_ID const& record : ids) {
        QVariant value;
        if (!record.is_valid() || !get_property(record, s_rule, value)) continue;
        DA::DRC_OBJECT_ID const rule(value.toString());
        for (int i = 0; i <= MDB_DA_DRC_RULES_STAGE; ++i) cells[i] = made.take();
        // Each role of a cell is given once, when it is known; every cell
        // shows a text, empty unless it is given one.
        auto* const name = static_cast<MDB_DA_DRC_RULES_NAME_ITEM*>(cells[MDB_DA_DRC_RULES_NAME]);
        auto cell = [&cells](int column) { return static_cast<MDB_DA_DRC_RULES_ITEM*>(cells[column]); };
        QString texts[MDB_DA_DRC_RULES_STAGE + 1];
        Qt::CheckState check = Qt::Unchecked;
        ROW_COMMANDS::ROW command;
        command.named = true;
        if (get_property(rule, s_name, value)) {
            command.rule = rule;
            command.record = record;
            texts[MDB_DA_DRC_RULES_NAME] = value.toString();
            name->init_data(record.get_full_name(), MDB_DA_DRC_RECORD_ROLE);
            name->init_data(rule.get_full_name(), MDB_DA_DRC_RULE_ROLE);
            std::string const link = DA::DRC_SERVICE::get_rule_html_doc_link(lower_case_name(rule));
            // No address (the text ends at its first NUL) is the one shared empty text.
            name->init_data(link.c_str()[0] == '\0' ? s_no_text : QString::fromUtf8(link.c_str()),
                            MDB_DA_DRC_HELP_ROLE);
        }
        std::string record_prefix = object_prefix(record.get_full_name());
        if (command.record != record) command.prefix = object_prefix(command.record.get_full_name());
        if (get_property(record, use_default ? enable_default : s_enable, value)) {
            command.checked = value.toBool();
            check = value.toBool() ? Qt::Checked : Qt::Unchecked;
            if (use_default) DA::DRC_SERVICE::set_property(record, s_enable, value.toBool());
        }

        if (get_property(rule, s_short_description, value)) {
            texts[MDB_DA_DRC_RULES_DESCRIPTION] = value.toString();
            if (get_property(rule, s_description, value))
                cell(MDB_DA_DRC_RULES_DESCRIPTION)
                    ->init_data(QString(QStringLiteral("<p>") % value.toString() % QStringLiteral("</p>")),
                                Qt::ToolTipRole);
        }

        // The entries joined with "; \n", as shown and as the command reads
        // them (the same text unless a real reads back in a form of its own),
        // each made in one piece once the entries are known.
        QString shown, read_back;
        // The settings made straight from the values, while reading the
        // joined text back would give the same entries.
        std::string direct;
        bool direct_ok = true;
        if (get_property(record, s_parameters, value)) {
            QStringList const parameters = value.toStringList();
            struct ENTRY {
                PARAMETER_TEXTS const* texts;
                QString shown, read;
            };
            QVarLengthArray<ENTRY, 8> entries;
            int shown_size = 0, read_size = 0;
            bool same = true;
            for (QString const& parameter : parameters) {
                PARAMETER_TEXTS const& texts = parameter_texts_of(parameter);
                QVariant parameter_value, is_user;
                if (!get_property(record, use_default ? texts.default_path : texts.path, parameter_value)) continue;
                if (!get_property(record, texts.is_user_path, is_user) || !is_user.toBool()) continue;
                // As convert_parameter_value_to_string shows it; only reals
                // read back in a form of their own.
                ENTRY entry{&texts, QString(), QString()};
                int const type = parameter_value.userType();
                if (type == QMetaType::Double || type == QMetaType::Float) {
                    double const real = parameter_value.toDouble();
                    entry.read = shortest_real_text(real);
                    entry.shown = six_digit_text(real, entry.read);
                } else if (type == QMetaType::Int) {
                    entry.shown = integer_texts.of(parameter_value.toInt());
                    entry.read = entry.shown;
                } else {
                    entry.shown = convert_parameter_value_to_string(parameter_value);
                    entry.read = entry.shown;
                }
                same = same && entry.read.size() == entry.shown.size() && entry.read == entry.shown;
                int const separator_size = entries.isEmpty() ? 0 : s_entry_separator.size();
                shown_size += separator_size + texts.entry_prefix.size() + entry.shown.size();
                read_size += separator_size + texts.entry_prefix.size() + entry.read.size();
                entries.append(std::move(entry));
                if (use_default) DA::DRC_SERVICE::set_property(record, texts.path, parameter_value);
            }
            auto join = [&](QString& text, int size, QString ENTRY::*part) {
                text.reserve(size);
                for (int i = 0; i < entries.size(); ++i) {
                    if (i > 0) text += s_entry_separator;
                    text += entries[i].texts->entry_prefix;
                    text += entries[i].*part;
                }
            };
            join(shown, shown_size, &ENTRY::shown);
            if (same)
                read_back = shown;
            else
                join(read_back, read_size, &ENTRY::read);
            std::size_t direct_size = 0;
            for (ENTRY const& entry : entries)
                direct_size += record_prefix.size() + entry.texts->name_word.size() +
                               static_cast<std::size_t>(entry.read.size()) + 24;
            direct.reserve(direct_size);
            for (ENTRY const& entry : entries) {
                if (!entry.texts->direct || entry.read.contains(s_entry_separator)) {
                    direct_ok = false;
                    break;
                }
                direct += record_prefix;
                direct += std::string_view("-name ");
                direct += entry.texts->name_word;
                direct += std::string_view(" -value ");
                append_braced(direct, entry.read.isEmpty() ? s_blank : entry.read);
                direct += std::string_view("; ");
            }
        }
        texts[MDB_DA_DRC_RULES_PARAMETER] = shown;
        QString const parameters = read_back;
        cell(MDB_DA_DRC_RULES_PARAMETER)->init_data(parameters, Qt::UserRole);
        command.parameters_source = parameters;
        command.parameters = direct_ok ? std::move(direct) : parameter_settings(parameters, record_prefix);
        // The row's prefix is its record's unless the rule had no name.
        if (command.record == record) command.prefix = std::move(record_prefix);

        if (use_default ? get_property(rule, s_severity, value) : get_property(record, s_severity, value)) {
            QString const read = value.toString();
            // Rows share the texts of the severity before theirs when it is the same.
            if (!last_severity.made || last_severity.read != read) {
                auto known = severity_texts.constFind(read);
                if (known == severity_texts.constEnd()) {
                    SEVERITY_TEXTS made_texts;
                    made_texts.shown = read;
                    capitalize_first_letter(made_texts.shown, QString(), false);
                    // The service's own text when it is that, sharing its data.
                    made_texts.lower = made_texts.shown.toLower();
                    if (read == made_texts.lower) made_texts.lower = read;
                    known = severity_texts.insert(read, made_texts);
                }
                last_severity.made = true;
                last_severity.read = read;
                last_severity.shown = known->shown;
                last_severity.lower = known->lower;
            }
            texts[MDB_DA_DRC_RULES_SEVERITY] = last_severity.shown;
            command.severity = last_severity.lower;
            if (use_default) DA::DRC_SERVICE::set_property(record, s_severity, value);
        }

        if (get_property(rule, s_category, value)) {
            QString const category_key = value.toString();
            auto known = categories.constFind(category_key);
            if (known == categories.constEnd()) {
                CATEGORY_TEXTS texts;
                QString key;
                texts.known = DA::DRC_SERVICE::get_category_info(category_key, key, texts.name, texts.description);
                known = categories.insert(category_key, texts);
            }
            if (known->known) {
                texts[MDB_DA_DRC_RULES_CATEGORY] = known->name;
                cell(MDB_DA_DRC_RULES_CATEGORY)->init_data(known->description, Qt::ToolTipRole);
            }
        }

        if (get_property(rule, s_tags, value) && value.userType() == QMetaType::QStringList) {
            QStringList const list = value.toStringList();
            if (!last_tags.made || last_tags.list != list) {
                last_tags.made = true;
                last_tags.list = list;
                last_tags.joined = list.join(", ");
            }
            texts[MDB_DA_DRC_RULES_TAGS] = last_tags.joined;
            cell(MDB_DA_DRC_RULES_TAGS)->init_data(last_tags.joined, Qt::ToolTipRole);
        }

        texts[MDB_DA_DRC_RULES_STAGE] = stage;
        name->init_data(check, Qt::CheckStateRole);
        name->init_data(std::move(texts[MDB_DA_DRC_RULES_NAME]), Qt::DisplayRole);
        for (int i = MDB_DA_DRC_RULES_DESCRIPTION; i <= MDB_DA_DRC_RULES_STAGE; ++i)
            cell(i)->init_data(std::move(texts[i]), Qt::DisplayRole);
        m_model.appendRow(cells);
        commands.push_back(std::move(command));
    }
    // The reset drops the rows' commands: these are theirs.
    reset.reset();
    m_commands->rows = std::move(commands);
    m_commands->valid = true;

    resize_all_columns_to_content();
    emit rules_changed();
}

void MDB_DA_DRC_RULES_TREEVIEW::treeview_is_clicked(QModelIndex const& index) {
    if (!index.isValid() || index.column() != MDB_DA_DRC_RULES_NAME) return;
    DA::DRC_OBJECT_ID const record(index.data(MDB_DA_DRC_RECORD_ROLE).toString());
    if (record.is_valid())
        DA::DRC_SERVICE::set_property(record, s_enable, index.data(Qt::CheckStateRole).toInt() == Qt::Checked);
    emit rules_changed();
}

void MDB_DA_DRC_RULES_TREEVIEW::select_deselect_all_rules(bool select) {
    for (int row = 0; row < m_proxy->rowCount(); ++row) {
        QModelIndex const source = m_proxy->mapToSource(m_proxy->index(row, 0));
        QStandardItem* const item = m_model.itemFromIndex(source);
        if (item == nullptr) continue;
        DA::DRC_OBJECT_ID const record(item->data(MDB_DA_DRC_RECORD_ROLE).toString());
        if (!record.is_valid()) continue;
        item->setCheckState(select ? Qt::Checked : Qt::Unchecked);
        DA::DRC_SERVICE::set_property(record, s_enable, select);
    }
    emit rules_changed();
}

void MDB_DA_DRC_RULES_TREEVIEW::set_rules_list(QStringList const& rule, int column) {
    // Each value is matched as it is written: a category such as "Timing
    // (setup)" holds characters a regular expression would read otherwise.
    QStringList escaped;
    for (QString const& value : rule) escaped.append(QRegularExpression::escape(value));
    m_proxy->m_list_filter_expression.setPattern(escaped.join("|"));
    m_proxy->setFilterKeyColumn(column);
    m_proxy->invalidate();
    resize_all_columns_to_content();
}

void MDB_DA_DRC_RULES_TREEVIEW::edit_filter(QString const& filter_string, int column) {
    QString pattern = filter_string;
    pattern.replace("*", ".*");
    m_proxy->m_text_filter_expression.setPattern(pattern);
    m_proxy->m_text_filter_expression.setPatternOptions(QRegularExpression::CaseInsensitiveOption);
    m_proxy->setFilterKeyColumn(column);
    m_proxy->invalidate();
    resize_all_columns_to_content();
}

void MDB_DA_DRC_RULES_TREEVIEW::reset_filter() {
    m_proxy->m_list_filter_expression.setPattern(QString());
    m_proxy->m_text_filter_expression.setPattern(QString());
    m_proxy->setFilterKeyColumn(0);
    m_proxy->invalidate();
}

void MDB_DA_DRC_RULES_TREEVIEW::scroll_to(QString const& rule_name) {
    QList<QStandardItem*> const items = m_model.findItems(rule_name, Qt::MatchExactly, MDB_DA_DRC_RULES_NAME);
    if (items.isEmpty()) return;
    QModelIndex const index = m_proxy->mapFromSource(items.first()->index());
    if (index.isValid()) scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void MDB_DA_DRC_RULES_TREEVIEW::emit_rule_changed() { emit rules_changed(); }

void MDB_DA_DRC_RULES_TREEVIEW::row_cells_changed(QModelIndex const& top_left, QModelIndex const& bottom_right) {
    // Only the top-level rows are written.
    if (!m_commands->valid || top_left.parent().isValid()) return;
    int const last = std::min(bottom_right.row(), static_cast<int>(m_commands->rows.size()) - 1);
    for (int row = std::max(top_left.row(), 0); row <= last; ++row)
        m_commands->rows[static_cast<size_t>(row)].stale = true;
}

void MDB_DA_DRC_RULES_TREEVIEW::rows_changed() {
    m_commands->valid = false;
    m_commands->rows.clear();
}

namespace {

// The parameter settings of one row, read from its Parameter cell's
// user-role text: each entry is "Name: value", and a chunk without ": "
// continues the value before it (a text value that held "; \n").
std::string parameter_settings(QString const& parameters, std::string const& prefix) {
    std::string settings;
    if (parameters.isEmpty()) return settings;
    QList<QPair<QString, QString>> entries;
    for (QString const& chunk : parameters.split(s_entry_separator)) {
        int const at = chunk.indexOf(s_value_separator);
        if (at < 0 && !entries.isEmpty()) {
            entries.last().second += s_entry_separator + chunk;
            continue;
        }
        if (at < 0)
            entries.append({chunk, QString()});
        else
            entries.append({chunk.left(at), chunk.mid(at + s_value_separator.size())});
    }
    QString const parameter_prefix = s_parameters + ":";
    for (auto& [parameter, value] : entries) {
        capitalize_first_letter(parameter, "_", true);
        settings += prefix;
        settings += "-name " + mdb_da_drc_tcl_word(parameter_prefix + parameter) + " -value " +
                    mdb_da_drc_tcl_braced(value.isEmpty() ? QStringLiteral(" ") : value);
        settings += "; ";
    }
    return settings;
}

std::string object_prefix(QString const& record) {
    static char const command[] = "drc::set_property -object ";
    std::string prefix;
    prefix.reserve(sizeof command + static_cast<std::size_t>(record.size()) + 1);
    prefix += std::string_view(command, sizeof command - 1);
    // A name of ASCII characters that Tcl reads as they are goes in bare,
    // straight from its code units; any other as mdb_da_drc_tcl_word writes it.
    bool bare = !record.isEmpty();
    for (QChar const ch : record) {
        ushort const unit = ch.unicode();
        if (unit >= 0x80 || is_tcl_special(static_cast<unsigned char>(unit))) {
            bare = false;
            break;
        }
    }
    if (bare)
        for (QChar const ch : record) prefix += static_cast<char>(ch.unicode());
    else
        prefix += mdb_da_drc_tcl_word(record);
    prefix += ' ';
    return prefix;
}

}  // namespace

std::string MDB_DA_DRC_RULES_TREEVIEW::get_tcl_command() const {
    std::string command;
    std::vector<ROW_COMMANDS::ROW>& rows = m_commands->rows;
    if (m_commands->valid && rows.size() == static_cast<size_t>(m_model.rowCount())) {
        // Room for every row's text with its severity: one allocation.
        size_t size = 0;
        for (size_t row = 0; row < rows.size(); ++row) {
            ROW_COMMANDS::ROW& made = rows[row];
            if (made.stale) made = ROW_COMMANDS::make(m_model, static_cast<int>(row), &made);
            size += 2 * made.prefix.size() + made.parameters.size() + 64 + static_cast<size_t>(made.severity.size());
        }
        command.reserve(size);
        for (ROW_COMMANDS::ROW& made : rows) ROW_COMMANDS::append(command, made);
        return command;
    }
    command.reserve(static_cast<size_t>(m_model.rowCount()) * 256);
    for (int row = 0; row < m_model.rowCount(); ++row) {
        ROW_COMMANDS::ROW made = ROW_COMMANDS::make(m_model, row, nullptr);
        ROW_COMMANDS::append(command, made);
    }
    return command;
}

// ---------------------------------------------------------------- delegate

MDB_DA_DRC_RULES_TREEVIEW_ITEM_DELEGATE::MDB_DA_DRC_RULES_TREEVIEW_ITEM_DELEGATE(MDB_DA_DRC_RULES_TREEVIEW* parent)
    : QItemDelegate(parent), m_treeview(parent) {
    qRegisterMetaType<QComboBox*>("QComboBox*");
}

MDB_DA_DRC_RULES_TREEVIEW_ITEM_DELEGATE::~MDB_DA_DRC_RULES_TREEVIEW_ITEM_DELEGATE() = default;

QWidget* MDB_DA_DRC_RULES_TREEVIEW_ITEM_DELEGATE::createEditor(QWidget* parent, QStyleOptionViewItem const&,
                                                               QModelIndex const& index) const {
    if (index.column() == MDB_DA_DRC_RULES_DESCRIPTION) {
        auto* const button = new QPushButton(parent);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
        button->setIcon(afcq_get_icon(529));
        afcq_safe_connect(button, SIGNAL(pressed()), this, SLOT(open_help_document()));
        return button;
    }
    if (index.column() == MDB_DA_DRC_RULES_SEVERITY) {
        if (index.parent().isValid()) return nullptr;
        auto* const combo_box = new QComboBox(parent);
        fill_combobox_list(index, combo_box, MDB_DA_DRC_RULES_SEVERITY);
        return combo_box;
    }
    return nullptr;
}

void MDB_DA_DRC_RULES_TREEVIEW_ITEM_DELEGATE::setEditorData(QWidget* editor, QModelIndex const& index) const {
    QItemDelegate::setEditorData(editor, index);
}

void MDB_DA_DRC_RULES_TREEVIEW_ITEM_DELEGATE::setModelData(QWidget* editor, QAbstractItemModel* model,
                                                           QModelIndex const& index) const {
    mdb_guard([&] {
        QAbstractItemModel const* const data_model = index.model();
        MDB_CHECK(data_model != nullptr, "data_model != nullptr");
        auto const* const proxy = qobject_cast<QSortFilterProxyModel const*>(data_model);
        QModelIndex const source = proxy != nullptr ? proxy->mapToSource(index) : index;
        if (!source.isValid() || source.column() != MDB_DA_DRC_RULES_SEVERITY) return;
        auto* const combobox = qobject_cast<QComboBox*>(editor);
        MDB_CHECK(combobox != nullptr, "combobox != nullptr");
        QString const chosen = combobox->currentText();
        const_cast<QAbstractItemModel*>(source.model())->setData(source, chosen, Qt::EditRole);
        (void)model;
        m_treeview->emit_rule_changed();
        QModelIndex const name = source.sibling(source.row(), MDB_DA_DRC_RULES_NAME);
        if (!name.isValid()) return;
        DA::DRC_OBJECT_ID const record(name.data(MDB_DA_DRC_RECORD_ROLE).toString());
        if (!record.is_valid()) return;
        std::string severity = chosen.toUtf8().toStdString();
        gen_ascii_tolower(severity);
        DA::DRC_SERVICE::set_property(record, s_severity, QString::fromUtf8(severity.c_str()));
    });
}

void MDB_DA_DRC_RULES_TREEVIEW_ITEM_DELEGATE::updateEditorGeometry(QWidget* editor, QStyleOptionViewItem const& option,
                                                                   QModelIndex const& index) const {
    if (index.column() != MDB_DA_DRC_RULES_DESCRIPTION) {
        editor->setGeometry(option.rect);
        return;
    }
    QRect rect = option.rect;
    rect.setBottom(rect.top() + sizeHint(option, index).height() - 2);
    rect.setLeft(rect.right() + 1 - editor->sizeHint().width());
    editor->setGeometry(rect);
}

void MDB_DA_DRC_RULES_TREEVIEW_ITEM_DELEGATE::fill_combobox_list(QModelIndex const& index, QComboBox* combo_box,
                                                                 int column_index) const {
    MDB_CHECK(combo_box != nullptr, "combo_box != nullptr");
    combo_box->clear();
    if (column_index == MDB_DA_DRC_RULES_SEVERITY) {
        QAbstractItemModel const* const data_model = index.model();
        MDB_CHECK(data_model != nullptr, "data_model != nullptr");
        QModelIndex const name = index.sibling(index.row(), MDB_DA_DRC_RULES_NAME);
        DA::DRC_OBJECT_ID rule;
        if (name.isValid()) rule = DA::DRC_OBJECT_ID(name.data(MDB_DA_DRC_RULE_ROLE).toString());
        QVariant severity;
        if (rule.is_valid() && get_property(rule, s_severity, severity)) {
            QStringList names;
            DA::DRC_SERVICE::get_upgrade_severity_names(severity.toString(), names);
            names.prepend(severity.toString());
            for (QString entry : names) {
                capitalize_first_letter(entry, QString(), false);
                combo_box->addItem(entry);
            }
        }
    }
    int const current = combo_box->findText(index.data(Qt::DisplayRole).toString(), Qt::MatchFixedString);
    if (current >= 0) combo_box->setCurrentIndex(current);
}

void MDB_DA_DRC_RULES_TREEVIEW_ITEM_DELEGATE::open_help_document() {
    mdb_guard([&] {
        QModelIndexList const selected = m_treeview->selectionModel()->selectedIndexes();
        if (selected.isEmpty() || !selected.first().isValid()) return;
        QModelIndex const first = selected.first();
        QString const address = first.sibling(first.row(), MDB_DA_DRC_RULES_NAME).data(MDB_DA_DRC_HELP_ROLE).toString();
        QUrl const url(address, QUrl::TolerantMode);
        THR_DRL_LIBRARY* const library = thr_drl_load("web_page_service");
        MDB_CHECK(library != nullptr, thr_drl_get_error());
        auto const locate = reinterpret_cast<void (*)(const char*)>(
            thr_drl_find_function(library, "ictq_dyn_locate_to_web_page_based_on_url"));
        if (locate == nullptr) {
            std::string const why = thr_drl_get_error();
            thr_drl_unload(library);
            MDB_FAIL(why.c_str());
        }
        locate(url.toString().toLocal8Bit().constData());
        thr_drl_unload(library);
    });
}
