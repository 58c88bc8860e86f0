// The beat found under a voice's notes: the longest step their starts fall on.
#include "record/voice.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace cbx::record;

TEST(Beat, FindsTheLongestStepTheStartsShare) {
    struct Case {
        const char *name;
        std::vector<double> steps; // starts, in steps of the beat
        double step, origin, jitter;
    };
    const Case cases[] = {
        {"eighths and quarters", {0, 1, 2, 4, 5, 6, 8, 10, 11, 12, 14, 16}, 0.25, 0.3, 0},
        {"sixteenths among them", {0, 1, 2, 3, 4, 6, 8, 9, 10, 12, 16, 17, 18, 19, 20}, 0.12, 1.0, 0},
        {"a played tune, 15 ms off", {0, 2, 3, 4, 6, 8, 10, 11, 12, 14, 16, 18, 19, 20, 22, 24}, 0.2, 0.05, 0.015},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> starts;
        for (std::size_t i = 0; i < c.steps.size(); ++i)
            starts.push_back(c.origin + c.steps[i] * c.step + (i % 2 ? c.jitter : -c.jitter));
        const Beat b = findBeat(starts);
        EXPECT_NEAR(b.step, c.step, c.step * 0.01);
        const double off = (starts.front() - b.origin) / b.step;
        EXPECT_NEAR(off, std::round(off), 0.15);
    }
    // Starts of no steady beat.
    EXPECT_EQ(findBeat({0, 0.37, 0.51, 1.23, 1.3, 1.77, 2.71, 2.9, 3.33, 4.07, 4.41, 4.6, 5.39, 5.83, 6.02, 6.91}).step,
              0);
    EXPECT_EQ(findBeat({1.0}).step, 0);
}
