/*
 * Reads the optional "look" part of a route document, writes it out as a scene object, and
 * registers and finds the component that holds it in the scene. parseRouteLook starts from
 * defaults that depend on the level and replaces only the values that pass their checks, so a bad
 * value leaves a message and the default. lookObject then writes the result, together with the
 * water stretches from the route's traffic, under the same field names that registerRouteLook
 * declares. Registration runs once; later calls return at once.
 */
#include "content/RouteLook.h"

#include <cmath>

#include "content/Route.h"
#include "content/RouteJson.h"
#include "platform/Engine.h"
#include "platform/Registry.h"

namespace lp::content {

namespace {

using lp::detail::jsonKind;
using nlohmann::json;

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// Keeps the distances in the scene file short: 12.34567 is written as about 12.346.
float round3(float v) {
    return std::round(v * 1000.0f) / 1000.0f;
}

// Borrows the route and the error list for one parse and writes accepted values straight into the
// route.
struct LookReader {
    Route& r;
    std::vector<std::string>& errors;

    void fail(const std::string& path, const std::string& what) {
        errors.push_back("ROUTE: [" + r.file + "] " + path + ": " + what);
    }

    // Assigns out only on an exact match, so after a failure the caller's default remains.
    void oneOf(const json& j, const std::string& path, std::initializer_list<const char*> allowed,
               std::string& out) {
        std::string list;
        for (const char* a : allowed)
            list += (list.empty() ? "" : ", ") + quoted(a);
        if (!j.is_string()) {
            fail(path, "expected one of " + list + ", got " + jsonKind(j));
            return;
        }
        const std::string v = j.get<std::string>();
        for (const char* a : allowed)
            if (v == a) {
                out = v;
                return;
            }
        fail(path, "expected one of " + list + ", got " + quoted(v));
    }

    bool km(const json& s, const std::string& path, const char* key, double& out) {
        auto it = s.find(key);
        if (it == s.end()) {
            fail(path + "/" + key, "missing");
            return false;
        }
        if (!it->is_number() || !std::isfinite(it->get<double>())) {
            fail(path + "/" + key, "expected a kilometre post, got " + jsonKind(*it));
            return false;
        }
        out = it->get<double>();
        return true;
    }

