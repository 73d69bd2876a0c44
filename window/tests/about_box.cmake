# The About box, opened and closed through the program's own windows.
# The stacking order and the window-manager hints are read from the X server.
find_package(X11 REQUIRED)
kv_add_test(about_box_tests GUI SOURCES about_box_test.cpp LIBS kv_window X11::X11)
