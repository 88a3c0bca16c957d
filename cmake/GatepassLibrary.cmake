# One static library per source folder. Every .cpp/.h in the folder (not its
# sub-folders) belongs to the library, so adding a file needs no CMake edit.
set(GATEPASS_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
    -Woverloaded-virtual -Wconversion -Wsign-conversion)

function(gatepass_warnings target)
    target_compile_options(${target} PRIVATE ${GATEPASS_WARNINGS})
    if(GATEPASS_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
endfunction()

# gatepass_library(<name> [DEPS <targets>...])
function(gatepass_library name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    gatepass_warnings(${name})
endfunction()

# gatepass_test(<name> [DEPS <targets>...] [POSIX_ONLY <files>...] [WINDOWS_ONLY <files>...]): one
# GoogleTest program from every .cpp in the current folder, run under Qt's offscreen platform. POSIX_ONLY
# names the sources that test Linux-only parts (forkpty, FreeTDS); WINDOWS_ONLY those that test the Windows
# platform layer (registry).
function(gatepass_test name)
    cmake_parse_arguments(ARG "" "" "DEPS;POSIX_ONLY;WINDOWS_ONLY" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(WIN32)
        set(left_out ${ARG_POSIX_ONLY})
    else()
        set(left_out ${ARG_WINDOWS_ONLY})
    endif()
    foreach(file ${left_out})
        list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    endforeach()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} gatepass_test_support GTest::gtest)
    gatepass_warnings(${name})
    gatepass_add_tests(${name})
endfunction()

# gatepass_add_tests(<program> [<prefix>]): the program's test cases in CTest. Natively each case is a test
# of its own. Cross-built for Windows, each program runs once under Wine (CMAKE_CROSSCOMPILING_EMULATOR),
# since every start of a Windows process there costs a good part of a second.
function(gatepass_add_tests name)
    # ARGV1 would be the caller's when this call has no second argument.
    set(prefix "")
    if(ARGC GREATER 1)
        set(prefix "${ARGV1}")
    endif()
    if(CMAKE_CROSSCOMPILING)
        add_test(NAME wine.${prefix}${name} COMMAND ${name})
        # FreeTDS, reached through Wine's ODBC and the host's unixODBC, traces into TDSDUMP.
        set_tests_properties(wine.${prefix}${name} PROPERTIES
            ENVIRONMENT "GATEPASS_SOURCE_DIR=${PROJECT_SOURCE_DIR};TDSDUMP=${CMAKE_CURRENT_BINARY_DIR}/${name}-tds.log"
            TIMEOUT 900)
    else()
        gtest_discover_tests(${name}
            TEST_PREFIX "${prefix}"
            DISCOVERY_TIMEOUT 60
            PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GATEPASS_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
    endif()
endfunction()
