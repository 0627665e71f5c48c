#pragma once
// Scene and prefab files: JSON under content/scenes/ and content/prefabs/, read through the registry.
//
//   content/build_list.json       ["StartUp", "MainMenu", ...]: build index to scene name
//   content/scenes/NAME.json      {"objects": [ OBJECT, ... ]}
//   content/prefabs/NAME.json     { OBJECT }: one root object that scenes place with overrides
//
// The layout of OBJECT and of field values is written in docs/scene-files.md. A scene either loads
// whole or not at all: every error (file, object path, field, message) is collected and reported, a
// file's first hundred in full and the rest as a count. Limits: engine/data/scene_builder.hpp.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/scene_manager.hpp"

namespace lp {

class GameObject;
struct Registry;

class SceneFiles final : public SceneSource {
 public:
  /** Reads scenes from `content_dir` with the classes of `registry` (which must outlive this object). */
  SceneFiles(std::filesystem::path content_dir, const Registry& registry);

  const std::filesystem::path& content_dir() const { return m_dir; }

  /** The scene names of content/build_list.json, in order; errors (missing file, bad JSON, not a list of
   *  names, a name given twice) are appended to `errors` and give an empty list. */
  std::vector<std::string> read_build_list(std::vector<std::string>& errors) const;

  /** Builds the objects of scene `scene` (content/scenes/<scene>.json), detached from any engine. On any
   *  error `roots` is left empty and each error is one line in `errors`:
   *    "<file>: object '<path>': field '<Class>.<field>': <message>" (the parts that apply). */
  void build(std::string_view scene, std::vector<std::unique_ptr<GameObject>>& roots,
             std::vector<std::string>& errors) override;

  /** Loads every scene of the build list without keeping it and returns every error of every file. */
  std::vector<std::string> check_all();

 private:
  std::filesystem::path m_dir;
  const Registry& m_registry;
};

}  // namespace lp
