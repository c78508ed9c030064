#pragma once

#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Object.h"

namespace vm {

class Array;
class Dictionary;

// An object group of a TMX map: named objects, each a Dictionary of String
// values ("name", "type", "x", "y", "width", "height", "gid" and the
// object's own properties), in file order. Coordinates are map pixels with
// the origin at the bottom-left of the map.
//
//   TMXObjectGroup* group = map->findObjectGroup("Abstract");
//   Dictionary* start = group ? group->findObject("Start") : nullptr;
//   int x = start ? start->findString("x")->toInt() : 0;
class TMXObjectGroup : public Object {
public:
    TMXObjectGroup();
    ~TMXObjectGroup() override;

    virtual Point getOffset() const { return offset_; }
    virtual void setOffset(Point offset) { offset_ = offset; }
    virtual Dictionary* getProperties() const { return properties_; }
    virtual void setProperties(Dictionary* properties);
    virtual Array* getObjects() const { return objects_; }
    virtual void setObjects(Array* objects);

    // The first object whose "name" is exactly name, or null.
    Dictionary* findObject(const std::string& name) const;
    // The group property's value, or null.
    Object* findProperty(const std::string& name) const;

    std::string name;

private:
    Point offset_;  // pixels
    Dictionary* properties_;
    Array* objects_;
};

}  // namespace vm
