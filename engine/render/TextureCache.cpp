/*
 * Keeps one process-wide table from resolved file paths to textures. addImage, addPVRImage and
 * addETCImage load on the calling thread, while addImageAsync queues a request that a worker
 * thread decodes. A scheduler timer then calls collectAsyncResult on the main thread, which
 * handles one result per tick, makes the texture and calls the receiver back. requestMutex_ guards
 * the request queue and resultMutex_ the result queue. sleepMutex_ guards quit_ and the queued and
 * decoded counters that both condition variables wait on. outstanding_ counts requests not yet
 * finished, and the timer runs only while it is above zero.
 */
#include "engine/render/TextureCache.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/data/Dictionary.h"
#include "engine/data/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"

namespace vm {

namespace {

TextureCache* sharedCache = nullptr;

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// addImage folds the case of the whole path before looking for extensions.
ImageFormat formatForCachePath(const std::string& lowerPath) {
    if (contains(lowerPath, ".png")) return ImageFormat::PNG;
    if (contains(lowerPath, ".jpg") || contains(lowerPath, ".jpeg")) return ImageFormat::JPG;
    if (contains(lowerPath, ".tif")) return ImageFormat::TIFF;
    if (contains(lowerPath, ".webp")) return ImageFormat::WEBP;
    return ImageFormat::Unknown;
}

// The background loader knows only all-lower or all-upper extensions.
ImageFormat formatForAsyncPath(const std::string& path) {
    if (contains(path, ".jpg") || contains(path, ".jpeg")) return ImageFormat::JPG;
    if (contains(path, ".png") || contains(path, ".PNG")) return ImageFormat::PNG;
    if (contains(path, ".tiff") || contains(path, ".TIFF")) return ImageFormat::TIFF;
    if (contains(path, ".webp") || contains(path, ".WEBP")) return ImageFormat::WEBP;
    return ImageFormat::Unknown;
}

// The same callback value is used to schedule and to unschedule the timer, so both name
// collectAsyncResult.
SchedulerCallback resultCheck() { return schedule_callback(&TextureCache::collectAsyncResult); }

}  // namespace

TextureCache* TextureCache::shared() {
    // Created on first use and kept until destroyShared.
    if (!sharedCache) sharedCache = new TextureCache();
    return sharedCache;
}

bool TextureCache::exists() { return sharedCache != nullptr; }

void TextureCache::destroyShared() {
    TextureCache* cache = sharedCache;
    if (!cache) return;
    // Cleared first, so a later shared() makes a new cache.
    sharedCache = nullptr;
    // The result check's timer holds a reference to the cache.
    if (cache->outstanding_ > 0 && Director::exists())
        Director::shared()->getScheduler()->unscheduleTimer(resultCheck(), cache);
    // Stopping the worker finishes every request still queued, releasing its receiver and image.
    cache->stopWorker();
    cache->release();
}

TextureCache::TextureCache() : textures_(new Dictionary()) {}

TextureCache::~TextureCache() {
    stopWorker();
    textures_->release();
    if (sharedCache == this) sharedCache = nullptr;
}

Texture2D* TextureCache::addImage(const std::string& name) {
    std::string path = FileUtils::shared()->resolvePath(name);
    // A name that does not resolve gives null and caches nothing.
    if (path.empty()) return nullptr;
    // Entries are keyed by the resolved path, so two names for the same file share one texture.
    if (auto* cached = static_cast<Texture2D*>(textures_->find(path))) return cached;

    std::string lower = lowerCase(path);
    // These tests take priority over the image formats, matching anywhere in the lower-cased path.
    if (contains(lower, ".pvr")) return addPVRImage(path);
    if (contains(lower, ".pkm")) return addETCImage(path);

    auto* image = new Image();
    Texture2D* texture = nullptr;
    // An unrecognized extension still reaches the image, as ImageFormat::Unknown.
    if (image->initWithImageFile(path, formatForCachePath(lower))) {
        texture = new Texture2D();
        if (texture->initWithImage(image)) {
            textures_->store(texture, path);
            // The returned texture is kept alive only by its cache entry.
            texture->release();  // the cache's reference remains
        } else {
            texture->release();
            texture = nullptr;
        }
    }
    image->release();
    return texture;
}

Texture2D* TextureCache::addUIImage(Image* image, const std::string& key) {
    std::string path;
    // With an empty key the texture is not cached and lives only through autorelease.
    if (!key.empty()) {
        path = FileUtils::shared()->resolvePath(key);
        if (auto* cached = static_cast<Texture2D*>(textures_->find(path))) return cached;
    }
    if (!image) return nullptr;
    auto* texture = new Texture2D();
    if (!texture->initWithImage(image)) {
        texture->release();
        return nullptr;
    }
    if (!path.empty()) textures_->store(texture, path);
    texture->autorelease();
    return texture;
}

Texture2D* TextureCache::addPVRImage(const std::string& path) {
    // Checked again because callers may reach this directly with a path addImage did not look up.
    if (auto* cached = static_cast<Texture2D*>(textures_->find(path))) return cached;
    auto* texture = new Texture2D();
    if (!texture->initWithPVRFile(path)) {
        texture->release();
        return nullptr;
    }
    textures_->store(texture, path);
    texture->autorelease();
    return texture;
}

Texture2D* TextureCache::addETCImage(const std::string& path) {
    if (auto* cached = static_cast<Texture2D*>(textures_->find(path))) return cached;
    auto* texture = new Texture2D();
    // initWithETCFile always fails, so this always returns null.
    if (!texture->initWithETCFile(path)) {
        texture->release();
        return nullptr;
    }
    textures_->store(texture, path);
    texture->autorelease();
    return texture;
}

Texture2D* TextureCache::textureForKey(const std::string& name) const {
    return static_cast<Texture2D*>(textures_->find(FileUtils::shared()->resolvePath(name)));
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture) return;
    // Keys are collected first and erased afterwards, so the dictionary is not changed during the
    // walk.
    std::vector<std::string> keys;
    for (Dictionary::Element e : *textures_)
        if (e.value() == texture) keys.push_back(e.stringKey());
    for (const std::string& key : keys) textures_->erase(key);
}

