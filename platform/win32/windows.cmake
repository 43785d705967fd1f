# The Windows program: the layers the top-level CMakeLists.txt defines (with
# the platform layer's Win32 bodies) on the Win32 backend, cross-built with
# cmake/mingw-w64.cmake.
#
# What only the build machine can make (the code page 932 tables from iconv,
# the resource script from the dialog templates) comes from the host build
# named by KOVANTIS_HOST_BUILD; the images are rendered here as there.
enable_language(RC)
if(NOT KOVANTIS_HOST_BUILD)
  message(FATAL_ERROR "KOVANTIS_HOST_BUILD: the host build that generates the tables and the resource script")
endif()
find_program(MAGICK_CONVERT convert REQUIRED)

# The program speaks the ANSI API on code page 932; no DLL beyond Windows'
# own is imported.
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
add_link_options(-static -static-libgcc -static-libstdc++)

set(S ${CMAKE_SOURCE_DIR})
set(GEN ${CMAKE_BINARY_DIR}/generated)

# Icon 128 at every size it is drawn, and bitmap 129 on the dialog's face.
set(ICON_PNGS ${ART_DIR}/icon_16.png ${ART_DIR}/icon_32.png ${ART_DIR}/icon_48.png ${ART_DIR}/icon_64.png)
add_custom_command(OUTPUT ${GEN}/kovantis.ico
  COMMAND ${MAGICK_CONVERT} ${ICON_PNGS} ${GEN}/kovantis.ico
  DEPENDS ${ICON_PNGS} VERBATIM)
add_custom_command(OUTPUT ${GEN}/logo.bmp
  COMMAND ${MAGICK_CONVERT} ${ART_DIR}/logo.png -background "#F0F0F0" -flatten BMP3:${GEN}/logo.bmp
  DEPENDS ${ART_DIR}/logo.png VERBATIM)
add_custom_command(OUTPUT ${GEN}/kovantis.rc
  COMMAND ${KOVANTIS_HOST_BUILD}/gen_dialog_rc ${GEN}/kovantis.rc kovantis.ico logo.bmp
  DEPENDS ${KOVANTIS_HOST_BUILD}/gen_dialog_rc ${GEN}/kovantis.ico ${GEN}/logo.bmp VERBATIM)

add_executable(kovantis WIN32
  ${S}/platform/win32/win32_backend.cpp
  ${S}/platform/win32/win32_chart.cpp
  ${S}/platform/win32/win32_text_fit.cpp
  ${S}/platform/win32/win32_main.cpp
  ${S}/app/kovantis_main.cpp
  ${GEN}/kovantis.rc)
set_source_files_properties(${GEN}/kovantis.rc PROPERTIES OBJECT_DEPENDS "${GEN}/kovantis.ico;${GEN}/logo.bmp")
target_link_libraries(kovantis PRIVATE kovantis_app comctl32 comdlg32 shell32 gdi32 user32 kernel32)

# The test driver: finds the program's windows in the same Wine prefix, clicks
# by control id and reads texts, list cells and message boxes.
add_executable(kovantis_driver ${S}/tests/wine/kovantis_driver.cpp)
target_link_libraries(kovantis_driver PRIVATE comctl32 user32 advapi32 kernel32)

# The package: the program and its read-me in a folder of their own.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/kovantis-win64.zip
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/package
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/package/Kovantis
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:kovantis> ${CMAKE_BINARY_DIR}/package/Kovantis/kovantis.exe
  # In Shift-JIS with CR LF, as Notepad on a Japanese Windows reads a plain text.
  COMMAND sh -c "iconv -f UTF-8 -t CP932 \"$1\" | sed 's/$/\\r/' > \"$2\"" sh ${S}/platform/win32/readme_ja.txt
    ${CMAKE_BINARY_DIR}/package/Kovantis/readme.txt
  COMMAND ${CMAKE_COMMAND} -E rm -f ${CMAKE_BINARY_DIR}/kovantis-win64.zip
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/package ${CMAKE_COMMAND} -E tar cf ${CMAKE_BINARY_DIR}/kovantis-win64.zip --format=zip Kovantis
  DEPENDS kovantis ${S}/platform/win32/readme_ja.txt VERBATIM)
add_custom_target(package_zip ALL DEPENDS ${CMAKE_BINARY_DIR}/kovantis-win64.zip)

# The platform layer's Win32 bodies under GoogleTest, built here from the
# sources Debian's libgtest-dev ships.
find_path(GTEST_SOURCE_DIR CMakeLists.txt PATHS /usr/src/googletest NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
add_executable(win32_platform_test ${S}/tests/wine/win32_platform_test.cpp)
target_link_libraries(win32_platform_test PRIVATE kovantis_platform gtest gtest_main)
