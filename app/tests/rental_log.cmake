# The rental log's failures through the built kalvero-simport, run as a
# process on a private Xvfb display; xdotool, faketime and setpriv drive it.
find_package(X11 REQUIRED)
add_executable(rental_log_process_tests rental_log_process_test.cpp rental_log_x_requests.cpp)
target_link_libraries(rental_log_process_tests PRIVATE GTest::gtest GTest::gtest_main X11::X11)
target_compile_definitions(rental_log_process_tests PRIVATE KALVERO_SIMPORT="$<TARGET_FILE:kalvero-simport>")
add_dependencies(rental_log_process_tests kalvero-simport)
# Two entries, each on an X server of its own, so that they run side by side:
# the ends that a termination signal or a lost display brings, and the rest.
set(KV_ENDING_TESTS "Signals/*:Screens/*:*Sigterm*")
add_test(NAME rental_log_process_tests
         COMMAND ${KV_WITH_XVFB} ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:rental_log_process_tests>
                 --gtest_filter=-${KV_ENDING_TESTS})
add_test(NAME rental_log_process_ending_tests
         COMMAND ${KV_WITH_XVFB} ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:rental_log_process_tests>
                 --gtest_filter=${KV_ENDING_TESTS})
set_tests_properties(rental_log_process_tests rental_log_process_ending_tests PROPERTIES TIMEOUT 600)
