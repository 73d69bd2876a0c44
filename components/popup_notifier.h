#pragma once
// A pop-up notice: a borderless 325 x 110 window in the notifier's colour,
// with its icon at the top left, the title beside it, the text below and a
// small close box at the top right. A click anywhere on it hides it; it never
// hides by itself and showing it waits for nobody.

#include <string>

#include "components/controls.h"

class TPopupNotifier : public TLayoutComponent {
 public:
  TPopupNotifier(std::string name, GObject* object, TForm* owner);
  ~TPopupNotifier() override;

  std::string Title() const;
  std::string Text() const;
  void SetText(const std::string& text);
  // Makes the notice visible and brings it to the front.
  void Show();
  void Hide();
  bool Visible() const;

  GtkWidget* Window() const { return window_; }

 private:
  static gboolean OnButtonPress(GtkWidget*, GdkEventButton*, gpointer self);

  GtkWidget* window_;
  GtkWidget* titleLabel_;
  GtkWidget* textLabel_;
};

namespace components {
// Decodes a stored picture (class name as a length-prefixed text, a 32-bit
// little-endian length, then the picture file) written as hexadecimal text.
// Returns nullptr when it cannot be read.
GdkPixbuf* PixbufFromStoredPicture(const std::string& hex);
}  // namespace components
