/*
 * Drives UI buttons, layout, images, animators, cameras and text meshes through small engine
 * scenes and checks what they do. The fixture registers the media classes and a recording Handler,
 * then builds an 800 by 600 canvas and a controller object. Its button() helper binds events to
 * Handler methods by name through the registry, so a press travels from ui_press, ui_click, Button
 * or UiPointers through the binding into the Handler's log. The log's letters show which methods
 * ran and in which order. The registry has to be filled before a component is added, because add()
 * looks its class up there.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/media/animator.hpp"
#include "engine/media/button.hpp"
#include "engine/media/camera.hpp"
#include "engine/media/register.hpp"
#include "engine/media/text_mesh.hpp"
#include "engine/media/ui.hpp"
#include "engine/platform/log.hpp"

namespace {

// What a button's bindings call: a screen controller that counts, and may hide its button on press.
class Handler : public lp::Behaviour {
 public:
  int presses = 0, releases = 0, clicks = 0;
  // One string holds what each call left behind, so a single comparison checks order, count and
  // arguments: a press and release inside a button reads "prc".
  std::string log;
  lp::GameObject* hide_on_press = nullptr;
  void Pressed() {
    ++presses;
    log += "p";
    // The letter is logged before the hide, so "p" stands ahead of the "r" that hiding a held
    // button brings on.
    if (hide_on_press) hide_on_press->set_active(false);
  }
  void Released() {
    ++releases;
    log += "r";
  }
  void Clicked() {
    ++clicks;
    log += "c";
  }
  // The trailing space closes each entry that carries an argument, so "3" followed by Clicked
  // reads "i3 c" and an empty name still shows up as "s ".
  void Picked(int level) { log += "i" + std::to_string(level) + " "; }
  void Named(std::string scene) { log += "s" + scene + " "; }
  // Switches its own button off, as a locking screen does from inside a press.
  void Lock() {
    log += "L";
    // Without a lock target the call is only logged, so Lock can be bound without switching
    // anything off.
    if (lock) lock->interactable = false;
  }
  lp::Button* lock = nullptr;
};

// Each test gets a new instance with its own registry and engine, so objects and handler counts do
// not carry over between tests. The log memory is reached through free functions instead, which is
// why SetUp clears it.
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes before the first add(): that helper dereferences the class entry it finds, so the
    // entry has to exist.
    lp::register_media(m_registry);
    // These strings are the names bind() and add_binding() look up. A handler method missing from
    // this list cannot be bound by a test.
    m_registry.add<Handler>("Handler")
        .method("Pressed", &Handler::Pressed)
        .method("Released", &Handler::Released)
        .method("Clicked", &Handler::Clicked)
        .method("Picked", &Handler::Picked)
        .method("Named", &Handler::Named)
        .method("Lock", &Handler::Lock);
    lp::log::clear_memory();
    m_canvas = &m_engine.create_object("Canvas");
    add<lp::Canvas>(*m_canvas).reference_resolution = {800, 600, 0};
    lp::GameObject& h = m_engine.create_object("Controller");
    m_handler = &add<Handler>(h);
  }

  template <class T>
  T& add(lp::GameObject& o) {
    // Creating through the registry, not with new, gives the component the same path as one made
    // by class name. T must be registered, since the result is dereferenced unchecked.
    const lp::ClassInfo* info = m_registry.find(typeid(T));
    auto c = m_registry.create(*info);
    // The reference is taken before the pointer is moved into the object. The component itself
    // stays where it is, so the reference remains good for as long as the object keeps it.
    T& ref = static_cast<T&>(*c);
    o.add_component(std::move(c));
    return ref;
  }

  // Returns an event with exactly one binding. Assigning it to a button's event therefore replaces
  // the list that button() put there, while add_binding() extends a list.
  lp::Event bind(const char* method, std::string argument = "") {
    lp::Event e;
    add_binding(e, method, std::move(argument));
    return e;
  }
  // Appends to the event, and bindings run in the order they were added. A null target means the
  // controller's object; another target needs a Handler of its own for the method to be called on.
  void add_binding(lp::Event& e, const char* method, std::string argument = "", lp::GameObject* target = nullptr) {
    const lp::ClassInfo& cls = m_registry.get("Handler");
    // The binding keeps a Ref to the object plus pointers into the registry's class entry. The Ref
    // lets it notice that its target has been destroyed, which the "Gone" case relies on.
    e.bindings.push_back({lp::Ref<lp::GameObject>(target ? target : &m_handler->game_object()), &cls,
                          &cls.method(method), std::move(argument)});
  }

  // A button of `size` whose bottom-left corner is at `at`, in canvas space, bound to the handler.
  lp::Button& button(const std::string& name, lp::Vec2 at, lp::Vec2 size = {100, 50},
                     lp::GameObject* parent = nullptr) {
    lp::GameObject& o = m_engine.create_object(name, parent ? parent : m_canvas);
    auto& rt = add<lp::RectTransform>(o);
    // Equal anchors span nothing, so size_delta is the whole size, and with the pivot at 0,0 the
    // position is the bottom-left corner. At {300, 0} with the default size the button covers x
    // 300 to 400 and y 0 to 50.
    rt.anchor_min = rt.anchor_max = {0, 0, 0};
    rt.pivot = {0, 0, 0};
    rt.anchored_position = {at.x, at.y, 0};
    rt.size_delta = {size.x, size.y, 0};
    auto& b = add<lp::Button>(o);
    // All buttons report to the same handler, so its log tells what was called but not by which
    // button. Tests with two buttons check pressed() as well.
    b.on_press = bind("Pressed");
    b.on_release = bind("Released");
    b.on_click = bind("Clicked");
    return b;
  }

  // Declared before the engine on purpose of order: members are destroyed in reverse, so buttons
  // whose bindings point into the registry go first.
  lp::Registry m_registry;
  lp::Engine m_engine;
  // Both pointers only borrow objects that the engine owns. They must not be used after
  // m_engine.clear().
  lp::GameObject* m_canvas = nullptr;
  Handler* m_handler = nullptr;
};

TEST_F(UiTest, PressReleaseAndClickCallTheirBoundMethodsOnce) {
  lp::Button& b = button("Play", {0, 0});
  m_engine.frame(0.02);
  EXPECT_TRUE(lp::ui_press(b.game_object()));
  EXPECT_TRUE(b.pressed());
  EXPECT_EQ(m_handler->log, "p");
  EXPECT_TRUE(lp::ui_release(b.game_object()));
  EXPECT_FALSE(b.pressed());
  // Release is reported before click, and the click comes only once the press has ended.
  EXPECT_EQ(m_handler->log, "prc");
  // A click is a whole press and release in one call, so it adds "prc" again and leaves nothing
  // held.
  EXPECT_TRUE(lp::ui_click(b.game_object()));
  EXPECT_EQ(m_handler->log, "prcprc");
  // A release with no press before it changes nothing.
  EXPECT_FALSE(lp::ui_release(b.game_object()));
  EXPECT_EQ(m_handler->log, "prcprc");
}

TEST_F(UiTest, IgnoredWhenNotInteractableHiddenOrSwitchedOff) {
  struct Case {
    const char* name;
    // Receives the button and the panel above it, so a case can switch off the button, its
    // component, its object or only its parent.
    std::function<void(lp::Button&, lp::GameObject& panel)> make_ignore;
    const char* reason;
  };
  const std::vector<Case> cases{
      {"not interactable", [](lp::Button& b, lp::GameObject&) { b.interactable = false; }, "not interactable"},
      {"parent hidden", [](lp::Button&, lp::GameObject& panel) { panel.set_active(false); }, "hidden"},
      {"object hidden", [](lp::Button& b, lp::GameObject&) { b.game_object().set_active(false); }, "hidden"},
      {"component off", [](lp::Button& b, lp::GameObject&) { b.set_enabled(false); }, "switched off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lp::GameObject& panel = m_engine.create_object(std::string("Panel ") + c.name, m_canvas);
    lp::Button& b = button("Next", {0, 0}, {100, 50}, &panel);
    c.make_ignore(b, panel);
    // Cleared after the switch-off, so the count below covers just the two attempts that follow.
    lp::log::clear_memory();
    EXPECT_FALSE(lp::ui_press(b.game_object()));
    EXPECT_FALSE(lp::ui_click(b.game_object()));
    EXPECT_FALSE(b.pressed());
    // Two messages, because ui_click begins with a press and is refused with the same words as
    // ui_press. The reason tells the cases apart.
    EXPECT_EQ(lp::log::count_containing(std::string("Next: Button: press ignored: the button is ") + c.reason), 2u)
        << lp::log::last();
    // Buttons of earlier cases lie at the same spot and are still refused, so a null hit speaks
    // for them too.
    EXPECT_EQ(lp::ui_hit(*m_canvas, {10, 10}), nullptr);
  }
  EXPECT_EQ(m_handler->log, "");
  // An object with no Button at all is refused with a different message, which names it by its
  // full path.
  lp::GameObject& bare = m_engine.create_object("Label", m_canvas);
  EXPECT_FALSE(lp::ui_click(bare));
  EXPECT_EQ(lp::log::count_containing("Canvas/Label: click ignored: no Button"), 1u);
}

TEST_F(UiTest, APressIsNeverLeftStuck) {
  lp::Button& b = button("Left", {0, 0});
  // Released outside: the press ends, no click; the next press is taken.
  ASSERT_TRUE(b.press());
  // The argument says whether the pointer is still on the button. False ends the press without a
  // click, yet the call returns true because a press was held.
  EXPECT_TRUE(b.release(false));
  EXPECT_EQ(m_handler->log, "pr");
  // Made non-interactable while held: the release still ends the press, without a click.
  ASSERT_TRUE(b.press());
  b.interactable = false;
  // Even a release inside gives no click here: whether the button may be clicked is judged again
  // at release, not just at press.
  EXPECT_TRUE(b.release(true));
  EXPECT_FALSE(b.pressed());
  EXPECT_EQ(m_handler->log, "prpr");
  b.interactable = true;
  // Hidden by its own press handler (a button that hides itself): released on the spot, shown again it
  // takes a new press.
  m_handler->hide_on_press = &b.game_object();
  // The press counts as taken although the button is hidden by the time the call returns; "p" and
  // "r" are both logged within it.
  ASSERT_TRUE(b.press());
  EXPECT_FALSE(b.pressed());
  EXPECT_EQ(m_handler->log, "prprpr");
  EXPECT_FALSE(b.release(true));
  // Left set, the handler would hide the button again in the next press, and the click below would
  // never get its "c".
  m_handler->hide_on_press = nullptr;
  b.game_object().set_active(true);
  EXPECT_TRUE(b.click());
  EXPECT_EQ(m_handler->log, "prprprprc");
}

TEST_F(UiTest, EnabledAndInteractableEachStopPressesAndGreyTheButton) {
  struct Case {
    const char* name;
    // The first three values are set on the button; the two after them are what accepts_press()
    // and looks_disabled() must then say.
    bool interactable, enabled, active;
    bool takes_press, looks_disabled;
  };
  // A hidden button is not drawn at all, so its look does not matter; it only must not take presses.
  const std::vector<Case> cases{
      {"both on", true, true, true, true, false},        {"not interactable", false, true, true, false, true},
      {"component off", true, false, true, false, true}, {"both off", false, false, true, false, true},
      {"hidden", true, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lp::Button& b = button(std::string("Entry ") + c.name, {0, 0});
    b.interactable = c.interactable;
    b.set_enabled(c.enabled);
    b.game_object().set_active(c.active);
    m_handler->log.clear();
    EXPECT_EQ(b.accepts_press(), c.takes_press);
    EXPECT_EQ(b.looks_disabled(), c.looks_disabled);
    EXPECT_EQ(lp::ui_click(b.game_object()), c.takes_press);
    EXPECT_EQ(m_handler->log, c.takes_press ? "prc" : "");
    // Compares two truth values, so it fails both when a refusing button is hit and when a willing
    // one is missed.
    EXPECT_EQ(lp::ui_hit(*m_canvas, {10, 10}) == &b.game_object(), c.takes_press);
    // Every case puts its button at the same place, so the finished one is hidden to leave the
    // next alone there.
    b.game_object().set_active(false);
  }
}

TEST_F(UiTest, OneClickCallsEveryBindingInOrderWithItsOwnArgument) {
  lp::Button& b = button("Entry", {0, 0});
  lp::GameObject& gone = m_engine.create_object("Gone");
  add<Handler>(gone);
  // Replaces the "Clicked" binding from button(), so the list starts with Picked. The argument is
  // text and is turned into the method's int when the binding is called.
  b.on_click = bind("Picked", "3");
  add_binding(b.on_click, "Clicked");
  add_binding(b.on_click, "Named", "GamePlay_ZR61");
  add_binding(b.on_click, "Picked", "", &gone);  // its target goes before the click
  add_binding(b.on_click, "Picked", "three");    // not an int: logged and skipped
  add_binding(b.on_click, "Named", "");          // an empty string is an argument like any other
  add_binding(b.on_click, "Picked", "-1");
  // Destroying only marks the object; the frame after it removes it. Both come before the click,
  // so the binding finds its target gone.
  m_engine.destroy(gone);
  m_engine.frame(0.02);
  lp::log::clear_memory();
  m_handler->log.clear();
  ASSERT_TRUE(lp::ui_click(b.game_object()));
  // Read in pieces: "p" and "r" from the press, then "i3 ", "c", "sGamePlay_ZR61 ", "s " and "i-1
  // ". The gone target and the argument "three" leave no entry and do not stop the bindings after
  // them.
  EXPECT_EQ(m_handler->log, "pri3 csGamePlay_ZR61 s i-1 ");
  EXPECT_EQ(lp::log::count_containing("Handler.Picked: its target object is gone"), 1u);
  EXPECT_EQ(lp::log::count_containing("'three' is not"), 1u);

  // A binding that locks its own button mid-list: the later bindings of that click still run, and the
  // next click is refused.
  m_handler->lock = &b;
  b.on_click = bind("Lock");
  add_binding(b.on_click, "Picked", "7");
  m_handler->log.clear();
  ASSERT_TRUE(lp::ui_click(b.game_object()));
  EXPECT_EQ(m_handler->log, "prLi7 ");
  EXPECT_TRUE(b.looks_disabled());
  EXPECT_FALSE(lp::ui_click(b.game_object()));
  EXPECT_EQ(m_handler->log, "prLi7 ");
}

TEST_F(UiTest, LayoutPlacesRectanglesFromAnchorsPivotAndSize) {
  // The parent starts away from the origin, so a layout that forgot to add its corner would fail.
  // It covers x 100 to 500 and y 50 to 250.
  const lp::Rect parent{{100, 50}, {400, 200}};
  struct Case {
    const char* name;
    lp::Vec3 anchor_min, anchor_max, pivot, size_delta, position;
    lp::Rect expected;
  };
  // Size is the span between the anchors plus size_delta; position moves the pivot from the
  // anchors. For the margins case the width is 400 - 20 = 380, centred on x 300, so it starts at
  // 300 - 190 = 110. For the top-right case the pivot lands at 500 - 5 = 495 and the left edge at
  // 495 - 60 = 435.
  const std::vector<Case> cases{
      {"centred", {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {100, 40, 0}, {0, 0, 0}, {{250, 130}, {100, 40}}},
      {"stretched with margins",
       {0, 0, 0},
       {1, 1, 0},
       {0.5f, 0.5f, 0},
       {-20, -10, 0},
       {0, 0, 0},
       {{110, 55}, {380, 190}}},
      {"top-right corner, pivot at its own",
       {1, 1, 0},
       {1, 1, 0},
       {1, 1, 0},
       {60, 30, 0},
       {-5, -5, 0},
       {{435, 215}, {60, 30}}},
      {"bottom strip", {0, 0, 0}, {1, 0, 0}, {0.5f, 0, 0}, {0, 20, 0}, {0, 10, 0}, {{100, 60}, {400, 20}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lp::RectTransform rt;
    rt.anchor_min = c.anchor_min;
    rt.anchor_max = c.anchor_max;
    rt.pivot = c.pivot;
    rt.size_delta = c.size_delta;
    rt.anchored_position = c.position;
    const lp::Rect r = lp::layout_rect(rt, parent);
    EXPECT_FLOAT_EQ(r.min.x, c.expected.min.x);
    EXPECT_FLOAT_EQ(r.min.y, c.expected.min.y);
    EXPECT_FLOAT_EQ(r.size.x, c.expected.size.x);
    EXPECT_FLOAT_EQ(r.size.y, c.expected.size.y);
  }
}

TEST_F(UiTest, NestedRectanglesFollowTheirParentsAndTheCanvasSize) {
  lp::GameObject& panel = m_engine.create_object("Panel", m_canvas);
  auto& prt = add<lp::RectTransform>(panel);
  // The anchors give the panel the right half of the canvas at full height, and a zero size_delta
  // adds no margin: x 400 to 800 on an 800 wide canvas.
  prt.anchor_min = {0.5f, 0, 0};
  prt.anchor_max = {1, 1, 0};
  prt.size_delta = {0, 0, 0};
  lp::GameObject& plain = m_engine.create_object("Plain", &panel);  // no RectTransform: fills the panel
  lp::Button& b = button("Ok", {10, 20}, {100, 50}, &plain);
  EXPECT_EQ(lp::ui_rect(b.game_object(), {800, 600}), (lp::Rect{{410, 20}, {100, 50}}));
  // Only the panel's corner moves with the canvas: half of 1000 is 500, plus the button's own 10
  // gives 510. The button's size stays, as its anchors span nothing.
  EXPECT_EQ(lp::ui_rect(b.game_object(), {1000, 600}), (lp::Rect{{510, 20}, {100, 50}}));
  EXPECT_EQ(lp::ui_rect(plain, {800, 600}), (lp::Rect{{400, 0}, {400, 600}}));

  lp::Canvas wide;
  wide.reference_resolution = {800, 600, 0};
  // At 1 the scale follows height alone: 900 / 600 = 1.5, where width would have given 2. The
  // canvas height then stays at 900 / 1.5 = 600.
  wide.match_width_or_height = 1;
  EXPECT_FLOAT_EQ(wide.scale_for_screen({1600, 900}), 1.5f);
  EXPECT_FLOAT_EQ(wide.size_for_screen({1600, 900}).y, 600);
}

TEST_F(UiTest, HitTestingFindsTheTopmostButtonThatTakesAPress) {
  lp::Button& under = button("Under", {0, 0}, {200, 200});
  // Made later, so it lies on top. The two overlap from 100 to 200 on both axes, which is where
  // the point {150, 150} falls.
  lp::Button& over = button("Over", {100, 100}, {200, 200});
  struct Case {
    lp::Vec2 point;
    lp::GameObject* expected;
  };
  const std::vector<Case> cases{
      {{50, 50}, &under.game_object()},
      {{150, 150}, &over.game_object()},
      {{250, 250}, &over.game_object()},
      {{350, 50}, nullptr},
      {{-1, 50}, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(lp::ui_hit(*m_canvas, c.point), c.expected) << c.point.x << "," << c.point.y;
  // One that does not take a press lets the one below it be hit.
  over.interactable = false;
  EXPECT_EQ(lp::ui_hit(*m_canvas, {150, 150}), &under.game_object());
  // Now hidden but interactable again, so the result rests on the hiding alone.
  over.game_object().set_active(false);
  over.interactable = true;
  EXPECT_EQ(lp::ui_hit(*m_canvas, {150, 150}), &under.game_object());
}

TEST_F(UiTest, PointersPressInsideReleaseOutsideAndHoldTwoButtonsAtOnce) {
  lp::Button& left = button("Left", {0, 0});
  lp::Button& right = button("Right", {300, 0});
  const lp::Vec2 size{800, 600};
  lp::UiPointers pointers;

  // Slid off the button before lifting the finger: released, not clicked.
  EXPECT_EQ(pointers.down(*m_canvas, 1, {10, 10}, size), &left.game_object());
  EXPECT_TRUE(left.pressed());
  // True says that this pointer ended a press, not that it made a click.
  EXPECT_TRUE(pointers.up(*m_canvas, 1, {500, 500}, size));
  EXPECT_FALSE(left.pressed());
  EXPECT_EQ(m_handler->log, "pr");

  // Two fingers: each holds its own button, and lifting one leaves the other held.
  EXPECT_EQ(pointers.down(*m_canvas, 1, {10, 10}, size), &left.game_object());
  EXPECT_EQ(pointers.down(*m_canvas, 2, {310, 10}, size), &right.game_object());
  EXPECT_TRUE(left.pressed());
  EXPECT_TRUE(right.pressed());
  EXPECT_EQ(pointers.held(), 2u);
  EXPECT_TRUE(pointers.up(*m_canvas, 2, {310, 10}, size));
  EXPECT_TRUE(left.pressed());
  EXPECT_FALSE(right.pressed());
  EXPECT_TRUE(pointers.up(*m_canvas, 1, {20, 20}, size));
  // Totals include the slid-off press: three presses and three releases, but two clicks, as the
  // first release was outside.
  EXPECT_EQ(m_handler->presses, 3);
  EXPECT_EQ(m_handler->releases, 3);
  EXPECT_EQ(m_handler->clicks, 2);

  // A second finger on a held button gets nothing; the first one still ends the press.
  EXPECT_EQ(pointers.down(*m_canvas, 1, {10, 10}, size), &left.game_object());
  EXPECT_EQ(pointers.down(*m_canvas, 2, {15, 15}, size), nullptr);
  // Pointer 2 was given no button, so lifting it ends nothing, even though it lies over one that
  // is held.
  EXPECT_FALSE(pointers.up(*m_canvas, 2, {15, 15}, size));
  pointers.cancel_all();
  EXPECT_FALSE(left.pressed());
  EXPECT_EQ(pointers.held(), 0u);
  // Nothing under the finger: nothing pressed.
  EXPECT_EQ(pointers.down(*m_canvas, 3, {700, 500}, size), nullptr);
  EXPECT_FALSE(pointers.up(*m_canvas, 3, {700, 500}, size));
}

TEST_F(UiTest, ImageFieldsAreCheckedWhenSet) {
  lp::GameObject& o = m_engine.create_object("Ring", m_canvas);
  auto& image = add<lp::Image>(o);
  const lp::ClassInfo& cls = m_registry.get("Image");
  const lp::FieldInfo& fill = cls.field("fillAmount");
  // Values are pulled into 0 to 1. NaN is listed because it compares false with both ends, so a
  // plain range check would let it through; here it becomes 0.
  for (auto [given, kept] : std::vector<std::pair<float, float>>{{-0.5f, 0}, {0.3f, 0.3f}, {1.7f, 1}, {NAN, 0}}) {
    fill.set(&image, lp::Value{given, {}});
    EXPECT_FLOAT_EQ(std::get<float>(fill.get(&image).one), kept) << given;
  }
  // The setter called from code has the same limits as the field set by name: the last case left
  // 0, and 0 + 2 is kept as 1.
  image.set_fill_amount(image.fill_amount() + 2);
  EXPECT_FLOAT_EQ(image.fill_amount(), 1);

  cls.field("fillMethod").set(&image, lp::Value{std::string("horizontal"), {}});
  EXPECT_EQ(image.fill_method, lp::FillMethod::Horizontal);
  // Caught by hand because the message is checked too, not just the type of the error.
  try {
    cls.field("type").set(&image, lp::Value{std::string("tiled"), {}});
    FAIL() << "a bad image type was taken";
  } catch (const lp::RegistryError& e) {
    EXPECT_NE(std::string(e.what()).find("'tiled' is not an image type"), std::string::npos);
  }
  // A refused value leaves the field as it was.
  EXPECT_EQ(image.type, lp::ImageType::Simple);
}

TEST_F(UiTest, AnimatorPlaysItsAnimationWhenSwitchedOn) {
  lp::GameObject& outer = m_engine.create_object("OUTER", m_canvas);
  auto& animator = add<lp::Animator>(outer);
  // Switched off while it is being set up, so that switching it on later is what starts the
  // animation.
  animator.set_enabled(false);
  animator.animation = "ButtonsIn";
  animator.length = 0.5f;
  m_engine.frame(0.1);
  EXPECT_FALSE(animator.playing());

  animator.set_enabled(true);
  EXPECT_TRUE(animator.playing());
  EXPECT_EQ(animator.current(), "ButtonsIn");
  // The starting frame adds no time, so four frames play 0.3 of the 0.5 seconds. Two more reach
  // the end.
  for (int i = 0; i < 4; ++i) m_engine.frame(0.1);  // the first of them starts it
  EXPECT_TRUE(animator.playing());
  m_engine.frame(0.1);
  m_engine.frame(0.1);
  EXPECT_FALSE(animator.playing());

  animator.play("Pulse");
  EXPECT_TRUE(animator.playing());
  EXPECT_EQ(animator.current(), "Pulse");
  // Hiding the object drops "Pulse". Showing it again starts the animator's own animation, not the
  // one played last.
  outer.set_active(false);
  EXPECT_FALSE(animator.playing());
  outer.set_active(true);
  EXPECT_EQ(animator.current(), "ButtonsIn");
  EXPECT_TRUE(animator.playing());
}

TEST_F(UiTest, TheSwitchedOnCameraOfHighestDepthDrawsTiesGoToTheMainCameraThenSceneOrder) {
  struct Cam {
    const char* name;
    float depth;
    bool main = false;
    bool enabled = true;
    bool active = true;
  };
  struct Case {
    std::vector<Cam> cameras;
    const char* draws;  // "" for none
  };
  // Depth decides first, among cameras that are switched on and active. In the last case B and C
  // tie at 2 and neither is tagged, so B wins by being made first; Main's tag does not help it at
  // depth 1.
  const std::vector<Case> cases = {
      {{}, ""},
      {{{"A", 0}, {"B", 0}}, "A"},
      {{{"A", 0}, {"Main", 0, true}}, "Main"},
      {{{"Main", 0, true}, {"Park", 3}}, "Park"},
      {{{"Main", 5, true}, {"Park", 3}}, "Main"},
      {{{"Main", 0, true}, {"Park", 3, false, false}}, "Main"},
      {{{"Main", 0, true}, {"Park", 3, false, true, false}}, "Main"},
      {{{"Low", -2}, {"Main", -1, true, false}}, "Low"},
      {{{"Main", 0, true, false}, {"Off", 1, false, false}}, ""},
      {{{"A", 1}, {"B", 2}, {"C", 2}, {"Main", 1, true}}, "B"},
  };
  for (const Case& c : cases) {
    // Removes everything, the fixture's canvas and controller included, so that a case sees only
    // its own cameras.
    m_engine.clear();
    std::string names;
    for (const Cam& cam : c.cameras) {
      names += std::string(cam.name) + " ";
      lp::GameObject& o = m_engine.create_object(cam.name);
      if (cam.main) o.set_tag("MainCamera");
      auto& camera = add<lp::Camera>(o);
      camera.depth = cam.depth;
      camera.set_enabled(cam.enabled);
      o.set_active(cam.active);
    }
    SCOPED_TRACE(names);
    const lp::Camera* drawing = lp::Camera::drawing(m_engine);
    EXPECT_EQ(drawing ? drawing->game_object().name() : std::string(), c.draws);
    // The call without an engine has to find the same camera, or the same null, as the one given
    // this engine.
    EXPECT_EQ(lp::Camera::drawing(), drawing);
  }
}

TEST_F(UiTest, ATextMeshTakesOnlyAnAnchorNameAndASizeAboveZero) {
  lp::GameObject& board = m_engine.create_object("Board");
  auto& text = add<lp::TextMesh>(board);
  EXPECT_EQ(text.anchor, lp::TextAlignment::Center);
  const lp::ClassInfo& cls = m_registry.get("TextMesh");
  cls.field("anchor").set(&text, lp::Value{std::string("bottom-right"), {}});
  EXPECT_EQ(text.anchor, lp::TextAlignment::BottomRight);
  try {
    cls.field("anchor").set(&text, lp::Value{std::string("middle"), {}});
    ADD_FAILURE() << "an unknown anchor was taken";
  } catch (const lp::RegistryError& e) {
    EXPECT_NE(std::string(e.what()).find("'middle' is not an anchor"), std::string::npos) << e.what();
  }
  EXPECT_EQ(text.anchor, lp::TextAlignment::BottomRight);
  // The check is called directly and sets nothing. It answers with an empty string for a good
  // value and with a message for a bad one, and zero itself is bad.
  const auto& size_check = cls.field("characterSize").check;
  ASSERT_TRUE(size_check);
  EXPECT_EQ(size_check(lp::Value{0.25f, {}}), "");
  for (float bad : {0.0f, -1.0f})
    EXPECT_NE(size_check(lp::Value{bad, {}}).find("a character size is more than 0"), std::string::npos);
}

TEST_F(UiTest, MainCameraIsTheSwitchedOnCameraTaggedMainCamera) {
  lp::GameObject& other = m_engine.create_object("Minimap");
  auto& minimap = add<lp::Camera>(other);
  // A lone camera that is switched on is still not the main one; the tag is what counts.
  EXPECT_EQ(lp::Camera::main(), nullptr);
  lp::GameObject& main = m_engine.create_object("Main Camera");
  main.set_tag("MainCamera");
  auto& camera = add<lp::Camera>(main);
  EXPECT_EQ(lp::Camera::main(), &camera);
  EXPECT_FALSE(minimap.is_main());
  m_registry.get("Camera").field("farClipPlane").set(&camera, lp::Value{1000.0f, {}});
  EXPECT_FLOAT_EQ(camera.far_clip_plane, 1000);
  // With the tagged camera hidden the answer is null: the untagged minimap does not step in.
  main.set_active(false);
  EXPECT_EQ(lp::Camera::main(), nullptr);

  m_engine.render_settings().skybox = "skymat1";
  EXPECT_EQ(m_engine.render_settings().skybox, "skymat1");
  m_engine.render_settings().reset();
  EXPECT_EQ(m_engine.render_settings().skybox, "");
}

}  // namespace
