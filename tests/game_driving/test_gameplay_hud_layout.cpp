// The gameplay scene's dialogs and countdown badge as a player sees them: the loading indicator shown
// around an advert leaves every dialog's title and buttons uncovered, and the countdown fits inside its
// badge, measured with the font the window draws in, on the screens the game is played on.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#ifdef LP_MEASURE_TEXT
#include <imgui.h>
#endif

#include "engine/core/game_object.hpp"
#include "engine/media/button.hpp"
#include "engine/media/ui.hpp"
#include "game/gameplay/content_checks.hpp"
#include "tests/game/gameplay_roots.hpp"
#include "tests/game_driving/driving_test_support.hpp"

namespace liftpark::test {
namespace {

const lp::Vec2 k_screens[] = {{1280, 720}, {1920, 1080}};

const char* const k_dialogs[] = {
    "paused",       "success",       "failed",         "timesup",        "gameover",
    "DiagetHealth", "GetMoreNitros", "DirectionPanal", "missionDialoge", "Victoryanimation_panel"};

bool overlap(const lp::Rect& a, const lp::Rect& b) {
  return a.min.x < b.max().x && b.min.x < a.max().x && a.min.y < b.max().y && b.min.y < a.max().y;
}

std::string describe(const lp::Rect& r) {
  return "(" + std::to_string(r.min.x) + ", " + std::to_string(r.min.y) + ") size (" + std::to_string(r.size.x) + ", " +
         std::to_string(r.size.y) + ")";
}

// The object and every object under it.
void collect(lp::GameObject& o, std::vector<lp::GameObject*>& out) {
  out.push_back(&o);
  for (const auto& c : o.children()) collect(*c, out);
}

class GameplayHudLayout : public DrivingTest {
 public:
  void SetUp() override {
    DrivingTest::SetUp();
    const std::vector<std::string> errors = build_gameplay_roots(roots);
    ASSERT_TRUE(errors.empty()) << errors.front();
    for (const auto& root : roots)
      if (root->name() == "Canvas") canvas = root.get();
    ASSERT_NE(canvas, nullptr);
  }

  lp::GameObject& ui(const std::string& path) const {
    lp::GameObject* o = canvas->find_child(path);
    if (!o) throw std::runtime_error("no object Canvas/" + path);
    return *o;
  }
  lp::Vec2 canvas_size(lp::Vec2 screen) const { return canvas->get_component<lp::Canvas>()->size_for_screen(screen); }

  Roots roots;
  lp::GameObject* canvas = nullptr;
};

// The buttons at or under an object.
std::vector<lp::GameObject*> buttons_under(lp::GameObject& o) {
  std::vector<lp::GameObject*> all, buttons;
  collect(o, all);
  for (lp::GameObject* b : all)
    if (b->get_component<lp::Button>()) buttons.push_back(b);
  return buttons;
}

TEST_F(GameplayHudLayout, TheLoadingIndicatorCoversNoDialogTitleOrButton) {
  // What must stay in view while it shows: each dialog's title and buttons, and the driving buttons, which
  // come back on Resume while the indicator is still up.
  std::vector<lp::GameObject*> kept;
  for (const char* name : k_dialogs) {
    kept.push_back(&ui(std::string(name) + "/Panel/Title"));
    const auto buttons = buttons_under(ui(name));
    kept.insert(kept.end(), buttons.begin(), buttons.end());
  }
  const auto driving = buttons_under(ui("gamecontrols"));
  ASSERT_EQ(driving.size(), 4u) << "left, right, brake and gas";
  kept.insert(kept.end(), driving.begin(), driving.end());
  ASSERT_EQ(buttons_under(ui("paused")).size(), 4u) << "menu, retry, resume and watch video";

  std::vector<lp::GameObject*> indicator;
  collect(ui("Loadingpanelll"), indicator);
  for (const lp::Vec2 screen : k_screens) {
    const lp::Vec2 size = canvas_size(screen);
    for (const lp::GameObject* part : kept)
      for (const lp::GameObject* piece : indicator) {
        const lp::Rect a = lp::ui_rect(*piece, size), b = lp::ui_rect(*part, size);
        EXPECT_FALSE(overlap(a, b)) << screen.x << "x" << screen.y << ": " << piece->path() << " " << describe(a)
                                    << " covers " << part->path() << " " << describe(b);
      }
  }
  // It says what it is waiting for.
  EXPECT_EQ(ui("Loadingpanelll/Label").get_component<lp::Text>()->text, "Loading ad...");
}

#ifdef LP_MEASURE_TEXT
// The window's own font: DejaVu Sans Bold, as the window loads it first.
class FontMeasure {
 public:
  FontMeasure() {
    m_context = ImGui::CreateContext();
    m_font = ImGui::GetIO().Fonts->AddFontFromFileTTF("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 48);
    if (m_font) ImGui::GetIO().Fonts->Build();
  }
  ~FontMeasure() { ImGui::DestroyContext(m_context); }
  FontMeasure(const FontMeasure&) = delete;
  FontMeasure& operator=(const FontMeasure&) = delete;

  bool ready() const { return m_font != nullptr; }
  float width(const std::string& text, float pixels) const {
    return m_font->CalcTextSizeA(pixels, FLT_MAX, 0, text.c_str()).x;
  }

 private:
  ImGuiContext* m_context = nullptr;
  ImFont* m_font = nullptr;
};

TEST_F(GameplayHudLayout, TheCountdownFitsInsideItsRoundBadge) {
  const FontMeasure font;
  if (!font.ready()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
  const lp::Text& time = *ui("Timebar/Time").get_component<lp::Text>();
  // The scene leaves the value empty: only a running countdown writes one.
  EXPECT_EQ(time.text, "");
  for (const lp::Vec2 screen : k_screens) {
    SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
    const float scale = canvas->get_component<lp::Canvas>()->scale_for_screen(screen);
    const lp::Rect face = lp::ui_rect(ui("Timebar/Face"), canvas_size(screen));
    const float pixels = static_cast<float>(time.font_size) * scale;
    // The widest a level's countdown reads: the digits fill the disc's chord at half the digits' height.
    const float radius = face.size.x * 0.5f * scale, half_height = pixels * 0.73f * 0.5f;
    const float chord = 2 * std::sqrt(radius * radius - half_height * half_height);
    for (const char* shown : {"00:39", "00:40"}) {
      EXPECT_LE(font.width(shown, pixels), chord) << shown;
    }
    // Still a size a player reads at a glance.
    EXPECT_GE(pixels, 16.0f);
  }
}
#endif

}  // namespace
}  // namespace liftpark::test
