// Every shader must compile for both targets: GLSL 3.30 core on desktop and
// GLSL ES 3.00 on phones. Checked with glslangValidator on the exact text
// the renderer compiles.

#include "engine/render/shader_source.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

// Tries the two fixed directories in order and takes the first hit; PATH is not searched. An empty
// string means neither has the tool, so callers must check for it before building a command.
std::string findValidator() {
    for (const char* dir : {"/usr/bin", "/usr/local/bin"}) {
        const std::string p = std::string(dir) + "/glslangValidator";
        if (std::filesystem::exists(p)) return p;
    }
    return {};
}

TEST(Shaders, EveryProgramCompilesForDesktopAndPhones) {
    const std::string validator = findValidator();
    ASSERT_FALSE(validator.empty()) << "glslangValidator is missing; scripts/bootstrap installs it";
    const std::filesystem::path dir = std::filesystem::path(VANDREL_BINARY_DIR) / "shader_check";
    std::filesystem::create_directories(dir);
    for (std::string_view program : shaderProgramNames()) {
        for (ShaderTarget target : {ShaderTarget::Desktop, ShaderTarget::Mobile}) {
            for (ShaderStage stage : {ShaderStage::Vertex, ShaderStage::Fragment}) {
                const std::string text = assembleShader(program, stage, target);
                // An unknown program name gives empty text, so stop here rather than hand the
                // validator an empty file.
                ASSERT_FALSE(text.empty()) << program;
                const char* ext = stage == ShaderStage::Vertex ? ".vert" : ".frag";
                // Program, target and stage all go into the name, as in "lit.es.frag", so no
                // combination overwrites another's source or log.
                const std::string label = std::string(program) +
                                          (target == ShaderTarget::Desktop ? ".desktop" : ".es") +
                                          ext;
                const std::filesystem::path file = dir / (label);
                // The temporary stream closes at the end of this statement, so the text is on disk
                // before the validator opens it.
                std::ofstream(file) << text;
                const std::filesystem::path log = dir / (label + ".log");
                // ext + 1 skips the dot: ".frag" becomes the stage name "frag". Both output
                // streams go to the log, which is read back for the failure message.
                const std::string cmd = validator + " -S " + std::string(ext + 1) + " " +
                                        file.string() + " > " + log.string() + " 2>&1";
                const int rc = std::system(cmd.c_str());
                std::ifstream in(log);
                std::stringstream out;
                out << in.rdbuf();
                // EXPECT lets the loops go on, so one run reports each shader that fails.
                EXPECT_EQ(rc, 0) << label << ":\n" << out.str();
            }
        }
    }
}

TEST(Shaders, TargetsGetTheirOwnHeader) {
    const std::string desktop = assembleShader("lit", ShaderStage::Fragment, ShaderTarget::Desktop);
    const std::string es = assembleShader("lit", ShaderStage::Fragment, ShaderTarget::Mobile);
    // rfind from position 0 can match only at the very start, where GLSL wants its #version line.
    EXPECT_EQ(desktop.rfind("#version 330 core\n", 0), 0u);
    EXPECT_EQ(es.rfind("#version 300 es\n", 0), 0u);
    EXPECT_NE(es.find("precision highp float;"), std::string::npos);
    EXPECT_NE(desktop.find("curveEye"), std::string::npos) << "shared helpers are pasted in";
    EXPECT_TRUE(assembleShader("nonesuch", ShaderStage::Vertex, ShaderTarget::Desktop).empty());
}

TEST(Shaders, ABrokenShaderIsCaught) {
    // The check above would be worthless if the validator passed anything.
    const std::string validator = findValidator();
    // With an empty path the shell command would fail too, and the non-zero check below would pass
    // without testing anything.
    ASSERT_FALSE(validator.empty());
    const std::filesystem::path file =
        std::filesystem::path(VANDREL_BINARY_DIR) / "shader_check" / "broken.frag";
    std::filesystem::create_directories(file.parent_path());
    // GLSL has no implicit conversion from vec3 to vec4, so this assignment is an error.
    std::ofstream(file) << "#version 300 es\nout vec4 c;\nvoid main() { c = vec3(1.0); }\n";
    const std::string cmd = validator + " -S frag " + file.string() + " > /dev/null 2>&1";
    EXPECT_NE(std::system(cmd.c_str()), 0);
}

}  // namespace
}  // namespace engine
