# The Windows build (see the top CMakeLists.txt): the window-free libraries, their tests, the
# Win32 program, and the Windows packages.

if(CMAKE_CROSSCOMPILING AND CMAKE_SIZEOF_VOID_P EQUAL 8)
    # Every test program runs under the 64-bit Wine, in a prefix of this build folder's own.
    # 32-bit Wine cannot run on these machines, so the 32-bit build is built and checked only.
    set(PALKEEP_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/wine.sh run ${PALKEEP_WINEPREFIX})
    set(PALKEEP_RUNS_TESTS ON)
else()
    set(PALKEEP_RUNS_TESTS OFF)
endif()

if(BUILD_TESTING)
    enable_testing()
    include(cmake/CoreTests.cmake)
    if(PALKEEP_RUNS_TESTS)
        # Makes the prefix if needed and starts its Wine server for the run; stops it at the end.
        add_test(NAME wine_start COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine.sh start ${PALKEEP_WINEPREFIX})
        add_test(NAME wine_stop COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine.sh stop ${PALKEEP_WINEPREFIX})
        set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP palkeep_wineserver TIMEOUT 600)
        set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP palkeep_wineserver TIMEOUT 60)
    endif()
    # Qt Test suites need Qt, which this build has not: they run in the Linux build only.
    function(palkeep_qt_test)
    endfunction()
    add_subdirectory(src/friends/tests)
    add_subdirectory(src/storage/tests)
endif()

# The Win32 windows and the program itself.
if(EXISTS ${PROJECT_SOURCE_DIR}/src/win32/CMakeLists.txt)
    add_subdirectory(src/win32)
endif()
