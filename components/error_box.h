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
// While it is open, the parent window takes no input; the program's other
// windows do.
bool RunErrorBox(GtkWindow* parent, const std::string& caption, const std::string& message);

// Answers the box that is open, if any, as the operator's OK would:
// RunErrorBox returns once the event being handled is done.
void AnswerErrorBoxOk();

}  // namespace components
