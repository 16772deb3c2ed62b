#pragma once

#include <string>

namespace VandrilTest {

// Sound files for tests: a sine tone of `milliseconds` at 441 Hz with peak
// `amplitude`, written through libsndfile. `channels` 2 puts the tone on the
// left and half of it on the right.
enum class SoundFormat { Wav, Ogg, Flac, Mp3 };

void WriteTone(const std::string& path, SoundFormat format, int milliseconds, float amplitude = 0.5f,
    int channels = 1, int rate = 44100);

} // namespace VandrilTest
