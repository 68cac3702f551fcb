#pragma once
// A linked GLSL program and its uniforms by name. Needs a current GL context.

#include <string>
#include <unordered_map>

#include <glm/glm.hpp>

#include "platform/render/GlApi.h"

namespace cb {

class ShaderProgram {
 public:
  ShaderProgram() = default;
  /// Compiles and links; throws std::runtime_error with the driver's log, naming `label`.
  ShaderProgram(const std::string& label, const char* vertexSource, const char* fragmentSource);
  ~ShaderProgram();
  ShaderProgram(ShaderProgram&& other) noexcept;
  ShaderProgram& operator=(ShaderProgram&& other) noexcept;
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  void use() const { glUseProgram(program_); }
  GLuint id() const { return program_; }

  /// -1 for a uniform the program does not have (setting it does nothing).
  GLint location(const char* name);
  void set(const char* name, int v);
  void set(const char* name, float v);
  void set(const char* name, const glm::vec2& v);
  void set(const char* name, const glm::vec3& v);
  void set(const char* name, const glm::vec4& v);
  void set(const char* name, const glm::mat4& v);
  void setArray(const char* name, const glm::vec4* v, int count);

 private:
  GLuint program_ = 0;
  std::unordered_map<std::string, GLint> locations_;
};

}  // namespace cb
