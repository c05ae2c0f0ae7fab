# Cross build of a Windows console program for 64-bit ARM, with Debian's
# clang, lld and LLVM tools: CLASSIFY_ARCHITECTURE, its name in targets.txt,
# which its preset sets (or the windows build). There is no mingw-w64 runtime
# for this target here, and the program needs none: the Windows headers are
# mingw-w64's, the C++ headers those of its x64 g++ (the program uses only
# their templates), and the one import library is made from the project's
# own list of functions.
include(${CMAKE_CURRENT_LIST_DIR}/targets.cmake)
classify_toolchain_target(windows clang)

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ARM64)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET ${target_triplet})
# The resource compiler of clang's own LLVM: the one the compiler finds
# beside itself, which Debian puts in the PATH only under a versioned name.
execute_process(COMMAND clang++ -print-prog-name=llvm-windres
  OUTPUT_VARIABLE windres OUTPUT_STRIP_TRAILING_WHITESPACE)
find_program(CMAKE_RC_COMPILER NAMES ${windres} llvm-windres REQUIRED)
set(CMAKE_RC_FLAGS_INIT
  "--target=${target_triplet} -I /usr/share/mingw-w64/include")
# The C++ headers of the x64 build's g++, wherever its version puts them.
execute_process(COMMAND x86_64-w64-mingw32-g++ -print-file-name=include
  OUTPUT_VARIABLE mingw_gcc_include OUTPUT_STRIP_TRAILING_WHITESPACE)
set(CLASSIFY_MINGW_CXX ${mingw_gcc_include}/c++)
if(NOT IS_DIRECTORY ${CLASSIFY_MINGW_CXX})
  message(FATAL_ERROR "no C++ headers of x86_64-w64-mingw32-g++ found")
endif()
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
