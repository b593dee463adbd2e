// The design-rule-check service held in memory (see da_drc_service.h).
#include "platform/shell/da_drc_service.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// The one copy of a setting's name (or of an object's parent, application
// or snapshot) that every object shares: a read compares its name with text
// that stays in cache.
QString const& interned_name(QString const& name);

// The settings of one object: a few each, kept side by side with the length
// of each name, so that a read scans one block instead of following a hash's
// nodes through memory, and compares the text of a name of its length only.
// The lengths lie in the object itself, apart from the names and values: a
// read scans them where the object is and touches the one entry it finds.
class DRC_SETTINGS {
  public:
    QVariant const* find(QString const& name) const {
        int const at = index_of(name);
        return at >= 0 ? &m_entries[static_cast<std::size_t>(at)].value : nullptr;
    }
    QVariant value(QString const& name) const {
        QVariant const* const found = find(name);
        return found != nullptr ? *found : QVariant();
    }
    // Sets `name` to `value`, adding it when missing.
    void insert(QString const& name, QVariant const& value) {
        int const at = index_of(name);
        if (at >= 0) {
            m_entries[static_cast<std::size_t>(at)].value = value;
            return;
        }
        m_sizes.push_back(name.size());
        m_entries.push_back({interned_name(name), value});
    }

  private:
    int index_of(QString const& name) const {
        int const size = name.size();
        for (int i = 0; i < m_sizes.size(); ++i)
            if (m_sizes[i] == size && m_entries[static_cast<std::size_t>(i)].name == name) return i;
        return -1;
    }

    struct ENTRY {
        QString name;
        QVariant value;
    };
    QVarLengthArray<int, 12> m_sizes;
    std::vector<ENTRY> m_entries;
};

// The parent, application and snapshot share one copy of each text
// (interned_name), which a filter over every object reads.
struct DRC_OBJECT {
    int type = DA::DRC_OBJECT_RULE;
    QString parent;
    QString application;
    QString snapshot;
    DRC_SETTINGS working;
    DRC_SETTINGS saved;
};

struct DRC_CATEGORY {
    QString name;
    QString description;
};

// An object in the order it was first added, with where it is kept.
// The object's type, application and snapshot are kept here too, so that a
// listing of the records of one application and snapshot reads this list
// alone rather than every object.
struct DRC_ORDERED_OBJECT {
    QString name;
    DRC_OBJECT* object;
    int type;
    QString application;
    QString snapshot;
};

struct DRC_REPOSITORY {
    QHash<QString, DRC_OBJECT> objects;
    std::vector<DRC_ORDERED_OBJECT> order;
    QHash<QString, DRC_CATEGORY> categories;
    std::map<std::string, std::string> links;
    QHash<QString, QStringList> severities;
    QStringList calls;
    QSet<QString> names;  // the settings' names (interned_name)
};

DRC_REPOSITORY& repository() {
    static DRC_REPOSITORY s_repository;
    return s_repository;
}

QString const& interned_name(QString const& name) {
    QSet<QString>& names = repository().names;
    auto it = names.constFind(name);
    if (it == names.constEnd()) it = names.insert(name);
    return *it;
}

// Counts every change of the repository (an object added or replaced, a
// setting written, saved or dropped, the repository cleared); never 0. The
// objects' hash is never copied, so an object and the value of each of its
// settings stay where they are until such a change.
unsigned long long& objects_version() {
    static unsigned long long s_version = 1;
    return s_version;
}

DRC_OBJECT* find_object(DA::DRC_OBJECT_ID const& id);

QString value_text(QVariant const& value) {
    if (value.type() == QVariant::Bool) return value.toBool() ? "true" : "false";
    if (value.type() == QVariant::StringList) return value.toStringList().join(",");
    return value.toString();
}

void record(QString const& call) { repository().calls.append(call); }

// "*" matches any text; every other character stands for itself.
bool glob_match(QString const& pattern, QString const& text) {
    QStringList parts = pattern.split('*');
    for (QString& part : parts) part = QRegularExpression::escape(part);
    QString const expression = parts.join(".*");
    return QRegularExpression(QRegularExpression::anchoredPattern(expression),
                              QRegularExpression::DotMatchesEverythingOption)
        .match(text)
        .hasMatch();
}

void add_object(QString const& full_name, DRC_OBJECT object) {
    ++objects_version();
    DRC_REPOSITORY& repo = repository();
    bool const added = !repo.objects.contains(full_name);
    // A replaced object keeps its place: the hash assigns the value in place.
    auto const it = repo.objects.insert(full_name, std::move(object));
    DRC_OBJECT* const kept = &it.value();
    if (added) {
        repo.order.push_back({full_name, kept, kept->type, kept->application, kept->snapshot});
        return;
    }
    for (DRC_ORDERED_OBJECT& ordered : repo.order)
        if (ordered.object == kept) {
            ordered.type = kept->type;
            ordered.application = kept->application;
            ordered.snapshot = kept->snapshot;
        }
}

