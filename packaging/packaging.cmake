# What a player installs, and the packages CPack makes of it:
#   cmake --build build --target package
# On Linux a .deb and a .tar.gz of one tree: the five programs and the
# sample game generator qvsample (stripped), their manual pages, and in
# share/doc/qv-utilities the copyright file, the player's README and the
# changelog; the .deb adds its lintian overrides.
# From the Windows cross build a .zip of the same six programs (stripped),
# README.txt and LICENSE.txt, with CR LF line ends. Every package carries the
# one player's text, packaging/README.txt.
# Packages of one commit are byte for byte the same: every file time is the
# commit's (SOURCE_DATE_EPOCH), and no build path is left in the programs.
include(GNUInstallDirs)
set(qv_packaging ${CMAKE_CURRENT_LIST_DIR})
set(qv_staged ${CMAKE_BINARY_DIR}/packaging)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_PACKAGE_NAME qv-utilities)
set(CPACK_PACKAGE_VENDOR "QV utilities developers")
set(CPACK_PACKAGE_CONTACT "QV utilities developers <qv-utilities@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "command-line utilities for VGA Planets players")
set(CPACK_PACKAGE_DESCRIPTION
    "Five programs for the files of one game directory of the play-by-mail\n"
    "strategy game VGA Planets: qvsplit unpacks the host's result files into\n"
    "the per-player data files, qvfuse merges the client's starcharts files,\n"
    "qvtopics writes help pages as a text glossary, qvenrol registers an\n"
    "additional help resource file, and qvclean clears a game directory.\n"
    "qvsample writes a sample game to try them on.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_PROJECT_CONFIG_FILE ${qv_staged}/cpack_options.cmake)
configure_file(${qv_packaging}/cpack_options.cmake.in ${qv_staged}/cpack_options.cmake @ONLY)

if(WIN32)
  install(TARGETS ${QV_PACKAGED_PROGRAMS} RUNTIME DESTINATION .)
  # The PE header's link time would differ from build to build.
  foreach(program ${QV_PACKAGED_PROGRAMS})
    target_link_options(${program} PRIVATE -Wl,--no-insert-timestamp)
  endforeach()
  configure_file(${qv_packaging}/README.txt ${qv_staged}/README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${qv_staged}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${qv_staged}/README.txt ${qv_staged}/LICENSE.txt DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-x64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  install(TARGETS ${QV_PACKAGED_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # A stripped install drops the compilers' notes too, as Debian's own
  # packages do.
  foreach(program ${QV_PACKAGED_PROGRAMS})
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\"
                        COMMAND_ERROR_IS_FATAL ANY)
      endif()")
  endforeach()
  # Manual pages and the changelog as Debian keeps them: gzip -9n, no name or
  # time inside. The pages get the suite's version.
  set(qv_compressed)
  foreach(program ${QV_PACKAGED_PROGRAMS})
    configure_file(${PROJECT_SOURCE_DIR}/man/${program}.1 ${qv_staged}/${program}.1 @ONLY)
    list(APPEND qv_compressed ${program}.1)
    install(FILES ${qv_staged}/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
  configure_file(${qv_packaging}/changelog ${qv_staged}/changelog COPYONLY)
  list(APPEND qv_compressed changelog)
  set(qv_compressed_outputs)
  foreach(name ${qv_compressed})
    add_custom_command(OUTPUT ${qv_staged}/${name}.gz
                       COMMAND gzip -9n -c ${name} > ${name}.gz
                       DEPENDS ${qv_staged}/${name}
                       WORKING_DIRECTORY ${qv_staged})
    list(APPEND qv_compressed_outputs ${qv_staged}/${name}.gz)
  endforeach()
  add_custom_target(qv_compressed_docs ALL DEPENDS ${qv_compressed_outputs})

  # The copyright file in Debian's machine-readable form, from LICENSE.
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE qv_license)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
  string(REGEX REPLACE "^.*\nPermission" "Permission" qv_terms "${qv_license}")
  string(REGEX REPLACE "\n$" "" qv_terms "${qv_terms}")
  string(REPLACE "\n\n" "\n.\n" qv_terms "${qv_terms}")
  string(REPLACE "\n" "\n " qv_terms "${qv_terms}")
  file(CONFIGURE OUTPUT ${qv_staged}/copyright CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: qv-utilities
Upstream-Contact: ${CPACK_PACKAGE_CONTACT}

Files: *
Copyright: 2026 QV utilities developers
License: Expat
 ${qv_terms}
" @ONLY)
  configure_file(${qv_packaging}/README.txt ${qv_staged}/README @ONLY NEWLINE_STYLE LF)
  install(FILES ${qv_staged}/copyright ${qv_staged}/README ${qv_staged}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # Only the .deb installs them (cpack_options.cmake): a tree installed
  # anywhere else has no use for them.
  install(FILES ${qv_packaging}/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME qv-utilities
          COMPONENT debian EXCLUDE_FROM_ALL)

  set(CPACK_GENERATOR DEB TGZ)
  # A build for another processor makes that processor's .deb (its toolchain
  # file names the architecture as Debian does); the tarball is for x86-64.
  if(QV_DEBIAN_ARCHITECTURE)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${QV_DEBIAN_ARCHITECTURE})
    set(CPACK_GENERATOR DEB)
  endif()
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
