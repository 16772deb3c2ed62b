#pragma once

#include "Common/Animation/AnimatedValueTypes.h"
#include "Common/Animation/KeyBlend.h"
#include "Common/Animation/KeyInterpolation.h"
#include "Common/Animation/KeySequence.h"
#include "Common/Animation/KeySequenceData.h"
#include "Common/Core/Fatal.h"

#include <cstdint>

namespace Zobrel {

// The key track of one value type. Copies share their keys until one of them
// changes them; every change goes through SetKey or RemoveKey, which detach
// first, so a change is never seen by another sequence.
template <typename T>
class TypedKeySequence : public KeySequence {
public:
    TypedKeySequence()
        : data(new KeySequenceData<T>())
    {
    }

    TypedKeySequence(const TypedKeySequence& other)
        : data(other.data)
    {
        data->AddRef();
    }

    TypedKeySequence& operator=(const TypedKeySequence& other)
    {
        if (data != other.data) {
            other.data->AddRef();
            data->Release();
            data = other.data;
        }
        return *this;
    }

    virtual ~TypedKeySequence() { data->Release(); }

    int GetLastFrameNumber() const override { return data->GetLastFrameNumber(); }
    unsigned GetKeyCount() const override { return data->GetKeyCount(); }

    void RemoveKey(int index) override
    {
        CheckIndex(index);
        MakeUnique();
        data->RemoveKey(index);
    }

    bool FindKey(int frame, int& index) const override { return data->FindKey(frame, index); }

    bool FindKeyAtOrBefore(int frame, int& index) const override
    {
        return data->FindKeyAtOrBefore(frame, index);
    }

    int GetFrameNumber(int index) const override
    {
        CheckIndex(index);
        return data->GetFrameNumber(index);
    }

    unsigned GetAttributes(int index) const override
    {
        CheckIndex(index);
        return data->GetAttributes(index);
    }

    void Read(IArchive& archive) override;
    void Write(OArchive& archive) const override;
    // Asks the cache for the keys ahead of an evaluation; changes nothing.
    void Prefetch() const { data->Prefetch(); }

    void SetKey(int frame, const T& value, unsigned attributes)
    {
        MakeUnique();
        data->SetKey(frame, value, attributes);
    }

    T GetKeyValue(int index) const
    {
        CheckIndex(index);
        return data->GetValue(index);
    }

    // Gives this sequence a block of its own before a change.
    void MakeUnique()
    {
        if (data->IsShared()) {
            KeySequenceData<T>* copy = new KeySequenceData<T>(*data);
            data->Release();
            data = copy;
        }
    }

    // How many sequences share this one's keys.
    int GetShareCount() const { return data->GetReferenceCount(); }
    bool SharesKeysWith(const TypedKeySequence& other) const { return data == other.data; }

    // The value at a fractional frame. False when there are no keys, or when the
    // segment's first key carries an attribute outside 0..3; `out` is then left
    // as it was. Reads only; allocates nothing except to copy a string.
    bool Evaluate(float frame, T& out) const;

private:
    void CheckIndex(int index) const
    {
        if (index < 0 || static_cast<unsigned>(index) >= data->GetKeyCount())
            PanicError(__FILE__, __LINE__, "Index out of bounds");
    }

    KeySequenceData<T>* data; // never null
};

template <typename T>
bool TypedKeySequence<T>::Evaluate(float frame, T& out) const
{
    const KeySequenceData<T>& keys = *data;
    const int count = static_cast<int>(keys.GetKeyCount());
    int i = 0;
    if (!keys.FindKeyAtOrBefore(static_cast<int>(frame), i)) {
        if (count == 0)
            return false;
        out = keys.GetValue(0); // before the first key
        return true;
    }
    if (i == count - 1) {
        out = keys.GetValue(i);
        return true;
    }

    const KeyInterpolation interpolation = static_cast<KeyInterpolation>(keys.GetAttributes(i));
    if (interpolation == KeyInterpolation::Step) {
        out = keys.GetValue(i);
        return true;
    }

    const int frame0 = keys.GetFrameNumber(i);
    // The difference is taken in 64 bits: extreme frames must not overflow.
    const float span = static_cast<float>(static_cast<int64_t>(keys.GetFrameNumber(i + 1)) - frame0);
    const float t = (frame - static_cast<float>(frame0)) / span;

    switch (interpolation) {
    case KeyInterpolation::Linear:
        out = KeyBlend<T>::Lerp(keys.GetValue(i), keys.GetValue(i + 1), t);
        return true;
    case KeyInterpolation::CatmullRom:
    case KeyInterpolation::CatmullRomLooped: {
        const bool looped = interpolation == KeyInterpolation::CatmullRomLooped;
        const bool firstSegment = i == 0;
        const bool lastSegment = i + 1 == count - 1;
        const int before = firstSegment ? (looped ? count - 2 : 0) : i - 1;
        const int after = lastSegment ? (looped ? 1 : count - 1) : i + 2;
        out = KeyBlend<T>::CatmullRom(keys.GetValue(before), keys.GetValue(i), keys.GetValue(i + 1),
                                      keys.GetValue(after), t);
        return true;
    }
    default:
        return false;
    }
}

// Instantiated once, with the archive form, in the animation library.
#define ZOBREL_DECLARE_KEY_SEQUENCE(Type, TypeName) extern template class TypedKeySequence<Type>;
ZOBREL_FOR_EACH_ANIMATED_TYPE(ZOBREL_DECLARE_KEY_SEQUENCE)
#undef ZOBREL_DECLARE_KEY_SEQUENCE

} // namespace Zobrel
