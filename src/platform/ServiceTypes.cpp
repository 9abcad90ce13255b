// Scene-file names and fields of the widget, sound, animation, drawing, camera and light
// components, and the watch prefixes that read them by object name.
#include <string>

#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "platform/Media.h"
#include "platform/Registry.h"
#include "platform/Watch.h"
#include "platform/Widgets.h"

namespace lp {

namespace {

using nlohmann::json;

// Engine::find gets the first try, and findIncludingInactive is asked only when that returns null,
// so a watch can still read an object that is switched off. The result is null when no engine is
// current or when neither lookup knows the name.
GameObject* named(const std::string& name) {
    Engine* e = Engine::current();
    if (!e) return nullptr;
    GameObject* o = e->find(name);
    return o ? o : e->findIncludingInactive(name);
}

// A missing object and a missing component both come back as null, so the watches built on this
// report JSON null for either case and cannot tell them apart.
template <class T> T* componentOn(const std::string& name) {
    GameObject* o = named(name);
    return o ? o->getComponent<T>() : nullptr;
}

// Each reader looks its object up again on every call and keeps no pointer, so a watch stays
// usable when the object is destroyed or another scene is loaded. Apart from "active:", the
// readers answer JSON null when there is nothing to read.
void registerWatchPrefixes() {
    Watch::addPrefix("text:", [](const std::string& n) -> json {
        auto* l = componentOn<Label>(n);
        return l ? json(l->text) : json(nullptr);
    });
    Watch::addPrefix("fill:", [](const std::string& n) -> json {
        auto* i = componentOn<Image>(n);
        return i ? json(i->fillAmount) : json(nullptr);
    });
    Watch::addPrefix("interactable:", [](const std::string& n) -> json {
        auto* b = componentOn<Button>(n);
        return b ? json(b->interactable) : json(nullptr);
    });
    Watch::addPrefix("playing:", [](const std::string& n) -> json {
        GameObject* o = named(n);
        if (!o) return nullptr;
        // The first component found decides, in the order sound, animation, particles. An object
        // with a silent AudioSource and a running Animation therefore reports false. Null means
        // that it has none of the three.
        if (auto* a = o->getComponent<AudioSource>()) return a->isPlaying();
        if (auto* a = o->getComponent<Animation>()) return a->isPlaying();
        if (auto* p = o->getComponent<ParticleSystem>()) return p->isPlaying();
        return nullptr;
    });
    Watch::addPrefix("value:", [](const std::string& n) -> json {
        auto* s = componentOn<Slider>(n);
        return s ? json(s->value()) : json(nullptr);
    });
    Watch::addPrefix("active:", [](const std::string& n) -> json {
        GameObject* o = named(n);
        // A missing object reads as false here, not null, so this watch alone cannot show whether
        // the object is inactive or does not exist.
        return o && o->activeInHierarchy();
    });
    Watch::addPrefix("pos:", [](const std::string& n) -> json {
        GameObject* o = named(n);
        if (!o) return nullptr;
        Vec3 p = o->transform().position();
        return json::array({p.x, p.y, p.z});
    });
}

// What a field setter returns when it has accepted the value; a refusal returns the message text
// instead, as the Label alignment setter does.
std::string none() {
    return {};
}

} // namespace

// Registers the types and the watch prefixes once per process. The flag is static and belongs to
// no engine, so creating a second engine and calling this again adds nothing twice.
void registerServiceTypes() {
    static bool done = false;
    if (done) return;
    done = true;

    Registry::add<RectTransform>("RectTransform")
        .field("anchor", &RectTransform::anchor)
        .field("pivot", &RectTransform::pivot)
        .field("position", &RectTransform::position)
        .field("size", &RectTransform::size);

    // The shared fields are listed once here. Label, Image and RawImage name Graphic as their base
    // instead of repeating color and raycastTarget, so a new field common to them belongs in this
    // entry.
    Registry::add<Graphic>("Graphic")
        .field("color", &Graphic::color)
        .field("raycastTarget", &Graphic::raycastTarget);
    Registry::add<Label>("Label")
        .base<Graphic>()
        .field("text", &Label::text)
        .field("fontSize", &Label::fontSize)
        .field<std::string>(
            "alignment",
            [](Label& l, const std::string& v) {
                // The comparison is exact, so "Left" or an empty text is refused. The return comes
                // before the assignment, which leaves the label's earlier alignment in place.
                if (v != "left" && v != "center" && v != "right")
                    return "expected \"left\", \"center\" or \"right\", got \"" + v + "\"";
                l.alignment = v;
                return none();
            },
            [](const Label& l) { return l.alignment; });
    Registry::add<Image>("Image")
        .base<Graphic>()
        .field("sprite", &Image::sprite)
        .field<float>(
            "fillAmount",
            [](Image& i, const float& v) {
                // Loading goes through the setter and not straight to the member, so a scene file
                // gets the same treatment as a call from code. The getter reads the member, and so
                // shows what the setter stored.
                i.setFillAmount(v);
                return none();
            },
            [](const Image& i) { return i.fillAmount; })
        .field("filled", &Image::filled);
    Registry::add<RawImage>("RawImage").base<Graphic>().field("texture", &RawImage::texture);
    Registry::add<Button>("Button")
        .field("interactable", &Button::interactable)
        .field("onClick", &Button::onClick);
    Registry::add<Slider>("Slider")
        .field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("wholeNumbers", &Slider::wholeNumbers)
        .field("interactable", &Slider::interactable)
        .field<float>(
            "value",
            [](Slider& s, const float& v) {
                s.loadValue(v); // no change event while loading
                return none();
            },
            [](const Slider& s) { return s.value(); })
        .field("onValueChanged", &Slider::onValueChanged);
    Registry::add<TouchPad>("TouchPad")
        .field("onFingerDown", &TouchPad::onFingerDown)
        .field("onFingerUp", &TouchPad::onFingerUp)
        .field("onDrag", &TouchPad::onDrag)
        .field("sensitivity", &TouchPad::sensitivity);

    Registry::add<AudioSource>("AudioSource")
        .field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("mute", &AudioSource::mute)
        .field("spatialBlend", &AudioSource::spatialBlend)
        .field("minDistance", &AudioSource::minDistance)
        .field("maxDistance", &AudioSource::maxDistance);
    Registry::add<Animation>("Animation")
        .field("clips", &Animation::clips)
        .field("defaultClip", &Animation::defaultClip)
        .field("playAutomatically", &Animation::playAutomatically);
    Registry::add<ParticleSystem>("ParticleSystem")
        .field("playOnAwake", &ParticleSystem::playOnAwake)
        .field("loop", &ParticleSystem::loop)
        .field("duration", &ParticleSystem::duration);
    Registry::add<Renderer>("Renderer")
        .field("mesh", &Renderer::mesh)
        .field("materials", &Renderer::materials);
    Registry::add<Camera>("Camera")
        .field("fieldOfView", &Camera::fieldOfView)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip)
        .field("depth", &Camera::depth);
    Registry::add<Light>("Light")
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("on", &Light::on);

    // This sits behind the same guard as the types, so the prefixes are also added just once.
    registerWatchPrefixes();
}

} // namespace lp
