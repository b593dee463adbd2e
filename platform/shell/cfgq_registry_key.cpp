// The shell's stored settings (see cfgq_registry_key.h).
#include "platform/shell/cfgq_registry_key.h"

#include "platform/mem/mem_initializer.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <cstdlib>

namespace {

// Reads and writes the shell's settings in one INI file, with a group for each key. Both accessors
// work out the file and group afresh and open their own QSettings, so a change of folder takes
// effect at the next call.
MEM_INITIALIZER s_mem_initializer("SHELL");

// A function-local static is built on first use, whatever the order of static initialisation.
QString& registry_folder() {
    static QString s_folder;
    return s_folder;
}

QString registry_group(int sub_key, QString const& child_path) {
    // Sub-key 12 with child path "a/b" becomes group "key12/a/b".
    QString group = "key" + QString::number(sub_key);
    if (!child_path.isEmpty()) group += "/" + child_path;
    return group;
}

}  // namespace

void cfgq_set_registry_folder(QString const& folder) { registry_folder() = folder; }

QString cfgq_registry_file() {
    QString folder = registry_folder();
    // An unset variable gives a null string, which counts as empty and falls through to the next
    // choice.
    if (folder.isEmpty()) folder = QString::fromLocal8Bit(std::getenv("DD_SHELL_SETTINGS_DIR"));
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(folder).filePath("shell_settings.ini");
}

CFGQ_REGISTRY_KEY::CFGQ_REGISTRY_KEY(int sub_key) : m_sub_key(sub_key) {}

CFGQ_REGISTRY_KEY::CFGQ_REGISTRY_KEY(CFGQ_REGISTRY_KEY const& parent, QString const& name)
    : m_sub_key(parent.m_sub_key),
      m_child_path(parent.m_child_path.isEmpty() ? name : parent.m_child_path + "/" + name) {}

QVariant CFGQ_REGISTRY_KEY::get_value(QString const& name, QVariant const& default_value) const {
    QSettings settings(cfgq_registry_file(), QSettings::IniFormat);
    settings.beginGroup(registry_group(m_sub_key, m_child_path));
    return settings.value(name, default_value);
}

bool CFGQ_REGISTRY_KEY::set_value(QString const& name, QVariant const& value) {
    QSettings settings(cfgq_registry_file(), QSettings::IniFormat);
    settings.beginGroup(registry_group(m_sub_key, m_child_path));
    settings.setValue(name, value);
    settings.endGroup();
    // setValue only changes memory; without the sync, status could not yet report a failed write.
    settings.sync();
    return settings.status() == QSettings::NoError;
}
