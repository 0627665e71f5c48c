#include "engine/data/scene_builder.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>

#include "engine/core/game_object.hpp"
#include "engine/core/object_path.hpp"
#include "engine/core/registry.hpp"
#include "engine/data/json_file.hpp"

namespace fs = std::filesystem;

namespace lp {

// Scene and prefab names become file names under content/: keep them inside it.
bool safe_name(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos) return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t slash = std::min(name.find('/', start), name.size());
    const std::string_view part = name.substr(start, slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = slash + 1;
  }
  return true;
}

namespace {

// ---- the expanded description of a scene ----

// An object's place in the scene, for error lines: its name under its parent's place. Joined into "a/b/c"
// only when an error names it, so that a long name or a deep tree costs nothing per object.
struct Place {
  const Place* parent = nullptr;
  std::string name;
};
using PlacePtr = const Place*;  // owned by the Builder; null: no object (the file as a whole)

// Where a piece of the description was written: the file (and the instance that placed it) for errors, and
// what its reference paths are relative to.
struct Source {
  std::string file;                // the file as opened
  std::string prefab;              // the prefab's name; empty for the scene
  const Source* placer = nullptr;  // for prefabs: the source of the instance that placed this copy
  PlacePtr instance = nullptr;     // for prefabs: that instance
  int base = 0;                    // 0: the scene's roots; otherwise the prefab instance whose root "." names
};
using SourcePtr = const Source*;  // owned by the Builder

struct FieldDesc {
  const FieldInfo* info = nullptr;
  Json value;
  SourcePtr src;
};

struct ComponentDesc {
  const ClassInfo* cls = nullptr;
  bool enabled = true;
  std::vector<FieldDesc> fields;
  SourcePtr src;
};

struct ObjectDesc {
  PlacePtr place = nullptr;  // its name and path
  int depth = 1;             // 1 for a root object
  std::string tag = "Untagged";
  bool active = true;
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
  Vec3 scale{1, 1, 1};
  std::vector<ComponentDesc> components;
  std::vector<ObjectDesc> children;
  std::vector<int> bases;  // prefab instances rooted at this object

  const std::string& name() const { return place->name; }
};

// The descriptions below an object, looked up by the rules of object paths (for overrides).
struct DescTree {
  static std::size_t count(ObjectDesc* parent) { return parent->children.size(); }
  static ObjectDesc* child(ObjectDesc* parent, std::size_t i) { return &parent->children[i]; }
  static std::string_view name(const ObjectDesc& d) { return d.name(); }
  static bool counts(const ObjectDesc&) { return true; }
};

// How a block of object keys is applied: a plain object, the scene's keys of a prefab instance laid over the
// prefab root, or an override laid over an object inside an instance.
enum class Mode { Plain, Instance, Override };

class Builder {
 public:
  Builder(const fs::path& dir, const Registry& registry, std::vector<std::string>& errors)
      : m_dir(dir), m_registry(registry), m_errors(errors) {}

  void build(std::string_view scene, std::vector<std::unique_ptr<GameObject>>& roots);
  /** Adds "<file>: and N more errors" for each file that had more than k_max_errors_per_file. */
  void report_unlisted();

 private:
  // Errors. Past k_max_errors_per_file a file's errors are only counted: the forms that quote a value show
  // it only when the line is listed, since a list of a million wrong entries gives a million errors.
  bool listed(const std::string& file);
  void error(const Source& src, PlacePtr at, const std::string& message);
  void error(const Source& src, PlacePtr at, std::string_view message, const Json& value) {
    if (listed(src.file)) list(src, at, std::string(message) + shown(value));
  }
  void field_error(const Source& src, PlacePtr at, const ClassInfo& cls, std::string_view field,
                   const std::string& message) {
    if (listed(src.file)) list(src, at, field_message(cls, field, message));
  }
  void field_error(const Source& src, PlacePtr at, const ClassInfo& cls, std::string_view field,
                   const std::string& message, const Json& value) {
    if (listed(src.file)) list(src, at, field_message(cls, field, message + shown(value)));
  }
  static std::string field_message(const ClassInfo& cls, std::string_view field, const std::string& message) {
    return "field '" + cls.name + "." + shortened(field) + "': " + message;
  }
  void list(const Source& src, PlacePtr at, const std::string& message);
  std::string label(const Source& src) const;
  static std::string path_text(PlacePtr at);
  PlacePtr place(PlacePtr parent, std::string name) { return &m_places.emplace_back(Place{parent, std::move(name)}); }

