"""The texts of get_toc_dict and get_panel_dict against those the module
wrote when it made them through a string stream and copied them into Python:
the fixture revisions in full, the generated panels (the benchmark's sizes
included) by their MD5 digest and length. DD_RDB_GOLDEN_LARGE=1 adds the
panel of 2,000,000 members (about 100 MB of text)."""

import hashlib
import os
import unittest

import report_db_py

FIXTURE = ('{"alpha":-7,"mid":{"a":"ä","m":[true,null,2.5],"z":1},"panels":["Fitter Summary","Résumé"],'
           '"zeta":"Überschrift – 概要"}')

# (revision, panel or None for the table of contents) -> text
TEXTS = {
    ("rdb_fixture_unsorted", None): FIXTURE,
    ("rdb_fixture_unsorted", "any panel"): FIXTURE,
    ("no such revision", None): "null",
    ("no such revision", "p"): "null",
    ("top", "rdb_generated_3"):
        '{"name":"Generated Panel","rows":[{"fanout":0,"name":"node_0","slack":-10.0},'
        '{"fanout":1,"name":"node_1","slack":-9.875},{"fanout":2,"name":"node_2","slack":-9.75}]}',
    ("ré", "rdb_generated_1"): '{"name":"Generated Panel","rows":[{"fanout":0,"name":"node_0","slack":-10.0}]}',
}

# members -> (MD5 of the UTF-8 text, its length)
DIGESTS = {
    1000: ("7a95310975138a13abbc4cfeef08a181", 46106),
    125000: ("8735862953f173d0f9a701a236eeab50", 6037410),
    500000: ("f56c4d9104ac8f72f688941b916ff784", 24482875),
    2000000: ("47f8615dabf36ac494a9b23ca270b461", 99264735),
}


class Texts(unittest.TestCase):
    def test_fixture_texts(self):
        for (revision, panel), text in TEXTS.items():
            with self.subTest(revision=revision, panel=panel):
                got = report_db_py.get_toc_dict(revision) if panel is None else \
                    report_db_py.get_panel_dict(revision, panel)
                self.assertIs(type(got), str)
                self.assertEqual(got, text)

    def test_generated_panels(self):
        sizes = [n for n in DIGESTS if n < 2000000 or os.environ.get("DD_RDB_GOLDEN_LARGE")]
        for members in sizes:
            with self.subTest(members=members):
                text = report_db_py.get_panel_dict("top", "rdb_generated_%d" % members)
                self.assertEqual((hashlib.md5(text.encode("utf-8")).hexdigest(), len(text)), DIGESTS[members])
                del text


if __name__ == "__main__":
    unittest.main()
