// The sanitizers' options of a test executable (ASAN_OPTIONS and
// UBSAN_OPTIONS given by hand still override them): the first report ends the
// test. Leaks are looked for only where the engine does not run, since
// Chromium keeps allocations alive to the end of the process by design.
extern "C" const char* __asan_default_options() {
#ifdef TARNWICK_STARTS_ENGINE
  return "halt_on_error=1:detect_leaks=0:detect_stack_use_after_return=1";
#else
  return "halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1";
#endif
}

extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }
