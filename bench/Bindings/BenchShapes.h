#pragma once

// One graphic-like class in two bindings: an engine object bound through the
// package's conventions, and a plain class of the same shape bound by stock
// tolua++. Scripts do the same three things with each.

#include "Bindings/MemberValues.h"
#include "Common/Core/Vector2.h"
#include "Common/Objects/Collection.h"
#include "Common/Objects/Object.h"

#include <vector>

namespace Zobrel {

class BenchGraphic;

class BenchCollection : public Collection<BenchCollection, Object> {
public:
    explicit BenchCollection(BenchGraphic* owner)
        : Collection(false)
        , owner(owner)
    {
    }
    BenchGraphic* owner;
};

class BenchGraphic : public RTTIClass<BenchGraphic, Object> {
public:
    BenchGraphic()
        : actors(this)
    {
    }
    void SetPosition(const Vector2& value) { position = value; }
    bool IsAlive() const { return alive; }

    Vector2 position;
    bool alive = true;
    BenchCollection actors;
};

inline Object* OwnerOf(const BenchCollection* collection) { return collection->owner; }
inline BenchCollection* GetActors(BenchGraphic* self) { return &self->actors; }

} // namespace Zobrel

template <>
inline constexpr const char* Zobrel::RegisteredClassName<Zobrel::BenchGraphic> = "Zobrel::BenchGraphic";

namespace BenchPlain {

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;
};

class Graphic;

class Collection {
public:
    Graphic* Get(unsigned index) const { return index < items.size() ? items[index] : nullptr; }
    std::vector<Graphic*> items;
};

class Graphic {
public:
    void SetPosition(const Vector2& value) { position = value; }
    bool IsAlive() const { return alive; }

    Vector2 position;
    bool alive = true;
    Collection children;
    Collection* actors = &children;
};

} // namespace BenchPlain
