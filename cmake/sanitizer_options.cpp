// Built into every program of a BRELKIN_SANITIZE build: the sanitizers'
// defaults, which the environment can still override.
extern "C" {

const char* __asan_default_options() { return "detect_leaks=1:detect_stack_use_after_return=1"; }

const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

// D-Bus keeps memory for the life of the process, Qt's own connection's
// included; it is not ours to free.
const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

}
