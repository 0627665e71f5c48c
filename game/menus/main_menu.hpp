#pragma once
// The main menu: Play (on to mission selection), share, rate, more games, privacy policy and the exit
// dialog, which the Escape key opens too. It places its banners through the screen ad facade and sends the
// "MainMenu" analytics event when it starts.

#include <string>
#include <string_view>

#include "engine/core/behaviour.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/object.hpp"

namespace lp {
struct Registry;
}

namespace liftpark {

class MainMenu_ZR61 : public lp::Behaviour {
 public:
  /** The app's package identifier as last read from the stored settings; "" at process start. */
  static std::string BundleIdentifier;

  lp::Ref<lp::GameObject> dialogexit;
  lp::Ref<lp::GameObject> play, moreapps, feedback, exitbt, miniadicon, privacypolicy, share;
  /** Clip name, played once on the menu's own audio source for button presses and the Escape key. */
  std::string buttonSound;

  void on_create() override;
  void on_start() override;
  void on_update() override;

  void Play();
  void shareText();
  void FeedBack();
  void MoreApps();
  void PrivacyPolicy();
  void Exit();
  void ButtonYes();
  void ButtonNo();
  /** The main menu grants no reward. */
  void WatchVideo_getaReward() {}

 private:
  void open_exit_dialog();
  void read_bundle_identifier();
};

/** The share intent as the menu last built it, and how many it has sent this run: what the phone's share
 *  sheet would receive. */
struct ShareIntent : lp::Behaviour {
  static int count;
  static std::string className, action, type, subject, text, title;
};

/** The rate link: the store app's details page of `id`. */
std::string rate_link(std::string_view id);
/** The share text for package `id`: the store's web page of it between a greeting and blank lines. */
std::string share_text(std::string_view id);

/** Opens `link`, stored under `key` (or built from it), through the platform's link opener. */
void open_menu_link(std::string_view key, const std::string& link);

void register_main_menu(lp::Registry& registry);

}  // namespace liftpark
