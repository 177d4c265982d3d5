/*
 * Joins a target header, the common helpers and one stage's body into a single shader text. The
 * pieces come from the embedded files by name, and the header goes first because GLSL wants
 * #version ahead of other code.
 */
#include "engine/render/shader_source.h"

#include <array>

namespace engine {
namespace {

const char* findFile(std::string_view name) {
    for (const EmbeddedShader& s : embeddedShaders()) {
        if (name == s.fileName) return s.text;
    }
    return nullptr;
}

}  // namespace

std::span<const std::string_view> shaderProgramNames() {
    static constexpr std::array<std::string_view, 7> kNames{"lit",   "shadow", "sky",    "particle",
                                                            "trail", "ui",     "present"};
    return kNames;
}

std::string assembleShader(std::string_view program, ShaderStage stage, ShaderTarget target) {
    std::string fileName(program);
    fileName += stage == ShaderStage::Vertex ? ".vert" : ".frag";
    const char* body = findFile(fileName);
    const char* common = findFile("common.glsl");
    // The helpers are required too: without common.glsl each program comes back empty.
    if (!body || !common) return {};
    std::string text;
    if (target == ShaderTarget::Desktop) {
        text = "#version 330 core\n";
    } else {
        // Phones: full float precision where positions and depth are read,
        // medium is not enough for world coordinates hundreds of metres out.
        text =
            "#version 300 es\nprecision highp float;\nprecision highp int;\n"
            "precision highp sampler2D;\nprecision highp sampler2DShadow;\n";
    }
    // The second number is the source string, so compile errors show 1 for the helpers and 2 for
    // the body, with lines counted from each file's own start.
    text += "#line 1 1\n";
    text += common;
    text += "\n#line 1 2\n";
    text += body;
    return text;
}

}  // namespace engine
