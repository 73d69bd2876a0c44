#pragma once
// The program's stored window layouts, registered by name and type when a
// unit starts and looked up by class name when a window is created.

#include <string>

namespace components {

void RegisterLayout(const std::string& name, const std::string& type, const std::string& data);

// The layout registered under that name and type, or nullptr.
const std::string* FindLayout(const std::string& name, const std::string& type);

}  // namespace components
