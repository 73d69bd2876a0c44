#include "components/list_view.h"

#include <gdk/gdkkeysyms.h>

#include <stdexcept>

#include "components/application.h"

namespace {
constexpr int kCheckColumn = 0;
constexpr int kCaptionColumn = 1;
constexpr int kFirstSubItemColumn = 2;
}  // namespace

GtkTreeIter TListItem::Iter() const {
  GtkTreeIter iter;
  if (!gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(owner_->Store()), &iter, nullptr, index_)) {
    throw std::out_of_range("list row " + std::to_string(index_) + " does not exist");
  }
  return iter;
}

int TListItem::StoreColumn(int subItem) const {
  if (subItem < 0 || subItem >= subItemCount_) {
    throw std::out_of_range("List index (" + std::to_string(subItem) + ") out of bounds");
  }
  return kFirstSubItemColumn + subItem;
}

std::string TListItem::Caption() const {
  GtkTreeIter iter = Iter();
  gchar* text = nullptr;
  gtk_tree_model_get(GTK_TREE_MODEL(owner_->Store()), &iter, kCaptionColumn, &text, -1);
  std::string result = text ? text : "";
  g_free(text);
  return result;
}

void TListItem::SetCaption(const std::string& caption) {
  GtkTreeIter iter = Iter();
  gtk_list_store_set(owner_->Store(), &iter, kCaptionColumn, caption.c_str(), -1);
}

std::string TListItem::SubItem(int index) const {
  const int column = StoreColumn(index);
  GtkTreeIter iter = Iter();
  gchar* text = nullptr;
  gtk_tree_model_get(GTK_TREE_MODEL(owner_->Store()), &iter, column, &text, -1);
  std::string result = text ? text : "";
  g_free(text);
  return result;
}

void TListItem::SetSubItem(int index, const std::string& text) {
  const int column = StoreColumn(index);
  GtkTreeIter iter = Iter();
  GtkTreeView* view = owner_->TreeView();
  GtkTreeViewColumn* shownIn = gtk_tree_view_get_column(view, index + 1);  // sub-item n shows in column n + 1
  const gulong viewsHandler = owner_->ViewRowChangedHandler();
  if (!shownIn || !viewsHandler || !gtk_tree_view_get_fixed_height_mode(view)) {
    gtk_list_store_set(owner_->Store(), &iter, column, text.c_str(), -1);
    return;
  }
  // Rows of one fixed height need no re-measuring, and the view would repaint
  // the whole row for one changed text: its own handler is kept from hearing
  // of the change (other listeners still hear of it), and only the cell is
  // repainted.
  g_signal_handler_block(owner_->Store(), viewsHandler);
  gtk_list_store_set(owner_->Store(), &iter, column, text.c_str(), -1);
  g_signal_handler_unblock(owner_->Store(), viewsHandler);
  if (GdkWindow* bin = gtk_tree_view_get_bin_window(view)) {
    GtkTreePath* path = gtk_tree_path_new_from_indices(index_, -1);
    GdkRectangle area;
    gtk_tree_view_get_background_area(view, path, shownIn, &area);
    gtk_tree_path_free(path);
    gdk_window_invalidate_rect(bin, &area, FALSE);
  }
}

void TListItem::AddSubItem(const std::string& text) {
  const int columns = gtk_tree_model_get_n_columns(GTK_TREE_MODEL(owner_->Store()));
  if (kFirstSubItemColumn + subItemCount_ >= columns) {
    throw std::out_of_range("list row has no room for another sub-item");
  }
  ++subItemCount_;
  SetSubItem(subItemCount_ - 1, text);
}

bool TListItem::Checked() const {
  GtkTreeIter iter = Iter();
  gboolean checked = FALSE;
  gtk_tree_model_get(GTK_TREE_MODEL(owner_->Store()), &iter, kCheckColumn, &checked, -1);
  return checked != FALSE;
}

void TListItem::SetChecked(bool checked) {
  GtkTreeIter iter = Iter();
  gtk_list_store_set(owner_->Store(), &iter, kCheckColumn, checked ? TRUE : FALSE, -1);
}

bool TListItem::Selected() const {
  GtkTreeIter iter = Iter();
  return gtk_tree_selection_iter_is_selected(gtk_tree_view_get_selection(owner_->TreeView()), &iter) != FALSE;
}

