// The JSON text of a report value as a Python str, made without a C++ copy
// of the whole text in between.
//
// The text is nlohmann's compact form, exactly what the library's stream
// output writes at field width 0 (no blank or line break between tokens,
// members by ascending key, characters outside ASCII as raw UTF-8), written
// by the library's own serializer in one pass into blocks of 1 MiB, which are
// copied into the new str (decoded from UTF-8 when a byte lies outside ASCII)
// and freed as they are copied. So the call holds the value plus twice the
// text at most, whatever its size, where a text written into a string stream
// and copied into Python held up to four times the text.
//
//     PyObject* text = rdb_py_json_text(*generator.get_json_panel(revision, panel));
//     if (text == nullptr) return nullptr;   // RuntimeError or MemoryError is set
#pragma once

#include <Python.h>

#include <nlohmann/json.hpp>

// A new reference to the str of `value`'s compact JSON text; null with a
// Python exception set when the value cannot be written (RuntimeError with
// the JSON library's text, for a string that is not valid UTF-8) or when
// memory runs out (MemoryError).
PyObject* rdb_py_json_text(const nlohmann::json& value);
