/*
 * Keeps atomic process-wide totals of audio bytes and their high-water mark.
 */
#include "Platforms/FmodEx/MemoryStats.h"

#include <atomic>

namespace Zobrel::FmodEx::Detail {

namespace {
std::atomic<std::int64_t> current { 0 };
std::atomic<std::int64_t> peak { 0 };
} // namespace

void AddAudioBytes(std::int64_t delta)
{
    std::int64_t now = current.fetch_add(delta) + delta;
    std::int64_t seen = peak.load();
    // On failure seen is reloaded; the loop stops once peak is at least now, so a negative delta
    // never lowers it.
    while (now > seen && !peak.compare_exchange_weak(seen, now)) { }
}

std::int64_t CurrentAudioBytes() { return current.load(); }

std::int64_t PeakAudioBytes() { return peak.load(); }

} // namespace Zobrel::FmodEx::Detail
