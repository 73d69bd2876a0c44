/*
 * Builds a window from the layout registered under its class name. Create parses it with
 * GtkBuilder, makes a component for each named object whose type has a factory, lets the subclass
 * bind its fields, then hands each signal in the layout to its target's SetEvent with the
 * published handler of that name. Focus chains, frame style and window-manager functions follow
 * from layout properties. Show, Hide and Close handle placement and the close action, and the
 * delete event is routed into Close.
 */
#include "components/form.h"

#include <algorithm>
#include <functional>

#include "components/actions.h"
#include "components/application.h"
#include "components/component_types.h"
#include "components/controls.h"
#include "components/layouts.h"
#include "components/list_view.h"
#include "components/popup_notifier.h"
#include "components/timer.h"

namespace {

// The type under which window layouts are registered; together with the class name it forms the
// lookup key.
const char* kLayoutType = "FORMDATA";

using Factory = std::function<std::unique_ptr<TLayoutComponent>(std::string, GObject*, TForm*)>;

// Wraps a component's constructor in a factory, so every type shares one signature.
template <class T>
Factory Make() {
  return [](std::string name, GObject* object, TForm* owner) {
    return std::make_unique<T>(std::move(name), object, owner);
  };
}

// Maps the type name of a layout object to the component made for it; objects of any other type
// get no component. The map is built on the first call.
const std::map<std::string, Factory>& Factories() {
  static const std::map<std::string, Factory> factories = {
      {"TListView", Make<TListView>()},   {"TEdit", Make<TEdit>()},
      {"TBitBtn", Make<TBitBtn>()},       {"TLabel", Make<TLabel>()},
      {"TStatusBar", Make<TStatusBar>()}, {"TGroupBox", Make<TGroupBox>()},
      {"TPanel", Make<TPanel>()},         {"TMainMenu", Make<TMainMenu>()},
      {"TMenuItem", Make<TMenuItem>()},   {"TActionList", Make<TActionList>()},
      {"TAction", Make<TAction>()},       {"TTimer", Make<TTimer>()},
      {"TPopupNotifier", Make<TPopupNotifier>()},
  };
  return factories;
}

// One signal declared in the layout: the object it sits on, the signal name (read as the event
// name) and the handler name.
struct SignalBinding {
  GObject* object;
  std::string event;
  std::string handler;
};

// GtkBuilder calls this once for each signal in the layout. It records the binding and connects
// nothing, so BindEvents can route it through SetEvent.
void CollectSignal(GtkBuilder*, GObject* object, const gchar* signal, const gchar* handler, GObject*,
                   GConnectFlags, gpointer data) {
  static_cast<std::vector<SignalBinding>*>(data)->push_back({object, signal, handler});
}

// An object without a name, or whose name begins with three underscores, comes back empty and so
// gets no component.
std::string ObjectName(GObject* object) {
  // GtkBuilder keeps the id of an object that is not buildable as its data.
  const gchar* name = GTK_IS_BUILDABLE(object)
                          ? gtk_buildable_get_name(GTK_BUILDABLE(object))
                          : static_cast<const gchar*>(g_object_get_data(object, "gtk-builder-name"));
  if (!name || g_str_has_prefix(name, "___")) return "";
  return name;
}

// The tab order of a container's child: its own, or that of the component
// it wraps (a list inside its scrolled frame).
int TabOrderOf(GtkWidget* widget) {
  // Walks down through single-child containers until a widget has the property; -1 means none was
  // found.
  while (widget) {
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(widget), "tab-order")) {
      return components::IntProperty(G_OBJECT(widget), "tab-order");
    }
    widget = GTK_IS_BIN(widget) ? gtk_bin_get_child(GTK_BIN(widget)) : nullptr;
  }
  return -1;
}

// Children are handled first, so nested containers get their chains; only fixed containers get a
// chain of their own.
void SetFocusChains(GtkWidget* widget) {
  if (!GTK_IS_CONTAINER(widget)) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  std::vector<GtkWidget*> ordered;
  for (GList* c = children; c; c = c->next) ordered.push_back(GTK_WIDGET(c->data));
  g_list_free(children);
  for (GtkWidget* child : ordered) SetFocusChains(child);
  if (!GTK_IS_FIXED(widget)) return;
  // Controls with a tab order come first, in that order; the rest keep theirs.
  std::stable_sort(ordered.begin(), ordered.end(), [](GtkWidget* a, GtkWidget* b) {
    const int ta = TabOrderOf(a);
    const int tb = TabOrderOf(b);
    // Example: children with tab orders -1, 2 and 0 end up in the order 0, 2, -1. Two children
    // without a tab order compare equal, and the stable sort keeps their places.
    if ((ta < 0) != (tb < 0)) return ta >= 0;
    return ta < tb;
  });
  GList* chain = nullptr;
  for (GtkWidget* child : ordered) chain = g_list_append(chain, child);
  gtk_container_set_focus_chain(GTK_CONTAINER(widget), chain);
  g_list_free(chain);
}

}  // namespace

