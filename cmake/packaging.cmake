# The release packages, made by CPack: on Windows a zip to extract into the
# terminal's folder (the programs, the JSON schema, the traders' and the
# administrators' guides and the licence at its root, the same bytes from
# every build of one commit); on Linux two .deb as Debian expects them:
# tarnwick-cli (the command line with its manual pages in English and
# Chinese, the JSON schema and the guides) and tarnwick (the window with its
# desktop entry and icons), each with the changelog and the copyright in its
# doc folder.
# The guides, the manual pages and the zip are made by Python scripts; a
# build for development does without them.
find_package(Python3 COMPONENTS Interpreter)
if(NOT Python3_FOUND)
  message(STATUS "No Python 3: no user guides, manual pages or packages in this build")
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
# paragraphs for this platform; the traders' guide, and beside it the
# administrators' part (the command line, scripts for many PCs, exit codes)
# as a file of its own.
if(WIN32)
  set(platform windows)
else()
  set(platform linux)
endif()
foreach(lang zh en)
  foreach(reader traders admin)
    set(out ${made}/guide-${lang}-${reader}.txt)
    add_custom_command(OUTPUT ${out}
                       COMMAND ${Python3_EXECUTABLE} ${packaging}/make-guide.py ${PROJECT_SOURCE_DIR}/README.md ${lang}
                               ${platform} ${PROJECT_VERSION} ${out} ${reader}
                       DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${packaging}/make-guide.py)
    list(APPEND made_files ${out})
  endforeach()
endforeach()
# Where the guides go, by the names their readers look for.
set(guide_names zh-traders:使用说明.txt en-traders:README.txt zh-admin:管理员说明.txt en-admin:ADMINISTRATORS.txt)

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
  # The contract of tarnwick-cli.exe's --json, beside it.
  install(FILES ${PROJECT_SOURCE_DIR}/cli/tarnwick-cli.schema.json DESTINATION .)
  foreach(guide ${guide_names})
    string(REPLACE ":" ";" guide "${guide}")
    list(GET guide 0 made_as)
    list(GET guide 1 name)
    install(FILES ${made}/guide-${made_as}.txt RENAME ${name} DESTINATION .)
  endforeach()
  install(FILES ${made}/LICENSE.txt DESTINATION .)
