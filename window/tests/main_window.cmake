kv_add_test(main_window_tests GUI SOURCES main_window_test.cpp LIBS kv_window)
kv_add_test(error_rule_tests GUI SOURCES error_rule_test.cpp LIBS kv_window)
kv_add_test(start_end_tests GUI SOURCES start_end_test.cpp LIBS kv_window)
