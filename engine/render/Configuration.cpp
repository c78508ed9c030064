/*
 * Keeps the process-wide settings registry: a singleton made on first use, holding a Dictionary of
 * Objects. The construction seeds it with build flags, and gatherGPUInfo adds driver strings,
 * limits and extension flags, copying them into fields for the direct getters. Typed getters look
 * a key up and accept several stored types. They fall back to the caller's default on a missing
 * key or an unexpected type.
 */
#include "engine/render/Configuration.h"

#include <GL/glew.h>

#include <cstdlib>

#include "engine/data/Bool.h"
#include "engine/data/Dictionary.h"
#include "engine/data/Double.h"
#include "engine/data/Integer.h"
#include "engine/data/String.h"

namespace vm {

namespace {

Configuration* sharedConfiguration = nullptr;

// Stores a freshly made value and gives up the local reference.
void storeOwned(Dictionary* values, const char* key, Object* value) {
    values->store(value, key);
    value->release();
}

// glGetString gives null without a current context or on a GL error; the empty string avoids
// building a std::string from null.
std::string glText(GLenum name) {
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace

Configuration* Configuration::shared() {
    if (!sharedConfiguration) sharedConfiguration = new Configuration();
    return sharedConfiguration;
}

bool Configuration::exists() { return sharedConfiguration != nullptr; }

// The pointer is cleared before the release, so the destructor's own check finds nothing to clear
// and the next shared() builds a fresh instance.
void Configuration::destroyShared() {
    Configuration* instance = sharedConfiguration;
    sharedConfiguration = nullptr;
    if (instance) instance->release();
}

Configuration::Configuration() : values_(new Dictionary()) {
    storeOwned(values_, "velmora.x.version", new String("3.0-alpha0-pre"));
    storeOwned(values_, "velmora.x.compiled_with_profiler", new Bool(false));
    storeOwned(values_, "velmora.x.compiled_with_gl_state_cache", new Bool(true));
}

Configuration::~Configuration() {
    values_->release();
    if (sharedConfiguration == this) sharedConfiguration = nullptr;
}

// Every value lands both in a field, for the direct getters, and in the registry under a gl. key.
void Configuration::gatherGPUInfo() {
    storeOwned(values_, "gl.vendor", new String(glText(GL_VENDOR)));
    storeOwned(values_, "gl.renderer", new String(glText(GL_RENDERER)));
    storeOwned(values_, "gl.version", new String(glText(GL_VERSION)));
    glExtensions_ = glText(GL_EXTENSIONS);

    // Reset to 0 before each query, so a query that fails and leaves it untouched reports 0 rather
    // than the previous limit.
    GLint value = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    maxTextureSize_ = value;
    storeOwned(values_, "gl.max_texture_size", new Integer(maxTextureSize_));
    value = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &value);
    maxTextureUnits_ = value;
    storeOwned(values_, "gl.max_texture_units", new Integer(maxTextureUnits_));

    supportsPVRTC_ = checkForGLExtension("GL_IMG_texture_compression_pvrtc");
    storeOwned(values_, "gl.supports_PVRTC", new Bool(supportsPVRTC_));
    supportsNPOT_ = true;
    storeOwned(values_, "gl.supports_NPOT", new Bool(true));
    supportsBGRA8888_ = checkForGLExtension("GL_IMG_texture_format_BGRA888");
    storeOwned(values_, "gl.supports_BGRA8888", new Bool(supportsBGRA8888_));
    supportsDiscardFramebuffer_ = checkForGLExtension("GL_EXT_discard_framebuffer");
    storeOwned(values_, "gl.supports_discard_framebuffer", new Bool(supportsDiscardFramebuffer_));
    // Substring match over the whole list, so this finds any extension whose name contains
    // vertex_array_object.
    supportsVertexArrayObject_ = checkForGLExtension("vertex_array_object");
    storeOwned(values_, "gl.supports_vertex_array_object", new Bool(supportsVertexArrayObject_));
    gathered_ = true;
}

bool Configuration::checkForGLExtension(const std::string& text) const {
    return glExtensions_.find(text) != std::string::npos;
}

Object* Configuration::getObject(const std::string& key) const { return values_->find(key); }

void Configuration::setObject(const std::string& key, Object* value) {
    if (value) values_->store(value, key);
    else values_->erase(key);
}

bool Configuration::getBool(const std::string& key, bool defaultValue) const {
    Object* value = values_->find(key);
    if (auto* b = dynamic_cast<Bool*>(value)) return b->value();
    if (auto* s = dynamic_cast<String*>(value)) return s->toBool();
    return defaultValue;
}

const char* Configuration::getCString(const std::string& key, const char* defaultValue) const {
    if (auto* s = dynamic_cast<String*>(values_->find(key))) return s->text();
    return defaultValue;
}

// Tried as Double, then Integer, then String. atof turns non-numeric text into 0, so a String
// "abc" yields 0, not defaultValue.
double Configuration::getNumber(const std::string& key, double defaultValue) const {
    Object* value = values_->find(key);
    if (auto* d = dynamic_cast<Double*>(value)) return d->value();
    if (auto* i = dynamic_cast<Integer*>(value)) return i->value();
    if (auto* s = dynamic_cast<String*>(value)) return std::atof(s->text());
    return defaultValue;
}

}  // namespace vm
