#pragma once

#include "Common/Core/StackHeadroom.h"

#include <stdexcept>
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
        StackHeadroom::Check("reading an object from", sourceName_.c_str());
        if (++depth_ > MAX_DEPTH)
            TooDeep();
    }
    void Leave() { --depth_; }

private:
    [[noreturn]] void TooDeep() const;

    const std::string& sourceName_;
    int depth_ = 0;
};

// What an archive writer throws rather than nest deeper than MAX_DEPTH,
// which the readers would refuse: an object that holds itself in a
// collection would otherwise be written without end. Only the script
// utilities that write archives start writers; they make it the script's
// error.
class ArchiveTooDeep : public std::runtime_error {
public:
    ArchiveTooDeep();
};

} // namespace Zobrel
