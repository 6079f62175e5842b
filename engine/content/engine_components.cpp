// The engine's own component types, registered with content under their class names. Their
// fields are the ones content sets in templates; run-time state stays out.

#include "engine/animator/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/content/component_registry.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/circle_collider.h"
#include "engine/physics/distance_joint.h"
#include "engine/physics/edge_collider.h"
#include "engine/physics/fixed_joint.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/polygon_collider.h"
#include "engine/physics/target_joint.h"
#include "engine/render/camera_view.h"
#include "engine/render/sprite_renderer.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/skeleton/skeleton_data.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/outline.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace engine {
namespace {

// Adds the fields that Image, RawImage and Text share. The member pointers belong to ui::Graphic,
// so T has to derive from it. The builder comes in by reference and the caller goes on adding its
// own fields to the same type.
template <class T>
void graphicFields(TypeBuilder<T>& type) {
  type.field("color", &ui::Graphic::color).field("raycastTarget", &ui::Graphic::raycastTarget);
}

// Shared by the box, circle, polygon and edge colliders, whose shape fields are added after these.
template <class T>
void colliderFields(TypeBuilder<T>& type) {
  type.field("isTrigger", &Collider::isTrigger).field("offset", &Collider::offset);
}

// For the joints derived from AnchoredJoint: hinge, distance and fixed. enableCollision comes from
// the wider Joint base, which TargetJoint uses as well.
template <class T>
void anchoredJointFields(TypeBuilder<T>& type) {
  type.field("enableCollision", &Joint::enableCollision)
      .field("connectedBody", &AnchoredJoint::connectedBody)
      .field("autoConfigureConnectedAnchor", &AnchoredJoint::autoConfigureConnectedAnchor)
      .field("anchor", &AnchoredJoint::anchor)
      .field("connectedAnchor", &AnchoredJoint::connectedAnchor);
}

// Shared by Button and Toggle. Only interactable goes through a getter and setter; the transition
// and its colors are written straight into their members.
template <class T>
void selectableFields(TypeBuilder<T>& type) {
  type.property("interactable", &ui::Selectable::interactable, &ui::Selectable::setInteractable)
      .field("transition", &ui::Selectable::transition)
      .field("normalColor", &ui::Selectable::normalColor)
      .field("pressedColor", &ui::Selectable::pressedColor)
      .field("disabledColor", &ui::Selectable::disabledColor);
}

}  // namespace

