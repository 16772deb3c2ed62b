#pragma once

#include <cstdint>

namespace Zobrel {

class Actor;

// Holds back what a change of the tree tells the actors it moves (their
// parent or their base path changed) until the change is whole. Those
// notifications run scripts, which may change the same collections again,
// delete the actors or collections involved, or raise an error; a collection
// in the middle of an operation survives none of that. Each operation that
// adds or drops actors opens a batch; the outermost one delivers what was
// held when it finishes, once every collection is consistent. With no batch
// open, an actor hears at once.
class TreeChangeBatch {
public:
    enum Change : uint8_t {
        PARENT_CHANGED = 1,
        BASE_PATH_CHANGED = 2,
    };

    TreeChangeBatch();
    // Unwound by an error, or left without Finish (destructors, which must
    // not run scripts): the outermost batch drops what it still held.
    ~TreeChangeBatch();
    TreeChangeBatch(const TreeChangeBatch&) = delete;
    TreeChangeBatch& operator=(const TreeChangeBatch&) = delete;

    // Delivers what was held, if this is the outermost batch. It is the
    // operation's last use of its collection: a notification may delete it.
    void Finish();

    static void Notify(Actor* actor, Change change);
    // An actor being destroyed hears nothing more; null: no actor does.
    static void Forget(const Actor* actor);
};

} // namespace Zobrel
