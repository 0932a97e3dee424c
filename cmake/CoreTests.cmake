# doctest suites for the libraries that know no window system. They build and run in the
# Linux build and, cross-compiled, in the Windows build too.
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
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
endfunction()
