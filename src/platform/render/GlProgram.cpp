#include "platform/render/GlProgram.h"

#include <epoxy/gl.h>

#include "platform/core/Log.h"

namespace lip {

namespace {
// Vertex layout shared by every mesh: 0 position, 1 normal, 2 uv, 3 colour; per instance 4-7 the model matrix and
// 8-10 the normal matrix, so objects sharing a mesh and material draw in one call.
const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 aModel;
layout(location = 8) in mat3 aNormalMatrix;
uniform mat4 uViewProj;
uniform vec4 uTexST;
out vec3 vNormal;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec4 world = aModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = aNormalMatrix * aNormal;
    vUv = aUv * uTexST.xy + uTexST.zw;
    vColor = aColor;
    gl_Position = uViewProj * world;
}
)";

// Half-Lambert keeps the shadow side readable on a small screen; the rim brightens silhouettes in the rim colour.
const char* kLitFragment = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
uniform vec4 uColor;
uniform vec4 uRimColor;
uniform sampler2D uTex;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 toLight = -normalize(uLightDir);
    vec3 toEye = normalize(uCameraPos - vWorld);
    vec4 base = texture(uTex, vUv) * uColor * vColor;
    float wrap = max(dot(n, toLight), 0.0) * 0.5 + 0.5;
    vec3 lit = base.rgb * (uAmbient + uLightColor * wrap * wrap);
    float rim = pow(1.0 - clamp(dot(n, toEye), 0.0, 1.0), 3.0);
    fragColor = vec4(lit + uRimColor.rgb * uRimColor.a * rim, base.a);
}
)";

const char* kUnlitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 aModel;
uniform mat4 uViewProj;
uniform vec4 uTexST;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv * uTexST.xy + uTexST.zw;
    vColor = aColor;
    gl_Position = uViewProj * aModel * vec4(aPos, 1.0);
}
)";

const char* kUnlitFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform int uAlphaFromRed;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTex, vUv);
    if (uAlphaFromRed != 0) t = vec4(1.0, 1.0, 1.0, t.r);
    fragColor = t * uColor * vColor;
}
)";

unsigned Compile(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Error(std::string("shader does not compile: ") + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

GlProgram::~GlProgram() {
    if (program_) glDeleteProgram(program_);
}

bool GlProgram::Build(Kind kind) {
    bool lit = kind == Kind::Lit;
    GLuint vs = Compile(GL_VERTEX_SHADER, lit ? kLitVertex : kUnlitVertex);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, lit ? kLitFragment : kUnlitFragment);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(program_, sizeof log, nullptr, log);
        Log::Error(std::string("shader program does not link: ") + log);
        glDeleteProgram(program_);
        program_ = 0;
        return false;
    }
    auto loc = [&](const char* n) { return glGetUniformLocation(program_, n); };
    viewProj = loc("uViewProj");
    color = loc("uColor");
    rimColor = loc("uRimColor");
    texST = loc("uTexST");
    tex = loc("uTex");
    lightDir = loc("uLightDir");
    lightColor = loc("uLightColor");
    ambient = loc("uAmbient");
    cameraPos = loc("uCameraPos");
    alphaFromRed = loc("uAlphaFromRed");
    return true;
}

}  // namespace lip
