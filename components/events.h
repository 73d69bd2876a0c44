#pragma once
// Event types and the table through which a window binds the handlers named
// in its stored layout.

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <variant>

class TObject;
class TListItem;

enum TCloseAction { caNone, caHide, caFree, caMinimize };

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& CloseAction)>;
using TLVSelectItemEvent = std::function<void(TObject* Sender, TListItem* Item, bool Selected)>;

using TEventHandler = std::variant<TNotifyEvent, TCloseEvent, TLVSelectItemEvent>;

// Handler name -> handler, as a window publishes them.
using THandlerTable = std::map<std::string, TEventHandler>;

// Takes the handler of the wanted type out of a table entry, or fails with a
// clear message naming the event.
template <class Event>
Event EventOfType(const TEventHandler& handler, const std::string& eventName) {
  if (const Event* e = std::get_if<Event>(&handler)) return *e;
  throw std::invalid_argument("handler bound to " + eventName + " has the wrong kind");
}
