#pragma once

#include "Common/Animation/TypedKeySequence.h"
#include "Common/Objects/ValueArchiving.h"

#include <string>
#include <utility>
#include <vector>

namespace Zobrel {

// One field holding an inline collection with one item per key: valueAt(i)
// gives item i.
template <typename ValueAt>
void WriteKeyField(OArchive& archive, const std::string& name, int count, ValueAt valueAt)
{
    archive.BeginField(name);
    archive.BeginCollection(false);
    for (int i = 0; i < count; ++i) {
        archive.BeginItem();
        WriteValue(archive, valueAt(i));
        archive.EndItem();
    }
    archive.EndCollection();
    archive.EndField();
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
    const int count = static_cast<int>(data->GetKeyCount());
    WriteKeyField(archive, "Frames", count, [this](int i) { return data->GetFrameNumber(i); });
    WriteKeyField(archive, "Attributes", count, [this](int i) { return data->GetAttributes(i); });
    WriteKeyField(archive, "Keys", count, [this](int i) -> decltype(auto) { return data->GetValue(i); });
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
        archive.FailHere(__FILE__, __LINE__,
            "Zobrel::KeySequence: the archive's frames, attributes and values differ in count");

    for (size_t i = 0; i < frames.size(); ++i)
        SetKey(frames[i], values[i], attributes[i]);
}

} // namespace Zobrel
