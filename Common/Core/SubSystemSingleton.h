#pragma once

#include "Common/Core/Fatal.h"
#include "Common/Core/Strings.h"

#include <atomic>
#include <typeinfo>

namespace Zobrel {

// Holds the one object of an engine service, from Create to Destroy. Code
// reaches it through the service's GetInstance, which forwards to Instance.
// Nothing is created or destroyed implicitly.
template <class Base, class Impl = Base>
class SubSystemSingleton {
public:
    SubSystemSingleton() = delete;

    static void Create()
    {
        // The constructor runs while the holder is still empty, so it may use
        // the services created before it but not its own.
        DescendantHelper* created = new DescendantHelper;
        DescendantHelper* expected = nullptr;
        if (!instance_.compare_exchange_strong(expected, created))
            Fail("Attempt to create %s singleton twise");
    }

    static Base* Instance()
    {
        DescendantHelper* instance = instance_.load(std::memory_order_acquire);
        if (!instance)
            Fail("Trying to access non-existent %s singleton");
        return instance;
    }

    // For code that may run before creation or after destruction (event
    // handlers) and must then do nothing instead of failing.
    static bool Exists() { return instance_.load(std::memory_order_acquire) != nullptr; }

    static void Destroy()
    {
        DescendantHelper* instance = instance_.load();
        if (!instance)
            Fail("Attempt to destroy %s singleton twise");
        // The destructor runs while the service can still be found.
        delete instance;
        instance_.store(nullptr);
    }

private:
    // Lets the holder construct and delete implementations whose constructor
    // and destructor are protected, and always delete the exact type it made.
    class DescendantHelper : public Impl {
    };

    [[noreturn]] static void Fail(const char* message)
    {
        PanicErrorString(__FILE__, __LINE__, Sprintf(message, GetTypeName(typeid(Base)).c_str()));
    }

    static inline std::atomic<DescendantHelper*> instance_ { nullptr };
};

} // namespace Zobrel
