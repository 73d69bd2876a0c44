/*
 * Wraps the GTK widgets that show labels, edits, the status bar, bit buttons, the main menu and
 * menu items. Constructors connect GTK signals to static callbacks that receive the C++ object as
 * user data. Each callback runs its work through Dispatch, so an escaped error goes to the
 * application's error rule instead of into GTK. Click handlers are bound by event name through
 * SetEvent and are run by Click.
 */
#include "components/controls.h"

#include <cstring>

#include "components/application.h"
#include "components/component_types.h"
#include "components/form.h"

using components::IntProperty;
using components::StringProperty;

std::string TLabel::Caption() const { return gtk_label_get_text(GTK_LABEL(Widget())); }

void TLabel::SetCaption(const std::string& caption) { gtk_label_set_text(GTK_LABEL(Widget()), caption.c_str()); }

TEdit::TEdit(std::string name, GObject* object, TForm* owner) : TLayoutComponent(std::move(name), object, owner) {
  // Only an entry whose truncate-multiline property is set gets the insert-text filter that cuts
  // text at the first line break.
  gboolean oneLine = FALSE;
  g_object_get(object, "truncate-multiline", &oneLine, nullptr);
  if (oneLine) {
    Connect(object, "insert-text", G_CALLBACK(OnInsertText), this);
  }
}

void TEdit::OnInsertText(GtkEditable* editable, gchar* text, gint length, gint* position, gpointer self) {
  // A negative length means the text ends at its NUL. For example, pasting "ab\ncd" with length 5
  // gives lineEnd 2, so only "ab" goes in.
  const std::string inserted(text, length < 0 ? std::strlen(text) : static_cast<size_t>(length));
  const size_t lineEnd = inserted.find_first_of("\r\n");
  if (lineEnd == std::string::npos) return;
  // Stopping the emission keeps the whole text out. Blocking this handler keeps the shortened
  // re-insert from coming back through the filter, and position is moved past what was inserted.
  g_signal_stop_emission_by_name(editable, "insert-text");
  g_signal_handlers_block_by_func(editable, reinterpret_cast<gpointer>(OnInsertText), self);
  gtk_editable_insert_text(editable, inserted.data(), static_cast<gint>(lineEnd), position);
  g_signal_handlers_unblock_by_func(editable, reinterpret_cast<gpointer>(OnInsertText), self);
}

std::string TEdit::Text() const { return gtk_entry_get_text(GTK_ENTRY(Widget())); }

void TEdit::SetText(const std::string& text) { gtk_entry_set_text(GTK_ENTRY(Widget()), text.c_str()); }

int TEdit::MaxLength() const { return gtk_entry_get_max_length(GTK_ENTRY(Widget())); }

TStatusBar::TStatusBar(std::string name, GObject* object, TForm* owner)
    : TLayoutComponent(std::move(name), object, owner) {
  // SetSimpleText pops before it pushes under this context, so the bar holds a single message.
  // Setting the text twice shows only the second text.
  context_ = gtk_statusbar_get_context_id(GTK_STATUSBAR(Widget()), "simple text");
  SetSimpleText(StringProperty(object, "simple-text"));
}

void TStatusBar::SetSimpleText(const std::string& text) {
  simpleText_ = text;
  gtk_statusbar_pop(GTK_STATUSBAR(Widget()), context_);
  gtk_statusbar_push(GTK_STATUSBAR(Widget()), context_, text.c_str());
}

TBitBtn::TBitBtn(std::string name, GObject* object, TForm* owner)
    : TLayoutComponent(std::move(name), object, owner) {
  Connect(object, "clicked", G_CALLBACK(OnClicked), this);
}

void TBitBtn::SetEvent(const std::string& event, const TEventHandler& handler) {
  if (event != "OnClick") TLayoutComponent::SetEvent(event, handler);
  onClick_ = EventOfType<TNotifyEvent>(handler, Name() + "." + event);
}

std::string TBitBtn::Caption() const { return gtk_button_get_label(GTK_BUTTON(Widget())); }

std::string TBitBtn::Kind() const { return StringProperty(Object(), "kind"); }

int TBitBtn::ModalResult() const { return IntProperty(Object(), "modal-result"); }

void TBitBtn::Click() {
  // The owner's modal result is set before the handler runs, so the handler sees it. With no
  // handler bound, a bkClose button closes its window.
  Owner()->ModalResult = ModalResult();
  if (onClick_) {
    onClick_(this);
  } else if (Kind() == "bkClose") {
    Owner()->Close();
  }
}

