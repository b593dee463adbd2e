"""The vector types of report_db_py (IntVector, LongVector, StrVector), run
by Debian's python3 with the build's module folder on PYTHONPATH."""

import gc
import os
import random
import subprocess
import sys
import unittest

import report_db
import report_db_py

TYPES = [("IntVector", report_db.IntVector, lambda rng: rng.randint(-2**31, 2**31 - 1)),
         ("LongVector", report_db.LongVector, lambda rng: rng.randint(-2**63, 2**63 - 1)),
         ("StrVector", report_db.StrVector, lambda rng: rng.choice(["", "a", "é", "x\x00y", "概要"]))]


def overload_text(function, prototypes):
    return ("Wrong number or type of arguments for overloaded function '%s'.\n  Possible C/C++ prototypes are:\n"
            % function + "".join("    %s\n" % p for p in prototypes))


class Slices(unittest.TestCase):
    def test_random_slices_match_python_lists(self):
        rng = random.Random(92)
        bound = lambda n: rng.choice([None, rng.randint(-n - 3, n + 3)])
        for name, vector_type, value in TYPES:
            for _ in range(400):
                n = rng.randint(0, 9)
                model = [value(rng) for _ in range(n)]
                vector = vector_type(model)
                key = slice(bound(n), bound(n), rng.choice([None, 1, -1, 2, -2]))
                with self.subTest(type=name, values=model, key=key):
                    self.assertEqual(list(vector[key]), model[key])
                    action = rng.choice(["assign", "delete"])
                    if action == "delete":
                        del model[key]
                        del vector[key]
                    else:
                        size = len(model[key]) if key.step not in (None, 1) else rng.randint(0, 4)
                        new = [value(rng) for _ in range(size)]
                        model[key] = new
                        vector[key] = new
                    self.assertEqual(list(vector), model)
            vector = vector_type([value(rng) for _ in range(3)])
            for operation in (lambda: vector[::0], lambda: vector.__setitem__(slice(None, None, 0), []),
                              lambda: vector.__delitem__(slice(None, None, 0))):
                with self.assertRaisesRegex(ValueError, "^slice step cannot be zero$"):
                    operation()

    def test_extended_slice_of_another_size_changes_nothing(self):
        vector = report_db.IntVector([1, 2, 3])
        with self.assertRaises(ValueError) as caught:
            vector[0:3:2] = [1]
        self.assertEqual(str(caught.exception), "attempt to assign sequence of size 1 to extended slice of size 2")
        self.assertEqual(list(vector), [1, 2, 3])

    def test_indexes_and_bound_pairs(self):
        vector = report_db.IntVector([1, 2, 3])
        self.assertEqual(vector[-1], 3)
        for index in (3, -4):
            with self.assertRaisesRegex(IndexError, "^index out of range$"):
                vector[index]
        self.assertEqual(list(vector.__getslice__(-2, 2)), [1, 2])
        vector.__delslice__(1, 100)
        self.assertEqual(list(vector), [1])


