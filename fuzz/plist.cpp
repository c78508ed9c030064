// Property lists from memory: the tree built from any bytes must be safe to
// walk, write and read back, and the written form must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/AutoreleasePool.h"
#include "engine/data/Array.h"
#include "engine/data/DictMaker.h"
#include "engine/data/Dictionary.h"
#include "engine/data/PlistWriter.h"
#include "engine/data/String.h"

using namespace vm;

namespace {

// Renders a tree as text that records each string's length and contents, array order and
// dictionary keys in iteration order; a value of any other kind becomes "?", so two such values of
// the same shape describe alike.
std::string describe(const Object* value) {
    if (auto* s = dynamic_cast<const String*>(value)) return "s" + std::to_string(s->length()) + ":" + s->str();
    if (auto* a = dynamic_cast<const Array*>(value)) {
        std::string out = "[";
        for (Object* item : *a) out += describe(item) + ",";
        return out + "]";
    }
    if (auto* d = dynamic_cast<const Dictionary*>(value)) {
        std::string out = "{";
        for (const Dictionary::Element& e : *d) out += std::string(e.stringKey()) + "=" + describe(e.value()) + ",";
        return out + "}";
    }
    return "?";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    // Arrays are only parsed and walked, then released; the round trip below is made for
    // dictionaries.
    if (Array* array = DictMaker::arrayFromBytes(bytes, size)) {
        describe(array);
        array->release();
    }
    Dictionary* dict = DictMaker::dictionaryFromBytes(bytes, size);
    if (!dict) return 0;
    std::string text;
    // Only a tree the writer accepts is read back, and its written text must parse to a dictionary
    // that describes exactly as the first one did.
    if (printPlist(dict, text)) {
        Dictionary* back = DictMaker::dictionaryFromBytes(text.data(), text.size());
        if (!back || describe(back) != describe(dict)) std::abort();
        back->release();
    }
    dict->release();
    // Destroys the shared pool stack after each input, so objects autoreleased during this run do
    // not carry into the next.
    AutoreleasePoolStack::destroyShared();
    return 0;
}
