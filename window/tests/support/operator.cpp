/*
 * Drives the test display as an operator would: key, button and delete events are built by hand
 * and passed straight to gtk_main_do_event, and the Pump helpers run the main loop until it is
 * idle, a condition holds or time runs out. Clicks first move the real pointer to the spot, and
 * ClickWidget goes through the screen point so that whatever window lies on top there gets the
 * click. Error boxes are answered from a timer: AnswerNextErrorBox must be called before the
 * action that opens the box, because the box may run its own loop.
 */
#include "window/tests/support/operator.h"

#include "window/tests/support/screen_pixels.h"

#include <gdk/gdkkeysyms.h>

#include <chrono>

#include <gdk/gdkx.h>

namespace gui {

void Pump() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// Checks the condition before each step and sleeps 2 ms when no event is waiting, so the wait does
// not spin; the final done() lets a condition met on the last step still count.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done() && std::chrono::steady_clock::now() < until) {
    if (gtk_events_pending()) {
      gtk_main_iteration_do(FALSE);
    } else {
      g_usleep(2000);
    }
  }
  return done();
}

// The condition never holds, so the loop always runs for the full time.
void PumpFor(int ms) {
  PumpUntil([] { return false; }, ms);
}

namespace {

// Key events go to the toplevel's window, and the GTK window passes them on to its focus widget.
GdkWindow* KeyWindow(GtkWidget* widget) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  return toplevel->window;
}

void SendKey(GtkWidget* widget, GdkEventType type, guint keyval, GdkModifierType state) {
  GdkEvent* event = gdk_event_new(type);
  // The extra reference is dropped again by gdk_event_free.
  event->key.window = GDK_WINDOW(g_object_ref(KeyWindow(widget)));
  event->key.send_event = TRUE;
  event->key.time = GDK_CURRENT_TIME;
  event->key.keyval = keyval;
  event->key.state = state;
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  // A real keycode and group let handlers that match on the hardware key, such as accelerators,
  // react; a keyval with no key on the keymap leaves both zero.
  if (gdk_keymap_get_entries_for_keyval(nullptr, keyval, &keys, &count) && count > 0) {
    event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
    event->key.group = static_cast<guint8>(keys[0].group);
  }
  g_free(keys);
  gtk_main_do_event(event);
  gdk_event_free(event);
}


}  // namespace

void SendButtonEvent(GdkWindow* window, GdkEventType type, double x, double y, double xRoot, double yRoot,
                     guint32 time) {
  GdkEvent* event = gdk_event_new(type);
  event->button.window = GDK_WINDOW(g_object_ref(window));
  event->button.send_event = TRUE;
  event->button.time = time;
  event->button.x = x;
  event->button.y = y;
  event->button.x_root = xRoot;
  event->button.y_root = yRoot;
  event->button.button = 1;
  event->button.device = gdk_device_get_core_pointer();
  // A real release reports the button that was down before it.
  if (type == GDK_BUTTON_RELEASE) event->button.state = GDK_BUTTON1_MASK;
  gtk_main_do_event(event);
  gdk_event_free(event);
}

void SendCloseRequest(GtkWidget* window) {
  GdkEvent* event = gdk_event_new(GDK_DELETE);
  // The widget must be realized, or it has no GdkWindow to reference.
  event->any.window = GDK_WINDOW(g_object_ref(window->window));
  event->any.send_event = TRUE;
  gtk_main_do_event(event);
  gdk_event_free(event);
}

void PressKey(GtkWidget* widget, guint keyval, GdkModifierType state) {
  // Moving the focus into an entry selects its text, so only move it when
  // it is elsewhere, as an operator who keeps typing does. The window's own
  // focus widget is asked, not gtk_widget_has_focus, which stays false until
  // the window has the keyboard (late on a busy display).
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  if (!GTK_IS_WINDOW(toplevel) || gtk_window_get_focus(GTK_WINDOW(toplevel)) != widget) {
    gtk_widget_grab_focus(widget);
  }
  SendKey(widget, GDK_KEY_PRESS, keyval, state);
  SendKey(widget, GDK_KEY_RELEASE, keyval, state);
  Pump();
}

void TypeText(GtkWidget* widget, const std::string& text) {
  for (const gchar* p = text.c_str(); *p; p = g_utf8_next_char(p)) {
    // Each UTF-8 character becomes one press of its keyval.
    PressKey(widget, gdk_unicode_to_keyval(g_utf8_get_char(p)));
  }
}

void ClearEntry(GtkWidget* entry) {
  // Select all, then delete the selection.
  PressKey(entry, GDK_a, GDK_CONTROL_MASK);
  PressKey(entry, GDK_Delete);
}

