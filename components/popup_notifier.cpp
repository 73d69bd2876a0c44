/*
 * Builds the pop-up notice from the stored colour, icon, title and text, and decodes the icon from
 * hexadecimal picture text. Only the text can change afterwards, through SetText. Show and Hide
 * switch the window, and a button press on its event box hides it.
 */
#include "components/popup_notifier.h"

#include <cstdint>
#include <vector>

#include "components/application.h"
#include "components/component_types.h"

namespace components {

GdkPixbuf* PixbufFromStoredPicture(const std::string& hex) {
  std::vector<uint8_t> bytes;
  // Each pair of hex digits makes one byte; an odd last digit is dropped.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  if (bytes.empty()) return nullptr;
  // Byte 0 is the class name's length: with bytes[0] = 3, the name takes bytes 1 to 3, the picture
  // length bytes 4 to 7, and the picture starts at byte 8.
  const size_t nameEnd = 1 + bytes[0];
  if (bytes.size() < nameEnd + 4) return nullptr;
  const uint32_t length = bytes[nameEnd] | (bytes[nameEnd + 1] << 8) | (bytes[nameEnd + 2] << 16) |
                          (static_cast<uint32_t>(bytes[nameEnd + 3]) << 24);
  const size_t start = nameEnd + 4;
  // The earlier size check keeps start within the bytes, so this subtraction cannot wrap.
  if (bytes.size() - start < length) return nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  GdkPixbuf* pixbuf = nullptr;
  if (gdk_pixbuf_loader_write(loader, bytes.data() + start, length, nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr)) {
    pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    // The loader owns its pixbuf, so a reference is taken before the loader is released; the
    // caller must unref it.
    if (pixbuf) g_object_ref(pixbuf);
  } else {
    // A failed write still needs the loader closed before it is released.
    gdk_pixbuf_loader_close(loader, nullptr);
  }
  g_object_unref(loader);
  return pixbuf;
}

}  // namespace components

TPopupNotifier::TPopupNotifier(std::string name, GObject* object, TForm* owner)
    : TLayoutComponent(std::move(name), object, owner) {
  // The colour is stored as blue, green, red from the high byte down.
  const auto color = static_cast<uint32_t>(components::IntProperty(object, "color"));
  GdkColor background;
  background.pixel = 0;
  // Multiplying by 257 stretches 0..255 to GdkColor's 0..65535, so 0xFF gives 65535.
  background.red = static_cast<guint16>((color & 0xFF) * 257);
  background.green = static_cast<guint16>(((color >> 8) & 0xFF) * 257);
  background.blue = static_cast<guint16>(((color >> 16) & 0xFF) * 257);

  window_ = gtk_window_new(GTK_WINDOW_POPUP);
  gtk_widget_set_name(window_, Name().c_str());
  gtk_widget_set_size_request(window_, 325, 110);
  gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);

  GtkWidget* area = gtk_event_box_new();
  gtk_widget_modify_bg(area, GTK_STATE_NORMAL, &background);
  gtk_container_add(GTK_CONTAINER(window_), area);
  gtk_widget_add_events(area, GDK_BUTTON_PRESS_MASK);
  // The handler is connected through Connect, so it is dropped before this component goes.
  Connect(area, "button-press-event", G_CALLBACK(OnButtonPress), this);

  GtkWidget* fixed = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(area), fixed);

  GtkWidget* icon = gtk_image_new();
  if (GdkPixbuf* pixbuf = components::PixbufFromStoredPicture(components::StringProperty(object, "icon"))) {
    gtk_image_set_from_pixbuf(GTK_IMAGE(icon), pixbuf);
    g_object_unref(pixbuf);
  }
  gtk_fixed_put(GTK_FIXED(fixed), icon, 8, 8);

  titleLabel_ = gtk_label_new(components::StringProperty(object, "title"));
  PangoAttrList* bold = pango_attr_list_new();
  pango_attr_list_insert(bold, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
  gtk_label_set_attributes(GTK_LABEL(titleLabel_), bold);
  pango_attr_list_unref(bold);
  gtk_fixed_put(GTK_FIXED(fixed), titleLabel_, 24, 6);

  GtkWidget* closeBox = gtk_label_new("x");
  gtk_fixed_put(GTK_FIXED(fixed), closeBox, 308, 4);

  textLabel_ = gtk_label_new(components::StringProperty(object, "text"));
  gtk_label_set_line_wrap(GTK_LABEL(textLabel_), TRUE);
  gtk_widget_set_size_request(textLabel_, 305, -1);
  gtk_misc_set_alignment(GTK_MISC(textLabel_), 0, 0);
  gtk_fixed_put(GTK_FIXED(fixed), textLabel_, 10, 36);

  // This shows the contents only; the window itself stays hidden until Show.
  gtk_widget_show_all(area);
}

TPopupNotifier::~TPopupNotifier() {
  DisconnectAll();
  gtk_widget_destroy(window_);
}

std::string TPopupNotifier::Title() const { return gtk_label_get_text(GTK_LABEL(titleLabel_)); }

std::string TPopupNotifier::Text() const { return gtk_label_get_text(GTK_LABEL(textLabel_)); }

void TPopupNotifier::SetText(const std::string& text) { gtk_label_set_text(GTK_LABEL(textLabel_), text.c_str()); }

void TPopupNotifier::Show() {
  gtk_widget_show(window_);
  // Showing a top-level window realizes it, so its GdkWindow exists to be raised.
  gdk_window_raise(window_->window);
}

void TPopupNotifier::Hide() { gtk_widget_hide(window_); }

bool TPopupNotifier::Visible() const { return gtk_widget_get_visible(window_) != FALSE; }

gboolean TPopupNotifier::OnButtonPress(GtkWidget*, GdkEventButton*, gpointer self) {
  // Returning TRUE keeps the press from going further.
  Dispatch([self] { static_cast<TPopupNotifier*>(self)->Hide(); });
  return TRUE;
}
