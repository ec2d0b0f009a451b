# The Windows build's part of the gfxpick tests: the real gfxpick.exe asking
# for what its command line leaves open, answered by the headless user
# interface, run under Wine with the stand-in driver DLL in ZN_SYSTEM_DIR.
zn_test(test_gfxpick_interactive SOURCES interactive_test.cpp DEPS zn_test_support)
add_dependencies(test_gfxpick_interactive gfxpick zn_nvapi_driver drs-inspect)
