// Setting objects: a named setting with a default, declared once.
//
//   static CFG_INI_BOOL s_dump_graph("tdb_dump_graphviz", false);
//   if (s_dump_graph.m_value) ...              // or: if (s_dump_graph) ...
//
// Each object reads its value from the settings store (platform/cfg/cfg.h)
// when it is constructed, normally by its unit's static initialiser at load:
// default and value both become the default, then the value is read with the
// default. `refresh()` re-reads it; `reset_to_default()` puts the default back
// (the string form has no default and keeps its value).
//
// Every live object is listed in one registry (a never-destroyed singleton),
// so `cfg_refresh_all()` re-reads them all after a test has changed the
// store. Objects deregister in their destructor; static destructors of any
// library may run in any order.
//
// Users read the current value directly (`m_value`) or through `get()` or the
// conversion. A refresh from one thread while another reads the same object is
// not synchronised: refresh in tests and at set-up only.
#pragma once

#include "platform/cfg/cfg_fwd.h"

#include <string>

class CFG_INI_CALLBACK {
  public:
    explicit CFG_INI_CALLBACK(const char* name);
    virtual ~CFG_INI_CALLBACK();
    // Re-reads the value from the settings store.
    virtual void refresh();
    // Sets the value to the stored default.
    virtual void reset_to_default();

    const char* get_name() const { return m_name.c_str(); }

    CFG_INI_CALLBACK(CFG_INI_CALLBACK const&) = delete;
    CFG_INI_CALLBACK& operator=(CFG_INI_CALLBACK const&) = delete;

  private:
    std::string m_name;
};

class CFG_INI_BOOL : public CFG_INI_CALLBACK {
  public:
    CFG_INI_BOOL(const char* name, bool default_value);
    void refresh() override;
    void reset_to_default() override;
    bool get() const { return m_value; }
    operator bool() const { return m_value; }

    bool m_default;
    bool m_value;
};

class CFG_INI_INT : public CFG_INI_CALLBACK {
  public:
    CFG_INI_INT(const char* name, int default_value);
    void refresh() override;
    void reset_to_default() override;
    int get() const { return m_value; }
    operator int() const { return m_value; }

    int m_default;
    int m_value;
};

class CFG_INI_DOUBLE : public CFG_INI_CALLBACK {
  public:
    CFG_INI_DOUBLE(const char* name, double default_value);
    void refresh() override;
    void reset_to_default() override;
    double get() const { return m_value; }
    operator double() const { return m_value; }

    double m_default;
    double m_value;
};

// No default: an absent setting reads as the empty string.
class CFG_INI_STRING : public CFG_INI_CALLBACK {
  public:
    explicit CFG_INI_STRING(const char* name);
    void refresh() override;
    void reset_to_default() override;  // does nothing
    std::string const& get() const { return m_value; }
    operator std::string const&() const { return m_value; }

    std::string m_value;
};
