/*
 * Gives the window a small OpenGL binding of its own: type aliases, constants named without the
 * GL_ prefix, and a table of global function pointers. One X-macro list describes the pointers and
 * is expanded here into extern declarations; it stays defined afterwards, so a source file can
 * expand it again to define or look up the same set. Calls go through whatever address is stored
 * in the pointer, so load has to succeed before the first of them. setEsContext settles which
 * version line buildProgram puts in front of its sources, so it belongs before the first build.
 */
#pragma once
// The OpenGL 3.3 core functions the window uses, loaded at run time through SDL. Only the
// functions listed in LP_GL_FUNCTIONS exist; add a line there to use another one.
#include <cstddef>
#include <cstdint>
#include <string>

namespace lp::gl {

using GLenum = unsigned int;
using GLuint = unsigned int;
using GLint = int;
using GLsizei = int;
using GLboolean = unsigned char;
using GLbitfield = unsigned int;
using GLfloat = float;
using GLchar = char;
using GLubyte = unsigned char;
using GLsizeiptr = std::ptrdiff_t;
using GLintptr = std::ptrdiff_t;

// The two clear masks are separate bits and may be joined for one Clear call: 0x4000 | 0x0100
// gives 0x4100, which clears colour and depth together. They are typed GLenum, which is the same
// unsigned int as the GLbitfield that Clear takes.
inline constexpr GLenum DEPTH_BUFFER_BIT = 0x00000100;
inline constexpr GLenum COLOR_BUFFER_BIT = 0x00004000;
// Primitive modes for the draw calls. TRIANGLES uses up three vertices or indices a shape and
// LINES two; a remainder at the end of the count is ignored by OpenGL.
inline constexpr GLenum TRIANGLES = 0x0004;
inline constexpr GLenum LINES = 0x0001;
// Factors for BlendFunc, source first. With SRC_ALPHA and ONE_MINUS_SRC_ALPHA a fragment of alpha
// 0.25 gives a quarter of its own colour plus three quarters of what is already there; ONE takes a
// side unscaled.
inline constexpr GLenum SRC_ALPHA = 0x0302;
inline constexpr GLenum ONE_MINUS_SRC_ALPHA = 0x0303;
inline constexpr GLenum ONE = 1;
// FRONT and BACK say which faces CullFace drops, CW and CCW tell FrontFace which winding on the
// screen counts as front. The two settings work together: changing the winding alone swaps which
// faces vanish.
inline constexpr GLenum FRONT = 0x0404;
inline constexpr GLenum BACK = 0x0405;
inline constexpr GLenum CW = 0x0900;
inline constexpr GLenum CCW = 0x0901;
// Switches for Enable and Disable. They are context state and stay as set until changed, so a pass
// that turns one on affects the passes after it.
inline constexpr GLenum CULL_FACE = 0x0B44;
inline constexpr GLenum DEPTH_TEST = 0x0B71;
inline constexpr GLenum BLEND = 0x0BE2;
// The scissor rectangle also limits Clear, so a full clear needs this test off or a rectangle as
// large as the target.
inline constexpr GLenum SCISSOR_TEST = 0x0C11;
// Row alignment in bytes for uploads (UNPACK) and for ReadPixels (PACK). The default is 4: a
// one-byte-a-pixel image 5 wide is then read as 8 bytes a row, so tightly packed rows need the
// value 1.
inline constexpr GLenum UNPACK_ALIGNMENT = 0x0CF5;
inline constexpr GLenum PACK_ALIGNMENT = 0x0D05;
inline constexpr GLenum TEXTURE_2D = 0x0DE1;
inline constexpr GLenum UNSIGNED_BYTE = 0x1401;
// Index types for DrawElements as well as component types. UNSIGNED_SHORT reaches vertex 65535 at
// most; a larger mesh needs UNSIGNED_INT, and the type must match the data in the index buffer.
inline constexpr GLenum UNSIGNED_SHORT = 0x1403;
inline constexpr GLenum UNSIGNED_INT = 0x1405;
inline constexpr GLenum FLOAT = 0x1406;
// RGBA and RED describe the layout of the pixels handed over, R8 and RGBA8 the sized storage
// inside the texture. TexImage2D takes the storage format as a GLint, which these values fit.
inline constexpr GLenum RGBA = 0x1908;
inline constexpr GLenum RED = 0x1903;
inline constexpr GLenum R8 = 0x8229;
inline constexpr GLenum RGBA8 = 0x8058;
inline constexpr GLenum VENDOR = 0x1F00;
inline constexpr GLenum RENDERER = 0x1F01;
inline constexpr GLenum VERSION = 0x1F02;
inline constexpr GLenum LINEAR = 0x2601;
// Valid for the minifying filter only. It samples between mipmap levels, so the texture needs its
// whole chain, for example from GenerateMipmap after the upload; without it the texture is
// incomplete and does not sample properly.
inline constexpr GLenum LINEAR_MIPMAP_LINEAR = 0x2703;
inline constexpr GLenum TEXTURE_MAG_FILTER = 0x2800;
inline constexpr GLenum TEXTURE_MIN_FILTER = 0x2801;
inline constexpr GLenum TEXTURE_WRAP_S = 0x2802;
inline constexpr GLenum TEXTURE_WRAP_T = 0x2803;
inline constexpr GLenum CLAMP_TO_EDGE = 0x812F;
inline constexpr GLenum REPEAT = 0x2901;
// Comparisons of the incoming depth with the stored one. LEQUAL lets a second pass at exactly the
// same depth through, where LESS would reject it.
inline constexpr GLenum LEQUAL = 0x0203;
inline constexpr GLenum GREATER = 0x0204;
inline constexpr GLenum GEQUAL = 0x0206;
inline constexpr GLenum LESS = 0x0201;
// Texture unit n is TEXTURE0 + n for ActiveTexture, while the sampler uniform takes the plain
// number n: unit 2 is 0x84C2 in one call and 2 in the other.
inline constexpr GLenum TEXTURE0 = 0x84C0;
inline constexpr GLenum ARRAY_BUFFER = 0x8892;
// This binding is stored in the bound vertex array object, unlike ARRAY_BUFFER. Unbinding the
// index buffer while a vertex array is bound therefore takes it away from that array.
inline constexpr GLenum ELEMENT_ARRAY_BUFFER = 0x8893;
inline constexpr GLenum STREAM_DRAW = 0x88E0;
inline constexpr GLenum STATIC_DRAW = 0x88E4;
inline constexpr GLenum DYNAMIC_DRAW = 0x88E8;
inline constexpr GLenum FRAGMENT_SHADER = 0x8B30;
inline constexpr GLenum VERTEX_SHADER = 0x8B31;
// Asked through GetShaderiv after compiling; LINK_STATUS is its counterpart for GetProgramiv. The
// length given by INFO_LOG_LENGTH counts the closing null character and is 0 when there is no log.
inline constexpr GLenum COMPILE_STATUS = 0x8B81;
inline constexpr GLenum LINK_STATUS = 0x8B82;
inline constexpr GLenum INFO_LOG_LENGTH = 0x8B84;
// Binding to FRAMEBUFFER sets both the draw and the read target; READ_FRAMEBUFFER sets just the
// one that ReadPixels takes its pixels from.
inline constexpr GLenum FRAMEBUFFER = 0x8D40;
inline constexpr GLenum READ_FRAMEBUFFER = 0x8CA8;
// The trailing underscore keeps the name clear of the NO_ERROR macro in the Windows headers, which
// the preprocessor would replace even inside a namespace.
inline constexpr GLenum NO_ERROR_ = 0;

// X(return type, name, parameter list)
#define LP_GL_FUNCTIONS(X)                                                                                   \
    X(void, Viewport, (GLint, GLint, GLsizei, GLsizei))                                                      \
    X(void, Scissor, (GLint, GLint, GLsizei, GLsizei))                                                       \
    X(void, ClearColor, (GLfloat, GLfloat, GLfloat, GLfloat))                                                \
    X(void, Clear, (GLbitfield))                                                                             \
    X(void, Enable, (GLenum))                                                                                \
    X(void, Disable, (GLenum))                                                                               \
    X(void, BlendFunc, (GLenum, GLenum))                                                                     \
    X(void, DepthMask, (GLboolean))                                                                          \
    X(void, DepthFunc, (GLenum))                                                                             \
    X(void, CullFace, (GLenum))                                                                              \
    X(void, FrontFace, (GLenum))                                                                             \
    X(GLenum, GetError, ())                                                                                  \
    X(const GLubyte*, GetString, (GLenum))                                                                   \
    X(void, PixelStorei, (GLenum, GLint))                                                                    \
    X(void, ReadPixels, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))                             \
    X(void, Finish, ())                                                                                      \
    X(void, Flush, ())                                                                                       \
    X(void, GenTextures, (GLsizei, GLuint*))                                                                 \
    X(void, DeleteTextures, (GLsizei, const GLuint*))                                                        \
    X(void, BindTexture, (GLenum, GLuint))                                                                   \
    X(void, ActiveTexture, (GLenum))                                                                         \
    X(void, TexParameteri, (GLenum, GLenum, GLint))                                                          \
    X(void, TexImage2D, (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*))        \
    X(void, GenerateMipmap, (GLenum))                                                                        \
    X(void, GenBuffers, (GLsizei, GLuint*))                                                                  \
    X(void, DeleteBuffers, (GLsizei, const GLuint*))                                                         \
    X(void, BindBuffer, (GLenum, GLuint))                                                                    \
    X(void, BufferData, (GLenum, GLsizeiptr, const void*, GLenum))                                           \
    X(void, BufferSubData, (GLenum, GLintptr, GLsizeiptr, const void*))                                      \
    X(void, GenVertexArrays, (GLsizei, GLuint*))                                                             \
    X(void, DeleteVertexArrays, (GLsizei, const GLuint*))                                                    \
    X(void, BindVertexArray, (GLuint))                                                                       \
    X(void, EnableVertexAttribArray, (GLuint))                                                               \
    X(void, VertexAttribPointer, (GLuint, GLint, GLenum, GLboolean, GLsizei, const void*))                   \
    X(void, DrawArrays, (GLenum, GLint, GLsizei))                                                            \
    X(void, DrawElements, (GLenum, GLsizei, GLenum, const void*))                                            \
    X(void, DrawElementsInstanced, (GLenum, GLsizei, GLenum, const void*, GLsizei))                          \
    X(void, VertexAttribDivisor, (GLuint, GLuint))                                                           \
    X(GLuint, CreateShader, (GLenum))                                                                        \
    X(void, DeleteShader, (GLuint))                                                                          \
    X(void, ShaderSource, (GLuint, GLsizei, const GLchar* const*, const GLint*))                             \
    X(void, CompileShader, (GLuint))                                                                         \
    X(void, GetShaderiv, (GLuint, GLenum, GLint*))                                                           \
    X(void, GetShaderInfoLog, (GLuint, GLsizei, GLsizei*, GLchar*))                                          \
    X(GLuint, CreateProgram, ())                                                                             \
    X(void, DeleteProgram, (GLuint))                                                                         \
    X(void, AttachShader, (GLuint, GLuint))                                                                  \
    X(void, BindAttribLocation, (GLuint, GLuint, const GLchar*))                                             \
    X(void, LinkProgram, (GLuint))                                                                           \
    X(void, GetProgramiv, (GLuint, GLenum, GLint*))                                                          \
    X(void, GetProgramInfoLog, (GLuint, GLsizei, GLsizei*, GLchar*))                                         \
    X(void, UseProgram, (GLuint))                                                                            \
    X(GLint, GetUniformLocation, (GLuint, const GLchar*))                                                    \
    X(void, Uniform1i, (GLint, GLint))                                                                       \
    X(void, Uniform1f, (GLint, GLfloat))                                                                     \
    X(void, Uniform2f, (GLint, GLfloat, GLfloat))                                                            \
    X(void, Uniform3f, (GLint, GLfloat, GLfloat, GLfloat))                                                   \
    X(void, Uniform4f, (GLint, GLfloat, GLfloat, GLfloat, GLfloat))                                          \
    X(void, UniformMatrix4fv, (GLint, GLsizei, GLboolean, const GLfloat*))                                   \
    X(void, BindFramebuffer, (GLenum, GLuint))

