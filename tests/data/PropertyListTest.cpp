/*
 * Exercises the property-list stack from bottom to top. SaxReader turns XML bytes into delegate
 * callbacks, DictMaker builds Dictionary and Array trees of Strings from those events, FileUtils
 * reads and writes such files through its search path, and the container factories load them.
 * `describe` flattens any tree into one short line so each case compares a single string, and
 * `readDict` and `readArray` release what they read. File tests run in a scratch folder and
 * destroy the shared autorelease pools at teardown.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/AutoreleasePool.h"
#include "engine/data/Array.h"
#include "engine/data/DictMaker.h"
#include "engine/data/Dictionary.h"
#include "engine/data/FileUtils.h"
#include "engine/data/Integer.h"
#include "engine/data/PlistWriter.h"
#include "engine/data/SAXDelegator.h"
#include "engine/data/SaxReader.h"
#include "engine/data/String.h"
#include "tests/support/ScratchFolder.h"

using namespace vm;
using namespace vm::test;

namespace {

// Writes every event as one line of text.
struct EventLog : SAXDelegator {
    std::vector<std::string> events;
    void startElement(void*, const char* name, const char** attributes) override {
        std::string line = std::string("<") + name;
        // The attribute array holds name and value in turn and ends with a null entry, so the loop
        // steps two at a time until it meets that entry.
        for (const char** a = attributes; *a; a += 2) line += std::string(" ") + a[0] + "=" + a[1];
        events.push_back(line);
    }
    void endElement(void*, const char* name) override { events.push_back(std::string("</") + name); }
    // The text is not zero-terminated at `length`, so exactly `length` bytes are copied.
    void textHandler(void*, const char* text, int length) override {
        events.push_back("text:" + std::string(text, size_t(length)));
    }
};

std::vector<std::string> eventsOf(const std::string& xml) {
    EventLog log;
    SaxReader reader;
    // `init` must succeed before parsing, and the whole buffer is handed over in one `parseBytes`
    // call.
    EXPECT_TRUE(reader.init("UTF-8"));
    reader.setDelegator(&log);
    EXPECT_TRUE(reader.parseBytes(xml.data(), xml.size()));
    return log.events;
}

std::string plist(const std::string& body) { return "<?xml version=\"1.0\"?><plist version=\"1.0\">" + body + "</plist>"; }

// A tree as compact text: {k=v,...} for dictionaries, [..] for arrays,
// strings quoted, anything else "?".
std::string describe(const Object* value) {
    if (auto* s = dynamic_cast<const String*>(value)) return "'" + s->str() + "'";
    if (auto* a = dynamic_cast<const Array*>(value)) {
        std::string out = "[";
        // out.size() > 1 is true once anything follows the opening bracket, so the first item gets
        // no comma: "[" becomes "['x'" and then "['x',...".
        for (Object* item : *a) out += (out.size() > 1 ? "," : "") + describe(item);
        return out + "]";
    }
    if (auto* d = dynamic_cast<const Dictionary*>(value)) {
        std::string out = "{";
        for (const Dictionary::Element& e : *d)
            out += (out.size() > 1 ? "," : "") + std::string(e.stringKey()) + "=" + describe(e.value());
        return out + "}";
    }
    // Keeps a null result apart from a value of unknown type: null prints "null", any other type
    // "?".
    return value ? "?" : "null";
}

std::string readDict(const std::string& xml) {
    Dictionary* dict = DictMaker::dictionaryFromBytes(xml.data(), xml.size());
    const std::string out = describe(dict);
    if (dict) {
        // A tree read from bytes comes back with one reference owned by the caller, so a single
        // release frees it.
        EXPECT_EQ(dict->retainCount(), 1);
        dict->release();
    }
    return out;
}

std::string readArray(const std::string& xml) {
    Array* array = DictMaker::arrayFromBytes(xml.data(), xml.size());
    const std::string out = describe(array);
    if (array) array->release();
    return out;
}

struct PropertyListFiles : ScratchFolderTest {
    void TearDown() override {
        // Destroys the shared autorelease pool stack, freeing objects autoreleased during the
        // test, before the scratch folder's own teardown runs.
        AutoreleasePoolStack::destroyShared();
        ScratchFolderTest::TearDown();
    }
};

}  // namespace

TEST(SaxReader, ReportsElementsAttributesAndTextInDocumentOrder) {
    // The comment and the XML declaration produce no events. The entity is resolved inside its
    // text event, and the CDATA section arrives as raw text.
    const auto events = eventsOf(
        "<?xml version=\"1.0\"?><!-- note --><map version=\"1.0\" width=\"9\">"
        "<data encoding=\"base64\">  QUJD\n</data><empty/>a &amp; b<![CDATA[<raw>]]></map>");
    const std::vector<std::string> expected = {
        "<map version=1.0 width=9", "<data encoding=base64", "text:  QUJD\n", "</data",
        "<empty", "</empty", "text:a & b", "text:<raw>", "</map",
    };
    EXPECT_EQ(events, expected);
}

TEST(SaxReader, BrokenDocumentsFailWithTheParsersReasonAndNoEvents) {
    for (const char* xml : {"<a><b></a>", "<a", "", "\xff\xfe<", "<a x='1' x='2'/>", "&bogus;"}) {
        SCOPED_TRACE(xml);
        EventLog log;
        SaxReader reader;
        reader.setDelegator(&log);
        // Every document must fail, and the log must stay empty even for the first one, whose
        // opening elements are well-formed. No event reaches the delegator from a failed parse.
        EXPECT_FALSE(reader.parseBytes(xml, std::strlen(xml)));
        // rfind at position 0 tests for a prefix: the reason must begin with the fixed text
        // followed by the parser's error name.
        EXPECT_EQ(reader.problem().rfind("not well-formed XML (XML_ERROR_", 0), 0u) << reader.problem();
        EXPECT_TRUE(log.events.empty());
    }
    SaxReader reader;
    // A reader with no delegator refuses even a well-formed document.
    EXPECT_FALSE(reader.parseBytes("<a/>", 4));

    // A later success clears the earlier reason.
    EventLog log;
    reader.setDelegator(&log);
    EXPECT_FALSE(reader.parseBytes("<a", 2));
    EXPECT_TRUE(reader.parseBytes("<a/>", 4));
    EXPECT_EQ(reader.problem(), "");
}

TEST(DictMaker, BuildsTreesOfStrings) {
    const struct {
        const char* name;
        std::string body;
        std::string expected;
    } cases[] = {
        {"scalars in order", "<dict><key>a</key><true/><key>b</key><integer>7</integer></dict>", "{a='1',b='7'}"},
        {"false, real and empty string",
         "<dict><key>f</key><false/><key>r</key><real>0.25</real><key>s</key><string/></dict>",
         "{f='0',r='0.25',s=''}"},
        {"entity inside a string", "<dict><key>k</key><string>a&amp;b</string></dict>", "{k='a&b'}"},
        {"date and data values are skipped",
         "<dict><key>d</key><date>2024-01-01T00:00:00Z</date><key>x</key><data>QUJD</data>"
         "<key>n</key><string>next</string></dict>",
         "{n='next'}"},
        {"nesting",
         "<dict><key>frames</key><dict><key>a.png</key><dict><key>frame</key><string>{{0,0},{8,8}}</string>"
         "</dict></dict><key>list</key><array><string>x</string><dict><key>y</key><integer>1</integer></dict>"
         "<array/><true/></array><key>after</key><string>z</string></dict>",
         "{frames={a.png={frame='{{0,0},{8,8}}'}},list=['x',{y='1'},[],'1'],after='z'}"},
        {"a repeated key keeps the last value, moved to the end",
         "<dict><key>a</key><string>1</string><key>b</key><string>2</string><key>a</key><string>3</string></dict>",
         "{b='2',a='3'}"},
        {"the first dict is the root", "<dict><key>a</key><string>1</string></dict><dict/>", "{a='1'}"},
        {"values outside any container are dropped", "<string>lost</string><dict/><true/>", "{}"},
        {"no dict at all", "<array><string>x</string></array>", "null"},
        {"empty document", "", "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // true and false become '1' and '0', and numbers keep their text. Date and data values are
        // dropped along with their keys. A repeated key is removed and then appended again.
        EXPECT_EQ(readDict(plist(c.body)), c.expected);
    }
}

TEST(DictMaker, RootOfTheOtherKindIsSafe) {
    // A dictionary read of an array file returns the first dictionary inside,
    // and the array around it is freed (AddressSanitizer checks both ways).
    EXPECT_EQ(readDict(plist("<array><dict><key>k</key><string>v</string></dict><string>x</string></array>")),
              "{k='v'}");
    // An array read of a dictionary file likewise returns the first array inside it, here the
    // value of a.
    EXPECT_EQ(readArray(plist("<dict><key>a</key><array><string>1</string></array>"
                              "<key>b</key><string>2</string></dict>")),
              "['1']");
    // The nested empty array is kept as an element of the root.
    EXPECT_EQ(readArray(plist("<array><string>1</string><array/></array>")), "['1',[]]");
}

TEST(DictMaker, MalformedDocumentsGiveNothingOrAPartialTree) {
    for (const char* body : {"<dict><key>a</key><string>1</string>", "<dict><key>a</string></dict>",
                             "</dict></array><dict/>", "<dict><array></dict></array>"}) {
        SCOPED_TRACE(body);
        // The results are not compared. Each body only has to be read and released, whether the
        // reader returns null or a partial tree.
        readDict(plist(body));
        readArray(plist(body));
    }
}

TEST_F(PropertyListFiles, ReadThroughTheSearchPath) {
    // The CR LF breaks between elements leave no text in the tree. Files are named without a
    // folder and found through FileUtils' search path.
    scratch.write("sheet.plist", plist("<dict>\r\n<key>texture</key>\r\n<string>sheet.png</string>\r\n</dict>"));
    scratch.write("list.plist", plist("<array><string>a</string></array>"));
    scratch.write("empty.plist", "");

    Dictionary* dict = FileUtils::shared()->readDictionary("sheet.plist");
    EXPECT_EQ(describe(dict), "{texture='sheet.png'}");
    if (dict) dict->release();
    Array* array = FileUtils::shared()->readArray("list.plist");
    EXPECT_EQ(describe(array), "['a']");
    if (array) array->release();

    EXPECT_EQ(FileUtils::shared()->readDictionary("missing.plist"), nullptr);
    // An empty file gives null, just like a missing one.
    EXPECT_EQ(FileUtils::shared()->readDictionary("empty.plist"), nullptr);
    EXPECT_EQ(FileUtils::shared()->readArray("missing.plist"), nullptr);
}

TEST_F(PropertyListFiles, WrittenDictionariesReadBackWithKeysInOrder) {
    Dictionary* dict = Dictionary::make();
    dict->store(String::make("z first"), "z");
    Dictionary* inner = Dictionary::make();
    inner->store(String::make("<&\">"), "escaped");
    dict->store(inner, "inner");
    Array* list = Array::make();
    list->append(String::make("one"));
    list->append(Integer::make(2));  // no form inside an array: skipped
    list->append(Array::make());
    dict->store(list, "list");
    dict->store(Integer::make(5), "n");  // no form: the whole entry is left out
    dict->store(String::make(""), "a");

    const std::string path = scratch.path() + "out.plist";
    // `writeDictionary` takes a full path, built here from the scratch folder.
    ASSERT_TRUE(FileUtils::shared()->writeDictionary(dict, path));
    const std::string text = scratch.read("out.plist");
    EXPECT_EQ(text.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), 0u) << text;
    EXPECT_NE(text.find("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\""), std::string::npos);
    EXPECT_NE(text.find("<plist version=\"1.0\">"), std::string::npos);
    // The entry holding an Integer leaves not even its key behind.
    EXPECT_EQ(text.find("<key>n</key>"), std::string::npos);

    Dictionary* back = FileUtils::shared()->readDictionary(path);
    // Keys read back in insertion order and the escaped characters round-trip. The Integer inside
    // the list is gone, while the empty array stays.
    EXPECT_EQ(describe(back), "{z='z first',inner={escaped='<&\">'},list=['one',[]],a=''}");
    if (back) back->release();
    EXPECT_EQ(scratch.list(), std::vector<std::string>{"out.plist"});  // no temporary left
}

TEST_F(PropertyListFiles, WritingFailsWithoutReplacingTheFile) {
    scratch.write("keep.plist", "old");
    Dictionary* loop = Dictionary::make();
    Array* self = Array::make();
    self->append(self);  // holds itself: can never be written
    loop->store(self, "self");
    // The self-containing array makes the write fail, and the old contents of keep.plist must
    // survive.
    EXPECT_FALSE(FileUtils::shared()->writeDictionary(loop, scratch.path() + "keep.plist"));
    EXPECT_EQ(scratch.read("keep.plist"), "old");
    self->eraseAt(0, true);  // break the cycle so the pool can free it

    EXPECT_FALSE(FileUtils::shared()->writeDictionary(nullptr, scratch.path() + "keep.plist"));
    EXPECT_FALSE(FileUtils::shared()->writeDictionary(Dictionary::make(), scratch.path() + "no/such/folder.plist"));
    EXPECT_FALSE(FileUtils::shared()->writeDictionary(Dictionary::make(), scratch.path()));
    // A null dictionary, a missing folder and a path naming the folder itself all failed above,
    // yet keep.plist is still untouched.
    EXPECT_EQ(scratch.read("keep.plist"), "old");
}

TEST_F(PropertyListFiles, IntegerKeysAreWrittenAsTheirNumbers) {
    Dictionary* dict = Dictionary::make();
    dict->store(String::make("first"), 7);
    dict->store(String::make("second"), -1);
    std::string text;
    // `printPlist` writes to a string instead of a file, so the text can be parsed straight back.
    ASSERT_TRUE(printPlist(dict, text));
    Dictionary* back = DictMaker::dictionaryFromBytes(text.data(), text.size());
    // Integer keys come back as their decimal text, in the order they were stored.
    EXPECT_EQ(describe(back), "{7='first',-1='second'}");
    if (back) back->release();
}

TEST_F(PropertyListFiles, ContainerFactoriesReadFiles) {
    scratch.write("sheet.plist", plist("<dict><key>k</key><string>v</string></dict>"));
    // The explicit length of 18 keeps the zero byte and the "two" after it in the file.
    scratch.write("story.txt", std::string("line one\r\nline\0two", 18));

    Dictionary* dict = Dictionary::makeFromFile("sheet.plist");
    ASSERT_NE(dict, nullptr);
    // `makeFromFile` returns an object already put in the autorelease pool once, so the caller
    // must not release it.
    EXPECT_EQ(dict->autoreleaseCount(), 1u);
    EXPECT_EQ(describe(dict), "{k='v'}");
    // The Retained variant is not autoreleased: the caller holds the single reference and must
    // release it.
    Dictionary* owned = Dictionary::makeFromFileRetained("sheet.plist");
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(owned->autoreleaseCount(), 0u);
    EXPECT_EQ(owned->retainCount(), 1);
    owned->release();
    EXPECT_EQ(Dictionary::makeFromFile("missing.plist"), nullptr);

    String* text = String::makeFromFile("story.txt");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->str(), "line one\r\nline");  // binary read, ends at the zero byte
    EXPECT_EQ(String::makeFromFile("missing.txt"), nullptr);
}
