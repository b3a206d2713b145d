# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Tests that only Windows can run: the system-information lookup end to
# end and the settings store in the registry.
tolvane_add_test(NAME tst_SysInfoOnWindows SOURCES windows/tst_SysInfoOnWindows.cpp
  LIBS tolvane_test_support_widgets NEEDS markerProgram)
tolvane_add_test(NAME tst_RegistrySettingsStore SOURCES windows/tst_RegistrySettingsStore.cpp
  LIBS tolvane_test_support_widgets)

# Wine's own faults, listed by test function under the keyword "wine".
# QTest looks for it beside each test program.
foreach(_dir . receiver)
  configure_file(windows/BLACKLIST ${CMAKE_CURRENT_BINARY_DIR}/${_dir}/BLACKLIST COPYONLY)
endforeach()

# The program files themselves: icon and version read back, and stripped
# where the build is a release.
find_program(TOLVANE_MINGW_NM NAMES x86_64-w64-mingw32-nm)
foreach(_program tolvane tolvane-receiver)
  set(_nm)
  if(TOLVANE_MINGW_NM AND CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel)$")
    set(_nm -DNM=${TOLVANE_MINGW_NM})
  endif()
  add_test(NAME ${_program}_exeResources
    COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:${_program}> -DICO=$<TARGET_PROPERTY:${_program},TOLVANE_ICON>
            -DVERSION=${PROJECT_VERSION} -DSHOWN=${TOLVANE_RC_VERSION} ${_nm}
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/exeResources/${_program}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/windows/checkResources.cmake)
endforeach()

# What follows runs the program and its installer on Wine.
if(NOT CMAKE_CROSSCOMPILING OR NOT CMAKE_CROSSCOMPILING_EMULATOR)
  return()
endif()
list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 _wine_run)

# Nothing of the suite reaches the user's real home: recorded before the
# first test on Wine, compared after the last.
set(_home_record ${CMAKE_CURRENT_BINARY_DIR}/realHome.txt)
add_test(NAME windows_realHomeRecorded COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/windows/realHome.sh record ${_home_record})
add_test(NAME windows_realHomeUnchanged COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/windows/realHome.sh compare ${_home_record})
set_tests_properties(windows_realHomeRecorded PROPERTIES FIXTURES_SETUP realHome)
set_tests_properties(windows_realHomeUnchanged PROPERTIES FIXTURES_CLEANUP realHome)

# The host's own loopback peer, built in tests/support.
set(_smoke_peer $<TARGET_PROPERTY:smokePeer,TOLVANE_PROGRAM>)
add_test(NAME tolvane_smokeOnWine
  COMMAND ${_wine_run} --shell ${CMAKE_CURRENT_SOURCE_DIR}/windows/smokeTolvane.sh
          $<TARGET_FILE:tolvane> ${_smoke_peer})
# The program itself runs on Windows' own platform, whatever the tests use.
set_tests_properties(tolvane_smokeOnWine PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 FIXTURES_REQUIRED realHome
  ENVIRONMENT "QT_QPA_PLATFORM=windows")

# The receiver's key maker against a window of the test's own, in front on
# an Xvfb that keysOnWine.sh starts.
add_executable(tst_SendInputKeyMaker windows/tst_SendInputKeyMaker.cpp)
target_link_libraries(tst_SendInputKeyMaker PRIVATE tolvane_keys Qt6::Test)
add_test(NAME tst_SendInputKeyMaker
  COMMAND ${_wine_run} --shell ${CMAKE_CURRENT_SOURCE_DIR}/windows/keysOnWine.sh
          $<TARGET_FILE:tst_SendInputKeyMaker>)
set_tests_properties(tst_SendInputKeyMaker PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

# The receiver's default font on Windows' own platform, under an Xvfb.
add_executable(tst_receiverFontOnWine windows/tst_receiverFontOnWine.cpp)
target_link_libraries(tst_receiverFontOnWine PRIVATE tolvane_receiver_run Qt6::Test)
add_test(NAME tst_receiverFontOnWine
  COMMAND ${_wine_run} --shell ${CMAKE_CURRENT_SOURCE_DIR}/windows/keysOnWine.sh
          $<TARGET_FILE:tst_receiverFontOnWine>)
set_tests_properties(tst_receiverFontOnWine PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 FIXTURES_REQUIRED realHome
  ENVIRONMENT "QT_QPA_PLATFORM=windows")

# The receiver's window on Windows' own platform: it shows, and asks about a
# connection that it does not know.
add_test(NAME tolvane_receiverSmokeOnWine
  COMMAND ${_wine_run} --shell ${CMAKE_CURRENT_SOURCE_DIR}/windows/smokeReceiver.sh
          $<TARGET_FILE:tolvane-receiver>)
set_tests_properties(tolvane_receiverSmokeOnWine PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 FIXTURES_REQUIRED realHome
  ENVIRONMENT "QT_QPA_PLATFORM=windows")

add_test(NAME tolvane_installerBuild
  COMMAND ${CMAKE_CPACK_COMMAND} -G NSIS --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(tolvane_installerBuild PROPERTIES FIXTURES_SETUP installer TIMEOUT 300)
# Wine's netsh has no firewall: a fake of its own keeps the rules.
add_executable(netshFake windows/netshFake.cpp)
add_test(NAME tolvane_installerOnWine
  COMMAND ${_wine_run} --shell ${CMAKE_CURRENT_SOURCE_DIR}/windows/installerTest.sh
          ${CMAKE_BINARY_DIR}/${TOLVANE_INSTALLER_NAME}.exe $<TARGET_FILE:tolvane>
          $<TARGET_FILE:tolvane-receiver> ${CMAKE_BINARY_DIR}/_CPack_Packages/win64/NSIS/project.nsi
          $<TARGET_FILE:netshFake>)
set_tests_properties(tolvane_installerOnWine PROPERTIES FIXTURES_REQUIRED "installer;realHome" TIMEOUT 300)

# The browser remote against tolvane-receiver.exe on Wine, from Linux's
# headless Chromium: the same cases as on Linux, each a test of its own in
# a prefix of its own, with a Win32 test window where the keys must arrive.
add_executable(win32KeyWatcher windows/win32KeyWatcher.cpp)
set(_browser_script ${CMAKE_CURRENT_SOURCE_DIR}/receiver/tst_browserRemote.py)
find_program(TOLVANE_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(TOLVANE_SYSTEM_PYTHON)
  execute_process(COMMAND ${TOLVANE_SYSTEM_PYTHON} ${_browser_script} --list
    OUTPUT_VARIABLE _browser_cases OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _browser_listed)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_browser_script})
  if(NOT _browser_listed EQUAL 0)
    message(FATAL_ERROR "tst_browserRemote.py --list failed: ${_browser_cases}")
  endif()
  string(REPLACE "\n" ";" _browser_cases "${_browser_cases}")
  foreach(_case IN LISTS _browser_cases)
    string(REGEX REPLACE "^.*\\.test_" "" _name "${_case}")
    add_test(NAME tst_browserRemoteOnWine_${_name}
      COMMAND ${_wine_run} --shell ${CMAKE_CURRENT_SOURCE_DIR}/windows/browserOnWine.sh ${_browser_script}
              $<TARGET_FILE:tolvane-receiver> $<TARGET_FILE:win32KeyWatcher> ${_case})
    set_tests_properties(tst_browserRemoteOnWine_${_name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300
      FIXTURES_REQUIRED realHome)
  endforeach()
endif()
