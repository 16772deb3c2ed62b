// Run-time options of the sanitized build (VANDRIL_SANITIZE), built into every
// test program, so that a test program run by hand or by ctest's discovery
// behaves as it does under tools/test. ASAN_OPTIONS, UBSAN_OPTIONS and
// LSAN_OPTIONS in the environment still override them.

extern "C" {

// Any finding ends the program, so the test that caused it fails.
const char* __asan_default_options()
{
    return "halt_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1";
}

const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}

// The OpenGL driver and GTK keep memory until the process ends; only their
// own allocations are suppressed, never the engine's.
const char* __lsan_default_options()
{
    return "suppressions=" VANDRIL_LEAK_SUPPRESSIONS ":print_suppressions=0";
}

} // extern "C"

// The OpenGL driver is loaded and unloaded at run time; once unloaded, the
// allocations it leaked can no longer be traced to it, and no suppression
// can name them. Kept loaded, they are reported under the driver's name.
extern "C" int dlclose(void*)
{
    return 0;
}
