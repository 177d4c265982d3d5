/*
 * Stores named values in one vector. Reads go through find(), whose null becomes false or 0;
 * writes go through parameter(), which appends on a miss.
 */
#include "engine/render/animator.h"

#include "engine/core/reflect.h"

namespace engine {

void Animator::Parameter::reflect(Reflector& r) {
    r("name", name)("bool", boolValue)("float", floatValue);
}

bool Animator::GetBool(std::string_view name) const {
    const Parameter* p = find(name);
    return p && p->boolValue;
}

float Animator::GetFloat(std::string_view name) const {
    const Parameter* p = find(name);
    return p ? p->floatValue : 0.0f;
}

Animator::Parameter& Animator::parameter(std::string_view name) {
    for (Parameter& p : parameters_)
        if (p.name == name) return p;
    // An append may reallocate the vector, so references handed out earlier dangle; the setters
    // write through theirs at once.
    return parameters_.emplace_back(Parameter{std::string(name)});
}

const Animator::Parameter* Animator::find(std::string_view name) const {
    for (const Parameter& p : parameters_)
        if (p.name == name) return &p;
    return nullptr;
}

void Animator::reflect(Reflector& r) {
    r("parameters", parameters_);
}

}  // namespace engine
