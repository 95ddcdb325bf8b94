/*
 * Adds synthesised voices to a stereo float buffer, then processes that buffer as a whole. A voice
 * turns its start and length into sample indices with at(), computes mono samples and passes them
 * to Buffer::add, which sums and pans them, so voices may overlap and be written in whatever order
 * suits. The effects from reverb() to wrapLoop() rewrite what is already in the buffer, so they
 * must run after the voices they should shape. parseLine, noteNumber and midiHz turn melody text
 * into pitches.
 */
#include <cmath>

#include "Synth.h"

#include <algorithm>
#include <sstream>

namespace assetgen::synth {

namespace {
constexpr double kTau = 6.283185307179586;
// Times before zero clamp to sample 0, since a negative double can't be converted to size_t.
// Fractions are cut off: 0.5 s gives 22050.
size_t at(double t) { return static_cast<size_t>(std::max(0.0, t) * kRate); }
// Attack then exponential decay to about -60 dB at the end of `dur`.
double env(double x, double attack, double dur) {
  // exp(-6.9) is about 0.001, which is the -60 dB. The 1e-3 floor avoids a zero or negative
  // divisor when dur is no longer than the attack.
  if (x < attack) return x / attack;
  return std::exp(-6.9 * (x - attack) / std::max(1e-3, dur - attack));
}
}  // namespace

// Note 69 gives 440 Hz and 12 steps double it, so 81 gives 880. Fractional notes work too.
double midiHz(double n) { return 440.0 * std::pow(2.0, (n - 69) / 12); }

int noteNumber(const std::string& s) {
  if (s.empty() || s[0] == 'r') return -1;
  // Semitones above C, listed from A because the index is the letter minus 'A'. The letter must be
  // a capital.
  static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  int n = base[(s[0] - 'A') % 7];
  size_t i = 1;
  if (i < s.size() && s[i] == '#') { ++n; ++i; }
  else if (i < s.size() && s[i] == 'b') { --n; ++i; }
  // atoi gives 0 when no digits follow, so a bare "A" means octave 0.
  int oct = std::atoi(s.c_str() + i);
  // C4 is 0 + 12 * 5 = 60, A4 is 69 and Bb3 is 10 + 48 = 58.
  return n + 12 * (oct + 1);
}

// Call once per sample with the same Svf, because low and band carry the filter's memory. The
// order matters: high uses the new low but the old band.
void Svf::step(double x, double hz, double q, double& lo, double& bp, double& hi) {
  // The cap of kRate / 6 (7350 Hz) limits f to 2 * sin(30 degrees) = 1, since this recursion turns
  // unstable as f grows.
  double f = 2 * std::sin(3.14159265358979 * std::min(hz, kRate / 6) / kRate);
  double damp = 1.0 / q;
  low += f * band;
  double high = x - low - damp * band;
  band += f * high;
  lo = low;
  bp = band;
  hi = high;
}

// Sums up to six sine partials at mostly inharmonic ratios. Higher ones are quieter and shorter,
// and bright scales them but not the fundamental.
void bell(Buffer& b, double t, double hz, double dur, double amp, double pan, double bright) {
  static const double ratio[] = {1, 2.0, 2.76, 4.07, 5.43, 6.8};
  static const double gain[] = {1, 0.55, 0.4, 0.22, 0.12, 0.07};
  size_t s0 = at(t), n = at(dur);
  b.ensure(s0 + n);
  for (int p = 0; p < 6; ++p) {
    double f = hz * ratio[p];
    // Ratios ascend, so once one partial is too high the rest are as well.
    if (f > 16000) break;
    double g = amp * gain[p] * (p ? bright : 1);
    // The sixth partial lasts dur / 4, which is 0.5 s of a 2 s bell.
    double d = dur / (1 + p * 0.6);
    for (size_t i = 0; i < n; ++i) {
      double x = i / kRate;
      if (x > d) break;
      b.add(s0 + i, g * env(x, 0.002, d) * std::sin(kTau * f * x), pan);
    }
  }
}

void musicBox(Buffer& b, double t, double hz, double dur, double amp, double pan) {
  // Short notes still ring for 1.2 s, and the envelope below uses the same minimum.
  size_t s0 = at(t), n = at(std::max(dur, 1.2));
  for (size_t i = 0; i < n; ++i) {
    double x = i / kRate;
    double e = env(x, 0.001, std::max(dur, 1.2));
    double v = std::sin(kTau * hz * x) + 0.25 * std::sin(kTau * hz * 4 * x) * std::exp(-8 * x) +
               0.12 * std::sin(kTau * hz * 2 * x);
    b.add(s0 + i, amp * e * v, pan);
  }
}

void marimba(Buffer& b, double t, double hz, double dur, double amp, double pan) {
  // A 0.25 s note sounds for 0.65 s, and 1 s is the limit.
  size_t s0 = at(t), n = at(std::min(1.0, dur + 0.4));
  for (size_t i = 0; i < n; ++i) {
    double x = i / kRate;
    // The upper partials die much faster than the fundamental, leaving a hard knock and then a
    // nearly pure tone.
    double v = std::sin(kTau * hz * x) * std::exp(-5 * x) + 0.35 * std::sin(kTau * hz * 3.93 * x) * std::exp(-18 * x) +
               0.1 * std::sin(kTau * hz * 9.2 * x) * std::exp(-40 * x);
    b.add(s0 + i, amp * std::min(1.0, x / 0.001) * v, pan);
  }
}

void pluck(Buffer& b, double t, double hz, double dur, double amp, double pan, double damp) {
  // Karplus-Strong with a fractional-free delay: good enough for bass and harp.
  size_t period = std::max<size_t>(2, static_cast<size_t>(kRate / hz));
  // One period of noise that is replayed and smoothed on each pass. Its length is a whole number
  // of samples: at 440 Hz, 100.2 becomes 100.
  std::vector<double> line(period);
  Noise nz(static_cast<unsigned>(hz * 7));
  OnePole warm;
  warm.setCutoff(hz * 6);
  for (auto& v : line) v = warm.lp(nz.next());
  size_t s0 = at(t), n = at(dur + 0.3);
  double prev = 0;
  for (size_t i = 0; i < n; ++i) {
    size_t k = i % period;
    double cur = line[k];
    // Averaging neighbours dulls the string a little per pass, and the factor (0.991 at damp 0.5)
    // keeps the loop losing energy.
    double next = 0.5 * (cur + prev) * (0.996 - 0.01 * damp);
    prev = cur;
    line[k] = next * (1 - damp * 0.002) + cur * damp * 0.002;
    // After dur the string fades with a 50 ms time constant. The extra 0.3 s holds six of them,
    // down to about 0.0025.
    double release = i > at(dur) ? std::exp(-double(i - at(dur)) / (0.05 * kRate)) : 1;
    b.add(s0 + i, amp * cur * release, pan);
  }
}

void pad(Buffer& b, double t, double hz, double dur, double amp, double pan, double cutoff) {
  size_t s0 = at(t), n = at(dur + 0.6);
  OnePole f1, f2;
  f1.setCutoff(cutoff);
  f2.setCutoff(cutoff);
  // Spread start phases keep the three detuned saws from jumping together at the start.
  double ph[3] = {0, 0.33, 0.67};
  const double det[3] = {1.0, 1.004, 0.996};
  for (size_t i = 0; i < n; ++i) {
    double x = i / kRate;
    double e = std::min(1.0, x / 0.35) * (x > dur ? std::exp(-(x - dur) / 0.18) : 1);
    double v = 0;
    for (int k = 0; k < 3; ++k) {
      ph[k] += hz * det[k] / kRate;
      // Keeping the phase in 0..1 lets the next line map it straight to a saw in -1..1.
      ph[k] -= std::floor(ph[k]);
      v += 2 * ph[k] - 1;
    }
    b.add(s0 + i, amp * e * f2.lp(f1.lp(v / 3)), pan);
  }
}

void choir(Buffer& b, double t, double hz, double dur, double amp, double pan) {
  // An "ooh": a soft saw through two formant band-passes with slow vibrato.
  size_t s0 = at(t), n = at(dur + 0.5);
  Svf f1, f2;
  double ph = 0;
  for (size_t i = 0; i < n; ++i) {
    double x = i / kRate;
    double vib = 1 + 0.006 * std::sin(kTau * 5.2 * x) * std::min(1.0, x / 0.4);
    // The phase is accumulated because the vibrato changes the frequency; computing it from x
    // alone would bend the pitch wrongly.
    ph += hz * vib / kRate;
    ph -= std::floor(ph);
    double src = 2 * ph - 1;
    double lo, b1, b2, hi;
    f1.step(src, 400, 6, lo, b1, hi);
    // lo and hi are scratch outputs here; b1 and b2 are what the mix uses.
    f2.step(src, 800, 7, lo, b2, hi);
    double e = std::min(1.0, x / 0.25) * (x > dur ? std::exp(-(x - dur) / 0.15) : 1);
    b.add(s0 + i, amp * e * (b1 + 0.5 * b2) * 0.5, pan);
  }
}

void lead(Buffer& b, double t, double hz, double dur, double amp, double pan) {
  // A theremin-like voice: sine with a little second harmonic and vibrato.
  size_t s0 = at(t), n = at(dur + 0.25);
  double ph = 0;
  for (size_t i = 0; i < n; ++i) {
    double x = i / kRate;
    double vib = 1 + 0.008 * std::sin(kTau * 5.5 * x) * std::min(1.0, x / 0.3);
    ph += kTau * hz * vib / kRate;
    // The last factor lets a held note settle to 75 percent over 1.5 s.
    double e = std::min(1.0, x / 0.03) * (x > dur ? std::exp(-(x - dur) / 0.08) : 1) * (1 - 0.25 * std::min(1.0, x / 1.5));
    b.add(s0 + i, amp * e * (std::sin(ph) + 0.18 * std::sin(2 * ph) + 0.05 * std::sin(3 * ph)), pan);
  }
}

void bass(Buffer& b, double t, double hz, double dur, double amp) {
  size_t s0 = at(t), n = at(dur + 0.1);
  for (size_t i = 0; i < n; ++i) {
    double x = i / kRate;
    double e = std::min(1.0, x / 0.005) * std::exp(-2.2 * x) * (x > dur ? std::exp(-(x - dur) / 0.03) : 1);
    double v = std::sin(kTau * hz * x) + 0.3 * std::sin(kTau * 2 * hz * x) * std::exp(-6 * x);
    b.add(s0 + i, amp * e * v);
  }
}

void kick(Buffer& b, double t, double amp, double from, double to, double dur) {
  size_t s0 = at(t), n = at(dur);
  double ph = 0;
  for (size_t i = 0; i < n; ++i) {
    double x = i / kRate;
    // With the defaults the pitch drops from 140 Hz to about 68 Hz after 50 ms, heading for 45.
    double hz = to + (from - to) * std::exp(-x * 28);
    ph += kTau * hz / kRate;
    b.add(s0 + i, amp * env(x, 0.002, dur) * std::sin(ph));
  }
}

void hat(Buffer& b, double t, double amp, double dur, double pan) {
  // Seeding from the start time gives hats at different milliseconds different noise, yet repeats
  // exactly from run to run.
  Noise nz(static_cast<unsigned>(t * 1000) + 7);
  OnePole hp;
  hp.setCutoff(7000);
  size_t s0 = at(t), n = at(dur);
  for (size_t i = 0; i < n; ++i) b.add(s0 + i, amp * env(i / kRate, 0.001, dur) * hp.hp(nz.next()), pan);
}

void tick(Buffer& b, double t, double hz, double amp, double pan) {
  size_t s0 = at(t), n = at(0.06);
  Noise nz(static_cast<unsigned>(hz));
  for (size_t i = 0; i < n; ++i) {
    double x = i / kRate;
    b.add(s0 + i, amp * (std::sin(kTau * hz * x) * std::exp(-60 * x) + 0.3 * nz.next() * std::exp(-200 * x)), pan);
  }
}

void chirp(Buffer& b, double t, double hz0, double hz1, double dur, double amp, double attack, double pan,
           double harm) {
  size_t s0 = at(t), n = at(dur);
  double ph = 0;
  for (size_t i = 0; i < n; ++i) {
    double x = i / kRate;
    // Equal time gives equal pitch ratio: 200 to 800 Hz passes 400 halfway. Both ends must be
    // above zero.
    double hz = hz0 * std::pow(hz1 / hz0, x / dur);
    ph += kTau * hz / kRate;
    double v = std::sin(ph) + harm * std::sin(2 * ph) + harm * 0.5 * std::sin(3 * ph);
    b.add(s0 + i, amp * env(x, attack, dur) * v, pan);
  }
}

void whoosh(Buffer& b, double t, double hz0, double hz1, double dur, double amp, double q, unsigned seed,
            double pan) {
  Noise nz(seed);
  Svf f;
  size_t s0 = at(t), n = at(dur);
  for (size_t i = 0; i < n; ++i) {
    double x = i / kRate, u = x / dur;
    double hz = hz0 * std::pow(hz1 / hz0, u);
    double lo, bp, hi;
    f.step(nz.next(), hz, q, lo, bp, hi);
    // The power moves the peak forward to about 37 percent of the length. Squaring the hump below
    // softens both ends.
    double e = std::sin(3.14159265358979 * std::pow(u, 0.7));
    b.add(s0 + i, amp * e * e * bp, pan);
  }
}

void burst(Buffer& b, double t, double dur, double amp, double cutoff, unsigned seed, double decay) {
  Noise nz(seed);
  OnePole f1, f2;
  f1.setCutoff(cutoff);
  f2.setCutoff(cutoff);
  size_t s0 = at(t), n = at(dur);
  for (size_t i = 0; i < n; ++i) {
    double x = i / kRate;
    // Decay is relative to dur, so the default 6 ends near 0.0025 whatever the length.
    double e = std::min(1.0, x / 0.003) * std::exp(-decay * x / dur);
    b.add(s0 + i, amp * e * f2.lp(f1.lp(nz.next())) * 3);
  }
}

void crackle(Buffer& b, double t, double dur, double density, double amp, unsigned seed) {
  Noise nz(seed);
  size_t s0 = at(t), n = at(dur);
  for (size_t i = 0; i < n; ++i) {
    // Gives about density pops per second on average, since this runs once per sample.
    if ((nz.next() + 1) * 0.5 < density / kRate) {
      double a = amp * (0.4 + 0.6 * (nz.next() + 1) * 0.5) * std::exp(-2.5 * i / double(n));
      // A pop is 90 samples, about 2 ms, and may run past n; add() grows the buffer for it.
      for (int k = 0; k < 90; ++k) b.add(s0 + i + k, a * nz.next() * std::exp(-k / 14.0));
    }
  }
}

namespace {
// A delay line feeding back on itself, with store as a low-pass inside the loop so that highs fade
// sooner. buf must be sized before process() is called.
struct Comb {
  std::vector<float> buf;
  size_t i = 0;
  double store = 0;
  double process(double x, double fb, double damp) {
    double y = buf[i];
    store = y * (1 - damp) + store * damp;
    buf[i] = static_cast<float>(x + store * fb);
    if (++i >= buf.size()) i = 0;
    return y;
  }
};
struct Allpass {
  std::vector<float> buf;
  size_t i = 0;
  double process(double x) {
    double y = buf[i];
    buf[i] = static_cast<float>(x + y * 0.5);
    if (++i >= buf.size()) i = 0;
    return y - x;
  }
};
// Eight combs in parallel build the tail and four all-passes in series thicken it. The differing
// lengths keep their echoes from falling together.
void reverbChannel(std::vector<float>& ch, double mix, double room, double damp, int spread) {
  static const int combs[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
  static const int aps[] = {556, 441, 341, 225};
  std::vector<Comb> c(8);
  std::vector<Allpass> a(4);
  for (int k = 0; k < 8; ++k) c[k].buf.assign(combs[k] + spread, 0.f);
  for (int k = 0; k < 4; ++k) a[k].buf.assign(aps[k] + spread, 0.f);
  // room 0.8 gives 0.924. Feedback must stay below 1 or the tail would grow.
  double fb = 0.7 + 0.28 * room;
  for (auto& s : ch) {
    double in = s * 0.015, out = 0;
    for (auto& cb : c) out += cb.process(in, fb, damp);
    for (auto& ap : a) out = ap.process(out);
    s = static_cast<float>(s * (1 - mix * 0.5) + out * mix * 3);
  }
}
}  // namespace

void reverb(Buffer& b, double mix, double room, double damp) {
  // Room for the tail is added first, 1.4 s at the default room, as reverbChannel keeps the
  // length.
  b.ensure(b.size() + static_cast<size_t>(kRate * (0.6 + room)));
  reverbChannel(b.l, mix, room, damp, 0);
  // Delays 23 samples longer on the right make the two tails differ, which widens the sound.
  reverbChannel(b.r, mix, room, damp, 23);
}

void echo(Buffer& b, double delay, double feedback, double mix) {
  size_t d = at(delay);
  b.ensure(b.size() + d * 4);
  // Reads samples that already hold echoes, so repeats follow by themselves: with feedback * mix =
  // 0.25 they come at 0.25, 0.0625 and so on.
  for (size_t i = d; i < b.size(); ++i) {
    b.l[i] += static_cast<float>(b.l[i - d] * feedback * mix);
    b.r[i] += static_cast<float>(b.r[i - d] * feedback * mix);
  }
}

void normalise(Buffer& b, double peak) {
  // Starting above zero keeps the division valid for a silent buffer.
  double m = 1e-9;
  for (size_t i = 0; i < b.size(); ++i) m = std::max({m, std::fabs(double(b.l[i])), std::fabs(double(b.r[i]))});
  double g = peak / m;
  for (size_t i = 0; i < b.size(); ++i) {
    b.l[i] = static_cast<float>(b.l[i] * g);
    b.r[i] = static_cast<float>(b.r[i] * g);
  }
  // Trim the silent end.
  size_t last = b.size();
  while (last > 1 && std::fabs(b.l[last - 1]) < 1e-4 && std::fabs(b.r[last - 1]) < 1e-4) --last;
  b.l.resize(last);
  b.r.resize(last);
}

void fadeOut(Buffer& b, double seconds) {
  size_t n = std::min(b.size(), at(seconds));
  for (size_t k = 0; k < n; ++k) {
    size_t i = b.size() - 1 - k;
    // k counts back from the end, so the last sample gets gain 0.
    double g = double(k) / n;
    b.l[i] = static_cast<float>(b.l[i] * g);
    b.r[i] = static_cast<float>(b.r[i] * g);
  }
}

void wrapLoop(Buffer& b, double length) {
  size_t n = at(length);
  b.ensure(n);
  for (size_t i = n; i < b.size(); ++i) {
    // The remainder also folds tails longer than one loop. n is the divisor, so length must cover
    // at least one sample.
    b.l[(i - n) % n] += b.l[i];
    b.r[(i - n) % n] += b.r[i];
  }
  b.l.resize(n);
  b.r.resize(n);
}

std::vector<Note> parseLine(const std::string& line) {
  std::vector<Note> out;
  std::istringstream in(line);
  std::string w;
  double beat = 0;
  while (in >> w) {
    if (w == "|") continue;
    auto colon = w.find(':');
    double len = colon == std::string::npos ? 1 : std::atof(w.c_str() + colon + 1);
    int midi = noteNumber(w.substr(0, colon));
    if (midi >= 0) out.push_back({beat, len, midi});
    // Rests advance the beat without adding a note: "A4:1 r:0.5 C5" puts C5 at beat 1.5, with the
    // default length 1.
    beat += len;
  }
  return out;
}

}  // namespace assetgen::synth
