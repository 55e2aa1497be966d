// Settings of the sanitizers, compiled into every test executable. The runtimes ask for them
// at start-up; in a build without sanitizers nothing calls them. An environment variable
// (ASAN_OPTIONS, ...) given by whoever runs a test still adds to or overrides these.

extern "C"
{
// Stop at the first report, so a fault fails its test instead of scrolling past. Leaks are
// checked at exit.
const char* __asan_default_options()
{
    return "halt_on_error=1:detect_leaks=1";
}

const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1:suppressions=" OVELIN_SANITIZER_SUPPRESSIONS_DIR "/ubsan.supp";
}

// Memory the system libraries keep until the process ends (font configuration, the X
// connection, the sound system, the TLS library's tables): not ours to free.
const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n"
           "leak:libfreetype\n"
           "leak:libX11\n"
           "leak:libxcb\n"
           "leak:libasound\n"
           "leak:libjack\n"
           "leak:libcurl\n"
           "leak:libcrypto\n"
           "leak:libssl\n"
           "leak:libgnutls\n"
           "leak:libglib\n"
           "leak:libdbus\n"
           // JUCE 7 deletes a delayed call only when it runs: one still pending when a test's
           // message loop stops (a hint's timeout, for example) stays allocated at exit.
           "leak:juce::Timer::callAfterDelay\n";
}
}
