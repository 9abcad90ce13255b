/*
 * Reads the optional trackside lists of a route document into r.trackside and later turns them
 * into scene objects. The five parsers share one Checker, which adds each problem with its JSON
 * path to the error list, and reading goes on after a bad entry. Kilometre posts become track
 * distances through the route, so its stations, limits and junctions must be in place first.
 * addRouteTrackside works from the stored values and expects the track's own zones to be in its
 * object list already, because some hints attach to them. One hint table serves the parser, the
 * panel paths and the list of names.
 */
#include "content/RouteLimits.h"

#include "content/RouteJson.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "content/Route.h"
#include "platform/Registry.h"

namespace lp::content {

namespace {

using lp::detail::jsonKind;
using nlohmann::json;

struct HintRow {
    // Serves both as the value accepted in the route file and as the name of the trigger zone.
    const char* hint;
    const char* panel; // object name in the driving HUD
    bool onTrackZone;  // sits on the route's track zone of that name
};

// The hints of the first drive and their panels in prefabs/driving_hud.json.
constexpr HintRow kHints[] = {
    {"Break_Tutorial", "Tutorial_Obj_Braking", false},
    {"DragScreen_Tutorial", "Tutorial_Obj_DragScreen", false},
    {"FirstRight", "Tutorial_Obj_Junction", true},
    {"LeftTurnAhead", "Tutorial_Obj_JunctionNotify", true},
    {"AITrainStart", "Tutorial_Obj_Signal", false},
    {"Horn_Bonus_Tutorial", "Tutorial_Obj_Crossing", false},
    {"Rain_Bonus_Tutorial", "Tutorial_Obj_Rain", false},
    {"Signal_Notify", "Tutorial_Obj_SignalNotify", false},
};

// The returned pointer leads into the constant table, so it stays valid; an unknown hint gives
// null, and callers must test for it.
const HintRow* hintRow(const std::string& hint) {
    for (const HintRow& h : kHints)
        if (hint == h.hint) return &h;
    return nullptr;
}

using detail::kmText;

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// Validation helpers for one parse call. It only borrows the route and the error list, so it must
// not outlive them. Each helper reports its own failure, and callers just skip the entry without
// adding a second message.
struct Checker {
    const Route& r;
    std::vector<std::string>& errors;

