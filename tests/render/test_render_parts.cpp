// The parts of the renderer that need no OpenGL: procedural textures, sky looks, button tints.

#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.hpp"
#include "engine/media/mesh_renderer.hpp"
#include "engine/media/text_mesh.hpp"
#include "engine/render/scene_renderer.hpp"
#include "engine/render/textures.hpp"
#include "engine/render/ui_renderer.hpp"

namespace {

using lp::render::make_procedural_texture;

// The largest step between neighbouring pixels across the wrap-around seam, against the largest inside.
struct Seams {
  int across = 0;
  int inside = 0;
};

Seams seams(const lp::render::TextureImage& t) {
  Seams s;
  const auto at = [&](int x, int y, int c) {
    return static_cast<int>(t.rgba[(static_cast<std::size_t>(y) * t.size + x) * 4 + c]);
  };
  for (int y = 0; y < t.size; ++y)
    for (int c = 0; c < 3; ++c) {
      s.across = std::max(s.across, std::abs(at(0, y, c) - at(t.size - 1, y, c)));
      s.inside = std::max(s.inside, std::abs(at(t.size / 2, y, c) - at(t.size / 2 - 1, y, c)));
    }
  return s;
}

TEST(ProceduralTextures, EveryNameMakesASquareImageThatTilesAndRepeats) {
  for (std::string_view name : lp::procedural_texture_names()) {
    SCOPED_TRACE(std::string(name));
    const auto t = make_procedural_texture(name, 64);
    ASSERT_EQ(t.size, 64);
    ASSERT_EQ(t.rgba.size(), 64u * 64u * 4u);
    EXPECT_EQ(t.rgba, make_procedural_texture(name, 64).rgba);  // the same every run
    // No hard edge where the texture meets its next copy, beyond what the image has inside anyway.
    const Seams s = seams(t);
    EXPECT_LE(s.across, std::max(s.inside, 40));
    bool opaque = true, varied = false;
    for (std::size_t i = 0; i < t.rgba.size(); i += 4) {
      opaque = opaque && t.rgba[i + 3] == 255;
      varied = varied || t.rgba[i] != t.rgba[0];
    }
    EXPECT_TRUE(opaque);
    EXPECT_TRUE(varied);
  }
}

TEST(ProceduralTextures, AnUnknownNameMakesNothing) {
  EXPECT_EQ(make_procedural_texture("marble").size, 0);
  EXPECT_FALSE(lp::is_procedural_texture("marble"));
  EXPECT_TRUE(lp::is_procedural_texture("asphalt"));
}

TEST(SkyLooks, NamedLooksDifferAndAnUnknownOneReadsAsDay) {
  bool known = false;
  const auto day = lp::render::sky_look("day", &known);
  EXPECT_TRUE(known);
  const auto dusk = lp::render::sky_look("dusk", &known);
  EXPECT_TRUE(known);
  EXPECT_GT(dusk.horizon.r, dusk.horizon.b);  // an orange horizon
  EXPECT_GT(day.zenith.b, day.zenith.r);      // a blue zenith
  const auto other = lp::render::sky_look("skymat1", &known);
  EXPECT_FALSE(known);
  EXPECT_EQ(other.zenith, day.zenith);
}

// The sky's pass and the colour clear are left out only when a plane fills the view; a wrong yes leaves
// pixels of the last frame on screen.
TEST(PlaneCoversView, OnlyWhenEveryCornerRayMeetsTheFaceWithinTheClipRange) {
  struct Case {
    const char* what;
    glm::vec3 eye, target;
    float far_clip;
    glm::vec3 plane_position, plane_size;
    bool covered;
  };
  const glm::vec3 ground(400, 1, 400);
  const Case cases[] = {
      {"looking down on the ground", {0, 10, 0}, {0, 0, 0.01f}, 1000, {0, 0, 0}, ground, true},
      {"tilted down, the horizon above the picture", {0, 10, 0}, {0, 0, 8}, 1000, {0, 0, 0}, ground, true},
      {"a raised plane", {0, 10, 0}, {0, 0, 5}, 1000, {0, 2, 0}, ground, true},
      {"looking at the horizon", {0, 10, 0}, {0, 10, 50}, 1000, {0, 0, 0}, ground, false},
      {"a plane smaller than the view", {0, 10, 0}, {0, 0, 0.01f}, 1000, {0, 0, 0}, {4, 1, 4}, false},
      {"near the ground's edge", {195, 10, 0}, {195, 0, 0.01f}, 1000, {0, 0, 0}, ground, false},
      {"from below, where it is not drawn", {0, -10, 0}, {0, 0, 0.01f}, 1000, {0, 0, 0}, ground, false},
      {"beyond the far clip plane", {0, 10, 0}, {0, 0, 0.01f}, 5, {0, 0, 0}, ground, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const glm::mat4 view = glm::lookAt(c.eye, c.target, glm::vec3(0, 1, 0));
    const glm::mat4 proj = glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.3f, c.far_clip);
    const glm::mat4 model = glm::scale(glm::translate(glm::mat4(1), c.plane_position), c.plane_size);
    EXPECT_EQ(lp::render::plane_covers_view(glm::inverse(proj * view), model), c.covered);
  }
}

TEST(ButtonTints, HoverBrightensPressDarkensDisabledGreysAndFades) {
  using lp::render::ButtonLook;
  const lp::Color c{0.2f, 0.6f, 0.3f, 0.9f};
  const auto sum = [](const lp::Color& k) { return k.r + k.g + k.b; };
  EXPECT_EQ(lp::render::button_tint(c, ButtonLook::Normal), c);
  EXPECT_GT(sum(lp::render::button_tint(c, ButtonLook::Hover)), sum(c));
  EXPECT_LT(sum(lp::render::button_tint(c, ButtonLook::Pressed)), sum(c));
  const lp::Color off = lp::render::button_tint(c, ButtonLook::Disabled);
  EXPECT_EQ(off.r, off.g);
  EXPECT_EQ(off.g, off.b);
  EXPECT_LT(off.a, c.a);
}

}  // namespace

