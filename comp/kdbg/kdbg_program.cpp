// The debug command's program: its main is libcompile_debug's.