TForm::TForm(std::string className) : TComponent(""), className_(std::move(className)) {}

// Components are freed first, while their widgets still exist; the window is destroyed before the
// builder that made it is released.
TForm::~TForm() {
  components_.clear();
  DisconnectAll();
  if (window_) gtk_widget_destroy(window_);
  if (builder_) g_object_unref(builder_);
}

// The order matters: components must exist before fields are bound, and fields and byObject_
// before events. OnCreate runs last, so its handler can use all of them.
void TForm::Create() {
  ReadLayout();
  BindComponents();
  BindEvents();
  SetTabOrders();
  ApplyFrame();
  Connect(window_, "delete-event", G_CALLBACK(OnDeleteEvent), this);
  Connect(window_, "realize", G_CALLBACK(OnRealize), this);
  if (onCreate_) onCreate_(this);
}

// Throws ELayoutError when no layout is registered, when the text fails to parse, or when it holds
// no object of the TForm type or more than one. The first pass finds the window and takes its name
// as the form's; the second creates components for every other named object.
void TForm::ReadLayout() {
  const std::string* data = components::FindLayout(className_, kLayoutType);
  if (!data) throw ELayoutError("Resource " + className_ + " not found");
  components::RegisterComponentTypes();
  builder_ = gtk_builder_new();
  GError* error = nullptr;
  if (!gtk_builder_add_from_string(builder_, data->c_str(), data->size(), &error)) {
    std::string message = error ? error->message : "unknown error";
    if (error) g_error_free(error);
    throw ELayoutError("layout " + className_ + ": " + message);
  }
  const GType formType = g_type_from_name("TForm");
  GSList* objects = gtk_builder_get_objects(builder_);
  std::vector<GObject*> all;
  for (GSList* o = objects; o; o = o->next) all.push_back(G_OBJECT(o->data));
  g_slist_free(objects);
  for (GObject* object : all) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(object, formType)) {
      if (window_) throw ELayoutError("layout " + className_ + " holds more than one window");
      window_ = GTK_WIDGET(object);
      SetName(ObjectName(object));
    }
  }
  if (!window_) throw ELayoutError("layout " + className_ + " holds no window");
  for (GObject* object : all) {
    const std::string name = ObjectName(object);
    if (G_OBJECT(window_) != object && !name.empty()) CreateComponent(object, name);
  }
}

// Objects of unknown types are skipped. A later object with the same name replaces the earlier one
// in byName_, while both stay owned in components_.
void TForm::CreateComponent(GObject* object, const std::string& name) {
  auto factory = Factories().find(G_OBJECT_TYPE_NAME(object));
  if (factory == Factories().end()) return;  // layout scaffolding, no component
  auto component = factory->second(name, object, this);
  byObject_[object] = component.get();
  byName_[name] = component.get();
  components_.push_back(std::move(component));
}

