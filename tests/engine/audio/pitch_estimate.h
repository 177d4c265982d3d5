#pragma once
// Fundamental frequency by normalised autocorrelation, for checking the
// pitch of generated and captured sound.

#include <algorithm>
#include <cmath>
#include <span>

namespace audio_test {

// Strongest repeat period between 1/maxHz and 1/minHz; the shortest lag that
// comes within 10 % of the best wins, so a harmonic tone is not read an
// octave low.
inline double fundamentalHz(std::span<const float> x, int sampleRate, double minHz, double maxHz) {
    const int minLag = static_cast<int>(sampleRate / maxHz);
    const int maxLag = static_cast<int>(sampleRate / minHz) + 1;
    const int window = static_cast<int>(x.size()) - maxLag - 1;
    if (window <= 0) return 0.0;
    std::vector<double> r(static_cast<std::size_t>(maxLag + 2), 0.0);
    double best = 0.0;
    for (int lag = minLag - 1; lag <= maxLag + 1; ++lag) {
        double xy = 0, xx = 0, yy = 0;
        for (int i = 0; i < window; ++i) {
            xy += x[i] * x[i + lag];
            xx += x[i] * x[i];
            yy += x[i + lag] * x[i + lag];
        }
        r[lag] = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0.0;
        if (lag >= minLag && lag <= maxLag) best = std::max(best, r[lag]);
    }
    for (int lag = minLag; lag <= maxLag; ++lag) {
        if (r[lag] < 0.9 * best || r[lag] < r[lag - 1] || r[lag] < r[lag + 1]) continue;
        // Parabola through the peak and its neighbours for a sub-sample lag.
        const double a = r[lag - 1], b = r[lag], c = r[lag + 1];
        const double denom = a - 2 * b + c;
        const double shift = denom != 0 ? 0.5 * (a - c) / denom : 0.0;
        return sampleRate / (lag + shift);
    }
    return 0.0;
}

}  // namespace audio_test
