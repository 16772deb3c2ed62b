#pragma once

#include "Common/Core/EaseParameters.h"
#include "Common/Objects/Object.h"
#include "Common/Scene/SceneEnumerations.h"

#include <string>

namespace Zobrel {

class MarkerCollection;

// A named point on an actor's timeline, at a whole frame, with the command
// the timeline carries out when it reaches it.
class Marker : public RTTIClass<Marker, Object> {
public:
    Marker() = default;
    // Copies everything but the owner: the copy belongs to no collection yet.
    Marker(const Marker& other);

    static void RegisterProperties();

    Marker* Clone() const { return new Marker(*this); }

    MarkerCollection* GetOwner() const { return owner; }
    void SetOwner(MarkerCollection* collection) { owner = collection; }

    std::string GetName() const { return name; }
    void SetName(std::string value) { name = std::move(value); }
    const std::string& GetNameRef() const { return name; }
    int GetFrame() const { return frame; }
    void SetFrame(int value) { frame = value; }
    bool GetEaseInterpolation() const { return easeInterpolation; }
    void SetEaseInterpolation(bool value) { easeInterpolation = value; }
    MarkerCommand GetCommand() const { return command; }
    void SetCommand(MarkerCommand value) { command = value; }
    std::string GetOtherMarkerName() const { return otherMarkerName; }
    void SetOtherMarkerName(std::string value) { otherMarkerName = std::move(value); }
    EaseParameters GetEaseParameters() const { return easeParameters; }
    void SetEaseParameters(EaseParameters value) { easeParameters = value; }

private:
    MarkerCollection* owner = nullptr;
    EaseParameters easeParameters;
    bool easeInterpolation = false;
    MarkerCommand command = MARKER_PLAY;
    std::string otherMarkerName;
    int frame = 0;
    std::string name;
};

template <>
inline constexpr const char* RegisteredClassName<Marker> = "Zobrel::Marker";

} // namespace Zobrel
