// IRICE_CEFF: the effective capacitance of a pi-model load for a cell whose
// delay and output transition are known as functions of a lumped load (its
// delay tables, through IRICE_CEFF_CALLBACK).
//
// The driver is modelled as a voltage ramp of duration T behind a resistance
// Rd (a Thevenin source). T is the cell's output transition S(0) at no load
// (the source seen directly); at a load C the cell's tables give its
// transition S(C) (a full-swing ramp time: the 20-80 % time / 0.6), and Rd is
// the resistance for which the source driving the lumped C gives S(C). The
// source then drives the pi model (c2 at the driver, r, c1 behind it), and
// Ceff is the lumped capacitance whose 50 % crossing under the same source
// comes at the same time. C is replaced by that Ceff until two successive
// values differ by at most `tolerance` (relative); the first C is c1 + c2.
//
//     int status = IRICE_CEFF::get_effective_capacitance(pi, callback, 0.001, delay, transition, ceff, rd);
//
// Units are the caller's, consistent: with pF, kOhm and ns (as the delay
// calculation uses) the outputs are delay D(Ceff) in ns, transition T (the
// duration of the source ramp) in ns, ceff in pF and rd in kOhm.
//
// Status:
//   IRICE_OK (0)                     converged; the outputs are set.
//   IRICE_NO_RESULT (1)              no model fits: a NaN or negative pi value,
//                                    no capacitance, a callback answer that is
//                                    not finite, a transition at no load that is
//                                    not positive, or a transition that does not
//                                    grow with the load.
//   IRICE_LU_FAILURE (2)             the network of the source and the pi model
//                                    cannot be solved (for example r infinite:
//                                    c1 floats).
//   IRICE_MAX_ITERATIONS_REACHED (3) no convergence within s_max_iterations; the
//                                    outputs hold the last iterate.
#pragma once

#include "platform/irice/irice_circuit.h"
#include "platform/kspc/kspc_values.h"

class IRICE_CEFF_CALLBACK {
  public:
    virtual ~IRICE_CEFF_CALLBACK() = default;
    // The cell's delay and output transition at a lumped load, and their
    // derivatives with respect to the load (the solver needs only the values).
    virtual double ldelay(double load, double& derivative) = 0;
    virtual double lrise(double load, double& derivative) = 0;
};

class IRICE_CEFF {
  public:
    static constexpr int s_max_iterations = 100;

    static int get_effective_capacitance(const KSPC_PI_MODEL& pi, IRICE_CEFF_CALLBACK& callback, double tolerance,
                                         double& delay, double& transition, double& ceff, double& rd);
};
