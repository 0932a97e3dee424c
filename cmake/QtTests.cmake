# Qt Test suites: one executable per suite, each run by ctest without a display.
find_package(Qt6 REQUIRED COMPONENTS Test)

function(palkeep_qt_test name)
    add_executable(${name} ${name}.cpp ${ARGN})
    target_link_libraries(${name} PRIVATE palkeep_qt Qt6::Test palkeep_test_support)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src/qt/tests)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endfunction()
