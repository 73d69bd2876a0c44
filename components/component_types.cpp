#include "components/component_types.h"

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "components/application.h"

namespace components {
namespace {

const char* const kActionListChildren = "action-list-children";

enum class Kind { Int, Bool, String };

struct PropertySpec {
  const char* name;
  Kind kind;
  int intDefault;
  const char* stringDefault;
};

struct ClassSpec {
  const char* name;
  GType (*parent)();
  std::vector<PropertySpec> properties;
  // Behaviour of the GTK class that the component changes, if any.
  void (*classInit)(gpointer klass) = nullptr;
  // Interfaces the class implements, if any.
  void (*addInterfaces)(GType type) = nullptr;
};

// Every control takes part in its parent's tab order.
const PropertySpec kTabOrder{"tab-order", Kind::Int, -1, nullptr};

GType ObjectType() { return G_TYPE_OBJECT; }

// A panel's client area is its whole extent: its frame's shadow is drawn over
// the edge and does not push the controls inwards.
void PanelChildAllocation(GtkFrame* frame, GtkAllocation* allocation) {
  GtkWidget* widget = GTK_WIDGET(frame);
  const guint border = gtk_container_get_border_width(GTK_CONTAINER(frame));
  allocation->x = widget->allocation.x + static_cast<gint>(border);
  allocation->y = widget->allocation.y + static_cast<gint>(border);
  allocation->width = MAX(1, widget->allocation.width - 2 * static_cast<gint>(border));
  allocation->height = MAX(1, widget->allocation.height - 2 * static_cast<gint>(border));
}

// A panel's bevel, as a panel has it by default: raised and one pixel wide,
// a light top and left edge and a dark bottom and right edge, in its style's
// light and dark colours, drawn inside the panel's extent. The frame's own
// shadow is not drawn: it would lie around the client area, which is the
// whole panel.
void PaintPanelBevel(GtkWidget* widget, GdkRegion* region) {
  const GtkStateType state = gtk_widget_get_state(widget);
  const GtkAllocation& a = widget->allocation;
  if (a.width < 2 || a.height < 2) return;
  cairo_t* cr = gdk_cairo_create(widget->window);
  gdk_cairo_region(cr, region);
  cairo_clip(cr);
  // The top-right and bottom-left corners belong to the dark sides.
  gdk_cairo_set_source_color(cr, &widget->style->light[state]);
  cairo_rectangle(cr, a.x, a.y, a.width - 1, 1);
  cairo_rectangle(cr, a.x, a.y, 1, a.height - 1);
  cairo_fill(cr);
  gdk_cairo_set_source_color(cr, &widget->style->dark[state]);
  cairo_rectangle(cr, a.x, a.y + a.height - 1, a.width, 1);
  cairo_rectangle(cr, a.x + a.width - 1, a.y, 1, a.height);
  cairo_fill(cr);
  cairo_destroy(cr);
}

gboolean PanelExpose(GtkWidget* widget, GdkEventExpose* event) {
  if (gtk_widget_is_drawable(widget)) {
    Dispatch([widget, event] { PaintPanelBevel(widget, event->region); });
  }
  // The controls on the panel, as any container draws its children.
  auto* container = static_cast<GtkWidgetClass*>(g_type_class_peek(GTK_TYPE_CONTAINER));
  return container->expose_event(widget, event);
}

void PanelClassInit(gpointer klass) {
  GTK_FRAME_CLASS(klass)->compute_child_allocation = PanelChildAllocation;
  GTK_WIDGET_CLASS(klass)->expose_event = PanelExpose;
}

// A list's check box keeps one look on every row: the box is drawn as on an
// unselected row also on the selected one, so it reads the same (a white box
// with its frame and tick) whichever row the operator picked. The row's own
// selection is still drawn around it.
void (*toggleRender)(GtkCellRenderer*, GdkDrawable*, GtkWidget*, GdkRectangle*, GdkRectangle*, GdkRectangle*,
                     GtkCellRendererState) = nullptr;

void CheckBoxRender(GtkCellRenderer* cell, GdkDrawable* window, GtkWidget* widget, GdkRectangle* background,
                    GdkRectangle* area, GdkRectangle* expose, GtkCellRendererState flags) {
  toggleRender(cell, window, widget, background, area, expose,
               static_cast<GtkCellRendererState>(flags & ~GTK_CELL_RENDERER_SELECTED));
}

void CheckBoxClassInit(gpointer klass) {
  toggleRender = GTK_CELL_RENDERER_CLASS(g_type_class_peek_parent(klass))->render;
  GTK_CELL_RENDERER_CLASS(klass)->render = CheckBoxRender;
}

// An action list holds the actions that the layout gives it as children, in
// layout order, under the object data kActionListChildren.
void ActionListAddChild(GtkBuildable* buildable, GtkBuilder*, GObject* child, const gchar*) {
  auto* children = static_cast<GPtrArray*>(g_object_get_data(G_OBJECT(buildable), kActionListChildren));
  if (!children) {
    children = g_ptr_array_new_with_free_func(g_object_unref);
    g_object_set_data_full(G_OBJECT(buildable), kActionListChildren, children,
                           reinterpret_cast<GDestroyNotify>(g_ptr_array_unref));
  }
  g_ptr_array_add(children, g_object_ref(child));
}

void ActionListBuildableInit(gpointer iface, gpointer) {
  static_cast<GtkBuildableIface*>(iface)->add_child = ActionListAddChild;
}

void ActionListInterfaces(GType type) {
  const GInterfaceInfo buildable{ActionListBuildableInit, nullptr, nullptr};
  g_type_add_interface_static(type, GTK_TYPE_BUILDABLE, &buildable);
}

std::vector<ClassSpec>& Classes() {
  static std::vector<ClassSpec> classes = {
      {"TForm", gtk_window_get_type,
       {{"left", Kind::Int, 0, nullptr},
        {"top", Kind::Int, 0, nullptr},
        {"position", Kind::String, 0, "poDesigned"},
        {"border-style", Kind::String, 0, "bsSizeable"},
        {"border-icons", Kind::String, 0, "biSystemMenu,biMinimize,biMaximize"},
        {"auto-scroll", Kind::Bool, 0, nullptr}}},
      {"TGroupBox", gtk_frame_get_type, {kTabOrder}},
      {"TPanel", gtk_frame_get_type, {kTabOrder}, PanelClassInit},
      {"TListView", gtk_tree_view_get_type, {kTabOrder}},
      {"TListViewCheckBox", gtk_cell_renderer_toggle_get_type, {}, CheckBoxClassInit},
      {"TEdit", gtk_entry_get_type, {kTabOrder}},
      {"TBitBtn", gtk_button_get_type,
       {kTabOrder, {"kind", Kind::String, 0, "bkCustom"}, {"modal-result", Kind::Int, 0, nullptr}}},
      {"TLabel", gtk_label_get_type, {}},
      {"TStatusBar", gtk_statusbar_get_type, {{"simple-text", Kind::String, 0, ""}}},
      {"TMainMenu", gtk_menu_bar_get_type, {}},
      {"TMenuItem", gtk_menu_item_get_type, {}},
      {"TActionList", ObjectType, {}, nullptr, ActionListInterfaces},
      {"TAction", ObjectType, {{"caption", Kind::String, 0, ""}}},
      {"TTimer", ObjectType,
       {{"interval", Kind::Int, 1000, nullptr}, {"enabled", Kind::Bool, 1, nullptr}}},
      {"TPopupNotifier", ObjectType,
       {{"title", Kind::String, 0, ""},
        {"text", Kind::String, 0, ""},
        {"color", Kind::Int, 0, nullptr},
        {"icon", Kind::String, 0, ""}}},
  };
  return classes;
}

// Property values are kept as object data under the property's name.
void SetProperty(GObject* object, guint, const GValue* value, GParamSpec* pspec) {
  GValue* copy = g_new0(GValue, 1);
  g_value_init(copy, G_VALUE_TYPE(value));
  g_value_copy(value, copy);
  g_object_set_data_full(object, g_param_spec_get_name(pspec), copy, [](gpointer p) {
    g_value_unset(static_cast<GValue*>(p));
    g_free(p);
  });
}

void GetProperty(GObject* object, guint, GValue* value, GParamSpec* pspec) {
  auto* stored = static_cast<GValue*>(g_object_get_data(object, g_param_spec_get_name(pspec)));
  if (stored) {
    g_value_copy(stored, value);
  } else {
    g_param_value_set_default(pspec, value);
  }
}

void ClassInit(gpointer klass, gpointer data) {
  const auto* spec = static_cast<const ClassSpec*>(data);
  GObjectClass* objectClass = G_OBJECT_CLASS(klass);
  // GObject hands each property to the class that installed it, so the
  // parent's properties keep their own handlers.
  objectClass->set_property = SetProperty;
  objectClass->get_property = GetProperty;
  const auto flags = static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
  guint id = 1;
  for (const auto& p : spec->properties) {
    GParamSpec* pspec = nullptr;
    switch (p.kind) {
      case Kind::Int:
        pspec = g_param_spec_int(p.name, p.name, p.name, G_MININT, G_MAXINT, p.intDefault, flags);
        break;
      case Kind::Bool:
        pspec = g_param_spec_boolean(p.name, p.name, p.name, p.intDefault != 0, flags);
        break;
      case Kind::String:
        pspec = g_param_spec_string(p.name, p.name, p.name, p.stringDefault, flags);
        break;
    }
    g_object_class_install_property(objectClass, id++, pspec);
  }
  if (spec->classInit) spec->classInit(klass);
}

GType RegisterClass(const ClassSpec& spec) {
  GType existing = g_type_from_name(spec.name);
  if (existing) return existing;
  GType parent = spec.parent();
  GTypeQuery query;
  g_type_query(parent, &query);
  GTypeInfo info{};
  info.class_size = static_cast<guint16>(query.class_size);
  info.class_init = ClassInit;
  info.class_data = &spec;
  info.instance_size = static_cast<guint16>(query.instance_size);
  const GType type = g_type_register_static(parent, spec.name, &info, static_cast<GTypeFlags>(0));
  if (spec.addInterfaces) spec.addInterfaces(type);
  return type;
}

GValue* Stored(GObject* object, const char* name) {
  return static_cast<GValue*>(g_object_get_data(object, name));
}

GParamSpec* Spec(GObject* object, const char* name) {
  return g_object_class_find_property(G_OBJECT_GET_CLASS(object), name);
}

}  // namespace

std::vector<GObject*> ActionListChildren(GObject* list) {
  std::vector<GObject*> children;
  if (auto* array = static_cast<GPtrArray*>(g_object_get_data(list, kActionListChildren))) {
    for (guint i = 0; i < array->len; ++i) children.push_back(G_OBJECT(g_ptr_array_index(array, i)));
  }
  return children;
}

void RegisterComponentTypes() {
  for (const auto& spec : Classes()) RegisterClass(spec);
}

int IntProperty(GObject* object, const char* name) {
  if (GValue* v = Stored(object, name)) return g_value_get_int(v);
  GParamSpec* spec = Spec(object, name);
  return spec ? G_PARAM_SPEC_INT(spec)->default_value : 0;
}

bool BoolProperty(GObject* object, const char* name) {
  if (GValue* v = Stored(object, name)) return g_value_get_boolean(v) != FALSE;
  GParamSpec* spec = Spec(object, name);
  return spec ? G_PARAM_SPEC_BOOLEAN(spec)->default_value != FALSE : false;
}

const char* StringProperty(GObject* object, const char* name) {
  if (GValue* v = Stored(object, name)) {
    const char* s = g_value_get_string(v);
    return s ? s : "";
  }
  GParamSpec* spec = Spec(object, name);
  const char* def = spec ? G_PARAM_SPEC_STRING(spec)->default_value : nullptr;
  return def ? def : "";
}

}  // namespace components
