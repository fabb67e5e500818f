# The release packages, made by CPack: on Windows a zip to extract into the
# terminal's folder (the programs, the user guides and the licence at its
# root, the same bytes from every build of one commit); on Linux a .deb as
# Debian expects one (the program with its manual page, desktop entry and
# icon; the guides, the changelog and the copyright in its doc folder).
# The guides, the manual page and the zip are made by Python scripts; a
# build for development does without them.
find_package(Python3 COMPONENTS Interpreter)
if(NOT Python3_FOUND)
  message(STATUS "No Python 3: no user guides, manual page or packages in this build")
  return()
endif()
set(CPACK_PACKAGE_NAME "Tarnwick")
set(CPACK_PACKAGE_VENDOR "${TARNWICK_COPYRIGHT_HOLDER}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
# Folders in the packages are 755 whatever the umask of the build.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(made ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${made})

# The user guides: each language's part of the README, as plain text with the
# paragraphs for this platform.
if(WIN32)
  set(platform windows)
else()
  set(platform linux)
endif()
foreach(lang zh en)
  set(out ${made}/guide-${lang}.txt)
  add_custom_command(OUTPUT ${out}
                     COMMAND ${Python3_EXECUTABLE} ${packaging}/make-guide.py ${PROJECT_SOURCE_DIR}/README.md ${lang}
                             ${platform} ${PROJECT_VERSION} ${out}
                     DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${packaging}/make-guide.py)
  list(APPEND made_files ${out})
endforeach()

if(WIN32)
  # CPack installs the files into a staging folder; the zip is made from it
  # by a script of ours, as CPack's own archives carry the build's times.
  set(CPACK_GENERATOR External)
  set(CPACK_EXTERNAL_ENABLE_STAGING ON)
  set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/zip-package.cmake)
  set(CPACK_PACKAGE_FILE_NAME "Tarnwick-${PROJECT_VERSION}-win64")
  set(CPACK_PACKAGING_INSTALL_PREFIX /)
  set(CPACK_TARNWICK_PYTHON ${Python3_EXECUTABLE})
  set(CPACK_TARNWICK_MAKE_ZIP ${packaging}/make-zip.py)
  set(CPACK_TARNWICK_SOURCE_DATE_EPOCH ${TARNWICK_SOURCE_DATE_EPOCH})
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${made}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  # Extracted in the terminal's folder, the programs land right there.
  install(TARGETS tarnwick tarnwick-cli RUNTIME DESTINATION .)
  install(FILES ${made}/guide-zh.txt RENAME 使用说明.txt DESTINATION .)
  install(FILES ${made}/guide-en.txt RENAME README.txt DESTINATION .)
  install(FILES ${made}/LICENSE.txt DESTINATION .)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_PACKAGE_NAME tarnwick)
  set(CPACK_DEBIAN_FILE_NAME "tarnwick_${PROJECT_VERSION}_amd64.deb")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TARNWICK_COPYRIGHT_HOLDER} <tarnwick@example.invalid>")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "choose which markets a market-data terminal loads")
  # CPack puts the summary above as the first line; no double quotes in here,
  # which CPack would not keep.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[Tarnwick edits the files of a financial market-data terminal. It lists the
markets the terminal loads and those left out, and moves a market from one
list to the other with a double-click, rewriting the terminal's market
document at once; trimming a market can delete its local data too. It also
switches the terminal's instant-messaging component on or off.

Its command, tarnwick, is also a command line for administrators who set up
many terminals, and runs without the window's toolkit: each command, such as
ensure SH SZ HK (leave exactly these markets in use), changes what it must
and does nothing the second time.

Its window and messages are in Chinese. It works on terminals installed under
Wine as well.]=])
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libc6 (>= 2.36), libstdc++6 (>= 12), libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), qt6-qpa-plugins, libxcb1")
  # A font for the Chinese text, and Qt's translations for its own dialogs.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk, qt6-translations-l10n")

  # The manual page and the changelog, compressed as Debian's tools do.
  add_custom_command(OUTPUT ${made}/tarnwick.1.gz
                     COMMAND ${Python3_EXECUTABLE} ${packaging}/make-manpage.py ${packaging}/tarnwick.1.md
                             ${PROJECT_VERSION} ${TARNWICK_SOURCE_DATE_EPOCH} ${made}/tarnwick.1
                     COMMAND gzip -9nf ${made}/tarnwick.1
                     DEPENDS ${packaging}/tarnwick.1.md ${packaging}/make-manpage.py)
  file(STRINGS ${packaging}/changelog latest LIMIT_COUNT 1)
  if(NOT latest MATCHES "^tarnwick \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog does not begin with an entry for ${PROJECT_VERSION}: ${latest}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${packaging}/changelog)
  add_custom_command(OUTPUT ${made}/changelog.gz
                     COMMAND ${CMAKE_COMMAND} -E copy ${packaging}/changelog ${made}/changelog
                     COMMAND gzip -9nf ${made}/changelog
                     DEPENDS ${packaging}/changelog)
  list(APPEND made_files ${made}/tarnwick.1.gz ${made}/changelog.gz)

  # The copyright in Debian's machine-readable form, its licence text the one
  # in LICENSE.
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
  string(REGEX REPLACE "^.*\nCopyright \\(c\\) [^\n]*\n\n" "" licence "${licence}")
  string(REGEX REPLACE "\n+$" "" licence "${licence}")
  string(REGEX REPLACE "\n\n" "\n.\n" licence "${licence}")
  string(REGEX REPLACE "\n" "\n " licence " ${licence}")
  file(CONFIGURE OUTPUT ${made}/copyright CONTENT [=[Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Tarnwick
Upstream-Contact: @CPACK_DEBIAN_PACKAGE_MAINTAINER@

Files: *
Copyright: @TARNWICK_COPYRIGHT_YEARS@ @TARNWICK_COPYRIGHT_HOLDER@
License: Expat

License: Expat
@licence@
]=] @ONLY)

  # The command line in the path; the window, which it and the desktop entry
  # start, among the package's own programs.
  install(TARGETS tarnwick RUNTIME DESTINATION bin)
  install(TARGETS tarnwick-window RUNTIME DESTINATION lib/tarnwick)
  # Stripped as Debian strips: no compiler notes left either.
  foreach(program bin/tarnwick lib/tarnwick/tarnwick-window)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${program}\" COMMAND_ERROR_IS_FATAL ANY)
      endif()")
  endforeach()
  install(FILES ${made}/tarnwick.1.gz DESTINATION share/man/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/app/qt/tarnwick.desktop DESTINATION share/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/app/icons/tarnwick-256.png RENAME tarnwick.png
          DESTINATION share/icons/hicolor/256x256/apps)
  install(FILES ${PROJECT_SOURCE_DIR}/app/icons/tarnwick-48.png RENAME tarnwick.png
          DESTINATION share/icons/hicolor/48x48/apps)
  install(FILES ${made}/copyright ${made}/changelog.gz DESTINATION share/doc/tarnwick)
  install(FILES ${made}/guide-zh.txt RENAME 使用说明.txt DESTINATION share/doc/tarnwick)
  install(FILES ${made}/guide-en.txt RENAME README.txt DESTINATION share/doc/tarnwick)
endif()
add_custom_target(packaging_files ALL DEPENDS ${made_files})
include(CPack)
