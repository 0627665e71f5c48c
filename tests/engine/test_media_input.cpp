/*
 * Follows input from queued keys, controller state and SDL events to named axes, buttons and key
 * edges that last one frame. Key changes wait in a queue until a frame runs, while controller
 * changes show in the next axis or button read without a frame between. Both kinds of source feed
 * the same axes, and the strongest one decides the value. feed_sdl_event translates SDL events
 * into the same queue and controller state, so its test expects the same timing.
 */
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/core/input.hpp"
#include "engine/media/sdl_input.hpp"
#include "engine/platform/log.hpp"

namespace {

using lp::Key;

class InputAxesTest : public ::testing::Test {
 protected:
  // The reset drops what the previous call held, so each call leaves exactly the given keys down.
  // The frame is needed because queued keys do nothing until one runs.
  void hold(const std::vector<Key>& keys) {
    m_engine.input().reset();
    for (Key k : keys) m_engine.input().queue_key(k, true);
    m_engine.frame(0.02);
  }
  float axis(const char* name) { return m_engine.input().axis(name); }

  lp::Engine m_engine;
};

TEST_F(InputAxesTest, AxesFromKeys) {
  struct Case {
    std::vector<Key> keys;
    float horizontal, vertical, jump;
  };
  const std::vector<Case> cases{
      {{}, 0, 0, 0},
      {{Key::RightArrow}, 1, 0, 0},
      {{Key::A}, -1, 0, 0},
      {{Key::D, Key::W}, 1, 1, 0},
      {{Key::DownArrow}, 0, -1, 0},
      {{Key::S, Key::Space}, 0, -1, 1},
      // Opposite keys together cancel; the same direction twice is still 1.
      {{Key::LeftArrow, Key::RightArrow}, 0, 0, 0},
      {{Key::UpArrow, Key::W}, 0, 1, 0},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    hold(cases[i].keys);
    EXPECT_FLOAT_EQ(axis("Horizontal"), cases[i].horizontal);
    EXPECT_FLOAT_EQ(axis("Vertical"), cases[i].vertical);
    EXPECT_FLOAT_EQ(axis("Jump"), cases[i].jump);
    // The button is down exactly when its axis is not zero.
    EXPECT_EQ(m_engine.input().button("Jump"), cases[i].jump != 0);
  }
}

TEST_F(InputAxesTest, KeysTakeEffectAtTheFrameTheyAreQueuedFor) {
  lp::Input& input = m_engine.input();
  // The last argument is the frame number, counted from 0. The press at 1 shows after the second
  // frame call and the release at 3 after the fourth; the first call must leave the key up.
  input.queue_key(Key::Space, true, 1);
  input.queue_key(Key::Space, false, 3);
  m_engine.frame(0.02);
  EXPECT_FALSE(input.button("Jump"));
  m_engine.frame(0.02);
  EXPECT_TRUE(input.button("Jump"));
  m_engine.frame(0.02);
  m_engine.frame(0.02);
  EXPECT_FALSE(input.button("Jump"));
}

TEST_F(InputAxesTest, KeyWentDownAndWasReleasedHoldForTheOneFrameOfTheChange) {
  lp::Input& input = m_engine.input();
  struct Frame {
    const char* what;
    std::vector<bool> changes;  // Escape down (true) or up (false), in this order, before the frame
    bool held, down, released;
  };
  // The rows run in order on one Input, and each starts from the held state the row before left
  // behind. Moving or removing a row changes what later rows should expect.
  const std::vector<Frame> frames{
      {"pressed", {true}, true, true, false},
      {"held on", {}, true, false, false},
      {"pressed again while held", {true}, true, false, false},
      {"released", {false}, false, false, true},
      {"left alone", {}, false, false, false},
      {"tapped inside one frame", {true, false}, false, true, true},
      {"released while not held", {false}, false, false, false},
      {"pressed once more", {true}, true, true, false},
      {"released and pressed inside one frame", {false, true}, true, true, true},
  };
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.what);
    // Changes queued for one frame are applied one after another, and each real change leaves its
    // edge. A press and release together therefore give both edges with the key up at the end, so
    // a quick tap is not lost.
    for (bool down : f.changes) input.queue_key(Key::Escape, down);
    m_engine.frame(0.02);
    EXPECT_EQ(input.key(Key::Escape), f.held);
    EXPECT_EQ(input.key_down(Key::Escape), f.down);
    EXPECT_EQ(input.key_up(Key::Escape), f.released);
    EXPECT_FALSE(input.key_up(Key::Return)) << "another key is untouched";
  }
}

