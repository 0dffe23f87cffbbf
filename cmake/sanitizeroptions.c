/* The sanitizers' defaults of the programs and tests built with them (TANDREL_SANITIZE);
 * ASAN_OPTIONS from the environment comes after them and may override them.
 *
 * intercept_tls_get_addr=0: the runtime of GCC 12 takes a library's thread-local block that
 * malloc placed 16 bytes past a page boundary for the header of glibc 2.19 and before, and
 * reads a wild range from it; the leak check at exit then crashes ("Tracer caught signal 11")
 * in a process that ran fine, at random. Without the interception the leak check still scans
 * every thread's stack, registers and static thread-local storage. */
const char* __asan_default_options(void);

const char* __asan_default_options(void) {
    return "intercept_tls_get_addr=0";
}
