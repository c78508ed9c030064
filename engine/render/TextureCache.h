#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/Object.h"

namespace vm {

class Dictionary;
class Image;
class Texture2D;

// Loads each image file once and hands out the same texture for every name
// that resolves to the same full path. The cache retains its textures; a
// texture lives on after removal for as long as someone else retains it.
// Main thread only, except for the optional background loader, whose worker
// thread decodes images and never touches GL, the cache or reference counts.
//
//   Texture2D* sheet = TextureCache::shared()->addImage("chars.png");
//   TextureCache::shared()->addImageAsync("big.png", this, texture_callback(&Title::onLoaded));
//   TextureCache::shared()->removeUnusedTextures();   // drop what only the cache holds
class TextureCache : public Object {
public:
    // Called on the main thread with the loaded texture.
    using Callback = void (Object::*)(Object* texture);

    static TextureCache* shared();
    static bool exists();
    // Stops the background loader (waiting for the image being decoded, if
    // any), drops requests not yet delivered and releases the cache.
    static void destroyShared();

    // The texture of an image file, loading it on first use; null when the
    // file is missing or cannot be decoded. The cache holds the reference.
    Texture2D* addImage(const std::string& name);
    // A texture made from image. With a key, the texture is cached under the
    // key's resolved path (or the one already cached there is returned);
    // without, it is only autoreleased.
    Texture2D* addUIImage(Image* image, const std::string& key);
    // PVR files (plain, ".gz" or ".ccz"); path is a resolved path.
    Texture2D* addPVRImage(const std::string& path);
    // ETC files are not supported here: always null.
    Texture2D* addETCImage(const std::string& path);
    // Loads in the background; callback (receiver, texture) runs on the
    // main thread from a scheduler timer, at most one load per frame. The
    // receiver is retained until then. Files whose name has no known image
    // extension, or that fail to decode, are dropped without a call.
    virtual void addImageAsync(const std::string& name, Object* receiver, Callback callback);

    // The cached texture for name (resolved like addImage), or null.
    Texture2D* textureForKey(const std::string& name) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& name);
    void removeAllTextures();
    // Removes every texture whose only reference is the cache's.
    void removeUnusedTextures();
    uint32_t textureCount() const;
    // Requests handed to addImageAsync and not yet delivered or dropped.
    uint32_t outstandingRequests() const { return outstanding_; }

    // Blocks until the worker has finished with every request handed to it
    // so far; their results are then waiting for collectAsyncResult. For
    // tools and tests that must not race the loader.
    void waitForPendingDecodes();

    // The scheduler timer that delivers finished background loads, one per
    // call; it unschedules itself when no request is outstanding.
    void collectAsyncResult(float dt);

private:
    struct AsyncRequest {
        std::string path;
        Object* receiver;
        Callback callback;
        Image* image;  // made on the main thread, decoded on the worker
        bool decoded;
    };

    TextureCache();
    ~TextureCache() override;

    void workerLoop();
    void stopWorker();
    void finishRequest(AsyncRequest* request);

    Dictionary* textures_;

    std::thread worker_;
    std::deque<AsyncRequest*> requests_;
    std::deque<AsyncRequest*> results_;
    std::mutex requestMutex_;
    std::mutex resultMutex_;
    std::mutex sleepMutex_;
    std::condition_variable wake_;
    std::condition_variable decoded_;
    // Guarded by sleepMutex_.
    bool quit_ = false;
    uint64_t queuedCount_ = 0;
    uint64_t decodedCount_ = 0;
    uint32_t outstanding_ = 0;  // main thread only
};

// Turns &Receiver::method into a TextureCache::Callback.
template <typename T>
TextureCache::Callback texture_callback(void (T::*callback)(Object*)) {
    return static_cast<TextureCache::Callback>(callback);
}

}  // namespace vm