else()
  # Two packages, as Debian splits a program whose command line needs no
  # toolkit: tarnwick-cli (the command line, its manual pages, the JSON
  # schema and the guides) depends on no toolkit library, and tarnwick (the
  # window, its desktop entry and icons) depends on it.
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL cli window)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_CLI_PACKAGE_NAME tarnwick-cli)
  set(CPACK_DEBIAN_CLI_FILE_NAME "tarnwick-cli_${PROJECT_VERSION}_amd64.deb")
  set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME tarnwick)
  set(CPACK_DEBIAN_WINDOW_FILE_NAME "tarnwick_${PROJECT_VERSION}_amd64.deb")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TARNWICK_COPYRIGHT_HOLDER} <tarnwick@example.invalid>")
  # Each package's first line of description is its own summary: CPack puts
  # the shared summary before both unless it is CPack's own default text.
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
  # No double quotes in here, which CPack would not keep.
  set(CPACK_DEBIAN_CLI_DESCRIPTION [=[command line that chooses which markets a market-data terminal loads
Tarnwick edits the files of a financial market-data terminal: the market
document that lists the markets it loads, the local data folders of the
markets left out, and the start script that switches its instant-messaging
component. This package holds the command line, tarnwick, for
administrators who set up many terminals, with a JSON output for scripts:
each command, such as ensure SH SZ HK (leave exactly these markets in use),
changes what it must and does nothing the second time.

It needs no graphical toolkit. The window is in the package tarnwick.
It works on terminals installed under Wine as well.]=])
  set(CPACK_DEBIAN_WINDOW_DESCRIPTION [=[choose which markets a market-data terminal loads, in a window
Tarnwick edits the files of a financial market-data terminal. Its window
lists the markets the terminal loads and those left out, and moves a market
from one list to the other with a double-click, rewriting the terminal's
market document at once; trimming a market can delete its local data too.
It also switches the terminal's instant-messaging component on or off.

Its window and messages are in Chinese. It works on terminals installed
under Wine as well. The command line is in the package tarnwick-cli.]=])
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEBIAN_CLI_PACKAGE_DEPENDS "libc6 (>= 2.36), libgcc-s1 (>= 3.0), libstdc++6 (>= 12)")
  set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS
      "tarnwick-cli (= ${PROJECT_VERSION}), libc6 (>= 2.36), libgcc-s1 (>= 3.0), libstdc++6 (>= 12), libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), qt6-qpa-plugins, libxcb1")
  # A font for the Chinese text, and Qt's translations for its own dialogs.
  set(CPACK_DEBIAN_WINDOW_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk, qt6-translations-l10n")

  # The manual pages, in English and in Chinese (man finds the second under
  # a zh_CN locale), and the changelog, compressed as Debian's tools do.
  add_custom_command(OUTPUT ${made}/tarnwick.1.gz
                     COMMAND ${Python3_EXECUTABLE} ${packaging}/make-manpage.py ${packaging}/tarnwick.1.md
                             ${PROJECT_VERSION} ${TARNWICK_SOURCE_DATE_EPOCH} ${made}/tarnwick.1
                     COMMAND gzip -9nf ${made}/tarnwick.1
                     DEPENDS ${packaging}/tarnwick.1.md ${packaging}/make-manpage.py)
  file(MAKE_DIRECTORY ${made}/zh_CN)
  add_custom_command(OUTPUT ${made}/zh_CN/tarnwick.1.gz
                     COMMAND ${Python3_EXECUTABLE} ${packaging}/make-manpage.py ${packaging}/tarnwick.zh_CN.1.md
                             ${PROJECT_VERSION} ${TARNWICK_SOURCE_DATE_EPOCH} ${made}/zh_CN/tarnwick.1 zh_CN
                     COMMAND gzip -9nf ${made}/zh_CN/tarnwick.1
                     DEPENDS ${packaging}/tarnwick.zh_CN.1.md ${packaging}/make-manpage.py)
  file(STRINGS ${packaging}/changelog latest LIMIT_COUNT 1)
  if(NOT latest MATCHES "^tarnwick \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog does not begin with an entry for ${PROJECT_VERSION}: ${latest}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${packaging}/changelog)
  add_custom_command(OUTPUT ${made}/changelog.gz
                     COMMAND ${CMAKE_COMMAND} -E copy ${packaging}/changelog ${made}/changelog
                     COMMAND gzip -9nf ${made}/changelog
                     DEPENDS ${packaging}/changelog)
  list(APPEND made_files ${made}/tarnwick.1.gz ${made}/zh_CN/tarnwick.1.gz ${made}/changelog.gz)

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
  install(TARGETS tarnwick RUNTIME DESTINATION bin COMPONENT cli)
  install(TARGETS tarnwick-window RUNTIME DESTINATION lib/tarnwick COMPONENT window)
  # Stripped as Debian strips: no compiler notes left either.
  foreach(program cli:bin/tarnwick window:lib/tarnwick/tarnwick-window)
    string(REPLACE ":" ";" program "${program}")
    list(GET program 0 component)
    list(GET program 1 path)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${path}\" COMMAND_ERROR_IS_FATAL ANY)
      endif()" COMPONENT ${component})
  endforeach()
  install(FILES ${made}/tarnwick.1.gz DESTINATION share/man/man1 COMPONENT cli)
  install(FILES ${made}/zh_CN/tarnwick.1.gz DESTINATION share/man/zh_CN/man1 COMPONENT cli)
  # The contract of the command line's --json, where the manual page says.
  install(FILES ${PROJECT_SOURCE_DIR}/cli/tarnwick-cli.schema.json DESTINATION share/tarnwick COMPONENT cli)
  foreach(guide ${guide_names})
    string(REPLACE ":" ";" guide "${guide}")
    list(GET guide 0 made_as)
    list(GET guide 1 name)
    install(FILES ${made}/guide-${made_as}.txt RENAME ${name} DESTINATION share/doc/tarnwick-cli COMPONENT cli)
  endforeach()
  install(FILES ${PROJECT_SOURCE_DIR}/app/qt/tarnwick.desktop DESTINATION share/applications COMPONENT window)
  install(FILES ${PROJECT_SOURCE_DIR}/app/icons/tarnwick-256.png RENAME tarnwick.png
          DESTINATION share/icons/hicolor/256x256/apps COMPONENT window)
  install(FILES ${PROJECT_SOURCE_DIR}/app/icons/tarnwick-48.png RENAME tarnwick.png
          DESTINATION share/icons/hicolor/48x48/apps COMPONENT window)
  foreach(package cli:tarnwick-cli window:tarnwick)
    string(REPLACE ":" ";" package "${package}")
    list(GET package 0 component)
    list(GET package 1 name)
    install(FILES ${made}/copyright ${made}/changelog.gz DESTINATION share/doc/${name} COMPONENT ${component})
  endforeach()
endif()
add_custom_target(packaging_files ALL DEPENDS ${made_files})
include(CPack)
