#pragma once

namespace Zobrel {

// A negative size mirrors a graphic: a span that runs backwards is turned
// upright, and the point with it, so that hit tests see the picture as drawn.
inline void MakeSpanUpright(float& from, float& to, float& point)
{
    if (from > to) {
        from = -from;
        to = -to;
        point = -point;
    }
}

} // namespace Zobrel
