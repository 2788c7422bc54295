// fontconfig loses a few bytes while it parses its configuration, once per process; the
// leak checker of sanitized builds would blame every program that draws text for it.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STIPPLE_LEAK_CHECKER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define STIPPLE_LEAK_CHECKER 1
#endif

#ifdef STIPPLE_LEAK_CHECKER
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
#endif
