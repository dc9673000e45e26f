#include "platform/alsa_quiet.h"

#include <dlfcn.h>

namespace {

// The library's types: snd_lib_error_handler_t and snd_lib_error_set_handler.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err,
                                  const char* fmt, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler);

struct AlsaLibrary {
  bool looked = false;
  void* handle = nullptr;  // kept loaded: the handler lives in the library
  AlsaSetErrorHandler set_error_handler = nullptr;
};

AlsaLibrary& alsa() {
  static AlsaLibrary a;
  return a;
}

void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

AlsaSetErrorHandler set_error_handler() {
  AlsaLibrary& a = alsa();
  if (!a.looked) {
    a.looked = true;
    a.handle = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (a.handle)
      a.set_error_handler =
          reinterpret_cast<AlsaSetErrorHandler>(dlsym(a.handle, "snd_lib_error_set_handler"));
  }
  return a.set_error_handler;
}

}  // namespace

bool alsa_errors_quiet() {
  AlsaSetErrorHandler set = set_error_handler();
  return set && set(ignore_alsa_error) == 0;
}

void alsa_errors_restore() {
  // No handler is the library's own one, which prints.
  if (AlsaSetErrorHandler set = set_error_handler()) set(nullptr);
}
