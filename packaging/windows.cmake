# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The Windows build: one static program file with its
# icon and version, and the NSIS installer. Included from the top level
# when building for Windows.

if(MINGW)
  # Without -static the program still imports the GCC runtime DLLs.
  # The tests, made later, take it from here.
  add_link_options(-static)
  target_link_options(tolvane PRIVATE -static)
  if(CMAKE_BUILD_TYPE STREQUAL "Release" OR CMAKE_BUILD_TYPE STREQUAL "MinSizeRel")
    target_link_options(tolvane PRIVATE -s)
  endif()
endif()

# Each test program carries the offscreen platform too, to run headless.
function(tolvane_windows_test name)
  qt_import_plugins(${name} INCLUDE Qt6::QOffscreenIntegrationPlugin)
endfunction()

# The icon, made from the XPM with this machine's own compiler.
set(TOLVANE_ICON ${CMAKE_CURRENT_BINARY_DIR}/generated/tolvane.ico)
if(CMAKE_CROSSCOMPILING)
  find_program(TOLVANE_HOST_CXX NAMES c++ g++ REQUIRED)
  set(_xpm_to_ico ${CMAKE_CURRENT_BINARY_DIR}/host/xpmToIco)
  add_custom_command(OUTPUT ${_xpm_to_ico}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/host
    COMMAND ${TOLVANE_HOST_CXX} -std=c++17 -O1 -o ${_xpm_to_ico} ${CMAKE_CURRENT_SOURCE_DIR}/tools/xpmToIco.cpp
    DEPENDS tools/xpmToIco.cpp
    COMMENT "Building the host's xpmToIco")
else()
  add_executable(xpmToIco tools/xpmToIco.cpp)
  set(_xpm_to_ico $<TARGET_FILE:xpmToIco>)
endif()
add_custom_command(OUTPUT ${TOLVANE_ICON}
  COMMAND ${_xpm_to_ico} ${CMAKE_CURRENT_SOURCE_DIR}/resources/tolvane.xpm ${TOLVANE_ICON}
  DEPENDS ${_xpm_to_ico} resources/tolvane.xpm
  COMMENT "Making tolvane.ico")
add_custom_target(tolvane_icon DEPENDS ${TOLVANE_ICON})
# The receiver makes its own icon with the same tool, after tolvane_icon.
set(TOLVANE_XPM_TO_ICO ${_xpm_to_ico})
add_dependencies(tolvane tolvane_icon)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/generated/tolvane.rc PROPERTIES OBJECT_DEPENDS ${TOLVANE_ICON})

# The installer: Tolvane-1.0.2-win64.exe, with a Start-menu entry and an
# uninstaller.
set(CPACK_GENERATOR NSIS)
set(CPACK_PACKAGE_NAME "${TOLVANE_TITLE}")
set(CPACK_PACKAGE_VENDOR "${TOLVANE_TITLE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Remote control for a slideshow program")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_SYSTEM_NAME win64)
set(TOLVANE_INSTALLER_NAME "${TOLVANE_TITLE}-${PROJECT_VERSION}-win64")
set(CPACK_PACKAGE_FILE_NAME "${TOLVANE_INSTALLER_NAME}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "${TOLVANE_TITLE}")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "${TOLVANE_TITLE}")
set(CPACK_PACKAGE_EXECUTABLES tolvane "${TOLVANE_TITLE}")
# A 64-bit installer for a 64-bit program: NSIS makes 32-bit ones unless told.
set(CPACK_NSIS_DEFINES "  Target amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_DISPLAY_NAME "${TOLVANE_TITLE}")
set(CPACK_NSIS_PACKAGE_NAME "${TOLVANE_TITLE}")
set(CPACK_NSIS_MUI_ICON "${TOLVANE_ICON}")
set(CPACK_NSIS_MUI_UNIICON "${TOLVANE_ICON}")
set(CPACK_NSIS_INSTALLED_ICON_NAME "bin\\\\tolvane.exe")
set(CPACK_NSIS_EXECUTABLES_DIRECTORY bin)
include(CPack)
