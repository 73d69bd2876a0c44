#pragma once
// What the screen shows, read back from the X server for tests of what the
// program draws: a rectangle of a window, one cell of a list, and where a
// list row's check box and number are drawn.

#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace gui {

// The pixels of `area` of a window as the X server holds them, after every
// pending event and repaint; nullptr when the window is not shown. The
// caller unrefs the picture.
GdkPixbuf* Shot(GdkWindow* window, const GdkRectangle& area);

// The colour of pixel (x, y) of a picture, and the colour a 24-bit screen
// shows for a toolkit colour, as 0xRRGGBB.
guint32 PixelAt(GdkPixbuf* shot, int x, int y);
guint32 ShownAs(const GdkColor& colour);
// A colour as text, "#rrggbb", for test messages.
std::string ColourText(guint32 colour);

// Where the cell at (row, column) of a tree view lies in its row area.
GdkRectangle CellArea(GtkTreeView* view, int row, int column);

// The pixels of the cell at (row, column) of a tree view; empty when the view
// is not shown.
std::vector<guchar> CellPixels(GtkTreeView* view, int row, int column);

// Invalidates the whole of a widget's window and repaints it at once.
void Repaint(GtkWidget* widget);

// Column 0 of a list row as it is drawn on the screen, in the coordinates of
// the list's row area: the check box (its frame included), the caption's
// text and the row's extent. Found from the pixels, not from the program.
struct DrawnRow {
  GdkRectangle box;
  GdkRectangle caption;
  GdkRectangle cell;  // column 0 of the row
  guint32 ground;     // the row's own colour, 0xRRGGBB
  guint32 fill;       // the commonest colour inside the box's frame
};
DrawnRow FindDrawnRow(GtkTreeView* view, int row);

}  // namespace gui
