# Cross build of the Windows console program for 64-bit ARM, with Debian's
# clang, lld and LLVM tools. There is no mingw-w64 runtime for this target
# here, and the program needs none: the Windows headers are mingw-w64's, the
# C++ headers those of its g++ (the program uses only their templates), and
# the one import library is made from the project's own list of functions.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ARM64)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET aarch64-w64-mingw32)
# Debian's llvm package names no llvm-windres without its version.
find_program(CMAKE_RC_COMPILER NAMES llvm-windres llvm-windres-14 REQUIRED)
set(CMAKE_RC_FLAGS_INIT
  "--target=aarch64-w64-mingw32 -I /usr/share/mingw-w64/include")
set(CLASSIFY_MINGW_CXX /usr/lib/gcc/x86_64-w64-mingw32/12-win32/include/c++)
set(CMAKE_CXX_FLAGS_INIT "-nostdinc++ -isystem ${CLASSIFY_MINGW_CXX} \
-isystem ${CLASSIFY_MINGW_CXX}/x86_64-w64-mingw32 \
-isystem /usr/share/mingw-w64/include")
# The C++ flags reach the link too, where -nostdinc++ has nothing to do.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -Wno-unused-command-line-argument")
# Nothing to link a test program against: the compiler is checked by
# compiling alone. And none of the libraries CMake links by default.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_CXX_STANDARD_LIBRARIES "" CACHE STRING "" FORCE)
set(CMAKE_DLLTOOL llvm-dlltool)
