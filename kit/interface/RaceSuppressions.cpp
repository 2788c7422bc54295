// cairo hands freed clips, paths and patterns from one thread to the next through pools it
// guards with atomic instructions of its own. cairo is not built for the race detector,
// which therefore sees only the plain reads and writes of the memory passing between bands
// that draw at once, and would blame every banded replay for them.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define STIPPLE_RACE_DETECTOR 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define STIPPLE_RACE_DETECTOR 1
#endif

#ifdef STIPPLE_RACE_DETECTOR
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libcairo.so\n";
}
#endif
