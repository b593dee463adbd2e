"""The report functions of report_db_py and the rules of its wrappers, run
by Debian's python3 with the build's module folder on PYTHONPATH."""

import json
import os
import subprocess
import sys
import unittest

import report_db_py


def run_python(code, **env):
    """Runs `code` in a fresh interpreter (the module's settings are read once
    per process); returns its standard output and error."""
    environment = dict(os.environ, **env)
    done = subprocess.run([sys.executable, "-c", code], env=environment, capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise AssertionError("child failed (%d): %s" % (done.returncode, done.stderr))
    return done.stdout, done.stderr


VECTOR_NAMES = [
    "iterator", "__nonzero__", "__bool__", "__len__", "__getslice__", "__setslice__", "__delslice__",
    "__delitem__", "__getitem__", "__setitem__", "pop", "append", "empty", "size", "swap", "begin", "end",
    "rbegin", "rend", "clear", "get_allocator", "pop_back", "erase", "push_back", "front", "back",
    "assign", "resize", "insert", "reserve", "capacity", "swigregister"]
ITERATOR_NAMES = [
    "value", "incr", "decr", "distance", "equal", "copy", "next", "__next__", "previous", "advance",
    "__eq__", "__ne__", "__iadd__", "__isub__", "__add__", "__sub__", "swigregister"]


class LoadReport(unittest.TestCase):
    def test_snapshot_names(self):
        # One child runs the table, so the posted lines can be read from its standard error.
        cases = [("final", True), ("none", True), ("_all", True), ("invalid", True), ("Final", False), ("", False)]
        code = "import report_db_py\n" + "".join(
            "print(report_db_py.load_report(%r, %r))\n" % (revision, name)
            for revision, name in zip(["", "top", "x", "y", "top", "top"], [c[0] for c in cases]))
        out, err = run_python(code)
        self.assertEqual(out.split(), [str(c[1]) for c in cases])
        self.assertIn('Invalid snapshot name "Final".', err)
        self.assertIn('Invalid snapshot name "".', err)
        self.assertEqual(err.count("Invalid snapshot name"), 2)
        self.assertIn("19023", err)

    def test_main_executable_accepts_any_name_silently(self):
        out, err = run_python(
            "import report_db_py\nprint(report_db_py.load_report('top', 'Final'), report_db_py.load_report('', ''))",
            DD_MODULE_FILENAME="velmora")
        self.assertEqual(out.split(), ["True", "True"])
        self.assertNotIn("Invalid snapshot name", err)

    def test_unload_report(self):
        self.assertIsNone(report_db_py.unload_report())
        with self.assertRaises(TypeError):
            report_db_py.unload_report(1)


class JsonText(unittest.TestCase):
    FIXTURE = {"alpha": -7, "mid": {"a": "ä", "m": [True, None, 2.5], "z": 1},
               "panels": ["Fitter Summary", "Résumé"], "zeta": "Überschrift – 概要"}

    def test_compact_sorted_raw_utf8(self):
        for text in (report_db_py.get_toc_dict("rdb_fixture_unsorted"),
                     report_db_py.get_panel_dict("rdb_fixture_unsorted", "any panel")):
            self.assertNotIn(" ", text.replace("Fitter Summary", "").replace("Überschrift – 概要", ""))
            self.assertNotIn("\n", text)
            self.assertNotIn("\\u", text)
            self.assertIn("概要", text)
            self.assertLess(text.index('"alpha"'), text.index('"mid"'))
            self.assertLess(text.index('"mid"'), text.index('"zeta"'))
            self.assertLess(text.index('"a"'), text.index('"m"'))
            self.assertEqual(json.loads(text), self.FIXTURE)

    def test_unknown_revision_is_the_generators_answer(self):
        self.assertEqual(report_db_py.get_toc_dict("no such revision"), "null")
        self.assertEqual(report_db_py.get_panel_dict("no such revision", "p"), "null")

    def test_generated_panel(self):
        value = json.loads(report_db_py.get_panel_dict("top", "rdb_generated_3"))
        self.assertEqual([row["name"] for row in value["rows"]], ["node_0", "node_1", "node_2"])


class WrapperRules(unittest.TestCase):
    def test_argument_texts(self):
        cases = [
            (report_db_py.get_toc_dict, (1,), "in method 'get_toc_dict', argument 1 of type 'std::string'"),
            (report_db_py.load_report, (1, "final"), "in method 'load_report', argument 1 of type 'std::string'"),
            (report_db_py.load_report, ("top", None), "in method 'load_report', argument 2 of type 'std::string'"),
            (report_db_py.get_panel_dict, ("top", b"panel"),
             "in method 'get_panel_dict', argument 2 of type 'std::string'"),
            # A lone surrogate has no UTF-8 form: the argument's error, and no other pending.
            (report_db_py.get_toc_dict, ("top\udc80",), "in method 'get_toc_dict', argument 1 of type 'std::string'"),
        ]
        for function, args, text in cases:
            with self.subTest(args=args):
                with self.assertRaises(TypeError) as caught:
                    function(*args)
                self.assertEqual(str(caught.exception), text)
                self.assertIsNone(caught.exception.__context__)
        with self.assertRaises(TypeError):
            report_db_py.get_toc_dict()

    def test_exceptions_of_the_generator(self):
        cases = [("rdb_fixture_runtime_error", RuntimeError, "report database is not open"),
                 ("rdb_fixture_value_error", ValueError, "unknown report revision"),
                 # Exceptions the module's classes do not cover still reach Python.
                 ("rdb_fixture_std_error", RuntimeError, "report file is damaged"),
                 ("rdb_fixture_bad_utf8", RuntimeError, "invalid UTF-8 byte")]
        for revision, kind, text in cases:
            for call in (lambda: report_db_py.get_toc_dict(revision),
                         lambda: report_db_py.get_panel_dict(revision, "p")):
                with self.subTest(revision=revision):
                    with self.assertRaises(kind) as caught:
                        call()
                    self.assertIs(type(caught.exception), kind)
                    self.assertIn(text, str(caught.exception))
        self.assertTrue(report_db_py.load_report("", "final"))  # the interpreter goes on

    def test_non_ascii_argument_reaches_the_function_as_utf8(self):
        # The generated panel's name is read from the argument's bytes.
        self.assertEqual(report_db_py.get_panel_dict("top", "rdb_generated_\u0661"), "null")
        value = json.loads(report_db_py.get_panel_dict("ré", "rdb_generated_1"))
        self.assertEqual(len(value["rows"]), 1)

    def test_method_table(self):
        names = ["SWIG_PyInstanceMethod_New", "SWIG_PyStaticMethod_New", "delete_SwigPyIterator",
                 "load_report", "unload_report", "get_toc_dict", "get_panel_dict"]
        names += ["SwigPyIterator_" + n for n in ITERATOR_NAMES]
        for vector in ("LongVector", "IntVector", "StrVector"):
            names += [vector + "_" + n for n in VECTOR_NAMES] + ["new_" + vector, "delete_" + vector]
        missing = [n for n in names if not callable(getattr(report_db_py, n, None))]
        self.assertEqual(missing, [])
        dunder = {"__doc__", "__file__", "__loader__", "__name__", "__package__", "__spec__"}
        constants = [n for n in dir(report_db_py) if n not in dunder and not callable(getattr(report_db_py, n))]
        self.assertEqual(constants, [])

    def test_documentation_strings(self):
        self.assertEqual(report_db_py.unload_report.__doc__, "unload_report()")
        self.assertEqual(report_db_py.get_toc_dict.__doc__,
                         "\nget_toc_dict(std::string revision_name) -> SWIG_STL_STRING\n\nParameters:\n"
                         "    revision_name: std::string\n\n")
        self.assertTrue(report_db_py.load_report.__doc__.startswith(
            "\nload_report(std::string revision_name, std::string snapshot_str) -> bool\n"))
        self.assertTrue(report_db_py.get_panel_dict.__doc__.startswith("\nget_panel_dict(std::string revision_name"))
        for vector, element in (("IntVector", "int"), ("LongVector", "long"), ("StrVector", "SWIG_STL_STRING")):
            self.assertEqual(getattr(report_db_py, "delete_" + vector).__doc__,
                             "\ndelete_%s(%s self)\n\nParameters:\n    self: std::vector< %s > *\n\n"
                             % (vector, vector, element))
        self.assertIsNone(report_db_py.IntVector_append.__doc__)

    def test_shares_the_type_registry_of_another_module(self):
        out, _ = run_python(
            "import sys, rdb_peer\n"
            "capsule = sys.modules['swig_runtime_data4'].type_pointer_capsule\n"
            "import report_db_py, report_db\n"
            "print(sys.modules['swig_runtime_data4'].type_pointer_capsule is capsule)\n"
            # The peer's vector pointer is known to this module's vector functions.
            "print(report_db_py.IntVector___len__(rdb_peer.peer_vector()))\n")
        self.assertEqual(out.split(), ["True", "2"])


if __name__ == "__main__":
    unittest.main()
