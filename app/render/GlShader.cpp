/*
 * Turns GLSL source into a linked GL program, or reloads one from a cached binary. Build hashes
 * the complete text into a key and asks the cache first; on a miss it compiles the two stages,
 * links them and files the result under that same key. The object's own program is replaced only
 * once a new one has linked, so a failed Build leaves the earlier program in use.
 */
#include "app/render/GlShader.h"

#include "app/render/GlProgramCache.h"

#include <algorithm>
#include <vector>

namespace {

#if defined(__EMSCRIPTEN__)
// ES needs a float precision before the first float, which the shared header may hold.
constexpr std::string_view PRELUDE = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
#else
constexpr std::string_view PRELUDE = "#version 330 core\n";
#endif

// GL counts the terminating null in the reported length, and 0 means no log. The buffer therefore
// has at least one zeroed char, and an empty log comes back as an empty string.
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
    // The views need not end in a null, so explicit lengths go with them. An empty header may have
    // a null data pointer, hence the "" in its place. PRELUDE comes first because #version must
    // precede the other GLSL text.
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

namespace {

// A program from the binary filed under `key`, or 0 when there is none or the driver refuses it
// (which then goes from the cache).
GLuint FromBinary(GlProgramCache& cache, uint64_t key) {
    const GlProgramCache::Binary* binary = cache.Find(key);
    if (binary == nullptr) {
        return 0;
    }
    GLuint program = glCreateProgram();
    glProgramBinary(program, binary->format, binary->data.data(), static_cast<GLsizei>(binary->data.size()));
    // A driver that refuses the binary reports it through the link status, just as a failed link
    // does.
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        glDeleteProgram(program);
        cache.Forget(key);
        return 0;
    }
    ++cache.hits;
    return program;
}

void ToCache(GlProgramCache& cache, uint64_t key, GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0) {
        return;
    }
    GlProgramCache::Binary binary;
    binary.data.resize(static_cast<size_t>(length));
    GLsizei written = 0;
    glGetProgramBinary(program, length, &written, &binary.format, binary.data.data());
    if (written <= 0) {
        return;
    }
    // Keeps just the bytes the driver wrote, which may be fewer than the length it announced.
    binary.data.resize(static_cast<size_t>(written));
    cache.Store(key, std::move(binary));
}

} // namespace

bool GlShader::Build(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource,
                     std::string& error, std::string_view header, GlProgramCache* cache) {
    uint64_t key = 0;
    if (cache != nullptr) {
        std::string whole;
        whole.reserve(PRELUDE.size() + header.size() + vertexSource.size() + fragmentSource.size() + 2);
        // The '\1' marks keep the borders between the parts in the key: without them "ab" + "c"
        // and "a" + "bc" would share an entry. The name is left out, so equal sources under two
        // names share one.
        whole.append(PRELUDE).append(header).append(1, '\1').append(vertexSource).append(1, '\1');
        whole.append(fragmentSource);
        key = GlProgramCache::Key(whole);
        if (GLuint program = FromBinary(*cache, key); program != 0) {
            if (program_ != 0) {
                glDeleteProgram(program_);
            }
            program_ = program;
            return true;
        }
    }
    std::string stageError;
    GLuint vertex = Compile(GL_VERTEX_SHADER, header, vertexSource, stageError);
    // Skipped after a vertex failure, so stageError still holds the vertex log.
    GLuint fragment = vertex != 0 ? Compile(GL_FRAGMENT_SHADER, header, fragmentSource, stageError) : 0;
    if (vertex == 0 || fragment == 0) {
        if (vertex != 0) {
            glDeleteShader(vertex);
        }
        error = "the " + std::string(name) + " shader does not compile: " + stageError;
        return false;
    }
    GLuint program = glCreateProgram();
    if (cache != nullptr) {
        // The hint takes effect at the next link, so it must come before glLinkProgram.
        glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    }
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Attached shaders are merely flagged here; GL frees them when the program goes.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = "the " + std::string(name) + " shader does not link: " + Log(program, true);
        glDeleteProgram(program);
        return false;
    }
    if (cache != nullptr) {
        ToCache(*cache, key, program);
    }
    if (program_ != 0) {
        glDeleteProgram(program_);
    }
    program_ = program;
    return true;
}
