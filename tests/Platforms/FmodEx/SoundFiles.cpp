/*
 * Writes test tones through libsndfile. MajorFormat maps each SoundFormat to a container and an
 * encoding, and WriteTone fills an interleaved float buffer with a sine and writes it in one call.
 */
#include "tests/Platforms/FmodEx/SoundFiles.h"

#include <sndfile.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace VandrilTest {

namespace {

int MajorFormat(SoundFormat format)
{
    switch (format) {
    case SoundFormat::Wav:
        return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    case SoundFormat::Ogg:
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case SoundFormat::Flac:
        return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case SoundFormat::Mp3:
        return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    }
    // Reached only for values outside the enumeration.
    return 0;
}

} // namespace

void WriteTone(
    const std::string& path, SoundFormat format, int milliseconds, float amplitude, int channels, int rate)
{
    SF_INFO info {};
    info.samplerate = rate;
    info.channels = channels;
    info.format = MajorFormat(format);
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
    // For example, 1000 ms at 44100 Hz gives 44100 frames.
    const int frames = rate * milliseconds / 1000;
    std::vector<float> samples(static_cast<std::size_t>(frames * channels));
    for (int i = 0; i < frames; ++i) {
        // At 44100 Hz, 441 Hz gives exactly 100 samples per cycle.
        float value = amplitude * std::sin(2.0f * std::numbers::pi_v<float> * 441.0f * i / rate);
        // Only the first channel of each frame gets the full tone; a second channel gets half, and
        // any further channel stays zero.
        samples[static_cast<std::size_t>(i * channels)] = value;
        if (channels == 2)
            samples[static_cast<std::size_t>(i * 2 + 1)] = value * 0.5f;
    }
    sf_writef_float(file, samples.data(), frames);
    sf_close(file);
}

} // namespace VandrilTest
