/*
 * Finds the installed profile system and records the largest profile size reported, which never
 * shrinks.
 */
#include "Common/Storage/ProfileSystem.h"

#include "Common/Core/InstalledService.h"

#include <algorithm>

namespace Zobrel {

ProfileSystem* ProfileSystem::GetInstance()
{
    return InstalledService<ProfileSystem>::Instance();
}

void ProfileSystem::SetProfileSize(int size)
{
    profileSize_ = std::max(profileSize_, size);
}

} // namespace Zobrel
