#include "app/ad_commands.hpp"

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/automation.hpp"
#include "engine/core/engine.hpp"
#include "engine/platform/service_trace.hpp"
#include "services/ads/stand_in_ads.hpp"

namespace liftpark_app {

namespace {

using liftpark::services::AdAnchor;
using liftpark::services::AdCallbacks;
using liftpark::services::AdPlacement;
using liftpark::services::BannerSize;
using liftpark::services::BannerView;
using liftpark::services::FullScreenAd;
using liftpark::services::ShowCompletion;
using liftpark::services::StandInPrimaryAds;
using liftpark::services::StandInVideoAds;
using Words = std::vector<std::string>;

// Each command's words are read by one function, at parse time with no stand-in (only checked) and when the
// line runs with the run's stand-in (carried out), so the two can never disagree.

bool fill_word(const std::string& word) {
  // Every other word is refused here, so the comparison below can treat "not ok" as "fail". Case
  // counts: "OK" throws.
  if (word != "ok" && word != "fail") throw ScriptSyntaxError("'" + word + "' is not ok or fail");
  return word == "ok";
}

// Zero is accepted. Refusing negatives also leaves -1 free for `video length hold`, which passes
// it on as a marker.
double seconds_word(const std::string& word) {
  const double s = check_number(word);
  if (s < 0) throw ScriptSyntaxError("'" + word + "' is not a time of 0 s or more");
  return s;
}

// Shown when the first word is unknown or the word count fits no form at all; once the form is
// known, the narrower usage text of that branch is shown instead.
constexpr const char* k_ads_usage =
    "ads latency S [banner|inter] | ads fill ok|fail [id ID | pos P [INDEX] | inter SET | next N banner|inter] | "
    "ads close | ads callbacks main|worker | ads init | ads request banner P INDEX ID [SIZE [ANCHOR]] | ads request "
    "inter SET "
    "ID | ads show|hide banner P INDEX | ads show inter SET";

/** What a script asked of the network in the game's place, held as the game would hold it: a new request of
 *  the same place lets go of the old one. */
struct ScriptAds {
  // Keyed by position name and index together, so index 0 of two positions are two views, and show
  // or hide must name the same pair as the request.
  std::map<std::pair<std::string, int>, std::shared_ptr<BannerView>> banners;
  std::map<int, std::shared_ptr<FullScreenAd>> inters;
};

// Matches against the names the ads service itself gives its sizes. A size added to the service is
// accepted here only once it joins this list, and the message spells the choices out by hand, so
// it has to follow.
BannerSize size_word(const std::string& word) {
  for (BannerSize s : {BannerSize::Banner, BannerSize::FullBanner, BannerSize::MediumRectangle, BannerSize::Smart})
    if (word == liftpark::services::banner_size_name(s)) return s;
  throw ScriptSyntaxError("'" + word + "' is not 320x50, 468x60, 300x250 or smart");
}

// The name is compared as one word, so an anchor containing a space, such as "top left", must
// arrive as a single element of the word list. The message lists the choices separately from the
// loop; change both together.
AdAnchor anchor_word(const std::string& word) {
  for (AdAnchor x : {AdAnchor::Top, AdAnchor::Bottom, AdAnchor::TopLeft, AdAnchor::TopRight, AdAnchor::BottomLeft,
                     AdAnchor::BottomRight})
    if (word == liftpark::services::ad_anchor_name(x)) return x;
  throw ScriptSyntaxError("'" + word +
                          "' is not top, bottom, \"top left\", \"top right\", \"bottom left\" or \"bottom right\"");
}

/** `ads request ...`, `ads show ...` and `ads hide ...`: the game's calls, made by the script. */
void script_calls(const Words& a, StandInPrimaryAds* ads, ScriptAds* held) {
  // `ads` and `held` must be both null or both set, because only `ads` is tested before `held` is
  // used. `a[0]` is request, show or hide; `ads_words` sends nothing else here.
  const std::string& what = a[0];
  // This wide range covers all the forms and has to come before `a[1]` and `a[2]` are read; each
  // branch then checks its own exact count.
  check_args(a, 3, 7, k_ads_usage);
  const bool banner = a[1] == "banner";
  if (!banner && a[1] != "inter") throw ScriptSyntaxError("'" + a[1] + "' is not banner or inter");
  if (what == "request" && banner) {
    check_args(a, 5, 7, "ads request banner P INDEX ID [SIZE [ANCHOR]]");
    const int index = check_int(a[3]);
    // The optional words are positional: 5 words give the Banner size at the top, 6 read a size, 7
    // read a size and an anchor. An anchor can't be given without a size before it.
    const BannerSize size = a.size() > 5 ? size_word(a[5]) : BannerSize::Banner;
    const AdAnchor anchor = a.size() > 6 ? anchor_word(a[6]) : AdAnchor::Top;
    if (!ads) return;
    // A first request creates the entry. On a repeated one the new view is made before the
    // assignment drops this map's hold on the old one, so the two overlap briefly.
    auto& view = held->banners[{a[2], index}];
    view = ads->make_banner(a[4], size, anchor, AdPlacement{a[2], index});
    view->load({});
  } else if (what == "request") {
    check_args(a, 4, 4, "ads request inter SET ID");
    const int set = check_int(a[2]);
    if (!ads) return;
    auto& ad = held->inters[set];
    // Interstitials have no position name of their own, so the placement carries the fixed name
    // "Interstitial" with the set number as its index.
    ad = ads->make_interstitial(a[3], AdPlacement{"Interstitial", set});
    ad->load({});
  } else if (banner) {
    check_args(a, 4, 4, "ads show|hide banner P INDEX");
    const int index = check_int(a[3]);
    if (!ads) return;
    // Uses find, not the index operator, which would insert a null view for a place that was never
    // requested. Whether a request was made is known only while the script runs, hence
    // ScriptFailure.
    const auto it = held->banners.find({a[2], index});
    if (it == held->banners.end()) throw ScriptFailure("the script has asked for no view " + a[3] + " of " + a[2]);
    // `what` can only be show or hide at this point, as request was handled above, so the else
    // means hide.
    if (what == "show")
      it->second->show();
    else
      it->second->hide();
  } else {
    check_args(a, 3, 3, "ads show inter SET");
    // `ads hide inter SET` has the right number of words and reaches this branch, so the verb
    // needs its own refusal.
    if (what != "show") throw ScriptSyntaxError("an interstitial is shown, never hidden");
    const int set = check_int(a[2]);
    if (!ads) return;
    const auto it = held->inters.find(set);
    if (it == held->inters.end()) throw ScriptFailure("the script has asked for no interstitial of set " + a[2]);
    it->second->show();
  }
}

// With `ads` null a line is checked in full and nothing is changed. Keep each word's check ahead
// of the test for `ads`, or a mistake would show up only when the line runs.
void ads_words(const Words& a, StandInPrimaryAds* ads, ScriptAds* held) {
  check_args(a, 1, 7, k_ads_usage);
  const std::string& what = a[0];
  if (what == "request" || what == "show" || what == "hide") {
    script_calls(a, ads, held);
  } else if (what == "init") {
    check_args(a, 1, 1, "ads init");
    if (ads) ads->init({});
  } else if (what == "latency") {
    check_args(a, 2, 3, "ads latency S [banner|inter]");
    const double s = seconds_word(a[1]);
    const std::string kind = a.size() > 2 ? a[2] : "";
    if (!kind.empty() && kind != "banner" && kind != "inter")
      throw ScriptSyntaxError("'" + kind + "' is not banner or inter");
    if (!ads) return;
    // The tests are crossed so that a missing kind sets both: "ads latency 2" passes both
    // conditions, while "ads latency 2 banner" passes the first and fails the second.
    if (kind != "inter") ads->set_banner_latency(s);
    if (kind != "banner") ads->set_interstitial_latency(s);
  } else if (what == "fill") {
    check_args(a, 2, 5, "ads fill ok|fail [id ID | pos P [INDEX] | inter SET | next N banner|inter]");
    const bool ok = fill_word(a[1]);
    if (a.size() == 2) {
      if (ads) ads->set_default_fill(ok);
      return;
    }
    const std::string& by = a[2];
    if (by == "id") {
      check_args(a, 4, 4, "ads fill ok|fail id ID");
      if (ads) ads->fill_id(a[3], ok);
    } else if (by == "pos") {
      check_args(a, 4, 5, "ads fill ok|fail pos P [INDEX]");
      // Stays empty when no INDEX is given, which keeps "whole position" distinct from index 0.
      std::optional<int> index;
      if (a.size() == 5) index = check_int(a[4]);
      if (ads) ads->fill_position(a[3], index, ok);
    } else if (by == "inter") {
      check_args(a, 4, 4, "ads fill ok|fail inter SET");
      const int set = check_int(a[3]);
      if (ads) ads->fill_interstitial_set(set, ok);
    } else if (by == "next") {
      check_args(a, 5, 5, "ads fill ok|fail next N banner|inter");
      const int n = check_int(a[3]);
      if (n < 1) throw ScriptSyntaxError("'" + a[3] + "' is not a count of 1 or more");
      if (a[4] != "banner" && a[4] != "inter") throw ScriptSyntaxError("'" + a[4] + "' is not banner or inter");
      if (ads) ads->fill_next(n, a[4] == "banner", ok);
    } else {
      throw ScriptSyntaxError("'" + by + "' is not id, pos, inter or next");
    }
  } else if (what == "close") {
    check_args(a, 1, 1, "ads close");
    // The null test comes first, so at parse time nothing is closed and the line can't fail for
    // want of an ad on screen.
    if (ads && !ads->close_full_screen()) throw ScriptFailure("no interstitial or rewarded ad is on screen");
  } else if (what == "callbacks") {
    check_args(a, 2, 2, "ads callbacks main|worker");
    if (a[1] != "main" && a[1] != "worker") throw ScriptSyntaxError("'" + a[1] + "' is not main or worker");
    if (ads) ads->set_callbacks(a[1] == "main" ? AdCallbacks::Main : AdCallbacks::Worker);
  } else {
    throw ScriptSyntaxError(std::string("usage: ") + k_ads_usage);
  }
}

constexpr const char* k_video_usage =
    "video init ok|fail ERROR \"MSG\" | video latency S | video load PLACEMENT ok|fail ERROR \"MSG\" | "
    "video default ok|fail | video length S|hold | video click | video complete [COMPLETED|SKIPPED] | video skip | "
    "video showfail ERROR | video request init GAMEID | video request load|show PLACEMENT";

/** ok, or fail ERROR "MSG" from word `at` on. */
void check_outcome(const Words& a, std::size_t at, const char* usage) {
  // `a[at]` must exist, so callers check the minimum count first. "video init ok" has `at` 1 and
  // needs exactly 2 words; "video init fail E M" needs 4. For load `at` is 2, giving 3 or 5.
  if (fill_word(a[at]))
    check_args(a, at + 1, at + 1, usage);
  else
    check_args(a, at + 3, at + 3, usage);
}

// Works like `ads_words`, with null for checking alone. The upper limit of 5 comes from the
// longest form, `video load PLACEMENT fail ERROR "MSG"`.
void video_words(const Words& a, StandInVideoAds* video) {
  check_args(a, 1, 5, k_video_usage);
  const std::string& what = a[0];
  if (what == "request") {
    // The video client's calls, made by the script; what the listeners hear is in the trace.
    check_args(a, 3, 3, "video request init GAMEID | video request load|show PLACEMENT");
    if (a[1] != "init" && a[1] != "load" && a[1] != "show")
      throw ScriptSyntaxError("'" + a[1] + "' is not init, load or show");
    if (!video) return;
    if (a[1] == "init")
      video->initialize(a[2], true, {});
    else if (a[1] == "load")
      video->load(a[2], {});
    else
      video->show(a[2], {});
  } else if (what == "init") {
    check_args(a, 2, 4, "video init ok|fail ERROR \"MSG\"");
    // The range above would let 3 words through, a fail with an error but no message; this narrows
    // it to 2 or 4. The error and message passed on are therefore empty exactly when the outcome
    // is ok.
    check_outcome(a, 1, "video init ok|fail ERROR \"MSG\"");
    if (video) video->set_init_outcome(a[1] == "ok", a.size() > 2 ? a[2] : "", a.size() > 3 ? a[3] : "");
  } else if (what == "latency") {
    check_args(a, 2, 2, "video latency S");
    const double sec = seconds_word(a[1]);
    if (!video) return;
    // One word sets both delays; unlike `ads latency`, there is no way to set them apart from a
    // script.
    video->set_init_latency(sec);
    video->set_load_latency(sec);
  } else if (what == "load") {
    check_args(a, 3, 5, "video load PLACEMENT ok|fail ERROR \"MSG\"");
    check_outcome(a, 2, "video load PLACEMENT ok|fail ERROR \"MSG\"");
    if (video) video->queue_load(a[1], a[2] == "ok", a.size() > 3 ? a[3] : "", a.size() > 4 ? a[4] : "");
  } else if (what == "default") {
    check_args(a, 2, 2, "video default ok|fail");
    const bool ok = fill_word(a[1]);
    if (video) video->set_default_fill(ok);
  } else if (what == "length") {
    check_args(a, 2, 2, "video length S|hold");
    // -1 stands for hold and can't clash with a typed length, since `seconds_word` refuses
    // anything below 0.
    const double sec = a[1] == "hold" ? -1 : seconds_word(a[1]);
    if (video) video->set_length(sec);
  } else if (what == "click") {
    check_args(a, 1, 1, "video click");
    if (video && !video->click()) throw ScriptFailure("no video has started");
  } else if (what == "complete" || what == "skip") {
    // Skip takes no further word, so the two-word case below can only be complete. "video
    // complete" ends as Completed, while "video complete SKIPPED" and "video skip" both end as
    // Skipped.
    check_args(a, 1, what == "skip" ? 1 : 2, "video complete [COMPLETED|SKIPPED] | video skip");
    ShowCompletion state = what == "skip" ? ShowCompletion::Skipped : ShowCompletion::Completed;
    if (a.size() == 2) {
      if (a[1] != "COMPLETED" && a[1] != "SKIPPED")
        throw ScriptSyntaxError("'" + a[1] + "' is not COMPLETED or SKIPPED");
      if (a[1] == "SKIPPED") state = ShowCompletion::Skipped;
    }
    if (video && !video->complete(state)) throw ScriptFailure("no video is on screen");
  } else if (what == "showfail") {
    check_args(a, 2, 2, "video showfail ERROR");
    if (video) video->fail_next_show(a[1]);
  } else {
    throw ScriptSyntaxError(std::string("usage: ") + k_video_usage);
  }
}

StandInPrimaryAds& primary(Automation& s) {
  StandInPrimaryAds* ads = liftpark::services::stand_in_primary(s.engine());
  if (!ads) throw ScriptFailure("this run has no primary ad network stand-in");
  return *ads;
}

StandInVideoAds& video(Automation& s) {
  StandInVideoAds* v = liftpark::services::stand_in_video(s.engine());
  if (!v) throw ScriptFailure("this run has no video ad network stand-in");
  return *v;
}

std::string flag(bool on) { return on ? "true" : "false"; }

// For query arguments, which are read when the query runs; a bad number is therefore a
// ScriptFailure.
int whole_arg(const std::string& word) {
  const std::optional<int> n = parse_int(word);
  if (!n) throw ScriptFailure("'" + word + "' is not a whole number");
  return *n;
}

/** The trace since the last `trace mark`: entries with a sequence number above `mark`. */
std::vector<lp::ServiceTrace::Entry> traced_since(Automation& s, std::size_t mark) {
  // Erasing works on this local list and leaves the trace itself as it was. The marked entry is
  // left out too: with a mark of 12, the first entry kept is 13.
  std::vector<lp::ServiceTrace::Entry> all = s.engine().platform().trace().entries();
  std::erase_if(all, [mark](const lp::ServiceTrace::Entry& e) { return e.seq <= mark; });
  return all;
}

// Joins entries as "kind detail; kind detail", without a trailing space where the detail is empty.
// No entries give an empty string.
std::string listed(const std::vector<lp::ServiceTrace::Entry>& entries) {
  std::string text;
  for (const auto& e : entries) {
    if (!text.empty()) text += "; ";
    text += e.detail.empty() ? e.kind : e.kind + " " + e.detail;
  }
  return text;
}

// The lambdas outlive this function, so the mark is on the heap and each of them shares ownership.
// It starts at 0, so before the first `trace mark` the queries cover entries numbered from 1.
void add_trace_words(Automation& automation) {
  // What `trace mark` set: the sequence number of the newest entry then. Shared by the queries below.
  auto mark = std::make_shared<std::size_t>(0);
  automation.add_command(
      "trace",
      [](const Words& a) {
        check_args(a, 1, 1, "trace mark");
        if (a[0] != "mark") throw ScriptSyntaxError("'" + a[0] + "' is not mark");
      },
      [mark](Automation& s, const Words&) {
        // Takes the last entry as the newest, which relies on the trace listing its entries in
        // rising sequence order. An empty trace puts the mark back to 0.
        const auto all = s.engine().platform().trace().entries();
        *mark = all.empty() ? 0 : all.back().seq;
      });
  automation.add_query("trace count", 1, [mark](Automation& s, const Words& a) {
    const auto entries = traced_since(s, *mark);
    return std::to_string(std::count_if(entries.begin(), entries.end(), [&](const auto& e) { return e.kind == a[0]; }));
  });
  // The detail must match in full, not just at its start.
  automation.add_query("trace count detail", 2, [mark](Automation& s, const Words& a) {
    const auto entries = traced_since(s, *mark);
    return std::to_string(std::count_if(entries.begin(), entries.end(),
                                        [&](const auto& e) { return e.kind == a[0] && e.detail == a[1]; }));
  });
  automation.add_query("trace last", 1, [mark](Automation& s, const Words& a) {
    const auto entries = traced_since(s, *mark);
    // Walks backwards so the newest match wins.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
      if (it->kind == a[0]) return it->detail;
    // Failing, instead of answering with empty text, keeps "no such entry" apart from an entry
    // whose detail is empty.
    throw ScriptFailure("nothing of kind '" + a[0] + "' is in the trace since the mark");
  });
  automation.add_query("trace list", 0, [mark](Automation& s, const Words&) { return listed(traced_since(s, *mark)); });
  automation.add_query("trace list kind", 1, [mark](Automation& s, const Words& a) {
    auto entries = traced_since(s, *mark);
    std::erase_if(entries, [&](const auto& e) { return e.kind != a[0]; });
    return listed(entries);
  });
}

}  // namespace

void add_ad_commands(Automation& automation) {
  // `held` is created once, at registration, and lives as long as the runner does; that is what
  // lets an `ads show` line find what an earlier `ads request` line made.
  automation.add_command(
      "ads", [](const Words& a) { ads_words(a, nullptr, nullptr); },
      [held = std::make_shared<ScriptAds>()](Automation& s, const Words& a) { ads_words(a, &primary(s), held.get()); });
  automation.add_command(
      "video", [](const Words& a) { video_words(a, nullptr); },
      [](Automation& s, const Words& a) { video_words(a, &video(s)); });
  automation.add_command(
      "network",
      [](const Words& a) {
        check_args(a, 1, 1, "network on|off");
        if (a[0] != "on" && a[0] != "off") throw ScriptSyntaxError("'" + a[0] + "' is not on or off");
      },
      [](Automation& s, const Words& a) { s.engine().platform().set_online(a[0] == "on"); });
  automation.add_query("network", 0, [](Automation& s, const Words&) {
    return std::string(s.engine().platform().online() ? "on" : "off");
  });

  automation.add_query("ad view", 3, [](Automation& s, const Words& a) {
    const StandInPrimaryAds::ViewState v = primary(s).view(a[0], whole_arg(a[1]));
    // Must come before the test below, so that a script can ask about a missing view and get
    // "false"; the other properties fail the line when there is no view.
    if (a[2] == "exists") return flag(v.exists);
    if (!v.exists) throw ScriptFailure(fmt::format("no view {} of {} exists", a[1], a[0]));
    if (a[2] == "visible") return flag(v.visible);
    if (a[2] == "loaded") return flag(v.loaded);
    if (a[2] == "id") return v.id;
    throw ScriptFailure("'" + a[2] + "' is not exists, visible, loaded or id");
  });
  automation.add_query("ad visible", 1,
                       [](Automation& s, const Words& a) { return std::to_string(primary(s).visible_count(a[0])); });
  // Has no `exists` property, unlike `ad view`: asking about a set without an interstitial fails
  // the line.
  automation.add_query("ad inter", 2, [](Automation& s, const Words& a) {
    const auto ad = primary(s).interstitial(whole_arg(a[0]));
    if (!ad) throw ScriptFailure("no interstitial of set " + a[0] + " exists");
    if (a[1] == "loaded") return flag(ad->loaded);
    if (a[1] == "id") return ad->id;
    throw ScriptFailure("'" + a[1] + "' is not loaded or id");
  });
  automation.add_query("ad fullscreen", 0,
                       [](Automation& s, const Words&) { return liftpark::services::full_screen_name(s.engine()); });
  automation.add_query("ad count", 2, [](Automation& s, const Words& a) {
    if (a[0] == "request") return std::to_string(primary(s).request_count(a[1]));
    if (a[0] == "show") return std::to_string(primary(s).show_count(a[1]));
    throw ScriptFailure("'" + a[0] + "' is not request or show");
  });
  automation.add_query("ad live inter", 0,
                       [](Automation& s, const Words&) { return std::to_string(primary(s).live_interstitials()); });

  automation.add_query("video initialised", 0,
                       [](Automation& s, const Words&) { return flag(video(s).is_initialized()); });
  automation.add_query("video inits", 0,
                       [](Automation& s, const Words&) { return std::to_string(video(s).init_count()); });
  automation.add_query("video gameid", 0, [](Automation& s, const Words&) { return video(s).game_id(); });
  automation.add_query("video testmode", 0, [](Automation& s, const Words&) { return flag(video(s).test_mode()); });
  automation.add_query("video loads", 1,
                       [](Automation& s, const Words& a) { return std::to_string(video(s).load_count(a[0])); });
  // An empty placement is turned into "none", which gives scripts a visible word to compare with.
  automation.add_query("video showing", 0, [](Automation& s, const Words&) {
    const std::string p = video(s).showing();
    return p.empty() ? std::string("none") : p;
  });

  add_trace_words(automation);
}

}  // namespace liftpark_app
