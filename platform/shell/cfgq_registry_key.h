// The shell's stored settings: one key per sub-key number, over QSettings
// in an INI file "<folder>/shell_settings.ini". The folder is the one set
// with cfgq_set_registry_folder, else the environment's DD_SHELL_SETTINGS_DIR,
// else the user's configuration folder. Tests set a folder of their own.
//
//     CFGQ_REGISTRY_KEY key(12);
//     key.set_value("last_folder", "/work/p");
//     QString folder = key.get_value("last_folder", QString()).toString();
//
// GUI thread only.
#pragma once

#include <QString>
#include <QVariant>

// Value names of the shell's settings that the dialogs store.
// Whether the Generate-Tcl-file dialog opens the script it wrote (sub-key 38).
inline constexpr const char* CFGQ_GTFQ_OPEN_GENERATED_FILE_STR = "GTF_open_generated_file";

class CFGQ_REGISTRY_KEY {
  public:
    explicit CFGQ_REGISTRY_KEY(int sub_key);
    // The child key `name` of `parent` (its values apart from the parent's).
    CFGQ_REGISTRY_KEY(CFGQ_REGISTRY_KEY const& parent, QString const& name);
    int get_sub_key() const { return m_sub_key; }
    // The key's path below its sub-key: "" for the sub-key itself, else the
    // child names joined by "/".
    QString const& get_child_path() const { return m_child_path; }
    // The stored value of `name` under this key, or `default_value`.
    QVariant get_value(QString const& name, QVariant const& default_value) const;
    // Stores `value`; true once it is written to the file.
    bool set_value(QString const& name, QVariant const& value);

  private:
    int m_sub_key;
    QString m_child_path;
};

// The folder of the settings file ("" returns to the default).
void cfgq_set_registry_folder(QString const& folder);
// "<folder>/shell_settings.ini" as now chosen.
QString cfgq_registry_file();
