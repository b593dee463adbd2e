"""The shell host as a user runs it: its help, which shows the README's
command, and that command, which opens a dialog offscreen and writes its
picture, typed in the source folder after a build of the default preset.
The command runs as written, through the shell, in a folder that looks like
the source folder (its build/default is this build), without DD_LIBRARY_PATH
or another setting of the tests.

    mdb_shell_host_picture_test.py SOURCE_DIR BUILD_DIR HOST
"""
import os
import subprocess
import sys
import tempfile

COMMAND = ("QT_QPA_PLATFORM=offscreen build/default/sys/mdb/test/shell_host/mdb_shell_host "
           "--project=sys/mdb/test/sample/sample.ksf --picture=build/revisions.png mdb_dyn_get_revisions_dlg")


def main():
    source, build, host = sys.argv[1:4]
    failures = []
    with tempfile.TemporaryDirectory(prefix="mdb_host_picture_") as home:
        env = {key: value for key, value in os.environ.items()
               if not key.startswith("DD_") and key != "QT_QPA_PLATFORM"}
        # The shell's stored settings go to this run's folder, never the user's.
        env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))

        run = subprocess.run([host, "--help"], capture_output=True, text=True, env=env, timeout=60)
        for want in ["Usage: mdb_shell_host", "--picture=FILE.png", "--project=DIR/NAME.ksf",
                     "mdb_dyn_get_revisions_dlg"]:
            if want not in run.stdout:
                failures.append(f"--help does not say {want!r}")
        # The help's example is the README's command, its line continued.
        if COMMAND not in run.stdout.replace(" \\\n      ", " "):
            failures.append(f"--help does not show the command {COMMAND!r}\n{run.stdout}")
        with open(os.path.join(source, "README.md"), encoding="utf-8") as f:
            if COMMAND not in f.read():
                failures.append(f"README.md does not show the command {COMMAND!r}")
        if run.returncode != 0:
            failures.append(f"--help exits {run.returncode}")
        run = subprocess.run([host, "--no-such-option"], capture_output=True, text=True, env=env, timeout=60)
        if run.returncode != 2 or "--help" not in run.stderr:
            failures.append(f"an unknown option: exit {run.returncode}, {run.stderr!r}")

        # A folder like the source folder: its build/default is this build.
        work = os.path.join(home, "clone")
        os.makedirs(os.path.join(work, "build"))
        os.symlink(build, os.path.join(work, "build", "default"))
        os.symlink(os.path.join(source, "sys"), os.path.join(work, "sys"))
        run = subprocess.run(COMMAND, shell=True, cwd=work, capture_output=True, text=True, env=env, timeout=120)
        picture = os.path.join(work, "build", "revisions.png")
        if run.returncode != 0:
            failures.append(f"the command exits {run.returncode}\n{run.stdout}{run.stderr}")
        if "picture build/revisions.png" not in run.stdout.splitlines():
            failures.append(f"the command does not say it wrote the picture\n{run.stdout}")
        if not os.path.isfile(picture):
            failures.append("no picture written")
        else:
            with open(picture, "rb") as f:
                head = f.read(24)
            width, height = int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")
            if head[:8] != b"\x89PNG\r\n\x1a\n" or width < 200 or height < 100:
                failures.append(f"the picture is no PNG of a dialog ({width}x{height})")
    for failure in failures:
        print("FAIL", failure)
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
