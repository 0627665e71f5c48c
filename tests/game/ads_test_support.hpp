#pragma once
// What the ad manager's tests share: a primary ad network and a remote settings client of the tests' own,
// whose loads and answers the test completes by hand; a video ad client that records what it is asked; a
// settings backing that records the order of writes; and a fixture that builds the manager with its scene
// values set before it is created, as a scene file would.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/core/settings.hpp"
#include "engine/platform/log.hpp"
#include "game/ads/ads_script.hpp"
#include "game/ads/video_ad_load.hpp"
#include "services/ads/primary_ads.hpp"
#include "services/remote_config/remote_config.hpp"
#include "tests/game/game_test_support.hpp"

namespace liftpark::test {

using services::AdAnchor;
using services::BannerSize;

class FakeView final : public services::BannerView {
 public:
  FakeView(std::string id, BannerSize size, AdAnchor anchor, services::AdPlacement placement)
      : size(size), anchor(anchor), placement(std::move(placement)), m_id(std::move(id)) {}
  void on_loaded(std::function<void()> handler) override { m_handler = std::move(handler); }
  void load(const services::AdRequest&) override { ++loads; }
  void show() override { m_visible = true; }
  void hide() override { m_visible = false; }
  bool visible() const override { return m_visible; }
  bool loaded() const override { return m_loaded; }
  const std::string& ad_unit_id() const override { return m_id; }
  /** The network reports the load done: the view's handler hears it, on the calling thread. */
  void finish_load() {
    m_loaded = true;
    if (m_handler) m_handler();
  }

  const BannerSize size;
  const AdAnchor anchor;
  const services::AdPlacement placement;
  int loads = 0;

 private:
  std::string m_id;
  std::function<void()> m_handler;
  bool m_visible = false;
  bool m_loaded = false;
};

class FakeFullScreen final : public services::FullScreenAd {
 public:
  FakeFullScreen(std::string id, services::AdPlacement placement, std::shared_ptr<int> live,
                 std::function<void(std::shared_ptr<FakeFullScreen>)> on_show)
      : placement(std::move(placement)), m_id(std::move(id)), m_live(std::move(live)), m_on_show(std::move(on_show)) {
    ++*m_live;
  }
  ~FakeFullScreen() override { --*m_live; }
  void load(const services::AdRequest&) override { ++loads; }
  bool is_loaded() const override { return loaded; }
  void show() override;
  void destroy() override { destroyed = true; }
  const std::string& ad_unit_id() const override { return m_id; }

  const services::AdPlacement placement;
  bool loaded = false;
  bool destroyed = false;
  int loads = 0;
  std::weak_ptr<FakeFullScreen> self;

 private:
  std::string m_id;
  std::shared_ptr<int> m_live;
  std::function<void(std::shared_ptr<FakeFullScreen>)> m_on_show;
};

/** A primary network that makes views and ads and loads nothing by itself. Each view it makes is logged as
 *  "made POSITION INDEX", so the manager's log lines can be checked against the view they follow. It keeps
 *  the full-window ad on screen alive until `close()`, as a network must. */
class FakePrimaryAds final : public services::PrimaryAds {
 public:
  explicit FakePrimaryAds(lp::Engine&) {}
  void init(std::function<void()>) override { ++inits; }
  std::shared_ptr<services::BannerView> make_banner(std::string id, BannerSize size, AdAnchor anchor,
                                                    services::AdPlacement placement) override {
    lp::log::info("made {} {}", placement.position, placement.index);
    auto view = std::make_shared<FakeView>(std::move(id), size, anchor, std::move(placement));
    views.push_back(view);
    return view;
  }
  std::shared_ptr<services::FullScreenAd> make_interstitial(std::string id, services::AdPlacement p) override {
    return make_ad(std::move(id), std::move(p), interstitials);
  }
  std::shared_ptr<services::FullScreenAd> make_rewarded(std::string id, services::AdPlacement p) override {
    return make_ad(std::move(id), std::move(p), rewarded);
  }

