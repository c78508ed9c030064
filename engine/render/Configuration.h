#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Object.h"

namespace vm {

class Dictionary;

// The process-wide registry of engine settings and GL driver capabilities.
// Settings have built-in defaults that callers pass to the getters; nothing
// reads a configuration file. The GL values are filled by gatherGPUInfo once
// a context is current (the director does it when it gets its view).
//
//   Configuration* config = Configuration::shared();
//   double fps = config->getNumber("velmora.x.fps", 60);
//   if (image->getWidth() > config->getMaxTextureSize()) ...
class Configuration : public Object {
public:
    static Configuration* shared();
    static bool exists();
    // Releases the instance; the next shared() starts from the defaults.
    static void destroyShared();

    // Reads the driver's strings, limits and extensions into the registry.
    // Needs a current GL context.
    void gatherGPUInfo();
    bool hasGatheredGPUInfo() const { return gathered_; }

    // A Bool as is, a String by its boolean conversion, else defaultValue.
    bool getBool(const std::string& key, bool defaultValue = false) const;
    // A String's text, else defaultValue.
    const char* getCString(const std::string& key, const char* defaultValue = nullptr) const;
    // A Double, an Integer, or a String through atof, else defaultValue.
    double getNumber(const std::string& key, double defaultValue = 0) const;
    Object* getObject(const std::string& key) const;
    // Retains value; null removes the key.
    void setObject(const std::string& key, Object* value);

    int32_t getMaxTextureSize() const { return maxTextureSize_; }
    int32_t getMaxTextureUnits() const { return maxTextureUnits_; }
    bool supportsPVRTC() const { return supportsPVRTC_; }
    bool supportsNPOT() const { return supportsNPOT_; }
    bool supportsBGRA8888() const { return supportsBGRA8888_; }
    bool supportsDiscardFramebuffer() const { return supportsDiscardFramebuffer_; }
    bool supportsVertexArrayObject() const { return supportsVertexArrayObject_; }
    const std::string& glExtensions() const { return glExtensions_; }
    // True when the extensions string contains text anywhere.
    bool checkForGLExtension(const std::string& text) const;

private:
    Configuration();
    ~Configuration() override;

    Dictionary* values_;
    int32_t maxTextureSize_ = 0;
    int32_t maxTextureUnits_ = 0;
    bool supportsPVRTC_ = false;
    bool supportsNPOT_ = false;
    bool supportsBGRA8888_ = false;
    bool supportsDiscardFramebuffer_ = false;
    bool supportsVertexArrayObject_ = false;
    bool gathered_ = false;
    std::string glExtensions_;
};

}  // namespace vm