TLayoutComponent* TForm::FindComponent(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

TComponent* TForm::ComponentOf(GObject* object) const {
  auto it = byObject_.find(object);
  return it == byObject_.end() ? nullptr : it->second;
}

// Each recorded signal goes to the form when it sits on the window, otherwise to the component
// made for its object. An object without a component, or a handler name missing from Handlers,
// throws.
void TForm::BindEvents() {
  std::vector<SignalBinding> bindings;
  gtk_builder_connect_signals_full(builder_, CollectSignal, &bindings);
  const THandlerTable handlers = Handlers();
  for (const auto& b : bindings) {
    TComponent* target = (b.object == G_OBJECT(window_)) ? static_cast<TComponent*>(this) : nullptr;
    if (!target) {
      auto it = byObject_.find(b.object);
      if (it == byObject_.end()) throw ELayoutError(className_ + ": event " + b.event + " on an unnamed object");
      target = it->second;
    }
    auto handler = handlers.find(b.handler);
    if (handler == handlers.end()) throw ELayoutError(className_ + ": no handler named " + b.handler);
    target->SetEvent(b.event, handler->second);
  }
}

// The form keeps OnCreate and OnClose itself; any other event goes to the base class. A handler of
// the wrong kind throws.
void TForm::SetEvent(const std::string& event, const TEventHandler& handler) {
  if (event == "OnCreate") {
    onCreate_ = EventOfType<TNotifyEvent>(handler, Name() + "." + event);
  } else if (event == "OnClose") {
    onClose_ = EventOfType<TCloseEvent>(handler, Name() + "." + event);
  } else {
    TComponent::SetEvent(event, handler);
  }
}

void TForm::SetTabOrders() { SetFocusChains(window_); }

// bsSingle and bsDialog fix the size, which later also withholds maximising and resizing in
// SetWindowFunctions.
void TForm::ApplyFrame() {
  const std::string style = components::StringProperty(G_OBJECT(window_), "border-style");
  if (style == "bsSingle" || style == "bsDialog") gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
  if (style == "bsDialog") gtk_window_set_type_hint(GTK_WINDOW(window_), GDK_WINDOW_TYPE_HINT_DIALOG);
}

// The title bar offers what the border icons name: always moving and
// closing with the window menu, minimising and maximising only when named.
void TForm::OnRealize(GtkWidget* widget, gpointer self) {
  Dispatch([widget, self] { static_cast<TForm*>(self)->SetWindowFunctions(widget); });
}

// Example: border icons "biSystemMenu,biMaximize" on a window that cannot be resized give moving,
// closing and the window menu, but no maximise button.
void TForm::SetWindowFunctions(GtkWidget* widget) {
  TForm* form = this;
  const std::string icons = components::StringProperty(G_OBJECT(form->window_), "border-icons");
  const bool resizable = gtk_window_get_resizable(GTK_WINDOW(widget)) != FALSE;
  int functions = GDK_FUNC_MOVE | GDK_FUNC_CLOSE;
  int decorations = GDK_DECOR_BORDER | GDK_DECOR_TITLE;
  if (icons.find("biSystemMenu") != std::string::npos) decorations |= GDK_DECOR_MENU;
  if (icons.find("biMinimize") != std::string::npos) {
    functions |= GDK_FUNC_MINIMIZE;
    decorations |= GDK_DECOR_MINIMIZE;
  }
  if (icons.find("biMaximize") != std::string::npos && resizable) {
    functions |= GDK_FUNC_MAXIMIZE;
    decorations |= GDK_DECOR_MAXIMIZE;
  }
  if (resizable) {
    functions |= GDK_FUNC_RESIZE;
    decorations |= GDK_DECOR_RESIZEH;
  }
  gdk_window_set_functions(widget->window, static_cast<GdkWMFunction>(functions));
  gdk_window_set_decorations(widget->window, static_cast<GdkWMDecoration>(decorations));
}

std::string TForm::Caption() const {
  const gchar* title = gtk_window_get_title(GTK_WINDOW(window_));
  return title ? title : "";
}

void TForm::SetCaption(const std::string& caption) { gtk_window_set_title(GTK_WINDOW(window_), caption.c_str()); }

// The content is shown before the size request, so the measured size includes it. Example: a
// window 400 pixels wide on a 1920-pixel screen gets left = (1920 - 400) / 2 = 760.
void TForm::PlaceAtFirstShowing() {
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(window_));
  if (child) gtk_widget_show_all(child);
  const std::string position = components::StringProperty(G_OBJECT(window_), "position");
  int left = components::IntProperty(G_OBJECT(window_), "left");
  int top = components::IntProperty(G_OBJECT(window_), "top");
  if (position == "poDesktopCenter" || position == "poScreenCenter") {
    GtkRequisition size;
    gtk_widget_size_request(window_, &size);
    GdkScreen* screen = gtk_window_get_screen(GTK_WINDOW(window_));
    left = (gdk_screen_get_width(screen) - size.width) / 2;
    top = (gdk_screen_get_height(screen) - size.height) / 2;
  }
  // Any other position rule keeps the stored position: a window owned by the
  // application has no owner window to be centred over.
  gtk_window_move(GTK_WINDOW(window_), left, top);
}

// Only the first showing applies the layout's position. A later Show of a hidden window puts it
// back where Hide found it.
void TForm::Show() {
  if (!placed_) {
    PlaceAtFirstShowing();
    placed_ = true;
  } else if (!Visible()) {
    gtk_window_move(GTK_WINDOW(window_), savedLeft_, savedTop_);
  }
  gtk_widget_show(window_);
  gtk_window_present(GTK_WINDOW(window_));
}

// The position is saved before hiding because Show restores it.
void TForm::Hide() {
  if (!Visible()) return;
  gtk_window_get_position(GTK_WINDOW(window_), &savedLeft_, &savedTop_);
  gtk_widget_hide(window_);
}

bool TForm::Visible() const { return gtk_widget_get_visible(window_) != FALSE; }

// The default action is caFree for the main window and caHide for any other; OnClose may change
// it. caNone stops the close. For the main window, any other action ends the application. For
// other windows, caMinimize iconifies and caHide or caFree hides.
void TForm::Close() {
  TCloseAction action = (Application->MainForm() == this) ? caFree : caHide;
  if (onClose_) onClose_(this, action);
  if (action == caNone) return;
  if (Application->MainForm() == this) {
    Application->Terminate();
    return;
  }
  if (action == caMinimize) {
    gtk_window_iconify(GTK_WINDOW(window_));
  } else {
    Hide();
  }
}

// Whatever action OnClose chooses is not acted on.
void TForm::RunCloseHandler() {
  TCloseAction action = caFree;
  if (onClose_) onClose_(this, action);
}

// Returning TRUE stops the default handling of the delete event, so Close alone decides what
// happens to the window.
gboolean TForm::OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer self) {
  Dispatch([self] { static_cast<TForm*>(self)->Close(); });
  return TRUE;  // the toolkit never destroys a window by itself
}
