/*
 * Builds a vertex and a fragment shader into one GL program and reports failure as text, an empty
 * string meaning success. build() assembles both sources, compiles them through compile() and
 * links them. Only then does it replace the program held before, so a failed build leaves the old
 * one usable. The GL calls need the context current.
 */
#include "engine/render/gl_program.h"

#include <epoxy/gl.h>
#include <fmt/format.h>

namespace engine {
namespace {

std::string compile(GLenum type, const std::string& text, GLuint& out) {
    GLuint shader = glCreateShader(type);
    const char* src = text.c_str();
    glShaderSource(shader, 1, &src, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
        // At least one character long, so a failure without a log still returns a non-empty string
        // and build() notices it.
        std::string log(static_cast<size_t>(std::max(len, 1)), '\0');
        glGetShaderInfoLog(shader, len, nullptr, log.data());
        glDeleteShader(shader);
        return log;
    }
    out = shader;
    return {};
}

}  // namespace

GlProgram::~GlProgram() {
    // After forget() the id is 0 and no GL call is made.
    if (program_) glDeleteProgram(program_);
}

std::string GlProgram::build(std::string_view name, ShaderTarget target) {
    const std::string vs = assembleShader(name, ShaderStage::Vertex, target);
    const std::string fs = assembleShader(name, ShaderStage::Fragment, target);
    if (vs.empty() || fs.empty()) return fmt::format("shader '{0}' is not built in", name);
    GLuint v = 0, f = 0;
    if (std::string e = compile(GL_VERTEX_SHADER, vs, v); !e.empty()) {
        return fmt::format("{0}.vert: {1}", name, e);
    }
    if (std::string e = compile(GL_FRAGMENT_SHADER, fs, f); !e.empty()) {
        glDeleteShader(v);
        return fmt::format("{0}.frag: {1}", name, e);
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // The linked program no longer needs them; GL frees each shader once it is detached or its
    // program is deleted.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::string log(static_cast<size_t>(std::max(len, 1)), '\0');
        glGetProgramInfoLog(p, len, nullptr, log.data());
        glDeleteProgram(p);
        return fmt::format("{0}: link: {1}", name, log);
    }
    if (program_) glDeleteProgram(program_);
    program_ = p;
    return {};
}

void GlProgram::use() const {
    glUseProgram(program_);
}

int GlProgram::uniform(const char* name) const {
    // Locations belong to the program now held, so they must be looked up again after a build().
    return glGetUniformLocation(program_, name);
}

}  // namespace engine
