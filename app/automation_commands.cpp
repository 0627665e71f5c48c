// The runner's own commands and queries: scenes, frames and time, input, objects, fields, settings and the log.

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/automation.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/input.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/settings.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/platform/log.hpp"

namespace liftpark_app {

namespace {

// A field value from the text a script gives, read by the field's kind.
lp::Scalar parse_field_value(Automation& a, const lp::FieldInfo& f, const Member& m, const std::string& text) {
  // Ends each message that `bad` or `held` builds, so a script line that fails names both the
  // field and the kind of value it wants.
  const std::string of_field = " (field " + member_text(m) + " is a " + lp::kind_name(f.kind) + ")";
  // Builds the exception without throwing it; the callers write `throw bad(...)`, which also shows
  // the compiler that those branches do not fall through.
  auto bad = [&](const char* what) { return ScriptFailure("'" + text + "' is not " + what + of_field); };
  // A number the field's type cannot hold fails as a wrong value does, naming the field.
  auto held = [&](auto check) {
    try {
      return check(text);
    } catch (const ScriptSyntaxError& e) {
      throw ScriptFailure(e.what() + of_field);
    }
  };
  switch (f.kind) {
    case lp::ValueKind::Bool:
      if (auto b = parse_bool(text)) return *b;
      throw bad("true or false");
    case lp::ValueKind::Int:
      return held(check_int);
    case lp::ValueKind::Float:
      // Two steps for two messages: text that is no number at all is told so here, and a number
      // that a float cannot hold is left to `check_float`.
      if (!parse_number(text)) throw bad("a number");
      return held(check_float);
    case lp::ValueKind::String:
      return text;
    case lp::ValueKind::Vec3: {
      auto n = numbers_of(text);
      if (!n || n->size() != 3) throw bad("\"x y z\"");
      // Called only for what it throws. The numbers are already in `n`, and this keeps one that
      // does not fit from reaching the vector.
      held(check_floats);
      return lp::Vec3((*n)[0], (*n)[1], (*n)[2]);
    }
    case lp::ValueKind::Color: {
      auto n = numbers_of(text);
      if (!n || (n->size() != 3 && n->size() != 4)) throw bad("\"r g b a\"");
      held(check_floats);
      // Alpha is optional and defaults to opaque: "1 0 0" gives {1, 0, 0, 1}, while "1 0 0 0.5"
      // keeps its 0.5.
      return lp::Color{static_cast<float>((*n)[0]), static_cast<float>((*n)[1]), static_cast<float>((*n)[2]),
                       n->size() == 4 ? static_cast<float>((*n)[3]) : 1.0f};
    }
    case lp::ValueKind::Object:
      // The word null is taken before any lookup, so it clears the reference, and an object of
      // that name cannot be assigned through here.
      if (text == "null") return lp::Ref<lp::GameObject>();
      return lp::Ref<lp::GameObject>(&a.object(text));
    case lp::ValueKind::Component: {
      if (text == "null") return lp::Ref<lp::Behaviour>();
      lp::GameObject& o = a.object(text);
      // The field itself chooses which of the object's components fits it. A field without a
      // `pick`, or an object with nothing suitable, ends in the failure below.
      lp::Behaviour* b = f.pick ? f.pick(o) : nullptr;
      if (!b) throw ScriptFailure("'" + text + "' has no component of the kind field " + member_text(m) + " holds");
      return lp::Ref<lp::Behaviour>(b);
    }
    case lp::ValueKind::Event:
      throw ScriptFailure("field " + member_text(m) + " is an event; scripts cannot set it");
  }
  // Reached only by a kind that no case above handles, since each case returns or throws.
  throw bad("a value");
}

// Sets a field, or one element of an array field, by reading the whole value, changing that part
// and writing the whole back. `target` is null for a static field. The write is the last step, so
// a line that fails on its value, its index or the field's shape never gets as far as `set`.
void assign(Automation& a, const lp::FieldInfo& f, lp::Behaviour* target, const Member& m, const std::string& text) {
  lp::Value v = f.get(target);
  // Parsed before the array checks, so when both the value and the index are wrong, the script
  // hears about the value.
  lp::Scalar s = parse_field_value(a, f, m, text);
  if (m.index) {
    if (!f.array) throw ScriptFailure("field " + m.cls + "." + m.name + " is not an array");
    // An index may replace an element or append one, but never leave a gap: with 3 elements, [0]
    // to [2] replace, [3] appends and [4] fails.
    if (*m.index < v.many.size()) {
      v.many[*m.index] = std::move(s);
    } else if (*m.index == v.many.size()) {
      v.many.push_back(std::move(s));
    } else {
      throw ScriptFailure(fmt::format("{}: index {} is past the end (the array has {} elements)", member_text(m),
                                      *m.index, v.many.size()));
    }
  } else {
    // Without this check a plain value would be put in `one`, while an array keeps its elements in
    // `many`.
    if (f.array) throw ScriptFailure("field " + m.cls + "." + m.name + " is an array: set one element with [i]");
    v.one = std::move(s);
  }
  f.set(target, v);
}

// Where `teleport OBJ X Y Z [YAW]` (or `teleport OBJ "x y z" [YAW]`) puts the object; a syntax error when
// the numbers are not that.
struct TeleportTarget {
  // Stays empty when the script gives no yaw, which is not the same as a yaw of 0; the optional is
  // handed on to `lp::teleport` as it is.
  lp::Vec3 position{0};
  std::optional<float> yaw;
};

// Tells the two forms apart by the number of words, object included: 2 or 3 mean a quoted
// position, 4 or 5 mean three separate numbers. Needs at least two words, which the command's
// `check_args` ensures before the call.
TeleportTarget teleport_target(const std::vector<std::string>& a) {
  TeleportTarget to;
  // Index of the word that would be the yaw. `teleport Car "1 2 3" 90` has it at 2, and `teleport
  // Car 1 2 3 90` at 4.
  std::size_t next = 2;
  if (a.size() <= 3) {
    const auto n = numbers_of(a[1]);
    // Also catches the separate form with a number left out: `teleport Car 1 2` has three words,
    // so "1" is read as a whole position and refused.
    if (!n || n->size() != 3) throw ScriptSyntaxError("'" + a[1] + "' is not a position \"x y z\"");
    check_floats(a[1]);
    to.position = lp::Vec3((*n)[0], (*n)[1], (*n)[2]);
  } else {
    to.position = lp::Vec3(check_float(a[1]), check_float(a[2]), check_float(a[3]));
    next = 4;
  }
  if (a.size() > next) to.yaw = check_float(a[next]);
  return to;
}

}  // namespace

// Registers each command as a name, a check and an action. The check looks only at the words and
// throws `ScriptSyntaxError`; the action does the work on the running engine. Actions parse the
// same words again and dereference the results untested, so loosening a check means revisiting its
// action.
void Automation::add_builtin_commands() {
  add_command(
      "load", [](const auto& a) { check_args(a, 1, 1, "load SCENE"); },
      [](Automation& self, const auto& a) { self.do_load(a[0]); });
  add_command(
      "frame",
      [](const auto& a) {
        check_args(a, 0, 1, "frame [N]");
        if (a.empty()) return;
        // Compared as a plain number first, so that a huge count is reported as too many frames
        // and not as something that is no count.
        if (const auto n = parse_number(a[0]); n && *n > k_max_frames)
          throw ScriptSyntaxError(
              fmt::format("{} frames are more than one command runs (at most {})", a[0], k_max_frames));
        // Zero passes and negative counts do not. The action relies on this test when it
        // dereferences `parse_whole`.
        if (!parse_whole(a[0]) || *parse_whole(a[0]) < 0)
          throw ScriptSyntaxError("'" + a[0] + "' is not a frame count");
      },
      [](Automation& self, const auto& a) { self.run_frames(a.empty() ? 1 : *parse_whole(a[0])); });
  add_command(
      "dt",
      [](const auto& a) {
        check_args(a, 1, 1, "dt SECONDS");
        const double dt = check_number(a[0]);
        // Zero is refused along with negative values, because `run` turns seconds into a number of
        // frames by way of this delta.
        if (dt <= 0) throw ScriptSyntaxError("a frame delta must be above 0");
        if (dt > k_max_dt)
          throw ScriptSyntaxError(
              fmt::format("a frame delta of {} s is longer than the longest, {} s", a[0], k_max_dt));
      },
      [](Automation& self, const auto& a) { self.m_delta = *parse_number(a[0]); });
  add_command(
      "run",
      [](const auto& a) {
        check_args(a, 1, 1, "run SECONDS");
        const double seconds = check_number(a[0]);
        if (seconds < 0) throw ScriptSyntaxError("cannot run for negative time");
        // Too long at the longest frame delta, it is too long at any: refused before the script runs.
        if (seconds > k_max_dt * k_max_frames)
          throw ScriptSyntaxError(
              fmt::format("{} s is more than one command runs at any frame delta ({} frames of at most {} s)", a[0],
                          k_max_frames, k_max_dt));
      },
      [](Automation& self, const auto& a) {
        // Counted in frames, not by adding deltas, so that "run 1" at 1/60 is exactly 60 frames.
        self.run_frames(frames_for(*parse_number(a[0]), self.m_delta));
      });
  add_command(
      "call",
      [](const auto& a) {
        check_args(a, 2, 3, "call OBJ CLASS.METHOD [ARG]");
        // `parse_member` accepts CLASS.NAME[i] for the sake of array fields, so the index has to
        // be turned down here.
        if (parse_member(a[1]).index) throw ScriptSyntaxError("a method has no [index]");
      },
      [](Automation& self, const auto& a) {
        lp::GameObject& o = self.object(a[0]);
        const Member m = parse_member(a[1]);
        const lp::ClassInfo& cls = self.class_info(m.cls);
        lp::Behaviour& b = self.component(o, a[0], m.cls);
        const lp::MethodInfo& method = cls.method(m.name);
        // A missing argument is passed as empty text, and the method's declared argument type
        // decides what that means.
        const lp::Scalar arg = lp::parse_argument(method.arg, a.size() > 2 ? a[2] : "");
        // The call reports only success or failure. The reason is taken from the last log line, so
        // nothing that logs may come between the call and this read.
        if (!self.engine().call_method(b, method, arg)) throw ScriptFailure("the call failed: " + lp::log::last());
      });
  add_command(
      "key",
      [](const auto& a) {
        check_args(a, 2, 2, "key down|up|tap KEY");
        if (a[0] != "down" && a[0] != "up" && a[0] != "tap")
          throw ScriptSyntaxError("'" + a[0] + "' is not down, up or tap");
        // The action dereferences the same lookup, so an unknown key name has to stop here.
        if (!lp::key_from_name(a[1])) throw ScriptSyntaxError("unknown key '" + a[1] + "'");
      },
      [](Automation& self, const auto& a) {
        const lp::Key key = *lp::key_from_name(a[1]);
        lp::Input& input = self.engine().input();
        // One line queues both halves of a tap: the press with 0 and the release with 1, one
        // later, so that the two stay apart. Plain down and up queue a single event with 0.
        if (a[0] == "tap") {
          input.queue_key(key, true, 0);
          input.queue_key(key, false, 1);
        } else {
          input.queue_key(key, a[0] == "down", 0);
        }
      });
  add_command(
      "contact",
      [](const auto& a) {
        check_args(a, 3, 3, "contact trigger|collision OBJ OTHER");
        if (a[0] != "trigger" && a[0] != "collision")
          throw ScriptSyntaxError("'" + a[0] + "' is not trigger or collision");
      },
      [](Automation& self, const auto& a) {
        const auto kind = a[0] == "trigger" ? lp::ContactKind::Trigger : lp::ContactKind::Collision;
        // The physics world's own dispatch: both objects and the objects that carry their bodies hear it,
        // unless the physics could not have raised it.
        const std::string dropped = lp::PhysicsWorld::raise_begin(kind, self.object(a[1]), self.object(a[2]));
        // A contact that was dropped does not fail the line. It leaves a note with the reason in
        // the output and the script goes on, so a script that depends on the contact has to check
        // its effect.
        if (!dropped.empty()) self.out() << "contact " << joined(a) << ": no begin, " << dropped << '\n';
      });
  add_command(
      "teleport",
      [](const auto& a) {
        check_args(a, 2, 5, "teleport OBJ X Y Z [YAW] (or OBJ \"x y z\" [YAW])");
        // Called for its exceptions alone; the action works the target out again from the same
        // words.
        teleport_target(a);
      },
      [](Automation& self, const auto& a) {
        const TeleportTarget to = teleport_target(a);
        lp::teleport(self.object(a[0]), to.position, to.yaw);
      });
  add_command(
      "activate",
      [](const auto& a) {
        check_args(a, 2, 2, "activate OBJ true|false");
        check_bool(a[1]);
      },
      [](Automation& self, const auto& a) { self.object(a[0]).set_active(*parse_bool(a[1])); });
  add_command(
      "enable",
      [](const auto& a) {
        check_args(a, 3, 3, "enable OBJ CLASS true|false");
        check_bool(a[2]);
      },
      [](Automation& self, const auto& a) {
        self.component(self.object(a[0]), a[0], a[1]).set_enabled(*parse_bool(a[2]));
      });
  add_command(
      "set",
      [](const auto& a) {
        check_args(a, 3, 3, "set OBJ CLASS.FIELD VALUE | set static CLASS.FIELD VALUE");
        // Only the form of the member is tested at this point. Whether the class and field exist,
        // and whether the value suits the field's kind, comes out when the line runs.
        parse_member(a[1]);
      },
      [](Automation& self, const auto& a) {
        const Member m = parse_member(a[1]);
        const lp::ClassInfo& cls = self.class_info(m.cls);
        // In this place `static` is a keyword, so an object with that name cannot be reached by
        // `set`.
        if (a[0] == "static") {
          // Static fields belong to no component, hence the null target; the `static` query reads
          // them in the same way.
          assign(self, cls.static_field(m.name), nullptr, m, a[2]);
        } else {
          lp::Behaviour& b = self.component(self.object(a[0]), a[0], m.cls);
          assign(self, cls.field(m.name), &b, m, a[2]);
        }
      });
  add_command(
      "pref",
      [](const auto& a) {
        // Has to come first, as the tests below read `a[0]`.
        if (a.empty()) throw ScriptSyntaxError("usage: pref set KEY TYPE VALUE | pref delete KEY | pref clear");
        if (a[0] == "set") {
          check_args(a, 4, 4, "pref set KEY int|float|string VALUE");
          check_pref_type(a[2]);
          // Numbers are checked against the type the script names, because the action dereferences
          // their parsed values. A string takes whatever text is given.
          if (a[2] == "int") check_int(a[3]);
          if (a[2] == "float") check_float(a[3]);
        } else if (a[0] == "delete") {
          check_args(a, 2, 2, "pref delete KEY");
        } else if (a[0] == "clear") {
          check_args(a, 1, 1, "pref clear");
        } else {
          throw ScriptSyntaxError("'" + a[0] + "' is not set, delete or clear");
        }
      },
      [](Automation& self, const auto& a) {
        lp::Settings& s = self.engine().settings();
        if (a[0] == "set") {
          if (a[2] == "int")
            s.set_int(a[1], *parse_int(a[3]));
          else if (a[2] == "float")
            s.set_float(a[1], *parse_float(a[3]));
          else
            s.set_string(a[1], a[3]);
        } else if (a[0] == "delete") {
          s.delete_key(a[1]);
        } else {
          // Only `clear` can get here, as the check refuses other words. It takes no key and
          // empties all the settings.
          s.delete_all();
        }
      });
  add_command(
      "mark", [](const auto& a) { check_args(a, 1, 1, "mark OBJ"); },
      [](Automation& self, const auto& a) {
        lp::GameObject& o = self.object(a[0]);
        // Drops the object's earlier mark, and with it the marks of objects that no longer exist.
        // Each object therefore has at most one mark, and `mark_of` can stop at the first match.
        std::erase_if(self.m_marks, [&](const Mark& m) { return !m.object || m.object.get() == &o; });
        // Position and forward direction are stored as they are now; `moved` and `advanced`
        // measure from them however the object moves or turns later.
        self.m_marks.push_back({lp::Ref<lp::GameObject>(&o), o.transform().position(), o.transform().forward()});
      });
  // The check goes through `this`, since it has to know which queries are registered; the action
  // gets the runner as `self`.
  add_command(
      "print", [this](const auto& a) { check_query(a); },
      [](Automation& self, const auto& a) {
        self.out() << joined(a) << " = " << self.query(a) << '\n';
        // Pushes the line out at once, so that someone following the output sees it before the
        // next command starts.
        self.out().flush();
      });
  add_command(
      "expect", [this](const auto& a) { check_expect(a); }, [](Automation& self, const auto& a) { self.do_expect(a); });
}

// ---- queries ----

void Automation::add_builtin_queries() {
  // Queries answer in text, and this gives booleans the words that `activate` and `enable` take.
  // The lambdas below copy it with [=], because they are called after this function has returned
  // and a reference would dangle.
  auto yes_no = [](bool b) { return std::string(b ? "true" : "false"); };
  // Counts the parents too: an object that is active itself but sits under an inactive parent
  // gives false here and true for `activeSelf`.
  add_query("active", 1, [=](Automation& s, const auto& a) { return yes_no(s.object(a[0]).active_in_hierarchy()); });
  add_query("activeSelf", 1, [=](Automation& s, const auto& a) { return yes_no(s.object(a[0]).active_self()); });
  // Uses `find_object`, whose null is an answer here, where the other queries need the object
  // itself.
  add_query("exists", 1, [=](Automation& s, const auto& a) { return yes_no(s.find_object(a[0]) != nullptr); });
  add_query("path", 1, [](Automation& s, const auto& a) { return s.object(a[0]).path(); });
  add_query("tag", 1, [](Automation& s, const auto& a) { return s.object(a[0]).tag(); });
  add_query("enabled", 2,
            [=](Automation& s, const auto& a) { return yes_no(s.component(s.object(a[0]), a[0], a[1]).enabled()); });
  add_query("field", 2, [](Automation& s, const auto& a) {
    const Member m = parse_member(a[1]);
    const lp::FieldInfo& f = s.class_info(m.cls).field(m.name);
    lp::Behaviour& b = s.component(s.object(a[0]), a[0], m.cls);
    return value_text(f.get(&b), f, m);
  });
  add_query("length", 2, [](Automation& s, const auto& a) {
    const Member m = parse_member(a[1]);
    const lp::FieldInfo& f = s.class_info(m.cls).field(m.name);
    // Without this, a plain field would report the size of its unused `many` as if it were a real
    // length.
    if (!f.array) throw ScriptFailure("field " + member_text(m) + " is not an array");
    lp::Behaviour& b = s.component(s.object(a[0]), a[0], m.cls);
    return std::to_string(f.get(&b).many.size());
  });
  add_query("static", 1, [](Automation& s, const auto& a) {
    const Member m = parse_member(a[0]);
    const lp::FieldInfo& f = s.class_info(m.cls).static_field(m.name);
    return value_text(f.get(nullptr), f, m);
  });
  add_query("pref", 2, [](Automation& s, const auto& a) {
    // Tested when the query runs, since queries are registered with a word count and no check of
    // their own.
    check_pref_type(a[1]);
    const lp::Settings& settings = s.engine().settings();
    const auto type = settings.type_of(a[0]);
    // A key that is not stored gives "none" and not a default, so a script can tell it from a
    // stored 0 or empty string.
    if (!type) return std::string("none");
    const auto want = a[1] == "int"     ? lp::Settings::Type::Int
                      : a[1] == "float" ? lp::Settings::Type::Float
                                        : lp::Settings::Type::String;
    // Values are not converted between types. For a key stored as int 5, `pref KEY int` gives "5"
    // and `pref KEY float` gives "none (stored as int)".
    if (*type != want) {
      const char* stored = *type == lp::Settings::Type::Int     ? "int"
                           : *type == lp::Settings::Type::Float ? "float"
                                                                : "string";
      return std::string("none (stored as ") + stored + ")";
    }
    if (want == lp::Settings::Type::Int) return std::to_string(settings.get_int(a[0]));
    if (want == lp::Settings::Type::Float) return format_number(settings.get_float(a[0]));
    return settings.get_string(a[0]);
  });
  add_query("timescale", 0, [](Automation& s, const auto&) {
    return format_number(static_cast<float>(s.engine().clock().time_scale()));
  });
  add_query("scene", 0, [](Automation& s, const auto&) { return s.engine().scenes().current_name(); });
  add_query("sceneindex", 0,
            [](Automation& s, const auto&) { return std::to_string(s.engine().scenes().current_index()); });
  // Answers with the first component, in the object's order, that has a single String field called
  // "text", whatever its class. Components without class info or about to be destroyed are passed
  // over. An empty text is a valid answer; only the lack of such a field fails.
  add_query("text", 1, [](Automation& s, const auto& a) {
    lp::GameObject& o = s.object(a[0]);
    for (const auto& c : o.components()) {
      const lp::ClassInfo* cls = c->class_info();
      const lp::FieldInfo* f = cls ? cls->find_field("text") : nullptr;
      if (f && f->kind == lp::ValueKind::String && !f->array && !c->destroy_pending())
        return scalar_text(f->get(c.get()).one);
    }
    throw ScriptFailure("'" + a[0] + "' has no component with a text field");
  });
  add_query("position", 1,
            [](Automation& s, const auto& a) { return format_vec(s.object(a[0]).transform().position()); });
  add_query("rotation", 1,
            [](Automation& s, const auto& a) { return format_vec(s.object(a[0]).transform().euler_angles()); });
  add_query("distance", 2, [](Automation& s, const auto& a) {
    const lp::Vec3 p = s.object(a[0]).transform().position();
    return format_number(glm::length(p - s.object(a[1]).transform().position()));
  });
  // Returns a reference into `m_marks`, good only until the next `mark` changes that list, so
  // callers use it at once and do not keep it. `ref` is the script's own name for the object and
  // serves only the message.
  auto mark_of = [](Automation& s, lp::GameObject& o, const std::string& ref) -> const Mark& {
    for (const Mark& m : s.m_marks)
      if (m.object.get() == &o) return m;
    throw ScriptFailure("'" + ref + "' was not marked (mark OBJ first)");
  };
  // Straight distance from the mark, not the length of the path: an object that drives off and
  // comes back gives 0.
  add_query("moved", 1, [=](Automation& s, const auto& a) {
    lp::GameObject& o = s.object(a[0]);
    return format_number(glm::length(o.transform().position() - mark_of(s, o, a[0]).position));
  });
  // Signed distance along the direction the object faced when it was marked. Marked at the origin
  // facing (0, 0, 1) and now at (3, 0, 4), it has moved 5 but advanced 4; behind the mark the
  // result is negative.
  add_query("advanced", 1, [=](Automation& s, const auto& a) {
    lp::GameObject& o = s.object(a[0]);
    const Mark& m = mark_of(s, o, a[0]);
    return format_number(glm::dot(o.transform().position() - m.position, m.forward));
  });
  // The name is two words long, and the count of 1 covers only what follows it, so `a[0]` is the
  // text to look for.
  add_query("log count", 1, [](Automation&, const auto& a) { return std::to_string(lp::log::count_containing(a[0])); });
  add_query("log last", 0, [](Automation&, const auto&) { return lp::log::last(); });
  add_query("frame", 0, [](Automation& s, const auto&) { return std::to_string(s.engine().clock().frame_count()); });
  add_query("time", 0,
            [](Automation& s, const auto&) { return format_number(static_cast<float>(s.engine().clock().time())); });
  add_query("unscaledtime", 0, [](Automation& s, const auto&) {
    return format_number(static_cast<float>(s.engine().clock().unscaled_time()));
  });
  add_query("routines", 2, [](Automation& s, const auto& a) {
    return std::to_string(s.component(s.object(a[0]), a[0], a[1]).routine_count());
  });
  add_query("invoking", 2, [=](Automation& s, const auto& a) {
    return yes_no(s.component(s.object(a[0]), a[0], a[1]).is_invoking());
  });
}

}  // namespace liftpark_app
