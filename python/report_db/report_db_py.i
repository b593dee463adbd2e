// The SWIG interface of report_db_py: the four report functions and the
// three vector types, wrapped for Python 3 in the plain (proxy) mode. The
// extension is built with "-interface report_db_py", so its initialiser is
// PyInit_report_db_py; the proxy module over it is report_db.
%module report_db

%{
#include "platform/mem/mem_initializer.h"
#include "platform/rdb/rdb_report_gen_json.h"
#include "python/report_db/rdb_py_text.h"
#include "python/report_db/report_db.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

typedef std::string SWIG_STL_STRING;
typedef std::vector<int> SWIG_STL_INT_VEC;
typedef std::vector<long> SWIG_STL_LONG_VEC;
typedef std::vector<SWIG_STL_STRING> SWIG_STL_STRING_VEC;

// Every unit of the module opens its memory scope, named by the empty text.
static MEM_INITIALIZER s_rdb_wrap_mem_initializer("");

// Whether `it` stands in `vec` (at an element, or also at its end when
// `end_allowed`). Addresses are compared with std::less, which orders any
// two pointers, so a position of another vector is refused rather than
// measured against this one.
template <class VECTOR>
bool rdb_position_in(const VECTOR& vec, const typename VECTOR::iterator& it, bool end_allowed) {
    using POINTER = const typename VECTOR::value_type*;
    const POINTER first = vec.data();
    const POINTER last = first + vec.size();
    const POINTER at = std::to_address(it);
    const std::less<POINTER> before;
    return !before(at, first) && (end_allowed ? !before(last, at) : before(at, last));
}

// Whether [first, last) is a range of `vec`.
template <class VECTOR>
bool rdb_range_in(const VECTOR& vec, const typename VECTOR::iterator& first, const typename VECTOR::iterator& last) {
    return rdb_position_in(vec, first, true) && rdb_position_in(vec, last, true) && !(last < first);
}

// slice(0, 0), which every vector reads as empty. SWIG's slice reader takes
// a start at or beyond the end of the vector (with a positive step) for its
// first element, and so reads every element where Python reads none: a
// slice that selects nothing is read as this one instead.
inline PyObject* rdb_empty_slice() {
    static PyObject* s_slice = [] {
        PyObject* zero = PyLong_FromLong(0);
        PyObject* slice = PySlice_New(zero, zero, nullptr);
        Py_XDECREF(zero);
        return slice;
    }();  // lives with the interpreter
    return s_slice;
}

// Whether `slice` selects no element of a vector of `size` elements, as
// Python resolves it for a list; false for a slice Python cannot resolve
// (the wrapper reports that itself).
inline bool rdb_slice_is_empty(PyObject* slice, std::size_t size) {
    Py_ssize_t start = 0, stop = 0, step = 0;
    if (PySlice_Unpack(slice, &start, &stop, &step) < 0) {
        PyErr_Clear();
        return false;
    }
    return PySlice_AdjustIndices(static_cast<Py_ssize_t>(size), &start, &stop, step) == 0;
}

// The wrappers that read or remove the last or first element need one.
constexpr bool rdb_needs_element(std::string_view symname) {
    return symname.ends_with("_front") || symname.ends_with("_back") || symname.ends_with("_pop_back");
}
%}

// Every wrapper runs its call inside this handler, so that no C++ exception
// leaves through the Python C API: the module's two exception classes as
// their Python twins, any other standard exception as RuntimeError with its
// text, anything else as RuntimeError with a fixed text.
%exception {
    try {
        $action
    } catch (const SWIG_VALUE_ERROR& e) {
        SWIG_exception_fail(SWIG_ValueError, e.what());
    } catch (const SWIG_RUNTIME_ERROR& e) {
        SWIG_exception_fail(SWIG_RuntimeError, e.what());
    } catch (const std::exception& e) {
        SWIG_exception_fail(SWIG_RuntimeError, e.what());
    } catch (...) {
        SWIG_exception_fail(SWIG_RuntimeError, "unknown C++ exception in report_db_py");
    }
}

%include <std_string.i>
%include <std_vector.i>

typedef std::string SWIG_STL_STRING;
typedef std::vector<int> SWIG_STL_INT_VEC;
typedef std::vector<long> SWIG_STL_LONG_VEC;
typedef std::vector<SWIG_STL_STRING> SWIG_STL_STRING_VEC;

