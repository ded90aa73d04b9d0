#pragma once

#include <string>

namespace host::platform {

class Engine;
class SceneObject;

// The object tree as indented text, each object with its components and
// their described fields: what a person reads to see what the host built.
class SceneDump {
public:
    static std::string Tree(const Engine& engine);
    static std::string Subtree(const SceneObject& object, int depth = 0);
};

}  // namespace host::platform
