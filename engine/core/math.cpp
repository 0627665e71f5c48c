#include "engine/core/math.hpp"

#include <cmath>
#include <limits>

namespace lp {

Quat euler_to_quat(const Vec3& degrees) {
  const Vec3 r = glm::radians(degrees);
  return glm::angleAxis(r.y, k_up) * glm::angleAxis(r.x, k_right) * glm::angleAxis(r.z, k_forward);
}

Vec3 quat_to_euler(const Quat& q) {
  // m is column-major: m[c][r]. For R = Ry * Rx * Rz: m12 = -sin x, m02 / m22 give y, m10 / m11 give z.
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  const float sx = glm::clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Looking straight up or down: y and z turn about the same axis, so put it all in y.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  Vec3 deg = glm::degrees(Vec3(x, y, z));
  if (deg.y < 0) deg.y += 360.0f;
  return deg;
}

int clamp_to_int(double v) {
  constexpr int lowest = std::numeric_limits<int>::min();
  constexpr int highest = std::numeric_limits<int>::max();
  if (std::isnan(v)) return 0;
  // Both ends are exact as doubles; only a value between them may be cast.
  if (v <= lowest) return lowest;
  if (v >= highest) return highest;
  return static_cast<int>(v);
}

}  // namespace lp
