kv_add_test(main_window_tests GUI SOURCES main_window_test.cpp LIBS kv_window)