  /** The views of `position` made last, by index; null where none was made. */
  std::vector<std::shared_ptr<FakeView>> latest(const std::string& position) const {
    std::vector<std::shared_ptr<FakeView>> out;
    for (const auto& weak : views) {
      auto v = weak.lock();
      if (!v || v->placement.position != position) continue;
      if (out.size() <= static_cast<std::size_t>(v->placement.index)) out.resize(v->placement.index + 1);
      out[v->placement.index] = v;
    }
    return out;
  }
  int visible(const std::string& position) const {
    int n = 0;
    for (const auto& v : latest(position)) n += v && v->visible();
    return n;
  }
  /** The interstitial of `set` the manager holds now (the one made last for that set). */
  std::shared_ptr<FakeFullScreen> interstitial(int set) const { return last_of(interstitials, set); }
  std::shared_ptr<FakeFullScreen> rewarded_ad(int set) const { return last_of(rewarded, set); }
  void close() { on_screen.reset(); }

  int inits = 0;
  std::vector<std::weak_ptr<FakeView>> views;
  std::vector<std::weak_ptr<FakeFullScreen>> interstitials;
  std::vector<std::weak_ptr<FakeFullScreen>> rewarded;
  std::shared_ptr<FakeFullScreen> on_screen;
  std::vector<std::string> shown;  // ids of the full-window ads shown, in order
  std::shared_ptr<int> live = std::make_shared<int>(0);

 private:
  std::shared_ptr<FakeFullScreen> make_ad(std::string id, services::AdPlacement p,
                                          std::vector<std::weak_ptr<FakeFullScreen>>& made) {
    auto ad = std::make_shared<FakeFullScreen>(std::move(id), std::move(p), live, [this](auto shown_ad) {
      if (on_screen) return;
      on_screen = shown_ad;
      shown.push_back(shown_ad->ad_unit_id());
    });
    ad->self = ad;
    made.push_back(ad);
    return ad;
  }
  static std::shared_ptr<FakeFullScreen> last_of(const std::vector<std::weak_ptr<FakeFullScreen>>& made, int set) {
    for (auto it = made.rbegin(); it != made.rend(); ++it)
      if (auto ad = it->lock(); ad && ad->placement.index == set) return ad;
    return nullptr;
  }
};

inline void FakeFullScreen::show() {
  if (loaded && !destroyed) m_on_show(self.lock());
}

/** A remote settings client whose start and fetch the test answers, or never answers. */
class FakeRemoteConfig final : public services::RemoteConfig {
 public:
  explicit FakeRemoteConfig(lp::Engine&) {}
  void init_services(InitHandler on_done) override {
    ++inits;
    m_init = std::move(on_done);
  }
  void fetch(Handler on_response) override {
    ++fetches;
    m_fetch = std::move(on_response);
  }
  void answer_init(const std::string& error = "") {
    if (auto h = std::exchange(m_init, nullptr)) h(error);
  }
  void answer(services::ConfigOrigin origin, nlohmann::json values = nlohmann::json::object()) {
    if (auto h = std::exchange(m_fetch, nullptr)) h(services::RemoteConfigResponse(origin, std::move(values)));
  }
  bool fetch_pending() const { return static_cast<bool>(m_fetch); }

  int inits = 0;
  int fetches = 0;

 private:
  InitHandler m_init;
  Handler m_fetch;
};

/** A video ad client that records what the ad manager asks of it. */
class RecordingVideoAds final : public VideoAdLoad {
 public:
  void InitializeAds() override { calls.push_back("InitializeAds"); }
  void LoadInerstitialAd(int id) override { calls.push_back(fmt::format("LoadInerstitialAd({})", id)); }
  std::vector<std::string> calls;
};

/** A settings backing that keeps the keys in memory and records the order they are written in; `on_write`
 *  hears each write after it is recorded. */
class RecordingBacking final : public lp::Settings::Backing {
 public:
  explicit RecordingBacking(std::vector<std::string>* order, std::function<void(const std::string&)> on_write = {})
      : m_order(order), m_on_write(std::move(on_write)) {}
  lp::Settings::WriteError save(std::string_view key, const lp::Settings::Value&) override {
    m_order->emplace_back(key);
    if (m_on_write) m_on_write(std::string(key));
    return std::nullopt;
  }
  lp::Settings::WriteError erase(std::string_view) override { return std::nullopt; }
  lp::Settings::WriteError erase_all() override { return std::nullopt; }
  std::filesystem::path file() const override { return {}; }

