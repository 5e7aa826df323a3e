// Findings of the sanitizers inside third-party libraries that the window
// tests load (never in this project's code): fontconfig keeps its caches
// for the life of the process, as Qt's font database does.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

// Qt and GLib are not built with ThreadSanitizer: the memory traffic of
// Qt's pooled threads and of the GLib main loops they run (synchronised by
// atomics TSan cannot see) looks like races. Suppressed only for calls made
// from inside those libraries.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libglib-2.0.so.0\n";
}