void TListItem::SetSelected(bool selected) {
  GtkTreeIter iter = Iter();
  GtkTreeSelection* selection = gtk_tree_view_get_selection(owner_->TreeView());
  if (selected) {
    gtk_tree_selection_select_iter(selection, &iter);
  } else {
    gtk_tree_selection_unselect_iter(selection, &iter);
  }
}

TListView::TListView(std::string name, GObject* object, TForm* owner)
    : TLayoutComponent(std::move(name), object, owner) {
  store_ = GTK_LIST_STORE(gtk_tree_view_get_model(TreeView()));
  if (!store_) throw std::invalid_argument(Name() + " has no list store");
  // The view connected to its model when the model was set, before anything
  // else could listen on the view's behalf, so the first handler with the
  // view as its data is the view's own.
  viewRowChanged_ = g_signal_handler_find(store_, static_cast<GSignalMatchType>(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA),
                                          g_signal_lookup("row-changed", GTK_TYPE_TREE_MODEL), 0, nullptr, nullptr,
                                          TreeView());
  GtkTreeSelection* selection = gtk_tree_view_get_selection(TreeView());
  gtk_tree_selection_set_mode(selection, GTK_SELECTION_SINGLE);
  Connect(selection, "changed", G_CALLBACK(OnSelectionChanged), this);
  Connect(object, "key-press-event", G_CALLBACK(OnKeyPress), this);
  // The check boxes stay clickable although the texts cannot be edited. They
  // stay activatable, as a toggle is made, for good: the toolkit draws a
  // toggle that is not activatable greyed out, as if disabled. Where a click
  // lands is decided when the box is toggled.
  for (int c = 0; c < ColumnCount(); ++c) {
    GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(gtk_tree_view_get_column(TreeView(), c)));
    for (GList* cell = cells; cell; cell = cell->next) {
      if (GTK_IS_CELL_RENDERER_TOGGLE(cell->data)) {
        Connect(cell->data, "toggled", G_CALLBACK(OnToggled), this);
      }
    }
    g_list_free(cells);
  }
}

// The toggle draws its box of indicator size inside its padding, placed in
// its share of the column by its alignment.
bool TListView::BoxArea(GtkTreePath* path, GtkTreeViewColumn* column, GtkCellRenderer* toggle,
                        GdkRectangle* box) const {
  gint start = 0;
  gint width = 0;
  if (!gtk_tree_view_column_cell_get_position(column, toggle, &start, &width)) return false;
  GdkRectangle cell;
  gtk_tree_view_get_cell_area(TreeView(), path, column, &cell);
  if (cell.height <= 0) return false;
  GdkRectangle area{cell.x + start, cell.y, width, cell.height};
  gint xOffset = 0;
  gint yOffset = 0;
  gint boxWidth = 0;
  gint boxHeight = 0;
  gtk_cell_renderer_get_size(toggle, Widget(), &area, &xOffset, &yOffset, &boxWidth, &boxHeight);
  gint xpad = 0;
  gint ypad = 0;
  gtk_cell_renderer_get_padding(toggle, &xpad, &ypad);
  box->x = area.x + xOffset + xpad;
  box->y = area.y + yOffset + ypad;
  box->width = boxWidth - 2 * xpad;
  box->height = boxHeight - 2 * ypad;
  return box->width > 0 && box->height > 0;
}

bool TListView::PressOnBox(const GdkEventButton& event) const {
  bool onBox = false;
  GtkTreePath* path = nullptr;
  GtkTreeViewColumn* column = nullptr;
  if (event.window == gtk_tree_view_get_bin_window(TreeView()) &&
      gtk_tree_view_get_path_at_pos(TreeView(), static_cast<gint>(event.x), static_cast<gint>(event.y), &path,
                                    &column, nullptr, nullptr)) {
    GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column));
    for (GList* cell = cells; cell && !onBox; cell = cell->next) {
      GdkRectangle box;
      if (GTK_IS_CELL_RENDERER_TOGGLE(cell->data) &&
          BoxArea(path, column, GTK_CELL_RENDERER(cell->data), &box)) {
        onBox = event.x >= box.x && event.x < box.x + box.width && event.y >= box.y && event.y < box.y + box.height;
      }
    }
    g_list_free(cells);
    gtk_tree_path_free(path);
  }
  return onBox;
}

