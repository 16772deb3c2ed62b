#pragma once

namespace ObjectsFuzz {

struct FatalError {};

} // namespace ObjectsFuzz