  // Expansion: JSON to descriptions, prefabs and overrides applied.
  bool expand(const Json& j, const SourcePtr& src, PlacePtr parent, int depth, ObjectDesc& out,
              const std::string* rename = nullptr);
  bool expand_instance(const Json& j, const SourcePtr& src, PlacePtr parent, int depth, ObjectDesc& out,
                       const std::string* rename = nullptr);
  bool prefab_allowed(const std::string& prefab_name, const Json& j, const Source& src, PlacePtr parent, PlacePtr at);
  bool within_budget(const Source& src, PlacePtr at, std::size_t bytes);
  void apply_keys(const Json& j, const SourcePtr& src, ObjectDesc& d, Mode mode);
  void apply_children(const Json& children, const SourcePtr& src, ObjectDesc& d);
  void apply_components(const Json& list, const SourcePtr& src, ObjectDesc& d, bool merge);
  const ClassInfo* component_class(const Json& c, const Source& src, const ObjectDesc& d);
  static ComponentDesc* merge_target(ObjectDesc& d, std::size_t before, const ClassInfo& cls);
  void apply_component_keys(const Json& c, const SourcePtr& src, const ObjectDesc& d, ComponentDesc& into);
  void apply_component_fields(const Json& fields, const SourcePtr& src, const ObjectDesc& d, ComponentDesc& into);
  void apply_overrides(const Json& overrides, const SourcePtr& src, ObjectDesc& root);
  std::optional<Vec3> read_vec3(const Json& j, const Source& src, PlacePtr at, const char* key);
  const JsonFile* prefab(const std::string& name, const Source& src, PlacePtr at);
  /** The prefab file `name`, read once per build; null with `why` set when it is missing or not a name (a
   *  broken file is reported on its own, once). */
  const JsonFile* prefab_file(const std::string& name, std::string& why);

  // Construction: descriptions to detached objects, then field values once every object exists.
  std::unique_ptr<GameObject> construct(const ObjectDesc& d);
  void assign_fields();
  std::optional<Scalar> convert(const Json& j, const FieldInfo& f, const Source& src, PlacePtr at,
                                const ClassInfo& cls);
  /** Whether prefab `from` holds a template of `to`, directly or through the templates it holds. */
  bool template_reaches(const std::string& from, const std::string& to) const;
  std::optional<Scalar> convert_template(const Json& j, const FieldInfo& f, const Source& src, PlacePtr at,
                                         const ClassInfo& cls);
  GameObject* resolve(const std::string& ref, const Source& src, std::string& why) const;
  std::optional<Event> convert_event(const Json& j, const FieldInfo& f, const Source& src, PlacePtr at,
                                     const ClassInfo& cls);
  std::optional<EventBinding> event_binding(const Json& e, const Source& src, std::vector<std::string>& why);
  static bool event_keys(const Json& e, std::vector<std::string>& why);
  bool event_method(const std::string& m, EventBinding& binding, std::vector<std::string>& why) const;
  bool event_target(const std::string& target, const Source& src, EventBinding& binding,
                    std::vector<std::string>& why) const;
  bool event_argument(const Json& a, const std::string& m, EventBinding& binding, std::vector<std::string>& why) const;

  struct Pending {
    Behaviour* component;
    const ComponentDesc* desc;
    PlacePtr place;
  };

