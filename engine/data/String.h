#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Object.h"

namespace vm {

// A reference-counted byte string: the leaf of every property-list and map
// tree. No encoding is imposed; the engine treats the bytes as UTF-8.
//
//   String* s = String::makeFormatted("%d.tmx", level);   // autoreleased
//   int n = dict->findString("width")->toInt();
class String : public Object {
public:
    // Plain constructors: the caller owns the one reference.
    explicit String(const char* text = "");
    explicit String(std::string text);

    static String* make(const char* text);
    static String* make(const std::string& text);
    // printf-style; the result is cut to fit a 102400-byte buffer.
    static String* makeFormatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // Copies length bytes; the text ends at the first zero byte among them.
    // Null when bytes is null.
    static String* makeFromBytes(const void* bytes, size_t length);
    // The bytes of a file found through FileUtils, as makeFromBytes; null
    // when it cannot be read.
    static String* makeFromFile(const std::string& path);

    const char* text() const { return text_.c_str(); }
    const std::string& str() const { return text_; }
    size_t length() const { return text_.size(); }
    bool empty() const { return text_.empty(); }

    // C-library conversions; empty text gives 0 / false.
    int32_t toInt() const;
    float toFloat() const;
    double toDouble() const;
    // False only for empty text, "0" and "false" (case-sensitive).
    bool toBool() const;
    // Byte-wise as unsigned characters: -1, 0 or 1.
    int compareTo(const char* other) const;

    Object* copyObject() const override;
    bool isEqual(const Object* other) const override;
    void acceptVisitor(DataVisitor& visitor) override;

private:
    std::string text_;
};

}  // namespace vm