// Turns one row into a pointer declaration: X(void, Clear, (GLbitfield)) becomes extern
// void(*Clear)(GLbitfield). The parameter list carries its own parentheses, so the commas inside
// it do not split the macro argument. Being extern, each pointer needs one definition in a source
// file.
#define LP_GL_DECLARE(ret, name, params) extern ret(*name) params;
// No semicolon follows because the expansion of each row already ends in one.
LP_GL_FUNCTIONS(LP_GL_DECLARE)
// Not every desktop driver of OpenGL 3.3 has it (OpenGL 4.1 and ES 3.0 do): null when missing.
extern void (*DepthRangef)(GLfloat, GLfloat);
#undef LP_GL_DECLARE

// Loads every function through `getProc` (SDL_GL_GetProcAddress). False with the name of
// the first missing function in `error`.
bool load(void* (*getProc)(const char*), std::string& error);

// Compiles and links a program from GLSL ES 3.00 style sources (without a #version line:
// the right one for the context is put in front). The attribute names are bound to
// locations 0, 1, 2... in order. 0 with `error` set when it fails.
GLuint buildProgram(const char* vertex, const char* fragment, const char* const* attributes, int count,
                    std::string& error);
// "#version 300 es" for an ES context, else "#version 330 core".
void setEsContext(bool es);

} // namespace lp::gl
