#pragma once
// A window built from the stored layout registered under its class name.
// Reading the layout creates every component it names, binds the window's
// fields to them and their events to the window's handlers by name.

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "components/object.h"

class TLayoutComponent;

class ELayoutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TForm : public TComponent {
 public:
  explicit TForm(std::string className);
  ~TForm() override;

  const std::string& ClassName() const { return className_; }

  // Reads the layout, binds fields and events, then runs OnCreate while the
  // window is still hidden. Called once by the application object.
  void Create();

  void SetEvent(const std::string& event, const TEventHandler& handler) override;

  GtkWidget* Widget() const { return window_; }
  std::string Caption() const;
  void SetCaption(const std::string& caption);

  // Makes the window visible (placing it at its first showing) and raises it.
  void Show();
  void Hide();
  bool Visible() const;

  // The form close: OnClose with the close action, then, for the main window,
  // the application is told to end; any other window is hidden. An error in
  // OnClose stops the close there.
  void Close();
  // OnClose alone, with the close action of a main window, and nothing of
  // the rest of the close: for an end without a display.
  void RunCloseHandler();

  int ModalResult = 0;

  TLayoutComponent* FindComponent(const std::string& name) const;
  // The component made for an object of the layout, or nullptr.
  TComponent* ComponentOf(GObject* object) const;

 protected:
  // The handlers the window publishes, by name.
  virtual THandlerTable Handlers() { return {}; }
  // Binds the window's component fields (with Bind).
  virtual void BindComponents() {}

  template <class T>
  void Bind(T*& field, const std::string& name) {
    field = dynamic_cast<T*>(FindComponent(name));
    if (!field) throw ELayoutError(ClassName() + ": the layout has no component " + name + " of the right kind");
  }

 private:
  void ReadLayout();
  void CreateComponent(GObject* object, const std::string& name);
  void BindEvents();
  void SetTabOrders();
  void ApplyFrame();
  void PlaceAtFirstShowing();
  void SetWindowFunctions(GtkWidget* widget);
  static void OnRealize(GtkWidget*, gpointer self);
  static gboolean OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer self);

  std::string className_;
  GtkBuilder* builder_ = nullptr;
  GtkWidget* window_ = nullptr;
  std::vector<std::unique_ptr<TLayoutComponent>> components_;
  std::map<GObject*, TComponent*> byObject_;
  std::map<std::string, TLayoutComponent*> byName_;
  TNotifyEvent onCreate_;
  TCloseEvent onClose_;
  bool placed_ = false;
  int savedLeft_ = 0;
  int savedTop_ = 0;
};
