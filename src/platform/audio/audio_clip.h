#pragma once
// A sound in memory: mono samples in -1..1 at a sample rate, with a name for logs and tests.

#include <string>
#include <vector>

namespace Quorvel::Platform {

struct AudioClip {
  std::string name;
  int sampleRate = 48000;
  std::vector<float> samples;

  float seconds() const {
    return sampleRate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sampleRate)
                          : 0.0f;
  }
};

}  // namespace Quorvel::Platform