void TextureCache::removeTextureForKey(const std::string& name) {
    if (name.empty()) return;
    textures_->erase(FileUtils::shared()->resolvePath(name));
}

void TextureCache::removeAllTextures() { textures_->clear(); }

void TextureCache::removeUnusedTextures() {
    std::vector<std::string> unused;
    for (Dictionary::Element e : *textures_)
        if (e.value()->retainCount() == 1) unused.push_back(e.stringKey());
    for (const std::string& key : unused) textures_->erase(key);
}

uint32_t TextureCache::textureCount() const { return textures_->count(); }

void TextureCache::addImageAsync(const std::string& name, Object* receiver, Callback callback) {
    std::string path = FileUtils::shared()->resolvePath(name);
    // A cached texture is handed back at once, without the worker.
    if (auto* cached = static_cast<Texture2D*>(textures_->find(path))) {
        if (receiver && callback) (receiver->*callback)(cached);
        return;
    }

    // The worker starts on first need; quit_ is reset so a worker started after stopWorker keeps
    // running.
    if (!worker_.joinable()) {
        quit_ = false;
        worker_ = std::thread(&TextureCache::workerLoop, this);
    }
    // The timer is scheduled only when the first outstanding request arrives, with interval 0, so
    // it fires every frame.
    if (outstanding_ == 0) Director::shared()->getScheduler()->scheduleTimer(resultCheck(), this, 0, false);
    ++outstanding_;

    // The receiver stays retained until finishRequest, so it outlives the decode.
    if (receiver) receiver->retain();
    // The image is made here: objects are born and die on the main thread,
    // the worker only fills in the pixels.
    auto* request = new AsyncRequest{path, receiver, callback, new Image(), false};
    {
        std::lock_guard<std::mutex> lock(requestMutex_);
        requests_.push_back(request);
    }
    // Taking the sleep mutex orders this wake-up after the worker's last
    // look at the queue, so it cannot be lost.
    {
        std::lock_guard<std::mutex> sleep(sleepMutex_);
        // queuedCount_ is compared with decodedCount_ by waitForPendingDecodes.
        ++queuedCount_;
    }
    wake_.notify_one();
}

