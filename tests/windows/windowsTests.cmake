# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Tests that only Windows can run: the system-information lookup end to
# end and the settings store in the registry.
tolvane_test(tst_SysInfoOnWindows windows/tst_SysInfoOnWindows.cpp)
add_dependencies(tst_SysInfoOnWindows markerProgram)
tolvane_test(tst_RegistrySettingsStore windows/tst_RegistrySettingsStore.cpp)

# Wine's own faults, listed by test function under the keyword "wine".
# QTest looks for it beside each test program.
foreach(_dir . receiver)
  configure_file(windows/BLACKLIST ${CMAKE_CURRENT_BINARY_DIR}/${_dir}/BLACKLIST COPYONLY)
endforeach()

# The program file itself: its icon and version, read back.
add_test(NAME tolvane_exeResources
  COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:tolvane> -DICO=${TOLVANE_ICON}
          -DVERSION=${PROJECT_VERSION} -DSHOWN=${TOLVANE_RC_VERSION}
          -DWORK=${CMAKE_CURRENT_BINARY_DIR}/exeResources
          -P ${CMAKE_CURRENT_SOURCE_DIR}/windows/checkResources.cmake)

# The receiver's program file: its own icon, the same version.
add_test(NAME tolvane_receiverExeResources
  COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:tolvane-receiver> -DICO=${TOLVANE_RECEIVER_ICON}
          -DVERSION=${PROJECT_VERSION} -DSHOWN=${TOLVANE_RC_VERSION}
          -DWORK=${CMAKE_CURRENT_BINARY_DIR}/receiverExeResources
          -P ${CMAKE_CURRENT_SOURCE_DIR}/windows/checkResources.cmake)

# What follows runs the program and its installer on Wine.
if(NOT CMAKE_CROSSCOMPILING OR NOT CMAKE_CROSSCOMPILING_EMULATOR)
  return()
endif()
list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 _wine_run)

set(_smoke_peer ${CMAKE_CURRENT_BINARY_DIR}/host/smokePeer)
add_custom_command(OUTPUT ${_smoke_peer}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/host
  COMMAND ${TOLVANE_HOST_CXX} -std=c++17 -O1 -o ${_smoke_peer} ${CMAKE_CURRENT_SOURCE_DIR}/windows/smokePeer.cpp
  DEPENDS windows/smokePeer.cpp
  COMMENT "Building the host's smokePeer")
add_custom_target(smokePeer ALL DEPENDS ${_smoke_peer})
add_test(NAME tolvane_smokeOnWine
  COMMAND ${_wine_run} --shell ${CMAKE_CURRENT_SOURCE_DIR}/windows/smokeTolvane.sh
          $<TARGET_FILE:tolvane> ${_smoke_peer})
# The program itself runs on Windows' own platform, whatever the tests use.
set_tests_properties(tolvane_smokeOnWine PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300
  ENVIRONMENT "QT_QPA_PLATFORM=windows")

add_test(NAME tolvane_receiverSmokeOnWine
  COMMAND ${_wine_run} --shell ${CMAKE_CURRENT_SOURCE_DIR}/windows/smokeReceiver.sh
          $<TARGET_FILE:tolvane-receiver>)
set_tests_properties(tolvane_receiverSmokeOnWine PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300
  ENVIRONMENT "QT_QPA_PLATFORM=windows")

add_test(NAME tolvane_installerBuild
  COMMAND ${CMAKE_CPACK_COMMAND} -G NSIS --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(tolvane_installerBuild PROPERTIES FIXTURES_SETUP installer TIMEOUT 300)
add_test(NAME tolvane_installerOnWine
  COMMAND ${_wine_run} --shell ${CMAKE_CURRENT_SOURCE_DIR}/windows/installerTest.sh
          ${CMAKE_BINARY_DIR}/${TOLVANE_INSTALLER_NAME}.exe $<TARGET_FILE:tolvane>)
set_tests_properties(tolvane_installerOnWine PROPERTIES FIXTURES_REQUIRED installer TIMEOUT 300)
