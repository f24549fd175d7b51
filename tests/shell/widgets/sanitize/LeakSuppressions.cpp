// LeakSanitizer runs over these tests. The display connection brings the
// session bus and fontconfig along, which keep allocations for the life of
// the process and never free them: no leak of ours.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libdbus-1.so\nleak:libfontconfig.so\n";
}
