#include <cstdlib>

// libstdc++'s own handler names the exception's type on stderr, and to spell
// that name it links the whole demangler (some 45 KB) into each program.
// The window has no stderr to write to, and the command line catches every
// exception it can explain before it gets here, so ending is all that is
// left to do. Being defined here, the library's handler is never linked.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }  // NOLINT(bugprone-reserved-identifier)
}  // namespace __gnu_cxx
