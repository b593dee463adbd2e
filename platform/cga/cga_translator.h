// CGA_TRANSLATOR: the suite's translator of atom parameters to their
// generic-accessor form. The configuration translator only asks that it
// exists: the process makes it once its device data is loaded, and until
// then there is none.
//
//     CGA_TRANSLATOR::install();                 // what the process (or a test) does
//     if (CGA_TRANSLATOR::get_instance() == nullptr) ...;
//     CGA_TRANSLATOR::uninstall();
//
// install and uninstall are called by one thread, before and after the
// readers.
#pragma once

class CGA_TRANSLATOR {
  public:
    // The instance; null until install.
    static CGA_TRANSLATOR* get_instance();
    // Makes the instance (a second call keeps the first one).
    static void install();
    // Destroys the instance; get_instance is null afterwards.
    static void uninstall();

    CGA_TRANSLATOR(const CGA_TRANSLATOR&) = delete;
    CGA_TRANSLATOR& operator=(const CGA_TRANSLATOR&) = delete;

  private:
    CGA_TRANSLATOR() = default;
    ~CGA_TRANSLATOR() = default;
};
