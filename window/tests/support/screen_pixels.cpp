/*
 * Reads what the X server holds for a window, so tests check pixels rather than program state.
 * Shot pumps events, flushes repaints and syncs the display before copying. FindDrawnRow takes a
 * picture of a row's first cell and uses the colour at its right end as the background. It then
 * finds the first run of differing columns as the check box and the next run as the caption.
 * Colours are packed as 0xRRGGBB from the first three channels.
 */
#include "window/tests/support/screen_pixels.h"

#include <algorithm>
#include <map>

#include "window/tests/support/operator.h"

namespace gui {

GdkPixbuf* Shot(GdkWindow* window, const GdkRectangle& area) {
  // The order matters: pending events, then pending repaints, then a sync, so the server has done
  // all the drawing before the copy. Passing nullptr makes gdk allocate a new pixbuf, which the
  // caller owns.
  Pump();
  gdk_window_process_all_updates();
  if (!window) return nullptr;
  gdk_display_sync(gdk_drawable_get_display(window));
  return gdk_pixbuf_get_from_drawable(nullptr, window, nullptr, area.x, area.y, 0, 0, area.width, area.height);
}

GdkRectangle CellArea(GtkTreeView* view, int row, int column) {
  // The row index is a one-level path, and the area is in the coordinates of the bin window.
  GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
  GdkRectangle cell;
  gtk_tree_view_get_cell_area(view, path, gtk_tree_view_get_column(view, column), &cell);
  gtk_tree_path_free(path);
  return cell;
}

void Repaint(GtkWidget* widget) {
  Pump();
  // An unrealized widget has no window, so there is nothing to repaint. TRUE includes child
  // windows, and process_updates paints at once rather than waiting for the loop.
  if (!widget->window) return;
  gdk_window_invalidate_rect(widget->window, nullptr, TRUE);
  gdk_window_process_updates(widget->window, TRUE);
}

std::string ColourText(guint32 colour) {
  char text[8];
  // Eight bytes hold the '#', six hex digits and the terminator; for example, 0xFFFFFF gives
  // "#ffffff".
  g_snprintf(text, sizeof text, "#%06x", colour);
  return text;
}

namespace {
// Any alpha channel is ignored; for example, bytes 0x12, 0x34, 0x56 pack to 0x123456.
guint32 Colour(const guchar* p) { return static_cast<guint32>(p[0]) << 16 | static_cast<guint32>(p[1]) << 8 | p[2]; }
}  // namespace

guint32 PixelAt(GdkPixbuf* shot, int x, int y) {
  // The row offset is y times the rowstride and the column offset is x times the channel count; x
  // and y must lie inside the picture.
  return Colour(gdk_pixbuf_get_pixels(shot) + y * gdk_pixbuf_get_rowstride(shot) + x * gdk_pixbuf_get_n_channels(shot));
}

guint32 ShownAs(const GdkColor& colour) {
  // Keeps the high byte of each 16-bit channel, so a channel of 0xFFFF shows as 0xFF.
  return static_cast<guint32>(colour.red >> 8) << 16 | static_cast<guint32>(colour.green >> 8) << 8 | colour.blue >> 8;
}

namespace {

// The colour most pixels of rectangle `within` of the picture show.
guint32 CommonestColour(GdkPixbuf* shot, const GdkRectangle& within) {
  const int stride = gdk_pixbuf_get_rowstride(shot);
  const int channels = gdk_pixbuf_get_n_channels(shot);
  const guchar* pixels = gdk_pixbuf_get_pixels(shot);
  std::map<guint32, int> counts;
  for (int y = within.y; y < within.y + within.height; ++y) {
    for (int x = within.x; x < within.x + within.width; ++x) ++counts[Colour(pixels + y * stride + x * channels)];
  }
  // On a tie, max_element keeps the first maximum, which is the lowest colour value because the
  // map is ordered. An empty rectangle gives 0.
  auto commonest = std::max_element(counts.begin(), counts.end(),
                                    [](const auto& a, const auto& b) { return a.second < b.second; });
  return commonest == counts.end() ? 0 : commonest->first;
}

// The bounding box of the pixels of rectangle `within` that differ from
// `ground`, taking only the first run of such columns from the left at or
// after column `fromX`.
GdkRectangle Blob(GdkPixbuf* shot, const GdkRectangle& within, int fromX, const guchar* ground) {
  const int stride = gdk_pixbuf_get_rowstride(shot);
  const int channels = gdk_pixbuf_get_n_channels(shot);
  const guchar* pixels = gdk_pixbuf_get_pixels(shot);
  auto differs = [&](int x, int y) {
    const guchar* p = pixels + y * stride + x * channels;
    return p[0] != ground[0] || p[1] != ground[1] || p[2] != ground[2];
  };
  // left stays -1 until a differing column is found; top starts past the last row so that any hit
  // lowers it.
  int left = -1;
  int right = -1;
  int top = within.y + within.height;
  int bottom = -1;
  // The first differing column sets left and each later one moves right. The first clear column
  // after that ends the run: differing columns 3, 4 and 5 followed by a clear 6 give x 3 and width
  // 3.
  for (int x = fromX; x < within.x + within.width; ++x) {
    bool any = false;
    for (int y = within.y; y < within.y + within.height; ++y) {
      if (!differs(x, y)) continue;
      any = true;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
    if (any && left < 0) left = x;
    if (any) right = x;
    if (!any && left >= 0) break;
  }
  // No differing column gives an all-zero rectangle.
  if (left < 0) return GdkRectangle{0, 0, 0, 0};
  return GdkRectangle{left, top, right - left + 1, bottom - top + 1};
}

}  // namespace

std::vector<guchar> CellPixels(GtkTreeView* view, int row, int column) {
  Pump();
  GdkPixbuf* picture = Shot(gtk_tree_view_get_bin_window(view), CellArea(view, row, column));
  std::vector<guchar> pixels;
  if (picture) {
    const guchar* data = gdk_pixbuf_get_pixels(picture);
    // Copies rowstride times height bytes, padding included, so pictures of the same area compare
    // byte for byte.
    pixels.assign(data, data + gdk_pixbuf_get_rowstride(picture) * gdk_pixbuf_get_height(picture));
    g_object_unref(picture);
  }
  return pixels;
}

DrawnRow FindDrawnRow(GtkTreeView* view, int row) {
  Pump();
  // Zero-initialised, so when there is no picture every field except cell stays zero.
  DrawnRow drawn{};
  drawn.cell = CellArea(view, row, 0);
  const GdkRectangle& cell = drawn.cell;
  GdkPixbuf* shot = Shot(gtk_tree_view_get_bin_window(view), cell);
  if (!shot) return drawn;
  // The row's own colour, at the column's blank right end.
  const guchar* ground = gdk_pixbuf_get_pixels(shot) + gdk_pixbuf_get_rowstride(shot) * (cell.height / 2) +
                         gdk_pixbuf_get_n_channels(shot) * (cell.width - 2);
  const GdkRectangle whole{0, 0, cell.width, cell.height};
  GdkRectangle box = Blob(shot, whole, 0, ground);
  // The caption search starts just past the box; with box x 4 and width 13 it starts at column 17.
  GdkRectangle caption = Blob(shot, whole, box.x + box.width, ground);
  // ground points into the pixbuf, so it must be read before the unref below.
  drawn.ground = Colour(ground);
  // The frame is one pixel wide.
  if (box.width > 2 && box.height > 2) {
    drawn.fill = CommonestColour(shot, GdkRectangle{box.x + 1, box.y + 1, box.width - 2, box.height - 2});
  }
  g_object_unref(shot);
  // Adds the cell's origin to turn picture coordinates into row-area coordinates.
  drawn.box = GdkRectangle{cell.x + box.x, cell.y + box.y, box.width, box.height};
  drawn.caption = GdkRectangle{cell.x + caption.x, cell.y + caption.y, caption.width, caption.height};
  return drawn;
}

}  // namespace gui
