#pragma once

#include <string>

// Text at the Windows system boundary: the program keeps UTF-8, the
// wide-character calls take UTF-16. Invalid sequences become U+FFFD.
namespace vm {

std::wstring widen(const std::string& utf8);
std::string narrow(const std::wstring& utf16);

}  // namespace vm