    void fail(const std::string& path, const std::string& what) {
        errors.push_back("ROUTE: [" + r.file + "] " + path + ": " + what);
    }
    bool keys(const json& j, const std::string& path, std::initializer_list<const char*> allowed) {
        return detail::checkKeys(j, path, allowed,
                                 [this](const std::string& p, const std::string& w) { fail(p, w); });
    }
    // For required keys. The pointer leads into the document and is valid only as long as that is;
    // a missing key is reported under the path it would have had, such as "/hands/0/side".
    const json* member(const json& j, const std::string& path, const char* key) {
        auto it = j.find(key);
        if (it == j.end()) {
            fail(path + "/" + key, "missing");
            return nullptr;
        }
        return &*it;
    }
    bool number(const json& j, const std::string& path, double& out) {
        if (!j.is_number() || !std::isfinite(j.get<double>())) {
            fail(path, "expected number, got " + jsonKind(j));
            return false;
        }
        out = j.get<double>();
        return true;
    }
    bool integer(const json& j, const std::string& path, int lo, int hi, int& out) {
        // The test is on the value, not on the JSON type: 20.0 passes as 20, while 20.5 is
        // refused.
        if (!j.is_number() || std::floor(j.get<double>()) != j.get<double>()) {
            fail(path, "expected integer, got " + jsonKind(j));
            return false;
        }
        double v = j.get<double>();
        // Both bounds are inclusive. The comparison is made on the double, before the cast, so a
        // huge number is reported and never reaches a conversion to int that could not hold it.
        if (v < lo || v > hi) {
            fail(path, "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                           ", got " + kmText(v));
            return false;
        }
        out = static_cast<int>(v);
        return true;
    }
    bool side(const json& j, const std::string& path, char& out) {
        if (!j.is_string() || (j.get<std::string>() != "L" && j.get<std::string>() != "R")) {
            fail(path, "expected \"L\" or \"R\", got " +
                           (j.is_string() ? quoted(j.get<std::string>()) : jsonKind(j)));
            return false;
        }
        out = j.get<std::string>()[0];
        return true;
    }
    // A kilometre post between the first and the last station.
    bool post(const json& j, const std::string& path, double& out) {
        // The value is written to out before the range check, so it is meaningful only when the
        // result is true. With fewer than two stations there is no range to compare with, and any
        // number passes.
        if (!number(j, path, out)) return false;
        if (r.stations.size() < 2) return true;
        const double first = r.stations.front().km, last = r.stations.back().km;
        if (out < first || out > last) {
            fail(path, "expected a kilometre post from " + kmText(first) + " to " + kmText(last) +
                           " (the route), got " + kmText(out));
            return false;
        }
        return true;
    }
    const json* array(const json& doc, const char* key) {
        auto it = doc.find(key);
        // An absent list is not an error, since every one of them is optional. Null therefore
        // means "nothing to read", and only a value of the wrong type leaves a message.
        if (it == doc.end()) return nullptr;
        if (!it->is_array()) {
            fail(std::string("/") + key, "expected array, got " + jsonKind(*it));
            return nullptr;
        }
        return &*it;
    }
};

// The first stop after a track distance (null past the last).
const RouteStation* stopAfter(const Route& r, float d) {
    // The search starts at 1 because element 0 is the departure station. The comparison is strict,
    // so a distance exactly at a stop yields the one after it.
    for (size_t i = 1; i < r.stations.size(); ++i)
        if (r.stations[i].distance > d) return &r.stations[i];
    return nullptr;
}

// Works in two passes: the first reads the entries and fixes their order, the second checks each
// limit over the stretch where it holds. The second needs the following entry to know where that
// stretch ends, so it cannot be merged into the first.
void parseMinLimits(const json& doc, Route& r, Checker& c) {
    const json* a = c.array(doc, "minLimits");
    if (!a) return;
    auto& out = r.trackside.minLimits;
    for (size_t i = 0; i < a->size(); ++i) {
        const std::string path = "/minLimits/" + std::to_string(i);
        const json& e = (*a)[i];
        if (!c.keys(e, path, {"km", "min"})) continue;
        RouteMinLimit m;
        const json* k = c.member(e, path, "km");
        const json* v = c.member(e, path, "min");
        if (!k || !v || !c.post(*k, path + "/km", m.km) || !c.integer(*v, path + "/min", 0, 180, m.min))
            continue;
        // Posts must rise strictly, compared with the last accepted entry; a repeated post is
        // refused. The second pass relies on this when it takes the next entry as the end of the
        // current one.
        if (!out.empty() && m.km <= out.back().km) {
            c.fail(path + "/km",
                   "expected a kilometre post above " + kmText(out.back().km) + ", got " + kmText(m.km));
            continue;
        }
        m.distance = r.distanceAt(m.km);
        out.push_back(m);
    }
    // A lower limit leaves room under every upper limit while it holds, and is lifted before the
    // next stop with room to come to stand.
    for (size_t i = 0; i < out.size(); ++i) {
        const RouteMinLimit& m = out[i];
        // A zero entry only lifts the limit before it, so there is no gap or stop to check.
        if (m.min == 0) continue;
        const std::string path = "/minLimits/" + std::to_string(i);
        // The last entry holds to the end of the track.
        const float until = i + 1 < out.size() ? out[i + 1].distance : r.trackLength();
        // Starts from the upper limit already in force at the post, then takes in each sign
        // strictly inside the stretch. A sign exactly where the next entry begins does not count.
        // With upper limits of 80 and then 50 in the stretch, lowest is 50, so a lower limit of 40
        // passes and 41 is reported.
        int lowest = r.limitAt(m.distance);
        for (const auto& l : r.limits)
            if (l.distance > m.distance && l.distance < until) lowest = std::min(lowest, l.limit);
        if (lowest < m.min + kLowerLimitGap)
            c.fail(path + "/min", "expected a lower limit at least " + std::to_string(kLowerLimitGap) +
                                      " under the upper limit while it holds (" + std::to_string(lowest) +
                                      " km/h), got " + std::to_string(m.min));
        if (const RouteStation* stop = stopAfter(r, m.distance)) {
            // For a stop at distance 2000 the next entry must come at 1850 or before. The message
            // turns that distance back into a kilometre post by dividing by the scale and adding
            // the first station's post.
            const float latest = stop->distance - kLowerLimitClearance;
            // Any next entry in time satisfies this test, even one that is not 0. Such an entry is
            // then checked against the same stop on its own turn, so a chain of lower limits still
            // has to end in a zero before the stop.
            if (i + 1 >= out.size() || out[i + 1].distance > latest)
                c.fail(path, "expected the lower limit lifted (an entry with \"min\" 0) by kilometre post " +
                                 kmText(r.stations.front().km + latest / r.scale) +
                                 ", clear of the stop at " + stop->name);
        }
    }
}

// The km here are whole kilometres driven since the start, not kilometre posts, so they begin at 0
// whatever the first station's post is.
void parseSchedule(const json& doc, Route& r, Checker& c) {
    const json* a = c.array(doc, "schedule");
    if (!a) return;
    // Rounded down, so that the last band can still be reached: on a route of 12.7 km the highest
    // accepted value is 12.
    const int longest = static_cast<int>(std::floor(r.lengthKm()));
    auto& out = r.trackside.schedule;
    for (size_t i = 0; i < a->size(); ++i) {
        const std::string path = "/schedule/" + std::to_string(i);
        const json& e = (*a)[i];
        if (!c.keys(e, path, {"km", "min", "max"})) continue;
        RouteBand b;
        const json* k = c.member(e, path, "km");
        const json* lo = c.member(e, path, "min");
        const json* hi = c.member(e, path, "max");
        if (!k || !lo || !hi) continue;
        bool ok = c.integer(*k, path + "/km", 0, std::max(0, longest), b.km);
        // The call stands before "&& ok" so that it runs even after an earlier failure, and one
        // pass reports every bad field of the entry.
        ok = c.integer(*lo, path + "/min", 0, 180, b.min) && ok;
        ok = c.integer(*hi, path + "/max", 1, 200, b.max) && ok;
        if (!ok) continue;
        if (!out.empty() && b.km <= out.back().km) {
            c.fail(path + "/km", "expected km driven above " + std::to_string(out.back().km) + ", got " +
                                     std::to_string(b.km));
            continue;
        }
        // With a lower limit of 30, an upper limit of 40 is accepted and 39 is refused.
        if (b.max < b.min + kLowerLimitGap) {
            c.fail(path + "/max", "expected an upper limit at least " + std::to_string(kLowerLimitGap) +
                                      " above the lower limit " + std::to_string(b.min) + ", got " +
                                      std::to_string(b.max));
            continue;
        }
        out.push_back(b);
    }
}

// There are two kinds of entry: a hint with a zone of its own needs a km, while a hint on a track
// zone must not have one and needs a matching junction on the route.
void parseHints(const json& doc, Route& r, Checker& c) {
    const json* a = c.array(doc, "tutorial");
    if (!a) return;
    std::set<std::string> seen;
    for (size_t i = 0; i < a->size(); ++i) {
        const std::string path = "/tutorial/" + std::to_string(i);
        const json& e = (*a)[i];
        if (!c.keys(e, path, {"km", "hint"})) continue;
        const json* h = c.member(e, path, "hint");
        if (!h) continue;
        const HintRow* row = h->is_string() ? hintRow(h->get<std::string>()) : nullptr;
        if (!row) {
            std::string list;
            for (const HintRow& k : kHints)
                list += (list.empty() ? "" : ", ") + quoted(k.hint);
            c.fail(path + "/hint", "expected one of " + list + ", got " +
                                       (h->is_string() ? quoted(h->get<std::string>()) : jsonKind(*h)));
            continue;
        }
        // Each hint may appear once. The name is recorded before the remaining checks, so a repeat
        // is reported even if the first entry is later rejected.
        if (!seen.insert(row->hint).second) {
            c.fail(path + "/hint", "the hint " + quoted(row->hint) + " is already on the route");
            continue;
        }
        RouteHint hint;
        hint.hint = row->hint;
        hint.onTrackZone = row->onTrackZone;
        if (row->onTrackZone) {
            if (e.contains("km")) {
                c.fail(path + "/km", "the hint " + quoted(row->hint) +
                                         " goes on the route's zone of that name and takes no km");
                continue;
            }
            const bool there =
                std::any_of(r.junctions.begin(), r.junctions.end(), [&](const RouteJunction& j) {
                    // "FirstRight" needs the junction whose window has that very name; for the
                    // other hint on a track zone, any junction to the left will do.
                    return hint.hint == "FirstRight" ? j.window == "FirstRight" : j.side == 'L';
                });
            if (!there) {
                c.fail(path + "/hint",
                       "expected a zone " + quoted(row->hint) + " on the route (" +
                           (hint.hint == "FirstRight" ? "a junction taken with the first right turn"
                                                      : "a junction to the left") +
                           "), found none");
                continue;
            }
        } else {
            const json* k = c.member(e, path, "km");
            if (!k || !c.post(*k, path + "/km", hint.km)) continue;
            // Set only for hints with their own zone; for those on a track zone, km and distance
            // stay 0 and addRouteTrackside does not use them.
            hint.distance = r.distanceAt(hint.km);
        }
        r.trackside.hints.push_back(hint);
    }
}

void parseHands(const json& doc, Route& r, Checker& c) {
    const json* a = c.array(doc, "hands");
    if (!a) return;
    for (size_t i = 0; i < a->size(); ++i) {
        const std::string path = "/hands/" + std::to_string(i);
        const json& e = (*a)[i];
        if (!c.keys(e, path, {"from", "to", "side"})) continue;
        RouteHands h;
        const json* f = c.member(e, path, "from");
        const json* t = c.member(e, path, "to");
        const json* s = c.member(e, path, "side");
        if (!f || !t || !s) continue;
        bool ok = c.post(*f, path + "/from", h.fromKm);
        ok = c.post(*t, path + "/to", h.toKm) && ok;
        ok = c.side(*s, path + "/side", h.side) && ok;
        if (!ok) continue;
        // The on and off zones are each kZoneLength long, so starting two lengths apart keeps them
        // from overlapping. A reversed stretch gives a negative length and is refused here too.
        if ((h.toKm - h.fromKm) * r.scale < 2 * kZoneLength) {
            c.fail(path + "/to",
                   "expected the stretch to be at least " + std::to_string(int(2 * kZoneLength)) +
                       " scene units long (kilometre post " + kmText(h.fromKm + 2 * kZoneLength / r.scale) +
                       " or above), got " + kmText(h.toKm));
            continue;
        }
        h.from = r.distanceAt(h.fromKm);
        h.to = r.distanceAt(h.toKm);
        r.trackside.hands.push_back(h);
    }
}

void parseAutoTurns(const json& doc, Route& r, Checker& c) {
    const json* a = c.array(doc, "autoTurns");
    if (!a) return;
    std::set<int> seen;
    for (size_t i = 0; i < a->size(); ++i) {
        const std::string path = "/autoTurns/" + std::to_string(i);
        const json& e = (*a)[i];
        if (!c.keys(e, path, {"junction"})) continue;
        const json* k = c.member(e, path, "junction");
        int index = 0;
        // The test for an empty junction list must come before the range check, whose upper bound
        // would otherwise be -1. That case gets its own message below.
        if (!k || r.junctions.empty() ||
            !c.integer(*k, path + "/junction", 0, static_cast<int>(r.junctions.size()) - 1, index)) {
            if (k && r.junctions.empty())
                c.fail(path + "/junction", "expected a junction, the route has none");
            continue;
        }
        if (!seen.insert(index).second) {
            c.fail(path + "/junction", "junction " + std::to_string(index) + " already turns by itself");
            continue;
        }
        const RouteJunction& j = r.junctions[static_cast<size_t>(index)];
        RouteAutoTurn t;
        // Inside the open window, halfway: the side is the side of the button that takes the turn.
        t.distance = (j.windowOpen + j.windowClose) * 0.5f;
        // Here the post is derived from the distance, the reverse of the other parsers: a window
        // from 1000 to 1400 puts the turn at 1200, which is then scaled back to km.
        t.km = r.stations.front().km + t.distance / r.scale;
        t.side = j.button == "LBtn" ? 'L' : 'R';
        r.trackside.autoTurns.push_back(t);
    }
}

} // namespace

std::string hintPanelPath(const std::string& hint) {
    // An unknown hint gives an empty string instead of a path.
    const HintRow* row = hintRow(hint);
    return row ? std::string("HUD/") + row->panel : std::string();
}

const std::vector<std::string>& hintNames() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const HintRow& h : kHints)
            n.push_back(h.hint);
        return n;
    }();
    return names;
}

