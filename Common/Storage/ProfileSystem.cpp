#include "Common/Storage/ProfileSystem.h"

#include <algorithm>

namespace Zobrel {

void ProfileSystem::SetProfileSize(int size)
{
    profileSize_ = std::max(profileSize_, size);
}

} // namespace Zobrel
