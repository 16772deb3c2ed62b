#pragma once

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace Zobrel {

// The keys behind one or more key sequences: three parallel arrays in
// ascending, strictly increasing frame order. Sequences share a block by
// reference count and copy it only before a change (copy on write), so copying
// an animator copies no keys. The count is a plain integer: shared blocks stay
// on one thread. bool values live in a packed bit array.
template <typename T>
class KeySequenceData {
public:
    using ValueRef = typename std::vector<T>::const_reference;

    KeySequenceData() = default;

    // A fresh block with copies of the keys, owned by its creator alone.
    KeySequenceData(const KeySequenceData& other)
        : frames(other.frames)
        , attributes(other.attributes)
        , values(other.values)
    {
    }

    KeySequenceData& operator=(const KeySequenceData&) = delete;

    void AddRef() { ++referenceCount; }

    void Release()
    {
        if (--referenceCount == 0)
            delete this;
    }

    int GetReferenceCount() const { return referenceCount; }
    bool IsShared() const { return referenceCount > 1; }

    unsigned GetKeyCount() const { return static_cast<unsigned>(frames.size()); }
    int GetLastFrameNumber() const { return frames.empty() ? 0 : frames.back(); }

    int GetFrameNumber(int index) const { return frames[index]; }
    unsigned GetAttributes(int index) const { return attributes[index]; }
    ValueRef GetValue(int index) const { return values[index]; }

    // Position of the first key whose frame is not below `frame`; the key count
    // when every key lies before it.
    int LowerBound(int frame) const
    {
        return static_cast<int>(std::lower_bound(frames.begin(), frames.end(), frame) - frames.begin());
    }

    bool FindKey(int frame, int& index) const
    {
        const int p = LowerBound(frame);
        if (p == static_cast<int>(frames.size()) || frames[p] != frame)
            return false;
        index = p;
        return true;
    }

    // The last key whose frame is not greater than `frame`.
    bool FindKeyAtOrBefore(int frame, int& index) const
    {
        const int p = static_cast<int>(std::upper_bound(frames.begin(), frames.end(), frame) - frames.begin());
        if (p == 0)
            return false;
        index = p - 1;
        return true;
    }

    // Inserts in frame order, or replaces value and attributes of the key that
    // already lies on `frame`. Appending at the end moves no other key.
    void SetKey(int frame, const T& value, unsigned attributeWord)
    {
        const int p = LowerBound(frame);
        if (p == static_cast<int>(frames.size())) {
            frames.push_back(frame);
            attributes.push_back(attributeWord);
            values.push_back(value);
        } else if (frames[p] == frame) {
            attributes[p] = attributeWord;
            values[p] = value;
        } else {
            frames.insert(frames.begin() + p, frame);
            attributes.insert(attributes.begin() + p, attributeWord);
            values.insert(values.begin() + p, value);
        }
    }

    // Asks the cache for the three arrays an evaluation reads, by their
    // first and last lines: all of a short track.
    void Prefetch() const
    {
        PrefetchEnds(frames.data(), frames.size() * sizeof(int));
        PrefetchEnds(attributes.data(), attributes.size() * sizeof(unsigned));
        if constexpr (!std::is_same_v<T, bool>) // a packed bit array has no data()
            PrefetchEnds(values.data(), values.size() * sizeof(T));
    }

    void RemoveKey(int index)
    {
        frames.erase(frames.begin() + index);
        attributes.erase(attributes.begin() + index);
        values.erase(values.begin() + index);
    }

private:
    ~KeySequenceData() = default; // only Release ends a block

    static void PrefetchEnds(const void* start, size_t bytes)
    {
        const char* first = static_cast<const char*>(start);
        __builtin_prefetch(first);
        __builtin_prefetch(first + (bytes > 0 ? bytes - 1 : 0));
    }

    int referenceCount = 1;
    std::vector<int> frames;
    std::vector<unsigned> attributes;
    std::vector<T> values;
};

} // namespace Zobrel
