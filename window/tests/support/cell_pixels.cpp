/*
 * Flushes pending events and repaints to the X server, then copies the cell's rectangle out of the
 * tree view's bin window and returns its raw pixbuf bytes, row padding included, so two reads of
 * the same cell can be compared byte for byte.
 */
#include "window/tests/support/cell_pixels.h"

#include "window/tests/support/operator.h"

namespace gui {

std::vector<guchar> CellPixels(GtkTreeView* view, int row, int column) {
  Pump();
  gdk_window_process_all_updates();
  gdk_flush();
  GdkWindow* bin = gtk_tree_view_get_bin_window(view);
  // An unrealized view has no bin window, so nothing is read.
  if (!bin) return {};
  GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
  GdkRectangle area;
  gtk_tree_view_get_cell_area(view, path, gtk_tree_view_get_column(view, column), &area);
  gtk_tree_path_free(path);
  GdkPixbuf* picture =
      gdk_pixbuf_get_from_drawable(nullptr, bin, nullptr, area.x, area.y, 0, 0, area.width, area.height);
  std::vector<guchar> pixels;
  if (picture) {
    const guchar* data = gdk_pixbuf_get_pixels(picture);
    pixels.assign(data, data + gdk_pixbuf_get_rowstride(picture) * gdk_pixbuf_get_height(picture));
    g_object_unref(picture);
  }
  return pixels;
}

}  // namespace gui