class Values(unittest.TestCase):
    def test_integer_bounds(self):
        cases = [(report_db.IntVector, "IntVector", "int", [2**31 - 1, -2**31, True], [2**31, -2**31 - 1]),
                 (report_db.LongVector, "LongVector", "long", [2**40, 2**63 - 1, -2**63], [2**63, 2**64, -2**63 - 1])]
        for vector_type, name, element, accepted, refused in cases:
            vector = vector_type()
            for value in accepted:
                vector.append(value)
            self.assertEqual(list(vector), [int(v) for v in accepted])
            text = "in method '%s_append', argument 2 of type 'std::vector< %s >::value_type'" % (name, element)
            for value, error in [(v, OverflowError) for v in refused] + [(1.5, TypeError), ("1", TypeError)]:
                with self.subTest(type=name, value=value):
                    with self.assertRaises(error) as caught:
                        vector.append(value)
                    self.assertEqual(str(caught.exception), text)
            self.assertEqual(len(vector), len(accepted))

    def test_count_bounds(self):
        # A count is an int from 0 to 2**64 - 1: a negative one overflows, one
        # of 2**64 or more is of the wrong type, like anything but an int.
        for vector_type, name, element in (
                (report_db.IntVector, "IntVector", "int"), (report_db.LongVector, "LongVector", "long"),
                (report_db.StrVector, "StrVector", "std::string")):
            text = "in method '%s_reserve', argument 2 of type 'std::vector< %s >::size_type'" % (name, element)
            vector = vector_type()
            for count, error in [(-1, OverflowError), (-2**64, OverflowError), (-2**70, OverflowError),
                                 (2**64, TypeError), (2**70, TypeError), (1.0, TypeError), ("1", TypeError)]:
                with self.subTest(type=name, count=count):
                    with self.assertRaises(error) as caught:
                        vector.reserve(count)
                    self.assertIs(type(caught.exception), error)
                    self.assertEqual(str(caught.exception), text)
            # The largest counts are counts: the vector refuses them itself.
            for count in (2**63, 2**64 - 1):
                with self.assertRaises(RuntimeError):
                    vector.reserve(count)
            vector.reserve(True)
            vector.reserve(40)
            self.assertGreaterEqual(vector.capacity(), 40)
            self.assertEqual(len(vector), 0)

    def test_sequence_sources(self):
        class Items(list):
            pass
        for vector_type, top in ((report_db.IntVector, 2**31), (report_db.LongVector, 2**63)):
            for source in ([1, True, -(top // 2)], (1, True, -(top // 2)), range(3), Items([4, 5]), []):
                with self.subTest(source=source):
                    vector = vector_type(source)
                    self.assertEqual(list(vector), [int(v) for v in source])
                    vector[1:2] = source
                    self.assertEqual(len(vector), 2 * len(source) - (1 if source else 0) or 0)
            for source in ([1, top], (-top - 1,), [1.0], [None]):
                with self.subTest(source=source):
                    with self.assertRaisesRegex(TypeError, "Wrong number or type of arguments"):
                        vector_type(source)

    def test_strings(self):
        vector = report_db.StrVector()
        vector.append("a\x00é€概要")
        self.assertEqual(vector[0], "a\x00é€概要")
        self.assertEqual(list(report_db.StrVector("ab")), ["a", "b"])
        text = "in method 'StrVector_append', argument 2 of type 'std::vector< std::string >::value_type const &'"
        for value, error, message in [(b"x", TypeError, text), ("a\udc80", TypeError, text),
                                      (None, ValueError, "invalid null reference " + text)]:
            with self.subTest(value=value):
                with self.assertRaises(error) as caught:
                    vector.append(value)
                self.assertEqual(str(caught.exception), message)
        self.assertEqual(list(vector), ["a\x00é€概要"])

    def test_overload_texts(self):
        int_prototypes = {
            "new_IntVector": ["std::vector< int >::vector()", "std::vector< int >::vector(std::vector< int > const &)",
                              "std::vector< int >::vector(std::vector< int >::size_type)",
                              "std::vector< int >::vector(std::vector< int >::size_type,"
                              "std::vector< int >::value_type const &)"],
            "IntVector___setitem__": [
                "std::vector< int >::__setitem__(PySliceObject *,std::vector< int,std::allocator< int > > const &)",
                "std::vector< int >::__setitem__(PySliceObject *)",
                "std::vector< int >::__setitem__(std::vector< int >::difference_type,"
                "std::vector< int >::value_type const &)"],
            "IntVector_resize": ["std::vector< int >::resize(std::vector< int >::size_type)",
                                 "std::vector< int >::resize(std::vector< int >::size_type,"
                                 "std::vector< int >::value_type const &)"],
        }
        vector = report_db.IntVector([1, 2, 3])
        calls = {"new_IntVector": [lambda: report_db.IntVector(-1), lambda: report_db.IntVector([1, "a"]),
                                   lambda: report_db.IntVector(report_db.LongVector([1]))],
                 "IntVector___setitem__": [lambda: vector.__setitem__(0, 2**31)],
                 "IntVector_resize": [lambda: vector.resize("a")]}
        for function, prototypes in int_prototypes.items():
            for call in calls[function]:
                with self.subTest(function=function):
                    with self.assertRaises(Exception) as caught:
                        call()
                    self.assertIn(overload_text(function, prototypes), str(caught.exception))
        with self.assertRaises(Exception) as caught:
            report_db.StrVector(-1)
        self.assertIn("    std::vector< SWIG_STL_STRING >::vector(std::vector< std::string >::size_type)\n",
                      str(caught.exception))
        self.assertEqual(list(vector), [1, 2, 3])

    def test_null_and_foreign_arguments(self):
        cases = [(lambda: report_db.IntVector(None), ValueError,
                  "invalid null reference in method 'new_IntVector', argument 1 of type 'std::vector< int > const &'"),
                 (lambda: report_db_py.IntVector_swap(report_db.IntVector(), None), ValueError,
                  "invalid null reference in method 'IntVector_swap', argument 2 of type 'std::vector< int > &'"),
                 (lambda: report_db_py.IntVector_swap(report_db.IntVector(), report_db.LongVector()), TypeError,
                  "in method 'IntVector_swap', argument 2 of type 'std::vector< int > &'"),
                 (lambda: report_db_py.IntVector_size(None), ValueError,
                  "invalid null reference in method 'IntVector_size', argument 1 of type 'std::vector< int > const *'"),
                 (lambda: report_db_py.StrVector_append(None, "a"), ValueError,
                  "invalid null reference in method 'StrVector_append', argument 1 of type "
                  "'std::vector< SWIG_STL_STRING > *'")]
        for call, error, text in cases:
            with self.subTest(text=text):
                with self.assertRaises(error) as caught:
                    call()
                self.assertEqual(str(caught.exception), text)

    def test_counts_beyond_memory(self):
        for make in (lambda: report_db.IntVector(2**62), lambda: report_db.LongVector(2**62),
                     lambda: report_db.StrVector().reserve(2**62)):
            with self.assertRaises(RuntimeError):
                make()
        self.assertEqual(len(report_db.IntVector(3)), 3)  # the interpreter goes on


class Positions(unittest.TestCase):
    def test_empty_vectors_and_foreign_positions(self):
        for _, vector_type, _ in TYPES:
            empty = vector_type()
            for operation in (empty.front, empty.back, empty.pop_back):
                with self.assertRaisesRegex(IndexError, "^index out of range$"):
                    operation()
            with self.assertRaisesRegex(IndexError, "^pop from empty container$"):
                empty.pop()
        vector = report_db.IntVector([1, 2, 3])
        other = report_db.IntVector([7, 8])
        for operation in (lambda: vector.erase(vector.end()), lambda: vector.erase(other.begin()),
                          lambda: vector.erase(vector.end(), vector.begin()),
                          lambda: vector.erase(vector.begin(), other.end()),
                          lambda: vector.insert(other.begin(), 4), lambda: vector.insert(other.end(), 2, 4)):
            with self.assertRaisesRegex(IndexError, "^index out of range$"):
                operation()
        self.assertEqual(list(vector), [1, 2, 3])
        self.assertEqual(vector.erase(vector.begin()).value(), 2)
        self.assertEqual(vector.insert(vector.end(), 4).value(), 4)
        vector.insert(vector.end(), 2, 5)
        self.assertEqual(list(vector), [2, 3, 4, 5, 5])

    def test_bounded_iterator(self):
        iterator = report_db.IntVector([1, 2, 3]).iterator()  # holds the only reference to its vector
        gc.collect()
        self.assertEqual([iterator.next() for _ in range(3)], [1, 2, 3])
        with self.assertRaises(StopIteration):
            iterator.next()
        with self.assertRaises(StopIteration):
            report_db.IntVector([1]).iterator().previous()
        self.assertEqual(list(report_db.StrVector(["a", "b"])), ["a", "b"])

    def test_allocator_leak_line(self):
        code = "import report_db\nallocator = report_db.IntVector().get_allocator()\ndel allocator\n"
        done = subprocess.run([sys.executable, "-c", code], env=dict(os.environ), capture_output=True, text=True,
                              timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("swig/python detected a memory leak of type 'std::allocator< int > *', no destructor found.",
                      done.stdout)


if __name__ == "__main__":
    unittest.main()
