/*
 * Turns property-list XML into a tree of Dictionary, Array and String objects by acting as the
 * delegate of a SaxReader. Each static entry point makes a short-lived maker, runs the reader over
 * a file or a byte buffer through runMaker, and returns an extra reference to the root it
 * collected. startElement opens containers, pushing them on stateStack_ and their typed stack, and
 * sets state_ for the element. textHandler collects key or scalar text according to state_.
 * endElement turns scalars into Strings, places them in the innermost open container, and pops
 * closed containers.
 */
#include "engine/data/DictMaker.h"

#include <cstring>

#include "engine/data/Array.h"
#include "engine/data/Dictionary.h"
#include "engine/data/SaxReader.h"
#include "engine/data/String.h"

namespace vm {

namespace {

// The maker releases its root when it goes; the caller gets its own reference.
template <typename Result>
Result* handOver(Result* result) {
    // A null root passes through unchanged, so a file without a container of the requested kind
    // returns null.
    if (result) result->retain();
    return result;
}

template <typename Read>
void runMaker(DictMaker& maker, DictMaker::ResultKind kind, Read&& read, std::string* problem = nullptr) {
    // Set before parsing, because startElement reads resultKind_ when it meets the first
    // container.
    maker.setResultKind(kind);
    SaxReader reader;
    reader.init("UTF-8");
    reader.setDelegator(&maker);
    // problem is written only on a failed parse. The root is still handed over afterwards, so a
    // container opened before the failure is returned.
    if (!read(reader) && problem) *problem = reader.problem();
}

}  // namespace

DictMaker::~DictMaker() {
    // Orphans still carry their creation reference, and the roots carry the one added by
    // assignRetained; both are dropped here.
    for (Object* orphan : orphans_) orphan->release();
    releaseAndNull(rootDictionary_);
    releaseAndNull(rootArray_);
}

Dictionary* DictMaker::readDictionary(const std::string& path) {
    DictMaker maker;
    runMaker(maker, ResultKind::Dictionary, [&](SaxReader& reader) { return reader.parseFile(path); });
    return handOver(maker.rootDictionary_);
}

Array* DictMaker::readArray(const std::string& path) {
    DictMaker maker;
    runMaker(maker, ResultKind::Array, [&](SaxReader& reader) { return reader.parseFile(path); });
    return handOver(maker.rootArray_);
}

Dictionary* DictMaker::dictionaryFromBytes(const char* bytes, size_t length, std::string* problem) {
    DictMaker maker;
    runMaker(
        maker, ResultKind::Dictionary, [&](SaxReader& reader) { return reader.parseBytes(bytes, length); }, problem);
    return handOver(maker.rootDictionary_);
}

Array* DictMaker::arrayFromBytes(const char* bytes, size_t length) {
    DictMaker maker;
    runMaker(maker, ResultKind::Array, [&](SaxReader& reader) { return reader.parseBytes(bytes, length); });
    return handOver(maker.rootArray_);
}

// Called once per new container, before it is pushed, so the stack top is still its parent.
void DictMaker::adopt(Object* container) {
    if (stateStack_.empty()) {
        orphans_.push_back(container);
        return;
    }
    // In a dictionary the container goes under the most recent key text.
    if (stateStack_.back() == State::Array)
        arrayStack_.back()->append(container);
    else
        dictionaryStack_.back()->store(container, currentKey_);
    // Drops the creation reference; the parent's reference keeps the pointer pushed next valid.
    container->release();
}

// A scalar outside any container is only released, so it is discarded.
void DictMaker::addValue(Object* value) {
    if (!stateStack_.empty()) {
        if (stateStack_.back() == State::Array)
            arrayStack_.back()->append(value);
        else
            dictionaryStack_.back()->store(value, currentKey_);
    }
    value->release();
}

void DictMaker::startElement(void*, const char* name, const char**) {
    if (std::strcmp(name, "dict") == 0) {
        auto* dict = new Dictionary();
        // Only the first container of the requested kind becomes the root, even when nested: for
        // <array><dict>… with kind Dictionary, the array goes to orphans_ and the inner dict is
        // the root.
        if (resultKind_ == ResultKind::Dictionary && !rootDictionary_) assignRetained(rootDictionary_, dict);
        adopt(dict);
        stateStack_.push_back(State::Dict);
        dictionaryStack_.push_back(dict);
        state_ = State::Dict;
    } else if (std::strcmp(name, "array") == 0) {
        auto* array = new Array();
        if (resultKind_ == ResultKind::Array && !rootArray_) assignRetained(rootArray_, array);
        adopt(array);
        stateStack_.push_back(State::Array);
        arrayStack_.push_back(array);
        state_ = State::Array;
    } else if (std::strcmp(name, "key") == 0) {
        state_ = State::Key;
    } else if (std::strcmp(name, "integer") == 0) {
        state_ = State::Integer;
    } else if (std::strcmp(name, "real") == 0) {
        state_ = State::Real;
    } else if (std::strcmp(name, "string") == 0) {
        state_ = State::String;
    } else {
        // plist, true, false, date and data land here, so their text is ignored; true and false
        // are handled in endElement.
        state_ = State::None;
    }
}

void DictMaker::endElement(void*, const char* name) {
    if (std::strcmp(name, "dict") == 0) {
        // The walk is balanced, but stay safe against stray ends.
        if (!dictionaryStack_.empty() && !stateStack_.empty() && stateStack_.back() == State::Dict) {
            stateStack_.pop_back();
            dictionaryStack_.pop_back();
        }
    } else if (std::strcmp(name, "array") == 0) {
        if (!arrayStack_.empty() && !stateStack_.empty() && stateStack_.back() == State::Array) {
            stateStack_.pop_back();
            arrayStack_.pop_back();
        }
    } else if (std::strcmp(name, "true") == 0) {
        // The empty element <true/> carries no text, so its value is fixed here.
        addValue(new String("1"));
    } else if (std::strcmp(name, "false") == 0) {
        addValue(new String("0"));
    } else if (std::strcmp(name, "string") == 0 || std::strcmp(name, "integer") == 0 ||
               std::strcmp(name, "real") == 0) {
        addValue(new String(currentValue_));
        // Cleared so the next scalar starts empty; an empty <string/> therefore yields "".
        currentValue_.clear();
    }
    // Resets after every end, so whitespace between elements is not appended to a key or value.
    state_ = State::None;
}

void DictMaker::textHandler(void*, const char* text, int length) {
    if (length < 0) return;
    switch (state_) {
        case State::Key:
            // Each key text replaces the previous key.
            currentKey_.assign(text, size_t(length));
            break;
        case State::Integer:
        case State::Real:
        case State::String:
            // Appended because scalar text may come in several chunks before its end element.
            currentValue_.append(text, size_t(length));
            break;
        default:
            break;
    }
}

}  // namespace vm
