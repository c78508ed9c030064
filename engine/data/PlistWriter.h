#pragma once

#include <string>

namespace vm {

class Dictionary;

// Writes dict as an XML property list with tinyxml2's indented printer:
// Dictionary becomes <dict> (keys in insertion order), Array <array>, String
// <string>. Values of other classes have no form and are left out (an entry
// of a dictionary with its key). The file at path is replaced whole or not
// at all. False when dict is null, nests too deeply (or holds itself), or the
// file cannot be written.
bool writePlist(const Dictionary* dict, const std::string& path);

// The same document as text.
bool printPlist(const Dictionary* dict, std::string& text);

}  // namespace vm
