/*
 * Owns one texture level's bytes and frees them with std::free. AssignZeros and Adopt each release
 * whatever was held before taking new bytes.
 */
#include "Platforms/Direct3D8/LevelPixels.h"

#include <new>

namespace Zobrel::Detail {

void LevelPixels::AssignZeros(std::size_t size)
{
    Clear();
    if (size == 0)
        return;
    BYTE* bytes = static_cast<BYTE*>(std::calloc(size, 1));
    if (!bytes)
        throw std::bad_alloc();
    Adopt(bytes, size);
}

void LevelPixels::Adopt(BYTE* bytes, std::size_t size)
{
    bytes_.reset(bytes);
    // A null buffer records size 0, so Empty() holds whatever size was passed.
    size_ = bytes ? size : 0;
}

void LevelPixels::Clear()
{
    bytes_.reset();
    size_ = 0;
}

} // namespace Zobrel::Detail
