#pragma once
// The modal box in which the application reports an error that no handler
// caught.

#include <string>

#include <gtk/gtk.h>

namespace components {

// The message as the box shows it: a full stop is added unless the text
// already ends in one; an empty text stays empty.
std::string ErrorBoxMessage(const std::string& message);

// The whole text of the box for an error message.
std::string ErrorBoxText(const std::string& message);

// Shows the box modally (the event loop goes on for timers and other
// windows) and returns true when the operator answered OK.
bool RunErrorBox(GtkWindow* parent, const std::string& caption, const std::string& message);

}  // namespace components
