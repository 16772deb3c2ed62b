/*
 * Lists the actor classes that start-up registration passes to RegisterClasses, in three template
 * calls grouped by kind: plain graphics and skinned controls, actors built from points, and
 * skeleton and page effects. The only state involved is whatever RegisterClasses keeps.
 */
#include "Common/Actors/ActorClasses.h"

#include "Common/Actors/Button.h"
#include "Common/Actors/Edit.h"
#include "Common/Actors/FolderBegin.h"
#include "Common/Actors/FolderEnd.h"
#include "Common/Actors/Image.h"
#include "Common/Actors/NineGrid.h"
#include "Common/Actors/DistortionMesh.h"
#include "Common/Actors/Gear.h"
#include "Common/Actors/MeshPoint.h"
#include "Common/Actors/PointObject.h"
#include "Common/Actors/Spline.h"
#include "Common/Actors/SplinePoint.h"
#include "Common/Actors/Slider.h"
#include "Common/Actors/Sticker.h"
#include "Common/Actors/Text.h"
#include "Common/Actors/TextPresenter.h"
#include "Common/Actors/Visual.h"

#include "Common/Actors/Bone.h"
#include "Common/Actors/MaskedEffect.h"
#include "Common/Actors/TurnablePage.h"

namespace Zobrel {

void RegisterActorClasses()
{
    // SkinnedControl is listed beside Button, which derives from it.
    RegisterClasses<Image, NineGrid, Text, TextPresenter, Sticker, FolderBegin, FolderEnd, Visual, SkinnedControl,
        Button, Edit, Slider>();
    // Points and the actors built from them.
    RegisterClasses<PointObject, Spline, SplinePoint, Gear, MeshPoint, DistortionMesh>();
    // Skeleton and page effects.
    RegisterClasses<Bone, MaskedEffect, TurnablePage>();
}

} // namespace Zobrel
