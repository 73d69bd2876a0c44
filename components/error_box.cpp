#include "components/error_box.h"

namespace components {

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
  const gint answer = gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  return answer == GTK_RESPONSE_OK;
}

}  // namespace components
