#pragma once

#include <string>

namespace mkit {

// text with &, <, > and " written as entities, for XML attribute values and
// element text.
std::string xmlEscape(const std::string& text);

}  // namespace mkit
