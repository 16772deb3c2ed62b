#pragma once

namespace Zobrel::wxWidgets {

// SIGTERM (a desktop session's logout), SIGINT (Ctrl-C) and SIGHUP (a closed
// terminal) end the game the way its window's close button does: the
// listener's OnClose runs on the main thread, then the application ends and
// shuts down normally with exit status 0, so what the game saves at exit is
// kept. Any further one of these signals ends the process at once, also when
// the game hangs on its way out.
class QuitSignals {
public:
    // The program's first step: a quit signal that comes before the game can
    // hear it is kept until Install hands it on (or ReleaseEarly ends the run
    // with status 0), instead of killing the program half-started.
    static void CatchEarly();

    // Needs the wxWidgets application object; call it before the game starts.
    static void Install();

    // For runs without a game (the screen saver's preview and options): the
    // signals get back what they did before CatchEarly. True when one came
    // already.
    static bool ReleaseEarly();

private:
    static void CloseTheGame(int signal);
};

} // namespace Zobrel::wxWidgets