TEST_F(InputAxesTest, ControllerStickAndDpadWithDeadZoneAndTheStrongestSourceWinning) {
  lp::Input& input = m_engine.input();
  input.pad_added(7);
  input.set_pad_axis(7, lp::PadAxis::LeftX, 0.1f);
  EXPECT_FLOAT_EQ(axis("Horizontal"), 0);  // inside the dead zone
  input.set_pad_axis(7, lp::PadAxis::LeftX, 0.6f);
  // The travel beyond the dead zone is stretched to the full range, so the axis does not jump at
  // the zone's edge. A linear stretch from 0.2 gives (0.6 - 0.2) / 0.8 = 0.5.
  EXPECT_FLOAT_EQ(axis("Horizontal"), 0.5f);
  input.set_pad_axis(7, lp::PadAxis::LeftY, -1);
  EXPECT_FLOAT_EQ(axis("Vertical"), -1);
  // hold resets the input, so the stick is pushed again afterwards. The key's -1 wins over the
  // stick's 0.5 by size; adding them would give -0.5.
  hold({Key::LeftArrow});  // a key beats a half-pushed stick
  input.set_pad_axis(7, lp::PadAxis::LeftX, 0.6f);
  EXPECT_FLOAT_EQ(axis("Horizontal"), -1);
  input.set_pad_button(7, lp::PadButton::DpadUp, true);
  input.set_pad_button(7, lp::PadButton::A, true);
  // The stick is centred so that the d-pad alone has to bring the axis to 1.
  input.set_pad_axis(7, lp::PadAxis::LeftY, 0);
  EXPECT_FLOAT_EQ(axis("Vertical"), 1);
  EXPECT_TRUE(input.button("Jump"));
  // Unplugged with the stick held: nothing of it remains.
  input.pad_removed(7);
  EXPECT_FLOAT_EQ(axis("Vertical"), 0);
  EXPECT_FALSE(input.button("Jump"));
}

TEST_F(InputAxesTest, UnknownAxisReadsZeroAndIsLoggedOnce) {
  lp::log::clear_memory();
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(axis("Fire1"), 0);
  EXPECT_EQ(lp::log::count_containing("input: no axis named 'Fire1'"), 1u);
}

// Fields not set here are zero. A repeat other than 0 marks the event as the keyboard's
// auto-repeat, not a new press.
SDL_Event key_event(Uint32 type, SDL_Keycode code, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = code;
  e.key.repeat = repeat;
  return e;
}

TEST_F(InputAxesTest, SdlEventsFeedKeysForTheNextFrameAndControllers) {
  lp::Input& input = m_engine.input();
  feed_sdl_event(input, key_event(SDL_KEYDOWN, SDLK_d));
  EXPECT_FALSE(input.key(Key::D));
  m_engine.frame(0.02);
  EXPECT_TRUE(input.key_down(Key::D));
  EXPECT_FLOAT_EQ(axis("Horizontal"), 1);
  // Key repeat is not a new press.
  feed_sdl_event(input, key_event(SDL_KEYDOWN, SDLK_d, 1));
  m_engine.frame(0.02);
  EXPECT_FALSE(input.key_down(Key::D));
  feed_sdl_event(input, key_event(SDL_KEYUP, SDLK_d));
  feed_sdl_event(input, key_event(SDL_KEYDOWN, SDLK_ESCAPE));
  m_engine.frame(0.02);
  EXPECT_TRUE(input.key_up(Key::D));
  EXPECT_TRUE(input.key_down(Key::Escape));

  SDL_Event motion{};
  motion.type = SDL_CONTROLLERAXISMOTION;
  // No event announced controller 3; its first motion is enough for its state to count.
  motion.caxis.which = 3;
  motion.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
  // SDL's vertical axis grows downwards while the engine's grows upwards, so the sign is turned on
  // the way in. The negative end is one step longer than the positive one (32768 against 32767),
  // yet the result must be 1.
  motion.caxis.value = -32768;  // pushed away from the player: up
  feed_sdl_event(input, motion);
  EXPECT_FLOAT_EQ(axis("Vertical"), 1);
  SDL_Event button{};
  button.type = SDL_CONTROLLERBUTTONDOWN;
  button.cbutton.which = 3;
  button.cbutton.button = SDL_CONTROLLER_BUTTON_A;
  feed_sdl_event(input, button);
  EXPECT_TRUE(input.button("Jump"));
  SDL_Event removed{};
  removed.type = SDL_CONTROLLERDEVICEREMOVED;
  removed.cdevice.which = 3;
  feed_sdl_event(input, removed);
  EXPECT_EQ(input.pad_count(), 0u);
  EXPECT_FALSE(input.button("Jump"));
}

}  // namespace
