#pragma once
// Drives real GTK widgets as an operator would: key presses, clicks on list
// rows and check boxes, the clipboard, and answers to the error box.

#include <functional>
#include <string>

#include <gtk/gtk.h>

namespace gui {

// Handles every pending event.
void Pump();
// Runs the event loop for about ms milliseconds.
void PumpFor(int ms);
// Runs the event loop until done() or about timeoutMs; returns done().
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// Sends a key press and release to the widget's window with the focus on the
// widget. keyval is a GDK key value (GDK_Return, 'a', ...).
void PressKey(GtkWidget* widget, guint keyval, GdkModifierType state = static_cast<GdkModifierType>(0));
// Types UTF-8 text character by character into the focused widget.
void TypeText(GtkWidget* widget, const std::string& text);
// Empties an entry the way an operator does: select all, delete.
void ClearEntry(GtkWidget* entry);

// An ordinary click, as the X server gives one: the pointer goes to the
// spot, then button 1 is pressed and released at once, both events stamped
// with the server's time. (x, y) are in the window's coordinates.
// With count 2 or 3 it is a double or triple click: the clicks follow each
// other well within the toolkit's double-click time, and the events come as
// the toolkit makes them from the server's: press, release, press,
// 2button-press, release, press, 3button-press, release.
void ClickAt(GdkWindow* window, double x, double y, int count = 1);
// The same where the X server would deliver a click at a point of the
// screen: the innermost window there gets it. And at the middle of a widget.
void ClickScreenAt(int rootX, int rootY, int count = 1);
void ClickWidget(GtkWidget* widget, int count = 1);

// Clicks a row of a tree view (the middle of its given column), or the
// middle of the check box of a row as drawn.
void ClickRow(GtkTreeView* view, int row, int column = 1);
void ClickCheckBox(GtkTreeView* view, int row);
// Clicks the list's row area at (x, y), count times as above.
void ClickList(GtkTreeView* view, double x, double y, int count = 1);

// The window manager's close request for a window (its title-bar close
// button), as the toolkit hands it on.
void SendCloseRequest(GtkWidget* window);

// Sends one button-1 press or release to a GDK window at window coordinates
// (x, y) and root coordinates (xRoot, yRoot).
void SendButtonEvent(GdkWindow* window, GdkEventType type, double x, double y, double xRoot = 0,
                     double yRoot = 0, guint32 time = GDK_CURRENT_TIME);

// Puts text on the clipboard as another program would.
void SetClipboardText(const std::string& text);

// What the error box showed and how it was answered.
struct ErrorBoxSeen {
  bool shown = false;
  std::string caption;
  std::string text;
  bool hasErrorIcon = false;
  bool okIsDefault = false;
};

// Answers the next error box that opens, by clicking its OK or Cancel
// button, and records what it showed. Stays armed until a box has opened.
void AnswerNextErrorBox(bool ok, ErrorBoxSeen* seen = nullptr);
// The error box now open, or nullptr.
GtkWidget* OpenErrorBox();

}  // namespace gui