    void hills(const json& a) {
        if (!a.is_array()) {
            fail("/look/hills", "expected array, got " + jsonKind(a));
            return;
        }
        // Without two stations the route has no extent, so only the check against its ends is
        // dropped; the order checks below still apply.
        const bool haveStations = r.stations.size() >= 2;
        const double first = haveStations ? r.stations.front().km : 0,
                     last = haveStations ? r.stations.back().km : 0;
        for (size_t i = 0; i < a.size(); ++i) {
            const std::string path = "/look/hills/" + std::to_string(i);
            const json& s = a[i];
            if (!detail::checkKeys(s, path, {"from", "to"},
                                   [this](const std::string& p, const std::string& w) { fail(p, w); }))
                continue;
            LookStretch h;
            // Both ends are read before either result is tested, so an entry with two bad posts
            // gets two messages.
            bool okFrom = km(s, path, "from", h.fromKm), okTo = km(s, path, "to", h.toKm);
            if (!okFrom || !okTo) continue;
            // Testing the start against the first station and the end against the last is enough,
            // because the next check makes the end lie above the start.
            if (haveStations && (h.fromKm < first || h.toKm > last)) {
                fail(path, "expected a stretch from " + detail::kmText(first) + " to " +
                               detail::kmText(last) + " (the route), got " + detail::kmText(h.fromKm) +
                               " to " + detail::kmText(h.toKm));
                continue;
            }
            if (h.toKm <= h.fromKm) {
                fail(path + "/to", "expected a kilometre post above " + detail::kmText(h.fromKm) + ", got " +
                                       detail::kmText(h.toKm));
                continue;
            }
            // Stretches are kept in order and without overlap, measured against the last accepted
            // one. After 3.0 to 5.0 the next may start at 5.0, but not at 4.9.
            if (!r.look.hills.empty() && h.fromKm < r.look.hills.back().toKm) {
                fail(path + "/from", "expected a kilometre post at or above " +
                                         detail::kmText(r.look.hills.back().toKm) +
                                         " (the end of the stretch before), got " + detail::kmText(h.fromKm));
                continue;
            }
            h.from = r.distanceAt(h.fromKm);
            h.to = r.distanceAt(h.toKm);
            r.look.hills.push_back(h);
        }
    }
};

} // namespace

LineLook defaultLook(int level) {
    LineLook l;
    // Levels up to 2 are suburban, higher ones trunk; the other values keep the defaults of
    // LineLook.
    l.setting = level <= 2 ? "suburban" : "trunk";
    return l;
}

void parseRouteLook(const json& doc, Route& route, std::vector<std::string>& errors) {
    // Set before the lookup, so a document without "look" still gets a complete look. It reads
    // route.level, which must be set by then.
    route.look = defaultLook(route.level);
    auto it = doc.find("look");
    if (it == doc.end()) return;
    LookReader in{route, errors};
    const json& j = *it;
    // checkKeys also returns false for unknown keys, but those are only reported and the known
    // ones are still read. The second test stops the parse only when there is no object to read
    // from.
    if (!detail::checkKeys(j, "/look", {"setting", "electrified", "time", "hills"},
                           [&in](const std::string& p, const std::string& w) { in.fail(p, w); }) &&
        !j.is_object())
        return;
    if (auto s = j.find("setting"); s != j.end())
        in.oneOf(*s, "/look/setting", {"suburban", "trunk"}, route.look.setting);
    if (auto e = j.find("electrified"); e != j.end()) {
        if (e->is_boolean())
            route.look.electrified = e->get<bool>();
        else
            in.fail("/look/electrified", "expected true or false, got " + jsonKind(*e));
    }
    if (auto t = j.find("time"); t != j.end())
        in.oneOf(*t, "/look/time", {"morning", "noon", "dusk"}, route.look.time);
    if (auto h = j.find("hills"); h != j.end()) in.hills(*h);
}

// Needs the hills and the water stretches already parsed into the route.
json lookObject(const Route& route) {
    json from = json::array(), to = json::array(), wFrom = json::array(), wTo = json::array();
    for (const LookStretch& h : route.look.hills) {
        from.push_back(round3(h.from));
        to.push_back(round3(h.to));
    }
    // Start and end go into separate arrays, where equal indices form one stretch, as with the
    // hills above.
    for (const auto& [a, b] : route.traffic.water) {
        wFrom.push_back(round3(a));
        wTo.push_back(round3(b));
    }
    json c{{"type", "RouteLook"},
           {"setting", route.look.setting},
           {"electrified", route.look.electrified},
           {"time", route.look.time},
           {"hillFrom", from},
           {"hillTo", to},
           {"waterFrom", wFrom},
           {"waterTo", wTo},
           {"waypointSpacing", kWaypointSpacing}};
    return json{{"name", "RouteLook"}, {"components", json::array({c})}};
}

void registerRouteLook() {
    static bool done = false;
    if (done) return;
    done = true;
    // These names must match the keys written by lookObject; a field renamed here has to be
    // renamed there too.
    Registry::add<RouteLook>("RouteLook")
        .field("setting", &RouteLook::setting)
        .field("electrified", &RouteLook::electrified)
        .field("time", &RouteLook::time)
        .field("hillFrom", &RouteLook::hillFrom)
        .field("hillTo", &RouteLook::hillTo)
        .field("waterFrom", &RouteLook::waterFrom)
        .field("waterTo", &RouteLook::waterTo)
        .field("waypointSpacing", &RouteLook::waypointSpacing);
}

} // namespace lp::content

const RouteLook* RouteLook::find() {
    lp::Engine* e = lp::Engine::current();
    if (!e) return nullptr;
    lp::GameObject* o = e->find("RouteLook");
    // The object may be switched off in the scene, so a second search includes inactive ones. The
    // result is null when there is no current engine or no such object.
    if (!o) o = e->findIncludingInactive("RouteLook");
    return o ? o->getComponent<RouteLook>() : nullptr;
}
