#pragma once

#include <string>

namespace Zobrel {

// Counts the structures and collections an archive reader is inside. Outside
// input could nest them deeply enough to exhaust the stack of the recursive
// object reader; past MAX_DEPTH the archive is taken as damaged.
class ArchiveNesting {
public:
    static constexpr int MAX_DEPTH = 1024;

    explicit ArchiveNesting(const std::string& sourceName)
        : sourceName_(sourceName)
    {
    }

    void Enter()
    {
        if (++depth_ > MAX_DEPTH)
            TooDeep();
    }
    void Leave() { --depth_; }

private:
    [[noreturn]] void TooDeep() const;

    const std::string& sourceName_;
    int depth_ = 0;
};

} // namespace Zobrel
