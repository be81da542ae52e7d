#pragma once
// A linked GLSL 3.30 program with its uniform locations looked up once. The shader sources of the game's two
// looks (lit with rim, unlit) and of the sky gradient live in GlProgram.cpp.
#include <string>

namespace lip {

class GlProgram {
public:
    enum class Kind { Lit, Unlit, Sky };
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Needs a current GL context. False, with the compiler's log in the error log, when it does not build.
    bool Build(Kind kind);
    unsigned id() const { return program_; }

    // Uniform locations (-1 when a program lacks one).
    int viewProj = -1, color = -1, rimColor = -1, texST = -1, tex = -1,
        lightDir = -1, lightColor = -1, ambient = -1, cameraPos = -1, alphaFromRed = -1,
        fogColor = -1, fogRange = -1;

private:
    unsigned program_ = 0;
};

}  // namespace lip
