// Our sound effects and music, synthesised in code and written as Ogg Vorbis.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

constexpr int kSampleRate = 44100;

struct Pcm {
  int channels = 1;
  std::vector<float> samples;  // interleaved, -1..1
  double seconds() const { return channels ? samples.size() / double(channels) / kSampleRate : 0; }
};

// Renders a sound recipe ("click", "theme", ...); false for an unknown one.
bool synthesise(const std::string& recipe, Pcm& out);
bool isMusicRecipe(const std::string& recipe);

// Writes Ogg Vorbis; loops get a LOOPSTART comment of 0.
bool writeOgg(const Pcm& pcm, const std::string& path, bool loop, std::string& error);

}  // namespace assetgen
