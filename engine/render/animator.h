#pragma once
// The smallest animation controller: a set of named boolean and float
// parameters on an object. Components write them (a lamp sets "LightIsOn"
// and "IsBroken") and others read them to pick a pose, a glow or a sound.
// Setting a parameter that does not exist yet adds it; reading one that
// does not exist gives false or 0.

#include "engine/core/component.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Animator : public Component {
public:
    struct Parameter {
        std::string name;
        bool boolValue = false;
        float floatValue = 0;
        void reflect(Reflector& r);
    };

    void SetBool(std::string_view name, bool value) { parameter(name).boolValue = value; }
    bool GetBool(std::string_view name) const;
    void SetFloat(std::string_view name, float value) { parameter(name).floatValue = value; }
    float GetFloat(std::string_view name) const;
    bool HasParameter(std::string_view name) const { return find(name) != nullptr; }
    const std::vector<Parameter>& Parameters() const { return parameters_; }

    void reflect(Reflector& r) override;

private:
    Parameter& parameter(std::string_view name);
    const Parameter* find(std::string_view name) const;

    std::vector<Parameter> parameters_;  ///< few per object; a linear search is fastest
};

}  // namespace engine
