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

# Each function and datum in a section of its own, and the linker keeps only those reached:
# the runtime and standard library linked in statically are otherwise taken whole object file
# by object file (palkeep.exe, stripped: 460,800 bytes without, 451,072 with).
add_compile_options(-ffunction-sections -fdata-sections)
add_link_options(-Wl,--gc-sections)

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
    add_subdirectory(src/testsupport)
    add_subdirectory(src/friends/tests)
    add_subdirectory(src/storage/tests)
    add_subdirectory(src/cli/tests)
    add_subdirectory(src/controller/tests)
    add_subdirectory(src/layout/tests)
endif()

# The Win32 windows and the program itself.
add_subdirectory(src/win32)
add_subdirectory(src/app)
if(BUILD_TESTING)
    add_subdirectory(src/win32/tests)
endif()

# The program's code at -O2, as on Linux: Release's -O3 unrolls and inlines it into about 40 KB
# more of palkeep.exe, for nothing a user could notice. The texts, the flows, the windows and
# the storage, which wait on the user or the disk, are built for size: their string joins
# inlined at -O2 are most of the program (the storage at -O2 made it 504,320 bytes instead of
# 436,736, stripped). (-O3 comes first on the command line.)
foreach(target palkeep_friends)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-O2>)
endforeach()
foreach(target palkeep_storage palkeep_controller palkeep_cli palkeep_win32 palkeep)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-Os>)
endforeach()

add_subdirectory(bench/windows)

# Only Windows' own DLLs may be imported: the compiler's runtime is linked into each .exe.
if(BUILD_TESTING)
    add_test(NAME palkeep_imports
             COMMAND ${PROJECT_SOURCE_DIR}/scripts/windows-imports.sh ${CMAKE_OBJDUMP} $<TARGET_FILE:palkeep>)
endif()

# Delivery: a portable zip and an installer (cpack in the build folder, or scripts/windows.sh).
install(TARGETS palkeep RUNTIME DESTINATION .)
# Text files a Windows user opens in Notepad: CR LF line ends.
configure_file(packaging/windows/README.txt README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt DESTINATION .)

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_VERBATIM_VARIABLES ON) # the NSIS commands below carry quotes
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_NAME palkeep)
set(CPACK_PACKAGE_VENDOR "Palkeep developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Keep the friends list of an online gaming service")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Palkeep)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Palkeep)
set(CPACK_PACKAGE_EXECUTABLES palkeep Palkeep) # the Start-menu entry
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_NSIS_PACKAGE_NAME Palkeep)
set(CPACK_NSIS_DISPLAY_NAME Palkeep)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_INSTALLED_ICON_NAME palkeep.exe)
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/src/win32/palkeep.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/src/win32/palkeep.ico)
# A running palkeep.exe can be neither replaced nor removed: both ask to close it first.
set(PALKEEP_NSIS_NOT_RUNNING "!include \"${PROJECT_SOURCE_DIR}/packaging/windows/running.nsh\"\n!insertmacro PalkeepNotRunning")
set(CPACK_NSIS_EXTRA_PREINSTALL_COMMANDS "${PALKEEP_NSIS_NOT_RUNNING}")
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "!include \"${PROJECT_SOURCE_DIR}/packaging/windows/install.nsh\"")
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS
    "${PALKEEP_NSIS_NOT_RUNNING}\n!include \"${PROJECT_SOURCE_DIR}/packaging/windows/uninstall.nsh\"")
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    # A 64-bit installer, so that it installs into the 64-bit Program Files (and runs under
    # the 64-bit Wine).
    set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
    set(CPACK_NSIS_DEFINES "Target amd64-unicode")
else()
    set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES")
    set(CPACK_NSIS_DEFINES "Unicode true")
endif()
include(CPack)
