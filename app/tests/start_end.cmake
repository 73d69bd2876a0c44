# The built program run as a process on a private X display: start through a
# link, no display, the error box at start and during the run, and the close.
find_package(X11 REQUIRED)
add_executable(start_end_process_tests start_end_process_test.cpp start_end_process.cpp)
target_include_directories(start_end_process_tests PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(start_end_process_tests PRIVATE KALVERO_SIMPORT="$<TARGET_FILE:kalvero-simport>")
target_link_libraries(start_end_process_tests PRIVATE GTest::gtest GTest::gtest_main X11::X11)
add_dependencies(start_end_process_tests kalvero-simport)
add_test(NAME start_end_process_tests
         COMMAND ${KV_WITH_XVFB} ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:start_end_process_tests>)
set_tests_properties(start_end_process_tests PROPERTIES TIMEOUT 300)
