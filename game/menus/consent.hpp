#pragma once
// The privacy consent panel of the main menu: modal, it stops game time from the moment it starts until the
// player agrees, and asks again whenever its scene loads (nothing is stored).

#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.hpp"

namespace lp {
class GameObject;
struct Registry;
}  // namespace lp

namespace liftpark {

class PPSCRIPT : public lp::Behaviour {
 public:
  /** Sets the time scale to 0. */
  void on_start() override;
  /** Sets the time scale to 1 and hides the panel. */
  void AGREE();
  /** Opens the link stored under "PrivacyPolicy"; no click sound. */
  void PrivacyPolicy();
};

/**
 * The menus' own rule for the built roots of a scene: a scene that holds a main menu (MainMenu_ZR61) holds a
 * PPSCRIPT consent panel, switched on, with a button on it or under it bound to that panel's AGREE, so that
 * every visit to the menu, also one made from a dialog that left the clock at 0, ends with the clock
 * running. One line per fault, naming the object; empty when the scene keeps the rule.
 */
std::vector<std::string> check_consent_panel(const std::vector<std::unique_ptr<lp::GameObject>>& roots);

void register_consent(lp::Registry& registry);

}  // namespace liftpark
