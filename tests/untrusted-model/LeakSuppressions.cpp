// LeakSanitizer runs over these tests. fontconfig keeps its configuration
// for the life of the process (the text sources look their fonts up
// through it) and frees it never: that is no leak of ours.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
