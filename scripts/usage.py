"""The usage of the Python scripts, as scripts/usage.bash gives the bash
scripts theirs: each script calls check() before it does anything. --help or
-h prints the script's usage, its docstring, and exits 0; an option the
script does not take, or fewer or more words than it takes, prints what is
wrong and the usage on stderr and exits 2.

    import usage
    usage.check(__doc__, most=1)
"""
import os
import sys


def name():
    """The script's name as typed from the source folder: scripts/check-maps."""
    path = os.path.abspath(sys.argv[0])
    return os.path.basename(os.path.dirname(path)) + "/" + os.path.basename(path)


def error(doc, what):
    """Prints what is wrong and the usage on stderr, and exits 2."""
    sys.stderr.write("%s: %s\n%s\n" % (name(), what, doc.strip("\n")))
    sys.exit(2)


def check(doc, least=0, most=None, options=()):
    """Checks the script's arguments: `least` to `most` words (None: any
    number), and no option but --help, -h and `options`."""
    args = sys.argv[1:]
    if "--help" in args or "-h" in args:
        print(doc.strip("\n"))
        sys.exit(0)
    for arg in args:
        if arg.startswith("-") and arg != "-" and arg not in options:
            error(doc, 'unknown option "%s"' % arg)
    operands = [a for a in args if a not in options]
    if len(operands) < least:
        error(doc, "takes at least %d argument(s) (given: %d)" % (least, len(operands)))
    if most is not None and len(operands) > most:
        error(doc, "takes at most %d argument(s) (given: %s)" % (most, " ".join(args)))


def check_unittest(doc):
    """A test script: --help and -h print its docstring; every other word is
    unittest's (-v, -k PATTERN, test names), which refuses an unknown option
    with its usage and exit 2 before any test runs."""
    args = sys.argv[1:]
    if "--help" in args or "-h" in args:
        print(doc.strip("\n"))
        print("\nOptions: unittest's (-v, -q, -f, -k PATTERN, test names).")
        sys.exit(0)
