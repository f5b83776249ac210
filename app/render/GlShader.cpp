#include "app/render/GlShader.h"

#include <algorithm>
#include <vector>

namespace {

#if defined(__EMSCRIPTEN__)
constexpr std::string_view PRELUDE = "#version 300 es\n";
#else
constexpr std::string_view PRELUDE = "#version 330 core\n";
#endif

std::string Log(GLuint object, bool program) {
    GLint length = 0;
    if (program) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    std::vector<char> text(static_cast<size_t>(std::max(length, 1)), '\0');
    if (program) {
        glGetProgramInfoLog(object, length, nullptr, text.data());
    } else {
        glGetShaderInfoLog(object, length, nullptr, text.data());
    }
    return text.data();
}

GLuint Compile(GLenum stage, std::string_view header, std::string_view source, std::string& error) {
    GLuint shader = glCreateShader(stage);
    const GLchar* parts[] = {PRELUDE.data(), header.empty() ? "" : header.data(), source.data()};
    const GLint lengths[] = {static_cast<GLint>(PRELUDE.size()), static_cast<GLint>(header.size()),
                             static_cast<GLint>(source.size())};
    glShaderSource(shader, 3, parts, lengths);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = (stage == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + Log(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

GlShader::~GlShader() {
    if (program_ != 0) {
        glDeleteProgram(program_);
    }
}

bool GlShader::Build(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource,
                     std::string& error, std::string_view header) {
    std::string stageError;
    GLuint vertex = Compile(GL_VERTEX_SHADER, header, vertexSource, stageError);
    GLuint fragment = vertex != 0 ? Compile(GL_FRAGMENT_SHADER, header, fragmentSource, stageError) : 0;
    if (vertex == 0 || fragment == 0) {
        if (vertex != 0) {
            glDeleteShader(vertex);
        }
        error = "the " + std::string(name) + " shader does not compile: " + stageError;
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = "the " + std::string(name) + " shader does not link: " + Log(program, true);
        glDeleteProgram(program);
        return false;
    }
    if (program_ != 0) {
        glDeleteProgram(program_);
    }
    program_ = program;
    return true;
}
