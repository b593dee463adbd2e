/*
 * Keeps one heap instance behind a plain pointer; uninstall before install is harmless, since
 * deleting null does nothing.
 */
#include "platform/cga/cga_translator.h"

namespace {
CGA_TRANSLATOR* s_instance = nullptr;
}  // namespace

CGA_TRANSLATOR* CGA_TRANSLATOR::get_instance() { return s_instance; }

void CGA_TRANSLATOR::install() {
    if (s_instance == nullptr) s_instance = new CGA_TRANSLATOR();
}

void CGA_TRANSLATOR::uninstall() {
    delete s_instance;
    s_instance = nullptr;
}
