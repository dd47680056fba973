// Entries of a direction slot as the fit tests lay them out: baseline
// markers and data points, and exact power laws to give them flows.
#pragma once

#include <cmath>

namespace dirfit {

// One entry of a slot: a baseline marker (ring -1) or a data point.
struct Entry {
    int ring;
    double target;
    double p;   // raw building pressure, Pa
    double q;   // stored flow
};

inline Entry Marker(double p)
{
    return {-1, 0.0, p, 0.0};
}

inline Entry Point(double target, double p, double q)
{
    return {1, target, p, q};
}

// Q = C * P^n.
inline double Law(double C, double n, double p)
{
    return C * std::pow(p, n);
}

}  // namespace dirfit
