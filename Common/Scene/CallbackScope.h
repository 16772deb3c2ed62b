#pragma once

namespace Zobrel {

class Actor;

// Marks an actor as running a callback (a script's Update, input handler,
// notification, ...) while the scope lives. The engine code that called it
// goes on using the actor when the callback returns, so the actor must
// outlive the call: a deletion that would free it, directly or with an
// ancestor, is put off to the kill list (DeleteAfterCallbacks).
class CallbackScope {
public:
    explicit CallbackScope(const Actor* actor);
    ~CallbackScope();
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;

    // Whether the actor or one of its descendants is running a callback.
    static bool IsBusy(const Actor* subtree);
};

// Deletes the actor at once, unless it or a descendant is running a
// callback: then it leaves its parent's children now and is deleted with the
// other killed actors after the frame's update.
void DeleteAfterCallbacks(Actor* actor);

} // namespace Zobrel
