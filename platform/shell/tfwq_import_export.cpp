// The region import and export component (see tfwq_import_export.h).
#include "platform/shell/tfwq_import_export.h"

#include "platform/shell/kui_frame.h"

#include <QRegularExpression>

#include <utility>

// Turns each step of a region import into one line in the frame manager's record, in the order of
// the calls. Options, filter, expression and file are not kept in the object; only the revision
// is, and it is named when the import is finally asked for.
const char* TFWQ_IMPORT_EXPORT::option_name(OPTION option) {
    switch (option) {
        case OPTION_GLOBAL_ASSIGNMENTS:
            return "global_assignments";
        case OPTION_INSTANCE_ASSIGNMENTS:
            return "instance_assignments";
        case OPTION_CREATE_NEW:
            return "create_new";
        case OPTION_OVERWRITE:
            return "overwrite";
        case OPTION_REPLACE_ENTITY:
            return "replace_entity";
        case OPTION_REGION_UPDATE:
            return "region_update";
        case OPTION_PINS:
            return "pins";
        case OPTION_BACK_ANNOTATED:
            return "back_annotated";
        case OPTION_PROMOTE:
            return "promote";
        case OPTION_USE_REG_EXP:
            return "use_reg_exp";
        case OPTION_DEVICE:
            return "device";
        case OPTION_FILE_GIVEN:
            return "file_given";
    }
    // Reached only by a value that is none of the enumerators.
    return "unknown";
}

TFWQ_IMPORT_EXPORT::TFWQ_IMPORT_EXPORT(std::string revision) : m_revision(std::move(revision)) {}

void TFWQ_IMPORT_EXPORT::set_option(OPTION option, bool on) {
    kui_record_request(std::string("import_option ") + option_name(option) + (on ? " 1" : " 0"));
}

void TFWQ_IMPORT_EXPORT::set_reg_exp(QString const& expression) {
    kui_record_request("import_reg_exp " + expression.toStdString());
}

// Categories 1 and 4 give "import_filter 1 4"; an empty list gives the bare word.
void TFWQ_IMPORT_EXPORT::set_assignment_type_filter(std::vector<int> const& categories) {
    std::string request = "import_filter";
    for (int const category : categories) request += " " + std::to_string(category);
    kui_record_request(request);
}

void TFWQ_IMPORT_EXPORT::set_file(QString const& path) { kui_record_request("import_file " + path.toStdString()); }

// Revision "r1" with regions "a" and "b" gives "import r1 a b". The answer is true whatever was
// set before.
bool TFWQ_IMPORT_EXPORT::import(QStringList const& regions) {
    std::string request = "import " + m_revision;
    for (QString const& region : regions) request += " " + region.toStdString();
    kui_record_request(request);
    return true;
}

// Only "*" is special; everything between is escaped, "?" included. "a.b*c" splits into "a.b" and
// "c" and becomes "a\.b.*c". No anchors are added, so the result can also match inside a longer
// name.
QString TFWQ_IMPORT_EXPORT::gen_reg_exp(QString const& wildcard) {
    QString expression;
    QStringList const pieces = wildcard.split(QLatin1Char('*'));
    for (int i = 0; i < pieces.size(); ++i) {
        if (i > 0) expression += QStringLiteral(".*");
        expression += QRegularExpression::escape(pieces[i]);
    }
    return expression;
}
