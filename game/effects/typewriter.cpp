/*
 * Runs two routines that do not wait for each other: one types the text back from `story`, started
 * on creation, the other lights the decorations, started later from `on_start`.
 */
#include "game/effects/typewriter.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "game/effects/victory_animation.hpp"
#include "game/objectives/required.hpp"

namespace liftpark {

namespace {

constexpr double k_per_character = 0.08;
constexpr double k_decorations_after = 1.5;
constexpr double k_between_decorations = 0.25;

}  // namespace

void UITextTypeWriter::on_create() {
  txt = lp::Ref<lp::Text>(game_object().get_component<lp::Text>());
  if (!present(*this, "UITextTypeWriter", "txt", txt)) return;
  // The copy must come before the clear, or nothing would be left to type.
  story = txt->text;
  txt->text.clear();
  start_routine(PlayText(), "PlayText");
}

void UITextTypeWriter::on_start() { start_routine("victorystart"); }

lp::Routine UITextTypeWriter::PlayText() {
  // The text as it stands now: a later change of `story` does not change what is being typed.
  const std::vector<std::string> characters = lp::utf8_code_points(story);
  for (const std::string& character : characters) {
    // Checked before each character, because the text can go away during a wait.
    if (!txt) co_return;
    txt->text += character;
    co_await wait(k_per_character);
  }
}

lp::Routine UITextTypeWriter::victorystart() {
  co_await wait(k_decorations_after);
  // Stops one short so that no wait follows the last entry: entries 0 to 4 come on at about 1.5,
  // 1.75, 2, 2.25 and 2.5 s, the sixth at 2.75 s.
  for (std::size_t i = 0; i + 1 < k_typewriter_decorations; ++i) {
    if (!switch_on_entry(*this, "UITextTypeWriter", active_objs, i)) co_return;
    co_await wait(k_between_decorations);
  }
  switch_on_entry(*this, "UITextTypeWriter", active_objs, k_typewriter_decorations - 1);
}

void register_typewriter(lp::Registry& registry) {
  registry.add<UITextTypeWriter>("UITextTypeWriter")
      .field("story", &UITextTypeWriter::story)
      .field("active_objs", &UITextTypeWriter::active_objs)
      .required(k_typewriter_decorations)
      .routine("PlayText", &UITextTypeWriter::PlayText)
      .routine("victorystart", &UITextTypeWriter::victorystart);
}

}  // namespace liftpark
