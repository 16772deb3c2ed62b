#pragma once

#include "Common/Objects/PropertyRegistration.h"
#include "Common/Scene/Graphic.h"
#include "Common/Scene/Marker.h"

#include <string>

namespace InputTesting {

// Stands in for the actor library's image: the cursor manager knows an image
// by its registered name and its "TexturePath" property only.
class StandInImage : public Zobrel::RTTIClass<StandInImage, Zobrel::Graphic> {
public:
    static void RegisterProperties()
    {
        Zobrel::RegisterProperty<StandInImage, std::string>("TexturePath", &StandInImage::GetTexturePath,
                                                            &StandInImage::SetTexturePath);
    }
    std::string GetTexturePath() const { return texturePath; }
    void SetTexturePath(std::string path) { texturePath = std::move(path); }

private:
    std::string texturePath;
};

inline void AddMarker(Zobrel::Actor& actor, const std::string& name, int frame,
                      Zobrel::MarkerCommand command = Zobrel::MARKER_PLAY, const std::string& other = "")
{
    auto* marker = new Zobrel::Marker();
    marker->SetName(name);
    marker->SetFrame(frame);
    marker->SetCommand(command);
    marker->SetOtherMarkerName(other);
    actor.GetMarkers().Add(marker);
}

// A cursor graphic that loops over frames 0..9 from "Loop" and stops 5
// frames (250 ms) after "FadeOut". With an image it carries a 32 x 16
// "SystemCursor" image pivoted at (0.25, 0.5) and a drawn "StandardCursor".
inline Zobrel::Graphic* MakeCursor(const std::string& name, bool withImage = true, bool withFadeOut = true)
{
    auto* cursor = new Zobrel::Graphic();
    cursor->SetName(name);
    cursor->SetCompound(true);
    AddMarker(*cursor, "Loop", 0);
    AddMarker(*cursor, "LoopEnd", 10, Zobrel::MARKER_GOTO, "Loop");
    if (withFadeOut) {
        AddMarker(*cursor, "FadeOut", 20);
        AddMarker(*cursor, "End", 25, Zobrel::MARKER_STOP);
    }
    if (withImage) {
        auto* image = new StandInImage();
        image->SetName("SystemCursor");
        image->SetTexturePath("Cursors/" + name + ".png");
        image->SetSize({ 32, 16 });
        image->SetPivot({ 0.25f, 0.5f });
        cursor->GetActors().Add(image);
        auto* standard = new Zobrel::Graphic();
        standard->SetName("StandardCursor");
        cursor->GetActors().Add(standard);
    }
    return cursor;
}

} // namespace InputTesting

template <>
inline constexpr const char* Zobrel::RegisteredClassName<InputTesting::StandInImage> = "Zobrel::Image";
