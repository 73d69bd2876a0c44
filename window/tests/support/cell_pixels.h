#pragma once
// What the screen shows of one cell of a list, for tests of what a change
// repaints.

#include <gtk/gtk.h>

#include <vector>

namespace gui {

// The pixels of the cell at (row, column) of a tree view as the X server
// holds them, after every pending event and repaint; empty when the view is
// not shown.
std::vector<guchar> CellPixels(GtkTreeView* view, int row, int column);

}  // namespace gui