void TBitBtn::OnClicked(GtkButton*, gpointer self) {
  Dispatch([self] { static_cast<TBitBtn*>(self)->Click(); });
}

TMainMenu::TMainMenu(std::string name, GObject* object, TForm* owner)
    : TLayoutComponent(std::move(name), object, owner) {
  Connect(object, "button-press-event", G_CALLBACK(OnButtonPress), this);
  Connect(object, "button-release-event", G_CALLBACK(OnButtonRelease), this);
}

namespace {

// The entry of the menu bar that an event came to, or nullptr.
GtkWidget* EntryOf(GtkWidget* bar, GdkEvent* event) {
  // Climbs from the widget that got the event until it reaches a direct child of the bar. The
  // result is nullptr when the climb ends at the bar itself or at a widget that is not a menu
  // item.
  GtkWidget* widget = gtk_get_event_widget(event);
  while (widget && widget != bar && gtk_widget_get_parent(widget) != bar) widget = gtk_widget_get_parent(widget);
  return widget && widget != bar && GTK_IS_MENU_ITEM(widget) ? widget : nullptr;
}

}  // namespace

gboolean TMainMenu::OnButtonPress(GtkWidget* bar, GdkEventButton* event, gpointer self) {
  // The toolkit follows the second and third press of a double or triple
  // click with a 2button- or 3button-press of its own; that one changes
  // nothing, so the click's release still finds the entry that was pressed.
  if (event->type != GDK_BUTTON_PRESS) return FALSE;
  Dispatch([bar, event, self] {
    // The entry pressed is remembered so that Released can require the release to land on the same
    // entry.
    static_cast<TMainMenu*>(self)->pressedItem_ = EntryOf(bar, reinterpret_cast<GdkEvent*>(event));
  });
  return FALSE;  // the menu bar opens and highlights the entry as usual
}

gboolean TMainMenu::OnButtonRelease(GtkWidget*, GdkEventButton* event, gpointer self) {
  bool handled = false;
  // Returning TRUE stops the bar's own release handling once the entry has been activated here.
  Dispatch([&handled, event, self] { handled = static_cast<TMainMenu*>(self)->Released(*event); });
  return handled ? TRUE : FALSE;
}

bool TMainMenu::Released(const GdkEventButton& event) {
  GtkWidget* pressed = pressedItem_;
  // Cleared on every release, so a later release with no press of its own never matches an old
  // entry.
  pressedItem_ = nullptr;
  GtkMenuShell* bar = GTK_MENU_SHELL(Widget());
  // EntryOf takes a non-const event, so a local copy is passed in place of the const argument.
  GdkEventButton copy = event;
  GtkWidget* entry = EntryOf(Widget(), reinterpret_cast<GdkEvent*>(&copy));
  if (!bar->active || !entry || entry != pressed || bar->active_menu_item != entry) return false;
  // An entry that opens a submenu, or one that cannot be used, is left to the bar's usual
  // handling.
  if (gtk_menu_item_get_submenu(GTK_MENU_ITEM(entry)) || !gtk_widget_is_sensitive(entry)) return false;
  // Leaves the bar inactive, its grab released, then activates the entry.
  gtk_menu_shell_activate_item(bar, entry, TRUE);
  return true;
}

TMenuItem::TMenuItem(std::string name, GObject* object, TForm* owner)
    : TLayoutComponent(std::move(name), object, owner) {
  Connect(object, "activate", G_CALLBACK(OnActivate), this);
}

void TMenuItem::SetEvent(const std::string& event, const TEventHandler& handler) {
  if (event != "OnClick") TLayoutComponent::SetEvent(event, handler);
  onClick_ = EventOfType<TNotifyEvent>(handler, Name() + "." + event);
}

std::string TMenuItem::Caption() const {
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(Widget()));
  // A menu item whose child is not a label has an empty caption.
  return GTK_IS_LABEL(child) ? gtk_label_get_text(GTK_LABEL(child)) : "";
}

void TMenuItem::Click() {
  if (onClick_) onClick_(this);
}

void TMenuItem::OnActivate(GtkMenuItem*, gpointer self) {
  Dispatch([self] { static_cast<TMenuItem*>(self)->Click(); });
}