void ClickAt(GdkWindow* window, double x, double y, int count) {
  Pump();
  gint originX = 0;
  gint originY = 0;
  gdk_window_get_origin(window, &originX, &originY);
  const double rootX = originX + x;
  const double rootY = originY + y;
  GdkDisplay* display = gdk_drawable_get_display(window);
  gdk_display_warp_pointer(display, gdk_drawable_get_screen(window), static_cast<gint>(rootX),
                           static_cast<gint>(rootY));
  gdk_display_sync(display);
  Pump();
  // A hand's pace between the clicks of a double click: a third of the time
  // within which the toolkit counts the next press as part of it.
  gint doubleClickTime = 250;
  g_object_get(gtk_settings_get_for_screen(gdk_drawable_get_screen(window)), "gtk-double-click-time",
               &doubleClickTime, nullptr);
  for (int click = 0; click < count; ++click) {
    // With the default 250 ms, the pause between clicks is 83 ms.
    if (click > 0) PumpFor(doubleClickTime / 3);
    // Press and release share one server timestamp, so the toolkit's double-click timing runs on
    // the X server's clock.
    const guint32 now = gdk_x11_get_server_time(gdk_window_get_toplevel(window));
    SendButtonEvent(window, GDK_BUTTON_PRESS, x, y, rootX, rootY, now);
    // As the server does, the second press is followed by a double-press event and the third by a
    // triple-press event.
    if (click == 1) SendButtonEvent(window, GDK_2BUTTON_PRESS, x, y, rootX, rootY, now);
    if (click == 2) SendButtonEvent(window, GDK_3BUTTON_PRESS, x, y, rootX, rootY, now);
    SendButtonEvent(window, GDK_BUTTON_RELEASE, x, y, rootX, rootY, now);
    Pump();
  }
}

void ClickScreenAt(int rootX, int rootY, int count) {
  GdkDisplay* display = gdk_display_get_default();
  gdk_display_warp_pointer(display, gdk_screen_get_default(), rootX, rootY);
  gdk_display_sync(display);
  gint x = 0;
  gint y = 0;
  // The coordinates come back relative to the window found; a point outside every window of the
  // program gets no click.
  GdkWindow* target = gdk_window_at_pointer(&x, &y);
  if (target) ClickAt(target, x, y, count);
}

void ClickWidget(GtkWidget* widget, int count) {
  Pump();
  GtkWidget* holder = widget;
  while (holder && (!gtk_widget_get_has_window(holder) || !holder->window)) holder = gtk_widget_get_parent(holder);
  GdkWindow* window = holder ? holder->window : widget->window;
  gint x = widget->allocation.width / 2;
  gint y = widget->allocation.height / 2;
  if (holder != widget) {
    // A widget without a window of its own draws in its parent's, at its
    // allocation.
    x += widget->allocation.x;
    y += widget->allocation.y;
  }
  gint originX = 0;
  gint originY = 0;
  gdk_window_get_origin(window, &originX, &originY);
  // An input-only window over the widget (a button's, a menu entry's) takes
  // the click, as the X server would deliver it.
  ClickScreenAt(originX + x, originY + y, count);
}

void ClickList(GtkTreeView* view, double x, double y, int count) {
  ClickAt(gtk_tree_view_get_bin_window(view), x, y, count);
}

void ClickRow(GtkTreeView* view, int row, int column) {
  Pump();
  const GdkRectangle cell = CellArea(view, row, column);
  ClickList(view, cell.x + cell.width / 2.0, cell.y + cell.height / 2.0);
}

void ClickCheckBox(GtkTreeView* view, int row) {
  const DrawnRow drawn = FindDrawnRow(view, row);
  ClickList(view, drawn.box.x + drawn.box.width / 2, drawn.box.y + drawn.box.height / 2);
}

void SetClipboardText(const std::string& text) {
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.c_str(),
                         static_cast<gint>(text.size()));
  Pump();
}

// When several boxes are visible, the last one in the toplevel list is returned.
GtkWidget* OpenErrorBox() {
  GtkWidget* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next) {
    GtkWidget* widget = GTK_WIDGET(w->data);
    if (GTK_IS_MESSAGE_DIALOG(widget) && gtk_widget_get_visible(widget) &&
        g_strcmp0(gtk_widget_get_name(widget), "ErrorBox") == 0) {
      found = widget;
    }
  }
  g_list_free(windows);
  return found;
}

namespace {

struct PendingAnswer {
  bool ok;
  ErrorBoxSeen* seen;
};

gboolean TryAnswer(gpointer data) {
  auto* pending = static_cast<PendingAnswer*>(data);
  GtkWidget* box = OpenErrorBox();
  // Returning TRUE keeps the 20 ms timer polling.
  if (!box) return TRUE;  // not open yet: look again
  if (ErrorBoxSeen* seen = pending->seen) {
    seen->shown = true;
    seen->caption = gtk_window_get_title(GTK_WINDOW(box));
    gchar* text = nullptr;
    gint type = 0;
    g_object_get(box, "text", &text, "message-type", &type, nullptr);
    seen->text = text ? text : "";
    g_free(text);
    seen->hasErrorIcon = type == GTK_MESSAGE_ERROR;
    GtkWidget* ok = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
    // Records whether Ok is the button that Enter would press.
    seen->okIsDefault = ok && gtk_widget_has_default(ok);
  }
  GtkWidget* button =
      gtk_dialog_get_widget_for_response(GTK_DIALOG(box), pending->ok ? GTK_RESPONSE_OK : GTK_RESPONSE_CANCEL);
  gtk_button_clicked(GTK_BUTTON(button));
  // The answer is freed only after a box has been clicked; if no box ever opens, the timer keeps
  // polling.
  delete pending;
  return FALSE;
}

}  // namespace

void AnswerNextErrorBox(bool ok, ErrorBoxSeen* seen) { g_timeout_add(20, TryAnswer, new PendingAnswer{ok, seen}); }

}  // namespace gui
