#pragma once
// The scene builder: a scene file and the prefabs it places, expanded into descriptions of objects, then
// built into detached objects whose fields are set once every object exists. SceneFiles is its front.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lp {

class GameObject;
struct Registry;

// Limits that no real scene comes near (the gameplay scene: 760 objects, 5 levels deep, prefabs 2 deep, about
// 200 KB placed). Content past them is refused with an error that names the file and the object, so that a
// broken or hostile file can neither exhaust the stack nor grow a build without end.
inline constexpr std::size_t k_max_object_depth = 50;  // objects under objects, counted from a root as 1
inline constexpr std::size_t k_max_prefab_depth = 20;  // prefabs placed through prefabs
inline constexpr std::size_t k_max_objects = 100000;   // objects of one scene, each copy of a prefab counted
inline constexpr std::size_t k_max_placed_bytes = std::size_t{4} << 20;  // JSON read, each file per placement
inline constexpr std::size_t k_max_errors_per_file = 100;                // listed per file, then "and N more errors"

/** The line that stands for `more` errors of `file` past the first k_max_errors_per_file: "FILE: and N more
 *  errors". */
std::string more_errors_line(const std::string& file, std::size_t more);

/** How many errors a list of error lines stands for: one a line, N for a more_errors_line. */
std::size_t error_count(const std::vector<std::string>& lines);

/** Whether a scene or prefab name, taken as a file name under content/, stays inside it. */
bool safe_name(std::string_view name);

/** Builds scene `scene` of `content_dir` into `roots`, or appends its errors to `errors` and adds no
 *  object (see SceneFiles::build for the form of the lines). */
void build_scene(const std::filesystem::path& content_dir, const Registry& registry, std::string_view scene,
                 std::vector<std::unique_ptr<GameObject>>& roots, std::vector<std::string>& errors);

}  // namespace lp
