# The Windows build: the three executables, each cross-built in a folder of
# this build with its own toolchain, then tested under Wine and packaged into
# one zip. Nothing of it is a Linux program.
include(ExternalProject)

# Each executable: the folder it is built in (and has in the zip), its
# toolchain, and the tool that strips it for the zip.
set(CLASSIFY_WINDOWS_BUILDS
  "win32 mingw-w64-i686 i686-w64-mingw32-strip"
  "win64 mingw-w64-x86_64 x86_64-w64-mingw32-strip"
  "arm64 clang-aarch64-w64-mingw32 llvm-strip")
foreach(build IN LISTS CLASSIFY_WINDOWS_BUILDS)
  separate_arguments(build)
  list(GET build 0 folder)
  list(GET build 1 toolchain)
  ExternalProject_Add(${folder}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/${folder}
    CMAKE_ARGS
      -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/${toolchain}.cmake
      -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")
endforeach()

# The Wines in QEMU that run the 32-bit x86 and the ARM executables; made by
# scripts/wine32.sh and scripts/wine-arm64.sh, which need root for their
# packages.
set(CLASSIFY_WINE32 ${CMAKE_BINARY_DIR}/wine32/run CACHE FILEPATH
  "The runner scripts/wine32.sh made")
set(CLASSIFY_WINE_ARM64 ${CMAKE_BINARY_DIR}/wine-arm64/run CACHE FILEPATH
  "The runner scripts/wine-arm64.sh made")

enable_testing()
add_subdirectory(tests)

# The zip: one top folder with stripped copies of the executables (the built
# ones keep their symbols for the tests), the licence, a README for Windows
# users in their line ends, and the translated messages file.
set(top classify-${PROJECT_VERSION})
file(READ packaging/README-windows.txt readme)
string(CONFIGURE "${readme}" readme @ONLY)
string(REPLACE "\n" "\r\n" readme "${readme}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/README.txt "${readme}")
foreach(build IN LISTS CLASSIFY_WINDOWS_BUILDS)
  separate_arguments(build)
  list(GET build 0 folder)
  list(GET build 2 strip)
  install(CODE "file(MAKE_DIRECTORY \"\${CMAKE_INSTALL_PREFIX}/${top}/${folder}\")
    execute_process(COMMAND ${strip} -o
      \"\${CMAKE_INSTALL_PREFIX}/${top}/${folder}/classify.exe\"
      \"${CMAKE_BINARY_DIR}/${folder}/classify.exe\"
      COMMAND_ERROR_IS_FATAL ANY)")
endforeach()
install(CODE "include(${PROJECT_SOURCE_DIR}/cmake/authenticode.cmake)")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt LICENSE DESTINATION ${top})
install(FILES examples/uk/classify.messages DESTINATION ${top}/examples/uk)

include(cmake/package_description.cmake)
set(CPACK_GENERATOR ZIP)
set(CPACK_SYSTEM_NAME windows)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)
