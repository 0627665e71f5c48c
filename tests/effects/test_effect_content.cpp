// The gameplay scene's flourishes as content: the victory panel and its typed message hold the pieces their
// routines need, a list too short is reported by object and field, and no loading ring sits in a dialog.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "engine/media/ui.hpp"
#include "game/effects/spinner.hpp"
#include "game/effects/typewriter.hpp"
#include "game/effects/victory_animation.hpp"
#include "game/gameplay/content_checks.hpp"
#include "game/register.hpp"
#include "tests/game/gameplay_roots.hpp"

namespace liftpark::test {
namespace {

// Each test runs against the gameplay scene's object tree, built in memory before it starts. The
// tests read that tree, or damage one spot in it, and then filter the content check's messages for
// the ones that matter. Table-driven tests call SetUp again before each case, because their exact
// error counts rely on the previous case's damage being gone.
class EffectContent : public ::testing::Test {
 public:
  void SetUp() override {
    const std::vector<std::string> errors = build_gameplay_roots(roots);
    // errors.front() is evaluated only when the assertion fails, so an empty list is never read. A
    // failure here, when the framework calls SetUp, also keeps the test body from running.
    ASSERT_TRUE(errors.empty()) << errors.front();
  }
  lp::GameObject& object(const std::string& path) { return find(roots, path); }
  /** The errors that mention `needle`. */
  std::vector<std::string> errors_with(const std::string& needle) {
    std::vector<std::string> found;
    // The check runs anew on each call, so it sees whatever a test has just changed in the tree.
    for (const std::string& e : check_gameplay_content(roots))
      if (e.find(needle) != std::string::npos) found.push_back(e);
    return found;
  }

  // Making the engine registers the game's classes, so it must exist before SetUp builds content.
  // Members are destroyed in reverse order, so the roots go before the engine.
  std::unique_ptr<lp::Engine> m_ready = lp::make_engine(game_setup());
  Roots roots;
};

const std::string k_panel = "Canvas/Victoryanimation_panel";

// True only for a strict descendant: the walk starts at the parent, so an object is not inside
// itself, and it ends at a root's null parent.
bool inside(const lp::GameObject& o, const lp::GameObject& group) {
  for (const lp::GameObject* p = o.parent(); p; p = p->parent())
    if (p == &group) return true;
  return false;
}

TEST_F(EffectContent, TheVictoryPanelLightsTenHiddenPiecesAndItsMessageTypesWithSixDecorations) {
  auto* animation = object(k_panel).get_component<VictoryAnimationScript>();
  ASSERT_NE(animation, nullptr);
  auto* writer = object(k_panel + "/Panel/Message").get_component<UITextTypeWriter>();
  ASSERT_NE(writer, nullptr);
  struct Row {
    const char* what;
    // A reference to the component's own list, so the loop below checks the live entries.
    const std::vector<lp::Ref<lp::GameObject>>& pieces;
    std::size_t needed;
  };
  for (const Row& row : {Row{"victory pieces", animation->active_objs, k_victory_pieces},
                         Row{"typewriter decorations", writer->active_objs, k_typewriter_decorations}}) {
    SCOPED_TRACE(row.what);
    ASSERT_EQ(row.pieces.size(), row.needed);
    for (const auto& piece : row.pieces) {
      ASSERT_TRUE(piece);
      EXPECT_FALSE(piece->active_self()) << piece->path() << " shows before its turn";
      EXPECT_TRUE(inside(*piece, object(k_panel))) << piece->path() << " is not on the victory panel";
    }
  }
  EXPECT_FALSE(object(k_panel + "/Panel/Message").get_component<lp::Text>()->text.empty());
  EXPECT_TRUE(errors_with("Victoryanimation_panel").empty());
}

TEST_F(EffectContent, AListShorterThanItsRoutineNeedsIsReportedByObjectAndField) {
  struct Case {
    const char* what;
    // Takes the fixture as an argument and looks the component up when called, so it acts on the
    // tree SetUp has just rebuilt. The members it uses are public because a test's derived class
    // cannot reach protected ones through an EffectContent reference.
    std::function<void(EffectContent&)> apply;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"a victory panel of 9",
       [](EffectContent& t) { t.object(k_panel).get_component<VictoryAnimationScript>()->active_objs.pop_back(); },
       "object 'Canvas/Victoryanimation_panel': field 'VictoryAnimationScript.active_objs': holds 9 entries, 10 are "
       "needed"},
      {"a typewriter of 5",
       [](EffectContent& t) {
         t.object(k_panel + "/Panel/Message").get_component<UITextTypeWriter>()->active_objs.pop_back();
       },
       "object 'Canvas/Victoryanimation_panel/Panel/Message': field 'UITextTypeWriter.active_objs': holds 5 "
       "entries, 6 are needed"},
      {"an empty victory entry",
       [](EffectContent& t) { t.object(k_panel).get_component<VictoryAnimationScript>()->active_objs[3] = {}; },
       "field 'VictoryAnimationScript.active_objs': entry 3 is not set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    c.apply(*this);
    const std::vector<std::string> errors = errors_with("active_objs");
    // The needle matches both components' fields, so a single error also shows that the undamaged
    // list is not reported.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
  }
}

TEST_F(EffectContent, ALoadingRingInAGameplayDialogOrTheLoadingPanelIsReported) {
  for (const std::string& dialog :
       std::vector<std::string>{"Canvas/success", "Canvas/paused", "Canvas/Loadingpanelll", k_panel}) {
    SCOPED_TRACE(dialog);
    SetUp();
    lp::GameObject& ring = object(dialog).add_child(std::make_unique<lp::GameObject>("Ring"));
    ring.add_component<lp::Image>()->type = lp::ImageType::Filled;
    ring.add_component<SpinnerScript>()->circularSilder = ring.get_component<lp::Image>();
    const std::vector<std::string> errors = errors_with("SpinnerScript");
    ASSERT_EQ(errors.size(), 1u);
    // The message names both the ring and the dialog around it, such as 'Canvas/paused/Ring'
    // inside 'Canvas/paused'.
    EXPECT_NE(errors[0].find("object '" + dialog + "/Ring': a SpinnerScript inside '" + dialog +
                             "' sets the time scale to 1"),
              std::string::npos)
        << errors[0];
  }
  // Rebuilding drops the last case's ring, which would otherwise still be reported below.
  SetUp();
  lp::GameObject& ring = object("Canvas/TopBar").add_child(std::make_unique<lp::GameObject>("Ring"));
  ring.add_component<lp::Image>();
  ring.add_component<SpinnerScript>()->circularSilder = ring.get_component<lp::Image>();
  EXPECT_TRUE(errors_with("SpinnerScript").empty()) << "a ring outside the dialogs is fine";
}

}  // namespace
}  // namespace liftpark::test
