#pragma once
// One linked GL program and its uniform locations, looked up once. GL
// types are plain integers here so the header stays free of GL.

#include "engine/render/shader_source.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles <name>.vert and <name>.frag for the target. Empty string on
    // success, otherwise the compiler's log.
    std::string build(std::string_view name, ShaderTarget target);
    void use() const;
    uint32_t id() const { return program_; }
    /// Lets go of the program without deleting it: its context is gone.
    void forget() { program_ = 0; }

    // -1 when the program has no such active uniform (the GL way: setting
    // location -1 is a no-op).
    int uniform(const char* name) const;

private:
    uint32_t program_ = 0;
};

}  // namespace engine
