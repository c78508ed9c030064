/*
 * Tests TextureCache: synchronous loads keyed by the resolved path, decoder choice by file
 * extension, and removal rules based on retain counts. It also covers textures made from in-memory
 * images and background loads delivered through the scheduler. The fixture makes a per-process
 * scratch folder the working folder, rebuilds the shared FileUtils and TextureCache around it, and
 * writes good, broken and odd-cased image files under sheets/. Background tests tick Director's
 * scheduler by hand so deliveries can be counted frame by frame.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include "tests/support/PosixCompat.h"

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/data/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "tests/support/ImageEncoding.h"
#include "tests/support/GLTestContext.h"

using namespace vm;
using vm::test::Bytes;
namespace fs = std::filesystem;

namespace {

// A 2×2 RGBA PNG filled with one byte value; distinct shades give files with distinct content.
Bytes smallPng(uint8_t shade) {
    test::PngPicture p;
    p.width = 2;
    p.height = 2;
    p.colorType = 6;  // RGBA
    p.rows = Bytes(16, shade);
    return test::encodePng(p);
}

// Files live in a folder of this process made the working folder, which is a
// search root; ctest runs the tests of this program side by side.
struct TextureCacheTest : test::GLTest {
    void SetUp() override {
        test::GLTest::SetUp();
        // Drops any cache left from earlier so texture counts start at zero.
        TextureCache::destroyShared();
        workFolder = fs::current_path();
        // The process id in the folder name keeps test programs running side by side from sharing
        // files.
        scratch = workFolder / ("texture-cache-" + std::to_string(getpid()));
        fs::create_directories(scratch);
        fs::current_path(scratch);
        // Rebuilt after the working folder changes, so the next shared() instance starts fresh in
        // the scratch folder.
        FileUtils::destroyShared();
        mkdir("sheets", 0755);
        ASSERT_TRUE(test::writeFile("sheets/a.png", smallPng(10)));
        ASSERT_TRUE(test::writeFile("sheets/copy.png", smallPng(10)));
        ASSERT_TRUE(test::writeFile("sheets/b.png", smallPng(20)));
        ASSERT_TRUE(test::writeFile("sheets/UPPER.PNG", smallPng(30)));
        ASSERT_TRUE(test::writeFile("sheets/mixed.Png", smallPng(40)));
        ASSERT_TRUE(test::writeFile("sheets/broken.png", Bytes(40, 0x89)));
        ASSERT_TRUE(test::writeFile("sheets/photo.jpg", test::encodeJpeg(4, 4, 3, Bytes(48, 99))));
        ASSERT_TRUE(test::writeFile("sheets/scan.tif", test::encodeTiff(2, 2, 3, Bytes(12, 77))));
        ASSERT_TRUE(test::writeFile("sheets/art.webp", test::encodeWebp(2, 2, Bytes(16, 55))));
        ASSERT_TRUE(test::writeFile("sheets/tex.pvr", test::makePvr3(1, 1, 0x0808080861626772ull, 1, Bytes(4, 1))));
        ASSERT_TRUE(test::writeFile("sheets/tex.pkm", Bytes(64, 0)));
    }
    void TearDown() override {
        // The cache goes first, while FileUtils and the scratch folder still exist; the folder is
        // removed only after the old working folder is restored.
        TextureCache::destroyShared();
        FileUtils::destroyShared();
        fs::current_path(workFolder);
        fs::remove_all(scratch);
        test::GLTest::TearDown();
    }
    TextureCache* cache() { return TextureCache::shared(); }
    fs::path workFolder;
    fs::path scratch;
};

// Receives finished background loads.
struct Receiver : Object {
    // The callback hands over an Object*, so it is cast back to the texture it is.
    void loaded(Object* texture) { textures.push_back(static_cast<Texture2D*>(texture)); }
    std::vector<Texture2D*> textures;
};

}  // namespace

TEST_F(TextureCacheTest, NamesResolvingAlikeShareOneTexture) {
    // With sheets as a subfolder, "a.png" resolves to sheets/a.png, and since the key is the
    // resolved path, both names and the lookup below reach one entry.
    FileUtils::shared()->setSubfolderOrder({"sheets"});
    Texture2D* viaSubfolder = cache()->addImage("a.png");
    ASSERT_NE(viaSubfolder, nullptr);
    EXPECT_EQ(cache()->addImage("sheets/a.png"), viaSubfolder);
    EXPECT_EQ(cache()->textureForKey("sheets/a.png"), viaSubfolder);
    // addImage returns the texture without retaining it for the caller.
    EXPECT_EQ(viaSubfolder->retainCount(), 1);  // the cache's reference only

    // Same bytes, other file: another texture.
    Texture2D* copy = cache()->addImage("copy.png");
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, viaSubfolder);
    EXPECT_EQ(cache()->textureCount(), 2u);
}

TEST_F(TextureCacheTest, ChoosesTheDecoderFromTheExtensionAndRefusesBadFiles) {
    struct Case {
        const char* name;
        bool loads;
    };
    // Six cases load; the .pkm of zeros, the broken PNG, the missing file and the empty name do
    // not.
    const Case cases[] = {
        {"sheets/UPPER.PNG", true}, {"sheets/mixed.Png", true}, {"sheets/photo.jpg", true},
        {"sheets/scan.tif", true},  {"sheets/art.webp", true},  {"sheets/tex.pvr", true},
        {"sheets/tex.pkm", false},  {"sheets/broken.png", false}, {"sheets/missing.png", false},
        {"", false},
    };
    for (const Case& c : cases) {
        Texture2D* texture = cache()->addImage(c.name);
        EXPECT_EQ(texture != nullptr, c.loads) << c.name;
        if (!c.loads) {
            EXPECT_EQ(cache()->textureForKey(c.name), nullptr) << c.name;
        }
    }
    // The second request for the JPEG is served from the cache; RGB888 follows from JPEG carrying
    // no alpha. The count of 6 shows the repeat added nothing.
    EXPECT_EQ(cache()->addImage("sheets/photo.jpg")->getPixelFormat(), PixelFormat::RGB888);
    EXPECT_EQ(cache()->textureCount(), 6u);
}

TEST_F(TextureCacheTest, RemovingUnusedTexturesKeepsRetainedOnes) {
    Texture2D* kept = cache()->addImage("sheets/a.png");
    Texture2D* dropped = cache()->addImage("sheets/b.png");
    ASSERT_TRUE(kept && dropped);
    kept->retain();  // as a sprite would
    // Removes only textures the cache alone holds: b (count 1) goes, a (count 2) stays.
    cache()->removeUnusedTextures();
    EXPECT_EQ(cache()->textureForKey("sheets/a.png"), kept);
    EXPECT_EQ(cache()->textureForKey("sheets/b.png"), nullptr);
    EXPECT_EQ(kept->retainCount(), 2);

    // Removing by key drops the cache's reference even though the texture is retained elsewhere.
    cache()->removeTextureForKey("sheets/a.png");
    EXPECT_EQ(cache()->textureForKey("sheets/a.png"), nullptr);
    EXPECT_EQ(kept->retainCount(), 1);
    // A new request loads the file again as a new texture.
    Texture2D* again = cache()->addImage("sheets/a.png");
    EXPECT_NE(again, nullptr);
    EXPECT_NE(again, kept);
    kept->release();

    cache()->removeTexture(again);
    EXPECT_EQ(cache()->textureCount(), 0u);
}

TEST_F(TextureCacheTest, UIImagesAreCachedOnlyUnderAKey) {
    const Bytes rgba(16, 200);
    auto* image = new Image();
    ASSERT_TRUE(image->initWithRawData(rgba.data(), int64_t(rgba.size()), 2, 2, 8, false));
    Texture2D* keyed = cache()->addUIImage(image, "digits");
    ASSERT_NE(keyed, nullptr);
    // With "digits" already cached, the image argument is not consulted.
    EXPECT_EQ(cache()->addUIImage(nullptr, "digits"), keyed);  // cached: the image is not needed
    EXPECT_EQ(cache()->textureForKey("digits"), keyed);
    // An empty key makes a texture that is not stored, so the cache still counts one.
    Texture2D* loose = cache()->addUIImage(image, "");
    ASSERT_NE(loose, nullptr);
    EXPECT_NE(loose, keyed);
    EXPECT_EQ(cache()->textureCount(), 1u);
    // An unknown key with no image gives no texture.
    EXPECT_EQ(cache()->addUIImage(nullptr, "other"), nullptr);
    image->release();
}

TEST_F(TextureCacheTest, BackgroundLoadsArriveOnePerFrameOnTheMainThread) {
    Scheduler* scheduler = Director::shared()->getScheduler();
    auto* receiver = new Receiver();
    // Known extensions in either all-lower or all-upper case load; a mixed
    // case one, a broken file and a missing file are dropped.
    for (const char* name : {"sheets/a.png", "sheets/mixed.Png", "sheets/UPPER.PNG", "sheets/broken.png",
                             "sheets/missing.png", "sheets/photo.jpg"})
        cache()->addImageAsync(name, receiver, texture_callback(&Receiver::loaded));
    // Each queued request retains the receiver: 1 + 6 = 7.
    EXPECT_EQ(cache()->outstandingRequests(), 6u);
    EXPECT_EQ(receiver->retainCount(), 7);
    EXPECT_TRUE(receiver->textures.empty());  // nothing is delivered outside a frame

    // Decoding completes on the worker, but results are handed over only by scheduler ticks.
    cache()->waitForPendingDecodes();
    std::vector<size_t> deliveredPerFrame;
    for (int frame = 0; frame < 8; ++frame) {
        size_t before = receiver->textures.size();
        scheduler->update(1.0f / 60);
        deliveredPerFrame.push_back(receiver->textures.size() - before);
    }
    // The timer's first tick only starts it; then one result per frame.
    EXPECT_EQ(deliveredPerFrame, (std::vector<size_t>{0, 1, 0, 1, 0, 0, 1, 0}));
    ASSERT_EQ(receiver->textures.size(), 3u);
    EXPECT_EQ(receiver->textures[0], cache()->textureForKey("sheets/a.png"));
    EXPECT_EQ(receiver->textures[1], cache()->textureForKey("sheets/UPPER.PNG"));
    EXPECT_EQ(receiver->textures[2], cache()->textureForKey("sheets/photo.jpg"));
    EXPECT_EQ(cache()->textureForKey("sheets/mixed.Png"), nullptr);
    EXPECT_EQ(cache()->outstandingRequests(), 0u);
    // Every request's retain on the receiver is released, delivered or dropped.
    EXPECT_EQ(receiver->retainCount(), 1);
    // The collecting timer is unscheduled once no requests remain.
    EXPECT_EQ(scheduler->findTimer(schedule_callback(&TextureCache::collectAsyncResult), cache()), nullptr);

    // A cached file is handed over at once.
    receiver->textures.clear();
    cache()->addImageAsync("sheets/a.png", receiver, texture_callback(&Receiver::loaded));
    // A cached file is delivered during the call itself, with no request queued.
    EXPECT_EQ(receiver->textures.size(), 1u);
    EXPECT_EQ(cache()->outstandingRequests(), 0u);
    receiver->release();
}

TEST_F(TextureCacheTest, ShutdownWithLoadsPendingReleasesEverything) {
    auto* receiver = new Receiver();
    // Twenty requests alternating between two files, so many are still queued or decoding at
    // shutdown.
    for (int i = 0; i < 20; ++i)
        cache()->addImageAsync(i % 2 ? "sheets/a.png" : "sheets/b.png", receiver, texture_callback(&Receiver::loaded));
    TextureCache::destroyShared();  // joins the worker; leaks would show in the sanitizer build
    // Destroying the cache releases the receiver's retain from each pending request.
    EXPECT_EQ(receiver->retainCount(), 1);
    EXPECT_TRUE(receiver->textures.empty());
    Scheduler* scheduler = Director::shared()->getScheduler();
    // Ticks after shutdown deliver nothing; the pending results were discarded, not merely
    // delayed.
    scheduler->update(1.0f / 60);
    scheduler->update(1.0f / 60);
    EXPECT_TRUE(receiver->textures.empty());
    receiver->release();
}