  const fs::path& m_dir;
  const Registry& m_registry;
  std::vector<std::string>& m_errors;
  std::map<std::string, JsonFile> m_prefabs;  // each prefab file read once per build
  std::deque<Source> m_sources;
  std::deque<Place> m_places;
  int m_next_base = 1;
  std::vector<GameObject*> m_bases{nullptr};
  const std::vector<std::unique_ptr<GameObject>>* m_roots = nullptr;
  std::vector<Pending> m_pending;
  // Prefabs named by template fields, each built once per scene into a tree of its own that no root holds;
  // their descriptions stay while the fields inside them are assigned.
  std::map<std::string, std::shared_ptr<const GameObject>, std::less<>> m_templates;
  std::deque<ObjectDesc> m_template_descs;
  std::map<std::string, std::set<std::string>, std::less<>> m_template_edges;  // prefab -> templates inside it
  // The limits of a build: what has been placed so far, and the errors counted per file.
  std::size_t m_placed_bytes = 0;
  std::size_t m_objects = 0;
  bool m_over_limit = false;  // the size limit was reported: nothing more is placed
  std::unordered_map<std::string, std::size_t> m_error_counts;
  std::vector<std::string> m_files_cut;  // files with errors left out, in the order they reached the cap
};

// ---- errors ----

bool Builder::listed(const std::string& file) {
  const std::size_t n = ++m_error_counts[file];
  if (n == k_max_errors_per_file + 1) m_files_cut.push_back(file);
  return n <= k_max_errors_per_file;
}

void Builder::report_unlisted() {
  for (const std::string& file : m_files_cut)
    m_errors.push_back(more_errors_line(file, m_error_counts[file] - k_max_errors_per_file));
}

void Builder::error(const Source& src, PlacePtr at, const std::string& message) {
  if (listed(src.file)) list(src, at, message);
}

void Builder::list(const Source& src, PlacePtr at, const std::string& message) {
  std::string line = label(src);
  if (at) line += ": object '" + path_text(at) + "'";
  m_errors.push_back(line + ": " + message);
}

// "<file>" for the scene, "<file> (instance 'a/b' in <placing file>, ...)" for a copy of a prefab: the
// instances that placed it, innermost first.
std::string Builder::label(const Source& src) const {
  std::string out = src.file;
  if (!src.placer) return out;
  out += " (";
  for (const Source* s = &src; s->placer; s = s->placer) {
    if (s != &src) out += ", ";
    out += "instance '" + path_text(s->instance) + "' in " + s->placer->file;
  }
  return out + ")";
}

std::string Builder::path_text(PlacePtr at) {
  std::vector<PlacePtr> up;
  for (; at; at = at->parent) up.push_back(at);
  std::string out;
  for (auto it = up.rbegin(); it != up.rend(); ++it) {
    if (!out.empty()) out += '/';
    out += shortened((*it)->name);
  }
  return out;
}

// ---- expansion ----

const JsonFile* Builder::prefab(const std::string& name, const Source& src, PlacePtr at) {
  std::string why;
  const JsonFile* file = prefab_file(name, why);
  if (!why.empty()) error(src, at, why);
  return file;
}

const JsonFile* Builder::prefab_file(const std::string& name, std::string& why) {
  if (!safe_name(name)) {
    why = "'" + shortened(name) + "' is not a prefab name";
    return nullptr;
  }
  auto it = m_prefabs.find(name);
  if (it == m_prefabs.end()) {
    it = m_prefabs.emplace(name, read_json_file(m_dir / "prefabs" / (name + ".json"))).first;
    JsonFile& p = it->second;
    // A broken prefab file is reported once, a missing one at every object that asks for it.
    if (!p.json && !p.missing && listed(p.file)) m_errors.push_back(p.error);
  }
  const JsonFile& p = it->second;
  if (p.missing) why = "prefab '" + shortened(name) + "' not found (no file " + shortened(p.file, 300) + ")";
  return p.json ? &p : nullptr;
}

std::optional<Vec3> Builder::read_vec3(const Json& j, const Source& src, PlacePtr at, const char* key) {
  if (j.is_array() && j.size() == 3 && j[0].is_float() && j[1].is_float() && j[2].is_float())
    return Vec3(j[0].f(), j[1].f(), j[2].f());
  std::string message = "'";
  message += key;
  error(src, at, message + "' takes [x, y, z], not ", j);
  return std::nullopt;
}

bool Builder::expand(const Json& j, const SourcePtr& src, PlacePtr parent, int depth, ObjectDesc& out,
                     const std::string* rename) {
  if (!j.is_object()) {
    error(*src, parent, "an object is written as {...}, not ", j);
    return false;
  }
  // A prefab's root is the instance that placed it: one object, counted once.
  if (!rename && ++m_objects > k_max_objects) {
    if (!m_over_limit) error(*src, parent, "the scene holds more than " + std::to_string(k_max_objects) + " objects");
    m_over_limit = true;
    return false;
  }
  if (j.contains("prefab") && !rename) return expand_instance(j, src, parent, depth, out);
  std::string name;
  if (rename) {
    name = *rename;
    if (!j.contains("name") || !j["name"].is_string()) error(*src, nullptr, "the prefab root needs a 'name' string");
  } else {
    const Json n = j.find("name");
    if (!n.is_string()) {
      error(*src, place(parent, "?"), !n.valid() ? "'name' is missing" : "'name' takes a string, not " + shown(n));
      name = "?";
    } else {
      name = n.str();
    }
  }
  out.place = place(parent, std::move(name));
  out.depth = depth;
  apply_keys(j, src, out, Mode::Plain);
  return true;
}

// A copy of the prefab's root with the placing file's keys laid over it.
bool Builder::expand_instance(const Json& j, const SourcePtr& src, PlacePtr parent, int depth, ObjectDesc& out,
                              const std::string* rename) {
  const Json ref = j["prefab"];
  // The object as errors name it before its name is settled.
  PlacePtr named = place(parent, rename                                        ? *rename
                                 : j.contains("name") && j["name"].is_string() ? j["name"].str()
                                                                               : "?");
  if (!ref.is_string()) {
    error(*src, named, "'prefab' takes a prefab name, not ", ref);
    return false;
  }
  const std::string prefab_name = ref.str();
  if (!prefab_allowed(prefab_name, j, *src, parent, named)) return false;
  const JsonFile* file = prefab(prefab_name, *src, named);
  if (!file || !within_budget(*src, named, file->size)) return false;
  const Json* root = &*file->json;

  std::string name;
  if (rename) {
    name = *rename;
  } else if (const Json n = j.find("name"); n.valid()) {
    if (!n.is_string()) {
      error(*src, named, "'name' takes a string, not ", n);
      return false;
    }
    name = n.str();
  } else if ((*root)["name"].is_string()) {
    name = (*root)["name"].str();
  } else {
    name = "?";  // the prefab's own error says why
  }

  Source& inner = m_sources.emplace_back();
  inner.file = file->file;
  inner.prefab = prefab_name;
  inner.placer = src;
  inner.instance = place(parent, name);
  inner.base = m_next_base++;

  if (!root->is_object()) {
    error(inner, nullptr, "a prefab file holds one object {...}, not ", *root);
    return false;
  }
  // The prefab root itself may be an instance of another prefab: expand that first, then rename.
  if (root->contains("prefab")) {
    if (!expand_instance(*root, &inner, parent, depth, out, &name)) return false;
  } else {
    expand(*root, &inner, parent, depth, out, &name);
  }
  out.bases.push_back(inner.base);
  apply_keys(j, src, out, Mode::Instance);
  return true;
}

// A prefab may not place itself, directly or through others, nor sit more than k_max_prefab_depth deep.
bool Builder::prefab_allowed(const std::string& prefab_name, const Json& j, const Source& src, PlacePtr parent,
                             PlacePtr at) {
  std::vector<const std::string*> chain;  // the prefabs being expanded, innermost first
  for (const Source* s = &src; s && !s->prefab.empty(); s = s->placer) chain.push_back(&s->prefab);
  const bool cycle = std::any_of(chain.begin(), chain.end(), [&](const auto* p) { return *p == prefab_name; });
  if (!cycle && chain.size() < k_max_prefab_depth) return true;
  std::string text;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) text += shortened(**it) + " -> ";
  text += shortened(prefab_name);
  if (!cycle) {
    error(src, at,
          "prefabs placed inside one another more than " + std::to_string(k_max_prefab_depth) + " deep: " + text);
    return false;
  }
  // The prefab is being expanded already, so its file is read: name the object as it would be named.
  if (!j.contains("name"))
    if (const auto it = m_prefabs.find(prefab_name); it != m_prefabs.end() && it->second.json)
      if (const Json r = *it->second.json; r["name"].is_string()) at = place(parent, r["name"].str());
  error(src, at, "prefab cycle: " + text);
  return false;
}

