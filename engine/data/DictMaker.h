#pragma once

#include <string>
#include <vector>

#include "engine/data/SAXDelegator.h"

namespace vm {

class Array;
class Dictionary;
class Object;

// Builds a tree of Dictionary, Array and String from property-list events.
// Every scalar becomes a String: numbers keep their text, <true/> is "1" and
// <false/> is "0". "date" and "data" values are skipped. Used for one read.
//
//   Dictionary* atlas = DictMaker::readDictionary(path);   // caller owns it
//   if (atlas) { use(atlas); atlas->release(); }
class DictMaker : public SAXDelegator {
public:
    enum class ResultKind { Dictionary, Array };

    DictMaker() = default;
    ~DictMaker() override;
    DictMaker(const DictMaker&) = delete;
    DictMaker& operator=(const DictMaker&) = delete;

    // The first "dict" (or "array") of the file, with one reference owned by
    // the caller; null when the file cannot be read or has none.
    static Dictionary* readDictionary(const std::string& path);
    static Array* readArray(const std::string& path);
    // When the bytes are not well-formed XML and problem is given, it gets
    // the parser's reason.
    static Dictionary* dictionaryFromBytes(const char* bytes, size_t length, std::string* problem = nullptr);
    static Array* arrayFromBytes(const char* bytes, size_t length);

    void setResultKind(ResultKind kind) { resultKind_ = kind; }
    // The result, still owned by the maker (it releases it when destroyed).
    Dictionary* rootDictionary() const { return rootDictionary_; }
    Array* rootArray() const { return rootArray_; }

    void startElement(void* ctx, const char* name, const char** attributes) override;
    void endElement(void* ctx, const char* name) override;
    void textHandler(void* ctx, const char* text, int length) override;

private:
    enum class State { None, Key, Dict, Integer, Real, String, Array };

    // Puts a new container into its parent, or keeps it alive when it has
    // none, so that the plain pointers on the stacks never dangle.
    void adopt(Object* container);
    void addValue(Object* value);

    ResultKind resultKind_ = ResultKind::Dictionary;
    Dictionary* rootDictionary_ = nullptr;
    Array* rootArray_ = nullptr;
    std::string currentKey_;
    std::string currentValue_;
    State state_ = State::None;
    std::vector<State> stateStack_;
    std::vector<Dictionary*> dictionaryStack_;
    std::vector<Array*> arrayStack_;
    // Containers without a parent (such as a root of the other kind than
    // requested), held until the read ends.
    std::vector<Object*> orphans_;
};

}  // namespace vm
