#pragma once
// The scene builder: a scene file and the prefabs it places, expanded into descriptions of objects, then
// built into detached objects whose fields are set once every object exists. SceneFiles is its front.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lp {

class GameObject;
struct Registry;

/** Whether a scene or prefab name, taken as a file name under content/, stays inside it. */
bool safe_name(std::string_view name);

/** Builds scene `scene` of `content_dir` into `roots`, or appends its errors to `errors` and adds no
 *  object (see SceneFiles::build for the form of the lines). */
void build_scene(const std::filesystem::path& content_dir, const Registry& registry, std::string_view scene,
                 std::vector<std::unique_ptr<GameObject>>& roots, std::vector<std::string>& errors);

}  // namespace lp
