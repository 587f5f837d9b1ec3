/*
 * Gives content files their vocabulary: it ties component type names and JSON keys to C++ classes
 * and their members, and the words a file may write for an enum to its enumerators.
 * RegisterEngineTypes is the way in and calls the helpers above it. Components go into the
 * Registry it is handed, while ease names, asset kinds and asset loaders sit in static tables, one
 * per C++ type, that do not belong to any one registry. Content is checked against these
 * registrations, so they have to be in place before a file is loaded.
 */
#include "platform/content/engine_types.h"

#include "platform/animation/animator.h"
#include "platform/audio/audio_clips.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/sound_file.h"
#include "platform/camera/camera.h"
#include "platform/content/content_events.h"
#include "platform/content/listener_codec.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/ragdoll/active_ragdoll.h"
#include "platform/render/blob_shadow.h"
#include "platform/render/confetti_burst.h"
#include "platform/render/mesh_renderer.h"
#include "platform/tween/ease.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/event_trigger.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rise_and_fade.h"
#include "platform/ui/safe_area_inset.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/vertical_stack.h"

namespace engine {

namespace {

// Builds the ease names from EaseName instead of a list written out here, so a new ease needs no
// row in this file once kEaseCount and EaseName cover it.
void RegisterEases() {
  // The loop below appends, and the table is static: without the clear, a second registration
  // would list each ease twice.
  EnumNames<Ease>::values.clear();
  for (int i = 0; i < kEaseCount; ++i) {
    // The cast relies on the Ease enumerators running from 0 to kEaseCount - 1 without gaps; a gap
    // would put a value in the table that is no ease.
    const Ease ease = static_cast<Ease>(i);
    EnumNames<Ease>::values.emplace_back(std::string(EaseName(ease)), ease);
  }
}

// The files art is read from: models, pictures and sounds, each decoded once per content load.
void RegisterAssetFiles() {
  AssetTable<Model>::kind = "model";
  // A loader is a list of file extensions and a function that turns a file's bytes into an asset.
  // The result is a shared_ptr<const void> so that one cache can hold models, pictures and sounds
  // alike; the pointer remembers how to delete the real type.
  AssetTable<Model>::loader = {
      {".glb", ".gltf"},
      [](const std::string& path, std::span<const uint8_t> bytes, const AssetFileReader& read,
         std::string& why) -> std::shared_ptr<const void> {
        // Models are the one kind here that passes on the reader: a .gltf can keep its buffers in
        // separate files, which the decoder has to fetch while it works. A failure's reason
        // travels back through why.
        return DecodeModel(bytes, path, read, why);
      }};
  AssetTable<ImageAsset>::kind = "image";
  // A picture is decoded from its own bytes alone, so the path and the reader stay unnamed and
  // unused.
  AssetTable<ImageAsset>::loader = {
      {".png", ".jpg", ".jpeg"},
      [](const std::string&, std::span<const uint8_t> bytes, const AssetFileReader&,
         std::string& why) -> std::shared_ptr<const void> { return DecodeImage(bytes, why); }};
  // Checked content's sounds wait for their first play: most are not heard at the start.
  AssetTable<AudioClip>::loader = {
      {".wav", ".ogg"},
      [](const std::string& path, std::span<const uint8_t> bytes, const AssetFileReader&,
         std::string& why) -> std::shared_ptr<const void> { return DecodeSound(path, bytes, why); },
      [](const std::string& path, std::span<const uint8_t> bytes, const AssetFileReader&,
         std::string&) -> std::shared_ptr<const void> { return DeferSound(path, bytes); }};
}

// Enum words are registered ahead of the components, so they are already there when a field of
// such an enum is added. An enumerator without a row here has no word a content file could use, so
// a new one needs its row as well.
void RegisterUiTypes(Registry& r) {
  RegisterEnum<RenderMode>(
      {{"ScreenSpace", RenderMode::ScreenSpace}, {"WorldSpace", RenderMode::WorldSpace}});
  RegisterEnum<ScaleMode>({{"ConstantPixelSize", ScaleMode::ConstantPixelSize},
                           {"ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize}});
  RegisterEnum<ImageType>({{"Simple", ImageType::Simple}, {"Filled", ImageType::Filled}});
  RegisterEnum<FillMethod>({{"None", FillMethod::None},
                            {"Horizontal", FillMethod::Horizontal},
                            {"Vertical", FillMethod::Vertical},
                            {"Radial360", FillMethod::Radial360}});
  RegisterEnum<TextAlignment>({{"UpperLeft", TextAlignment::UpperLeft},
                               {"UpperCenter", TextAlignment::UpperCenter},
                               {"UpperRight", TextAlignment::UpperRight},
                               {"MiddleLeft", TextAlignment::MiddleLeft},
                               {"MiddleCenter", TextAlignment::MiddleCenter},
                               {"MiddleRight", TextAlignment::MiddleRight},
                               {"LowerLeft", TextAlignment::LowerLeft},
                               {"LowerCenter", TextAlignment::LowerCenter},
                               {"LowerRight", TextAlignment::LowerRight}});
  // The quoted keys are what content files spell out. A member can be renamed freely in C++ as
  // long as its string stays; changing the string cuts off the files that already use it.
  r.Add<Canvas>("Canvas")
      .Field("renderMode", &Canvas::renderMode)
      .Field("sortingOrder", &Canvas::sortingOrder)
      .Field("overrideSorting", &Canvas::overrideSorting);
  r.Add<CanvasScaler>("CanvasScaler")
      .Field("scaleMode", &CanvasScaler::scaleMode)
      .Field("scaleFactor", &CanvasScaler::scaleFactor)
      .Field("referenceResolution", &CanvasScaler::referenceResolution)
      .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
  r.Add<CanvasGroup>("CanvasGroup")
      .Field("alpha", &CanvasGroup::alpha)
      .Field("interactable", &CanvasGroup::interactable)
      .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
      .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
  r.Add<RectTransform>("RectTransform")
      .Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("pivot", &RectTransform::pivot)
      .Field("anchoredPosition", &RectTransform::anchoredPosition)
      .Field("sizeDelta", &RectTransform::sizeDelta);
  r.Add<Graphic>("Graphic")
      .Field("color", &Graphic::color)
      .Field("raycastTarget", &Graphic::raycastTarget);
  // The member Image::type has the key "imageType" because "type" in a component's object already
  // names the component: {"type": "Image", "imageType": "Filled"} picks the class with the first
  // key and ImageType::Filled with the second. The keys color and raycastTarget are listed again
  // here although Graphic has them too.
  r.Add<Image>("Image")
      .Field("color", &Image::color)
      .Field("raycastTarget", &Image::raycastTarget)
      .Field("sprite", &Image::sprite)
      .Field("imageType", &Image::type)
      .Field("fillMethod", &Image::fillMethod)
      .Field("fillOrigin", &Image::fillOrigin)
      .Field("fillAmount", &Image::fillAmount)
      .Field("fillClockwise", &Image::fillClockwise)
      .Field("image", &Image::image)
      .Field("border", &Image::border)
      .Field("borderScale", &Image::borderScale);
  r.Add<Text>("Text")
      .Field("color", &Text::color)
      .Field("raycastTarget", &Text::raycastTarget)
      .Field("text", &Text::text)
      .Field("fontSize", &Text::fontSize)
      .Field("alignment", &Text::alignment);
  r.Add<Button>("Button")
      .Field("interactable", &Button::interactable)
      .Field("onClick", &Button::onClick);
  r.Add<Slider>("Slider")
      .Field("minValue", &Slider::minValue)
      .Field("maxValue", &Slider::maxValue)
      .Field("value", &Slider::value)
      .Field("onValueChanged", &Slider::onValueChanged);
  r.Add<Dropdown>("Dropdown")
      .Field("options", &Dropdown::options)
      .Field("value", &Dropdown::value)
      .Field("interactable", &Dropdown::interactable)
      .Field("onValueChanged", &Dropdown::onValueChanged);
  r.Add<RiseAndFade>("RiseAndFade")
      .Field("rise", &RiseAndFade::rise)
      .Field("duration", &RiseAndFade::duration)
      .Field("onFinished", &RiseAndFade::onFinished);
  // Has no keys to set; it is registered so that a content file can attach it by name.
  r.Add<SafeAreaInset>("SafeAreaInset");
  r.Add<VerticalStack>("VerticalStack")
      .Field("items", &VerticalStack::items)
      .Field("top", &VerticalStack::top)
      .Field("spacing", &VerticalStack::spacing);
  // Each stage of a press or a drag has a key of its own, so an object can list listeners for just
  // the stages it cares about.
  r.Add<EventTrigger>("EventTrigger")
      .Field("onPointerDown", &EventTrigger::onPointerDown)
      .Field("onPointerUp", &EventTrigger::onPointerUp)
      .Field("onPointerClick", &EventTrigger::onPointerClick)
      .Field("onBeginDrag", &EventTrigger::onBeginDrag)
      .Field("onDrag", &EventTrigger::onDrag)
      .Field("onEndDrag", &EventTrigger::onEndDrag);
}

void RegisterPhysicsTypes(Registry& r) {
  RegisterEnum<JointType>({{"Hinge", JointType::Hinge},
                           {"ConeTwist", JointType::ConeTwist},
                           {"Fixed", JointType::Fixed}});
  RegisterEnum<RagdollMode>({{"Active", RagdollMode::Active},
                             {"Kinematic", RagdollMode::Kinematic},
                             {"Disabled", RagdollMode::Disabled}});
  // With {"type": "Rigidbody", "mass": 1} the first key selects this entry and the second sets
  // Rigidbody::mass to 1; the keys left out keep the defaults of the class.
  r.Add<Rigidbody>("Rigidbody")
      .Field("mass", &Rigidbody::mass)
      .Field("isKinematic", &Rigidbody::isKinematic)
      .Field("useGravity", &Rigidbody::useGravity)
      .Field("startAsleep", &Rigidbody::startAsleep)
      .Field("linearDamping", &Rigidbody::linearDamping)
      .Field("angularDamping", &Rigidbody::angularDamping);
  // The members center and isTrigger belong to Collider, yet each of the three shapes lists them
  // itself. Collider has no entry of its own here, so a file names a concrete shape, and a new key
  // shared by all shapes has to be added to each of them.
  r.Add<BoxCollider>("BoxCollider")
      .Field("center", &Collider::center)
      .Field("isTrigger", &Collider::isTrigger)
      .Field("size", &BoxCollider::size);
  r.Add<SphereCollider>("SphereCollider")
      .Field("center", &Collider::center)
      .Field("isTrigger", &Collider::isTrigger)
      .Field("radius", &SphereCollider::radius);
  r.Add<CapsuleCollider>("CapsuleCollider")
      .Field("center", &Collider::center)
      .Field("isTrigger", &Collider::isTrigger)
      .Field("radius", &CapsuleCollider::radius)
      .Field("height", &CapsuleCollider::height)
      .Field("direction", &CapsuleCollider::direction);
  // One component serves hinge, cone-twist and fixed joints, so the keys for all of them stand
  // side by side. The kind is read from "jointType", not "type", for the same reason as Image's
  // "imageType".
  r.Add<Joint>("Joint")
      .Field("jointType", &Joint::type)
      .Field("connectedBody", &Joint::connectedBody)
      .Field("anchor", &Joint::anchor)
      .Field("axis", &Joint::axis)
      .Field("lowerAngle", &Joint::lowerAngle)
      .Field("upperAngle", &Joint::upperAngle)
      .Field("swingAngle", &Joint::swingAngle)
      .Field("twistAngle", &Joint::twistAngle)
      .Field("enableCollision", &Joint::enableCollision);
  r.Add<ActiveRagdoll>("ActiveRagdoll")
      .Field("mappingWeight", &ActiveRagdoll::mappingWeight)
      .Field("pinWeight", &ActiveRagdoll::pinWeight)
      .Field("muscleWeight", &ActiveRagdoll::muscleWeight)
      .Field("muscles", &ActiveRagdoll::muscles)
      .Field("pinStrength", &ActiveRagdoll::pinStrength)
      .Field("muscleStrength", &ActiveRagdoll::muscleStrength)
      .Field("shownWhileLetGo", &ActiveRagdoll::shownWhileLetGo);
}

}  // namespace

// Adds the engine's own types to r. The enum and asset registrations do not take r, so filling a
// second registry writes to the same shared tables again.
void RegisterEngineTypes(Registry& r) {
  RegisterUiTypes(r);
  RegisterPhysicsTypes(r);
  RegisterEases();
  RegisterEnum<PrimitiveMesh>({{"Box", PrimitiveMesh::Box},
                               {"Sphere", PrimitiveMesh::Sphere},
                               {"Capsule", PrimitiveMesh::Capsule},
                               {"Cylinder", PrimitiveMesh::Cylinder},
                               {"Plane", PrimitiveMesh::Plane}});
  RegisterEnum<CameraBrain::UpdateMode>({{"Manual", CameraBrain::UpdateMode::Manual},
                                         {"LateUpdate", CameraBrain::UpdateMode::LateUpdate}});
  // The kind for sounds is set here, while RegisterAssetFiles sets their loader; models and images
  // get both there.
  AssetTable<AudioClip>::kind = "sound clip";
  // Sounds are given two functions: one decodes at once and can report a reason, the other wraps
  // the bytes for later and leaves its reason argument unused, so a sound that is put off gives no
  // reason at load time.
  RegisterAssetFiles();
  // Besides files, sounds can be had by name from the game's own clips. Just the clips present at
  // this moment are added, so AudioClips::Game() has to be filled before this runs. The table
  // receives raw pointers: the clips stay owned by that collection and must outlive their use
  // through the table.
  for (const auto& clip : AudioClips::Game().All())
    AssetTable<AudioClip>::Add(clip->Name(), clip.get());

  // Animator has both a "clip" and a "clips" key further down; the two words registered here are
  // the values of Animator::Clip, the enum.
  RegisterEnum<Animator::Clip>(
      {{"Character", Animator::Clip::Character}, {"SwingX", Animator::Clip::SwingX}});
  r.Add<OnStartEvent>("OnStartEvent").Field("onStart", &OnStartEvent::onStart);
  r.Add<TriggerEvent>("TriggerEvent")
      .Field("tag", &TriggerEvent::tag)
      .Field("onTriggerEnter", &TriggerEvent::onTriggerEnter);
  r.Add<Animator>("Animator")
      .Field("speed", &Animator::speed)
      .Field("clip", &Animator::clip)
      .Field("swingAmplitude", &Animator::swingAmplitude)
      .Field("swingPeriod", &Animator::swingPeriod)
      .Field("clips", &Animator::clips)
      .Field("crossFade", &Animator::crossFade);
  // Volume is the one setting a file can give a source; no key for a clip is registered here.
  r.Add<AudioSource>("AudioSource").Field("volume", &AudioSource::volume);
  r.Add<Camera>("Camera")
      .Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClip", &Camera::nearClip)
      .Field("farClip", &Camera::farClip)
      .Field("backgroundColor", &Camera::backgroundColor);
  r.Add<CameraBrain>("CameraBrain").Field("updateMode", &CameraBrain::updateMode);
  r.Add<VirtualCamera>("VirtualCamera")
      .Field("priority", &VirtualCamera::priority)
      .Field("follow", &VirtualCamera::follow)
      .Field("followOffset", &VirtualCamera::followOffset)
      .Field("lookAt", &VirtualCamera::lookAt)
      .Field("lookAtOffset", &VirtualCamera::lookAtOffset);
  // The keys for a built-in shape ("mesh") and for a loaded model ("model", "node") are
  // independent entries, and nothing at this level stops a file from giving both.
  r.Add<MeshRenderer>("MeshRenderer")
      .Field("mesh", &MeshRenderer::mesh)
      .Field("color", &MeshRenderer::color)
      .Field("castShadow", &MeshRenderer::castShadow)
      .Field("model", &MeshRenderer::model)
      .Field("node", &MeshRenderer::node);
  r.Add<BlobShadow>("BlobShadow")
      .Field("caster", &BlobShadow::caster)
      .Field("fadeHeight", &BlobShadow::fadeHeight)
      .Field("smallest", &BlobShadow::smallest);
  // Play is registered with Method instead of Field because it is a function to be found by name,
  // not a value to be read from the file. It is the only method this file registers, so a function
  // of another component needs its own Method entry before content can name it.
  r.Add<ConfettiBurst>("ConfettiBurst")
      .Field("count", &ConfettiBurst::count)
      .Field("speed", &ConfettiBurst::speed)
      .Field("spread", &ConfettiBurst::spread)
      .Field("lifetime", &ConfettiBurst::lifetime)
      .Field("size", &ConfettiBurst::size)
      .Field("gravity", &ConfettiBurst::gravity)
      .Field("colors", &ConfettiBurst::colors)
      .Method("Play", &ConfettiBurst::Play);
}

}  // namespace engine