// Fills the given registry. The quoted names are what templates are written with, so changing one
// breaks the content that uses it, while a C++ member can be renamed freely if its string stays. A
// field() is written directly into the member and a property() through its setter. No field kind
// is given anywhere, because FieldCodec works it out from the member's type.
void registerEngineComponents(ComponentRegistry& registry) {
  registry.component<SpriteRenderer>("SpriteRenderer")
      .field("sprite", &SpriteRenderer::sprite)
      .field("color", &SpriteRenderer::color)
      .field("flipX", &SpriteRenderer::flipX)
      .field("flipY", &SpriteRenderer::flipY)
      .field("sortingOrder", &SpriteRenderer::sortingOrder)
      .field("material", &SpriteRenderer::material);

  // The serialized settings are a mix: the initial animation, skeleton and material are plain
  // members, while color, flipX and timeScale go through setters. The validate function returns an
  // empty string when the component is fine and otherwise the reason it is not.
  registry.component<SkeletonAnimation>("SkeletonAnimation")
      .field("skeletonData", &SkeletonAnimation::skeletonData)
      .field("initialAnimation", &SkeletonAnimation::initialAnimation)
      .field("initialLoop", &SkeletonAnimation::initialLoop)
      .field("initialTrack", &SkeletonAnimation::initialTrack)
      .field("rendererEnabled", &SkeletonAnimation::rendererEnabled)
      .field("sortingOrder", &SkeletonAnimation::sortingOrder)
      .field("material", &SkeletonAnimation::material)
      .property("color", &SkeletonAnimation::color, &SkeletonAnimation::setColor)
      .property("flipX", &SkeletonAnimation::flipX, &SkeletonAnimation::setFlipX)
      .property("timeScale", &SkeletonAnimation::timeScale, &SkeletonAnimation::setTimeScale)
      .validate([](const SkeletonAnimation& s) -> std::string {
        // No initial animation is a valid choice, and then a skeleton is not required either.
        if (s.initialAnimation.empty()) return {};
        // Has to come before the next check, which dereferences skeletonData.
        if (!s.skeletonData) return "\"initialAnimation\" needs a \"skeletonData\"";
        // Catches a misspelt name while the content is being checked: "wlak" on a skeleton that
        // lacks it gives: its skeleton has no animation "wlak".
        if (!s.skeletonData->animation(s.initialAnimation))
          return "its skeleton has no animation \"" + s.initialAnimation + "\"";
        return {};
      });

  // The object the camera is: scenes carry it, and content may parent things to it.
  registry.component<CameraView>("Camera");

  registry.component<Animator>("Animator")
      .field("controller", &Animator::controller)
      .field("speed", &Animator::speed);

  // All three settings go through setters; none is written into a member directly.
  registry.component<AudioSource>("AudioSource")
      .property("clip", &AudioSource::clip, &AudioSource::setClip)
      .property("volume", &AudioSource::volume, &AudioSource::setVolume)
      .property("loop", &AudioSource::loop, &AudioSource::setLoop);

  // --- physics ------------------------------------------------------------------------------
  registry.enumeration<BodyType>("BodyType", {{"Dynamic", BodyType::Dynamic},
                                              {"Kinematic", BodyType::Kinematic},
                                              {"Static", BodyType::Static}});
  // bodyType is given in content by one of the three names registered above, such as "Kinematic".
  // The codec finds an enumeration by its C++ type at run time, so it need not be registered ahead
  // of the component using it.
  registry.component<PhysicsBody>("PhysicsBody")
      .field("bodyType", &PhysicsBody::bodyType)
      .field("mass", &PhysicsBody::mass)
      .field("gravityScale", &PhysicsBody::gravityScale)
      .field("linearDrag", &PhysicsBody::linearDrag)
      .field("angularDrag", &PhysicsBody::angularDrag)
      .field("simulated", &PhysicsBody::simulated);
  // The builder is kept in a variable because the helper takes a non-const reference, which cannot
  // bind to the temporary that component() returns. The other types that share fields through a
  // helper do the same.
  auto box = registry.component<BoxCollider>("BoxCollider");
  colliderFields(box);
  box.field("size", &BoxCollider::size);
  auto circle = registry.component<CircleCollider>("CircleCollider");
  colliderFields(circle);
  circle.field("radius", &CircleCollider::radius);
  auto polygon = registry.component<PolygonCollider>("PolygonCollider");
  colliderFields(polygon);
  polygon.field("points", &PolygonCollider::points);
  auto edge = registry.component<EdgeCollider>("EdgeCollider");
  colliderFields(edge);
  edge.field("points", &EdgeCollider::points);

  // The shared anchor fields come first, then the hinge's own angle limits and motor.
  auto hinge = registry.component<HingeJoint>("HingeJoint");
  anchoredJointFields(hinge);
  hinge.field("useLimits", &HingeJoint::useLimits)
      .field("lowerAngle", &HingeJoint::lowerAngle)
      .field("upperAngle", &HingeJoint::upperAngle)
      .field("useMotor", &HingeJoint::useMotor)
      .field("motorSpeed", &HingeJoint::motorSpeed)
      .field("maxMotorTorque", &HingeJoint::maxMotorTorque);
  // Both the distance and the flag for configuring it automatically are open to content, next to
  // the similar pair for the connected anchor.
  auto distance = registry.component<DistanceJoint>("DistanceJoint");
  anchoredJointFields(distance);
  distance.field("distance", &DistanceJoint::distance)
      .field("autoConfigureDistance", &DistanceJoint::autoConfigureDistance)
      .field("maxDistanceOnly", &DistanceJoint::maxDistanceOnly);
  // Has nothing to set beyond the shared anchor fields.
  auto fixed = registry.component<FixedJoint>("FixedJoint");
  anchoredJointFields(fixed);
  // Does not use anchoredJointFields: of that set it registers only enableCollision and an anchor,
  // and it has a target in place of a connected body.
  registry.component<TargetJoint>("TargetJoint")
      .field("enableCollision", &Joint::enableCollision)
      .field("anchor", &TargetJoint::anchor)
      .field("target", &TargetJoint::target)
      .field("maxForce", &TargetJoint::maxForce)
      .field("frequency", &TargetJoint::frequency)
      .field("dampingRatio", &TargetJoint::dampingRatio);

  // --- UI -----------------------------------------------------------------------------------
  registry.enumeration<ui::RenderMode>("RenderMode",
                                       {{"ScreenSpaceCamera", ui::RenderMode::ScreenSpaceCamera},
                                        {"WorldSpace", ui::RenderMode::WorldSpace}});
  // Names for the nine positions, three rows by three columns. A template writes "MiddleCenter"
  // and the codec stores the matching enumerator as an int.
  registry.enumeration<ui::TextAnchor>("TextAnchor",
                                       {{"UpperLeft", ui::TextAnchor::UpperLeft},
                                        {"UpperCenter", ui::TextAnchor::UpperCenter},
                                        {"UpperRight", ui::TextAnchor::UpperRight},
                                        {"MiddleLeft", ui::TextAnchor::MiddleLeft},
                                        {"MiddleCenter", ui::TextAnchor::MiddleCenter},
                                        {"MiddleRight", ui::TextAnchor::MiddleRight},
                                        {"LowerLeft", ui::TextAnchor::LowerLeft},
                                        {"LowerCenter", ui::TextAnchor::LowerCenter},
                                        {"LowerRight", ui::TextAnchor::LowerRight}});
  // An enumeration is registered once for its C++ type and then serves every field of that type.
  registry.enumeration<ui::WrapMode>(
      "WrapMode", {{"Wrap", ui::WrapMode::Wrap}, {"Overflow", ui::WrapMode::Overflow}});
  registry.enumeration<ui::FontStyle>(
      "FontStyle", {{"Normal", ui::FontStyle::Normal}, {"Bold", ui::FontStyle::Bold}});
  registry.enumeration<ui::Transition>(
      "Transition", {{"None", ui::Transition::None}, {"ColorTint", ui::Transition::ColorTint}});

  // The order of these lines matters. Fields are written in the order registered, and
  // anchoredPosition stands last so that setting the anchors, pivot or size cannot disturb it. A
  // template that lists anchoredPosition [10, 20] before its anchors therefore still ends at 10,
  // 20. Keep new layout properties above it.
  registry.component<ui::RectTransform>("RectTransform")
      .property("anchorMin", &ui::RectTransform::anchorMin, &ui::RectTransform::setAnchorMin)
      .property("anchorMax", &ui::RectTransform::anchorMax, &ui::RectTransform::setAnchorMax)
      .property("pivot", &ui::RectTransform::pivot, &ui::RectTransform::setPivot)
      .property("sizeDelta", &ui::RectTransform::sizeDelta, &ui::RectTransform::setSizeDelta)
      .property("anchoredPosition", &ui::RectTransform::anchoredPosition,
                &ui::RectTransform::setAnchoredPosition);

  // renderMode accepts the two names registered above, "ScreenSpaceCamera" and "WorldSpace".
  registry.component<ui::Canvas>("Canvas")
      .field("renderMode", &ui::Canvas::renderMode)
      .field("planeDistance", &ui::Canvas::planeDistance)
      .field("sortingOrder", &ui::Canvas::sortingOrder);

  // As with the other graphics, color and raycastTarget are added first through the helper, then
  // the fields of its own.
  auto image = registry.component<ui::Image>("Image");
  graphicFields(image);
  image.field("sprite", &ui::Image::sprite).field("preserveAspect", &ui::Image::preserveAspect);

  auto rawImage = registry.component<ui::RawImage>("RawImage");
  graphicFields(rawImage);
  rawImage.field("texture", &ui::RawImage::texture);

  // Wrapping is set separately for each direction, and fontStyle and alignment take the names
  // registered above.
  auto text = registry.component<ui::Text>("Text");
  graphicFields(text);
  text.field("text", &ui::Text::text)
      .field("fontSize", &ui::Text::fontSize)
      .field("fontStyle", &ui::Text::fontStyle)
      .field("alignment", &ui::Text::alignment)
      .field("lineSpacing", &ui::Text::lineSpacing)
      .field("horizontalOverflow", &ui::Text::horizontalOverflow)
      .field("verticalOverflow", &ui::Text::verticalOverflow);

  // Carries its own effectColor and does not get the shared graphic fields, so "color" is not a
  // field of an outline.
  registry.component<ui::Outline>("Outline")
      .field("effectColor", &ui::Outline::effectColor)
      .field("effectDistance", &ui::Outline::effectDistance)
      .field("useGraphicAlpha", &ui::Outline::useGraphicAlpha);

  // The content key and the member differ here: "onClick" fills clickBindings, the calls set up in
  // the template. Each entry gives a target, a method and optionally a component and an argument,
  // as in {"target": "Ok", "method": "hit"}.
  auto button = registry.component<ui::Button>("Button");
  selectableFields(button);
  button.field("onClick", &ui::Button::clickBindings);

  auto toggle = registry.component<ui::Toggle>("Toggle");
  selectableFields(toggle);
  // Content sets isOn through setIsOnWithoutNotify, the setter meant for changes that should not
  // be announced, since a starting state is not a user's click.
  toggle.property("isOn", &ui::Toggle::isOn, &ui::Toggle::setIsOnWithoutNotify)
      .field("graphic", &ui::Toggle::graphic);
}

}  // namespace engine
