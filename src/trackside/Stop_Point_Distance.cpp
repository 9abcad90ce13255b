/*
 * Finds the gap between the train's front and the nearest stopping zone ahead and writes it to the
 * label. Start collects the label, the plate and the zones once; Update scans the zones each
 * frame, converts the gap to metres through unitsPerKm and ends every path in show, which keeps
 * text, colour and visibility in step.
 */
#include "trackside/Stop_Point_Distance.h"

#include <cmath>
#include <limits>

#include "drive/Station_Distance_Count.h"
#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/Triggers.h"
#include "platform/Widgets.h"

namespace {
const lp::Color kApproach{1.0f, 0.85f, 0.25f, 1}; // amber: brake for the stop
const lp::Color kInside{0.3f, 0.95f, 0.4f, 1};    // green: the train is in the stopping zone
} // namespace

void Stop_Point_Distance::Start() {
    label_ = gameObject().getComponent<lp::Label>();
    plate_ = gameObject().getComponent<lp::Image>();
    zones_.clear();
    // Zones are collected only here: one created later is not seen, while one destroyed later
    // resolves to null in Update and is skipped.
    gameObject().engine().forEachObject([&](lp::GameObject& o) {
        if (o.name() == "TrainEndPoint" && o.getComponent<lp::BoxCollider>()) zones_.emplace_back(&o);
    });
    show("", false);
}

float Stop_Point_Distance::unitsPerKm() const {
    if (Units_Per_Km > 0) return Units_Per_Km;
    const Station_Distance_Count* counter = Station_Distance_Count::instance;
    // KM_Dist counts km per scene unit, so it is inverted: 0.004 gives 250 units per km.
    if (counter && counter->KM_Dist > 0) return 1.0f / counter->KM_Dist;
    // Zero means that no scale is known; Update then hides the label instead of dividing by it.
    return 0;
}

void Stop_Point_Distance::Update() {
    if (!Train || !Train->activeInHierarchy()) return show("", false);
    const lp::BoxCollider* body = Train->getComponent<lp::BoxCollider>();
    const lp::Vec3 at = Train->transform().position();
    const lp::Vec3 heading = Train->transform().forward();
    // Half the train's trigger volume along its length: the front reaches the zone first.
    const float front = body ? body->size.z * std::abs(Train->transform().lossyScale().z) / 2 : 0;

    bool inside = false;
    float nearest = std::numeric_limits<float>::infinity();
    for (const lp::ObjectRef& ref : zones_) {
        lp::GameObject* o = ref.get();
        if (!o || !o->activeInHierarchy()) continue;
        const lp::BoxCollider* zone = o->getComponent<lp::BoxCollider>();
        if (!zone || !zone->enabled()) continue;
        if (body && lp::volumesOverlap(body->worldVolume(), zone->worldVolume())) {
            inside = true;
            break;
        }
        const lp::Transform& t = o->transform();
        // Only zones the train is heading into: ahead of it, on its own line.
        if (lp::dot(t.forward(), heading) < 0.5f) continue;
        const lp::Vec3 local = t.inverseTransformPoint(at);
        // The 2 is a margin in the zone's local units: a zone 6 wide accepts a train up to 5 from
        // its centre.
        const float halfWidth = zone->size.x / 2 + 2;
        if (std::abs(local.x - zone->center.x) > halfWidth) continue;
        const float entry = zone->center.z - zone->size.z / 2;
        // The local gap is scaled before front is taken off, as front is already in scene units:
        // entry -10, local.z -60, scale 2 and front 8 give 50 * 2 - 8 = 92.
        const float ahead = (entry - local.z) * std::abs(t.lossyScale().z) - front;
        if (ahead >= 0 && ahead < nearest) nearest = ahead;
    }

    if (inside) return show("IN STOP ZONE", true);
    const float perKm = unitsPerKm();
    if (perKm <= 0 || !std::isfinite(nearest)) return show("", false);
    const float metres = nearest / perKm * 1000;
    // Hidden only when both limits are reached: at 50 units per km, 100 units are 2000 m, yet the
    // distance shows because 100 is below 150.
    if (metres >= Show_Within_M && nearest >= Show_Within_Units) return show("", false);
    // Rounds to the nearest ten: 237 reads 240, and less than 5 reads 0.
    const long shownMetres = std::lround(metres / 10) * 10;
    show("STOP IN " + std::to_string(shownMetres) + " m", false);
}

void Stop_Point_Distance::show(const std::string& text, bool inside) {
    shown_ = text;
    if (label_) {
        label_->text = text;
        label_->setEnabled(!text.empty());
        label_->color = inside ? kInside : kApproach;
    }
    if (plate_) plate_->setEnabled(!text.empty());
}

// ---- Scene binding ----

void Stop_Point_Distance::bind() {
    lp::Registry::add<Stop_Point_Distance>("Stop_Point_Distance")
        .field("Train", &Stop_Point_Distance::Train)
        .field("Show_Within_M", &Stop_Point_Distance::Show_Within_M)
        .field("Show_Within_Units", &Stop_Point_Distance::Show_Within_Units)
        .field("Units_Per_Km", &Stop_Point_Distance::Units_Per_Km);
}
