# The debug command's example script (README):
#   kdbg <project> -t dump.tcl
# kdbg opens the project's latest compiled snapshot; the script sets up the
# debug environment over it and writes the design's pins as <revision>.fit
# and <revision>.ffit beside the project.
load {} Asmdbg
asmdbg_initialize_debug_env
asmdbg_run_flow fit_dump -fit -ffit
