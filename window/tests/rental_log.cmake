# The day's rental log: made at start, written by the rental entry and the
# close of the main window, through its 256-byte buffer.
kv_add_test(rental_log_tests GUI SOURCES rental_log_test.cpp LIBS kv_window)
