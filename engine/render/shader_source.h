#pragma once
// Shader text for both targets. Each file in engine/render/shaders is
// written once without a version line; assembling adds the header for the
// target (GLSL 3.30 core on desktop, GLSL ES 3.00 with precisions on
// phones) and the shared helpers. Needs no GL, so tests can check the
// exact text the renderer compiles.

#include <span>
#include <string>
#include <string_view>

namespace engine {

enum class ShaderTarget { Desktop, Mobile };
enum class ShaderStage { Vertex, Fragment };

struct EmbeddedShader {
    const char* fileName;  ///< e.g. "lit.frag"
    const char* text;
};

// Every file of the shaders folder, built into the library.
std::span<const EmbeddedShader> embeddedShaders();

// The renderer's programs; each has <name>.vert and <name>.frag.
std::span<const std::string_view> shaderProgramNames();

// The full text to compile, or an empty string when there is no such file.
std::string assembleShader(std::string_view program, ShaderStage stage, ShaderTarget target);

}  // namespace engine
