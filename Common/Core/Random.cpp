/*
 * Every draw multiplies and adds into a slot's 32-bit state, wrapping modulo 2^32, and yields the
 * state's upper 16 bits; the public functions scale that draw.
 */
#include "Common/Core/Random.h"

#include "Common/Core/Clock.h"
#include "Common/Core/Crc32.h"

#include <cstdint>
#include <unistd.h>

namespace Zobrel {

namespace {

    std::uint32_t Slots[8];

    unsigned Draw(int slot)
    {
        std::uint32_t& state = Slots[slot & 7];
        // From state 0 the first draw sets the state to 2531011 and yields 2531011 >> 16 = 38.
        state = state * 214013u + 2531011u;
        return state >> 16;
    }

} // namespace

int Rand()
{
    return static_cast<int>(Draw(0));
}

float RandomFloat(int slot)
{
    return static_cast<float>(Draw(slot)) / 65535.0f;
}

int RandomInt(int n, int slot)
{
    // The slot advances even when n <= 0. Scaling by n and shifting: n = 10 with output 32768
    // gives 5.
    const unsigned output = Draw(slot);
    if (n <= 0)
        return 0;
    if (n >= 65535)
        return static_cast<int>(output);
    return static_cast<int>((static_cast<unsigned>(n) * output) >> 16);
}

void SetRand(unsigned value, int slot)
{
    Slots[slot & 7] = value;
}

unsigned Random()
{
    const std::uint32_t ticks = GetTickCount();
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(ticks),
        static_cast<unsigned char>(ticks >> 8),
        static_cast<unsigned char>(ticks >> 16),
        static_cast<unsigned char>(ticks >> 24),
    };
    return Crc32(static_cast<unsigned>(gettid()), bytes, sizeof bytes);
}

} // namespace Zobrel
