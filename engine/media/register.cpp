/*
 * Describes each media component to the registry as a text name with pointers to its members. A
 * field is bound straight to the member, a property goes through a getter and a setter, and a
 * method is made callable by name. A checked call belongs to the field just before it in the
 * chain, and its function returns an empty string to accept a value or the message that explains
 * the refusal. The quoted names are what scene files use, so they can differ from the C++ names
 * but cannot change without changing those files.
 */
#include "engine/media/register.hpp"

#include "engine/core/mesh.hpp"
#include "engine/core/registry.hpp"
#include "engine/media/animator.hpp"
#include "engine/media/audio.hpp"
#include "engine/media/audio_source.hpp"
#include "engine/media/button.hpp"
#include "engine/media/camera.hpp"
#include "engine/media/mesh_renderer.hpp"
#include "engine/media/templates.hpp"
#include "engine/media/text_mesh.hpp"
#include "engine/media/ui.hpp"

#include <fmt/format.h>

namespace lp {

void register_media(Registry& registry) {
  // The volume is a property so that writes run through set_volume instead of landing in a member
  // directly.
  registry.add<AudioSource>("AudioSource")
      .field("clip", &AudioSource::clip)
      .checked([](const Value& v) -> std::string {
        // Only where the game's sounds are known: a bare engine (unit tests) has no clip folder.
        const auto* name = std::get_if<std::string>(&v.one);
        // A value that holds no string is accepted here, as this check judges names only.
        if (!name || audio().clips().audio_dir().empty()) return {};
        return audio().clips().check(*name);
      })
      .field("loop", &AudioSource::loop)
      .property("volume", &AudioSource::volume, &AudioSource::set_volume)
      .field("playOnAwake", &AudioSource::play_on_awake)
      .method("play", &AudioSource::play)
      .method("playOnce", &AudioSource::play_once)
      .method("stop", &AudioSource::stop);

  registry.add<Canvas>("Canvas")
      .field("referenceResolution", &Canvas::reference_resolution)
      .field("matchWidthOrHeight", &Canvas::match_width_or_height);

  // Plain fields are enough here: layout_rect reads them afresh on each call, so no setter has to
  // refresh a stored rectangle.
  registry.add<RectTransform>("RectTransform")
      .field("anchorMin", &RectTransform::anchor_min)
      .field("anchorMax", &RectTransform::anchor_max)
      .field("pivot", &RectTransform::pivot)
      .field("sizeDelta", &RectTransform::size_delta)
      .field("anchoredPosition", &RectTransform::anchored_position);

  // Alignment travels as text such as "top-left". Its setter throws a RegistryError for an unknown
  // name, so it needs no checker of its own.
  registry.add<Text>("Text")
      .field("text", &Text::text)
      .field("fontSize", &Text::font_size)
      .field("color", &Text::color)
      .property("alignment", &Text::alignment_name, &Text::set_alignment_name);

  registry.add<TextMesh>("TextMesh")
      .field("text", &TextMesh::text)
      .field("color", &TextMesh::color)
      .field("characterSize", &TextMesh::character_size)
      .checked([](const Value& v) -> std::string {
        const auto* s = std::get_if<float>(&v.one);
        // Written as !(x > 0) rather than x <= 0 so that NaN is refused too, since each comparison
        // with NaN is false. 0 gives the message, 0.5 gives the empty string.
        return s && !(*s > 0) ? fmt::format("a character size is more than 0, not {}", *s) : std::string();
      })
      .property("anchor", &TextMesh::anchor_name, &TextMesh::set_anchor_name);

  // The fill amount goes through its setter to stay within 0 to 1: 1.5 is stored as 1 and NaN as
  // 0. The fill method and the type are enumerations exchanged by name, and their setters throw on
  // an unknown one.
  registry.add<Image>("Image")
      .field("sprite", &Image::sprite)
      .field("color", &Image::color)
      .property("fillAmount", &Image::fill_amount, &Image::set_fill_amount)
      .property("fillMethod", &Image::fill_method_name, &Image::set_fill_method_name)
      .property("type", &Image::type_name, &Image::set_type_name);

  registry.add<Button>("Button")
      .field("interactable", &Button::interactable)
      .field("onClick", &Button::on_click)
      .field("onPress", &Button::on_press)
      .field("onRelease", &Button::on_release)
      .method("press", &Button::press)
      .method("release", &Button::release)
      .method("click", &Button::click);

  registry.add<Animator>("Animator")
      .field("animation", &Animator::animation)
      .field("length", &Animator::length)
      .field("loop", &Animator::loop)
      .field("speed", &Animator::speed)
      .method("play", &Animator::play)
      .method("stop", &Animator::stop);

  registry.add<AnimationClip>("AnimationClip")
      .field("clip", &AnimationClip::clip)
      .field("times", &AnimationClip::times)
      .field("positions", &AnimationClip::positions)
      .field("rotations", &AnimationClip::rotations)
      .field("scales", &AnimationClip::scales);

  registry.add<SpriteRenderer>("SpriteRenderer")
      .field("sprite", &SpriteRenderer::sprite)
      .field("color", &SpriteRenderer::color);

  // The member behind "backgroundColor" is called background. A change of depth counts at the next
  // Camera::drawing call, which compares the depths anew each time.
  registry.add<Camera>("Camera")
      .field("fieldOfView", &Camera::field_of_view)
      .field("nearClipPlane", &Camera::near_clip_plane)
      .field("farClipPlane", &Camera::far_clip_plane)
      .field("depth", &Camera::depth)
      .field("backgroundColor", &Camera::background);

  registry.add<MeshRenderer>("MeshRenderer")
      .field("mesh", &MeshRenderer::mesh)
      .checked([](const Value& v) -> std::string {
        const auto* name = std::get_if<std::string>(&v.one);
        // Asks the mesh lookup itself, so a mesh it knows is accepted without a second list to
        // keep in step.
        if (!name || builtin_mesh(*name)) return {};
        return fmt::format("unknown mesh '{}' (known: {})", *name, fmt::join(builtin_mesh_names(), ", "));
      })
      .field("color", &MeshRenderer::color)
      .field("texture", &MeshRenderer::texture)
      .checked([](const Value& v) -> std::string {
        const auto* name = std::get_if<std::string>(&v.one);
        // The empty name means plain colour and has to be let through before the lookup, which
        // would not find it.
        if (!name || name->empty() || is_procedural_texture(*name)) return {};
        // The known names come from the same list the lookup searches, so the message stays right
        // when a texture is added.
        return fmt::format("unknown texture '{}' (known: {})", *name, fmt::join(procedural_texture_names(), ", "));
      })
      .field("tiling", &MeshRenderer::tiling)
      .field("castShadows", &MeshRenderer::cast_shadows);

  registry.add<Light>("Light")
      .field("color", &Light::color)
      .field("intensity", &Light::intensity)
      .field("shadows", &Light::shadows);

  // Lifetime::on_update destroys the object once its age reaches this value, so 0 or less would
  // end it on its first update, and NaN would never be reached and would keep it for good. The
  // negated comparison refuses both.
  registry.add<Lifetime>("Lifetime").field("seconds", &Lifetime::seconds).checked([](const Value& v) -> std::string {
    const auto* s = std::get_if<float>(&v.one);
    return s && !(*s > 0) ? fmt::format("a lifetime lasts more than 0 seconds, not {}", *s) : std::string();
  });

  // SceneLook::on_enable copies these values out, so they have to be set before it runs to show in
  // the scene.
  registry.add<SceneLook>("SceneLook")
      .field("skybox", &SceneLook::skybox)
      .field("ambient", &SceneLook::ambient)
      .field("fog", &SceneLook::fog)
      .field("fogColor", &SceneLook::fog_color)
      .field("fogDensity", &SceneLook::fog_density);
}

}  // namespace lp