// None passes SWIG's pointer conversion as a null vector (or iterator);
// every method refuses it here, before it is used. The element readers and
// removers refuse an empty vector, and positions must stand in the vector
// they are used with (insert also takes its end).
%typemap(check) SWIGTYPE *self %{
    if (!$1) {
        %argument_nullref("$type", $symname, $argnum);
    }
%}

%define RDB_VECTOR_CHECKS(VECTOR)
%typemap(check) VECTOR *self, VECTOR const *self %{
    if (!$1) {
        %argument_nullref("$type", $symname, $argnum);
    }
    if constexpr (rdb_needs_element("$symname")) {
        if ($1->empty()) SWIG_exception_fail(SWIG_IndexError, "index out of range");
    }
%}
%typemap(check) PySliceObject *slice %{
    if constexpr (std::string_view("$symname").ends_with("___getitem__")) {
        if (rdb_slice_is_empty(reinterpret_cast<PyObject*>($1), arg1->size())) {
            PyObject* empty = rdb_empty_slice();
            if (!empty) SWIG_fail;
            $1 = reinterpret_cast<PySliceObject*>(empty);
        }
    }
%}
%typemap(check) VECTOR::iterator pos %{
    if (!rdb_position_in(*arg1, $1, std::string_view("$symname").ends_with("_insert"))) {
        SWIG_exception_fail(SWIG_IndexError, "index out of range");
    }
%}
%typemap(check) VECTOR::iterator last %{
    if (!rdb_range_in(*arg1, arg2, $1)) {
        SWIG_exception_fail(SWIG_IndexError, "index out of range");
    }
%}
%enddef

RDB_VECTOR_CHECKS(std::vector<int>)
RDB_VECTOR_CHECKS(std::vector<long>)
RDB_VECTOR_CHECKS(std::vector<SWIG_STL_STRING>)

// A count (a size_type argument: reserve, resize, insert, the constructors)
// is an int from 0 to 2^64 - 1. A negative int is refused with
// OverflowError; an int of 2^64 or more, like anything that is not an int,
// with TypeError (SWIG's own reader answers OverflowError for both ends).
// The overloads' candidate test is SWIG's, which refuses both alike.
%{
static_assert(sizeof(std::size_t) == sizeof(unsigned long long), "a count is read as unsigned long long");

int rdb_as_count(PyObject* obj, std::size_t* value) {
    if (!PyLong_Check(obj)) return SWIG_TypeError;
    int overflow = 0;
    const long long small = PyLong_AsLongLongAndOverflow(obj, &overflow);
    if (small == -1 && overflow == 0 && PyErr_Occurred()) {
        PyErr_Clear();
        return SWIG_TypeError;
    }
    if (overflow < 0 || (overflow == 0 && small < 0)) return SWIG_OverflowError;
    if (overflow == 0) {
        *value = static_cast<std::size_t>(small);
        return SWIG_OK;
    }
    const unsigned long long large = PyLong_AsUnsignedLongLong(obj);
    if (large == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
        PyErr_Clear();
        return SWIG_TypeError;  // 2^64 or more
    }
    *value = static_cast<std::size_t>(large);
    return SWIG_OK;
}
%}

%define RDB_COUNT_ARGUMENT(VECTOR)
%typemap(in, noblock=1) VECTOR::size_type (std::size_t count, int code = 0) {
    code = rdb_as_count($input, &count);
    if (!SWIG_IsOK(code)) {
        %argument_fail(code, "$type", $symname, $argnum);
    }
    $1 = static_cast<$1_ltype>(count);
}
%enddef

RDB_COUNT_ARGUMENT(std::vector<int>)
RDB_COUNT_ARGUMENT(std::vector<long>)
RDB_COUNT_ARGUMENT(std::vector<SWIG_STL_STRING>)

// SWIG frames a documentation string of several lines with a line break
// before and after it, so the texts here are given without those two.
%feature("docstring") std::vector<int>::~vector "delete_IntVector(IntVector self)\n\nParameters:\n    self: std::vector< int > *\n";
%feature("docstring") std::vector<long>::~vector "delete_LongVector(LongVector self)\n\nParameters:\n    self: std::vector< long > *\n";
%feature("docstring") std::vector<SWIG_STL_STRING>::~vector "delete_StrVector(StrVector self)\n\nParameters:\n    self: std::vector< SWIG_STL_STRING > *\n";

