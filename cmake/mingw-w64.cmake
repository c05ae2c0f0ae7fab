# Cross build of a Windows console program for x86 with mingw-w64's g++. The
# executable is CLASSIFY_ARCHITECTURE, its name in targets.txt, which its
# preset sets (or the windows build for each of its executables); the rest
# is its line there.
include(${CMAKE_CURRENT_LIST_DIR}/targets.cmake)
classify_toolchain_target(windows g++)

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${target_machine})
set(CMAKE_CXX_COMPILER ${target_triplet}-g++)
set(CMAKE_RC_COMPILER ${target_triplet}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${target_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
