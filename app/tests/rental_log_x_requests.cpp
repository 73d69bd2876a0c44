// Requests to the test's X display, kept apart from the tests, since Xlib's
// macros clash with GoogleTest's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <stdexcept>
#include <string>

// The close request of a window manager, for a test display that has none:
// a WM_PROTOCOLS client message carrying WM_DELETE_WINDOW.
void AskToClose(const std::string& window) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) throw std::runtime_error("cannot open the X display");
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = static_cast<Window>(std::stoul(window));
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
  XCloseDisplay(display);
}

// Whether a client owns the PRIMARY selection, as an entry field does while
// some of its text is selected.
bool PrimarySelectionOwned() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) throw std::runtime_error("cannot open the X display");
  const bool owned = XGetSelectionOwner(display, XA_PRIMARY) != None;
  XCloseDisplay(display);
  return owned;
}
