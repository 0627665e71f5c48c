/*
 * Runs the main menu: the engine's hooks set up banners, analytics and the Escape key, and the
 * public handlers, bound by name in register_main_menu, switch objects on and off or pass links,
 * share text and the quit request to the platform. BundleIdentifier and the ShareIntent fields are
 * static, so they outlive a single menu instance. The share and rate handlers read the identifier
 * from settings again just before they build text from it. The Exit button and the Escape key meet
 * in open_exit_dialog.
 */
#include "game/menus/main_menu.hpp"

#include <optional>
#include <utility>

#include <fmt/format.h>

#include "engine/core/engine.hpp"
#include "engine/core/input.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/core/settings.hpp"
#include "engine/platform/log.hpp"
#include "game/ads/screen_ads.hpp"
#include "game/menus/selection_entries.hpp"
#include "game/state/stored_keys.hpp"
#include "services/analytics/analytics.hpp"

namespace liftpark {

std::string MainMenu_ZR61::BundleIdentifier;

int ShareIntent::count = 0;
std::string ShareIntent::className, ShareIntent::action, ShareIntent::type, ShareIntent::subject, ShareIntent::text,
    ShareIntent::title;

namespace {

constexpr std::string_view k_rate_scheme = "market://details?id=";

// A reference that is not set is passed over, so an object registered without required(), such as
// miniadicon, may be left out of the scene.
void show(const lp::Ref<lp::GameObject>& object, bool on) {
  if (object) object->set_active(on);
}

}  // namespace

std::string rate_link(std::string_view id) { return fmt::format("{}{}", k_rate_scheme, id); }

std::string share_text(std::string_view id) {
  return fmt::format("{}{}{}", "\nMy Friend Play this Game\n\n", lp::engine().platform().store_page(id), " \n\n");
}

// The order of the arguments turns round here: this function takes the key first, open_link takes
// the link first.
void open_menu_link(std::string_view key, const std::string& link) { lp::engine().platform().open_link(link, key); }

// ---- hooks ----

void MainMenu_ZR61::on_create() { ScreenAds::showBanner(); }

void MainMenu_ZR61::on_start() {
  ScreenAds::hideBanner2();
  ScreenAds::showBanner();
  ScreenAds::hideBigBanner();
  services::Analytics::current().log_event("MainMenu", "MainMenu", "1");
  // Reading the identifier this early gives later reads a value to keep if one of them fails.
  read_bundle_identifier();
}

void MainMenu_ZR61::on_update() {
  // Every platform, on the key going down.
  if (!lp::engine().input().key_down(lp::Key::Escape)) return;
  play_screen_click(*this, buttonSound);
  // An id that is not set logs as empty text. The id is only logged; no ad is requested on this
  // path.
  lp::log::info("exit ad id:{}", ScreenAds::_interstitialOnExit.value_or(""));
  open_exit_dialog();
}

// ---- buttons ----

void MainMenu_ZR61::Play() {
  ScreenAds::showBanner();
  // The loop runs over pointers to the fields because an initializer list copies its elements, and
  // this way no reference object is copied.
  for (const auto* object : {&privacypolicy, &play, &feedback, &moreapps, &exitbt, &share}) show(*object, false);
  // Loads the scene one place further on in the build order. The main menu is at index 1, so
  // mission selection has to stay at index 2; its back button relies on the same neighbourhood
  // with a step of -1.
  lp::engine().scenes().load_relative(1);
}

void MainMenu_ZR61::shareText() {
  // Has to come before share_text below, which builds the store page address from
  // BundleIdentifier.
  read_bundle_identifier();
  // What the phone's send intent carries, piece by piece, through its chooser titled "Share Via".
  ShareIntent::className = "android.content.Intent";
  ShareIntent::action = "android.intent.action.SEND";
  ShareIntent::type = "text/plain";
  ShareIntent::subject = "Enjoy this new game";
  ShareIntent::text = share_text(BundleIdentifier);
  ShareIntent::title = "Share Via";
  // The count adds up over the whole run, while the other fields are overwritten by each share and
  // describe the latest one alone.
  ++ShareIntent::count;
  lp::engine().platform().trace().add("share", ShareIntent::action + " " + ShareIntent::title);
  lp::log::info("share: {} '{}' via '{}'", ShareIntent::action, ShareIntent::subject, ShareIntent::title);
  // The desktop's share sheet: the text goes to the clipboard, and the screen says so.
  lp::engine().platform().copy_to_clipboard(ShareIntent::text, "Share text copied to the clipboard");
}

void MainMenu_ZR61::FeedBack() {
  read_bundle_identifier();
  play_screen_click(*this, buttonSound);
  // The rate link is not stored anywhere itself, so it goes out under the key of the setting it is
  // built from.
  open_menu_link(keys::BundleIdentifier, rate_link(BundleIdentifier));
}

void MainMenu_ZR61::MoreApps() {
  play_screen_click(*this, buttonSound);
  // With nothing stored under the key the link is "", and it is passed on like any other.
  open_menu_link(keys::MoreApps, lp::engine().settings().get_string(keys::MoreApps, ""));
}

void MainMenu_ZR61::PrivacyPolicy() {
  play_screen_click(*this, buttonSound);
  open_menu_link(keys::PrivacyPolicy, lp::engine().settings().get_string(keys::PrivacyPolicy, ""));
}

void MainMenu_ZR61::Exit() {
  lp::log::info("SBB exit");
  play_screen_click(*this, buttonSound);
  open_exit_dialog();
}

void MainMenu_ZR61::ButtonYes() {
  play_screen_click(*this, buttonSound);
  lp::engine().platform().request_quit();
}

void MainMenu_ZR61::ButtonNo() {
  lp::log::info("HBB exit");
  play_screen_click(*this, buttonSound);
  lp::log::info("quit");
  show(dialogexit, false);
  show(play, true);
  show(moreapps, true);
  show(feedback, false);
  show(exitbt, true);
  show(miniadicon, false);
}

// ---- helpers ----

void MainMenu_ZR61::open_exit_dialog() {
  // Sets fixed states instead of toggling, so pressing Escape while the dialog is up leaves it
  // open. privacypolicy and share are not touched and keep the state they had.
  show(dialogexit, true);
  for (const auto* object : {&play, &moreapps, &feedback, &exitbt, &miniadicon}) show(*object, false);
}

void MainMenu_ZR61::read_bundle_identifier() {
  // A key never written reads as ""; one the store cannot give as a string (stored with another type) is a
  // failed read, and the identifier keeps its value.
  const lp::Settings& settings = lp::engine().settings();
  // Separates a missing key from a failed read: the first clears a value left by an earlier read,
  // the second falls through to the warning and leaves the value alone.
  if (!settings.has_key(keys::BundleIdentifier)) {
    BundleIdentifier.clear();
    return;
  }
  if (std::optional<std::string> stored = settings.try_get_string(keys::BundleIdentifier)) {
    BundleIdentifier = std::move(*stored);
    return;
  }
  lp::log::warn("MainMenu_ZR61: the stored '{}' could not be read; keeping '{}'", keys::BundleIdentifier,
                BundleIdentifier);
}

void register_main_menu(lp::Registry& registry) {
  // The strings are the names that bindings are matched by, as the scene checks do for buttons, so
  // renaming one also means changing the scenes that use it. Each required() belongs to the field
  // just before it.
  registry.add<MainMenu_ZR61>("MainMenu_ZR61")
      .static_field("BundleIdentifier", &MainMenu_ZR61::BundleIdentifier)
      .field("dialogexit", &MainMenu_ZR61::dialogexit)
      .required()
      .field("play", &MainMenu_ZR61::play)
      .required()
      .field("moreapps", &MainMenu_ZR61::moreapps)
      .required()
      .field("feedback", &MainMenu_ZR61::feedback)
      .required()
      .field("exitbt", &MainMenu_ZR61::exitbt)
      .required()
      .field("miniadicon", &MainMenu_ZR61::miniadicon)
      .field("privacypolicy", &MainMenu_ZR61::privacypolicy)
      .required()
      .field("share", &MainMenu_ZR61::share)
      .required()
      .field("buttonSound", &MainMenu_ZR61::buttonSound)
      .method("Play", &MainMenu_ZR61::Play)
      .method("shareText", &MainMenu_ZR61::shareText)
      .method("FeedBack", &MainMenu_ZR61::FeedBack)
      .method("MoreApps", &MainMenu_ZR61::MoreApps)
      .method("PrivacyPolicy", &MainMenu_ZR61::PrivacyPolicy)
      .method("Exit", &MainMenu_ZR61::Exit)
      .method("ButtonYes", &MainMenu_ZR61::ButtonYes)
      .method("ButtonNo", &MainMenu_ZR61::ButtonNo)
      .method("WatchVideo_getaReward", &MainMenu_ZR61::WatchVideo_getaReward);
  registry.add<ShareIntent>("ShareIntent")
      .static_field("count", &ShareIntent::count)
      .static_field("className", &ShareIntent::className)
      .static_field("action", &ShareIntent::action)
      .static_field("type", &ShareIntent::type)
      .static_field("subject", &ShareIntent::subject)
      .static_field("text", &ShareIntent::text)
      .static_field("title", &ShareIntent::title);
}

}  // namespace liftpark
