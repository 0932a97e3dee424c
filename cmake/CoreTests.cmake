# doctest suites for the libraries that know no window system. They build and run in the
# Linux build and, cross-compiled, in the Windows build too (under Wine, see palkeep_wine_test).
#
# doctest is one header. Only its own folder goes on the include path, so a cross build
# never sees the host's other headers.
set(PALKEEP_DOCTEST_HEADER /usr/include/doctest/doctest.h CACHE FILEPATH "doctest.h from Debian's doctest-dev")
if(NOT EXISTS ${PALKEEP_DOCTEST_HEADER})
    message(FATAL_ERROR "doctest.h not found at ${PALKEEP_DOCTEST_HEADER}: install doctest-dev")
endif()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/doctest-include/doctest)
configure_file(${PALKEEP_DOCTEST_HEADER} ${CMAKE_BINARY_DIR}/doctest-include/doctest/doctest.h COPYONLY)

add_library(palkeep_doctest_main STATIC ${PROJECT_SOURCE_DIR}/cmake/doctest_main.cpp)
target_include_directories(palkeep_doctest_main PUBLIC ${CMAKE_BINARY_DIR}/doctest-include)

# palkeep_core_test(name source... LIBRARIES lib...)
function(palkeep_core_test name)
    cmake_parse_arguments(ARG "" "" "LIBRARIES" ${ARGN})
    add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
    target_link_libraries(${name} PRIVATE palkeep_doctest_main ${ARG_LIBRARIES})
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    if(WIN32 AND NOT PALKEEP_RUNS_TESTS)
        return() # built and checked, not run (cmake/Windows.cmake)
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
    palkeep_wine_test(${name})
endfunction()

# In the 64-bit Windows build a test program runs under Wine (the target's emulator): one Wine
# server kept running for the whole ctest run, and one test at a time, since they share the
# prefix's drive C, which scripts/wine.sh puts back as it was before each test. Does nothing
# in other builds. For tests added with add_test rather than palkeep_core_test.
function(palkeep_wine_test name)
    if(PALKEEP_RUNS_TESTS)
        set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED palkeep_wineserver RESOURCE_LOCK palkeep_drive_c)
    endif()
endfunction()

# A test of what a standard Windows user may not do: runs target's program with its arguments
# as an unprivileged user whose Program Files is not theirs to write (scripts/wine.sh
# standard-user). Skipped where that cannot be set up; does nothing outside the Windows build.
function(palkeep_standard_user_test name target)
    if(PALKEEP_RUNS_TESTS)
        add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine.sh standard-user ${PALKEEP_WINEPREFIX}
                                      $<TARGET_FILE:${target}> ${ARGN})
        set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 RESOURCE_LOCK palkeep_standard_user_drive_c TIMEOUT 300)
    endif()
endfunction()
