// The shell's design-rule-check service as the project dialogs see it: a
// repository of rules, rule sets and rule records held in memory and built by
// the tests, with working settings on top of a saved state.
//
// - Objects are named by their full names (DA::DRC_OBJECT_ID); a property is
//   read by a name or by a nested path whose parts are joined by ":"
//   ("enable:default", "check_operation_parameters:max_fanout:is_user").
// - set_property changes the working settings only; save_settings makes them
//   the saved state; each of reset_rule_set, reset_result_set and
//   reset_repository drops the working settings back to the saved state.
// - Every call but the property reads (get_property,
//   get_property_path_separator) is recorded in order (drc_service_calls), e.g.
//   "set_property <id> enable true", "save_settings   false false", "reset_rule_set".
// - A call on an id that is not valid (or names no object) answers false and
//   changes nothing.
//
//     drc_service_add_rule("rules:CDC-50001", {{"name", "CDC-50001"}, {"severity", "high"}});
//     drc_service_add_rule_set("sets:final_kacv", "velmora");
//     drc_service_add_rule_record("rec:1", "sets:final_kacv", "velmora", "final",
//                                 {{"rule", "rules:CDC-50001"}, {"enable", true}});
//     QList<DA::DRC_OBJECT_ID> ids;
//     DA::DRC_SERVICE::get_rule_record_ids_by_filter(ids, {"velmora"}, {"final"}, "", true);
//
// GUI thread only.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <string>

namespace DA {

class DRC_OBJECT_ID {
  public:
    DRC_OBJECT_ID() = default;
    explicit DRC_OBJECT_ID(QString const& full_name) : m_full_name(full_name) {}
    // Whether the id names an object of the service.
    bool is_valid() const;
    // The last ":"-separated part of the full name.
    QString get_name() const;
    QString const& get_full_name() const { return m_full_name; }
    bool operator==(DRC_OBJECT_ID const& other) const { return m_full_name == other.m_full_name; }
    bool operator!=(DRC_OBJECT_ID const& other) const { return !(*this == other); }

  private:
    friend struct DRC_OBJECT_LOOKUP;
    friend class DRC_SERVICE;
    QString m_full_name;
    // The object found for this name and the last setting read through this
    // id, as long as the service's repository is the one they were found in
    // (m_objects_version): an id kept and read again costs no lookup.
    mutable void* m_object = nullptr;
    mutable unsigned long long m_objects_version = 0;
    mutable void const* m_property = nullptr;
    mutable QString m_property_name;
};

enum DRC_OBJECT_TYPE { DRC_OBJECT_RULE = 1, DRC_OBJECT_RULE_RECORD = 6, DRC_OBJECT_RULE_SET = 8 };

class DRC_SERVICE {
  public:
    // The records of one application and one snapshot, in the order they
    // were added (`text` and `flag` are not used here). False for other
    // than one application or one snapshot.
    static bool get_rule_record_ids_by_filter(QList<DRC_OBJECT_ID>& ids, QStringList const& apps,
                                              QStringList const& snapshots, QString const& text, bool flag);
    // Type 8: rule sets whose full name matches `pattern` ("*" any text).
    // Type 6: rule records of the rule set `parent` whose "category" matches
    // `pattern` and whose "identifier" matches `text` (an empty text: any).
    static bool get_objects(QList<DRC_OBJECT_ID>& ids, int type, QString const& pattern, QString const& text,
                            DRC_OBJECT_ID const& parent);
    static bool get_property(DRC_OBJECT_ID const& id, QString const& name, QVariant& value);
    static bool set_property(DRC_OBJECT_ID const& id, QString const& name, QVariant const& value);
    static QString get_property_path_separator() { return QStringLiteral(":"); }
    // `key`: the category key; outputs its key, name and description.
    static bool get_category_info(QString const& key, QString& id, QString& name, QString& description);
    // The help page of a rule by its lower-case short name ("" when unknown).
    static std::string get_rule_html_doc_link(std::string const& rule_name);
    // The severities a rule of default `severity` may be raised to.
    static bool get_upgrade_severity_names(QString const& severity, QStringList& names);
    // For each rule with a record (of any rule set) whose parameter list
    // holds `parameter`, the first such record; false when `rule` is not valid.
    static bool get_bulk_edit_rules_by_parameter(QList<DRC_OBJECT_ID>& ids, DRC_OBJECT_ID const& rule,
                                                 QString const& parameter);
    static bool reset_rule_set();
    static bool reset_result_set();
    static bool reset_repository();
    static bool save_settings(QString const& first, QString const& second, bool third, bool fourth);
};

}  // namespace DA

// ---------------------------------------------------------------- test API
using DRC_PROPERTIES = QList<QPair<QString, QVariant>>;
// Forgets every object, category, severity, link and recorded call.
void drc_service_clear();
void drc_service_add_rule(QString const& full_name, DRC_PROPERTIES const& properties);
void drc_service_add_rule_set(QString const& full_name, QString const& application);
void drc_service_add_rule_record(QString const& full_name, QString const& rule_set, QString const& application,
                                 QString const& snapshot, DRC_PROPERTIES const& properties);
void drc_service_add_category(QString const& key, QString const& name, QString const& description);
void drc_service_set_doc_link(std::string const& rule_name, std::string const& link);
void drc_service_set_upgrade_severities(QString const& severity, QStringList const& names);
QStringList drc_service_calls();
void drc_service_clear_calls();
// The saved value of a property (invalid when absent).
QVariant drc_service_saved_property(QString const& id, QString const& name);

// ---------------------------------------------------------------- flow service
// The compilation stage a snapshot belongs to ("" for an unknown snapshot).
std::string flow_get_stage_from_snapshot(std::string const& snapshot);
// Test API: the stage of a snapshot.
void flow_set_stage_of_snapshot(std::string const& snapshot, std::string const& stage);
