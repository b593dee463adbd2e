// The shell's action enumeration, as the toolbar dialogs use it: values 1 to
// 747 name the shell's commands; each has a name ("AFCQ_ACTION_<n>"), a
// menu text ("Action <n>") and a status tip ("Runs the command of action
// <n>"), by which the dialogs find the command's QAction among the frame's.
// Value 531 is the separator ("AFCQ_SEPARATOR_ACTION", menu text
// "Separator"); value 0 names no command ("AFCQ_NO_ACTION").
//
//     int const value = afcq_get_action_enum("AFCQ_ACTION_12");   // 12
//     QString const tip = afcq_get_statustip(value);
//
// Thread-safe (computed texts).
#pragma once

#include <QString>

inline constexpr int AFCQ_ACTION_ENUM_FIRST = 1;
inline constexpr int AFCQ_ACTION_ENUM_LAST = 747;
inline constexpr int AFCQ_SEPARATOR_ACTION_ENUM = 531;

// The texts of `value`; "" outside 1 to 747 (the name of 0 excepted).
QString afcq_get_statustip(int value);
QString afcq_get_menu_text(int value);
QString afcq_get_action_enum_string(int value);
// The value a name stands for; 0 for an unknown name.
int afcq_get_action_enum(QString const& name);
