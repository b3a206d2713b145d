# Tests that only Windows can run: the system-information lookup end to
# end and the settings store in the registry.
tolvane_test(tst_SysInfoOnWindows windows/tst_SysInfoOnWindows.cpp)
add_dependencies(tst_SysInfoOnWindows markerProgram)
tolvane_test(tst_RegistrySettingsStore windows/tst_RegistrySettingsStore.cpp)
