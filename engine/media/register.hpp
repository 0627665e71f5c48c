#pragma once
// The media components (audio, UI elements, cameras), added to the registry under the names scene files use.

namespace lp {

struct Registry;

/** Adds AudioSource, Canvas, RectTransform, Text, TextMesh, Image, Button, Animator, AnimationClip, SpriteRenderer, Camera,
 *  MeshRenderer, Light, Lifetime and SceneLook. */
void register_media(Registry& registry);

}  // namespace lp
