"""Runs a table of the plug-in's entries through the shell host, offscreen,
and checks the messages and requests the host prints.

    mdb_shell_host_test.py HOST SAMPLE_KSF
"""
import os
import subprocess
import sys
import tempfile

# (entry and host arguments, lines the output must hold, in order)
ROWS = [
    (["--project=KSF", "--accept-after=50", "mdb_dyn_get_revisions_dlg"],
     ["call mdb_dyn_get_revisions_dlg", "shown Revisions modal 0",
      "row sample | PR_Base | top | Jadeon | SYN_J300_P1 |  Final  | The base revision",
      "row fast | PR_Impl | top | Jadeon | SYN_J300_C1 |  Preliminary  | A faster implementation",
      "row <<new revision>>", "result 1"]),
    (["--project=KSF", "--answers=7", "mdb_dyn_organize_ksf"],
     ["project sample revision sample of sample fast", "call mdb_dyn_organize_ksf", "message Question 296012: This command will reformat"]),
    (["--answers=6", "mdb_dyn_organize_ksf"],
     ["message Question 296012:",
      "message Message 296013: Velmora Sarnet software cannot organize the Velmora Sarnet Settings File"]),
    (["mdb_dyn_ksys"], ["request create_new 190 0 0"]),
    (["--file=a.pbip", "mdb_dyn_pbip"], ["request open_file a.pbip 0 0 1"]),
    (["--changes", "mdb_dyn_check_netlist"], ["request start_flow 33  1 0 1"]),
    (["mdb_dyn_check_netlist"],
     ["message Message 296062: Cannot start Check and Save All Netlist Changes. No changes have been made."]),
    (["--project=KSF", "mdb_dyn_system_console"], ["call mdb_dyn_system_console"]),
    (["--accept-after=50", "mdb_dyn_file_new_dlg"], ["call mdb_dyn_file_new_dlg", "request new_project"]),
    (["--accept-after=50", "--press=Run", "--corners={{} x} {slow y} {fast z}", "mdb_dyn_eda_gls_dlg"],
     ["result 0"]),
    (["--accept-after=50", "--press=Run", "mdb_dyn_eda_gls_dlg"], ["result -1"]),
    (["--accept-after=50", "--press=&OK", "mdb_dyn_select_window_dlg"], ["request activate_widget top"]),
    (["--accept-after=50", "--press=Cancel", "mdb_eco_script_dlg"], ["path \"\""]),
    (["mdb_dyn_about_dlg"], ["about dialogs 1"]),
    # The dialogs an entry leaves open are pictured as they show.
    (["--picture=SCRATCH/about.png", "mdb_dyn_about_dlg"], ["about dialogs 1", "picture SCRATCH/about.png"]),
    (["--project=KSF", "--picture=SCRATCH/ip_upgrade.png", "mdb_dyn_ip_upgrade_dlg"],
     ["call mdb_dyn_ip_upgrade_dlg", "picture SCRATCH/ip_upgrade.png"]),
    (["--project=KSF", "--picture=SCRATCH/ip_regen.png", "mdb_dyn_ip_regen_dlg"],
     ["call mdb_dyn_ip_regen_dlg", "picture SCRATCH/ip_regen.png"]),
    (["--accept-after=50", "mdb_dyn_customize_dlg"], ["call mdb_dyn_customize_dlg", "result 0"]),
    (["--project=KSF", "--choose=fast.ksf", "--ok-after=50", "mdb_dyn_import_assignment_dlg"],
     ["call mdb_dyn_import_assignment_dlg", "request file_dialog Select File",
      "request import_filter 1 3 4 5 7 8 9 10 12 13 14 15 16 17 18 20 21 22", "request import_option device 1",
      "request import_option create_new 1", "request import_option overwrite 1", "request import_file /",
      "request import_option file_given 1", "request import sample"]),
    # Nothing checked: OK stays disabled and the dialog is closed unchanged.
    (["--project=KSF", "--ok-after=50", "mdb_ras_dyn_remove_assignment"],
     ["call mdb_ras_dyn_remove_assignment", "assignment DEVICE=SYN_J300_P1", "assignment FAMILY=Jadeon"]),
    (["--project=KSF", "--ok-after=50", "mdb_dyn_start_gtf"],
     ["call mdb_dyn_start_gtf", "request open_file ", "script sample.tcl"]),
    (["--project=KSF", "--file=SCRATCH/out.tcl", "mdb_dyn_generate_tcl_file"],
     ["call mdb_dyn_generate_tcl_file", "result 0"]),
    (["--file=SCRATCH/none.tcl", "mdb_dyn_generate_tcl_file"], ["result 3"]),
    # The archive dialogs, run through the stand-in shell executable and the
    # project package's stubs: what they make is really archived, unpacked
    # and opened.
    (["--project=KSF", "--runner", "--accept-after=50", "--press=A&rchive", "mdb_dyn_archive_dlg"],
     ["call mdb_dyn_archive_dlg", "message Message 296002: Project successfully archived.",
      "request run_flow_engine no_done_status flow_definition:no_done_status parameters:flow_command=velmora_sh "
      "--ipc_mode --kar -revision sample -output", "archive sample_"]),
    (["--project=KSF", "--runner", "--tcl-archive=saved.kar", "--file=@saved.kar", "--accept-after=50", "--press=OK",
      "mdb_dyn_restore_archive_dlg"],
     ["call mdb_dyn_restore_archive_dlg", "result 1",
      "request run_flow_engine no_done_status flow_definition:no_done_status parameters:flow_command=velmora_sh "
      "--ipc_mode --unkar -output", "request open_project /"]),
    (["--project=KSF", "--tcl-stubs", "--ok-after=50", "mdb_dyn_copy_project_dlg"],
     ["call mdb_dyn_copy_project_dlg", "message Question 296046:", "request close_project", "request open_project /"]),
    (["--project=KSF", "--touch=t.par", "--file=@t.par", "--accept-after=50", "--press=OK",
      "mdb_dyn_open_design_template_dlg"],
     ["call mdb_dyn_open_design_template_dlg", "result 1", "request close_project", "request deploy_platform /",
      "request open_project /"]),
    (["--project=KSF", "--accept-after=50", "--press=OK", "mdb_dyn_clean_project_dlg"],
     ["call mdb_dyn_clean_project_dlg", "request app_start_flow 15 * 1 0 1"]),
    (["--file=/x/top.kdb", "mdb_dyn_export_db_dlg"], ['path "unset" snapshot "unset"', "message Message 18583:"]),
    (["--ok-after=50", "mdb_dyn_import_db_dlg"], ['path "unset" flags 0 0']),
    # The IP upgrade dialog over the sample project's IP components: the
    # system's sub-IP is left out, the rows ordered by state.
    (["--project=KSF", "mdb_dyn_ip_upgrade_dlg"],
     ["call mdb_dyn_ip_upgrade_dlg", "ip_filter All (3) Must Upgrade (1)", "ip_row u_sys | sample_sys | 1.0",
      "ip_row u_fifo | fifo | 18.0", "ip_row u_pll | iopll | 20.1"]),
    # The IP regeneration dialog over the same components (u_sys is no
    # system-integration system, so its sub-IP is left out), ordered by
    # state, every IP the flow takes ticked; on one entity only that row
    # ticked and selected.
    (["--project=KSF", "mdb_dyn_ip_regen_dlg"],
     ["call mdb_dyn_ip_regen_dlg", "regen_row u_sys ticked", "regen_row u_fifo ticked", "regen_row u_pll ticked"]),
    (["--project=KSF", "--file=u_fifo", "mdb_dyn_get_ip_regen_dlg"],
     ["call mdb_dyn_get_ip_regen_dlg", "regen_row u_sys unticked", "regen_row u_fifo ticked selected",
      "regen_row u_pll unticked"]),
    (["--file=sim/out", "--ok-after=50", "mdb_dyn_ip_sim_setup_dlg"],
     ["call mdb_dyn_ip_sim_setup_dlg", 'result 1 directory "sim/out" relative 1']),
]


def main():
    host, ksf = sys.argv[1], sys.argv[2]
    failures = 0
    with tempfile.TemporaryDirectory(prefix="mdb_host_test_") as scratch:
        env = dict(os.environ, MDB_TEST_CONSOLE_LOG=os.path.join(scratch, "console.txt"),
                   DD_SHELL_SETTINGS_DIR=os.path.join(scratch, "settings"))
        for args, expected in ROWS:
            args = [a.replace("KSF", ksf).replace("SCRATCH", scratch) for a in args]
            expected = [e.replace("SCRATCH", scratch) for e in expected]
            run = subprocess.run([host] + args, capture_output=True, text=True, env=env, timeout=60)
            lines = run.stdout.splitlines()
            at = 0
            for want in expected:
                while at < len(lines) and not lines[at].startswith(want):
                    at += 1
                if at == len(lines):
                    print(f"FAIL {args}: no line starting {want!r} (exit {run.returncode})\n{run.stdout}{run.stderr}")
                    failures += 1
                    break
            if run.returncode != 0:
                print(f"FAIL {args}: exit {run.returncode}\n{run.stderr}")
                failures += 1
    print(f"{len(ROWS)} rows, {failures} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
