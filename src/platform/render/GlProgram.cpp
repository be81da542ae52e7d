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

// Wrapped diffuse keeps the shadow side readable on a small screen, while a sky-to-ground ambient and a soft
// highlight give round shapes their form; the rim brightens silhouettes in the rim colour. Far away everything
// fades into the horizon colour, which hides where the track and the ground end.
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
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 toLight = -normalize(uLightDir);
    vec3 toEye = normalize(uCameraPos - vWorld);
    vec4 base = texture(uTex, vUv) * uColor * vColor;
    float wrap = max(dot(n, toLight), 0.0) * 0.6 + 0.4;
    vec3 ambient = uAmbient * mix(0.7, 1.15, n.y * 0.5 + 0.5);
    float shine = pow(max(dot(n, normalize(toLight + toEye)), 0.0), 24.0) * 0.22;
    vec3 lit = base.rgb * (ambient + uLightColor * wrap * wrap) + uLightColor * shine;
    float rim = pow(1.0 - clamp(dot(n, toEye), 0.0, 1.0), 3.0);
    vec3 c = lit + uRimColor.rgb * uRimColor.a * rim;
    float fog = uFogRange.y > uFogRange.x
        ? smoothstep(uFogRange.x, uFogRange.y, distance(uCameraPos, vWorld)) : 0.0;
    fragColor = vec4(mix(c, uFogColor, fog), base.a);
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
out vec3 vWorld;
void main() {
    vUv = aUv * uTexST.xy + uTexST.zw;
    vColor = aColor;
    vec4 world = aModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    gl_Position = uViewProj * world;
}
)";

const char* kUnlitFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform int uAlphaFromRed;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTex, vUv);
    if (uAlphaFromRed != 0) t = vec4(1.0, 1.0, 1.0, t.r);
    vec4 c = t * uColor * vColor;
    float fog = uFogRange.y > uFogRange.x
        ? smoothstep(uFogRange.x, uFogRange.y, distance(uCameraPos, vWorld)) : 0.0;
    fragColor = vec4(mix(c.rgb, uFogColor, fog), c.a);
}
)";

// The sky behind everything: a full-screen triangle pair whose corners carry their view directions, so the colour
// follows how far above the horizon each pixel looks, whatever the camera's pitch.
const char* kSkyVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
out vec3 vDir;
void main() {
    vDir = aNormal;
    gl_Position = vec4(aPos.xy, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(#version 330 core
in vec3 vDir;
uniform vec3 uFogColor;
uniform vec4 uColor;
out vec4 fragColor;
void main() {
    float up = normalize(vDir).y;
    float t = smoothstep(0.0, 0.55, up);
    vec3 c = mix(uFogColor, uColor.rgb, t);
    // A pale band just over the horizon, where haze gathers.
    c = mix(c, min(uFogColor * 1.12 + 0.03, vec3(1.0)), 0.6 * (1.0 - smoothstep(0.0, 0.12, abs(up))));
    fragColor = vec4(c, 1.0);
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
    const char* vsSrc = kind == Kind::Lit ? kLitVertex : kind == Kind::Sky ? kSkyVertex : kUnlitVertex;
    const char* fsSrc = kind == Kind::Lit ? kLitFragment : kind == Kind::Sky ? kSkyFragment : kUnlitFragment;
    GLuint vs = Compile(GL_VERTEX_SHADER, vsSrc);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fsSrc);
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
    fogColor = loc("uFogColor");
    fogRange = loc("uFogRange");
    return true;
}

}  // namespace lip
