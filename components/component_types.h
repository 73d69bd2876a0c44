#pragma once
// GObject classes named after the components ("TListView", "TTimer", ...), so
// that a stored layout can name its components by class and carry their
// settings as properties. Each class derives from the GTK class that shows the
// component (or from GObject for components that show nothing) and only adds
// properties; behaviour lives in the C++ component objects.

#include <glib-object.h>

#include <vector>

namespace components {

// Registers every component class with GObject. Safe to call repeatedly.
void RegisterComponentTypes();

// Property readers for the component classes' own properties.
int IntProperty(GObject* object, const char* name);
bool BoolProperty(GObject* object, const char* name);
const char* StringProperty(GObject* object, const char* name);

// The objects that the layout put into an action list, in layout order.
std::vector<GObject*> ActionListChildren(GObject* list);

}  // namespace components
