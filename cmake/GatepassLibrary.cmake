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

# gatepass_test(<name> [DEPS <targets>...]): one GoogleTest program from every
# .cpp in the current folder, run under Qt's offscreen platform.
function(gatepass_test name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} gatepass_test_support GTest::gtest)
    gatepass_warnings(${name})
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GATEPASS_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