namespace {

// A camera at the origin looking along +z, as the scene renderer builds its view: 60 degrees high, 1280 x 720.
glm::mat4 forward_view_proj() {
  const glm::mat4 view = glm::scale(glm::mat4(1), lp::Vec3(1, 1, -1));
  return glm::perspective(glm::radians(60.0f), 1280.0f / 720.0f, 0.3f, 1000.0f) * view;
}

TEST(TextMeshPlacement, ATextStandsWhereItsObjectIsAndShrinksWithDistance) {
  const float f = 1 / std::tan(glm::radians(30.0f));  // the projection's focal length, in half-heights
  struct Case {
    const char* what;
    lp::Vec3 at;
    float size;
    float scale_y;
    const char* text;
    bool shown;
    float x, y, line;  // expected, when shown
  };
  const Case cases[] = {
      {"ahead", {0, 0, 10}, 1, 1, "1", true, 640, 360, 360 * f / 10},
      {"twice as far", {0, 0, 20}, 1, 1, "1", true, 640, 360, 360 * f / 20},
      {"twice the size", {0, 0, 10}, 2, 1, "1", true, 640, 360, 2 * 360 * f / 10},
      {"its object scaled up", {0, 0, 10}, 1, 3, "1", true, 640, 360, 3 * 360 * f / 10},
      {"to the right and above",
       {5, 2, 10},
       1,
       1,
       "12",
       true,
       640 + 360 * f * 0.5f,
       360 - 360 * f * 0.2f,
       360 * f / 10},
      {"behind the camera", {0, 0, -10}, 1, 1, "1", false, 0, 0, 0},
      {"empty", {0, 0, 10}, 1, 1, "", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lp::GameObject o("Checkpoint");
    o.transform().set_local_position(c.at);
    o.transform().set_local_scale({1, c.scale_y, 1});
    auto* text = o.add_component<lp::TextMesh>();
    text->text = c.text;
    text->character_size = c.size;
    const auto on_screen = lp::render::text_mesh_on_screen(*text, forward_view_proj(), {0, 1, 0}, {1280, 720});
    ASSERT_EQ(on_screen.has_value(), c.shown);
    if (!c.shown) continue;
    EXPECT_NEAR(on_screen->anchor.x, c.x, 0.05f);
    EXPECT_NEAR(on_screen->anchor.y, c.y, 0.05f);
    // The line is measured up from the anchor: near the middle of the view that is the pinhole's height.
    EXPECT_NEAR(on_screen->line_pixels, c.line, c.line * 0.02f);
  }
}

}  // namespace