// Every copy of a prefab is read again, so copies inside copies could multiply a small folder into a scene
// without end: the files placed are counted, each as often as it is placed.
bool Builder::within_budget(const Source& src, PlacePtr at, std::size_t bytes) {
  m_placed_bytes += bytes;
  if (m_placed_bytes <= k_max_placed_bytes) return true;
  if (!m_over_limit)
    error(src, at,
          "the scene comes to more than " + std::to_string(k_max_placed_bytes / (1024 * 1024)) +
              " MB of JSON once its prefabs are placed");
  m_over_limit = true;
  return false;
}

void Builder::apply_keys(const Json& j, const SourcePtr& src, ObjectDesc& d, Mode mode) {
  Json children, overrides;
  for (const auto& [key, value] : j.items()) {
    if (key == "name" || key == "prefab") {
      if (mode == Mode::Override) error(*src, d.place, "'" + key + "' cannot be changed by an override");
      // Plain objects and instances read these before getting here.
    } else if (key == "tag") {
      if (value.is_string())
        d.tag = value.str();
      else
        error(*src, d.place, "'tag' takes a string, not ", value);
    } else if (key == "active") {
      if (value.is_boolean())
        d.active = value.boolean();
      else
        error(*src, d.place, "'active' takes true or false, not ", value);
    } else if (key == "position") {
      if (auto v = read_vec3(value, *src, d.place, "position")) d.position = *v;
    } else if (key == "rotation") {
      if (auto v = read_vec3(value, *src, d.place, "rotation")) d.rotation = euler_to_quat(*v);
    } else if (key == "scale") {
      if (auto v = read_vec3(value, *src, d.place, "scale")) d.scale = *v;
    } else if (key == "components") {
      apply_components(value, src, d, mode != Mode::Plain);
    } else if (key == "children") {
      children = value;
    } else if (key == "overrides") {
      if (mode == Mode::Instance)
        overrides = value;
      else
        error(*src, d.place, "'overrides' belongs to a prefab instance (an object with 'prefab')");
    } else {
      error(*src, d.place, "unknown key '" + shortened(key) + "'");
    }
  }
  if (children.valid()) apply_children(children, src, d);
  if (overrides.valid()) apply_overrides(overrides, src, d);
}

void Builder::apply_children(const Json& children, const SourcePtr& src, ObjectDesc& d) {
  if (!children.is_array()) {
    error(*src, d.place, "'children' takes a list of objects, not ", children);
    return;
  }
  // The builder and the objects it builds walk the tree depth first; a tree deeper than any scene needs is
  // refused here, once for the object whose children would go past the limit.
  if (d.depth >= static_cast<int>(k_max_object_depth)) {
    if (children.size() > 0)
      error(*src, d.place,
            "'children' would nest objects more than " + std::to_string(k_max_object_depth) + " levels deep");
    return;
  }
  std::size_t objects = 0;
  for (const Json c : children) objects += c.is_object() ? 1 : 0;
  d.children.reserve(d.children.size() + objects);
  for (const Json c : children)
    if (!expand(c, src, d.place, d.depth + 1, d.children.emplace_back())) d.children.pop_back();
}

