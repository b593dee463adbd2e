// The option reader of a debug flow: the flow's argument list read as
// options ("-fit") and their values.
//
//     ASMDBG_OPTION_READER options({"-fit", "a", "-ffit"});
//     options.requested("fit");          // true
//     options.option_value("fit");       // "a"
//     options.has_value("ffit");         // false
//
// Rules, element by element, with a current option that is at first absent:
// an empty element is skipped; "-" alone is the internal error
// "Unvalid Option "-""; "-" and a digit is a value (a negative number) of
// the current option; any other "-name" makes "name" the current option and
// starts its value list afresh (an option given again drops its earlier
// values); anything else is a value of the current option. A value with no
// current option is an internal error naming it (the plain one also asks
// whether the dash was forgotten).
//
// The reader keeps copies of the texts: it holds nothing of the caller's list.
#pragma once

#include <list>
#include <map>
#include <string>

class ASMDBG_OPTION_READER {
  public:
    ASMDBG_OPTION_READER() = default;
    explicit ASMDBG_OPTION_READER(std::list<std::string> const& arguments);

    bool requested(std::string const& option) const { return m_opt_map.count(option) != 0; }
    bool has_value(std::string const& option) const;
    // The first value; "" when the option has none or was not given.
    std::string option_value(std::string const& option) const;
    // The values in order; null when the option was not given.
    const std::list<std::string>* option_value_list(std::string const& option) const;

  private:
    std::map<std::string, std::list<std::string>> m_opt_map;
};

// The reader's rules as a check that does not stop the process: "" when the
// list reads, otherwise the text of the internal error it would report.
std::string asmdbg_check_flow_arguments(std::list<std::string> const& arguments);
