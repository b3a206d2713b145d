# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The Windows build: static program files with their icon and version, and
# the NSIS installer. Included from the top level when building for Windows.

if(MINGW)
  # Without -static the programs still import the GCC runtime DLLs.
  # The tests, made later, take it from here.
  add_link_options(-static)
endif()

# Each test program carries the offscreen platform too, to run headless;
# on Wine, the real home is checked to be untouched after it.
function(tolvane_windows_test name)
  qt_import_plugins(${name} INCLUDE Qt6::QOffscreenIntegrationPlugin)
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    set_property(TEST ${name} APPEND PROPERTY FIXTURES_REQUIRED realHome)
  endif()
endfunction()

# The icon, 16 to 256 pixels, committed as tools/render-icons.sh draws it.
set(TOLVANE_ICON ${PROJECT_SOURCE_DIR}/resources/icons/tolvane.ico)

# Written the way the version has always been shown there: 1.00.0002.
function(zero_padded value width out)
  string(LENGTH "${value}" length)
  while(length LESS width)
    string(PREPEND value "0")
    math(EXPR length "${length} + 1")
  endwhile()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
zero_padded(${PROJECT_VERSION_MINOR} 2 _minor)
zero_padded(${PROJECT_VERSION_PATCH} 4 _patch)
set(TOLVANE_RC_VERSION "${PROJECT_VERSION_MAJOR}.${_minor}.${_patch}")

# A shipped program: a windowed one, one static file, stripped in a release build, with the
# icon and a version resource that names it.
# An icon of its own may follow the description; tolvane.ico otherwise.
function(tolvane_windows_program target description)
  if(ARGC GREATER 2)
    set(TOLVANE_ICON ${ARGV2})
  endif()
  # For the test that reads the icon back from the program file.
  set_property(TARGET ${target} PROPERTY TOLVANE_ICON ${TOLVANE_ICON})
  set(TOLVANE_RC_DESCRIPTION "${description}")
  set(TOLVANE_RC_FILENAME "${target}.exe")
  set(rc ${PROJECT_BINARY_DIR}/generated/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/resources/tolvane.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${TOLVANE_ICON})
  target_sources(${target} PRIVATE ${rc})
  # Windowed: Windows makes no console for it, which would flash up when it
  # is started from the Start menu or at login.
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  if(MINGW)
    target_link_options(${target} PRIVATE -static $<$<CONFIG:Release,MinSizeRel>:-s>)
  endif()
endfunction()

# Beside the programs: the licence and a short README.
install(FILES LICENSE DESTINATION bin RENAME LICENSE.txt)
install(FILES packaging/windows/README.txt DESTINATION bin)
# The receiver carries Qt WebSockets and libqrencode: their licences too.
install(FILES third_party/licenses/LGPL-3.0-only.txt third_party/licenses/GPL-2.0-only.txt
              third_party/licenses/GPL-3.0-only.txt third_party/licenses/LGPL-2.1-or-later.txt
              third_party/README.md
        DESTINATION bin/third-party)

# The installer: Tolvane-1.0.2-win64.exe, with the GPL on its licence page,
# "Run Tolvane" on its last one, both programs in the Start menu, and an
# uninstaller that takes away all it made and, if asked, the user's settings.
set(CPACK_GENERATOR NSIS)
# Every value reaches the NSIS script as written here.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME "${TOLVANE_TITLE}")
set(CPACK_PACKAGE_VENDOR "${TOLVANE_TITLE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Remote control for a slideshow program")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_SYSTEM_NAME win64)
set(TOLVANE_INSTALLER_NAME "${TOLVANE_TITLE}-${PROJECT_VERSION}-win64")
set(CPACK_PACKAGE_FILE_NAME "${TOLVANE_INSTALLER_NAME}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "${TOLVANE_TITLE}")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "${TOLVANE_TITLE}")
set(CPACK_PACKAGE_EXECUTABLES tolvane "${TOLVANE_TITLE}" tolvane-receiver "${TOLVANE_TITLE} Receiver")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_NSIS_MUI_FINISHPAGE_RUN tolvane.exe)
# A 64-bit installer for a 64-bit program: NSIS makes 32-bit ones unless
# told. The rest of what it does beyond CPack's script is in installer.nsh.
set(CPACK_NSIS_DEFINES "  Target amd64-unicode
  !include FileFunc.nsh
  UninstallCaption \"${TOLVANE_TITLE} Uninstall\"
  !define TOLVANE_TITLE \"${TOLVANE_TITLE}\"
  !define TOLVANE_VERSION \"${PROJECT_VERSION}\"
  !define TOLVANE_RC_VERSION \"${TOLVANE_RC_VERSION}\"
  !include \"${PROJECT_SOURCE_DIR}/packaging/windows/installer.nsh\"")
set(CPACK_NSIS_EXTRA_PREINSTALL_COMMANDS "!insertmacro tolvanePreinstall")
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "!insertmacro tolvaneInstall")
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "!insertmacro tolvaneUninstall")
# Modern UI appends a subcaption of one blank to the last pages' titles
# ("Tolvane Uninstall "); this code comes after its own, and "" is NSIS's
# default (": Completed").
set(CPACK_NSIS_INSTALLER_FINISH_TITLE_CODE "SubCaption 4 \"\"
  UninstallSubCaption 2 \"\"")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_DISPLAY_NAME "${TOLVANE_TITLE}")
set(CPACK_NSIS_PACKAGE_NAME "${TOLVANE_TITLE}")
set(CPACK_NSIS_MUI_ICON "${TOLVANE_ICON}")
set(CPACK_NSIS_MUI_UNIICON "${TOLVANE_ICON}")
set(CPACK_NSIS_INSTALLED_ICON_NAME "bin\\tolvane.exe")
set(CPACK_NSIS_EXECUTABLES_DIRECTORY bin)
include(CPack)
