#pragma once
// One linked GLSL program. Sources are written in the GLSL ES 3.00 subset; Build puts the
// prelude for the desktop (`#version 330 core`) in front of each, then `header` (`#define`
// lines for variants of one source, or code shared by several). A compile or link fault is returned with the
// program's name and the driver's log. With a GlProgramCache the program is loaded from the
// binary a build of the same source left there, when there is one and the driver takes it, and
// what is built from source is left there. Needs a current GL context for its whole life.

#include "app/render/Gl.h"

class GlProgramCache;

#include <string>
#include <string_view>

class GlShader {
public:
    GlShader() = default;
    ~GlShader();
    GlShader(const GlShader&) = delete;
    GlShader& operator=(const GlShader&) = delete;

    bool Build(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource,
               std::string& error, std::string_view header = {}, GlProgramCache* cache = nullptr);

    void Use() const { glUseProgram(program_); }
    // -1 for a uniform the program does not use (setting it does nothing).
    GLint Uniform(const char* name) const { return glGetUniformLocation(program_, name); }
    GLuint id() const { return program_; }

private:
    GLuint program_ = 0;
};