void Builder::apply_components(const Json& list, const SourcePtr& src, ObjectDesc& d, bool merge) {
  if (!list.is_array()) {
    error(*src, d.place, "'components' takes a list, not ", list);
    return;
  }
  // Only components the object had before this list merge; the rest of the list is appended.
  const std::size_t before = d.components.size();
  for (const Json c : list) {
    const ClassInfo* cls = component_class(c, *src, d);
    if (!cls) continue;
    ComponentDesc* target = merge ? merge_target(d, before, *cls) : nullptr;
    ComponentDesc fresh;
    fresh.cls = cls;
    fresh.src = src;
    apply_component_keys(c, src, d, target ? *target : fresh);
    if (!target) d.components.push_back(std::move(fresh));
  }
}

// The registered class a component entry names, or null with the error reported.
const ClassInfo* Builder::component_class(const Json& c, const Source& src, const ObjectDesc& d) {
  if (!c.is_object()) {
    error(src, d.place, "a component is written as {\"class\": ...}, not ", c);
    return nullptr;
  }
  const Json cls_key = c.find("class");
  if (!cls_key.is_string()) {
    error(src, d.place,
          !cls_key.valid() ? "a component without 'class'" : "'class' takes a class name, not " + shown(cls_key));
    return nullptr;
  }
  const ClassInfo* cls = m_registry.find(cls_key.str());
  if (!cls) error(src, d.place, "unknown class '" + shortened(cls_key.str()) + "'");
  return cls;
}

// The first of the object's first `before` components that is of class `cls`: the one an instance's or an
// override's component of that class merges into.
ComponentDesc* Builder::merge_target(ObjectDesc& d, std::size_t before, const ClassInfo& cls) {
  for (std::size_t i = 0; i < before; ++i)
    if (d.components[i].cls == &cls) return &d.components[i];
  return nullptr;
}

void Builder::apply_component_keys(const Json& c, const SourcePtr& src, const ObjectDesc& d, ComponentDesc& into) {
  const std::string& cls_name = into.cls->name;
  for (const auto& [key, value] : c.items()) {
    if (key == "class") continue;
    if (key == "enabled") {
      if (value.is_boolean())
        into.enabled = value.boolean();
      else
        error(*src, d.place, "component '" + cls_name + "': 'enabled' takes true or false, not ", value);
    } else if (key == "fields") {
      apply_component_fields(value, src, d, into);
    } else {
      error(*src, d.place, "component '" + cls_name + "': unknown key '" + shortened(key) + "'");
    }
  }
}

// Field values are only kept here, with the file they were written in; they are converted once every object
// exists. A field listed again replaces the earlier value.
void Builder::apply_component_fields(const Json& fields, const SourcePtr& src, const ObjectDesc& d,
                                     ComponentDesc& into) {
  const ClassInfo& cls = *into.cls;
  if (!fields.is_object()) {
    error(*src, d.place, "component '" + cls.name + "': 'fields' takes {\"field\": value}, not ", fields);
    return;
  }
  for (const auto& [field_name, field_value] : fields.items()) {
    const FieldInfo* f = cls.find_field(field_name);
    if (!f) {
      field_error(*src, d.place, cls, field_name, "unknown field");
      continue;
    }
    FieldDesc fd{f, field_value, src};
    auto same = std::find_if(into.fields.begin(), into.fields.end(), [&](const FieldDesc& x) { return x.info == f; });
    if (same != into.fields.end())
      *same = fd;
    else
      into.fields.push_back(fd);
  }
}

void Builder::apply_overrides(const Json& overrides, const SourcePtr& src, ObjectDesc& root) {
  if (!overrides.is_object()) {
    error(*src, root.place, "'overrides' takes {\"child/path\": {...}}, not ", overrides);
    return;
  }
  for (const auto& [path, body] : overrides.items()) {
    ObjectDesc* at = object_path::walk(DescTree{}, &root, path, PathStart::Root);
    if (!at) {
      error(*src, root.place, "override '" + shortened(path) + "': no such object in the instance");
      continue;
    }
    if (!body.is_object()) {
      error(*src, at->place, "an override is written as {...}, not ", body);
      continue;
    }
    apply_keys(body, src, *at, Mode::Override);
  }
}

// ---- construction ----

std::unique_ptr<GameObject> Builder::construct(const ObjectDesc& d) {
  auto o = std::make_unique<GameObject>(d.name());
  o->set_tag(d.tag);
  o->transform().set_local_position(d.position);
  o->transform().set_local_rotation(d.rotation);
  o->transform().set_local_scale(d.scale);
  // Before the children join, so that their active-in-hierarchy flag follows.
  o->set_active(d.active);
  for (const ComponentDesc& c : d.components) {
    try {
      std::unique_ptr<Behaviour> b = m_registry.create(*c.cls);
      b->set_enabled(c.enabled);
      Behaviour& added = o->add_component(std::move(b));
      if (!c.fields.empty()) m_pending.push_back({&added, &c, d.place});
    } catch (const std::exception& e) {
      error(*c.src, d.place, shortened(e.what(), 300));
    }
  }
  for (int base : d.bases) m_bases[static_cast<std::size_t>(base)] = o.get();
  for (const ObjectDesc& c : d.children) o->add_child(construct(c));
  return o;
}

