#pragma once

#include "Platforms/Direct3D8/D3D8Types.h"

#include <cstddef>
#include <cstdlib>
#include <memory>

namespace Zobrel::Detail {

// A texture level's bytes in main memory. They come from the C allocator so
// that an image decoded elsewhere can hand its level over instead of being
// copied, and zeroed levels come from calloc, which maps a large level as
// fresh zero pages instead of writing every byte on the caller's thread.
class LevelPixels {
public:
    bool Empty() const { return size_ == 0; }
    std::size_t Size() const { return size_; }
    BYTE* Data() { return bytes_.get(); }
    const BYTE* Data() const { return bytes_.get(); }

    // size zeroed bytes; throws std::bad_alloc when memory is short.
    void AssignZeros(std::size_t size);
    // Takes bytes allocated with std::malloc, which this then frees.
    void Adopt(BYTE* bytes, std::size_t size);
    void Clear();

private:
    struct FreeDeleter {
        void operator()(BYTE* bytes) const { std::free(bytes); }
    };

    std::unique_ptr<BYTE[], FreeDeleter> bytes_;
    std::size_t size_ = 0;
};

} // namespace Zobrel::Detail