void TextureCache::workerLoop() {
    for (;;) {
        AsyncRequest* request = nullptr;
        {
            std::unique_lock<std::mutex> sleep(sleepMutex_);
            for (;;) {
                // quit_ is checked before the queue, so a stop wins over queued work, which
                // stopWorker then finishes.
                if (quit_) return;
                {
                    std::lock_guard<std::mutex> lock(requestMutex_);
                    if (!requests_.empty()) {
                        request = requests_.front();
                        requests_.pop_front();
                    }
                }
                if (request) break;
                wake_.wait(sleep);
            }
        }

        ImageFormat format = formatForAsyncPath(request->path);
        // An unknown format is marked undecoded without reading the file.
        request->decoded = format != ImageFormat::Unknown &&
                           request->image->initWithImageFileThreadSafe(request->path, format);
        // Dropped requests go back too, so the receiver is released on the
        // main thread like every other reference count change.
        {
            std::lock_guard<std::mutex> lock(resultMutex_);
            results_.push_back(request);
        }
        {
            std::lock_guard<std::mutex> sleep(sleepMutex_);
            ++decodedCount_;
        }
        // notify_all wakes every thread waiting in waitForPendingDecodes.
        decoded_.notify_all();
    }
}

void TextureCache::waitForPendingDecodes() {
    std::unique_lock<std::mutex> sleep(sleepMutex_);
    // Also returns when no worker is running, since nothing would ever raise decodedCount_.
    decoded_.wait(sleep, [this] { return decodedCount_ == queuedCount_ || !worker_.joinable(); });
}

void TextureCache::collectAsyncResult(float) {
    AsyncRequest* request = nullptr;
    {
        std::lock_guard<std::mutex> lock(resultMutex_);
        // Takes one result per timer tick.
        if (results_.empty()) return;
        request = results_.front();
        results_.pop_front();
    }

    if (request->decoded) {
        // An earlier request for the same path may already have made the texture.
        auto* texture = static_cast<Texture2D*>(textures_->find(request->path));
        if (!texture) {
            texture = new Texture2D();
            if (texture->initWithImage(request->image)) {
                textures_->store(texture, request->path);
                texture->autorelease();
            } else {
                texture->release();
                texture = nullptr;
            }
        }
        // The callback runs only for a usable texture; a failed load just releases the receiver.
        if (texture && request->receiver && request->callback) (request->receiver->*request->callback)(texture);
    }
    finishRequest(request);
    // The timer stops once the last outstanding request is done.
    if (outstanding_ == 0) Director::shared()->getScheduler()->unscheduleTimer(resultCheck(), this);
}

void TextureCache::finishRequest(AsyncRequest* request) {
    if (request->receiver) request->receiver->release();
    request->image->release();
    delete request;
    // Guarded so the count never wraps below zero.
    if (outstanding_ > 0) --outstanding_;
}

void TextureCache::stopWorker() {
    if (worker_.joinable()) {
        {
            std::lock_guard<std::mutex> sleep(sleepMutex_);
            // Set under sleepMutex_, so a worker between its check and its wait cannot miss the
            // stop.
            quit_ = true;
        }
        wake_.notify_all();
        worker_.join();
    }
    // Nothing else touches the queues once the worker is gone.
    for (AsyncRequest* request : requests_) finishRequest(request);
    for (AsyncRequest* request : results_) finishRequest(request);
    requests_.clear();
    results_.clear();
    // Resetting the counters lets the next async load start from a clean count.
    outstanding_ = 0;
    queuedCount_ = decodedCount_ = 0;
}

}  // namespace vm
