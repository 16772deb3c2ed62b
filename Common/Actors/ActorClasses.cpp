#include "Common/Actors/ActorClasses.h"

#include "Common/Actors/Button.h"
#include "Common/Actors/Edit.h"
#include "Common/Actors/FolderBegin.h"
#include "Common/Actors/FolderEnd.h"
#include "Common/Actors/Image.h"
#include "Common/Actors/ModelView.h"
#include "Common/Actors/NineGrid.h"
#include "Common/Actors/Slider.h"
#include "Common/Actors/Sticker.h"
#include "Common/Actors/Text.h"
#include "Common/Actors/TextPresenter.h"
#include "Common/Actors/Visual.h"

namespace Zobrel {

void RegisterActorClasses()
{
    RegisterClasses<Image, NineGrid, Text, TextPresenter, Sticker, FolderBegin, FolderEnd, Visual, SkinnedControl,
        Button, Edit, Slider>();
    RegisterClasses<ModelView>();
}

} // namespace Zobrel
