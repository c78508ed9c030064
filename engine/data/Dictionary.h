#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Object.h"

namespace vm {

class String;

// A hash table of retained objects keyed either by strings or by 32-bit
// integers (the first store decides, for good), iterated in insertion order.
// Replacing a key's value moves the key to the end of that order. String keys
// keep at most their last 255 characters.
//
//   Dictionary* props = Dictionary::make();
//   props->store(String::make("1"), "Collidable");
//   bool solid = props->findString("Collidable")->toBool();
//   for (const Dictionary::Element& e : *props) use(e.stringKey(), e.value());
class Dictionary : public Object {
public:
    enum class KeyKind : uint8_t { None, String, Int };
    static constexpr size_t kMaxKeyLength = 255;

    struct Entry;  // the hash table record, private to the source file

    // One entry seen during iteration.
    class Element {
    public:
        explicit Element(const Entry* entry) : entry_(entry) {}
        // Empty in integer-keyed dictionaries.
        const char* stringKey() const;
        // 0 in string-keyed dictionaries.
        int32_t intKey() const;
        Object* value() const;

    private:
        const Entry* entry_;
    };

    // Walks the entries from the oldest to the newest. The dictionary must
    // not change during the walk.
    class Iterator {
    public:
        explicit Iterator(const Entry* entry) : entry_(entry) {}
        Element operator*() const { return Element(entry_); }
        Iterator& operator++();
        bool operator==(const Iterator& other) const { return entry_ == other.entry_; }
        bool operator!=(const Iterator& other) const { return entry_ != other.entry_; }

    private:
        const Entry* entry_;
    };

    // Plain constructor: the caller owns the one reference.
    Dictionary() = default;
    ~Dictionary() override;

    static Dictionary* make();
    // The autoreleased copy of other (values copied by their own copyObject).
    static Dictionary* makeCopyOf(const Dictionary* other);
    // The root dictionary of a property-list file found through FileUtils,
    // or null when the file cannot be read or holds none.
    static Dictionary* makeFromFile(const std::string& path);
    // The same, not autoreleased: the caller owns the one reference.
    static Dictionary* makeFromFileRetained(const std::string& path);

    // Null when the key is absent or of the other kind than the dictionary's.
    Object* find(const char* key) const;
    Object* find(const std::string& key) const { return find(key.c_str()); }
    Object* find(int32_t key) const;
    // The stored String, or a new autoreleased empty one (never null).
    String* findString(const char* key) const;
    String* findString(const std::string& key) const { return findString(key.c_str()); }
    String* findString(int32_t key) const;

    // Retains value. False (and nothing stored) for a null value or a key of
    // the other kind than the dictionary's.
    bool store(Object* value, const char* key);
    bool store(Object* value, const std::string& key) { return store(value, key.c_str()); }
    bool store(Object* value, int32_t key);

    void erase(const char* key);
    void erase(const std::string& key) { erase(key.c_str()); }
    void erase(int32_t key);
    // Releases every value; the key kind stays.
    void clear();

    uint32_t count() const;
    KeyKind keyKind() const { return keyKind_; }

    Iterator begin() const { return Iterator(entries_); }
    Iterator end() const { return Iterator(nullptr); }
    template <typename F>
    void forEach(F&& f) const {
        for (Element e : *this) f(e);
    }

    Object* copyObject() const override;
    void acceptVisitor(DataVisitor& visitor) override;

private:
    Entry* findEntry(const char* key) const;
    Entry* findEntry(int32_t key) const;
    void replaceOrAppend(Entry* existing, Entry* fresh);
    void removeEntry(Entry* entry);

    Entry* entries_ = nullptr;  // uthash head; also the oldest entry
    KeyKind keyKind_ = KeyKind::None;
};

}  // namespace vm
