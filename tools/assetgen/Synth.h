// Building blocks of our sounds: voices that add themselves into a buffer,
// filters, a small reverb, and a note sequencer for the music.
#pragma once

#include <cmath>
#include <string>
#include <vector>

namespace assetgen::synth {

constexpr double kRate = 44100.0;
double midiHz(double note);
// "A4", "C#5", "Bb3" -> MIDI number; -1 for a rest ("r").
int noteNumber(const std::string& name);

struct Buffer {
  std::vector<float> l, r;
  explicit Buffer(double seconds = 0) : l(static_cast<size_t>(seconds * kRate) + 1, 0.f), r(l.size(), 0.f) {}
  size_t size() const { return l.size(); }
  void ensure(size_t n) {
    if (l.size() < n) {
      l.resize(n, 0.f);
      r.resize(n, 0.f);
    }
  }
  // Adds a mono sample at index i, panned (-1 left .. 1 right).
  void add(size_t i, double v, double pan = 0) {
    ensure(i + 1);
    l[i] += static_cast<float>(v * (pan <= 0 ? 1 : 1 - pan));
    r[i] += static_cast<float>(v * (pan >= 0 ? 1 : 1 + pan));
  }
};

// Deterministic noise for the sounds (same bytes every build).
class Noise {
 public:
  explicit Noise(unsigned seed = 1) : s_(seed * 2654435761u + 1) {}
  double next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return (s_ / 4294967295.0) * 2 - 1;
  }
 private:
  unsigned s_;
};

// One-pole and state-variable filters.
struct OnePole {
  double a = 0, z = 0;
  void setCutoff(double hz) { a = 1 - std::exp(-2 * 3.14159265358979 * hz / kRate); }
  double lp(double x) { return z += a * (x - z); }
  double hp(double x) { return x - lp(x); }
};
struct Svf {
  double low = 0, band = 0;
  // Returns {low, band, high}; q from 0.5 (soft) to 10 (ringing).
  void step(double x, double hz, double q, double& lo, double& bp, double& hi);
};

// Voices. `t` is the start in seconds; amplitudes are linear.
void bell(Buffer& b, double t, double hz, double dur, double amp, double pan = 0, double brightness = 1);
void musicBox(Buffer& b, double t, double hz, double dur, double amp, double pan = 0);
void marimba(Buffer& b, double t, double hz, double dur, double amp, double pan = 0);
void pluck(Buffer& b, double t, double hz, double dur, double amp, double pan = 0, double damp = 0.5);
void pad(Buffer& b, double t, double hz, double dur, double amp, double pan = 0, double cutoff = 1400);
void choir(Buffer& b, double t, double hz, double dur, double amp, double pan = 0);
void lead(Buffer& b, double t, double hz, double dur, double amp, double pan = 0);
void bass(Buffer& b, double t, double hz, double dur, double amp);
void kick(Buffer& b, double t, double amp, double from = 140, double to = 45, double dur = 0.35);
void hat(Buffer& b, double t, double amp, double dur = 0.05, double pan = 0);
void tick(Buffer& b, double t, double hz, double amp, double pan = 0);
// Sine sweeping from hz0 to hz1 (exponentially) with a decaying envelope.
void chirp(Buffer& b, double t, double hz0, double hz1, double dur, double amp, double attack = 0.005,
           double pan = 0, double harmonics = 0);
// Noise through a band-pass whose centre sweeps from hz0 to hz1.
void whoosh(Buffer& b, double t, double hz0, double hz1, double dur, double amp, double q = 1.5,
            unsigned seed = 1, double pan = 0);
// Filtered noise burst with an exponential decay (booms, bursts, crackles).
void burst(Buffer& b, double t, double dur, double amp, double cutoff, unsigned seed = 1, double decay = 6);
void crackle(Buffer& b, double t, double dur, double density, double amp, unsigned seed = 1);

// Effects on a whole buffer.
void reverb(Buffer& b, double mix, double room = 0.8, double damp = 0.4);
void echo(Buffer& b, double delay, double feedback, double mix);
void normalise(Buffer& b, double peak);
void fadeOut(Buffer& b, double seconds);
// Folds everything past `length` seconds back onto the start, for loops.
void wrapLoop(Buffer& b, double length);

// A melody line in "note:beats" words, e.g. "A4:1 C5:0.5 r:0.5 | E5:2".
struct Note {
  double beat, beats;
  int midi;
};
std::vector<Note> parseLine(const std::string& line);

}  // namespace assetgen::synth
