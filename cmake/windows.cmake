# The Windows build: both executables, each cross-built in a folder of this
# build with its mingw-w64 toolchain, then tested under Wine and packaged
# into one zip. Nothing of it is a Linux program.
include(ExternalProject)
set(CLASSIFY_WIN32_EXE ${CMAKE_BINARY_DIR}/win32/classify.exe)
set(CLASSIFY_WIN64_EXE ${CMAKE_BINARY_DIR}/win64/classify.exe)
foreach(target IN ITEMS win32 win64)
  if(target STREQUAL "win32")
    set(toolchain mingw-w64-i686)
  else()
    set(toolchain mingw-w64-x86_64)
  endif()
  ExternalProject_Add(${target}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/${target}
    CMAKE_ARGS
      -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/${toolchain}.cmake
      -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")
endforeach()

# The 32-bit Wine in QEMU that runs the 32-bit executable; made by
# scripts/wine32.sh, which needs root for its packages.
set(CLASSIFY_WINE32 ${CMAKE_BINARY_DIR}/wine32/run CACHE FILEPATH
  "The runner scripts/wine32.sh made")

enable_testing()
add_subdirectory(tests)

# The zip: one top folder with stripped copies of both executables (the
# built ones keep their symbols for the tests), the licence, a README for
# Windows users in their line ends, and the translated messages file.
set(top classify-${PROJECT_VERSION})
file(READ packaging/README-windows.txt readme)
string(CONFIGURE "${readme}" readme @ONLY)
string(REPLACE "\n" "\r\n" readme "${readme}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/README.txt "${readme}")
foreach(target IN ITEMS win32 win64)
  if(target STREQUAL "win32")
    set(strip i686-w64-mingw32-strip)
    set(exe ${CLASSIFY_WIN32_EXE})
  else()
    set(strip x86_64-w64-mingw32-strip)
    set(exe ${CLASSIFY_WIN64_EXE})
  endif()
  install(CODE "file(MAKE_DIRECTORY \"\${CMAKE_INSTALL_PREFIX}/${top}/${target}\")
    execute_process(COMMAND ${strip} -o
      \"\${CMAKE_INSTALL_PREFIX}/${top}/${target}/classify.exe\"
      \"${exe}\"
      COMMAND_ERROR_IS_FATAL ANY)")
endforeach()
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt LICENSE DESTINATION ${top})
install(FILES examples/uk/classify.messages DESTINATION ${top}/examples/uk)

include(cmake/package_description.cmake)
set(CPACK_GENERATOR ZIP)
set(CPACK_SYSTEM_NAME windows)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)