// A path in a prefab starts at the copy's root, in a scene at the scene's roots (object_path.hpp).
GameObject* Builder::resolve(const std::string& ref, const Source& src, std::string& why) const {
  if (ref.empty()) {
    why = "an empty path leads to no object";
    return nullptr;
  }
  if (src.base != 0) {
    GameObject* base = m_bases[static_cast<std::size_t>(src.base)];
    GameObject* hit = base ? find_path(*base, ref) : nullptr;
    if (!hit) why = "'" + shortened(ref) + "' leads to no object inside the prefab";
    return hit;
  }
  if (GameObject* hit = find_path(*m_roots, ref, {.active_only = false, .start = PathStart::Root})) return hit;
  why = "'" + shortened(ref) + "' leads to no object in the scene";
  const std::string_view first = first_path_name(ref);
  if (std::none_of(m_roots->begin(), m_roots->end(), [&](const auto& r) { return r->name() == first; }))
    why += " (no root object '" + shortened(first) + "')";
  return nullptr;
}

std::optional<Event> Builder::convert_event(const Json& j, const FieldInfo& f, const Source& src, PlacePtr at,
                                            const ClassInfo& cls) {
  if (!j.is_array()) {
    field_error(src, at, cls, f.name, "an event takes a list of {\"target\", \"method\"}, not ", j);
    return std::nullopt;
  }
  Event event;
  bool ok = true;
  std::vector<std::string> why;
  for (std::size_t i = 0; i < j.size(); ++i) {
    why.clear();
    if (auto binding = event_binding(j[i], src, why)) event.bindings.push_back(std::move(*binding));
    for (const std::string& w : why) field_error(src, at, cls, f.name, "entry " + std::to_string(i) + ": " + w);
    ok = ok && why.empty();
  }
  if (!ok) return std::nullopt;
  return event;
}

// One call of an event list, found step by step: its keys, its method, its target object, its argument.
// Each step adds what is wrong to `why`; the call is made only when nothing is.
std::optional<EventBinding> Builder::event_binding(const Json& e, const Source& src, std::vector<std::string>& why) {
  if (!event_keys(e, why)) return std::nullopt;
  EventBinding binding;
  const std::string& method = e.find("method").str();
  if (!event_method(method, binding, why)) return std::nullopt;
  if (!event_target(e.find("target").str(), src, binding, why)) return std::nullopt;
  if (!event_argument(e.find("arg"), method, binding, why)) return std::nullopt;
  return binding;
}

// {"target": path, "method": "Class.Method"} and maybe "arg": every unknown key is named, and a missing or
// mistyped target is named even then.
bool Builder::event_keys(const Json& e, std::vector<std::string>& why) {
  if (!e.is_object()) {
    why.push_back("takes {\"target\": path, \"method\": \"Class.Method\"}, not " + shown(e));
    return false;
  }
  bool keys_ok = true;
  for (const auto& [key, value] : e.items())
    if (key != "target" && key != "method" && key != "arg") {
      why.push_back("unknown key '" + shortened(key) + "'");
      keys_ok = false;
    }
  if (!e.find("target").is_string()) {
    why.push_back("'target' takes a path string");
    return false;
  }
  if (!e.find("method").is_string()) {
    why.push_back("'method' takes \"Class.Method\"");
    return false;
  }
  return keys_ok;
}

bool Builder::event_method(const std::string& m, EventBinding& binding, std::vector<std::string>& why) const {
  const std::size_t dot = m.rfind('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == m.size()) {
    why.push_back("'method' takes \"Class.Method\", not '" + shortened(m) + "'");
    return false;
  }
  const std::string class_name = m.substr(0, dot), method_name = m.substr(dot + 1);
  binding.cls = m_registry.find(class_name);
  if (!binding.cls) {
    why.push_back("unknown class '" + shortened(class_name) + "'");
    return false;
  }
  binding.method = binding.cls->find_method(method_name);
  if (!binding.method) {
    why.push_back("class '" + class_name + "' has no method '" + shortened(method_name) + "'");
    return false;
  }
  return true;
}

// The target must carry a component of the method's class.
bool Builder::event_target(const std::string& target, const Source& src, EventBinding& binding,
                           std::vector<std::string>& why) const {
  std::string unresolved;
  GameObject* o = resolve(target, src, unresolved);
  if (!o) {
    why.push_back(unresolved);
    return false;
  }
  if (!o->get_component(*binding.cls)) {
    why.push_back("'" + shortened(target) + "' has no " + binding.cls->name + " component");
    return false;
  }
  binding.target = Ref<GameObject>(o);
  return true;
}

// The argument is kept as text, as bindings carry it, once it is known to suit the method.
bool Builder::event_argument(const Json& a, const std::string& m, EventBinding& binding,
                             std::vector<std::string>& why) const {
  const MethodInfo& mi = *binding.method;
  std::string arg;
  if (a.valid()) {
    if (mi.arg == ArgKind::None) {
      why.push_back(m + " takes no argument, but was given " + shown(a));
      return false;
    }
    if (a.is_string())
      arg = a.str();
    else if (a.is_boolean() || a.is_number())
      arg = a.dump();
    else {
      why.push_back("'arg' takes a string, number or bool, not " + shown(a));
      return false;
    }
  }
  try {
    (void)parse_argument(mi.arg, arg);
  } catch (const std::exception& ex) {
    why.push_back(m + (arg.empty() ? " needs an argument of kind " + std::string(arg_kind_name(mi.arg))
                                   : ": " + shortened(ex.what(), 300)));
    return false;
  }
  binding.argument = std::move(arg);
  return true;
}

