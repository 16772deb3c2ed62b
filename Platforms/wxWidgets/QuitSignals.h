#pragma once

namespace Zobrel::wxWidgets {

// SIGTERM (a desktop session's logout), SIGINT (Ctrl-C) and SIGHUP (a closed
// terminal) end the game the way its window's close button does: the
// listener's OnClose runs on the main thread, then the application ends and
// shuts down normally with exit status 0, so what the game saves at exit is
// kept. Any further one of these signals ends the process at once, also when
// the game hangs on its way out. A signal that was ignored when the program
// started (nohup, a shell's background job) stays ignored in every run.
class QuitSignals {
public:
    // The program's first step: a quit signal that comes before the game can
    // hear it is kept until Install hands it on (or ReleaseEarly ends the run
    // with status 0), instead of killing the program half-started.
    static void CatchEarly();

    // Until then, from CatchEarly on, nothing of the game exists and the
    // toolkit may wait on a display that never answers: a quit signal ends
    // the run at once, as a finished one. Call it once the toolkit started.
    static void ToolkitStarted();

    // Needs the wxWidgets application object; call it before the game starts.
    // `beforeHandOver` runs once the handlers are in place, right before a
    // kept signal is handed on: a test lands a signal in that moment.
    static void Install(void (*beforeHandOver)() = nullptr);

    // For runs without a game (the screen saver's preview and options): the
    // signals get back what they did before CatchEarly. True when one came
    // already.
    static bool ReleaseEarly();

    // Whether `signal`, a quit signal, was ignored when the program started.
    static bool WasIgnoredAtStart(int signal);

private:
    static void ChainToEventLoop();
    static void CloseTheGame(int signal);
};

} // namespace Zobrel::wxWidgets
