#pragma once
// The visual components that the windows use, each a thin owner of the GTK
// widget that the stored layout created for it.

#include <string>

#include <gtk/gtk.h>

#include "components/object.h"

class TForm;

// A component backed by one object of the layout.
class TLayoutComponent : public TComponent {
 public:
  TLayoutComponent(std::string name, GObject* object, TForm* owner)
      : TComponent(std::move(name)), object_(object), owner_(owner) {}
  GObject* Object() const { return object_; }
  GtkWidget* Widget() const { return GTK_WIDGET(object_); }
  TForm* Owner() const { return owner_; }

 private:
  GObject* object_;
  TForm* owner_;
};

class TGroupBox : public TLayoutComponent {
  using TLayoutComponent::TLayoutComponent;
};

class TPanel : public TLayoutComponent {
  using TLayoutComponent::TLayoutComponent;
};

// The window's menu bar. An ordinary click (press and release on the same
// entry) on an entry without a submenu runs it at the release and leaves the
// menu bar inactive; GTK would ignore a release that comes within half a
// second of the press that opened the bar, and keep the bar and its grab.
// Each click of a double or triple click is such an ordinary click.
class TMainMenu : public TLayoutComponent {
 public:
  TMainMenu(std::string name, GObject* object, TForm* owner);

 private:
  static gboolean OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean OnButtonRelease(GtkWidget*, GdkEventButton* event, gpointer self);
  bool Released(const GdkEventButton& event);

  GtkWidget* pressedItem_ = nullptr;
};

class TLabel : public TLayoutComponent {
 public:
  using TLayoutComponent::TLayoutComponent;
  std::string Caption() const;
  void SetCaption(const std::string& caption);
};

// A one-line entry field. When its layout asks for pasted text to be cut to
// its first line, no line break gets in by any other way either (an input
// method's commit, a drop): the field always holds one line.
class TEdit : public TLayoutComponent {
 public:
  TEdit(std::string name, GObject* object, TForm* owner);
  std::string Text() const;
  void SetText(const std::string& text);
  int MaxLength() const;

 private:
  static void OnInsertText(GtkEditable* editable, gchar* text, gint length, gint* position, gpointer self);
};

class TStatusBar : public TLayoutComponent {
 public:
  TStatusBar(std::string name, GObject* object, TForm* owner);
  const std::string& SimpleText() const { return simpleText_; }
  void SetSimpleText(const std::string& text);

 private:
  std::string simpleText_;
  guint context_;
};

// A button. A click copies its modal result to the window, then runs
// OnClick; a close-kind button without OnClick closes its window.
class TBitBtn : public TLayoutComponent {
 public:
  TBitBtn(std::string name, GObject* object, TForm* owner);
  void SetEvent(const std::string& event, const TEventHandler& handler) override;
  std::string Caption() const;
  std::string Kind() const;
  int ModalResult() const;
  void Click();

 private:
  static void OnClicked(GtkButton*, gpointer self);
  TNotifyEvent onClick_;
};

class TMenuItem : public TLayoutComponent {
 public:
  TMenuItem(std::string name, GObject* object, TForm* owner);
  void SetEvent(const std::string& event, const TEventHandler& handler) override;
  std::string Caption() const;
  void Click();

 private:
  static void OnActivate(GtkMenuItem*, gpointer self);
  TNotifyEvent onClick_;
};
