#pragma once

struct lua_State;

namespace Zobrel {

// Opens the physics block: the generated classes, then the members whose
// reads and writes need checks or keep script values alive (the polygon and
// manifold arrays, the polygon's vertex count, the fixture definition's
// shape).
int OpenBox2DBlock(lua_State* L);

} // namespace Zobrel
