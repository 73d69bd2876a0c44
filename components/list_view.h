#pragma once
// A report-style list with a check box in front of every row, on a GTK tree
// view over a list store. The store is the one record of the rows: column 0
// the check box, column 1 the caption, columns 2 onward the sub-items. Rows
// are addressed by position; the list never sorts.

#include <memory>
#include <string>
#include <vector>

#include "components/controls.h"

class TListView;

class TListItem : public TObject {
 public:
  TListItem(TListView* owner, int index) : owner_(owner), index_(index) {}
  int Index() const { return index_; }

  std::string Caption() const;
  void SetCaption(const std::string& caption);

  int SubItemCount() const { return subItemCount_; }
  std::string SubItem(int index) const;
  void SetSubItem(int index, const std::string& text);
  void AddSubItem(const std::string& text);

  // The check box as shown, the operator's clicks included.
  bool Checked() const;
  void SetChecked(bool checked);

  bool Selected() const;
  void SetSelected(bool selected);

 private:
  GtkTreeIter Iter() const;
  int StoreColumn(int subItem) const;

  TListView* owner_;
  int index_;
  int subItemCount_ = 0;
};

class TListView : public TLayoutComponent {
 public:
  TListView(std::string name, GObject* object, TForm* owner);
  void SetEvent(const std::string& event, const TEventHandler& handler) override;

  int Count() const { return static_cast<int>(items_.size()); }
  TListItem* Item(int index) const { return items_.at(static_cast<size_t>(index)).get(); }
  TListItem* Add();

  // The first selected row in list order, or nullptr.
  TListItem* Selected() const;

  int ColumnCount() const;
  std::string ColumnCaption(int index) const;

  GtkTreeView* TreeView() const { return GTK_TREE_VIEW(Widget()); }
  GtkListStore* Store() const { return store_; }
  // The tree view's own handler of the store's row changes (0 if not found).
  gulong ViewRowChangedHandler() const { return viewRowChanged_; }

 private:
  static void OnSelectionChanged(GtkTreeSelection*, gpointer self);
  static void OnToggled(GtkCellRendererToggle*, gchar* path, gpointer self);
  static gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self);
  void SelectionChanged();
  bool KeyPressed(GtkWidget* widget, const GdkEventKey& event);
  // Whether the toggle now asked to change its box should: not for a press
  // of the pointer outside the box as drawn.
  bool ActivationWanted() const;
  bool PressOnBox(const GdkEventButton& event) const;
  bool BoxArea(GtkTreePath* path, GtkTreeViewColumn* column, GtkCellRenderer* toggle, GdkRectangle* box) const;
  void ToggleRow(int index);

  GtkListStore* store_;
  gulong viewRowChanged_ = 0;
  std::vector<std::unique_ptr<TListItem>> items_;
  TListItem* lastSelected_ = nullptr;
  TLVSelectItemEvent onSelectItem_;
};
