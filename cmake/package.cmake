# The Debian package: `cmake --build build --target package` (make package at
# the top) writes kovantis_<version>_<arch>.deb into the build folder, with the
# program, its menu entry, icons, AppStream data and manual page.
if(NOT KOVANTIS_GUI)
  return()
endif()

set(PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${PACKAGING_OUT})
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(KOVANTIS_PACKAGE_MAINTAINER "Kovantis developers <kovantis-maintainers@users.noreply.github.com>"
  CACHE STRING "Maintainer field of the Debian package")

install(TARGETS kovantis RUNTIME DESTINATION bin)
install(FILES ${PACKAGING_DIR}/kovantis.desktop DESTINATION share/applications)
install(FILES ${PACKAGING_DIR}/io.github.kovantis.kovantis.metainfo.xml DESTINATION share/metainfo)

# The icon at every size the artwork is rendered at, and its vector source.
foreach(image ${ART_IMAGES})
  get_filename_component(image_name ${image} NAME)
  if(image_name MATCHES "^icon_([0-9]+)\\.png$")
    set(size ${CMAKE_MATCH_1})
    install(FILES ${image} DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME kovantis.png)
  endif()
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/res/icon.svg DESTINATION share/icons/hicolor/scalable/apps RENAME kovantis.svg)

# Manual page and changelog, compressed as Debian wants them: best
# compression, no name or time stamp in the header.
string(TIMESTAMP PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${PACKAGING_DIR}/kovantis.1.in ${PACKAGING_OUT}/kovantis.1 @ONLY)
configure_file(${PACKAGING_DIR}/changelog.in ${PACKAGING_OUT}/changelog @ONLY)
find_program(GZIP gzip REQUIRED)
set(PACKAGE_DOCS "")
foreach(doc kovantis.1 changelog)
  add_custom_command(
    OUTPUT ${PACKAGING_OUT}/${doc}.gz
    COMMAND ${GZIP} -9nkf ${PACKAGING_OUT}/${doc}
    DEPENDS ${PACKAGING_OUT}/${doc}
    VERBATIM)
  list(APPEND PACKAGE_DOCS ${PACKAGING_OUT}/${doc}.gz)
endforeach()
add_custom_target(package_docs ALL DEPENDS ${PACKAGE_DOCS})
install(FILES ${PACKAGING_OUT}/kovantis.1.gz DESTINATION share/man/man1)
install(FILES ${PACKAGING_OUT}/changelog.gz ${PACKAGING_DIR}/copyright DESTINATION share/doc/kovantis)

execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE)
set(KOVANTIS_DEB ${CMAKE_BINARY_DIR}/kovantis_${PROJECT_VERSION}_${DEB_ARCH}.deb)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kovantis)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${KOVANTIS_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "checks where a page ranks in web search")
set(CPACK_PACKAGE_DESCRIPTION [=[
Kovantis tells a web site's owner where a page ranks in web search. It
keeps a list of pages with up to three keywords each, searches the keywords
on Yahoo! JAPAN and Google, and shows each engine's total hit count and the
page's rank among the first hundred results. Every counted entry is written
to a dated CSV file per engine.

The program's texts are in Japanese.]=])
set(CPACK_DEBIAN_FILE_NAME kovantis_${PROJECT_VERSION}_${DEB_ARCH}.deb)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${DEB_ARCH})
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the executable links, found by dpkg-shlibdeps; libcurl, which
# the program loads by name when it starts; and the toolkit's Japanese texts
# (libgtk-3-common), which its file chooser and dialogs speak. The C.UTF-8
# locale they are read under comes with libc-bin.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4, libgtk-3-common")
# The dialogs are laid out for this Japanese font.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-ipafont-gothic)
set(CPACK_STRIP_FILES ON)
include(CPack)

if(KOVANTIS_SANITIZE)
  return()
endif()
# The package is built by a test of its own, which the tests of the package need.
add_test(NAME package.build COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target package)
set_tests_properties(package.build PROPERTIES FIXTURES_SETUP kovantis_deb TIMEOUT 600 RUN_SERIAL TRUE)
add_test(NAME package.check
  COMMAND ${CMAKE_SOURCE_DIR}/tests/package/check_package.sh ${KOVANTIS_DEB} ${ART_DIR})
set_tests_properties(package.check PROPERTIES FIXTURES_REQUIRED kovantis_deb TIMEOUT 600)
add_test(NAME package.install
  COMMAND ${CMAKE_SOURCE_DIR}/tests/package/install_test.sh ${KOVANTIS_DEB} ${CMAKE_SOURCE_DIR}/tests/gui)
set_tests_properties(package.install PROPERTIES FIXTURES_REQUIRED kovantis_deb TIMEOUT 600 RUN_SERIAL TRUE
  SKIP_RETURN_CODE 77)
