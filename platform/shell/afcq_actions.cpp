// The shell's action enumeration (see afcq_actions.h).
#include "platform/shell/afcq_actions.h"

namespace {

bool afcq_is_action(int value) { return value >= AFCQ_ACTION_ENUM_FIRST && value <= AFCQ_ACTION_ENUM_LAST; }

const char* const AFCQ_ACTION_PREFIX = "AFCQ_ACTION_";

}  // namespace

QString afcq_get_statustip(int value) {
    if (!afcq_is_action(value)) return QString();
    if (value == AFCQ_SEPARATOR_ACTION_ENUM) return "Separates the commands of a toolbar";
    return QString("Runs the command of action %1").arg(value);
}

QString afcq_get_menu_text(int value) {
    if (!afcq_is_action(value)) return QString();
    return value == AFCQ_SEPARATOR_ACTION_ENUM ? QString("Separator") : QString("Action %1").arg(value);
}

QString afcq_get_action_enum_string(int value) {
    if (value == 0) return "AFCQ_NO_ACTION";
    if (!afcq_is_action(value)) return QString();
    if (value == AFCQ_SEPARATOR_ACTION_ENUM) return "AFCQ_SEPARATOR_ACTION";
    return AFCQ_ACTION_PREFIX + QString::number(value);
}

int afcq_get_action_enum(QString const& name) {
    if (name == "AFCQ_SEPARATOR_ACTION") return AFCQ_SEPARATOR_ACTION_ENUM;
    if (!name.startsWith(AFCQ_ACTION_PREFIX)) return 0;
    QString const digits = name.mid(static_cast<int>(qstrlen(AFCQ_ACTION_PREFIX)));
    bool ok = false;
    int const value = digits.toInt(&ok);
    // Only the plain form names a value ("AFCQ_ACTION_012" does not).
    if (!ok || QString::number(value) != digits || !afcq_is_action(value) || value == AFCQ_SEPARATOR_ACTION_ENUM)
        return 0;
    return value;
}
