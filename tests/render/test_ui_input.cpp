// Mouse and fingers on the UI layer, from window pixels: the y flip, scaling to the window, press inside and
// release outside, several fingers, the topmost canvas.

#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/media/button.hpp"
#include "engine/media/ui.hpp"
#include "engine/render/ui_input.hpp"
#include "engine/render/ui_renderer.hpp"

namespace {

using lp::Vec2;
using lp::render::UiInput;

// What the buttons' bindings call: counts per button, by the letter of the button's name.
class Handler : public lp::Behaviour {
 public:
  std::string log;
  void Pressed(std::string who) { log += "p" + who; }
  void Released(std::string who) { log += "r" + who; }
  void Clicked(std::string who) { log += "c" + who; }
};

class UiInputTest : public ::testing::Test {
 protected:
  lp::Registry registry;
  lp::Engine engine;
  UiInput ui;
  const Vec2 window{1280, 720};
  Handler* handler = nullptr;

  UiInputTest() {
    registry.add<Handler>("Handler")
        .method("Pressed", &Handler::Pressed)
        .method("Released", &Handler::Released)
        .method("Clicked", &Handler::Clicked);
    lp::GameObject& h = engine.create_object("Controller");
    auto made = registry.create(registry.get("Handler"));
    handler = static_cast<Handler*>(made.get());
    h.add_component(std::move(made));
  }

  lp::Event bind(const char* method, const char* who) {
    const lp::ClassInfo& cls = registry.get("Handler");
    lp::Event e;
    e.bindings.push_back({lp::Ref<lp::GameObject>(&handler->game_object()), &cls, &cls.method(method), who});
    return e;
  }

  lp::GameObject& canvas(const char* name) {
    lp::GameObject& c = engine.create_object(name);
    c.add_component<lp::Canvas>();
    return c;
  }

  // A button of `size` whose bottom-left corner sits at `at` in canvas space (origin bottom-left).
  lp::Button& button(lp::GameObject& canvas, const char* name, Vec2 at, Vec2 size) {
    lp::GameObject& o = engine.create_object(name, &canvas);
    auto* rt = o.add_component<lp::RectTransform>();
    rt->anchor_min = rt->anchor_max = {0, 0, 0};
    rt->pivot = {0, 0, 0};
    rt->size_delta = {size.x, size.y, 0};
    rt->anchored_position = {at.x, at.y, 0};
    auto* b = o.add_component<lp::Button>();
    const std::string who(name, 1);
    b->on_press = bind("Pressed", who.c_str());
    b->on_release = bind("Released", who.c_str());
    b->on_click = bind("Clicked", who.c_str());
    return *b;
  }

  ~UiInputTest() override { engine.clear(); }
};

TEST_F(UiInputTest, WindowPixelsFlipToCanvasSpaceAndScaleWithTheWindow) {
  lp::GameObject& c = canvas("Canvas");
  const auto& cv = *c.get_component<lp::Canvas>();
  EXPECT_EQ(lp::render::window_to_canvas(cv, {0, 0}, window), Vec2(0, 720));
  EXPECT_EQ(lp::render::window_to_canvas(cv, {100, 700}, window), Vec2(100, 20));
  // Twice the reference resolution: the same canvas point.
  EXPECT_EQ(lp::render::window_to_canvas(cv, {200, 1400}, {2560, 1440}), Vec2(100, 20));
  EXPECT_EQ(lp::render::canvas_to_window(cv, {100, 20}, {2560, 1440}), Vec2(200, 1400));
}

TEST_F(UiInputTest, PressInsideReleaseOutsideLetsGoWithoutAClick) {
  lp::GameObject& c = canvas("Canvas");
  // Bottom-left corner of the screen: window y near 720.
  lp::Button& b = button(c, "Gas", {20, 20}, {100, 100});
  engine.frame(1.0 / 60);

  EXPECT_FALSE(ui.pointer_down(engine, UiInput::k_mouse, {70, 30}, window));  // top of the screen: nothing
  ASSERT_TRUE(ui.pointer_down(engine, UiInput::k_mouse, {70, 650}, window));
  EXPECT_TRUE(b.pressed());
  EXPECT_EQ(ui.held(), 1u);
  // The pointer leaves the button and goes up far away: the release still reaches it, with no click.
  EXPECT_TRUE(ui.pointer_up(UiInput::k_mouse, {900, 100}, window));
  EXPECT_FALSE(b.pressed());
  EXPECT_EQ(ui.held(), 0u);
  EXPECT_EQ(handler->log, "pGrG");

  ASSERT_TRUE(ui.pointer_down(engine, UiInput::k_mouse, {70, 650}, window));
  EXPECT_TRUE(ui.pointer_up(UiInput::k_mouse, {60, 660}, window));  // over the button: a click
  EXPECT_EQ(handler->log, "pGrGpGrGcG");
}

TEST_F(UiInputTest, TwoFingersHoldTwoButtonsAndLetGoEachOnItsOwn) {
  lp::GameObject& c = canvas("Canvas");
  lp::Button& left = button(c, "Left", {20, 20}, {100, 100});
  lp::Button& gas = button(c, "Gas", {1160, 20}, {100, 100});
  engine.frame(1.0 / 60);

  ASSERT_TRUE(ui.pointer_down(engine, 1, {70, 650}, window));
  ASSERT_TRUE(ui.pointer_down(engine, 2, {1210, 650}, window));
  EXPECT_TRUE(left.pressed());
  EXPECT_TRUE(gas.pressed());
  // A third finger on a held button takes nothing.
  EXPECT_FALSE(ui.pointer_down(engine, 3, {60, 640}, window));
  EXPECT_EQ(ui.held(), 2u);

  ui.pointer_up(2, {1210, 650}, window);
  EXPECT_TRUE(left.pressed());
  EXPECT_FALSE(gas.pressed());
  EXPECT_FALSE(ui.pointer_up(3, {60, 640}, window));  // held nothing
  ui.cancel_all();  // focus lost: the other finger's button lets go, with no click
  EXPECT_FALSE(left.pressed());
  EXPECT_EQ(handler->log, "pLpGrGcGrL");
}

TEST_F(UiInputTest, TheLaterCanvasIsOnTopAndAHiddenButtonLetsGo) {
  lp::GameObject& back = canvas("Back");
  lp::GameObject& front = canvas("Front");
  lp::Button& under = button(back, "Under", {0, 0}, {200, 200});
  lp::Button& over = button(front, "Over", {0, 0}, {200, 200});
  engine.frame(1.0 / 60);

  ASSERT_TRUE(ui.pointer_down(engine, 7, {50, 670}, window));
  EXPECT_TRUE(over.pressed());
  EXPECT_FALSE(under.pressed());
  // The held button's object is switched off: it lets go at once, and the finger's up finds nothing.
  over.game_object().set_active(false);
  EXPECT_FALSE(over.pressed());
  EXPECT_FALSE(ui.pointer_up(7, {50, 670}, window));
  // Now the press falls through to the canvas below.
  ASSERT_TRUE(ui.pointer_down(engine, 7, {50, 670}, window));
  EXPECT_TRUE(under.pressed());
  // The front canvas goes away with its scene while nothing holds it: no harm done.
  engine.destroy(front);
  engine.frame(1.0 / 60);
  EXPECT_TRUE(ui.pointer_up(7, {50, 670}, window));
  EXPECT_EQ(handler->log, "pOrOpUrUcU");
}

}  // namespace
