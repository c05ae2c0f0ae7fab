# The Windows build: the three executables, each cross-built in a folder of
# this build with its own toolchain, then tested under Wine and packaged into
# one zip. Nothing of it is a Linux program.
include(ExternalProject)
include(cmake/targets.cmake)

# Each executable of targets.txt, by its name: the folder it is built in
# (and has in the zip), and its toolchain, by its compiler.
classify_target_field(windows preset CLASSIFY_WINDOWS_TARGETS)
foreach(name IN LISTS CLASSIFY_WINDOWS_TARGETS)
  classify_target(windows preset ${name} target)
  if(target_compiler STREQUAL "clang")
    set(toolchain windows-arm64)
  else()
    set(toolchain mingw-w64)
  endif()
  # CMake keeps a build's first toolchain: a folder configured with another
  # (an older tree's) is made afresh.
  file(GLOB systems ${CMAKE_BINARY_DIR}/${name}/CMakeFiles/*/CMakeSystem.cmake)
  foreach(system IN LISTS systems)
    file(STRINGS ${system} configured REGEX "^include")
    if(NOT configured MATCHES "/cmake/${toolchain}[.]cmake")
      file(REMOVE_RECURSE ${CMAKE_BINARY_DIR}/${name}
        ${CMAKE_BINARY_DIR}/${name}-prefix)
    endif()
  endforeach()
  ExternalProject_Add(${name}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/${name}
    CMAKE_ARGS
      -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/${toolchain}.cmake
      -DCLASSIFY_ARCHITECTURE=${name}
      -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")
endforeach()

# The folders of the Wine kits that run the executables, by name, which
# scripts/wine-kit.sh makes (it needs root for its packages): for win32 and
# winarm64 the Wines in QEMU, for win64 the x64 Wine where the host has none.
foreach(name IN LISTS CLASSIFY_WINDOWS_TARGETS)
  set(CLASSIFY_WINE_KIT_${name} ${CMAKE_BINARY_DIR}/wine-${name})
endforeach()

enable_testing()
add_subdirectory(tests)

# The zip: one top folder with the stripped copies of the executables that
# their builds make, the licence, a README for Windows users in their line
# ends, and the translated messages file.
set(top classify-${CLASSIFY_VERSION})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  packaging/README-windows.txt)
file(READ packaging/README-windows.txt readme)
string(CONFIGURE "${readme}" readme @ONLY)
string(REPLACE "\n" "\r\n" readme "${readme}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/README.txt "${readme}")
foreach(name IN LISTS CLASSIFY_WINDOWS_TARGETS)
  install(PROGRAMS ${CMAKE_BINARY_DIR}/${name}/stripped/classify.exe
    DESTINATION ${top}/${name})
endforeach()
install(CODE "include(${PROJECT_SOURCE_DIR}/cmake/authenticode.cmake)")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt LICENSE DESTINATION ${top})
install(FILES examples/uk/classify.messages DESTINATION ${top}/examples/uk)

include(cmake/package_description.cmake)
set(CPACK_GENERATOR ZIP)
set(CPACK_SYSTEM_NAME windows)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)
