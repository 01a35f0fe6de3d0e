// What the world needs of the loaded content: a build list of scenes by build index and
// templates that can be cloned. The scene file loader provides both (SceneFile.h).
#pragma once

#include <string>

namespace sf {

class SceneObject;
class World;

class Template {
public:
    virtual ~Template() = default;
    const std::string& name() const { return name_; }
    // Creates the object tree with its fields set and returns its root; no lifecycle call
    // is made here (the world runs creation once the clone is placed).
    virtual SceneObject& build(World& world) const = 0;

protected:
    std::string name_;
};

class Build {
public:
    virtual ~Build() = default;
    virtual int sceneCount() const = 0;
    virtual std::string sceneName(int index) const = 0;
    // Creates every object of the scene with its fields set; no lifecycle call is made here.
    virtual void buildScene(int index, World& world) const = 0;
};

} // namespace sf
