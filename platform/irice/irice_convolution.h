// IRICE_CONVOLUTION: the response of a reduced RC transfer function
// H(s) = sum_j k_j / (s - p_j) to a piecewise-linear input waveform, as a
// piecewise-linear waveform.
//
//     IRICE_CONVOLUTION conv(5e-9, 5e-12, 1000);
//     KSPC_WAVEFORM out;
//     conv.get_pwl_response(poles, residues, order, in, out, 0.001, 0.9);
//
// The input holds its first value before its first point (the network is at
// rest there) and its last value after its last point. The response is
// exact at every output point (a closed-form sum of step and ramp responses
// over the input's segments); the points are placed so that linear
// interpolation between them stays within `tolerance` (in the input's value
// units) of the exact response: the step at a point is
// `safety` * sqrt(8 * tolerance / |y''|), kept between the minimum and the
// maximum step, and every input point is an output point too. The response
// is followed past the input's last point until it is within `tolerance` of
// its final value, or until the maximum number of points is reached.
// A model of order 0 (a node that follows the source) returns the input.
//
// Times are seconds, poles per second. Bad arguments (a pole that is not
// negative and finite, an empty input, steps or counts out of range) are
// internal errors with the module tag "IRICE".
#pragma once

#include "platform/kspc/kspc_waveform.h"

class IRICE_CONVOLUTION {
  public:
    IRICE_CONVOLUTION(double max_step, double min_step, int max_points);

    void get_pwl_response(const double* poles, const double* residues, int count, const KSPC_WAVEFORM& input,
                          KSPC_WAVEFORM& output, double tolerance, double safety) const;

  private:
    double m_max_step;
    double m_min_step;
    int m_max_points;
};
