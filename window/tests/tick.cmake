# The one-second tick: countdown, time-up notice and the station lines.
kv_add_test(tick_tests GUI SOURCES tick_test.cpp LIBS kv_window)
