#pragma once

#include "Common/Core/SubSystemSingleton.h"

#include <atomic>

namespace Zobrel {

// Finds the one object of a service whose implementation lives in a platform
// layer above the service's own library. The program's start-up installs an
// accessor for the implementation it created, so the service's library never
// links the platform. Until then the service is reported missing, as a
// singleton not yet created is.
template <class Base>
class InstalledService {
public:
    using Accessor = Base* (*)();

    InstalledService() = delete;

    static void Install(Accessor accessor) { accessor_.store(accessor, std::memory_order_release); }

    static Base* Instance()
    {
        if (Accessor accessor = accessor_.load(std::memory_order_acquire))
            return accessor();
        return SubSystemSingleton<Base>::Instance();
    }

private:
    static inline std::atomic<Accessor> accessor_ { nullptr };
};

} // namespace Zobrel
