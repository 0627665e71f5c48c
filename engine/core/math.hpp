#pragma once
// Maths types shared by the engine: +Y up, +Z forward, +X right; angles in degrees at the edges.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace lp {

using Vec3 = glm::vec3;
using Quat = glm::quat;

/** An RGBA colour with components from 0 to 1. */
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
};

/** Rotation from Euler angles in degrees, applied about Z, then X, then Y. */
Quat euler_to_quat(const Vec3& degrees);
/** Euler angles in degrees (x and z in -180..180, y in 0..360 like the editor shows them) of a rotation. */
Vec3 quat_to_euler(const Quat& q);

/** `v` as a whole number, cut toward zero as a cast to int is, but held to int's range and NaN read as 0:
 *  for times and counts that a scene or a script may have set to anything. */
int clamp_to_int(double v);

constexpr Vec3 k_forward{0, 0, 1};
constexpr Vec3 k_up{0, 1, 0};
constexpr Vec3 k_right{1, 0, 0};

}  // namespace lp