void drop_working_settings() {
    ++objects_version();
    for (DRC_OBJECT& object : repository().objects) object.working = object.saved;
}

}  // namespace

namespace DA {

struct DRC_OBJECT_LOOKUP {
    static DRC_OBJECT* find(DRC_OBJECT_ID const& id) {
        if (id.m_objects_version != objects_version()) {
            DRC_REPOSITORY& repo = repository();
            auto const it = repo.objects.find(id.m_full_name);
            id.m_object = it == repo.objects.end() ? nullptr : &it.value();
            id.m_objects_version = objects_version();
            id.m_property = nullptr;
        }
        return static_cast<DRC_OBJECT*>(id.m_object);
    }
};

bool DRC_OBJECT_ID::is_valid() const { return !m_full_name.isEmpty() && DRC_OBJECT_LOOKUP::find(*this) != nullptr; }

}  // namespace DA

namespace {

DRC_OBJECT* find_object(DA::DRC_OBJECT_ID const& id) { return DA::DRC_OBJECT_LOOKUP::find(id); }

}  // namespace

namespace DA {

QString DRC_OBJECT_ID::get_name() const { return m_full_name.mid(m_full_name.lastIndexOf(':') + 1); }

bool DRC_SERVICE::get_rule_record_ids_by_filter(QList<DRC_OBJECT_ID>& ids, QStringList const& apps,
                                                QStringList const& snapshots, QString const& text, bool flag) {
    record(QString("get_rule_record_ids_by_filter %1 %2 %3 %4")
               .arg(apps.join(","), snapshots.join(","), text, flag ? "true" : "false"));
    ids.clear();
    if (apps.size() != 1 || snapshots.size() != 1) return false;
    DRC_REPOSITORY const& repo = repository();
    for (DRC_ORDERED_OBJECT const& ordered : repo.order) {
        if (ordered.type != DRC_OBJECT_RULE_RECORD || ordered.application != apps[0] ||
            ordered.snapshot != snapshots[0])
            continue;
        // The id knows its object already: its first read costs no lookup.
        DRC_OBJECT_ID id(ordered.name);
        id.m_object = ordered.object;
        id.m_objects_version = objects_version();
        ids.append(id);
    }
    return true;
}

bool DRC_SERVICE::get_objects(QList<DRC_OBJECT_ID>& ids, int type, QString const& pattern, QString const& text,
                              DRC_OBJECT_ID const& parent) {
    record(QString("get_objects %1 %2 %3 %4").arg(type).arg(pattern, text, parent.get_full_name()));
    ids.clear();
    DRC_REPOSITORY const& repo = repository();
    for (DRC_ORDERED_OBJECT const& ordered : repo.order) {
        QString const& name = ordered.name;
        DRC_OBJECT const& object = *ordered.object;
        if (object.type != type) continue;
        if (type == DRC_OBJECT_RULE_SET) {
            if (glob_match(pattern, name)) ids.append(DRC_OBJECT_ID(name));
        } else if (type == DRC_OBJECT_RULE_RECORD) {
            if (object.parent != parent.get_full_name()) continue;
            if (!glob_match(pattern, object.working.value("category").toString())) continue;
            if (!text.isEmpty() && !glob_match(text, object.working.value("identifier").toString())) continue;
            ids.append(DRC_OBJECT_ID(name));
        }
    }
    return true;
}

bool DRC_SERVICE::get_property(DRC_OBJECT_ID const& id, QString const& name, QVariant& value) {
    DRC_OBJECT const* const object = find_object(id);
    if (object == nullptr) return false;
    // The last property read through this id, when asked by the same text
    // (callers keep their property names): no lookup and no comparison.
    if (id.m_property != nullptr && id.m_property_name.constData() == name.constData() &&
        id.m_property_name.size() == name.size()) {
        value = *static_cast<QVariant const*>(id.m_property);
        return true;
    }
    QVariant const* const found = object->working.find(name);
    if (found == nullptr) return false;
    id.m_property = found;
    id.m_property_name = name;
    value = *found;
    return true;
}

bool DRC_SERVICE::set_property(DRC_OBJECT_ID const& id, QString const& name, QVariant const& value) {
    record(QString("set_property %1 %2 %3").arg(id.get_full_name(), name, value_text(value)));
    DRC_OBJECT* const object = find_object(id);
    if (object == nullptr || name.isEmpty()) return false;
    ++objects_version();
    object->working.insert(name, value);
    return true;
}

bool DRC_SERVICE::get_category_info(QString const& key, QString& id, QString& name, QString& description) {
    record("get_category_info " + key);
    auto it = repository().categories.find(key);
    if (it == repository().categories.end()) return false;
    id = key;
    name = it->name;
    description = it->description;
    return true;
}

std::string DRC_SERVICE::get_rule_html_doc_link(std::string const& rule_name) {
    // The call's text made in one piece: the rules views ask once per row.
    static QLatin1String const call("get_rule_html_doc_link ");
    QString text;
    text.reserve(call.size() + static_cast<int>(rule_name.size()));
    text += call;
    if (std::all_of(rule_name.begin(), rule_name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        text += QLatin1String(rule_name.data(), static_cast<int>(rule_name.size()));
    else
        text += QString::fromStdString(rule_name);
    record(text);
    auto it = repository().links.find(rule_name);
    return it == repository().links.end() ? std::string() : it->second;
}

bool DRC_SERVICE::get_upgrade_severity_names(QString const& severity, QStringList& names) {
    record("get_upgrade_severity_names " + severity);
    names = repository().severities.value(severity);
    return true;
}

bool DRC_SERVICE::get_bulk_edit_rules_by_parameter(QList<DRC_OBJECT_ID>& ids, DRC_OBJECT_ID const& rule,
                                                   QString const& parameter) {
    record(QString("get_bulk_edit_rules_by_parameter %1 %2").arg(rule.get_full_name(), parameter));
    ids.clear();
    if (!rule.is_valid()) return false;
    DRC_REPOSITORY const& repo = repository();
    QStringList rules;
    for (DRC_ORDERED_OBJECT const& ordered : repo.order) {
        QString const& name = ordered.name;
        DRC_OBJECT const& object = *ordered.object;
        if (object.type != DRC_OBJECT_RULE_RECORD ||
            !object.working.value("check_operation_parameters").toStringList().contains(parameter))
            continue;
        QString const of_rule = object.working.value("rule").toString();
        if (rules.contains(of_rule)) continue;
        rules.append(of_rule);
        ids.append(DRC_OBJECT_ID(name));
    }
    return true;
}

bool DRC_SERVICE::reset_rule_set() {
    record("reset_rule_set");
    drop_working_settings();
    return true;
}

bool DRC_SERVICE::reset_result_set() {
    record("reset_result_set");
    drop_working_settings();
    return true;
}

bool DRC_SERVICE::reset_repository() {
    record("reset_repository");
    drop_working_settings();
    return true;
}

bool DRC_SERVICE::save_settings(QString const& first, QString const& second, bool third, bool fourth) {
    record(
        QString("save_settings %1 %2 %3 %4").arg(first, second, third ? "true" : "false", fourth ? "true" : "false"));
    ++objects_version();
    for (DRC_OBJECT& object : repository().objects) object.saved = object.working;
    return true;
}

}  // namespace DA

void drc_service_clear() {
    ++objects_version();
    repository() = DRC_REPOSITORY();
}

void drc_service_add_rule(QString const& full_name, DRC_PROPERTIES const& properties) {
    DRC_OBJECT object;
    object.type = DA::DRC_OBJECT_RULE;
    for (auto const& [name, value] : properties) object.saved.insert(name, value);
    object.working = object.saved;
    add_object(full_name, std::move(object));
}

void drc_service_add_rule_set(QString const& full_name, QString const& application) {
    DRC_OBJECT object;
    object.type = DA::DRC_OBJECT_RULE_SET;
    object.application = interned_name(application);
    add_object(full_name, std::move(object));
}

void drc_service_add_rule_record(QString const& full_name, QString const& rule_set, QString const& application,
                                 QString const& snapshot, DRC_PROPERTIES const& properties) {
    DRC_OBJECT object;
    object.type = DA::DRC_OBJECT_RULE_RECORD;
    object.parent = interned_name(rule_set);
    object.application = interned_name(application);
    object.snapshot = interned_name(snapshot);
    if (!rule_set.isEmpty()) object.saved.insert("rule_set", rule_set);
    for (auto const& [name, value] : properties) object.saved.insert(name, value);
    object.working = object.saved;
    add_object(full_name, std::move(object));
}

void drc_service_add_category(QString const& key, QString const& name, QString const& description) {
    repository().categories.insert(key, {name, description});
}

void drc_service_set_doc_link(std::string const& rule_name, std::string const& link) {
    repository().links[rule_name] = link;
}

void drc_service_set_upgrade_severities(QString const& severity, QStringList const& names) {
    repository().severities.insert(severity, names);
}

QStringList drc_service_calls() { return repository().calls; }

void drc_service_clear_calls() { repository().calls.clear(); }

QVariant drc_service_saved_property(QString const& id, QString const& name) {
    auto it = repository().objects.find(id);
    return it == repository().objects.end() ? QVariant() : it->saved.value(name);
}

namespace {

std::map<std::string, std::string>& stages() {
    static std::map<std::string, std::string> s_stages;
    return s_stages;
}

}  // namespace

std::string flow_get_stage_from_snapshot(std::string const& snapshot) {
    auto it = stages().find(snapshot);
    return it == stages().end() ? std::string() : it->second;
}

void flow_set_stage_of_snapshot(std::string const& snapshot, std::string const& stage) { stages()[snapshot] = stage; }
