#pragma once

namespace Zobrel {

// The engine's linear congruential generator with eight independent slots
// (slot numbers are taken modulo 8), all 0 at start. Each draw yields 16
// bits. Main thread only.
int Rand();
// In [0, 1], both ends included.
float RandomFloat(int slot = 0);
// 0 for n <= 0, the raw 16 bits for n >= 65535, else 0..n-1.
int RandomInt(int n, int slot = 0);
void SetRand(unsigned value, int slot = 0);

// A seed made from the thread id and the clock; leaves the slots alone.
unsigned Random();

} // namespace Zobrel
