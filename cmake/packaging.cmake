# The release packages, made by CPack: on Windows a zip to extract into the
# terminal's folder (the programs and the user guides at its root), on Linux
# a .deb that installs the program, its desktop entry and its icon.
set(CPACK_PACKAGE_NAME "Tarnwick")
set(CPACK_PACKAGE_VENDOR "Tarnwick")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")

set(guides ${PROJECT_BINARY_DIR}/guides)
foreach(lang zh en)
  set(out ${guides}/README-${lang}.txt)
  add_custom_command(OUTPUT ${out}
                     COMMAND ${CMAKE_COMMAND} -DREADME=${PROJECT_SOURCE_DIR}/README.md -DLANG=${lang} -DOUT=${out}
                             -P ${PROJECT_SOURCE_DIR}/cmake/make-guide.cmake
                     DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/cmake/make-guide.cmake)
  list(APPEND guide_files ${out})
endforeach()
add_custom_target(guides ALL DEPENDS ${guide_files})

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "Tarnwick-${PROJECT_VERSION}-win64")
  # Extracted in the terminal's folder, the programs land right there.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  install(TARGETS tarnwick tarnwick-cli RUNTIME DESTINATION .)
  install(FILES ${guides}/README-zh.txt RENAME README-zh-CN.txt DESTINATION .)
  install(FILES ${guides}/README-en.txt DESTINATION .)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_PACKAGE_NAME tarnwick)
  set(CPACK_DEBIAN_FILE_NAME "tarnwick_${PROJECT_VERSION}_amd64.deb")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tarnwick developers <tarnwick@example.invalid>")
  set(CPACK_PACKAGE_DESCRIPTION
      "Lists the markets a market-data terminal loads and those left out, moves one between the two with a double-click, rewriting the terminal's market document at once, and switches its instant-messaging component. tarnwick COMMAND does the same from the command line, for setting up many terminals.")
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libc6 (>= 2.36), libstdc++6 (>= 12), libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), qt6-qpa-plugins, libxcb1")
  install(TARGETS tarnwick RUNTIME DESTINATION bin)
  install(FILES ${PROJECT_SOURCE_DIR}/app/qt/tarnwick.desktop DESTINATION share/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/app/icons/tarnwick-256.png RENAME tarnwick.png
          DESTINATION share/icons/hicolor/256x256/apps)
  install(FILES ${PROJECT_SOURCE_DIR}/app/icons/tarnwick-48.png RENAME tarnwick.png
          DESTINATION share/icons/hicolor/48x48/apps)
  install(FILES ${guides}/README-zh.txt ${guides}/README-en.txt DESTINATION share/doc/tarnwick)
endif()
include(CPack)
