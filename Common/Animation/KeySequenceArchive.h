#pragma once

#include "Common/Animation/TypedKeySequence.h"
#include "Common/Objects/ValueArchiving.h"

#include <utility>
#include <vector>

namespace Zobrel {

// One inline collection with one item per value.
template <typename T>
void WriteVector(OArchive& archive, const std::vector<T>& values)
{
    archive.BeginCollection(false);
    for (const auto& value : values) {
        archive.BeginItem();
        WriteValue(archive, value);
        archive.EndItem();
    }
    archive.EndCollection();
}

// Appends the values of one collection.
template <typename T>
void ReadVector(IArchive& archive, std::vector<T>& values)
{
    archive.BeginCollection();
    while (!archive.AtCollectionEnd()) {
        archive.BeginItem();
        T value {};
        ReadValue(archive, value);
        values.push_back(std::move(value));
        archive.EndItem();
    }
    archive.EndCollection();
}

// Keys are archived as three parallel fields, "Frames", "Attributes" and
// "Keys", item i of each making key i.
template <typename T>
void TypedKeySequence<T>::Write(OArchive& archive) const
{
    std::vector<int> frames;
    std::vector<unsigned> attributes;
    std::vector<T> values;
    const int count = static_cast<int>(data->GetKeyCount());
    for (int i = 0; i < count; ++i) {
        frames.push_back(data->GetFrameNumber(i));
        attributes.push_back(data->GetAttributes(i));
        values.push_back(data->GetValue(i));
    }

    archive.BeginField("Frames");
    WriteVector(archive, frames);
    archive.EndField();
    archive.BeginField("Attributes");
    WriteVector(archive, attributes);
    archive.EndField();
    archive.BeginField("Keys");
    WriteVector(archive, values);
    archive.EndField();
}

// The keys read are added to those already held; they may come in any frame
// order, and a frame named twice keeps its later value and attributes.
template <typename T>
void TypedKeySequence<T>::Read(IArchive& archive)
{
    std::vector<int> frames;
    std::vector<unsigned> attributes;
    std::vector<T> values;

    archive.ExpectField("Frames");
    ReadVector(archive, frames);
    archive.EndField();
    archive.ExpectField("Attributes");
    ReadVector(archive, attributes);
    archive.EndField();
    archive.ExpectField("Keys");
    ReadVector(archive, values);
    archive.EndField();

    // Checked before any key is added, so a damaged archive leaves nothing behind.
    if (frames.size() != attributes.size() || frames.size() != values.size())
        PanicError(__FILE__, __LINE__, "");

    for (size_t i = 0; i < frames.size(); ++i)
        SetKey(frames[i], values[i], attributes[i]);
}

} // namespace Zobrel
