# The launcher tests start a tiny program of their own, built here.
add_executable(toolbox_argument_echo ${CMAKE_CURRENT_LIST_DIR}/argument_echo.cpp)
add_dependencies(toolbox_processes_launcher_test toolbox_argument_echo)
target_compile_definitions(toolbox_processes_launcher_test PRIVATE
    ARGUMENT_ECHO="$<TARGET_FILE:toolbox_argument_echo>")
