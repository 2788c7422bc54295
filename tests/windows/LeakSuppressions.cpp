// fontconfig leaks a few blocks while it parses its configuration files, once per process,
// whoever asks for a font first. That is not ours to fix; LeakSanitizer reads this list at
// start-up.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
