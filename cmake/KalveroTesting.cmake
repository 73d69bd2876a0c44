# kv_add_test(NAME SOURCES ... LIBS ... [GUI])
# A GoogleTest executable. Plain tests are registered case by case; a GUI test
# executable runs as one CTest entry against a private Xvfb server.
set(KV_WITH_XVFB ${CMAKE_SOURCE_DIR}/scripts/with-xvfb.sh)

function(kv_add_test name)
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS" ${ARGN})
  if(T_GUI)
    # GUI tests run the program in process: the toolkit is set up by their
    # own main, and they drive the windows through the operator helpers.
    add_executable(${name} ${T_SOURCES} ${CMAKE_SOURCE_DIR}/window/tests/support/gui_main.cpp)
    target_link_libraries(${name} PRIVATE ${T_LIBS} kv_gui_test_support kv_portio_hw GTest::gtest GTest::gmock Threads::Threads)
  else()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  endif()
  if(T_GUI)
    # A cross build's test programs run through its emulator, which goes
    # between the Xvfb wrapper and the program.
    add_test(NAME ${name} COMMAND ${KV_WITH_XVFB} ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  else()
    include(GoogleTest)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
