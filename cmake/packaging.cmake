# Install rules and the Debian package of the Linux program: the program, its
# manual page, the licence and the changelog.
include(GNUInstallDirs)
install(TARGETS classify RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(WIN32)
  return()
endif()

# The licence in Debian's machine-readable form, and the changelog.
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog > ${changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog VERBATIM)
add_custom_target(changelog ALL DEPENDS ${changelog})
add_dependencies(classify changelog)
install(FILES ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Manual pages are installed compressed. Built with the program, so that
# installing works after building it.
set(manual ${CMAKE_CURRENT_BINARY_DIR}/classify.1.gz)
add_custom_command(OUTPUT ${manual}
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/doc/classify.1 > ${manual}
  DEPENDS ${PROJECT_SOURCE_DIR}/doc/classify.1 VERBATIM)
add_custom_target(manual ALL DEPENDS ${manual})
add_dependencies(classify manual)
install(FILES ${manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# lintian takes a position-independent program that needs no shared library
# for a library (Debian 14's for a statically linked one), or a statically
# linked one for a mistake: here either is deliberate, for a start-up
# several times faster (bench/README.md).
if(CLASSIFY_FREESTANDING AND processor_load STREQUAL "pie")
  set(lintian_tags shared-library-lacks-prerequisites statically-linked-binary)
elseif(CLASSIFY_FREESTANDING OR CLASSIFY_STATIC)
  set(lintian_tags statically-linked-binary)
endif()
if(DEFINED lintian_tags)
  set(overrides "# Needs no C library, or links it statically: it starts faster.\n")
  foreach(tag IN LISTS lintian_tags)
    string(APPEND overrides "classify: ${tag} [usr/bin/classify]\n")
  endforeach()
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/lintian-overrides "${overrides}")
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME classify)
endif()

include(cmake/package_description.cmake)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Debian's name for the processor the program is built for, from its line
# in the list of processors (elsewhere, dpkg's name for this machine's).
if(DEFINED processor_debian)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${processor_debian})
endif()
if(NOT CLASSIFY_STATIC AND NOT CLASSIFY_FREESTANDING)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
