#pragma once
#include <cstdint>

namespace cbx {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Reseeds from the time of day (seconds since midnight with their fraction).
    virtual void reseedFromTime() = 0;
    // Uniform in [0, 1).
    virtual float next() = 0;
};

// The real generator: a 32-bit linear congruential generator seeded from the clock.
class TimeSeededRandom : public RandomSource {
public:
    void reseedFromTime() override;
    float next() override;
    void seed(std::uint32_t s) { state_ = s; }

private:
    std::uint32_t state_ = 0x50000u;
};

} // namespace cbx
