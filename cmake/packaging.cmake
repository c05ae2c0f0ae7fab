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
# linked one for a mistake: here either is deliberate, for a faster
# start-up (bench/README.md).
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

# The RPM, from the same install rules, named as rpmbuild names it, for the
# processor as rpm names it. Over the C library, rpm finds what the program
# needs; without it, the program needs nothing, and dnf would refuse a
# package that asked for the loader's features (rtld(GNU_HASH)).
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_PACKAGE_LICENSE ${CLASSIFY_LICENSE})
set(CPACK_RPM_PACKAGE_GROUP "Applications/System")
if(DEFINED processor_rpm)
  set(CPACK_RPM_PACKAGE_ARCHITECTURE ${processor_rpm})
endif()
if(CLASSIFY_STATIC OR CLASSIFY_FREESTANDING)
  set(CPACK_RPM_PACKAGE_AUTOREQPROV OFF)
endif()
# The licence is marked as one; lintian's overrides are Debian's alone.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_RPM_USER_FILELIST
  "%license /usr/${CMAKE_INSTALL_DOCDIR}/copyright"
  "%exclude /usr/${CMAKE_INSTALL_DATADIR}/lintian")
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
  /usr/${CMAKE_INSTALL_DATADIR}/lintian
  /usr/${CMAKE_INSTALL_DATADIR}/lintian/overrides
  /usr/${CMAKE_INSTALL_MANDIR} /usr/${CMAKE_INSTALL_MANDIR}/man1)
set(CPACK_PACKAGE_RELOCATABLE OFF)
set(CPACK_RPM_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
# rpm 6 (Debian 14's) writes packages of its own new format unless told
# otherwise, which the rpm of the systems in use cannot read: the package
# is of the format every rpm since 4.0 reads.
# The same bytes from the same commit: every time is SOURCE_DATE_EPOCH, the
# build host a name of the project's, and no separate debugging package or
# build-id links, which the program's stripped file does not need. After
# the install, every file takes the commit's time, as the Debian package's
# do (rpm would only bring later ones back to it), and nothing else is
# done: the program is stripped by its own build's strip as CPack stages
# it, where rpm's own passes would take the host's tools to another
# processor's program.
set(CPACK_RPM_SPEC_MORE_DEFINE "%define _rpmformat 4
%define _buildhost classify.invalid
%define __os_install_post [ -z $SOURCE_DATE_EPOCH ] || find %{buildroot} -exec touch -h -d @$SOURCE_DATE_EPOCH {} +
%define packager ${CPACK_PACKAGE_CONTACT}
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1
%define _build_id_links none
%define debug_package %{nil}")
# The Debian changelog, in rpm's form (made again when it changes).
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  packaging/changelog)
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog debian_changelog)
set(rpm_changelog "")
foreach(line IN LISTS debian_changelog)
  if(line MATCHES "^classify \\(([^)]+)\\)")
    set(entry_version ${CMAKE_MATCH_1})
    set(entry_items "")
  elseif(line MATCHES "^  \\* (.*)")
    string(APPEND entry_items "- ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^    (.*)")
    string(APPEND entry_items "  ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^ -- (.*)  ([A-Z][a-z][a-z]), 0?([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
    if(NOT rpm_changelog STREQUAL "")
      string(APPEND rpm_changelog "\n")
    endif()
    string(APPEND rpm_changelog "* ${CMAKE_MATCH_2} ${CMAKE_MATCH_4} ${CMAKE_MATCH_3} "
      "${CMAKE_MATCH_5} ${CMAKE_MATCH_1} - ${entry_version}-1\n${entry_items}")
  endif()
endforeach()
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/rpm-changelog "${rpm_changelog}")
set(CPACK_RPM_CHANGELOG_FILE ${CMAKE_CURRENT_BINARY_DIR}/rpm-changelog)
include(CPack)

# What the pacman package says of the program, but for its size and date,
# which scripts/pacman-package.sh adds as it packs the install.
if(DEFINED processor_pacman AND NOT processor_pacman STREQUAL "-")
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/PKGINFO "pkgname = classify
pkgbase = classify
pkgver = ${CLASSIFY_VERSION}-${CPACK_RPM_PACKAGE_RELEASE}
pkgdesc = ${CLASSIFY_SUMMARY}
url = ${PROJECT_HOMEPAGE_URL}
packager = ${CPACK_PACKAGE_CONTACT}
arch = ${processor_pacman}
license = ${CLASSIFY_LICENSE}
")
endif()
