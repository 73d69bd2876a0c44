/*
 * Action lists find their actions among the objects that the layout attached to them, keeping only
 * those the owning window maps to a TAction. Each action keeps its OnExecute handler and runs it
 * when asked.
 */
#include "components/actions.h"

#include "components/component_types.h"
#include "components/form.h"

std::vector<TAction*> TActionList::Actions() const {
  std::vector<TAction*> actions;
  for (GObject* child : components::ActionListChildren(Object())) {
    if (auto* action = dynamic_cast<TAction*>(Owner()->ComponentOf(child))) actions.push_back(action);
  }
  return actions;
}

void TAction::SetEvent(const std::string& event, const TEventHandler& handler) {
  if (event != "OnExecute") TLayoutComponent::SetEvent(event, handler);
  onExecute_ = EventOfType<TNotifyEvent>(handler, Name() + "." + event);
}

std::string TAction::Caption() const { return components::StringProperty(Object(), "caption"); }

bool TAction::Execute() {
  // When no handler is bound, nothing runs, and the false result tells the caller so.
  if (!onExecute_) return false;
  onExecute_(this);
  return true;
}
