#pragma once

namespace Zobrel {

class IArchive;
class OArchive;

// The type-independent view of a key track: frames, attribute words and the
// archive form, without the values. Keys are numbered 0..count-1 in ascending
// frame order. Indexes outside that range are fatal "Index out of bounds".
class KeySequence {
public:
    virtual int GetLastFrameNumber() const = 0;
    virtual unsigned GetKeyCount() const = 0;
    virtual void RemoveKey(int index) = 0;
    virtual bool FindKey(int frame, int& index) const = 0;
    virtual bool FindKeyAtOrBefore(int frame, int& index) const = 0;
    virtual int GetFrameNumber(int index) const = 0;
    virtual unsigned GetAttributes(int index) const = 0;
    virtual void Read(IArchive& archive) = 0;
    virtual void Write(OArchive& archive) const = 0;

protected:
    // Sequences live inside their animators; nothing deletes one through here.
    ~KeySequence() = default;
};

} // namespace Zobrel
