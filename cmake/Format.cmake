# format: clang-format -i over the tree's C++ sources; format-check: fails, listing them, when one
# is not formatted as .clang-format says. scripts/format-check knows which files count (the ones
# git tracks or would add, so build folders never), and CI can run it without a build folder.
# CLANG_FORMAT in the environment names another clang-format.
add_custom_target(format
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/format-check --fix
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Formatting the sources with clang-format"
    VERBATIM USES_TERMINAL)
add_custom_target(format-check
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/format-check
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Checking the sources' formatting"
    VERBATIM USES_TERMINAL)
