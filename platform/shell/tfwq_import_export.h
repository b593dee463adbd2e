// The shell's region import and export component, as the project plug-in
// drives it for an assignment import: options, the file, the category
// filter, then import().
//
// There is no import behind it here: each call is recorded, in order, with
// the shell's other requests (kui_recorded_requests, kui_frame.h):
//
//     "import_option <name> <0|1>"        for each option set
//     "import_reg_exp <expression>"
//     "import_filter <category> ..."      (the numbers in the order given)
//     "import_file <path>"
//     "import <revision> [<region> ...]"  for import(); answers true
//
//     TFWQ_IMPORT_EXPORT import("top");
//     import.set_option(TFWQ_IMPORT_EXPORT::OPTION_OVERWRITE, true);
//     import.import(QStringList());
//
// GUI thread only.
#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

class TFWQ_IMPORT_EXPORT {
  public:
    enum OPTION {
        OPTION_GLOBAL_ASSIGNMENTS,
        OPTION_INSTANCE_ASSIGNMENTS,
        OPTION_CREATE_NEW,
        OPTION_OVERWRITE,
        OPTION_REPLACE_ENTITY,
        OPTION_REGION_UPDATE,
        OPTION_PINS,
        OPTION_BACK_ANNOTATED,
        OPTION_PROMOTE,
        OPTION_USE_REG_EXP,
        OPTION_DEVICE,
        OPTION_FILE_GIVEN,
    };
    // The option's name in the record ("overwrite").
    static const char* option_name(OPTION option);

    explicit TFWQ_IMPORT_EXPORT(std::string revision);

    void set_option(OPTION option, bool on);
    void set_reg_exp(QString const& expression);
    void set_assignment_type_filter(std::vector<int> const& categories);
    void set_file(QString const& path);
    // Imports the file, or the regions when names are given; true.
    bool import(QStringList const& regions);

    // A regular expression of an instance wildcard: "*" becomes ".*", every
    // other character stands for itself.
    static QString gen_reg_exp(QString const& wildcard);

  private:
    std::string m_revision;
};
