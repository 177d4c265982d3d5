#pragma once
// A loaded resource with a name: data assets (settings records), meshes,
// clips, materials. Content files refer to them by resource name.

#include "engine/core/object.h"

#include <string>

namespace engine {

class Reflector;

class Asset : public Object {
public:
    ~Asset() override = default;
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    /// Authored fields, loaded from the asset's file.
    virtual void reflect(Reflector& /*r*/) {}

private:
    std::string name_;
};

}  // namespace engine
