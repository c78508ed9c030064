/*
 * Implements the reference-counted string: constructors and autoreleased factories, printf-style
 * formatting into a fixed heap buffer, building from raw bytes or a file, and C-library
 * conversions and comparison.
 */
#include "engine/data/String.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "engine/data/DataVisitor.h"
#include "engine/data/FileUtils.h"

namespace vm {

namespace {
constexpr size_t kFormatBufferSize = 102400;
}

// A null pointer gives an empty string, not a crash.
String::String(const char* text) : text_(text ? text : "") {}

String::String(std::string text) : text_(std::move(text)) {}

String* String::make(const char* text) {
    auto* s = new String(text);
    s->autorelease();
    return s;
}

String* String::make(const std::string& text) {
    auto* s = new String(text);
    s->autorelease();
    return s;
}

String* String::makeFormatted(const char* format, ...) {
    // The 100 KiB buffer is taken from the heap with nothrow, so an allocation failure gives null
    // instead of throwing.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kFormatBufferSize]);
    if (!buffer) return nullptr;
    va_list args;
    va_start(args, format);
    // vsnprintf cuts the text and always terminates it.
    int written = std::vsnprintf(buffer.get(), kFormatBufferSize, format, args);
    va_end(args);
    // A negative result means an encoding error, which turns into an empty string.
    if (written < 0) buffer[0] = '\0';
    return make(buffer.get());
}

String* String::makeFromBytes(const void* bytes, size_t length) {
    if (!bytes) return nullptr;
    const char* chars = static_cast<const char*>(bytes);
    // The zero byte is searched only within length, so "ab\0cd" with length 5 gives "ab", and
    // bytes with no zero are all kept.
    const void* zero = std::memchr(chars, '\0', length);
    size_t size = zero ? static_cast<size_t>(static_cast<const char*>(zero) - chars) : length;
    return make(std::string(chars, size));
}

String* String::makeFromFile(const std::string& path) {
    size_t size = 0;
    unsigned char* bytes = FileUtils::shared()->readFile(path, "rb", &size);
    if (!bytes) return nullptr;
    String* result = makeFromBytes(bytes, size);
    delete[] bytes;
    return result;
}

int32_t String::toInt() const { return text_.empty() ? 0 : std::atoi(text_.c_str()); }

float String::toFloat() const { return static_cast<float>(toDouble()); }

double String::toDouble() const { return text_.empty() ? 0.0 : std::atof(text_.c_str()); }

// Any other text is true, including "no" and "FALSE".
bool String::toBool() const { return !(text_.empty() || text_ == "0" || text_ == "false"); }

int String::compareTo(const char* other) const {
    int result = std::strcmp(text_.c_str(), other ? other : "");
    // Turns strcmp's sign into exactly -1, 0 or 1. A null other compares like "", so any non-empty
    // text gives 1.
    return (result > 0) - (result < 0);
}

// The copy is a plain new String, and the caller owns its one reference.
Object* String::copyObject() const { return new String(text_); }

bool String::isEqual(const Object* other) const {
    auto* s = dynamic_cast<const String*>(other);
    return s && s->text_ == text_;
}

void String::acceptVisitor(DataVisitor& visitor) { visitor.visitString(this); }

}  // namespace vm