// GTK activates a column's only activatable cell wherever the column is
// clicked, so a click on a row's caption or beside it would tick the box.
// A press of the pointer ticks or unticks the box only when it landed inside
// the box as drawn; the tree view handles the press as usual all the same (a
// press anywhere on the row selects it). Any other cause, a key, toggles.
bool TListView::ActivationWanted() const {
  GdkEvent* event = gtk_get_current_event();
  if (!event) return true;
  bool wanted = true;
  if (event->type == GDK_BUTTON_PRESS || event->type == GDK_2BUTTON_PRESS || event->type == GDK_3BUTTON_PRESS) {
    wanted = PressOnBox(event->button);
  }
  gdk_event_free(event);
  return wanted;
}

void TListView::ToggleRow(int index) {
  if (index >= 0 && index < Count()) {
    TListItem* item = Item(index);
    item->SetChecked(!item->Checked());
  }
}

void TListView::SetEvent(const std::string& event, const TEventHandler& handler) {
  if (event != "OnSelectItem") TLayoutComponent::SetEvent(event, handler);
  onSelectItem_ = EventOfType<TLVSelectItemEvent>(handler, Name() + "." + event);
}

TListItem* TListView::Add() {
  GtkTreeIter iter;
  gtk_list_store_append(store_, &iter);
  items_.push_back(std::make_unique<TListItem>(this, Count()));
  return items_.back().get();
}

TListItem* TListView::Selected() const {
  GtkTreeModel* model = nullptr;
  GtkTreeIter iter;
  if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(TreeView()), &model, &iter)) return nullptr;
  GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
  const int index = gtk_tree_path_get_indices(path)[0];
  gtk_tree_path_free(path);
  return index < Count() ? Item(index) : nullptr;
}

int TListView::ColumnCount() const {
  GList* columns = gtk_tree_view_get_columns(TreeView());
  const int count = static_cast<int>(g_list_length(columns));
  g_list_free(columns);
  return count;
}

std::string TListView::ColumnCaption(int index) const {
  GtkTreeViewColumn* column = gtk_tree_view_get_column(TreeView(), index);
  if (!column) throw std::out_of_range("List index (" + std::to_string(index) + ") out of bounds");
  const gchar* title = gtk_tree_view_column_get_title(column);
  return title ? title : "";
}

// The selection event comes for every row whose selection changed: first for
// the row that lost it, then for the row that gained it, so a handler that
// copies the row's texts ends with those of the newly selected row.
void TListView::SelectionChanged() {
  TListItem* now = Selected();
  TListItem* before = lastSelected_;
  if (now == before) return;
  lastSelected_ = now;
  if (!onSelectItem_) return;
  if (before) onSelectItem_(this, before, false);
  if (now) onSelectItem_(this, now, true);
}

void TListView::OnSelectionChanged(GtkTreeSelection*, gpointer self) {
  Dispatch([self] { static_cast<TListView*>(self)->SelectionChanged(); });
}

void TListView::OnToggled(GtkCellRendererToggle*, gchar* path, gpointer self) {
  Dispatch([self, path] {
    auto* view = static_cast<TListView*>(self);
    if (view->ActivationWanted()) view->ToggleRow(std::stoi(path));
  });
}

// Enter in the list presses the window's default button, as in the entry
// fields. Space ticks or unticks the focused row's box wherever the row was
// clicked: the tree view itself would activate only the cell of the column
// last clicked, and the box only when that was its column. The row is then
// selected as the tree view selects it for Space, without activating a cell,
// so the box is toggled once.
bool TListView::KeyPressed(GtkWidget* widget, const GdkEventKey& event) {
  const guint modifiers = event.state & gtk_accelerator_get_default_mod_mask();
  if (modifiers != 0) return false;
  if (event.keyval == GDK_Return || event.keyval == GDK_KP_Enter) {
    GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
    if (GTK_IS_WINDOW(toplevel)) gtk_window_activate_default(GTK_WINDOW(toplevel));
    return true;
  }
  if (event.keyval == GDK_space || event.keyval == GDK_KP_Space) {
    GtkTreePath* cursor = nullptr;
    gtk_tree_view_get_cursor(TreeView(), &cursor, nullptr);
    if (!cursor) return false;  // no focused row: the tree view does as it does
    const int index = gtk_tree_path_get_indices(cursor)[0];
    gtk_tree_path_free(cursor);
    ToggleRow(index);
    gboolean handled = FALSE;
    g_signal_emit_by_name(widget, "select-cursor-row", FALSE, &handled);
    return true;
  }
  return false;
}

gboolean TListView::OnKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer self) {
  bool handled = false;
  Dispatch([&] { handled = static_cast<TListView*>(self)->KeyPressed(widget, *event); });
  return handled ? TRUE : FALSE;
}
