/*
 * Holds the OpenGL function pointers the renderers call and builds shader programs with them. The
 * pointers are null until load fills them through the caller's lookup. setEsContext must be called
 * before buildProgram, since compile picks the shader version line by it. All this state is global
 * to the process.
 */
#include "app/window/Gl.h"

#include <vector>

namespace lp::gl {

#define LP_GL_DEFINE(ret, name, params) ret(*name) params = nullptr;
LP_GL_FUNCTIONS(LP_GL_DEFINE)
#undef LP_GL_DEFINE
void (*DepthRangef)(GLfloat, GLfloat) = nullptr;

namespace {
bool esContext = false;
}

void setEsContext(bool es) {
    esContext = es;
}

bool load(void* (*getProc)(const char*), std::string& error) {
// Expands to one lookup per listed function and leaves load at the first missing one, naming it.
#define LP_GL_LOAD(ret, name, params)                                                                        \
    name = reinterpret_cast<ret(*) params>(getProc("gl" #name));                                             \
    if (!name) {                                                                                             \
        error = "OpenGL function gl" #name " is missing";                                                    \
        return false;                                                                                        \
    }
    LP_GL_FUNCTIONS(LP_GL_LOAD)
#undef LP_GL_LOAD
    DepthRangef = reinterpret_cast<void (*)(GLfloat, GLfloat)>(getProc("glDepthRangef"));
    // DepthRangef is not checked, as desktop contexts may lack it; test it for null before use.
    return true;
}

namespace {
GLuint compile(GLenum kind, const char* body, std::string& error) {
    // Both versions accept the same body: it uses only what GLSL ES 3.00 has.
    std::string src = esContext ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
    // GLSL wants the version line first, so the body must not bring its own.
    src += body;
    GLuint s = CreateShader(kind);
    const char* p = src.c_str();
    ShaderSource(s, 1, &p, nullptr);
    CompileShader(s);
    GLint ok = 0;
    GetShaderiv(s, COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        GetShaderiv(s, INFO_LOG_LENGTH, &len);
        // At least one zeroed byte, so the message is a terminated string even when the driver
        // gives no log.
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
        GetShaderInfoLog(s, len, nullptr, log.data());
        error = std::string(kind == VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
        DeleteShader(s);
        return 0;
    }
    return s;
}
} // namespace

GLuint buildProgram(const char* vertex, const char* fragment, const char* const* attributes, int count,
                    std::string& error) {
    GLuint vs = compile(VERTEX_SHADER, vertex, error);
    if (!vs) return 0;
    GLuint fs = compile(FRAGMENT_SHADER, fragment, error);
    if (!fs) {
        DeleteShader(vs);
        return 0;
    }
    GLuint p = CreateProgram();
    AttachShader(p, vs);
    AttachShader(p, fs);
    // Attribute i gets location i. Bindings take effect only at linking, so they come before it.
    for (int i = 0; i < count; ++i)
        BindAttribLocation(p, static_cast<GLuint>(i), attributes[i]);
    LinkProgram(p);
    // Attached shaders are only marked here and are freed along with the program.
    DeleteShader(vs);
    DeleteShader(fs);
    GLint ok = 0;
    GetProgramiv(p, LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        GetProgramiv(p, INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
        GetProgramInfoLog(p, len, nullptr, log.data());
        error = std::string("shader link: ") + log.data();
        DeleteProgram(p);
        return 0;
    }
    return p;
}

} // namespace lp::gl
