/*
 * Builds a GL program from two sources and sets its uniforms through a cache of locations by name.
 * The constructor compiles both stages, links them and drops the shader objects, and each failing
 * step frees what it made before throwing. The object owns the program, and a move hands it over.
 * The set functions write to the program in use, so call use() first.
 */
#include "platform/render/ShaderProgram.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

namespace cb {

namespace {

std::string infoLog(GLuint object, bool program) {
  GLint length = 0;
  if (program)
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  else
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  // At least one zeroed byte keeps the buffer a valid C string when the driver has no log.
  std::vector<char> log(std::size_t(std::max(length, 1)), '\0');
  if (program)
    glGetProgramInfoLog(object, length, nullptr, log.data());
  else
    glGetShaderInfoLog(object, length, nullptr, log.data());
  return std::string(log.data());
}

GLuint compile(const std::string& label, GLenum stage, const char* source) {
  const GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // The log goes with the shader, so it is read before the delete.
    const std::string log = infoLog(shader, false);
    glDeleteShader(shader);
    throw std::runtime_error("shader '" + label + "' (" + (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                             ") does not compile: " + log);
  }
  return shader;
}

}  // namespace

ShaderProgram::ShaderProgram(const std::string& label, const char* vertexSource, const char* fragmentSource) {
  const GLuint vs = compile(label, GL_VERTEX_SHADER, vertexSource);
  GLuint fs = 0;
  try {
    fs = compile(label, GL_FRAGMENT_SHADER, fragmentSource);
  } catch (...) {
    // The vertex shader has no owner object yet, so it is freed by hand when the fragment stage
    // throws.
    glDeleteShader(vs);
    throw;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glLinkProgram(program_);
  // GL keeps an attached shader alive until the program is deleted, so both can be released here,
  // linked or not.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (!ok) {
    const std::string log = infoLog(program_, true);
    // A constructor that throws never reaches the destructor, so the program is freed here.
    glDeleteProgram(program_);
    program_ = 0;
    throw std::runtime_error("shader '" + label + "' does not link: " + log);
  }
}

ShaderProgram::~ShaderProgram() {
  if (program_) glDeleteProgram(program_);
}

ShaderProgram::ShaderProgram(ShaderProgram&& other) noexcept
    : program_(std::exchange(other.program_, 0)), locations_(std::move(other.locations_)) {}

ShaderProgram& ShaderProgram::operator=(ShaderProgram&& other) noexcept {
  if (this != &other) {
    if (program_) glDeleteProgram(program_);
    program_ = std::exchange(other.program_, 0);
    // Locations are valid for one program, so the cache moves along with it.
    locations_ = std::move(other.locations_);
  }
  return *this;
}

GLint ShaderProgram::location(const char* name) {
  auto it = locations_.find(name);
  if (it != locations_.end()) return it->second;
  const GLint loc = glGetUniformLocation(program_, name);
  // A result of -1 is cached too, so an absent uniform is looked up once.
  locations_.emplace(name, loc);
  return loc;
}

void ShaderProgram::set(const char* name, int v) { glUniform1i(location(name), v); }
void ShaderProgram::set(const char* name, float v) { glUniform1f(location(name), v); }
void ShaderProgram::set(const char* name, const glm::vec2& v) { glUniform2fv(location(name), 1, glm::value_ptr(v)); }
void ShaderProgram::set(const char* name, const glm::vec3& v) { glUniform3fv(location(name), 1, glm::value_ptr(v)); }
void ShaderProgram::set(const char* name, const glm::vec4& v) { glUniform4fv(location(name), 1, glm::value_ptr(v)); }
void ShaderProgram::set(const char* name, const glm::mat4& v) {
  // GL_FALSE means no transpose: glm stores matrices by column, as GL expects.
  glUniformMatrix4fv(location(name), 1, GL_FALSE, glm::value_ptr(v));
}
void ShaderProgram::setArray(const char* name, const glm::vec4* v, int count) {
  // The check also keeps v from being dereferenced when there are no elements.
  if (count > 0) glUniform4fv(location(name), count, glm::value_ptr(*v));
}

}  // namespace cb