 private:
  std::vector<std::string>* m_order;
  std::function<void(const std::string&)> m_on_write;
};

/** The scene values of the start-up scene's ad manager, as a test sets them. */
struct SceneIds {
  std::string MainAppId = "app-0", MainBannerId = "banner-0", MainNativeId = "native-0", MainInterstitialID = "inter-0",
              MainRewardedID = "rewarded-0", VideoId = "video-0", MainBannerId01 = "banner-1",
              MainInterstitialID01 = "inter-1", MainRewardedID01 = "rewarded-1", MainBannerId02 = "banner-2",
              MainInterstitialID02 = "inter-2", MainRewardedID02 = "rewarded-2";
};

/** The eleven keys the first run seeds, in the order the manager writes them. */
inline const std::vector<std::string>& seed_keys() {
  static const std::vector<std::string> keys{"MainBannerId",         "MainNativeId",     "MainInterstitialID",
                                             "MainRewardedID",       "VideoId",          "MainBannerId01",
                                             "MainInterstitialID01", "MainRewardedID01", "MainBannerId02",
                                             "MainInterstitialID02", "MainRewardedID02"};
  return keys;
}

/** The run identifiers a scene sets on the ad manager; each seed key has the name of its field. */
struct SceneField {
  const char* name;
  std::string AdsScript::*field;
  std::string SceneIds::*value;
};
inline const std::vector<SceneField>& scene_fields() {
  using A = AdsScript;
  using S = SceneIds;
  static const std::vector<SceneField> fields{
      {"MainAppId", &A::MainAppId, &S::MainAppId},
      {"MainBannerId", &A::MainBannerId, &S::MainBannerId},
      {"MainNativeId", &A::MainNativeId, &S::MainNativeId},
      {"MainInterstitialID", &A::MainInterstitialID, &S::MainInterstitialID},
      {"MainRewardedID", &A::MainRewardedID, &S::MainRewardedID},
      {"VideoId", &A::VideoId, &S::VideoId},
      {"MainBannerId01", &A::MainBannerId01, &S::MainBannerId01},
      {"MainInterstitialID01", &A::MainInterstitialID01, &S::MainInterstitialID01},
      {"MainRewardedID01", &A::MainRewardedID01, &S::MainRewardedID01},
      {"MainBannerId02", &A::MainBannerId02, &S::MainBannerId02},
      {"MainInterstitialID02", &A::MainInterstitialID02, &S::MainInterstitialID02},
      {"MainRewardedID02", &A::MainRewardedID02, &S::MainRewardedID02}};
  return fields;
}

/** The value each seed key gets from `ids`. */
inline std::map<std::string, std::string> seed_values(const SceneIds& ids) {
  std::map<std::string, std::string> out;
  for (const SceneField& f : scene_fields())
    if (std::string_view(f.name) != "MainAppId") out[f.name] = ids.*f.value;
  return out;
}

/** Creates an ad manager on a root object of its own with `ids` set before it is created, so its start-up
 *  sees them as it would see a scene's values. */
inline AdsScript& create_manager(lp::Engine& engine, const SceneIds& ids = {}, std::string name = "AdsManager") {
  lp::GameObject& holder = engine.create_object(std::move(name));
  holder.set_active(false);
  AdsScript& ads = *holder.add_component<AdsScript>();
  for (const SceneField& f : scene_fields()) ads.*f.field = ids.*f.value;
  holder.set_active(true);
  return ads;
}

/** Log lines of this test that are exactly `line`. */
inline std::size_t log_lines_equal(std::string_view line) {
  std::size_t n = 0;
  for (const auto& l : lp::log::lines()) n += l == line;
  return n;
}

}  // namespace liftpark::test
