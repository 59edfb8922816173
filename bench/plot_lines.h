// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

namespace velko {

// Lines as a sketch with 8 readings prints them: "t:1234 v0:-0.512 ...", each
// ended by 'end' ("\n", or "\r\n" as the board's println sends it).
class PlotLines {
public:
    explicit PlotLines(const char* end = "\n") : end_(end) {}
    std::string Next(int n) {
        std::string out;
        char buf[64];
        for (int k = 0; k < n; ++k, ++i_) {
            const double t = double(i_);
            const int len = std::snprintf(buf, sizeof buf, "t:%lld ", static_cast<long long>(i_));
            out.append(buf, size_t(len));
            const double v[7] = {std::sin(t / 50) * 100,    std::cos(t / 80) * 3.3,
                                 double(i_ % 200) - 100,    noise_(rng_),
                                 21.5 + std::sin(t / 5000), std::floor(std::sin(t / 300) * 4) * 256,
                                 0.001 * double(i_ % 17)};
            for (int s = 0; s < 7; ++s) {
                const int m = std::snprintf(buf, sizeof buf, "v%d:%.4g", s, v[s]);
                out.append(buf, size_t(m));
                out += s == 6 ? end_ : " ";
            }
        }
        return out;
    }

private:
    const char* end_;
    int64_t i_ = 0;
    std::mt19937 rng_{3};
    std::normal_distribution<double> noise_{0, 10};
};

}  // namespace velko