%template(LongVector) std::vector<long>;
%template(IntVector) std::vector<int>;
%template(StrVector) std::vector<SWIG_STL_STRING>;

// Integer vectors made from a list or a tuple (the common argument of the
// constructor, slice assignment and the like) read its items in place:
// SWIG's own sequence reader fetches every item through the sequence
// protocol, which made IntVector(list) many times slower than list(list).
// The values are accepted and refused as SWIG's element test does (an int,
// a bool included, in the element's range); every other sequence still goes
// through SWIG's reader.
%{
#include <climits>

template <class T>
int rdb_as_integer(PyObject* obj, T* value) {
    if (!PyLong_Check(obj)) return SWIG_TypeError;
    int overflow = 0;
    const long number = PyLong_AsLongAndOverflow(obj, &overflow);
    if (overflow != 0 || (number == -1 && PyErr_Occurred())) {
        PyErr_Clear();
        return SWIG_OverflowError;
    }
    if constexpr (sizeof(T) < sizeof(long)) {
        if (number < INT_MIN || number > INT_MAX) return SWIG_OverflowError;
    }
    if (value) *value = static_cast<T>(number);
    return SWIG_OK;
}

template <class VECTOR, int (*AS_VAL)(PyObject*, typename VECTOR::value_type*)>
int rdb_integer_vector_asptr(PyObject* obj, VECTOR** vec) {
    if (!PyList_CheckExact(obj) && !PyTuple_CheckExact(obj)) return swig::traits_asptr_stdseq<VECTOR>::asptr(obj, vec);
    const Py_ssize_t count = PySequence_Fast_GET_SIZE(obj);
    PyObject** items = PySequence_Fast_ITEMS(obj);
    if (!vec) {
        for (Py_ssize_t i = 0; i < count; ++i) {
            if (!SWIG_IsOK(AS_VAL(items[i], nullptr))) return SWIG_ERROR;
        }
        return SWIG_OK;
    }
    auto result = std::make_unique<VECTOR>();
    result->reserve(static_cast<std::size_t>(count));
    for (Py_ssize_t i = 0; i < count; ++i) {
        typename VECTOR::value_type value;
        if (!SWIG_IsOK(AS_VAL(items[i], &value))) return SWIG_ERROR;
        result->push_back(value);
    }
    *vec = result.release();
    return SWIG_NEWOBJ;
}

namespace swig {
template <>
struct traits_asptr<std::vector<int>> {
    static int asptr(PyObject* obj, std::vector<int>** vec) {
        return rdb_integer_vector_asptr<std::vector<int>, rdb_as_integer<int>>(obj, vec);
    }
};
template <>
struct traits_asptr<std::vector<long>> {
    static int asptr(PyObject* obj, std::vector<long>** vec) {
        return rdb_integer_vector_asptr<std::vector<long>, rdb_as_integer<long>>(obj, vec);
    }
};
}  // namespace swig
%}

%feature("docstring") load_report "load_report(std::string revision_name, std::string snapshot_str) -> bool\n\nParameters:\n    revision_name: std::string\n    snapshot_str: std::string\n";
%feature("docstring") unload_report "unload_report()";
%feature("docstring") get_toc_dict "get_toc_dict(std::string revision_name) -> SWIG_STL_STRING\n\nParameters:\n    revision_name: std::string\n";
%feature("docstring") get_panel_dict "get_panel_dict(std::string revision_name, std::string panel_name) -> SWIG_STL_STRING\n\nParameters:\n    revision_name: std::string\n    panel_name: std::string\n";

// The two queries answer the generator's value; it is written straight into
// the str returned (rdb_py_text.h), so no C++ copy of the text is made on the
// way. A value that cannot be written (a string that is not UTF-8) raises
// RuntimeError with the JSON library's text, as from inside the call.
%feature("novaluewrapper") RDB_JSON_TEXT;
%typemap(out) RDB_JSON_TEXT {
    $result = rdb_py_json_text(*$1.m_value);
    if (!$result) SWIG_fail;
}

bool load_report(std::string revision_name, std::string snapshot_str);
void unload_report();
RDB_JSON_TEXT get_toc_dict(std::string revision_name);
RDB_JSON_TEXT get_panel_dict(std::string revision_name, std::string panel_name);
