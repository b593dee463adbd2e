// The configuration-translation driver: rewrites a chip's configuration from
// its compiled design. The translators it drives come later; this driver runs
// none of them and only records each run (which chip, with which arguments),
// so that callers can be checked to run it exactly when they should.
//
//     std::unique_ptr<U2B2_DIRECTOR_ARGS> args(U2B2_DIRECTOR_ARGS::get_post_fit_args());
//     U2B2_DIRECTOR director;
//     director.work(chip, args.get());                 // true: the run succeeded
//     U2B2_DIRECTOR::get_runs().size();                // 1
//
// The Tcl packages call it through a chip pointer, with the post-fit
// arguments or with the driver's own defaults (a run without arguments):
//
//     director.work(chip_ptr, *args);
//     director.work(chip_ptr);                         // stage ""
//
// The run record is process-wide and thread-safe.
#pragma once

#include <string>
#include <utility>
#include <vector>

class CDB_CHIP_DB_ENTRY;

// The arguments of one driver run.
class U2B2_DIRECTOR_ARGS {
  public:
    // New arguments for the run after a fit; the caller deletes them.
    static U2B2_DIRECTOR_ARGS* get_post_fit_args();

    // "post_fit" for the post-fit arguments.
    std::string const& get_stage() const { return m_stage; }

  private:
    explicit U2B2_DIRECTOR_ARGS(std::string stage) : m_stage(std::move(stage)) {}
    std::string m_stage;
};

// One recorded run.
struct U2B2_DIRECTOR_RUN {
    CDB_CHIP_DB_ENTRY const* m_chip = nullptr;
    std::string m_stage;  // the arguments' stage; "" for a run without arguments
};

class U2B2_DIRECTOR {
  public:
    // Runs the driver over `chip`; records the run. Always succeeds here.
    bool work(CDB_CHIP_DB_ENTRY& chip, U2B2_DIRECTOR_ARGS const* args);
    // The same through a chip pointer, which is recorded as given (null
    // included: the stand-in translates nothing).
    bool work(CDB_CHIP_DB_ENTRY* chip, U2B2_DIRECTOR_ARGS const& args);
    // A run with the driver's own default arguments.
    bool work(CDB_CHIP_DB_ENTRY* chip);

    // The runs so far, oldest first.
    static std::vector<U2B2_DIRECTOR_RUN> get_runs();
    // Test API: forgets the runs.
    static void clear_runs();
};
