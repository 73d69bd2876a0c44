# "Aceptar": a client and a duration taken for the selected station, driven
# through the window's widgets.
kv_add_test(rental_entry_tests GUI SOURCES rental_entry_test.cpp LIBS kv_window)
