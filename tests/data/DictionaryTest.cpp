/*
 * Tests vm::Dictionary, an insertion-ordered map from either string keys or 32-bit integer keys to
 * retained Objects; store takes the value first and the key second. The tests cover order when a
 * key is stored again, reference counts of stored values, shortening of long keys, findString's
 * empty fallback, the key kind set by the first store, deep copies, and lookup after many inserts
 * and erases.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/Array.h"
#include "engine/data/Dictionary.h"
#include "engine/data/Integer.h"
#include "engine/data/String.h"
#include "tests/support/PoolTest.h"

using namespace vm;
using vm::test::PoolTest;
using vm::test::Tracked;

namespace {

struct DictionaryTest : PoolTest {
    static std::vector<std::string> keys(const Dictionary& dict) {
        std::vector<std::string> out;
        // stringKey is empty for integer-keyed entries, so this helper only suits string-keyed
        // dictionaries.
        for (Dictionary::Element e : dict) out.emplace_back(e.stringKey());
        return out;
    }
    using Keys = std::vector<std::string>;
};

}  // namespace

TEST_F(DictionaryTest, IteratesInInsertionOrderAndReplacingMovesKeyToTheEnd) {
    Dictionary* d = Dictionary::make();
    String* a = String::make("a");
    d->store(a, "first");
    d->store(String::make("b"), "second");
    d->store(String::make("c"), "third");
    EXPECT_EQ(keys(*d), (Keys{"first", "second", "third"}));

    d->store(a, "first");
    EXPECT_EQ(keys(*d), (Keys{"first", "second", "third"})) << "same object again changes nothing";

    // A different object under an existing key replaces the value and moves the key to the end:
    // first, second, third becomes second, third, first, and the count stays 3.
    d->store(String::make("a2"), "first");
    EXPECT_EQ(keys(*d), (Keys{"second", "third", "first"}));
    EXPECT_STREQ(d->findString("first")->text(), "a2");
    EXPECT_EQ(d->count(), 3u);
}

TEST_F(DictionaryTest, StoringTheSameObjectAgainKeepsOneReference) {
    int deaths = 0;
    auto* value = new Tracked(&deaths);
    Dictionary* d = Dictionary::make();
    d->store(value, "k");
    d->store(value, "k");
    // One reference is the test's own from new and one the dictionary's; the second store added
    // none.
    EXPECT_EQ(value->retainCount(), 2);
    value->release();
    drain();  // the dictionary dies with the pool and takes value with it
    EXPECT_EQ(deaths, 1);
}

TEST_F(DictionaryTest, ReplacedAndErasedValuesAreReleased) {
    int deaths = 0;
    auto* d = new Dictionary();
    // Each value goes in with an autorelease pending, so after drain the dictionary holds the only
    // reference and nothing has died yet.
    d->store((new Tracked(&deaths))->autorelease(), 7);
    d->store((new Tracked(&deaths))->autorelease(), 8);
    drain();
    EXPECT_EQ(deaths, 0) << "the dictionary holds them";
    // Replacing key 7 releases its old value, which dies; erasing 8 then kills the other.
    d->store(Integer::make(1), 7);
    EXPECT_EQ(deaths, 1);
    d->erase(8);
    EXPECT_EQ(deaths, 2);
    d->erase(99);  // absent: ignored
    EXPECT_EQ(d->count(), 1u);
    d->release();
}

TEST_F(DictionaryTest, OverlongKeyKeepsItsLast255Characters) {
    Dictionary* d = Dictionary::make();
    // 45 x, 254 y and a z make 300 characters; keeping the last 255 drops exactly the 45 x.
    std::string key = std::string(45, 'x') + std::string(254, 'y') + "z";
    ASSERT_EQ(key.size(), 300u);
    d->store(String::make("v"), key);
    std::string kept = key.substr(45);
    EXPECT_EQ(keys(*d), (Keys{kept}));
    // find does not shorten its argument the way store does, so only the 255-character tail
    // matches.
    EXPECT_EQ(d->find(key), nullptr) << "the full key is not what was stored";
    EXPECT_NE(d->find(kept), nullptr);

    d->store(String::make("w"), key);
    EXPECT_EQ(d->count(), 1u) << "storing the long key again replaces its entry";
    EXPECT_STREQ(d->findString(kept)->text(), "w");
}

TEST_F(DictionaryTest, FindStringNeverReturnsNull) {
    Dictionary* d = Dictionary::make();
    EXPECT_STREQ(d->findString("missing")->text(), "") << "empty dictionary";
    d->store(Array::make(), "list");
    d->store(String::make("16"), "width");
    EXPECT_STREQ(d->findString("list")->text(), "") << "value of another class";
    EXPECT_STREQ(d->findString("missing")->text(), "");
    // toInt parses the text "16" as 16.
    EXPECT_EQ(d->findString("width")->toInt(), 16);
}

TEST_F(DictionaryTest, KeyKindIsFixedByTheFirstStoreAndSurvivesClear) {
    Dictionary* d = Dictionary::make();
    EXPECT_EQ(d->keyKind(), Dictionary::KeyKind::None);
    EXPECT_EQ(d->find("a"), nullptr);
    EXPECT_EQ(d->find(0), nullptr);
    // The first store sets the kind. An integer-keyed dictionary then refuses string-keyed stores
    // with false and gives null for string lookups.
    EXPECT_TRUE(d->store(String::make("v"), 0x64636261));  // the bytes of "abcd"
    EXPECT_EQ(d->keyKind(), Dictionary::KeyKind::Int);
    EXPECT_EQ(d->find("abcd"), nullptr) << "a string key never matches integer entries";
    EXPECT_FALSE(d->store(String::make("w"), "abcd"));
    EXPECT_EQ(d->count(), 1u);

    // clear drops the entries but not the kind, so the dictionary stays integer-keyed.
    d->clear();
    EXPECT_EQ(d->count(), 0u);
    EXPECT_EQ(d->keyKind(), Dictionary::KeyKind::Int);
    EXPECT_FALSE(d->store(String::make("w"), "abcd"));
}

TEST_F(DictionaryTest, IntegerKeysIterateWithEmptyStringKeys) {
    Dictionary* d = Dictionary::make();
    // The keys include a negative one and zero, and iteration follows insertion order, not numeric
    // order.
    for (int32_t key : {42, -1, 0, 7}) d->store(Integer::make(key * 10), key);
    std::vector<int32_t> seen;
    d->forEach([&](const Dictionary::Element& e) {
        EXPECT_STREQ(e.stringKey(), "");
        EXPECT_EQ(static_cast<Integer*>(e.value())->value(), e.intKey() * 10);
        seen.push_back(e.intKey());
    });
    EXPECT_EQ(seen, (std::vector<int32_t>{42, -1, 0, 7}));
    EXPECT_NE(d->find(-1), nullptr);
}

TEST_F(DictionaryTest, CopyIsDeepAndKeepsOrderAndKeyKind) {
    Dictionary* inner = Dictionary::make();
    inner->store(String::make("1"), "Collidable");
    Dictionary* d = Dictionary::make();
    d->store(String::make("b"), "b");
    d->store(inner, "props");
    d->store(String::make("a"), "a");
    d->store(Integer::make(3), "n");  // cannot be copied, so left out

    Dictionary* copy = Dictionary::makeCopyOf(d);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->keyKind(), Dictionary::KeyKind::String);
    // n is missing from the copy, and the other keys keep their order.
    EXPECT_EQ(keys(*copy), (Keys{"b", "props", "a"}));
    auto* innerCopy = dynamic_cast<Dictionary*>(copy->find("props"));
    ASSERT_NE(innerCopy, nullptr);
    EXPECT_NE(innerCopy, inner);
    // The nested string is a new object with equal contents.
    EXPECT_NE(innerCopy->find("Collidable"), inner->find("Collidable"));
    EXPECT_TRUE(innerCopy->find("Collidable")->isEqual(inner->find("Collidable")));

    Dictionary* emptyInt = Dictionary::make();
    emptyInt->store(Integer::make(1), 1);
    emptyInt->clear();
    // An emptied integer-keyed dictionary copies as Int, so the kind survives without any entries.
    EXPECT_EQ(Dictionary::makeCopyOf(emptyInt)->keyKind(), Dictionary::KeyKind::Int);
}

TEST_F(DictionaryTest, ManyKeysStayFindable) {
    Dictionary* d = Dictionary::make();
    for (int i = 0; i < 2000; ++i) d->store(String::makeFormatted("%d", i), String::makeFormatted("gid%d", i)->text());
    // Every 97th key is checked: gid0, gid97, and on to gid1940.
    for (int i = 0; i < 2000; i += 97) EXPECT_EQ(d->findString(std::string("gid") + std::to_string(i))->toInt(), i);
    // Erasing the even-numbered keys leaves 1000, and the oldest one left, gid1, comes first in
    // order.
    for (int i = 0; i < 2000; i += 2) d->erase(std::string("gid") + std::to_string(i));
    EXPECT_EQ(d->count(), 1000u);
    EXPECT_EQ(std::string((*d->begin()).stringKey()), "gid1");
}
