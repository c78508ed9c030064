/*
 * Implements Dictionary on a uthash table of Entry records, each holding one reference to its
 * value. The table head is the oldest entry, and the hh.next links give insertion order. store
 * fixes or checks the key kind and shortens long string keys. It then builds a fresh Entry, which
 * replaceOrAppend swaps in for any existing one, so a replaced key moves to the end. find,
 * findString and erase all go through findEntry, which returns null for a key of the other kind.
 */
#include "engine/data/Dictionary.h"

#include <cstring>

#include <uthash.h>

#include "engine/data/DataVisitor.h"
#include "engine/data/FileUtils.h"
#include "engine/data/String.h"

namespace vm {

struct Dictionary::Entry {
    // One byte beyond the maximum for the terminator; zero-filled, so copying length bytes leaves
    // the key terminated.
    char stringKey[kMaxKeyLength + 1] = {};
    int32_t intKey = 0;
    Object* value = nullptr;
    UT_hash_handle hh;
};

const char* Dictionary::Element::stringKey() const { return entry_->stringKey; }
int32_t Dictionary::Element::intKey() const { return entry_->intKey; }
Object* Dictionary::Element::value() const { return entry_->value; }

Dictionary::Iterator& Dictionary::Iterator::operator++() {
    // The last entry's next is null, which equals end().
    entry_ = static_cast<const Entry*>(entry_->hh.next);
    return *this;
}

Dictionary::~Dictionary() { clear(); }

Dictionary* Dictionary::make() {
    auto* dict = new Dictionary();
    // The one reference goes to the autorelease pool.
    dict->autorelease();
    return dict;
}

Dictionary* Dictionary::makeFromFile(const std::string& path) {
    Dictionary* dict = makeFromFileRetained(path);
    if (dict) dict->autorelease();
    return dict;
}

Dictionary* Dictionary::makeFromFileRetained(const std::string& path) {
    return FileUtils::shared()->readDictionary(path);
}

Dictionary* Dictionary::makeCopyOf(const Dictionary* other) {
    if (!other) return nullptr;
    Object* copy = other->copyObject();
    // copyObject hands back a new reference, which the pool now owns.
    copy->autorelease();
    return static_cast<Dictionary*>(copy);
}

Dictionary::Entry* Dictionary::findEntry(const char* key) const {
    // A dictionary with key kind None has no entries, so every lookup on it returns null.
    if (!key || !entries_ || keyKind_ != KeyKind::String) return nullptr;
    Entry* found = nullptr;
    // The full key is hashed, so a key longer than the stored maximum never
    // matches its own shortened entry.
    HASH_FIND(hh, entries_, key, std::strlen(key), found);
    return found;
}

Dictionary::Entry* Dictionary::findEntry(int32_t key) const {
    if (!entries_ || keyKind_ != KeyKind::Int) return nullptr;
    Entry* found = nullptr;
    // Integer keys are hashed by their four bytes, the same way replaceOrAppend adds them.
    HASH_FIND(hh, entries_, &key, sizeof key, found);
    return found;
}

Object* Dictionary::find(const char* key) const {
    Entry* entry = findEntry(key);
    return entry ? entry->value : nullptr;
}

Object* Dictionary::find(int32_t key) const {
    Entry* entry = findEntry(key);
    return entry ? entry->value : nullptr;
}

String* Dictionary::findString(const char* key) const {
    if (auto* s = dynamic_cast<String*>(find(key))) return s;
    // Callers can chain calls such as findString("x")->toInt() without a null check.
    return String::make("");
}

String* Dictionary::findString(int32_t key) const {
    if (auto* s = dynamic_cast<String*>(find(key))) return s;
    return String::make("");
}

bool Dictionary::store(Object* value, const char* key) {
    if (!value || !key || keyKind_ == KeyKind::Int) return false;
    // The first accepted store fixes the kind; clear does not reset it.
    keyKind_ = KeyKind::String;
    size_t length = std::strlen(key);
    if (length > kMaxKeyLength) {
        // Keeps the tail: a 300-character key skips its first 45 characters and stores the last
        // 255.
        key += length - kMaxKeyLength;
        length = kMaxKeyLength;
    }
    // Looked up by the shortened key so that storing an over-long key twice
    // replaces its entry instead of adding a second one with the same key.
    Entry* existing = findEntry(key);
    // Storing the same object under the same key changes nothing: no retain, and the order stays.
    if (existing && existing->value == value) return true;
    auto* fresh = new Entry();
    std::memcpy(fresh->stringKey, key, length);
    fresh->value = value;
    // Retained before replaceOrAppend releases any old value.
    value->retain();
    replaceOrAppend(existing, fresh);
    return true;
}

bool Dictionary::store(Object* value, int32_t key) {
    if (!value || keyKind_ == KeyKind::String) return false;
    keyKind_ = KeyKind::Int;
    Entry* existing = findEntry(key);
    if (existing && existing->value == value) return true;
    auto* fresh = new Entry();
    fresh->intKey = key;
    fresh->value = value;
    value->retain();
    replaceOrAppend(existing, fresh);
    return true;
}

void Dictionary::replaceOrAppend(Entry* existing, Entry* fresh) {
    Object* old = nullptr;
    if (existing) {
        old = existing->value;
        // The old entry is unlinked rather than updated, so the fresh one is appended at the end
        // of the insertion order.
        HASH_DELETE(hh, entries_, existing);
        delete existing;
    }
    if (keyKind_ == KeyKind::Int)
        HASH_ADD_KEYPTR(hh, entries_, &fresh->intKey, sizeof fresh->intKey, fresh);
    else
        HASH_ADD_KEYPTR(hh, entries_, fresh->stringKey, std::strlen(fresh->stringKey), fresh);
    // Released only once the table is consistent again: the old value's
    // destructor may look at this dictionary.
    if (old) old->release();
}

// Unlinks before releasing, for the same reason as replaceOrAppend.
void Dictionary::removeEntry(Entry* entry) {
    Object* value = entry->value;
    HASH_DELETE(hh, entries_, entry);
    delete entry;
    value->release();
}

void Dictionary::erase(const char* key) {
    if (Entry* entry = findEntry(key)) removeEntry(entry);
}

void Dictionary::erase(int32_t key) {
    if (Entry* entry = findEntry(key)) removeEntry(entry);
}

void Dictionary::clear() {
    while (entries_) removeEntry(entries_);
}

uint32_t Dictionary::count() const { return entries_ ? HASH_COUNT(entries_) : 0; }

Object* Dictionary::copyObject() const {
    auto* copy = new Dictionary();
    // Copied so that an empty integer-keyed dictionary yields an integer-keyed copy.
    copy->keyKind_ = keyKind_;
    for (Element e : *this) {
        // Values that cannot be copied (null copyObject) are left out, as in
        // Array's copy.
        Object* value = e.value()->copyObject();
        if (!value) continue;
        if (keyKind_ == KeyKind::Int)
            copy->store(value, e.intKey());
        else
            copy->store(value, e.stringKey());
        // store took its own reference; this drops the one from copyObject.
        value->release();
    }
    return copy;
}

void Dictionary::acceptVisitor(DataVisitor& visitor) { visitor.visitDictionary(this); }

}  // namespace vm