void parseRouteTrackside(const json& doc, Route& r, std::vector<std::string>& errors) {
    // A document that is not an object is passed over without a message, and r.trackside stays as
    // it was.
    if (!doc.is_object()) return;
    Checker c{r, errors};
    parseMinLimits(doc, r, c);
    parseSchedule(doc, r, c);
    parseHints(doc, r, c);
    parseHands(doc, r, c);
    parseAutoTurns(doc, r, c);
}

void addRouteTrackside(const Route& r, const ZoneMaker& zone, json& objects) {
    const RouteTrackside& t = r.trackside;
    // Entries with a minimum of 0 get a zone as well, since that zone is what lifts the limit.
    for (const auto& m : t.minLimits)
        objects.push_back(zone("MinLimit", m.distance, kZoneLength,
                               json::array({{{"type", "Min_SpeedLimit"}, {"Min_Speed_Limit", m.min}}})));
    if (!t.schedule.empty()) {
        // One object carries the whole schedule as three parallel arrays: index i in each belongs
        // to the same band, so they must be filled together.
        json km = json::array(), lo = json::array(), hi = json::array();
        for (const auto& b : t.schedule) {
            km.push_back(b.km);
            lo.push_back(b.min);
            hi.push_back(b.max);
        }
        objects.push_back(json{{"name", "SpeedSchedule"},
                               {"components", json::array({{{"type", "STARTING_SpeedLimit_MIN_MAX"},
                                                            {"Speed_Change_Timing", km},
                                                            {"Speed_MIN_VAL", lo},
                                                            {"Speed_MAX_VAL", hi}}})}});
    }
    for (const auto& h : t.hints) {
        json script{{"type", "FirstTime_Tutorial"}, {"Tutorial_Obj", hintPanelPath(h.hint)}};
        if (!h.onTrackZone) {
            objects.push_back(zone(h.hint, h.distance, kZoneLength, json::array({script})));
            continue;
        }
        // The script joins the components of the existing zone instead of making a second one with
        // the same name. The track zones must therefore be in objects before this runs; if none
        // matches, nothing is added. The break keeps the script to the first match.
        for (json& o : objects)
            if (o.is_object() && o.value("name", "") == h.hint && o.contains("components")) {
                o["components"].push_back(script);
                break;
            }
    }
    const json dispatcher{{"type", "TrainDetectingScript"}};
    // Both ends carry the same script, and only the zone name, such as "LeftHandOn" or
    // "RightHandOff", says which hand is meant and whether it starts or ends.
    for (const auto& h : t.hands) {
        const std::string side = h.side == 'L' ? "Left" : "Right";
        objects.push_back(zone(side + "HandOn", h.from, kZoneLength, json::array({dispatcher})));
        objects.push_back(zone(side + "HandOff", h.to, kZoneLength, json::array({dispatcher})));
    }
    for (const auto& a : t.autoTurns)
        objects.push_back(zone(
            "AutoTurn", a.distance, kZoneLength,
            json::array(
                {{{"type", "AUTO_Turn"}, {"Left_TURN", a.side == 'L'}, {"Right_TURN", a.side == 'R'}}})));
}

} // namespace lp::content
