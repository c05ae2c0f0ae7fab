// How a Windows program's first function is declared. The process starts
// there with no runtime before it: on x86 the stack may then be less aligned
// than the compiler assumes, so the function realigns it; 64-bit ARM keeps
// its stack aligned at all times.
#pragma once

#if defined(__i386__) || defined(__x86_64__)
#define CLASSIFY_ENTRY_POINT \
  extern "C" __attribute__((force_align_arg_pointer)) void
#else
#define CLASSIFY_ENTRY_POINT extern "C" void
#endif
