/*
 * Stops the game clock while the consent panel is up, and checks built scenes for a panel that can
 * start it again. on_start and AGREE work as a pair through the shared time scale, which is why
 * the check insists on a button bound to AGREE wherever a main menu exists.
 */
#include "game/menus/consent.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/settings.hpp"
#include "engine/media/button.hpp"
#include "game/menus/main_menu.hpp"
#include "game/state/stored_keys.hpp"

namespace liftpark {

void PPSCRIPT::on_start() { lp::engine().clock().set_time_scale(0); }

void PPSCRIPT::AGREE() {
  lp::engine().clock().set_time_scale(1);
  game_object().set_active(false);
}

void PPSCRIPT::PrivacyPolicy() {
  open_menu_link(keys::PrivacyPolicy, lp::engine().settings().get_string(keys::PrivacyPolicy, ""));
}

namespace {

// Visits the object itself first, then its children depth first.
template <class F>
void each_object(const lp::GameObject& object, const F& f) {
  f(object);
  for (const auto& child : object.children()) each_object(*child, f);
}

// Whether a button at or under `panel` has a click binding to AGREE of the PPSCRIPT on `panel`.
bool agree_is_bound(const lp::GameObject& panel) {
  bool bound = false;
  each_object(panel, [&](const lp::GameObject& o) {
    const auto* button = o.get_component<lp::Button>();
    if (!button) return;
    // The target must be this very panel, so a button bound to another panel's AGREE does not
    // count. Class and method are tested for null before their names are read.
    for (const lp::EventBinding& b : button->on_click.bindings)
      if (b.target.get() == &panel && b.cls && b.cls->name == "PPSCRIPT" && b.method && b.method->name == "AGREE")
        bound = true;
  });
  return bound;
}

}  // namespace

std::vector<std::string> check_consent_panel(const std::vector<std::unique_ptr<lp::GameObject>>& roots) {
  const lp::GameObject* menu = nullptr;
  std::vector<const lp::GameObject*> panels;
  for (const auto& root : roots)
    each_object(*root, [&](const lp::GameObject& o) {
      // The first menu found is kept and serves only to name the object in the message about a
      // missing panel.
      if (!menu && o.get_component<MainMenu_ZR61>()) menu = &o;
      if (o.get_component<PPSCRIPT>()) panels.push_back(&o);
    });
  if (!menu) return {};
  std::vector<std::string> errors;
  if (panels.empty())
    errors.push_back("object '" + menu->path() + "': the main menu's scene holds no PPSCRIPT consent panel");
  for (const lp::GameObject* panel : panels) {
    // Each panel gets at most one line: one that is switched off is not checked for its button as
    // well.
    if (!panel->active_self())
      errors.push_back("object '" + panel->path() + "': the PPSCRIPT consent panel is switched off");
    else if (!agree_is_bound(*panel))
      errors.push_back("object '" + panel->path() + "': no button on the consent panel is bound to PPSCRIPT.AGREE");
  }
  return errors;
}

void register_consent(lp::Registry& registry) {
  registry.add<PPSCRIPT>("PPSCRIPT")
      .method("AGREE", &PPSCRIPT::AGREE)
      .method("PrivacyPolicy", &PPSCRIPT::PrivacyPolicy);
}

}  // namespace liftpark
