/*
 * Keeps layout texts in one map keyed by name and type; registering the same pair again replaces
 * the text.
 */
#include "components/layouts.h"

#include <map>
#include <utility>

namespace components {
namespace {

// A function-local static, built on first use, so registering during any unit's start finds the
// map ready.
std::map<std::pair<std::string, std::string>, std::string>& Registry() {
  static std::map<std::pair<std::string, std::string>, std::string> registry;
  return registry;
}

}  // namespace

void RegisterLayout(const std::string& name, const std::string& type, const std::string& data) {
  Registry()[{name, type}] = data;
}

const std::string* FindLayout(const std::string& name, const std::string& type) {
  auto it = Registry().find({name, type});
  return it == Registry().end() ? nullptr : &it->second;
}

}  // namespace components
