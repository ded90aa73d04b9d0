#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace host::platform {

// What a graphic is drawn with beyond its colour and picture: a drawing
// effect of the back end, named through a shader, with float parameters
// that may change from frame to frame.
class Material {
public:
    using Parameters = std::map<std::string, float, std::less<>>;

    Material(std::string shader, std::string effect, Parameters parameters)
        : mShader(std::move(shader)), mEffect(std::move(effect)), mParameters(std::move(parameters)) {}

    // As the material names it: a built-in shader's name or a shader asset's path.
    const std::string& Shader() const { return mShader; }
    // The drawing effect: the shader asset's, or the built-in shader's name.
    const std::string& Effect() const { return mEffect; }
    const Parameters& Floats() const { return mParameters; }

    // 0 for a parameter neither the material nor its shader gives.
    float GetFloat(std::string_view name) const {
        const auto found = mParameters.find(name);
        return found == mParameters.end() ? 0 : found->second;
    }
    void SetFloat(std::string_view name, float value) { mParameters.insert_or_assign(std::string(name), value); }

private:
    std::string mShader;
    std::string mEffect;
    Parameters mParameters;
};

}  // namespace host::platform
