#pragma once
// The player's "Reduce motion" choice, for the whole program: particle
// systems emit nothing, ambient animations stay still, and fades are short.

namespace engine {

class Motion {
public:
    static bool reduced();
    static void setReduced(bool on);
    // A fade or a slide of `seconds`, as long as the choice allows (a third
    // of it, at most 0.25 s, when motion is reduced).
    static double fade(double seconds);
};

} // namespace engine
