// The JSON text of a report value as a Python str, made without a C++ copy
// of the whole text in between.
//
// The text is nlohmann's compact form, exactly what the library's stream
// output writes at field width 0 (no blank or line break between tokens,
// members by ascending key, characters outside ASCII as raw UTF-8). A text
// that is all ASCII is written straight into the storage of the new str,
// after a first pass over the value that only counts its bytes; any other
// text is written once into a buffer of its exact size and decoded from
// UTF-8 into the str. So the call holds the value plus at most one text
// (two for a text with non-ASCII characters), whatever its size, where a
// text written into a string stream and copied into Python held up to three.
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
