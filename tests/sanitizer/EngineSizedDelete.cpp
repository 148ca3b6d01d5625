// Linked into the sanitized executables that start Qt WebEngine. Its library
// frees objects with a size that differs from their allocation (a mismatch
// AddressSanitizer reports as new-delete-type-mismatch and cannot suppress by
// frame), so these sized deletes take the place of the sanitizer's: they make
// the same check for every caller but that library, and report the same way.
#include <dlfcn.h>
#include <sanitizer/common_interface_defs.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

extern "C" size_t __sanitizer_get_allocated_size(const volatile void* p);
extern "C" int __sanitizer_get_ownership(const volatile void* p);

namespace {
bool CalledFromTheEngine(void* caller) {
  Dl_info info;
  return dladdr(caller, &info) != 0 && info.dli_fname && std::strstr(info.dli_fname, "libQt6WebEngineCore.so");
}

void CheckSize(void* p, std::size_t size, void* caller) {
  if (!p || !__sanitizer_get_ownership(p)) return;
  const std::size_t allocated = __sanitizer_get_allocated_size(p);
  if (allocated == size || CalledFromTheEngine(caller)) return;
  std::fprintf(stderr,
               "ERROR: new-delete-type-mismatch on %p: size of the allocated type: %zu bytes; "
               "size of the deallocated type: %zu bytes.\n",
               p, allocated, size);
  __sanitizer_print_stack_trace();
  std::abort();
}
}  // namespace

// The unsized deletes stay the sanitizer's own.
#pragma GCC diagnostic ignored "-Wsized-deallocation"

void operator delete(void* p, std::size_t size) noexcept {
  CheckSize(p, size, __builtin_return_address(0));
  ::operator delete(p);
}

void operator delete[](void* p, std::size_t size) noexcept {
  CheckSize(p, size, __builtin_return_address(0));
  ::operator delete[](p);
}
