#pragma once
// ZZT's game clock: a counter that starts at a random value when play begins, goes up by one
// after every game tick and goes back to 1 after 420. An element takes its turn on the game
// ticks where the counter and its index agree modulo its cycle, so where the counter starts
// decides when the first turn comes, and a cycle change moves the element to a new phase at
// once. Cycles that do not divide 420 hiccup at the wrap.

namespace cbx::music {

inline constexpr int kStartValues = 100; // ZZT starts the counter at Random(100)
inline constexpr int kClockWrap = 420;   // after this value the counter goes back to 1

// The music object's element index in our board template (the player is 0).
inline constexpr int kTemplateElementIndex = 1;
// The start the previewer takes unless told otherwise. With the template's index it gives
// the object its first turn on the first game tick, whatever its cycle.
inline constexpr int kDefaultStart = 1;

class GameClock {
public:
    // `start` is the counter on the first game tick (0-99 in ZZT; any value up to 420 works).
    explicit GameClock(int start = kDefaultStart)
        : counter_(start < 0 || start > kClockWrap ? ((start % kClockWrap) + kClockWrap) % kClockWrap : start) {}

    int counter() const { return counter_; }
    // Whether the element with this index and cycle takes a turn in the current game tick.
    bool due(int cycle, int index) const { return cycle > 0 && counter_ % cycle == index % cycle; }
    // After each game tick.
    void advance() { counter_ = counter_ >= kClockWrap ? 1 : counter_ + 1; }

private:
    int counter_;
};

} // namespace cbx::music