std::optional<Scalar> Builder::convert(const Json& j, const FieldInfo& f, const Source& src, PlacePtr at,
                                       const ClassInfo& cls) {
  auto wrong = [&](const std::string& want) -> std::optional<Scalar> {
    field_error(src, at, cls, f.name, "expected " + want + ", got ", j);
    return std::nullopt;
  };
  auto number3 = [&](std::size_t from, std::size_t to) {
    if (!j.is_array() || j.size() < from || j.size() > to) return false;
    for (const Json x : j)
      if (!x.is_float()) return false;
    return true;
  };
  switch (f.kind) {
    case ValueKind::Bool:
      if (j.is_boolean()) return Scalar(j.boolean());
      return wrong("true or false");
    case ValueKind::Int:
      if (j.is_number_integer()) {
        const std::int64_t v = j.integer();
        if (j.is_number_unsigned() || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
          return wrong("an int in range");
        return Scalar(static_cast<int>(v));
      }
      return wrong("an int (a whole number)");
    case ValueKind::Float:
      if (j.is_float()) return Scalar(j.f());
      return wrong(j.is_number() ? "a number within the float range" : "a number");
    case ValueKind::String:
      if (j.is_string()) return Scalar(j.str());
      return wrong("a string");
    case ValueKind::Vec3:
      if (number3(3, 3)) return Scalar(Vec3(j[0].f(), j[1].f(), j[2].f()));
      return wrong("[x, y, z]");
    case ValueKind::Color:
      if (number3(3, 4)) return Scalar(Color{j[0].f(), j[1].f(), j[2].f(), j.size() == 4 ? j[3].f() : 1.0f});
      return wrong("[r, g, b] or [r, g, b, a]");
    case ValueKind::Object:
    case ValueKind::Component: {
      if (j.is_null()) return Scalar(std::monostate{});
      if (!j.is_string()) return wrong("a path string or null");
      std::string why;
      GameObject* o = resolve(j.str(), src, why);
      if (!o) {
        field_error(src, at, cls, f.name, why);
        return std::nullopt;
      }
      if (f.kind == ValueKind::Object) return Scalar(Ref<GameObject>(o));
      Behaviour* b = f.pick ? f.pick(*o) : nullptr;
      if (!b) {
        const ClassInfo* want = m_registry.find(f.ref_type);
        field_error(src, at, cls, f.name,
                    "'" + shortened(j.str()) + "' has no " + (want ? want->name : std::string("such")) + " component");
        return std::nullopt;
      }
      return Scalar(Ref<Behaviour>(b));
    }
    case ValueKind::Event:
      if (auto e = convert_event(j, f, src, at, cls)) return Scalar(std::move(*e));
      return std::nullopt;
    case ValueKind::Template:
      if (j.is_null()) return Scalar(std::monostate{});
      return convert_template(j, f, src, at, cls);
  }
  return wrong("a value");
}

// {"prefab": NAME}: the prefab is built here, the first time a field names it, as a tree of its own whose
// fields are assigned later in this same pass. Its errors fail the scene as a placed copy's would.
std::optional<Scalar> Builder::convert_template(const Json& j, const FieldInfo& f, const Source& src, PlacePtr at,
                                                const ClassInfo& cls) {
  const Json name = j.is_object() && j.size() == 1 ? j.find("prefab") : Json();
  if (!name.is_string()) {
    field_error(src, at, cls, f.name, "expected {\"prefab\": NAME} or null, got ", j);
    return std::nullopt;
  }
  const std::string prefab_name = name.str();
  // A prefab that names itself as a template, directly or through others, would own itself.
  if (!prefab_allowed(prefab_name, j, src, at, at)) return std::nullopt;
  // So would one whose template's tree names it back: the prefabs this field sits in, against what the
  // template (already built, or built while this scene loads) holds.
  std::vector<std::string> holders;
  for (const Source* s = &src; s && !s->prefab.empty(); s = s->placer) holders.push_back(s->prefab);
  for (const std::string& holder : holders)
    if (template_reaches(prefab_name, holder)) {
      field_error(src, at, cls, f.name,
                  "template '" + shortened(prefab_name) + "' holds a template of '" + shortened(holder) +
                      "', which holds this field: a prefab cycle");
      return std::nullopt;
    }
  for (const std::string& holder : holders) m_template_edges[holder].insert(prefab_name);
  if (const auto it = m_templates.find(prefab_name); it != m_templates.end())
    return Scalar(Template{prefab_name, it->second});
  std::string why;
  if (!prefab_file(prefab_name, why)) {
    if (!why.empty()) field_error(src, at, cls, f.name, why);
    return std::nullopt;
  }
  ObjectDesc& desc = m_template_descs.emplace_back();
  if (!expand_instance(j, &src, at, 1, desc)) return std::nullopt;
  m_bases.resize(static_cast<std::size_t>(m_next_base), nullptr);
  std::shared_ptr<const GameObject> prototype = construct(desc);
  m_templates.emplace(prefab_name, prototype);
  return Scalar(Template{prefab_name, std::move(prototype)});
}

bool Builder::template_reaches(const std::string& from, const std::string& to) const {
  std::vector<const std::string*> todo{&from};
  std::set<std::string_view> seen;
  while (!todo.empty()) {
    const std::string& at = *todo.back();
    todo.pop_back();
    if (at == to) return true;
    if (!seen.insert(at).second) continue;
    if (const auto it = m_template_edges.find(at); it != m_template_edges.end())
      for (const std::string& next : it->second) todo.push_back(&next);
  }
  return false;
}

void Builder::assign_fields() {
  // By index: a template field builds its prefab on the way, which adds the prefab's fields to the list.
  for (std::size_t i = 0; i < m_pending.size(); ++i) {
    const Pending p = m_pending[i];
    const ClassInfo& cls = *p.desc->cls;
    for (const FieldDesc& fd : p.desc->fields) {
      const FieldInfo& f = *fd.info;
      Value value;
      if (f.array) {
        if (!fd.value.is_array()) {
          field_error(*fd.src, p.place, cls, f.name, "expected a list, got ", fd.value);
          continue;
        }
        bool ok = true;
        for (const Json e : fd.value) {
          if (auto s = convert(e, f, *fd.src, p.place, cls))
            value.many.push_back(std::move(*s));
          else
            ok = false;
        }
        if (!ok) continue;
      } else if (auto s = convert(fd.value, f, *fd.src, p.place, cls)) {
        value.one = std::move(*s);
      } else {
        continue;
      }
      if (f.check) {
        if (const std::string why = f.check(value); !why.empty()) {
          field_error(*fd.src, p.place, cls, f.name, shortened(why, 300));
          continue;
        }
      }
      try {
        f.set(p.component, value);
      } catch (const std::exception& e) {
        field_error(*fd.src, p.place, cls, f.name, shortened(e.what(), 300));
      }
    }
  }
}

void Builder::build(std::string_view scene, std::vector<std::unique_ptr<GameObject>>& roots) {
  Source& src = m_sources.emplace_back();
  const std::string name(scene);
  src.file = (m_dir / "scenes" / (name + ".json")).string();
  if (!safe_name(name)) {
    m_errors.push_back("'" + shortened(name) + "' is not a scene name");
    return;
  }
  JsonFile file = read_json_file(src.file);
  if (!file.json) {
    m_errors.push_back(file.missing ? src.file + ": no such scene file for scene '" + shortened(name) + "'"
                                    : file.error);
    return;
  }
  const Json j = *file.json;
  if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
    error(src, nullptr, "a scene file holds {\"objects\": [...]}");
    return;
  }
  for (const auto& [key, value] : j.items())
    if (key != "objects") error(src, nullptr, "unknown key '" + shortened(key) + "'");
  if (!within_budget(src, nullptr, file.size)) return;

  std::vector<ObjectDesc> descs;
  for (const Json o : j["objects"]) {
    ObjectDesc d;
    if (expand(o, &src, nullptr, 1, d)) descs.push_back(std::move(d));
  }
  m_bases.assign(static_cast<std::size_t>(m_next_base), nullptr);

  std::vector<std::unique_ptr<GameObject>> built;
  built.reserve(descs.size());
  for (const ObjectDesc& d : descs) built.push_back(construct(d));
  m_roots = &built;
  assign_fields();
  m_roots = nullptr;
  m_pending.clear();
  if (!m_errors.empty()) return;
  for (auto& r : built) roots.push_back(std::move(r));
}

}  // namespace

void build_scene(const fs::path& content_dir, const Registry& registry, std::string_view scene,
                 std::vector<std::unique_ptr<GameObject>>& roots, std::vector<std::string>& errors) {
  Builder builder(content_dir, registry, errors);
  builder.build(scene, roots);
  builder.report_unlisted();
}

namespace {
constexpr std::string_view k_more_before = ": and ";
constexpr std::string_view k_more_after = " more errors";
}  // namespace

std::string more_errors_line(const std::string& file, std::size_t more) {
  return file + std::string(k_more_before) + std::to_string(more) + std::string(k_more_after);
}

std::size_t error_count(const std::vector<std::string>& lines) {
  std::size_t total = 0;
  for (const std::string& line : lines) {
    std::size_t more = 0;
    const std::size_t at = line.rfind(k_more_before);
    bool counted = false;
    if (at != std::string::npos && line.ends_with(k_more_after)) {
      const char* first = line.data() + at + k_more_before.size();
      const char* last = line.data() + line.size() - k_more_after.size();
      counted = first < last && std::from_chars(first, last, more).ptr == last;
    }
    total += counted ? more : 1;
  }
  return total;
}

}  // namespace lp
