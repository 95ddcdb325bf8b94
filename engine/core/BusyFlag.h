#pragma once
// The creation guard of the game's singletons: a one-byte busy flag per
// manager. While another thread holds it, a caller logs
// "<who> CRITICAL ERROR! Thread Conflict!" once and waits for it to clear.
// A thread that comes back in while it holds the flag itself (a manager
// reached again from its own loading) cannot wait for itself; it logs the
// conflict and goes on.

#include <atomic>
#include <cstdint>

class BusyFlag {
public:
    constexpr explicit BusyFlag(const char* who) : who_(who) {}
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;

    // Holds the flag for one scope.
    class Hold {
    public:
        explicit Hold(BusyFlag& flag);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        BusyFlag& flag_;
        bool owned_ = false;
    };

private:
    std::atomic<uint8_t> busy_{0};
    const char* who_;
};

