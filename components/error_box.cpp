#include "components/error_box.h"

namespace components {
namespace {
// The box while it waits for an answer.
GtkWidget* openBox = nullptr;
}  // namespace

std::string ErrorBoxMessage(const std::string& message) {
  if (message.empty() || message.back() == '.') return message;
  return message + ".";
}

std::string ErrorBoxText(const std::string& message) {
  return ErrorBoxMessage(message) + "\r\r" + "Press Ok to ignore and risk data corruption." + "\r" +
         "Press Cancel to kill the program.";
}

bool RunErrorBox(GtkWindow* parent, const std::string& caption, const std::string& message) {
  GtkWidget* box = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_NONE,
                                          "%s", ErrorBoxText(message).c_str());
  gtk_widget_set_name(box, "ErrorBox");
  gtk_window_set_title(GTK_WINDOW(box), caption.c_str());
  gtk_dialog_add_button(GTK_DIALOG(box), GTK_STOCK_OK, GTK_RESPONSE_OK);
  gtk_dialog_add_button(GTK_DIALOG(box), GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL);
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  // A modal box holds the input of the windows of its group only. The box
  // and its parent get a group of their own, so the parent takes no input
  // while the box is open, and every other window (another window of the
  // program, a pop-up notice) goes on taking its own.
  GtkWindowGroup* group = nullptr;
  if (parent) {
    group = gtk_window_group_new();
    gtk_window_group_add_window(group, parent);
    gtk_window_group_add_window(group, GTK_WINDOW(box));
  }
  openBox = box;
  const gint answer = gtk_dialog_run(GTK_DIALOG(box));
  openBox = nullptr;
  gtk_widget_destroy(box);
  if (group) {
    gtk_window_group_remove_window(group, parent);
    g_object_unref(group);
  }
  return answer == GTK_RESPONSE_OK;
}

void AnswerErrorBoxOk() {
  if (openBox) gtk_dialog_response(GTK_DIALOG(openBox), GTK_RESPONSE_OK);
}

}  // namespace components
